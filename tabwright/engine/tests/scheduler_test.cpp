// The scheduling commands on the demo school: what a run leaves in the timetable must hold for
// every seed, the progress moves through the phases in order, and the commands clear, keep and
// run what they should.
#include "tabwright/engine/scheduler/commands.h"

#include "common/non_interactive_dialogs.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/passes/linked_groups.h"
#include "tabwright/engine/reports/anomaly_reports.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>

using namespace tabwright::engine;
using tabwright::document::ConditionDocument;

namespace {

// Reads the demo school and builds the condition document from its condition lines; a failed read
// is recorded as a test failure but still yields an empty document, so callers run on and fail on
// their own expectations instead of crashing.
ConditionDocument demoSchool() {
    const auto read = tabwright::document::readTzFile(TW_EXAMPLES_DIR "/demo.tz");
    EXPECT_TRUE(read.content) << read.error;
    return ConditionDocument(read.content ? read.content->conditionLines
                                          : std::vector<std::string>{});
}

// Keeps one run's engine, dialogs, progress recorder and trace together; run() borrows them by
// reference, so a second run on the same Ran works on the timetable the first one left.
struct Ran {
    Engine engine;
    common::NonInteractiveDialogs dialogs;
    common::testing::RecordingProgress progress;
    std::vector<std::string> trace;
};

// Builds a fresh SchedulingCommands for each call, seeded from seed, and calls the given handler
// through a member pointer; without a handler it calls N22Click, the full run used by the tests.
void run(Ran& ran, const ConditionDocument& document, std::uint64_t seed,
         RunSummary (SchedulingCommands::*command)() = &SchedulingCommands::N22Click) {
    common::RandomSource random(seed);
    SchedulingCommands commands(ran.engine, document, ran.dialogs, ran.progress, random, {});
    // The trace collects each step name the commands report. It is appended across runs on the
    // same Ran until a caller clears it, and later checks match steps by their prefix.
    commands.setTrace([&ran](const std::string& step) { ran.trace.push_back(step); });
    (commands.*command)();
}

// Everything a finished timetable must respect, whatever the seed.
void expectSound(const Engine& e, const ConditionDocument& document, bool meetings = true) {
    // Days and periods are 1-based in cell() positions; the stored cells vector is 0-based, so
    // direct reads elsewhere use d - 1 and p - 1.
    const weekstructure& w = e.week;
    for (int d = 1; d <= w.daycount; ++d) {
        for (int p = 1; p <= w.periodcount(); ++p) {
            // Rebuilt for every period. A teacher counted in two or more classes at once passes
            // only if all those cells hold one course and the teacher has a merged plan line.
            std::map<std::string, std::set<std::string>> teacherCourses; // teacher -> lessons
            std::map<std::string, int> teacherClasses;
            std::map<std::string, int> venueUse;
            for (std::size_t c = 0; c < e.classtable.size(); ++c) {
                const classsheetinfm& cell = *e.cell(static_cast<int>(c), {d, p});
                // Empty cells and blocked marks are not lessons, so they count toward no teacher
                // or venue.
                if (!cell.occupied() || cell.status == cellstatus::blocked) {
                    continue;
                }
                // Only the cell's first teacher is counted here; the second course of a split
                // period is not checked.
                if (!cell.teacher.empty()) {
                    ++teacherClasses[cell.teacher];
                    teacherCourses[cell.teacher].insert(cell.course);
                }
                if (!cell.venue.empty()) {
                    ++venueUse[cell.venue];
                }
            }
            for (const auto& [teacher, count] : teacherClasses) {
                // Several classes at once only for one merged lesson.
                if (count > 1) {
                    EXPECT_EQ(teacherCourses[teacher].size(), 1u)
                        << teacher << " " << d << "." << p;
                    const int t = e.teacherIndex(teacher);
                    bool merged = false;
                    // The teacher passes if any of their assignments belongs to a plan line with
                    // merged classes.
                    for (const teacherrenke& a :
                         e.teacherloadtable[static_cast<std::size_t>(t)].assignments) {
                        merged = merged ||
                                 !e.planLineOf(a.classIndex, a.lineIndex)->mergedClasses.empty();
                    }
                    EXPECT_TRUE(merged) << teacher << " double-booked at " << d << "." << p;
                }
            }
            for (const auto& [venue, used] : venueUse) {
                const int v = e.venueIndex(venue);
                // A venue the engine does not know (index below zero) or one with negative
                // capacity gets no limit; a capacity of 0 allows no use at all.
                if (v >= 0 && e.groundtable[static_cast<std::size_t>(v)].capacity >= 0) {
                    EXPECT_LE(used, e.groundtable[static_cast<std::size_t>(v)].capacity)
                        << venue << " " << d << "." << p;
                }
            }
        }
    }
    for (std::size_t c = 0; c < e.classtable.size(); ++c) {
        const int k = static_cast<int>(c);
        for (const classplaninfm& line : e.classplantable[c].lines) {
            // Only upper bounds are checked here, and completeness is checked through the unplaced
            // report. A line with weekly 3 and a half lesson may hold up to 3.5 in the regular
            // periods, firstMorning to lastAfternoon.
            EXPECT_LE(
                e.countLessons(k, line.course, 1, w.daycount, w.firstMorning(), w.lastAfternoon()),
                line.weekly + (line.hasHalf ? 0.5 : 0.0))
                << e.classtable[c].name << " " << line.course;
            // Early periods run from 1 to earlycount and evening periods from firstEvening to
            // periodcount; each has its own weekly limit.
            EXPECT_LE(e.countLessons(k, line.course, 1, w.daycount, 1, w.earlycount),
                      line.earlyWeekly);
            EXPECT_LE(
                e.countLessons(k, line.course, 1, w.daycount, w.firstEvening(), w.periodcount()),
                line.eveningWeekly);
        }
        // "不排" positions of the class and of the lesson's course hold no lesson.
        const auto limits = document.sectionLines(tabwright::document::entitySection(
            tabwright::document::prefix::classLimit, e.classtable[c].name));
        for (int d = 1; d <= w.daycount; ++d) {
            for (int p = 1; p <= w.periodcount(); ++p) {
                const classsheetinfm& cell = *e.cell(k, {d, p});
                // Matches any limit line that contains this position followed by the "|"
                // separator, so a position cannot match the start of a longer position text.
                const std::string item = "不排:" + common::positionText(d, p) + "|";
                for (const std::string& line : limits) {
                    if (line.find(item) != std::string::npos) {
                        EXPECT_TRUE(!cell.occupied() || cell.status == cellstatus::blocked)
                            << e.classtable[c].name << " " << d << "." << p;
                    }
                }
                // Holds for every class and seed, whatever the document says.
                if (cell.occupied() && cell.course == "体育") {
                    EXPECT_NE(p, w.firstMorning()) << "体育 in the first morning period";
                }
            }
        }
        // The class meeting fixed on Friday's last afternoon period stays there.
        const classsheetinfm& meeting = *e.cell(k, {5, w.lastAfternoon()});
        // Callers pass false for the cases that also skip the completeness check. The cell read
        // above is always day 5, so the demo week needs at least five days.
        if (meetings) {
            EXPECT_EQ(meeting.course, "班会");
            EXPECT_EQ(meeting.status, cellstatus::fixed);
        }
    }
}

} // namespace

