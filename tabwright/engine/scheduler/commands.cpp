/*
 * Turns the scheduling and clearing menu commands into runs on the engine, and sums each one up in
 * a RunSummary. Every handler passes its work as a lambda to summarised. summarised snapshots the
 * occupied cells and resets the message log, the last search outcome and the engine's relaxed
 * wishes. It then runs the work and builds the summary from what the work left behind. Clearing
 * commands go through clearCommand, which initialises silently, picks the classes, asks through
 * mayClear and then empties the day part. The helpers order classes and teachers, wrap each pass
 * in unit so that an error names its phase, and run the final completion and search that fill
 * m_search for the summary.
 */
#include "tabwright/engine/scheduler/commands.h"

#include "common/fields.h"

#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/moves/manual_moves.h"
#include "tabwright/engine/passes/double_lessons.h"
#include "tabwright/engine/passes/linked_groups.h"
#include "tabwright/engine/passes/repair.h"
#include "tabwright/engine/scheduler/run.h"
#include "tabwright/engine/scheduler/slot_filling.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace tabwright::engine {

// m_dialogs is bound to m_log rather than to the caller's dialogs, so every message a command
// shows is recorded for summarised. m_log is declared before m_dialogs, so it is constructed
// first.
SchedulingCommands::SchedulingCommands(Engine& engine, const document::ConditionDocument& document,
                                       common::UserDialogs& dialogs, common::Progress& progress,
                                       common::RandomSource& random, RunOptions options)
    : m_engine(engine), m_document(document), m_log(dialogs), m_dialogs(m_log),
      m_progress(progress), m_random(random), m_options(options) {}

namespace {

// An occupied cell of a class, the staging row's included.
struct Lesson {
    // The class the cell belongs to, taken from its schedule.
    std::string className;
    // Day and period, both counted from 1.
    common::Position position;
    classsheetinfm cell;
    // The defaulted equality compares the class, the position and the cell, so a lesson that keeps
    // its content but moves makes two snapshots differ.
    friend bool operator==(const Lesson&, const Lesson&) = default;
};

// Walks each class schedule day by day and period by period and keeps only the occupied cells. For
// example, cells[0][2] becomes position {1, 3}. Two snapshots of an unchanged timetable come out
// in the same order, so comparing the vectors detects any change.
std::vector<Lesson> lessonsOf(const Engine& engine) {
    std::vector<Lesson> lessons;
    for (const classschedule& schedule : engine.timetable) {
        for (std::size_t d = 0; d < schedule.cells.size(); ++d) {
            for (std::size_t p = 0; p < schedule.cells[d].size(); ++p) {
                const classsheetinfm& cell = schedule.cells[d][p];
                if (cell.occupied()) {
                    lessons.push_back({schedule.className,
                                       {static_cast<int>(d) + 1, static_cast<int>(p) + 1},
                                       cell});
                }
            }
        }
    }
    return lessons;
}

} // namespace

// For 95 placed out of 100 needed, this builds "已排 95/100 节，未排 5 节"; the unplaced count is needed
// minus placed.
std::string placedText(const LessonCounts& lessons) {
    return "已排 " + common::decimalText(lessons.placed()) + "/" +
           common::decimalText(lessons.needed()) + " 节，未排 " +
           common::decimalText(lessons.needed() - lessons.placed()) + " 节";
}

// The question's lines are separated by '\r', the same separator the report uses.
std::string clearingQuestion(int lessons) {
    return "当前课表中已排的 " + std::to_string(lessons) +
           " 节课将被清除（固定的课程除外），手动调整过的课程也会丢失。\r"
           "清除前会自动备份，可在“课表文件”▸“课表恢复”中找回。\r是否继续？";
}

std::string RunSummary::placedText() const { return engine::placedText(lessons); }

