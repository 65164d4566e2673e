#pragma once

// The scheduling commands of the "自动排课" menu, as logic: which classes, teachers or courses a
// command takes, what it clears, how it prepares the timetable, which passes it runs in which order
// and what it shows while running. The handlers keep the menu's names.

#include "common/progress.h"
#include "common/random_source.h"
#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/engine/engine.h"
#include "tabwright/engine/reports/anomaly_reports.h"
#include "tabwright/engine/run_options.h"
#include "tabwright/engine/search/lesson_search.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tabwright::engine {

// What a scheduling command did: the lessons needed and placed per day part, the lessons still
// missing, what it said, the seed of its run, how long it took and whether it changed the
// timetable. The desktop program, the command line and the tests read this; nothing parses text.
struct RunSummary {
    LessonCounts lessons;
    std::vector<MissingLesson> missing;
    std::vector<std::string> messages; // every message shown during the command, in order
    std::uint64_t seed = 0;
    double milliseconds = 0;
    bool changed = false;            // the timetable differs from the one before the command
    bool openCourseFeatures = false; // the person asked to set the course features first
    // The search stage: its steps, whether a limit or the person ended it, the wishes it broke
    // to place a lesson ("为排入…，放宽了…") and the lessons no timetable can hold, with why.
    std::uint64_t searchSteps = 0;
    bool searchStopped = false;
    std::vector<std::string> relaxed;
    std::vector<std::string> impossible;

    // "已排 X/Y 节，未排 N 节" over all day parts, for the status bar.
    std::string placedText() const;
    // What the person reads after a run: the placed count, the missing lessons class by class,
    // the wishes relaxed and the lessons no timetable can hold with why (each list cut after
    // kReportLines lines with how many more), and the time taken.
    std::string reportText() const;
    static constexpr std::size_t kReportLines = 30;
};

// The desktop program's question before a command clears placed lessons (setBeforeClearing).
std::string clearingQuestion(int lessons);

// The status bar's count for a timetable as it stands (after open, an import, a view's changes).
std::string placedText(const LessonCounts& lessons);

class SchedulingCommands {
public:
    SchedulingCommands(Engine& engine, const document::ConditionDocument& document,
                       common::UserDialogs& dialogs, common::Progress& progress,
                       common::RandomSource& random, RunOptions options);

    RunSummary N22Click();          // all classes, all courses (more continuous)
    RunSummary N23Click();          // chosen classes, class passes (more spread)
    RunSummary N60Click();          // all classes, regular periods again
    RunSummary N61Click();          // chosen classes, regular periods again
    RunSummary N52Click();          // all classes, early self-study again
    RunSummary N53Click();          // chosen classes, early self-study again
    RunSummary N54Click();          // all classes, evening self-study again
    RunSummary N55Click();          // chosen classes, evening self-study again
    RunSummary jiaoshiClick();      // teachers, main subjects first
    RunSummary FKYXClick();         // teachers, minor subjects first
    RunSummary XZBFJSClick();       // chosen teachers
    RunSummary XueKeZhuClick();     // teachers of chosen courses
    RunSummary congpaiteachClick(); // remaining lessons, by teacher
    RunSummary congpaiClick();      // remaining lessons, by class
    RunSummary N62Click();          // clear all classes
    RunSummary N63Click();          // clear chosen classes
    RunSummary N71Click();          // clear regular periods of all classes
    RunSummary N72Click();          // ... of chosen classes
    RunSummary N65Click();          // clear early self-study of all classes
    RunSummary N66Click();          // ... of chosen classes
    RunSummary N68Click();          // clear evening self-study of all classes
    RunSummary N69Click();          // ... of chosen classes

    // Asked before a command removes lessons already placed, with how many (more than 0); false
    // ends the command with nothing changed. Fixed lessons, which every run puts back, do not
    // count. Without it (the command line, tests) commands clear as they always did.
    void setBeforeClearing(std::function<bool(int lessons)> ask) {
        m_beforeClearing = std::move(ask);
    }

    // Each pass and step of a command as it runs ("fill:初一1班", "apply:1-8:overwrite", ...),
    // for tests and diagnostics.
    void setTrace(std::function<void(const std::string&)> trace) { m_trace = std::move(trace); }

    // Orders of a run (indexes), exposed for the tests.
    std::vector<int> classOrder() const;
    std::vector<int> teacherOrder(bool mainFirst) const;

private:
    struct Run;
    // What the work of a command tells its handler.
    struct CommandResult {
        bool ran = false;                // the command ran its passes or clears
        bool openCourseFeatures = false; // the person asked to set the course features first
    };
    // Runs a command's work and sums up the timetable it leaves.
    RunSummary summarised(const std::function<CommandResult()>& work);
    CommandResult fullRun();
    CommandResult chosenTeachersRun();
    CommandResult subjectTeachersRun();
    CommandResult remainingByTeacherRun();
    CommandResult remainingByClassRun();
    bool initialiseOrTell(bool tell);
    std::vector<int> chooseClasses(const std::string& title);
    std::vector<int> allClasses() const;
    void applyFixed(const std::vector<int>& classes, int lowest, int highest, bool overwrite,
                    bool stopOnFailure, bool& stop);
    bool courseFeatureQuestion(CommandResult& result);
    CommandResult teacherRun(bool mainFirst);
    CommandResult teacherSubsetRun(const std::vector<int>& teachers);
    CommandResult classPartRun(const std::vector<int>& classes, DayPart part);
    // Empties the day part (All, Regular, Early or Evening) of the classes.
    CommandResult clearClasses(const std::vector<int>& classes, DayPart part);
    // A clearing command: all classes, or the chosen ones when there is a chooser prompt.
    RunSummary clearCommand(DayPart part, const char* chooserPrompt);
    // Asks for the classes and re-runs the part for them; nothing chosen runs nothing.
    CommandResult chosenClassesRun(const std::string& title, DayPart part);
    void clearTeacher(int teacher);
    // The lessons placed (not fixed) in the day part of the classes (All: the holding row too),
    // or of the teachers; then the question of setBeforeClearing: true when the command may go on.
    int placedLessons(const std::vector<int>& classes, DayPart part) const;
    int placedLessonsOfTeachers(const std::vector<int>& teachers) const;
    bool mayClear(int lessons);
    // Runs one unit of work: traced, then keepAlive. An exception names its phase.
    void unit(const std::string& step, const std::string& target,
              const std::function<void()>& work);
    void guarded(const std::function<void()>& work);
    // The end of a run, also after an error: progress 100, the window closed.
    CommandResult finish(bool ran);
    // The final completion and the search stage for the classes; the search fills self-study
    // too unless the command redoes the regular periods only.
    void finalCompletion(Run& run, const std::vector<int>& classes, bool selfStudy = true);
    std::string className(int c) const;
    std::string teacherName(int t) const;

    Engine& m_engine;
    const document::ConditionDocument& m_document;
    common::MessageLog m_log;       // what the command says, passed on to the caller's dialogs
    common::UserDialogs& m_dialogs; // m_log
    common::Progress& m_progress;
    common::RandomSource& m_random;
    RunOptions m_options;
    std::optional<SearchOutcome> m_search; // the last command's search stage, if it ran
    std::function<void(const std::string&)> m_trace;
    std::function<bool(int)> m_beforeClearing;
};

} // namespace tabwright::engine