// Five seeds. For each, the timetable must be sound and fully placed, and a second run in a fresh
// Ran with the same seed must give an identical timetable, so the result depends only on the seed
// and the document.
TEST(Scheduler, FullRunIsSoundCompleteAndRepeatable) {
    const ConditionDocument school = demoSchool();
    for (std::uint64_t seed : {1u, 2u, 3u, 17u, 99u}) {
        Ran ran;
        run(ran, school, seed);
        expectSound(ran.engine, school);
        ReportResult missing;
        // An empty names list means the report found no class with an unplaced lesson.
        classUnplacedReport(ran.engine, missing);
        EXPECT_TRUE(missing.names.empty()) << "seed " << seed << ": " << missing.details.size();
        Ran again;
        run(again, school, seed);
        EXPECT_EQ(again.engine.timetable, ran.engine.timetable) << "seed " << seed;
    }
}

// Progress must start at 2, end at 100, never go down, and touch each phase mark on the way.
TEST(Scheduler, FullRunProgressMovesThroughThePhasesInOrder) {
    const ConditionDocument school = demoSchool();
    Ran ran;
    run(ran, school, 5);
    const std::vector<int> values = ran.progress.values();
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 2);
    EXPECT_EQ(values.back(), 100);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    for (int mark : {15, 30, 55, 75, 85, 95}) {
        EXPECT_NE(std::find(values.begin(), values.end(), mark), values.end()) << mark;
    }
    // The first recorded event carries the progress window's title, and the window must be closed
    // once the run returns.
    EXPECT_EQ(ran.progress.events().front().text, "排课进度");
    EXPECT_FALSE(ran.progress.isOpen());
    // A keep-alive per unit of work.
    EXPECT_GE(ran.progress.keepAlives(), static_cast<int>(ran.trace.size()) - 1);
    // The phases in their order.
    auto first = [&](const std::string& prefix) {
        // Gives the index of the first step starting with prefix (rfind at 0 is a starts-with
        // test). If no step matches, the result is the trace size, so an absent phase sorts after
        // every present one.
        return std::find_if(ran.trace.begin(), ran.trace.end(),
                            [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }) -
               ran.trace.begin();
    };
    EXPECT_LT(first("linked"), first("prepass"));
    EXPECT_LT(first("prepass"), first("doubles"));
    EXPECT_LT(first("doubles"), first("afternoon"));
    EXPECT_LT(first("afternoon"), first("completion"));
    EXPECT_LT(first("completion"), first("evening-teacher"));
    // "evening:" with its colon does not match the "evening-teacher" steps, so the two phases are
    // told apart.
    EXPECT_LT(first("evening-teacher"), first("evening:"));
}

