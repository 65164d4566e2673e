// Open + initialise + save of a 60-class school, against a plain read of the same file's bytes.
// Usage: open_save_bench [repetitions]
#include "common/file_io.h"
#include "common/non_interactive_dialogs.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/shell/session.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// 3 grades of 20 classes, 12 courses, a teacher for every course in every two classes, teacher
// limits, and a full timetable of the regular periods.
tabwright::document::TzContent largeSchool() {
    // Course name and weekly periods. These add up to 35, exactly the 5 days × 7 periods (2 to 8)
    // that the sheet below fills.
    const std::vector<std::pair<std::string, int>> courses = {
        {"语文", 6}, {"数学", 6}, {"英语", 5}, {"物理", 3}, {"化学", 3}, {"生物", 2},
        {"历史", 2}, {"地理", 2}, {"政治", 2}, {"体育", 2}, {"音乐", 1}, {"美术", 1}};
    std::vector<std::string> lines = {"weekcount_begin", "5|1|4|3|2|", "weekcount_end",
                                      "course_begin"};
    for (const auto& [name, weekly] : courses) {
        lines.push_back(name + "|自动|自动|是|不是|正常|无所谓||");
    }
    lines.push_back("course_end");
    std::vector<std::string> classes;
    for (const char* grade : {"高一", "高二", "高三"}) {
        for (int n = 1; n <= 20; ++n) {
            classes.push_back(std::string(grade) + "(" + std::to_string(n) + ")班");
        }
    }
    lines.push_back("teacher_begin");
    std::vector<std::string> teachers;
    // 30 pairs × 12 courses = 360 teachers. The teacher of course k for class c sits at (c / 2) *
    // 12 + k, so classes 2n and 2n + 1 share all their teachers.
    for (std::size_t pair = 0; pair < classes.size() / 2; ++pair) {
        for (const auto& course : courses) {
            teachers.push_back(course.first + "老师" + std::to_string(pair + 1));
            lines.push_back(teachers.back() + "|较均匀|较连续|自动|自动|自动|正常||无所谓|无所谓|"
                                              "无所谓|无所谓|无所谓|自动|自动|同天上午|自动|");
        }
    }
    lines.push_back("teacher_end");
    for (const std::string& teacher : teachers) {
        // Every teacher gets the same limit section.
        lines.push_back("teacherlimit@" + teacher + "_begin");
        lines.push_back("不排:1.2|尽量不排:5.8|");
        lines.push_back("teacherlimit@" + teacher + "_end");
    }
    lines.push_back("classname_begin");
    for (const std::string& c : classes) {
        lines.push_back(c + "|正常|10 年级|");
    }
    lines.push_back("classname_end");
    std::vector<std::string> block;
    for (std::size_t c = 0; c < classes.size(); ++c) {
        lines.push_back("classplan@" + classes[c] + "_begin");
        for (std::size_t k = 0; k < courses.size(); ++k) {
            lines.push_back(courses[k].first + "|" + teachers[(c / 2) * courses.size() + k] + "|" +
                            std::to_string(courses[k].second) +
                            "节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||");
        }
        lines.push_back("classplan@" + classes[c] + "_end");
        block.push_back("sheet@" + classes[c] + "_begin");
        std::size_t course = 0;
        int left = courses[0].second;
        // Fills periods 2 to 8 of each day in course order, moving on when a course's weekly count
        // runs out. 语文 takes day 1, periods 2 to 7, and 数学 starts at day 1, period 8. Because the
        // totals match the cells, the last course ends exactly on day 5, period 8.
        for (int day = 1; day <= 5; ++day) {
            for (int period = 2; period <= 8; ++period) {
                // The course + 1 bound stops at the last course, so a cell past the totals would
                // repeat it.
                while (left == 0 && course + 1 < courses.size()) {
                    left = courses[++course].second;
                }
                const std::string teacher = teachers[(c / 2) * courses.size() + course];
                block.push_back(std::to_string(day) + "." + std::to_string(period) + "|4|" +
                                courses[course].first + "|" + teacher + "||||||");
                --left;
            }
        }
        block.push_back("sheet@" + classes[c] + "_end");
    }
    // Condition lines and the timetable block make up the two parts of the file's content.
    return {lines, block};
}

// Average milliseconds per call, over the whole loop divided by the count.
template <typename F> double millisecondsPerRun(int repetitions, F work) {
    const auto start = Clock::now();
    for (int i = 0; i < repetitions; ++i) {
        work();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / repetitions;
}

} // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const fs::path folder = fs::temp_directory_path() / "tw_open_save_bench";
    fs::create_directories(folder);
    // The file is written once and read by both the plain read and every open.
    const fs::path file = folder / "large.tz";
    const tabwright::document::TzContent school = largeSchool();
    if (!tabwright::document::writeTzFile(file, school).ok) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    const std::size_t lines = school.conditionLines.size() + school.timetableLines->size() + 4;

    std::size_t bytes = 0;
    // Baseline. bytes keeps the size of the last read for the report.
    const double plainRead = millisecondsPerRun(repetitions, [&] {
        std::string error;
        bytes = common::readWholeFile(file, error)->size();
    });
    common::NonInteractiveDialogs dialogs;
    common::SilentProgress progress;
    bool ok = true;
    double openTotal = 0;
    // Opening initialises the engine and loads every cell.
    const double openInitSave = millisecondsPerRun(repetitions, [&] {
        // A new session each run, so every open starts from a fresh engine; its settings file
        // lives in the temporary folder.
        tabwright::shell::Session session(dialogs, progress, folder / "path.ini");
        // Only the open is added to openTotal, so the save time can be derived by subtraction.
        const auto start = Clock::now();
        // Once ok is false, the short-circuit skips opening and saving in the runs that follow.
        ok = ok && session.openFile(file) == tabwright::shell::OpenOutcome::Opened &&
             session.engine().initialised;
        openTotal += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        session.setModified(true);
        ok = ok && session.save();
    });
    const double open = openTotal / repetitions;
    // Setting KEEP in the environment leaves the folder and file in place for inspection.
    if (!std::getenv("KEEP"))
        fs::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "open, initialise or save failed\n");
        return 1;
    }
    std::printf("school: 60 classes, %zu lines, %zu bytes\n", lines, bytes);
    std::printf("plain read:                   %8.3f ms\n", plainRead);
    std::printf("open + initialise:            %8.3f ms  (ratio %.1f)\n", open, open / plainRead);
    // Save time is the average per-run total minus the average open time.
    std::printf("save (verified, with fsync):  %8.3f ms\n", openInitSave - open);
    std::printf("open + initialise + save:     %8.3f ms  (ratio %.1f)\n", openInitSave,
                openInitSave / plainRead);
    return 0;
}
