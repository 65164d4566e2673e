// Arranging the invigilation of schoolgen's 60-class junior school: 60 rooms (one per class, two
// invigilators each), 24 exam times using every room (every third without grade 9), 200
// invigilators (the school's teachers and outside staff) with the grade, same-room and subject
// options and lessons to avoid. Prints the arrangement time (target at most 300 ms) and its ratio
// to loading the tables from the document, and checks that one seed gives one sheet.
//
// Usage: invigilation_bench [repetitions]
#include "common/non_interactive_dialogs.h"
#include "common/progress.h"
#include "common/random_source.h"
#include "tabwright/document/markers.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/invigilation/arrangement.h"
#include "tabwright/invigilation/invigilation_store.h"
#include "tools/schoolgen/school_generator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace tabwright;

namespace {

// Milliseconds since start, as a fraction, on the steady clock, which changes to the wall clock do
// not move.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Four exam times a day over six days, since examTime takes the day from x / 4.
constexpr int kExamTimes = 24;
// More than the school's teachers. Invigilators past the end of teachertable are named 外聘 followed
// by their index.
constexpr int kInvigilators = 200;

// The day is 1 + x / 4, padded to two digits, and the span is x % 4. For example, x = 0 gives day
// 01 at 08:00--09:30, and x = 23 gives day 06 at 16:00--17:30. A newline separates the date from
// the bracketed span.
std::string examTime(int x) {
    const int day = 1 + x / 4;
    const char* spans[] = {"08:00--09:30", "10:00--11:30", "14:00--15:30", "16:00--17:30"};
    return "2024-06-" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "\n(" +
           spans[x % 4] + ")";
}

// The invigilation sections of the school; the engine gives classes, teachers and courses.
void addSections(document::ConditionDocument& doc, const engine::Engine& e) {
    std::vector<std::string> rooms;
    for (const engine::classinfm& c : e.classtable) {
        // One room per class, with two seats ("2 位") for its own grade; the room name of class
        // name plus " 班教室" must match the names in the room lists of the plan below.
        rooms.push_back(c.name + " 班教室|2 位|" + std::to_string(c.grade) + " 年级,|");
    }
    std::vector<std::string> plan;
    std::vector<std::string> occupied;
    for (int x = 0; x < kExamTimes; ++x) {
        for (int grade = 7; grade <= 9; ++grade) {
            // The course index (x + grade) % 6 rotates through the first six courses, so at x = 0
            // grade 7 gets course 1 and grade 9 gets course 3; the course table needs at least six
            // entries.
            const std::string& course =
                e.coursetable[static_cast<std::size_t>((x + grade) % 6)].name;
            std::string list;
            for (const engine::classinfm& c : e.classtable) {
                if (c.grade == grade) {
                    list += c.name + " 班教室,";
                }
            }
            // Every third exam time grade 9 sits out and grade 8 takes its rooms too.
            const int sitting = x % 3 == 2 && grade == 9 ? 8 : grade;
            // One plan line per grade and exam time: time, course, sitting grade and the
            // comma-ended list of that grade's rooms, each field closed by "|".
            plan.push_back(examTime(x) + "|" + course + "|" + std::to_string(sitting) + " 年级|" +
                           list + "|");
        }
        // By precedence the day is 1 + ((x / 4) % 5), so exam days 1 to 5 map to weekdays 1 to 5
        // and day 6 (x = 20 to 23) wraps to weekday 1. Morning spans take periods 2-3 and
        // afternoon spans 6-7, so x = 21 gives "1@2-3".
        occupied.push_back(examTime(x) + "|" + std::to_string(1 + x / 4 % 5) + "@" +
                           (x % 4 < 2 ? "2-3" : "6-7") + "|");
    }
    std::vector<std::string> teachers;
    for (int i = 0; i < kInvigilators; ++i) {
        const std::string name = i < static_cast<int>(e.teachertable.size())
                                     ? e.teachertable[static_cast<std::size_t>(i)].name
                                     : "外聘" + std::to_string(i);
        // Every tenth invigilator is capped at 12 times and every fourth gets "是" in the third
        // field. Every seventeenth is tied to exam time i % 24, so i = 34 gets examTime(10). All
        // other fields are "不限制".
        const std::string quota = i % 10 == 0 ? "12 次" : "不限制";
        const std::string chief = i % 4 == 0 ? "是" : "不是";
        const std::string time = i % 17 == 0 ? examTime(i % kExamTimes) + "," : "不限制";
        teachers.push_back(name + "|" + quota + "|" + chief + "|不限制|不限制|" + time +
                           "|不限制|");
    }
    doc.replaceSection(document::singletonSection("jiankaoground"), rooms);
    doc.replaceSection(document::singletonSection("kaoshixiangxi"), plan);
    doc.replaceSection(document::singletonSection("kaoshiteacher"), teachers);
    doc.replaceSection(document::singletonSection("jiankaoxiangxijieci"), occupied);
}

} // namespace