// Every step works on the timetable the previous step left on the same Ran.
TEST(Scheduler, PartialCommandsKeepWhatTheyDoNotRedo) {
    const ConditionDocument school = demoSchool();
    Ran ran;
    run(ran, school, 11);
    const std::vector<classschedule> before = ran.engine.timetable;
    const weekstructure w = ran.engine.week;

    // Early self-study again for all classes: regular and evening lessons stay exactly.
    ran.trace.clear();
    // Redoes early self-study for all classes. The loop starts at firstMorning, so the early
    // periods may change while every regular and evening cell must equal the earlier run's cell in
    // full.
    run(ran, school, 12, &SchedulingCommands::N52Click);
    for (std::size_t c = 0; c < before.size(); ++c) {
        for (int d = 1; d <= w.daycount; ++d) {
            for (int p = w.firstMorning(); p <= w.periodcount(); ++p) {
                EXPECT_EQ(*ran.engine.cell(static_cast<int>(c), {d, p}),
                          before[c].cells[static_cast<std::size_t>(d - 1)]
                                         [static_cast<std::size_t>(p - 1)]);
            }
        }
    }
    // Twelve early steps, one per class of the demo school, and no fill steps, so the command does
    // not touch regular lessons.
    EXPECT_EQ(std::count_if(ran.trace.begin(), ran.trace.end(),
                            [](const std::string& s) { return s.rfind("early:", 0) == 0; }),
              12);
    EXPECT_EQ(std::count_if(ran.trace.begin(), ran.trace.end(),
                            [](const std::string& s) { return s.rfind("fill:", 0) == 0; }),
              0);

    // Remaining lessons by teacher: everything already there stays.
    const std::vector<classschedule> full = ran.engine.timetable;
    // Only non-blocked lessons already present are compared, and only their course, since empty
    // cells are the ones this command may fill.
    run(ran, school, 13, &SchedulingCommands::congpaiteachClick);
    for (std::size_t c = 0; c < full.size(); ++c) {
        for (std::size_t d = 0; d < full[c].cells.size(); ++d) {
            for (std::size_t p = 0; p < full[c].cells[d].size(); ++p) {
                if (full[c].cells[d][p].occupied() &&
                    full[c].cells[d][p].status != cellstatus::blocked) {
                    EXPECT_EQ(ran.engine.timetable[c].cells[d][p].course,
                              full[c].cells[d][p].course);
                }
            }
        }
    }
    // The whole timetable must still be sound and complete after the additions.
    expectSound(ran.engine, school);

    // Clearing all classes removes fixed lessons and blocked marks too.
    run(ran, school, 14, &SchedulingCommands::N62Click);
    // Only occupied() is checked, so fixed lessons and blocked marks must be gone as well as
    // placed lessons.
    for (const classschedule& schedule : ran.engine.timetable) {
        for (const auto& row : schedule.cells) {
            for (const classsheetinfm& cell : row) {
                EXPECT_FALSE(cell.occupied());
            }
        }
    }
}