std::string RunSummary::reportText() const {
    std::vector<std::string> lines{"排课完成：" + placedText() + "。"};
    // Adds a titled list, or nothing when it is empty. With 35 items it shows the first 30
    // (kReportLines) and then "……另有 5 项".
    auto section = [&lines](const std::string& title, const std::vector<std::string>& items) {
        if (items.empty()) {
            return;
        }
        lines.push_back(title);
        for (std::size_t i = 0; i < items.size() && i < kReportLines; ++i) {
            lines.push_back("  " + items[i]);
        }
        if (items.size() > kReportLines) {
            lines.push_back("  ……另有 " + std::to_string(items.size() - kReportLines) + " 项");
        }
    };
    std::vector<std::string> missingLines;
    for (const MissingLesson& m : missing) {
        missingLines.push_back(m.className + " " + std::string(document::dayPartName(m.part)) +
                               "：" + m.course + " " + common::decimalText(m.count) + " 节");
    }
    // The all-placed line appears only when nothing is missing and something was needed, so an
    // empty plan does not claim success.
    if (missingLines.empty() && lessons.needed() > 0) {
        lines.push_back("所有课程都已排好。");
    }
    section("还没有排入的课程：", missingLines);
    section("无法排入的课程及原因：", impossible);
    section("为排入课程放宽了以下条件：", relaxed);
    // The hint about time or the stop button appears only when the search ended early and lessons
    // are still missing.
    if (searchStopped && !missingLines.empty()) {
        lines.push_back(
            "搜索在时间用完或按“停止”时结束；可以再次排设剩余课程，或在“自动排课设置”中延长时间。");
    }
    char seconds[32];
    // The time is in seconds with one decimal; 2300 ms becomes "2.3".
    std::snprintf(seconds, sizeof seconds, "%.1f", milliseconds / 1000.0);
    lines.push_back(std::string("用时 ") + seconds + " 秒。");
    std::string text = common::join(lines, '\r');
    text.pop_back(); // lines between, not after
    return text;
}

RunSummary SchedulingCommands::summarised(const std::function<CommandResult()>& work) {
    const auto start = std::chrono::steady_clock::now();
    // The snapshot is taken before the work, because the work may rebuild the class grids; only a
    // difference in occupied lessons marks the summary as changed.
    const std::vector<Lesson> before = lessonsOf(m_engine);
    m_log.clear();
    // Clearing the search outcome and the relaxed wishes first means a command that runs no search
    // cannot report the previous command's search.
    m_search.reset();
    m_engine.relaxedWishes.clear();
    const CommandResult result = work();
    RunSummary summary;
    summary.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Building the tables gives every class its grid; only lessons that come, go or move count.
    summary.changed = lessonsOf(m_engine) != before;
    summary.openCourseFeatures = result.openCourseFeatures;
    // The seed is read after the work, so it is the seed that the run used.
    summary.seed = m_random.seed();
    summary.messages = m_log.messages();
    if (m_search) {
        summary.searchSteps = m_search->steps;
        summary.searchStopped = m_search->stopped || m_search->timedOut;
        for (const RelaxedWish& wish : m_search->relaxed) {
            summary.relaxed.push_back(wish.text(m_engine.week));
        }
        // The engine keeps this run's relaxed wishes as text, replacing the earlier list that was
        // cleared above.
        m_engine.relaxedWishes = summary.relaxed;
        for (const ImpossibleLesson& lesson : m_search->impossible) {
            summary.impossible.push_back(lesson.className + "“" + lesson.course + "”：" +
                                         lesson.reason);
        }
    }
    // Counts and missing lessons come only from an initialised engine; otherwise they keep their
    // default, empty values.
    if (m_engine.initialised) {
        summary.lessons = lessonCounts(m_engine);
        summary.missing = missingLessonRecords(m_engine);
    }
    return summary;
}

