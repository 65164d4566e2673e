// The full scheduling command on generated junior secondary schools of 12, 30 and 60 classes:
// compute time, lessons placed of those needed, and the time as a multiple of initialisation
// alone, so the figure compares across machines. With the path of tabwright-cli as the first
// argument it also times the whole command-line process on each school.
// Usage: schedule_bench [path/to/tabwright-cli] [runs]
#include "common/non_interactive_dialogs.h"
#include "common/progress.h"
#include "common/random_source.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/reports/anomaly_reports.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tools/schoolgen/school_generator.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace tabwright;

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Doubles, because a half lesson counts as 0.5.
struct Count {
    double needed = 0;
    double placed = 0;
};

// Needed is weekly, plus 0.5 with hasHalf, plus early and evening. Placed caps each band at its
// own need, so extra regular lessons cannot make up missing evening ones. For example, weekly 4
// with a half and 5 placed counts 4.5.
Count lessons(const engine::Engine& e) {
    Count count;
    const engine::weekstructure& w = e.week;
    for (std::size_t c = 0; c < e.classplantable.size(); ++c) {
        for (const engine::classplaninfm& line : e.classplantable[c].lines) {
            const int k = static_cast<int>(c);
            const double regular = line.weekly + (line.hasHalf ? 0.5 : 0.0);
            count.needed += regular + line.earlyWeekly + line.eveningWeekly;
            count.placed +=
                std::min(regular, e.countLessons(k, line.course, 1, w.daycount, w.firstMorning(),
                                                 w.lastAfternoon())) +
                std::min<double>(line.earlyWeekly,
                                 e.countLessons(k, line.course, 1, w.daycount, 1, w.earlycount)) +
                std::min<double>(line.eveningWeekly,
                                 e.countLessons(k, line.course, 1, w.daycount, w.firstEvening(),
                                                w.periodcount()));
        }
    }
    return count;
}

} // namespace

int main(int argc, char** argv) {
    const std::string cli = argc > 1 ? argv[1] : "";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const fs::path folder = fs::temp_directory_path() / "tw_schedule_bench";
    fs::create_directories(folder);
    std::printf("%-8s %9s %12s %12s %9s %12s\n", "classes", "init ms", "schedule ms", "x init",
                "placed %", "cli ms");
    // 4, 10 and 20 classes per grade give 12, 30 and 60 classes over three grades.
    for (int perGrade : {4, 10, 20}) {
        const tools::SchoolSpec size =
            tools::SchoolSpec::forLevel(tools::SchoolSpec::Level::Junior, perGrade, 1);
        const document::ConditionDocument school = tools::generateSchool(size);
        common::NonInteractiveDialogs dialogs;
        double initMs = 0;
        for (int i = 0; i < runs; ++i) {
            // Initialisation alone, on a fresh engine each run, as the yardstick for the ratio.
            engine::Engine e;
            const auto start = Clock::now();
            engine::initialise(e, school, dialogs);
            initMs += msSince(start);
        }
        initMs /= runs;
        double scheduleMs = 0;
        // worst.needed == 0 makes the first run win. After that, the run with the lowest placed /
        // needed fraction is kept.
        Count worst{0, 1e18};
        for (int i = 0; i < runs; ++i) {
            engine::Engine e;
            common::SilentProgress progress;
            // Seeds 1 to runs, so each run differs and the whole bench can be repeated.
            common::RandomSource random(static_cast<std::uint64_t>(i + 1));
            engine::SchedulingCommands commands(e, school, dialogs, progress, random, {});
            // Only the scheduling call is timed; building the commands is not.
            const auto start = Clock::now();
            commands.N22Click();
            scheduleMs += msSince(start);
            const Count c = lessons(e);
            if (c.placed / c.needed < worst.placed / std::max(worst.needed, 1.0) ||
                worst.needed == 0) {
                worst = c;
            }
        }
        scheduleMs /= runs;
        double cliMs = 0;
        if (!cli.empty()) {
            const fs::path in = folder / ("school" + std::to_string(perGrade * 3) + ".tz");
            const fs::path out = folder / "out.tz";
            // Writes only the conditions, with no timetable part.
            document::writeTzFile(in, {school.lines(), std::nullopt});
            // Paths are single-quoted for the shell, output is discarded, and the seed is fixed at
            // 1.
            const std::string command = "'" + cli + "' schedule '" + in.string() + "' -o '" +
                                        out.string() + "' --seed 1 > /dev/null";
            const auto start = Clock::now();
            for (int i = 0; i < runs; ++i) {
                if (std::system(command.c_str()) != 0) {
                    std::fprintf(stderr, "tabwright-cli failed\n");
                    return 1;
                }
            }
            // The average per run, including process start-up, file reading and writing.
            cliMs = msSince(start) / runs;
        }
        // The placed percentage comes from the worst run, not from the average.
        std::printf("%-8d %9.2f %12.2f %12.1f %8.2f%% %12.2f\n", perGrade * 3, initMs, scheduleMs,
                    scheduleMs / initMs, 100.0 * worst.placed / worst.needed, cliMs);
    }
    fs::remove_all(folder);
    return 0;
}