// ScriptedDialogs replays queued choices and answers. An empty choice makes each chooser command
// stop unchanged; the class chooser is identified by its title and the other two by the message
// they show.
TEST(Scheduler, ChoosersAndTheCourseFeatureQuestion) {
    ConditionDocument school = demoSchool();
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    common::RandomSource random(1);
    Engine engine;
    SchedulingCommands commands(engine, school, dialogs, progress, random, {});
    dialogs.queueChoice({});
    EXPECT_FALSE(commands.N23Click().changed);
    EXPECT_EQ(dialogs.choiceRequests().back().title, "请选择要排课的班级名称");
    dialogs.queueChoice({});
    EXPECT_FALSE(commands.XZBFJSClick().changed);
    EXPECT_EQ(dialogs.shownTexts().back(),
              "您没有选择任何一位需要排课的教师姓名。程序没有进行自动排课。");
    // The teacher chooser offers teaching groups to pick from.
    EXPECT_FALSE(dialogs.choiceRequests().back().teachingGroups.empty());
    dialogs.queueChoice({});
    EXPECT_FALSE(commands.XueKeZhuClick().changed);
    EXPECT_EQ(dialogs.shownTexts().back(),
              "您没有选择任何一个需要排设的学科。程序没有进行自动排课。");

    // Every course a minor subject: the teacher runs ask first.
    for (std::string& line : school.lines()) {
        // Flips a yes field to no on each line that also contains "尽量"; the probe below confirms
        // the edit leaves no course a main subject.
        const std::size_t yes = line.find("|是|");
        if (yes != std::string::npos && line.find("尽量") != std::string::npos) {
            line.replace(yes, std::string("|是|").size(), "|不是|");
        }
    }
    bool allMinor = true;
    Engine probe;
    common::NonInteractiveDialogs quiet;
    // A separate engine is initialised only to verify the edit; commands keep their own engine,
    // and the rest of the test relies on them reading the edited document.
    ASSERT_TRUE(initialise(probe, school, quiet).ok);
    for (const courseinfm& course : probe.coursetable) {
        allMinor = allMinor && !course.mainSubject;
    }
    ASSERT_TRUE(allMinor);
    // With no main subject the teacher run asks first. Yes returns a summary asking to open course
    // features and changes nothing; No lets the run go ahead. allAnswersUsed confirms both queued
    // answers were consumed.
    dialogs.queueAnswer(common::Answer::Yes);
    const RunSummary asked = commands.jiaoshiClick();
    EXPECT_TRUE(asked.openCourseFeatures);
    EXPECT_FALSE(asked.changed);
    dialogs.queueAnswer(common::Answer::No);
    EXPECT_TRUE(commands.jiaoshiClick().changed);
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST(Scheduler, ClassAndTeacherOrders) {
    ConditionDocument school = demoSchool();
    // Class 3 with priority comes first, then class 0, then the others.
    for (std::string& line : school.lines()) {
        // Replaces the line of the fourth class (index 3) with one carrying the priority marker;
        // no other line changes.
        if (line.rfind("初一(4)班|", 0) == 0) {
            line = "初一(4)班|优先安排|7 年级|";
        }
    }
    Engine engine;
    common::NonInteractiveDialogs dialogs;
    common::testing::RecordingProgress progress;
    common::RandomSource random(1);
    ASSERT_TRUE(initialise(engine, school, dialogs).ok);
    SchedulingCommands commands(engine, school, dialogs, progress, random, {});
    const std::vector<int> order = commands.classOrder();
    ASSERT_GE(order.size(), 3u);
    // The prioritised class comes first, then the remaining classes by index.
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 0);
    EXPECT_EQ(order[2], 1);
    // Main-subject teachers by their weekly total before minor-subject teachers.
    const std::vector<int> teachers = commands.teacherOrder(true);
    // Only distinctness is checked: the order must hold as many distinct teacher indexes as there
    // are teachers.
    EXPECT_EQ(std::set<int>(teachers.begin(), teachers.end()).size(), engine.teachertable.size());
}

namespace {

// A progress display that, like a window letting events through, starts another command.
class ReentrantProgress final : public common::Progress {
public:
    // Called from keepAlive at most once: it is moved out before the call, so keep-alives during
    // the nested command find it empty and do not recurse.
    std::function<void()> onKeepAlive;
    int refused = 0;
    void open(const std::string&) override {}
    void setValue(int, const std::string&) override {}
    void keepAlive() override {
        if (onKeepAlive) {
            auto call = std::move(onKeepAlive);
            call();
        }
    }
    void close() override {}
};

} // namespace