// Each handler below hands its work to summarised; the part-redo handlers first initialise with
// errors shown and do nothing when that fails.
RunSummary SchedulingCommands::N22Click() {
    return summarised([this] { return fullRun(); });
}
RunSummary SchedulingCommands::N23Click() {
    return summarised([this] { return chosenClassesRun("请选择要排课的班级名称", DayPart::All); });
}
RunSummary SchedulingCommands::N60Click() {
    return summarised([this] {
        return initialiseOrTell(true) ? classPartRun(allClasses(), DayPart::Regular)
                                      : CommandResult{};
    });
}
RunSummary SchedulingCommands::N61Click() {
    return summarised(
        [this] { return chosenClassesRun("请选择要排设上下午课程的班级名称", DayPart::Regular); });
}
RunSummary SchedulingCommands::N52Click() {
    return summarised([this] {
        return initialiseOrTell(true) ? classPartRun(allClasses(), DayPart::Early)
                                      : CommandResult{};
    });
}
RunSummary SchedulingCommands::N53Click() {
    return summarised(
        [this] { return chosenClassesRun("请选择要排早自习课程的班级名称", DayPart::Early); });
}
RunSummary SchedulingCommands::N54Click() {
    return summarised([this] {
        return initialiseOrTell(true) ? classPartRun(allClasses(), DayPart::Evening)
                                      : CommandResult{};
    });
}
RunSummary SchedulingCommands::N55Click() {
    return summarised(
        [this] { return chosenClassesRun("请选择要排晚自习课程的班级名称", DayPart::Evening); });
}
RunSummary SchedulingCommands::jiaoshiClick() {
    return summarised([this] { return teacherRun(true); });
}
RunSummary SchedulingCommands::FKYXClick() {
    return summarised([this] { return teacherRun(false); });
}
RunSummary SchedulingCommands::XZBFJSClick() {
    return summarised([this] { return chosenTeachersRun(); });
}
RunSummary SchedulingCommands::XueKeZhuClick() {
    return summarised([this] { return subjectTeachersRun(); });
}
RunSummary SchedulingCommands::congpaiteachClick() {
    return summarised([this] { return remainingByTeacherRun(); });
}
RunSummary SchedulingCommands::congpaiClick() {
    return summarised([this] { return remainingByClassRun(); });
}

// Returns false without initialising while a run is active. With tell set to false (the clearing
// commands), an initialisation error is not shown.
bool SchedulingCommands::initialiseOrTell(bool tell) {
    if (m_engine.runActive) {
        return false; // a run is in progress; this command does not start
    }
    const InitResult result = initialise(m_engine, m_document, m_dialogs);
    if (!result.ok && tell && !result.message.empty()) {
        m_dialogs.message(common::MessageKind::Error, result.message);
    }
    return result.ok;
}

// Indexes 0 to n-1 of the class table, in table order.
std::vector<int> SchedulingCommands::allClasses() const {
    std::vector<int> classes(m_engine.classtable.size());
    for (std::size_t i = 0; i < classes.size(); ++i) {
        classes[i] = static_cast<int>(i);
    }
    return classes;
}

// Offers every class name and maps the answers back to indexes. Names that classIndex does not
// find (negative index) are dropped, so choosing nothing gives an empty list.
std::vector<int> SchedulingCommands::chooseClasses(const std::string& title) {
    common::ChoiceRequest request{title, {}, true, {}};
    for (const classinfm& c : m_engine.classtable) {
        request.items.push_back(c.name);
    }
    std::vector<int> chosen;
    for (const std::string& name : m_dialogs.choose(request)) {
        const int c = m_engine.classIndex(name);
        if (c >= 0) {
            chosen.push_back(c);
        }
    }
    return chosen;
}

// Priority classes are inserted at the front, so they end up in reverse index order ahead of the
// rest. With four classes where 2 and 3 have priority: [0], then [0,1], then [2,0,1], then
// [3,2,0,1].
std::vector<int> SchedulingCommands::classOrder() const {
    std::vector<int> order;
    if (m_engine.classtable.empty()) {
        return order;
    }
    order.push_back(0);
    for (std::size_t c = 1; c < m_engine.classtable.size(); ++c) {
        if (m_engine.classtable[c].priority) {
            order.insert(order.begin(), static_cast<int>(c));
        } else {
            order.push_back(static_cast<int>(c));
        }
    }
    return order;
}

