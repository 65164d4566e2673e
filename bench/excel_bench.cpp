// Importing a finished timetable from a filled-in import template against scheduling the same
// school: schoolgen's 60-class junior school is scheduled with the full run (N22), its timetable
// written into the template, and the template imported with force into a copy (every lesson
// through the placement checks). Prints the import time as a ratio to the run (target at most
// 0.5) and the time of reading the workbook alone as a ratio to the import; checks that the
// imported timetable equals the scheduled one.
// Usage: excel_bench [repetitions]
#include "common/non_interactive_dialogs.h"
#include "common/progress.h"
#include "common/random_source.h"
#include "spreadsheet/workbook.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/reports/timetable_import.h"
#include "tools/schoolgen/school_generator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace tabwright;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The template filled from the timetable: a course, or two joined by "/".
spreadsheet::Workbook filledTemplate(const engine::Engine& e) {
    spreadsheet::Workbook book = reports::buildImportTemplate(e);
    spreadsheet::Sheet& sheet = book.sheets().front();
    const int periods = e.week.periodcount();
    for (std::size_t c = 0; c < e.timetable.size(); ++c) {
        for (int d = 1; d <= e.week.daycount; ++d) {
            for (int p = 1; p <= periods; ++p) {
                const engine::classsheetinfm& cell = *e.cell(static_cast<int>(c), {d, p});
                if (!cell.course.empty()) {
                    sheet.setText((d - 1) * periods + p, 3 + static_cast<int>(c),
                                  cell.course +
                                      (cell.secondCourse.empty() ? "" : "/" + cell.secondCourse));
                }
            }
        }
    }
    return book;
}

// Cells whose courses differ between two timetables of the same school.
int differences(const engine::Engine& a, const engine::Engine& b) {
    int count = 0;
    for (std::size_t c = 0; c < a.timetable.size(); ++c) {
        for (int d = 1; d <= a.week.daycount; ++d) {
            for (int p = 1; p <= a.week.periodcount(); ++p) {
                const engine::classsheetinfm& x = *a.cell(static_cast<int>(c), {d, p});
                const engine::classsheetinfm& y = *b.cell(static_cast<int>(c), {d, p});
                count += x.course != y.course || x.secondCourse != y.secondCourse ? 1 : 0;
            }
        }
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path folder =
        fs::temp_directory_path() / ("tw_excel_bench_" + std::to_string(::getpid()));
    fs::create_directories(folder);

    const document::ConditionDocument school =
        tools::generateSchool(tools::SchoolSpec::forLevel(tools::SchoolSpec::Level::Junior, 20, 1));
    common::NonInteractiveDialogs dialogs;
    engine::Engine scheduled;
    common::SilentProgress silent;
    common::RandomSource random(1);
    engine::SchedulingCommands commands(scheduled, school, dialogs, silent, random, {});
    const auto started = Clock::now();
    commands.N22Click();
    const double scheduleMs = msSince(started);

    const fs::path file = folder / "filled.xlsx";
    const common::FileResult written = spreadsheet::writeXlsx(filledTemplate(scheduled), file);
    if (!written.ok) {
        std::fprintf(stderr, "%s\n", written.error.c_str());
        return 1;
    }

    reports::TimetableImportOptions options;
    options.force = true;
    double readMs = 1e300;
    double importMs = 1e300;
    int lessons = 0;
    int messages = 0;
    int differing = 0;
    for (int i = 0; i < repetitions; ++i) {
        auto start = Clock::now();
        const spreadsheet::ReadResult read = spreadsheet::readWorkbook(file.string());
        readMs = std::min(readMs, msSince(start));
        if (!read.workbook) {
            std::fprintf(stderr, "%s\n", read.error.c_str());
            return 1;
        }

        engine::Engine target = scheduled;
        for (std::size_t c = 0; c < target.timetable.size(); ++c) {
            target.clearClass(static_cast<int>(c));
        }
        start = Clock::now();
        const spreadsheet::ReadResult again = spreadsheet::readWorkbook(file.string());
        const reports::TimetableImportResult result = reports::importTimetable(
            target, school, again.workbook->sheets().front(), options, silent);
        importMs = std::min(importMs, msSince(start));
        if (result.outcome != reports::TimetableImportOutcome::Imported) {
            std::fprintf(stderr, "import refused: %s\n", result.failure.c_str());
            return 1;
        }
        messages = static_cast<int>(result.messages.size());
        differing = differences(scheduled, target);
        lessons = 0;
        for (const spreadsheet::CellEntry entry : again.workbook->sheets().front().cells()) {
            lessons += entry.row > 0 && entry.column > 2 ? 1 : 0;
        }
    }
    fs::remove_all(folder);

    std::printf("classes %zu, lessons in the template %d, import messages %d\n",
                scheduled.classtable.size(), lessons, messages);
    std::printf("%-28s %10.2f ms\n", "full run (N22)", scheduleMs);
    std::printf("%-28s %10.2f ms (best of %d)\n", "import (read + both passes)", importMs,
                repetitions);
    std::printf("%-28s %10.2f ms\n", "reading the workbook", readMs);
    std::printf("import / N22      %8.4f (target <= 0.5)\n", importMs / scheduleMs);
    std::printf("read / import     %8.4f\n", readMs / importMs);
    std::printf("cells differing after the round trip: %d\n", differing);
    return differing == 0 && importMs <= 0.5 * scheduleMs ? 0 : 1;
}