// nestedRan starts true, so the test fails if the hook never fires. Inside the run both a clear
// and another full run must report no change; because of the short-circuit, the full run is tried
// only if the clear refused.
TEST(Scheduler, NoCommandStartsWhileARunIsActive) {
    const ConditionDocument school = demoSchool();
    Engine engine;
    common::NonInteractiveDialogs dialogs;
    ReentrantProgress progress;
    common::RandomSource random(4);
    SchedulingCommands commands(engine, school, dialogs, progress, random, {});
    bool nestedRan = true;
    progress.onKeepAlive = [&] {
        nestedRan = commands.N62Click().changed || commands.N22Click().changed;
    };
    EXPECT_TRUE(commands.N22Click().changed);
    EXPECT_FALSE(nestedRan);
    // The active flag must be reset once the outer run returns, and the report shows its result
    // survived the nested attempts.
    EXPECT_FALSE(engine.runActive);
    ReportResult missing;
    classUnplacedReport(engine, missing);
    EXPECT_TRUE(missing.names.empty()); // the nested clear did not wipe the run
}

// Each case applies one command to a copy of the same base timetable and checks which cells it may
// not change and whether the result stays complete.
TEST(Scheduler, EachCommandKeepsWhatItDoesNotRedo) {
    const ConditionDocument school = demoSchool();
    using Handler = RunSummary (SchedulingCommands::*)();
    // Powers of two, combined with | in the table and tested with &.
    enum Keep {
        KeepRegular = 1,
        KeepEarly = 2,
        KeepEvening = 4,
        KeepOtherClasses = 8,
        KeepOtherTeachers = 16
    };
    struct Case {
        const char* name;
        Handler handler;
        std::vector<std::string> choices;
        int keeps;
        // When false, the meeting and completeness checks are skipped for that case.
        bool complete; // everything planned is placed afterwards
    };
    const Case cases[] = {
        {"N23", &SchedulingCommands::N23Click, {"初一(1)班"}, KeepOtherClasses, true},
        {"N60", &SchedulingCommands::N60Click, {}, KeepEarly | KeepEvening, true},
        {"N61",
         &SchedulingCommands::N61Click,
         {"初二(2)班"},
         KeepEarly | KeepEvening | KeepOtherClasses,
         true},
        {"N52", &SchedulingCommands::N52Click, {}, KeepRegular | KeepEvening, true},
        {"N53",
         &SchedulingCommands::N53Click,
         {"初三(3)班"},
         KeepRegular | KeepEvening | KeepOtherClasses,
         true},
        {"N54", &SchedulingCommands::N54Click, {}, KeepRegular | KeepEarly, true},
        {"N55",
         &SchedulingCommands::N55Click,
         {"初一(4)班"},
         KeepRegular | KeepEarly | KeepOtherClasses,
         true},
        {"XZBFJS", &SchedulingCommands::XZBFJSClick, {"王丽娟"}, KeepOtherTeachers, false},
        {"XueKeZhu", &SchedulingCommands::XueKeZhuClick, {"音乐"}, KeepOtherTeachers, false},
        {"congpai",
         &SchedulingCommands::congpaiClick,
         {},
         KeepRegular | KeepEarly | KeepEvening,
         true},
        {"N63", &SchedulingCommands::N63Click, {"初一(2)班"}, KeepOtherClasses, false},
        {"N72",
         &SchedulingCommands::N72Click,
         {"初一(2)班"},
         KeepEarly | KeepEvening | KeepOtherClasses,
         false},
        {"N66",
         &SchedulingCommands::N66Click,
         {"初一(2)班"},
         KeepRegular | KeepEvening | KeepOtherClasses,
         false},
        {"N69",
         &SchedulingCommands::N69Click,
         {"初一(2)班"},
         KeepRegular | KeepEarly | KeepOtherClasses,
         false},
    };
    Ran base;
    run(base, school, 21);
    const weekstructure w = base.engine.week;
    for (const Case& c : cases) {
        // A copy per case, so one command's changes never reach the next case.
        Engine engine = base.engine;
        const std::vector<classschedule> before = engine.timetable;
        common::NonInteractiveDialogs dialogs;
        // The choices answer whatever chooser the command opens; commands for all classes get
        // none.
        dialogs.setChoices(c.choices);
        common::testing::RecordingProgress progress;
        common::RandomSource random(22);
        SchedulingCommands commands(engine, school, dialogs, progress, random, {});
        (commands.*c.handler)();
        expectSound(engine, school, c.complete);
        const std::set<std::string> chosen(c.choices.begin(), c.choices.end());
        for (std::size_t k = 0; k < before.size(); ++k) {
            const std::string& name = engine.classtable[k].name;
            for (int d = 1; d <= w.daycount; ++d) {
                for (int p = 1; p <= w.periodcount(); ++p) {
                    const classsheetinfm& now = *engine.cell(static_cast<int>(k), {d, p});
                    const classsheetinfm& was = before[k].cells[static_cast<std::size_t>(d - 1)]
                                                               [static_cast<std::size_t>(p - 1)];
                    const bool early = p <= w.earlycount;
                    const bool evening = p >= w.firstEvening();
                    // A lesson must stay if any keep rule covers it. For N61 with one class, early
                    // and evening periods stay everywhere and other classes stay entirely, so only
                    // that class's regular lessons may change. KeepOtherTeachers matches the
                    // chosen name against both teacher and course, which covers the course
                    // chooser.
                    const bool kept =
                        ((c.keeps & KeepOtherClasses) && !chosen.contains(name)) ||
                        ((c.keeps & KeepOtherTeachers) && !chosen.contains(was.teacher) &&
                         !chosen.contains(was.course)) ||
                        ((c.keeps & KeepEarly) && early) || ((c.keeps & KeepEvening) && evening) ||
                        ((c.keeps & KeepRegular) && !early && !evening);
                    // Only lessons are compared, and only by course; empty or blocked cells in the
                    // base may change freely.
                    if (kept && was.occupied() && was.status != cellstatus::blocked) {
                        EXPECT_EQ(now.course, was.course)
                            << c.name << " " << name << " " << d << "." << p;
                    }
                }
            }
        }
        if (c.complete) {
            ReportResult missing;
            classUnplacedReport(engine, missing);
            EXPECT_TRUE(missing.names.empty()) << c.name;
        }
    }
}