// Builds the order in three layers. First come the teachers of plan lines that merge classes or
// are split into halves, with their teacher groups. Next come teachers who have priority, teach in
// a venue of capacity 2 or less, or teach a priority course. The rest are split into main and
// minor teachers, with mainFirst choosing which of those two layers comes second.
std::vector<int> SchedulingCommands::teacherOrder(bool mainFirst) const {
    std::vector<int> first;
    // Adds a teacher only once and skips negative indexes, which stand for no teacher.
    auto once = [&first](int t) {
        if (t >= 0 && std::find(first.begin(), first.end(), t) == first.end()) {
            first.push_back(t);
        }
    };
    for (const tclassplan& plan : m_engine.classplantable) {
        for (const classplaninfm& line : plan.lines) {
            if (!line.mergedClasses.empty() || line.hasHalf) {
                once(line.teacherIndex);
                for (int member : line.teacherGroup) {
                    once(member);
                }
            }
        }
    }
    // The copy freezes the first layer, so the loop below skips exactly those teachers while first
    // keeps growing.
    const std::vector<int> lead = first;
    for (std::size_t t = 0; t < m_engine.teachertable.size(); ++t) {
        const int index = static_cast<int>(t);
        if (std::find(lead.begin(), lead.end(), index) != lead.end()) {
            continue;
        }
        if (m_engine.teachertable[t].priority) {
            first.push_back(index);
            continue;
        }
        // A teacher is appended once for every qualifying assignment, and once more when an
        // assignment meets both the venue and the course condition.
        for (const teacherrenke& a : m_engine.teacherloadtable[t].assignments) {
            const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
            if (line && line->venueIndex >= 0 &&
                m_engine.groundtable[static_cast<std::size_t>(line->venueIndex)].capacity <= 2) {
                first.push_back(index);
            }
            if (a.courseIndex >= 0 &&
                m_engine.coursetable[static_cast<std::size_t>(a.courseIndex)].priority) {
                first.push_back(index);
            }
        }
    }
    std::vector<int> minor;
    std::vector<int> main;
    for (std::size_t t = 0; t < m_engine.teachertable.size(); ++t) {
        const int index = static_cast<int>(t);
        if (std::find(first.begin(), first.end(), index) != first.end()) {
            continue;
        }
        const auto& assignments = m_engine.teacherloadtable[t].assignments;
        bool anyMain = false;
        for (const teacherrenke& a : assignments) {
            const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
            anyMain = anyMain || (line && line->mainSubject);
        }
        // A teacher counts as minor only with no main-subject line and a last assignment that
        // resolves to a plan line; teachers with no assignments go to main.
        const bool lastValid =
            !assignments.empty() && m_engine.planLineOf(assignments.back().classIndex,
                                                        assignments.back().lineIndex) != nullptr;
        (!anyMain && lastValid ? minor : main).push_back(index);
    }
    // Main teachers are sorted by total load, largest first, and the sort is stable. Totals 12,
    // 18, 12 for teachers 4, 5, 6 give 5, 4, 6; minor teachers keep index order.
    std::stable_sort(main.begin(), main.end(), [&](int a, int b) {
        return m_engine.teacherloadtable[static_cast<std::size_t>(a)].total >
               m_engine.teacherloadtable[static_cast<std::size_t>(b)].total;
    });
    std::vector<int> order = first;
    const auto& second = mainFirst ? main : minor;
    const auto& third = mainFirst ? minor : main;
    order.insert(order.end(), second.begin(), second.end());
    order.insert(order.end(), third.begin(), third.end());
    return order;
}

// On failure, stopOnFailure decides between an error and a warning and is copied into stop. On
// success stop is left as the caller set it.
void SchedulingCommands::applyFixed(const std::vector<int>& classes, int lowest, int highest,
                                    bool overwrite, bool stopOnFailure, bool& stop) {
    const ApplyResult result =
        applyClassRestrictions(m_engine, m_document, classes, lowest, highest, overwrite);
    if (!result.ok) {
        // The unreadable items were skipped; the rest is in place.
        m_dialogs.message(stopOnFailure ? common::MessageKind::Error : common::MessageKind::Warning,
                          result.message);
        stop = stopOnFailure;
    }
}

// Asks only when every course is a main subject or none is; an empty course table counts as both.
// It returns false, ending the run, only when the answer is Yes, and marks that the course
// features should be opened.
bool SchedulingCommands::courseFeatureQuestion(CommandResult& result) {
    bool allMain = true;
    bool allMinor = true;
    for (const courseinfm& course : m_engine.coursetable) {
        allMain = allMain && course.mainSubject;
        allMinor = allMinor && !course.mainSubject;
    }
    if (!allMain && !allMinor) {
        return true;
    }
    const common::Answer answer =
        m_dialogs.ask("您还没有设置课程特征，如，哪些课程为主科，哪些课程是否应该尽量安排早些！\r设"
                      "置后排课质量更高!"
                      "\r点击‘是’进行设置，点击‘否’继续排课!",
                      common::Buttons::YesNo, common::MessageKind::Question);
    if (answer == common::Answer::Yes) {
        result.openCourseFeatures = true;
        return false;
    }
    return true;
}