int main(int argc, char** argv) {
    // Uses at least one repetition; atoi gives 0 for text that is not a number, which becomes 1.
    // The default is 5.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    document::ConditionDocument doc =
        tools::generateSchool(tools::SchoolSpec::forLevel(tools::SchoolSpec::Level::Junior, 20, 1));
    common::NonInteractiveDialogs dialogs;
    engine::Engine e;
    // Initialisation fills the class, teacher, course and plan tables that the lessons and
    // sections below read. A failure exits with 1 before any section is written.
    const engine::InitResult init = engine::initialise(e, doc, dialogs);
    if (!init.ok) {
        std::fprintf(stderr, "the school does not initialise: %s\n", init.message.c_str());
        return 1;
    }
    // Lessons in every class, so that avoiding them excludes teachers.
    for (std::size_t c = 0; c < e.classtable.size(); ++c) {
        const int lines = static_cast<int>(e.classplantable[c].lines.size());
        // The lines > 0 test skips classes without plan lines, which also keeps the modulo below
        // from dividing by zero.
        for (int d = 1; d <= e.week.daycount && lines > 0; ++d) {
            for (int p = 1; p <= e.week.periodcount(); ++p) {
                // Spreads the plan lines over every period. For class 0 with 10 lines, day 1,
                // period 1 gets line (3 + 1 + 0) % 10 = 4.
                e.putLine(static_cast<int>(c), (d * 3 + p + static_cast<int>(c)) % lines, {d, p});
            }
        }
    }
    // Added after the timetable is filled; addSections reads only the engine's tables.
    addSections(doc, e);

    invigilation::ArrangementOptions options;
    options.unexaminedGradesOff = true;
    options.avoidLessons = true;
    options.sameRoom = true;
    options.subjectFirst = true;
    options.gradeAvoid = true;

    // Best times start huge so that the first run replaces them; each run keeps the minimum.
    double loadBest = 1e18;
    double arrangeBest = 1e18;
    std::vector<std::vector<std::string>> first;
    bool repeatable = true;
    int filled = 0;
    int cells = 0;
    std::size_t invigilators = 0;
    for (int i = 0; i < repetitions; ++i) {
        Clock::time_point start = Clock::now();
        // Loading is timed apart from arranging; avoidLessons is passed so the loaded tables can
        // account for the lessons placed above.
        const std::optional<invigilation::Tables> tables =
            invigilation::loadStoredTables(doc, options.avoidLessons, dialogs);
        loadBest = std::min(loadBest, msSince(start));
        if (!tables) {
            std::fprintf(stderr, "the tables do not load\n");
            return 1;
        }
        invigilators = tables->invigilators.size();
        // The same seed in every repetition, so every sheet must equal the first one for the run
        // to count as repeatable.
        common::RandomSource random(42);
        common::SilentProgress progress;
        start = Clock::now();
        const invigilation::Arrangement arranged =
            invigilation::arrangeTables(*tables, options, e, random, progress);
        arrangeBest = std::min(arrangeBest, msSince(start));
        if (!arranged.sheet) {
            std::fprintf(stderr, "refused: %s\n", arranged.refusal.c_str());
            return 1;
        }
        std::vector<std::vector<std::string>> seated;
        filled = 0;
        cells = 0;
        // Cells counts active cells and filled counts active cells with at least one invigilator.
        // Both are reset each repetition, so the last run's figures are printed.
        for (const invigilation::SheetCell& cell : arranged.sheet->cells) {
            seated.push_back(cell.invigilators);
            cells += cell.active ? 1 : 0;
            filled += cell.active && !cell.invigilators.empty() ? 1 : 0;
        }
        if (i == 0) {
            first = seated;
        } else if (seated != first) {
            repeatable = false;
        }
    }
    std::printf("invigilation: %zu rooms x %d exam times x %zu invigilators, %d of %d cells "
                "seated\n",
                e.classtable.size(), kExamTimes, invigilators, filled, cells);
    std::printf("loading the tables: %.2f ms; arranging: %.2f ms (target 300 ms); ratio %.1f\n",
                loadBest, arrangeBest, arrangeBest / std::max(loadBest, 1e-9));
    std::printf("same seed, same sheet: %s\n", repeatable ? "yes" : "NO");
    // Exits with 0 only if every repetition gave the same sheet and the best arrangement took at
    // most 300 ms.
    return repeatable && arrangeBest <= 300 ? 0 : 1;
}