namespace {

// A progress display that fails at its n-th keep-alive, as an unexpected error inside a run.
class FailingProgress final : public common::Progress {
public:
    // Throws from the failAt-th keepAlive to simulate an error in the middle of a run; opened and
    // last record the window state and the last value shown.
    explicit FailingProgress(int failAt) : m_failAt(failAt) {}
    void open(const std::string&) override { opened = true; }
    void setValue(int value, const std::string&) override { last = value; }
    void keepAlive() override {
        // The count passes failAt only once, so exactly one call throws and later calls return
        // normally.
        if (++m_calls == m_failAt) {
            throw std::runtime_error("磁盘已满");
        }
    }
    void close() override { opened = false; }
    bool opened = false;
    int last = -1;

private:
    int m_failAt;
    int m_calls = 0;
};

} // namespace

// The 40th keep-alive throws. The run must still report a change, show a message naming where it
// stopped with the error text, set progress to 100, close the window and clear the active flag.
TEST(Scheduler, AnErrorStopsTheRunSaysWhereAndKeepsWhatWasPlaced) {
    const ConditionDocument school = demoSchool();
    Engine engine;
    common::testing::ScriptedDialogs dialogs;
    FailingProgress progress(40);
    common::RandomSource random(6);
    SchedulingCommands commands(engine, school, dialogs, progress, random, {});
    EXPECT_TRUE(commands.N22Click().changed);
    ASSERT_FALSE(dialogs.shown().empty());
    const std::string message = dialogs.shownTexts().back();
    // Starts-with test: rfind at position 0 returns 0 only for a prefix match.
    EXPECT_EQ(message.rfind("排课在“", 0), 0u) << message;
    EXPECT_NE(message.find("时出错，已停止，已排好的课程保留：磁盘已满"), std::string::npos)
        << message;
    EXPECT_EQ(progress.last, 100);
    EXPECT_FALSE(progress.opened);
    EXPECT_FALSE(engine.runActive);
    // What the passes had placed before the error stays.
    int lessons = 0;
    for (const classschedule& schedule : engine.timetable) {
        for (const auto& row : schedule.cells) {
            for (const classsheetinfm& cell : row) {
                // Counts non-blocked lessons; the demo school has one fixed meeting per class,
                // twelve in all, so more than that means earlier passes had placed lessons.
                lessons += cell.occupied() && cell.status != cellstatus::blocked ? 1 : 0;
            }
        }
    }
    EXPECT_GT(lessons, 12); // more than the fixed class meetings
}