// c must be a valid index into the class table; it is not checked.
std::string SchedulingCommands::className(int c) const {
    return m_engine.classtable[static_cast<std::size_t>(c)].name;
}

std::string SchedulingCommands::teacherName(int t) const {
    return m_engine.teachertable[static_cast<std::size_t>(t)].name;
}

namespace {

// An error inside a pass, with the pass and what it was working on.
struct PassError : std::runtime_error {
    // The phase is kept apart from the message, so guarded can name both.
    PassError(std::string where, const std::string& what)
        : std::runtime_error(what), phase(std::move(where)) {}
    std::string phase;
};

} // namespace

// Traces "step:target", or just step when there is no target. keepAlive runs only after the work
// succeeds.
void SchedulingCommands::unit(const std::string& step, const std::string& target,
                              const std::function<void()>& work) {
    if (m_trace) {
        m_trace(target.empty() ? step : step + ":" + target);
    }
    try {
        work();
        m_progress.keepAlive();
    } catch (const PassError&) {
        throw;
    } catch (const std::exception& e) {
        // Any other exception is wrapped with its phase, written "step（target）".
        throw PassError(target.empty() ? step : step + "（" + target + "）", e.what());
    }
}

void SchedulingCommands::guarded(const std::function<void()>& work) {
    // The run stops at an error and says which phase failed; what was placed stays.
    try {
        work();
    } catch (const PassError& error) {
        m_dialogs.message(common::MessageKind::Error, "排课在“" + error.phase +
                                                          "”时出错，已停止，已排好的课程保留：" +
                                                          std::string(error.what()));
    } catch (const std::exception& error) {
        // Between units (orders, progress): no phase to name.
        m_dialogs.message(common::MessageKind::Error,
                          "排课出错，已停止，已排好的课程保留：" + std::string(error.what()));
    }
}

// Always reports openCourseFeatures as false; only ran is passed through.
SchedulingCommands::CommandResult SchedulingCommands::finish(bool ran) {
    m_progress.setValue(100);
    m_progress.close();
    return {ran, false};
}

void SchedulingCommands::finalCompletion(Run& run, const std::vector<int>& classes,
                                         bool selfStudy) {
    // When enabled, the repair pass's final completion runs class by class, each as its own traced
    // unit.
    if (m_options.finalCompletion) {
        for (int c : classes) {
            unit("final", className(c), [&] { run.repair.finalCompletion(c); });
        }
    }
    if (!m_options.search) {
        return;
    }
    SearchOptions options;
    options.timeLimitSeconds = m_options.searchSeconds;
    options.strictWishes = m_options.strictWishes;
    options.classes = classes;
    options.selfStudy = selfStudy;
    // Every class and line of every linked group is passed as frozenLines to the search.
    for (const LinkedGroup& group : run.groups) {
        for (const LinkedMember& member : group.members) {
            options.frozenLines.emplace_back(member.classIndex, member.lineIndex);
        }
    }
    unit("search", "", [&] {
        LessonSearch search(run.rules, m_random, options);
        // The stop callback polls the progress window's stop request. The outcome is kept in
        // m_search, where summarised reads steps, relaxed wishes and impossible lessons.
        m_search = search.run(m_progress, [this] { return m_progress.stopRequested(); });
    });
}

