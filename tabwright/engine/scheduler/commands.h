#pragma once

// The scheduling commands of the "自动排课" menu, as logic: which classes, teachers or courses a
// command takes, what it clears, how it prepares the timetable, which passes it runs in which order
// and what it shows while running. The handlers keep the menu's names.

#include "common/progress.h"
#include "common/random_source.h"
#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/engine/engine.h"
#include "tabwright/engine/run_options.h"

#include <functional>
#include <string>
#include <vector>

namespace tabwright::engine {

struct CommandResult {
    bool ran = false;                // the timetable was changed by the command
    bool openCourseFeatures = false; // the person asked to set the course features first
};

class SchedulingCommands {
public:
    SchedulingCommands(Engine& engine, const document::ConditionDocument& document,
                       common::UserDialogs& dialogs, common::Progress& progress,
                       common::RandomSource& random, RunOptions options);

    CommandResult N22Click();          // all classes, all courses (more continuous)
    CommandResult N23Click();          // chosen classes, class passes (more spread)
    CommandResult N60Click();          // all classes, regular periods again
    CommandResult N61Click();          // chosen classes, regular periods again
    CommandResult N52Click();          // all classes, early self-study again
    CommandResult N53Click();          // chosen classes, early self-study again
    CommandResult N54Click();          // all classes, evening self-study again
    CommandResult N55Click();          // chosen classes, evening self-study again
    CommandResult jiaoshiClick();      // teachers, main subjects first
    CommandResult FKYXClick();         // teachers, minor subjects first
    CommandResult XZBFJSClick();       // chosen teachers
    CommandResult XueKeZhuClick();     // teachers of chosen courses
    CommandResult congpaiteachClick(); // remaining lessons, by teacher
    CommandResult congpaiClick();      // remaining lessons, by class
    CommandResult N62Click();          // clear all classes
    CommandResult N63Click();          // clear chosen classes
    CommandResult N71Click();          // clear regular periods of all classes
    CommandResult N72Click();          // ... of chosen classes
    CommandResult N65Click();          // clear early self-study of all classes
    CommandResult N66Click();          // ... of chosen classes
    CommandResult N68Click();          // clear evening self-study of all classes
    CommandResult N69Click();          // ... of chosen classes

    // Each pass and step of a command as it runs ("fill:初一1班", "apply:1-8:overwrite", ...),
    // for tests and diagnostics.
    void setTrace(std::function<void(const std::string&)> trace) { m_trace = std::move(trace); }

    // Orders of a run (indexes), exposed for the tests.
    std::vector<int> classOrder() const;
    std::vector<int> teacherOrder(bool mainFirst) const;

private:
    struct Run;
    bool initialiseOrTell(bool tell);
    std::vector<int> chooseClasses(const std::string& title);
    std::vector<int> allClasses() const;
    void applyFixed(const std::vector<int>& classes, int lowest, int highest, bool overwrite,
                    bool stopOnFailure, bool& stop);
    bool courseFeatureQuestion(CommandResult& result);
    CommandResult teacherRun(bool mainFirst);
    CommandResult teacherSubsetRun(const std::vector<int>& teachers);
    CommandResult classPartRun(const std::vector<int>& classes, int part);
    CommandResult clearClasses(const std::vector<int>& classes, int part);
    // Asks for the classes and re-runs the part for them; nothing chosen runs nothing.
    CommandResult chosenClassesRun(const std::string& title, int part);
    void clearTeacher(int teacher);
    // Empties the whole class (0), its regular (1), early (2) or evening (3) periods.
    void clearPart(int c, int part);
    // Runs one unit of work: traced, then keepAlive. An exception names its phase.
    void unit(const std::string& step, const std::string& target,
              const std::function<void()>& work);
    void guarded(const std::function<void()>& work);
    // The end of a run, also after an error: progress 100, the window closed.
    CommandResult finish(bool ran);
    void finalCompletion(Run& run, const std::vector<int>& classes);
    std::string className(int c) const;
    std::string teacherName(int t) const;

    Engine& m_engine;
    const document::ConditionDocument& m_document;
    common::UserDialogs& m_dialogs;
    common::Progress& m_progress;
    common::RandomSource& m_random;
    RunOptions m_options;
    std::function<void(const std::string&)> m_trace;
};

} // namespace tabwright::engine