TEST(Scheduler, ClearingATeachersLessonsLeavesTheOtherHalf) {
    const ConditionDocument school = demoSchool();
    Ran ran;
    run(ran, school, 8);
    Engine& e = ran.engine;
    // A split period: 潘悦's 音乐 first, 蒋艺's 美术 second.
    classsheetinfm& split = *e.cell(0, {1, 2});
    // Overwrites class 0's cell at day 1, period 2 directly, outside any run; the position text
    // "1.2" matches that cell.
    split = {cellstatus::placed, "1.2", "音乐", "潘悦", "", "美术", "蒋艺", "", ""};
    common::NonInteractiveDialogs dialogs;
    // The chooser picks the teacher of the first half, and the first trace step must be that
    // teacher's clear.
    dialogs.setChoices({"潘悦"});
    common::testing::RecordingProgress progress;
    common::RandomSource random(9);
    SchedulingCommands commands(e, school, dialogs, progress, random, {});
    std::vector<std::string> trace;
    commands.setTrace([&trace](const std::string& step) { trace.push_back(step); });
    EXPECT_TRUE(commands.XZBFJSClick().changed);
    EXPECT_EQ(trace.front(), "clear-teacher:潘悦");
    // 美术 stayed and moved up into the first half.
    const classsheetinfm& after = *e.cell(0, {1, 2});
    EXPECT_EQ(after.course, "美术");
    EXPECT_EQ(after.teacher, "蒋艺");
    EXPECT_TRUE(after.secondCourse.empty());
}

TEST(Scheduler, TheRunSummaryCountsEachDayPartAndListsTheMissingLessons) {
    // One teacher for ten regular lessons in a week of five periods, and one evening lesson.
    const std::string plan = "|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|";
    const ConditionDocument school(
        {"weekcount_begin", "5|0|1|0|1|", "weekcount_end", "course_begin",
         "语文|自动|自动|是|不是|正常|无所谓||", "course_end", "teacher_begin", "张三|",
         "teacher_end", "classname_begin", "一班|", "二班|", "classname_end",
         "classplan@一班_begin", "语文" + plan + "1 节|无所谓|||||", "classplan@一班_end",
         "classplan@二班_begin", "语文" + plan + "0 节|无所谓|||||", "classplan@二班_end"});
    Engine engine;
    common::NonInteractiveDialogs dialogs;
    common::testing::RecordingProgress progress;
    common::RandomSource random(7);
    SchedulingCommands commands(engine, school, dialogs, progress, random, {});
    // Worked numbers: two classes with 5 regular lessons each make 10, but the one teacher fits
    // only the week's 5 regular periods, so 5 are placed; the single evening lesson is placed.
    // That gives 6 of 11 placed and 5 missing, all regular 语文.
    const RunSummary summary = commands.N22Click();

    EXPECT_TRUE(summary.changed);
    EXPECT_EQ(summary.seed, 7u);
    // PartLessons holds planned first, then placed.
    EXPECT_EQ(summary.lessons.regular, (PartLessons{10, 5}));
    EXPECT_EQ(summary.lessons.evening, (PartLessons{1, 1}));
    EXPECT_EQ(summary.lessons.early, (PartLessons{0, 0}));
    EXPECT_EQ(summary.placedText(), "已排 6/11 节，未排 5 节");
    double missing = 0;
    for (const MissingLesson& m : summary.missing) {
        EXPECT_EQ(m.part, DayPart::Regular);
        EXPECT_EQ(m.course, "语文");
        missing += m.count;
    }
    EXPECT_EQ(missing, 5);
    // The summary's records must match those computed from the engine, and the check report's text
    // for its first listed class must be built from the same records.
    EXPECT_EQ(summary.missing, missingLessonRecords(engine));
    // The check report is written from the same records.
    ReportResult report;
    classUnplacedReport(engine, report);
    ASSERT_FALSE(report.names.empty());
    std::vector<MissingLesson> first;
    for (const MissingLesson& m : summary.missing) {
        if (m.className == report.names.front()) {
            first.push_back(m);
        }
    }
    EXPECT_NE(std::find(report.details.begin(), report.details.end(), classMissingText(first)),
              report.details.end());
}