// Removes this teacher's lessons from every class schedule. If the teacher holds both halves of a
// cell, or one half with the other empty, the whole cell is cleared. With teacher A in the first
// half and B in the second, only A's half is cleared and normaliseHalves runs.
void SchedulingCommands::clearTeacher(int teacher) {
    const std::string& name = m_engine.teachertable[static_cast<std::size_t>(teacher)].name;
    // Only the teacher's own half of a split period goes; a second half left alone moves up.
    for (classschedule& schedule : m_engine.timetable) {
        for (auto& row : schedule.cells) {
            for (classsheetinfm& cell : row) {
                if (!cell.occupied()) {
                    continue;
                }
                const bool first = cell.teacher == name && !cell.course.empty();
                const bool second = cell.secondTeacher == name && !cell.secondCourse.empty();
                if ((first || cell.course.empty()) && (second || cell.secondCourse.empty())) {
                    cell.clear();
                } else if (first) {
                    cell.course.clear();
                    cell.teacher.clear();
                    cell.venue.clear();
                    cell.normaliseHalves();
                } else if (second) {
                    cell.secondCourse.clear();
                    cell.secondTeacher.clear();
                    cell.secondVenue.clear();
                }
            }
        }
    }
}

// The sum over the classes of the engine's placed count for the day part.
int SchedulingCommands::placedLessons(const std::vector<int>& classes, DayPart part) const {
    int lessons = 0;
    for (int c : classes) {
        lessons += m_engine.placedLessons(c, part);
    }
    return lessons;
}

// A cell counts once for a teacher even when the teacher holds both halves; only cells that
// isPlacedLesson accepts count.
int SchedulingCommands::placedLessonsOfTeachers(const std::vector<int>& teachers) const {
    int lessons = 0;
    for (int t : teachers) {
        const std::string& name = teacherName(t);
        for (const classschedule& schedule : m_engine.timetable) {
            for (const auto& row : schedule.cells) {
                for (const classsheetinfm& cell : row) {
                    lessons += cell.isPlacedLesson() &&
                                       ((cell.teacher == name && !cell.course.empty()) ||
                                        (cell.secondTeacher == name && !cell.secondCourse.empty()))
                                   ? 1
                                   : 0;
                }
            }
        }
    }
    return lessons;
}

// Goes on without asking when nothing is placed or no question is set.
bool SchedulingCommands::mayClear(int lessons) {
    return lessons <= 0 || !m_beforeClearing || m_beforeClearing(lessons);
}

// Reports ran only when there was at least one class, so an empty choice reads as not run.
SchedulingCommands::CommandResult SchedulingCommands::clearClasses(const std::vector<int>& classes,
                                                                   DayPart part) {
    for (int c : classes) {
        if (m_trace) {
            m_trace("clear:" + className(c));
        }
        m_engine.clearDayPart(c, part);
    }
    return {!classes.empty(), false};
}

// Initialises without showing errors. With no prompt it takes every class, and it asks before
// clearing only when the chosen day part holds placed lessons.
RunSummary SchedulingCommands::clearCommand(DayPart part, const char* chooserPrompt) {
    return summarised([this, part, chooserPrompt] {
        if (!initialiseOrTell(false)) {
            return CommandResult{};
        }
        const std::vector<int> classes =
            chooserPrompt ? chooseClasses(chooserPrompt) : allClasses();
        if (!mayClear(placedLessons(classes, part))) {
            return CommandResult{};
        }
        return clearClasses(classes, part);
    });
}
// The clearing handlers differ only in day part and in whether they ask for the classes.
RunSummary SchedulingCommands::N62Click() { return clearCommand(DayPart::All, nullptr); }
RunSummary SchedulingCommands::N63Click() {
    return clearCommand(DayPart::All, "请选择要清除所有课程的班级名称");
}
RunSummary SchedulingCommands::N71Click() { return clearCommand(DayPart::Regular, nullptr); }
RunSummary SchedulingCommands::N72Click() {
    return clearCommand(DayPart::Regular, "请选择要清除上下午课程的班级名称");
}
RunSummary SchedulingCommands::N65Click() { return clearCommand(DayPart::Early, nullptr); }
RunSummary SchedulingCommands::N66Click() {
    return clearCommand(DayPart::Early, "请选择要清除早自习课程的班级名称");
}
RunSummary SchedulingCommands::N68Click() { return clearCommand(DayPart::Evening, nullptr); }
RunSummary SchedulingCommands::N69Click() {
    return clearCommand(DayPart::Evening, "请选择要清除所有晚自习课程的班级名称");
}

} // namespace tabwright::engine