TEST(Scheduler, ACommandThatWouldClearPlacedLessonsAsksFirst) {
    // A first run over an empty timetable clears nothing and asks nothing; every command that
    // would remove what is placed asks with the count, and a No leaves the timetable as it was.
    const ConditionDocument document = demoSchool();
    // The hook receives the number of lessons a command would remove and returns whether to go
    // ahead; answer decides that for each call.
    Ran ran;
    common::RandomSource random(7);
    std::vector<int> asked;
    bool answer = false;
    SchedulingCommands commands(ran.engine, document, ran.dialogs, ran.progress, random, {});
    commands.setBeforeClearing([&](int lessons) {
        asked.push_back(lessons);
        return answer;
    });
    const RunSummary first = commands.N22Click();
    // The first run clears nothing, so the hook is not called.
    ASSERT_TRUE(asked.empty());
    ASSERT_TRUE(first.changed);
    const auto placed = ran.engine.timetable;
    // Lessons placed by a run (fixed ones are put back by every run), all or regular periods.
    auto count = [&ran](bool regularOnly) {
        int lessons = 0;
        for (const classschedule& schedule : ran.engine.timetable) {
            for (const auto& row : schedule.cells) {
                for (std::size_t p = 0; p < row.size(); ++p) {
                    const classsheetinfm& cell = row[p];
                    const bool lesson =
                        (cell.status == cellstatus::placed || cell.status == cellstatus::filled) &&
                        !cell.course.empty();
                    const bool inPart =
                        !regularOnly || ran.engine.week.isRegular(static_cast<int>(p) + 1);
                    lessons += lesson && inPart ? 1 : 0;
                }
            }
        }
        return lessons;
    };
    const int total = count(false);
    const int regular = count(true);
    // At least one early or evening lesson must exist, so the regular count differs from the total
    // and N60's count can be told apart.
    ASSERT_GT(total, regular);
    struct Case {
        RunSummary (SchedulingCommands::*command)();
        int lessons;
    };
    // Full run, teacher run and clear-all ask with the total; N60 asks with the regular count
    // only. Each refusal must leave the timetable unchanged.
    for (const Case& c : {Case{&SchedulingCommands::N22Click, total},
                          Case{&SchedulingCommands::jiaoshiClick, total},
                          Case{&SchedulingCommands::N60Click, regular},
                          Case{&SchedulingCommands::N62Click, total}}) {
        asked.clear();
        const RunSummary refused = (commands.*c.command)();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], c.lessons);
        EXPECT_FALSE(refused.changed);
        EXPECT_EQ(ran.engine.timetable, placed);
    }
    answer = true;
    asked.clear();
    // With a yes, clear-all asks once with the total and leaves no placed or filled lesson.
    EXPECT_TRUE(commands.N62Click().changed);
    EXPECT_EQ(asked, std::vector<int>{total});
    EXPECT_EQ(count(false), 0);
}

// Lines are separated by "\r". Worked numbers: 10 planned and 8 placed give 2 missing in the
// header; 1260 ms is shown as 1.3 seconds.
TEST(Scheduler, TheRunReportSaysWhatIsMissingRelaxedAndImpossible) {
    RunSummary summary;
    summary.lessons.regular = {10, 8};
    summary.milliseconds = 1260;
    summary.missing = {{"初一1班", DayPart::Regular, "数学", 1.5},
                       {"初一2班", DayPart::Early, "语文", 0.5}};
    summary.impossible = {"初一1班“体育”：没有空闲的场地"};
    // With 32 relaxed conditions only the first 30 (0 to 29) are listed and the remaining 2 are
    // summarised on one line.
    for (int i = 0; i < 32; ++i) {
        summary.relaxed.push_back("放宽" + std::to_string(i));
    }
    const std::string text = summary.reportText();
    EXPECT_EQ(text.rfind("排课完成：已排 8/10 节，未排 2 节。\r还没有排入的课程：\r"
                         "  初一1班 上下午：数学 1.5 节\r  初一2班 早自习：语文 0.5 节\r"
                         "无法排入的课程及原因：\r  初一1班“体育”：没有空闲的场地\r"
                         "为排入课程放宽了以下条件：\r  放宽0\r",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("  放宽29\r  ……另有 2 项\r用时 1.3 秒。"), std::string::npos) << text;
    EXPECT_EQ(text.find("放宽30"), std::string::npos);

    // No missing lessons gives the all-placed sentence, and zero milliseconds is shown as 0.0
    // seconds.
    RunSummary complete;
    complete.lessons.regular = {10, 10};
    EXPECT_EQ(complete.reportText(),
              "排课完成：已排 10/10 节，未排 0 节。\r所有课程都已排好。\r用时 0.0 秒。");
}
