/*
 * Tests for the invigilation arrangement: buildSheet, arrangeTables and runArrangement. Small
 * helpers build Tables by hand (rooms, exam times grouped by subject, invigilators). run arranges
 * them with a fixed seed and silent progress, and counts and cellsOf read the sheet that comes
 * back. Hand-made cases check quotas, exclusive pairs, scoring options, refusals and progress. A
 * property test arranges twenty generated schools and checks every seated cell against the
 * restrictions and options that produced it, and that a rerun gives the same cells.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/invigilation/arrangement.h"

#include "common/fields.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/shell/session.h"
#include "tools/schoolgen/school_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

using namespace tabwright;
using namespace tabwright::invigilation;
using common::testing::RecordingProgress;
using common::testing::ScriptedDialogs;
using Names = std::vector<std::string>;

namespace {

// A quota of -1 leaves the quota to the arrangement: in TwentySeatsForSixGiveEveryoneFour every
// such invigilator comes back with 4. The property test bounds counts by the entered quota only
// when it is 0 or more.
Invigilator person(std::string name, int quota = -1, bool chief = false) {
    Invigilator t;
    t.name = std::move(name);
    t.quota = quota;
    t.chief = chief;
    return t;
}

// The third field, empty here, is the room's reference grade text, as
// TheScoreFollowsSubjectAndGradeOptions sets it with "8 年级,".
Room room(std::string name, int invigilators) { return {std::move(name), invigilators, ""}; }

// An exam time with one subject per (subject, grade, rooms).
ExamTime exam(std::string text,
              const std::vector<std::tuple<std::string, std::string, Names>>& entries) {
    ExamTime time;
    time.text = std::move(text);
    // Entries with the same subject share one ExamSubject, and each entry adds one grade with its
    // rooms. For example, two "语文" entries give one subject with two grades, while "语文" then "数学"
    // give two subjects with one grade each.
    for (const auto& [subject, grade, rooms] : entries) {
        auto found = std::find_if(time.subjects.begin(), time.subjects.end(),
                                  [&](const ExamSubject& s) { return s.name == subject; });
        if (found == time.subjects.end()) {
            time.subjects.push_back({subject, {}});
            // The new subject is the last element, so found is re-pointed there before its grades
            // are appended.
            found = time.subjects.end() - 1;
        }
        found->grades.push_back({grade, rooms});
    }
    return time;
}

// Each n gives a different exam-time text with a line break before the time span. Restrictions and
// sheet cells compare these texts whole.
std::string day(int n) { return "2024-01-" + std::to_string(10 + n) + "\n(08:00--10:00)"; }

Arrangement run(const Tables& tables, const ArrangementOptions& options = {},
                const engine::Engine& engine = engine::Engine{}, std::uint64_t seed = 7) {
    // A fresh random source per call means the same tables, options, engine and seed always give
    // the same draws. The determinism check in the property test relies on this.
    common::RandomSource random(seed);
    common::SilentProgress progress;
    return arrangeTables(tables, options, engine, random, progress);
}

std::map<std::string, int> counts(const Sheet& sheet) {
    // A std::map keyed by name: a name never seated is not a key at all, which is why count("壬")
    // is 0 below.
    std::map<std::string, int> n;
    for (const SheetCell& cell : sheet.cells) {
        for (const std::string& name : cell.invigilators) {
            ++n[name];
        }
    }
    return n;
}

// Invigilator lists in the sheet's own cell order, so two runs can be compared cell by cell.
std::vector<Names> cellsOf(const Sheet& sheet) {
    std::vector<Names> all;
    for (const SheetCell& cell : sheet.cells) {
        all.push_back(cell.invigilators);
    }
    return all;
}

// Classes 7A (grade 7), 8A (8), 9A (9), each teacher's assignments as (class, course).
engine::Engine
schoolOf(const std::map<std::string, std::vector<std::pair<int, std::string>>>& load) {
    engine::Engine e;
    // Classes go in at indices 0, 1, 2, so an assignment's class index 0 means 7A (grade 7), 1
    // means 8A and 2 means 9A. The className lookup requires indices in that range.
    for (const auto& [name, grade] :
         std::vector<std::pair<std::string, int>>{{"7A", 7}, {"8A", 8}, {"9A", 9}}) {
        engine::classinfm c;
        c.name = name;
        c.grade = grade;
        e.classtable.push_back(c);
    }
    // Each teacher gets an entry in teachertable and a load record whose assignments carry both
    // the class index and the class name.
    for (const auto& [teacher, assignments] : load) {
        engine::teacherinfm t;
        t.name = teacher;
        e.teachertable.push_back(t);
        engine::teacherrenkeinfm record;
        record.name = teacher;
        for (const auto& [cls, course] : assignments) {
            engine::teacherrenke a;
            a.classIndex = cls;
            a.className = e.classtable[static_cast<std::size_t>(cls)].name;
            a.course = course;
            record.assignments.push_back(a);
        }
        e.teacherloadtable.push_back(record);
    }
    return e;
}

} // namespace

TEST(Arrangement, BuildsTheSheetWithActiveCellsAndTheirSubjects) {
    Tables t;
    t.rooms = {room("A", 2), room("B", 2), room("C", 1)};
    t.plan = {exam(day(0), {{"语文", "7 年级", {"A", "B"}}, {"数学", "", {"A"}}}),
              exam(day(1), {{"英语", "8 年级", {"C"}}})};
    const Sheet sheet = buildSheet(t);
    ASSERT_EQ(sheet.examCount, 2);
    ASSERT_EQ(sheet.roomCount, 3);
    EXPECT_TRUE(sheet.at(0, 0).active);
    // Room A hosts both subjects at time 0: the grade text and a colon come first, then each
    // subject name followed by a comma. "数学" has no grade, and the result shows no separate grade
    // prefix for it.
    EXPECT_EQ(sheet.at(0, 0).subjects, "7 年级:语文,数学,");
    EXPECT_EQ(sheet.at(0, 1).subjects, "7 年级:语文,");
    // No subject at time 0 lists room C, so its cell is inactive with no subjects.
    EXPECT_FALSE(sheet.at(0, 2).active);
    EXPECT_EQ(sheet.at(0, 2).subjects, "");
    EXPECT_EQ(sheet.at(1, 2).roomName, "C");
    EXPECT_EQ(sheet.at(1, 2).examTime, day(1));
    EXPECT_EQ(sheet.at(1, 2).examIndex, 1);
    EXPECT_EQ(sheet.at(1, 2).roomIndex, 2);
    EXPECT_TRUE(sheet.at(1, 2).active);
    // Whole names: a room "A1" is not "A".
    t.plan = {exam(day(0), {{"语文", "", {"A1"}}})};
    // Room lists are matched by whole name.
    EXPECT_FALSE(buildSheet(t).at(0, 0).active);
}

// 5 times × 2 rooms × 2 seats give 20 seats for six people. Each quota comes out as 4, every cell
// still gets both its seats, and no one sits more than 4 times.
TEST(Arrangement, TwentySeatsForSixGiveEveryoneFour) {
    Tables t;
    t.rooms = {room("A", 2), room("B", 2)};
    for (int x = 0; x < 5; ++x) {
        t.plan.push_back(exam(day(x), {{"语文", "7 年级", {"A", "B"}}}));
    }
    for (const char* name : {"甲", "乙", "丙", "丁", "戊", "己"}) {
        t.invigilators.push_back(person(name));
    }
    const Arrangement a = run(t);
    ASSERT_TRUE(a.sheet) << a.refusal;
    for (const Invigilator& who : a.invigilators) {
        EXPECT_EQ(who.quota, 4) << who.name;
    }
    for (const SheetCell& cell : a.sheet->cells) {
        EXPECT_EQ(cell.invigilators.size(), 2u);
    }
    for (const auto& [name, n] : counts(*a.sheet)) {
        EXPECT_LE(n, 4) << name;
    }
}

TEST(Arrangement, ReducedFlagsGiveOneLessToAtMostP) {
    // 11 cells of 2 seats: G = 22; six with a quota: base 4, p = 2. Four teach an examined and an
    // unexamined grade (reduced), two only grade 7; 壬 teaches grade 9 only and gets quota 0.
    Tables t;
    t.rooms = {room("A", 2)};
    for (int x = 0; x < 11; ++x) {
        t.plan.push_back(exam(day(x), {{"语文", "7 年级", {"A"}}}));
    }
    std::map<std::string, std::vector<std::pair<int, std::string>>> load;
    for (const char* name : {"甲", "乙", "丙", "丁"}) {
        // Class 0 (7A, grade 7) is examined and class 2 (9A, grade 9) is not, so these four teach
        // both an examined and an unexamined grade.
        load[name] = {{0, "语文"}, {2, "语文"}};
    }
    load["戊"] = {{0, "数学"}};
    load["己"] = {{0, "英语"}};
    // 壬 teaches only the unexamined grade 9. With unexaminedGradesOff that gives quota 0, so 壬 is
    // never seated.
    load["壬"] = {{2, "英语"}};
    for (const auto& [name, assignments] : load) {
        t.invigilators.push_back(person(name));
    }
    ArrangementOptions options;
    options.unexaminedGradesOff = true;
    // The result must not depend on the seed. In every run exactly p = 2 of the reduced four drop
    // to 3, and everyone else with a quota keeps 4.
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        const Arrangement a = run(t, options, schoolOf(load), seed);
        ASSERT_TRUE(a.sheet) << a.refusal;
        int lower = 0;
        for (const Invigilator& who : a.invigilators) {
            const bool reduced =
                who.name == "甲" || who.name == "乙" || who.name == "丙" || who.name == "丁";
            EXPECT_EQ(who.reducedQuota, reduced) << who.name;
            if (who.name == "壬") {
                EXPECT_EQ(who.quota, 0);
            } else if (who.quota == 3) {
                EXPECT_TRUE(reduced) << who.name;
                ++lower;
            } else {
                EXPECT_EQ(who.quota, 4) << who.name;
            }
        }
        EXPECT_EQ(lower, 2);
        EXPECT_EQ(counts(*a.sheet).count("壬"), 0u);
    }
}

TEST(Arrangement, ARoomNeedingMoreThanTheEligibleStaysEmpty) {
    Tables t;
    // Room 大 needs 3 invigilators but only 2 exist, so its cell stays empty while 小 still gets its
    // one.
    t.rooms = {room("大", 3), room("小", 1)};
    t.plan = {exam(day(0), {{"语文", "", {"大", "小"}}})};
    t.invigilators = {person("甲"), person("乙")};
    const Arrangement a = run(t);
    ASSERT_TRUE(a.sheet);
    EXPECT_TRUE(a.sheet->at(0, 0).invigilators.empty());
    // An exam with an empty grade gives subjects text without a grade prefix.
    EXPECT_EQ(a.sheet->at(0, 0).subjects, "语文,");
    EXPECT_EQ(a.sheet->at(0, 1).invigilators.size(), 1u);
}

TEST(Arrangement, AFirstDrawExclusiveWithEveryoneLeftIsDropped) {
    Tables t;
    t.rooms = {room("A", 2)};
    t.plan = {exam(day(0), {{"语文", "", {"A"}}})};
    // 甲, the only chief, wins the first seat; 乙 and 丙 are exclusive with 甲 (once named by 甲,
    // once naming 甲).
    Invigilator first = person("甲", -1, true);
    first.exclusive = {"乙"};
    Invigilator third = person("丙");
    third.exclusive = {"甲"};
    t.invigilators = {first, person("乙"), third};
    // With every other candidate exclusive with 甲, 甲 is dropped from the cell whatever the seed.
    // The cell is sorted because seat order varies by seed.
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        const Arrangement a = run(t, {}, engine::Engine{}, seed);
        ASSERT_TRUE(a.sheet);
        Names cell = a.sheet->at(0, 0).invigilators;
        std::sort(cell.begin(), cell.end());
        EXPECT_EQ(cell, (Names{"丙", "乙"})) << seed;
    }
    // Whole names: 甲 excluding "乙乙" leaves 乙 alone.
    t.invigilators[0].exclusive = {"乙乙"};
    t.invigilators[2].exclusive = {};
    const Arrangement a = run(t);
    EXPECT_EQ(a.sheet->at(0, 0).invigilators.front(), "甲");
}

TEST(Arrangement, ThePairOfRoomThreeIsFavouredThereLater) {
    Tables t;
    t.rooms = {room("第1考室", 2), room("第2考室", 2), room("第3考室", 2)};
    t.plan = {exam(day(0), {{"语文", "", {"第3考室"}}}), exam(day(1), {{"数学", "", {"第3考室"}}})};
    // 甲, the only chief, takes the first seat at both times. The other five share quota 5 with 甲,
    // so quota never decides the second seat.
    t.invigilators.push_back(person("甲", 5, true));
    for (const char* name : {"乙", "丙", "丁", "戊", "己"}) {
        t.invigilators.push_back(person(name, 5));
    }
    ArrangementOptions together;
    together.sameRoom = true;
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        // With sameRoom the pair seated in 第3考室 at the first time is seated there again at the
        // second time, for each of eight seeds.
        const Arrangement kept = run(t, together, engine::Engine{}, seed);
        ASSERT_TRUE(kept.sheet);
        EXPECT_EQ(kept.sheet->at(0, 2).invigilators.front(), "甲");
        EXPECT_EQ(kept.sheet->at(1, 2).invigilators, kept.sheet->at(0, 2).invigilators) << seed;
        // Without the option the partner of the first time has the lower score the second time.
        const Arrangement apart = run(t, {}, engine::Engine{}, seed);
        EXPECT_NE(apart.sheet->at(1, 2).invigilators[1], apart.sheet->at(0, 2).invigilators[1]);
    }
}

TEST(Arrangement, CandidatesAtMinusThousandOrBelowEndTheCell) {
    // 150 seats for 160 chief invigilators: from seat 2 on every chief loses 7 a seat, so at seat
    // 145 all are at -1001 and the cell ends empty; the next room is seated as usual.
    Tables t;
    // One hall needing 150 seats and one small room needing 1, both used at the same exam time.
    t.rooms = {room("大厅", 150), room("小室", 1)};
    t.plan = {exam(day(0), {{"语文", "", {"大厅", "小室"}}})};
    for (int i = 0; i < 160; ++i) {
        t.invigilators.push_back(person("教师" + std::to_string(i), -1, true));
    }
    const Arrangement a = run(t);
    ASSERT_TRUE(a.sheet);
    EXPECT_TRUE(a.sheet->at(0, 0).invigilators.empty());
    // The emptied hall does not stop the next room: 小室 is seated as usual.
    EXPECT_EQ(a.sheet->at(0, 1).invigilators.size(), 1u);
}

TEST(Arrangement, NoInvigilatorWithAQuotaIsRefused) {
    Tables t;
    t.rooms = {room("A", 1)};
    t.plan = {exam(day(0), {{"语文", "", {"A"}}})};
    // Everyone's quota is 0, so no one can be seated and arrangeTables refuses.
    t.invigilators = {person("甲", 0), person("乙", 0)};
    common::RandomSource random(1);
    RecordingProgress progress;
    const Arrangement a = arrangeTables(t, {}, engine::Engine{}, random, progress);
    EXPECT_FALSE(a.sheet);
    EXPECT_EQ(a.refusal, kNoQuotaRefusal);
    // The refusal comes before any progress is shown.
    EXPECT_TRUE(progress.events().empty());
    t.invigilators.clear();
    // An empty invigilator list gets the same refusal.
    EXPECT_EQ(run(t).refusal, kNoQuotaRefusal);
}

TEST(Arrangement, ReportsProgressAndRefusesAClassWithoutGrade) {
    Tables t;
    t.rooms = {room("A", 1), room("B", 1)};
    t.plan = {exam(day(0), {{"语文", "7 年级", {"A", "B"}}}), exam(day(1), {{"数学", "", {"A"}}})};
    t.invigilators = {person("甲"), person("乙"), person("丙")};
    common::RandomSource random(1);
    RecordingProgress progress;
    ASSERT_TRUE(arrangeTables(t, {}, engine::Engine{}, random, progress).sheet);
    EXPECT_EQ(progress.events().front().text, kArrangeProgressCaption);
    // Progress moves through 0, 25, 50 and 100 and is closed again when arrangeTables returns.
    EXPECT_EQ(progress.values(), (std::vector<int>{0, 25, 50, 100}));
    EXPECT_FALSE(progress.isOpen());

    engine::Engine e = schoolOf({{"甲", {{0, "语文"}}}});
    // Class index 1 is 8A. With grade 0 it counts as having no grade, and the refusal names it.
    e.classtable[1].grade = 0;
    ArrangementOptions options;
    options.unexaminedGradesOff = true;
    const Arrangement refused = run(t, options, e);
    EXPECT_FALSE(refused.sheet);
    EXPECT_EQ(
        refused.refusal,
        "班级：8A "
        "没有设置相应的年级，必须所有的班级设置好相应的年级特征，才能设置“未参测年级教师不监考！”");
    // Without the option the grades are not looked at.
    EXPECT_TRUE(run(t, {}, e).sheet);
}

TEST(Arrangement, TheScoreFollowsSubjectAndGradeOptions) {
    // One seat, two teachers: 甲 teaches 语文 in 7A, 乙 数学 in 8A; the room's reference grade
    // is 8.
    Tables t;
    t.rooms = {{"A", 1, "8 年级,"}};
    t.plan = {exam(day(0), {{"语文", "7 年级", {"A"}}})};
    t.invigilators = {person("甲"), person("乙")};
    const engine::Engine e = schoolOf({{"甲", {{0, "语文"}}}, {"乙", {{1, "数学"}}}});
    struct Case {
        ArrangementOptions options;
        std::string seated;
    };
    // Each option alone decides the single seat, checked on four seeds each. subjectFirst seats 甲,
    // who teaches the exam's subject, and subjectAvoid seats 乙. gradeFirst seats 乙, who teaches
    // grade 8 like the room's reference grade, although the exam itself is for grade 7. gradeAvoid
    // seats 甲.
    ArrangementOptions subjectFirst, subjectAvoid, gradeFirst, gradeAvoid;
    subjectFirst.subjectFirst = true;
    subjectAvoid.subjectAvoid = true;
    gradeFirst.gradeFirst = true;
    gradeAvoid.gradeAvoid = true;
    for (const Case& c : {Case{subjectFirst, "甲"}, Case{subjectAvoid, "乙"},
                          Case{gradeFirst, "乙"}, Case{gradeAvoid, "甲"}}) {
        for (std::uint64_t seed = 1; seed <= 4; ++seed) {
            const Arrangement a = run(t, c.options, e, seed);
            ASSERT_TRUE(a.sheet);
            EXPECT_EQ(a.sheet->at(0, 0).invigilators, Names{c.seated});
        }
    }
}

TEST(Arrangement, TheSessionRefusesTheGradeOptionWithoutATimetable) {
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    shell::Session session(dialogs, progress,
                           common::testing::uniqueTempFolder("tw_arrangement_test") / "path.ini");
    Tables t;
    t.rooms = {room("A", 1)};
    t.plan = {exam(day(0), {{"语文", "", {"A"}}})};
    t.invigilators = {person("甲")};
    session.invigilation().options.unexaminedGradesOff = true;
    bool saved = false;
    bool modified = false;
    // The steps are: save (returns whether it saved), load tables (told whether to ask), and mark
    // the document modified.
    const ArrangementSteps steps{[&] { return saved = true; },
                                 [&](bool ask) {
                                     EXPECT_TRUE(ask);
                                     return std::optional<Tables>(t);
                                 },
                                 [&] { modified = true; }};
    common::RandomSource random(3);
    // No: nothing is saved.
    dialogs.queueAnswer(common::Answer::No);
    EXPECT_FALSE(runArrangement(session, steps, random));
    EXPECT_FALSE(saved);
    EXPECT_EQ(dialogs.shownTexts().back(), kArrangeQuestion);

    // The empty document does not initialise: its message, then the refusal.
    dialogs.queueAnswer(common::Answer::Yes);
    EXPECT_FALSE(runArrangement(session, steps, random));
    EXPECT_TRUE(saved);
    EXPECT_TRUE(modified);
    const std::string said = dialogs.shownTexts().back();
    EXPECT_TRUE(said.ends_with("\r" + std::string(kEngineRefusal)) || said == kEngineRefusal)
        << said;
    EXPECT_FALSE(session.invigilation().sheet);

    // Without the option it arranges; a second run asks before replacing the sheet.
    session.invigilation().options.unexaminedGradesOff = false;
    dialogs.queueAnswer(common::Answer::Yes);
    ASSERT_TRUE(runArrangement(session, steps, random));
    EXPECT_EQ(session.invigilation().sheet->at(0, 0).invigilators, Names{"甲"});
    // The first Yes answers the arrange question. The No answers the question about replacing the
    // existing sheet, so the sheet stays as it was.
    dialogs.queueAnswer(common::Answer::Yes);
    dialogs.queueAnswer(common::Answer::No);
    EXPECT_FALSE(runArrangement(session, steps, random));
    EXPECT_EQ(dialogs.shownTexts().back(), kRearrangeQuestion);
    EXPECT_TRUE(session.invigilation().sheet);
    // Both queued answers were consumed, so exactly the two questions were asked.
    EXPECT_TRUE(dialogs.allAnswersUsed());

    // A refused save stops before anything is loaded.
    bool loaded = false;
    // A save step returning false ends the run before the load step is called.
    const ArrangementSteps refusing{[] { return false; },
                                    [&](bool) {
                                        loaded = true;
                                        return std::optional<Tables>(t);
                                    },
                                    [] {}};
    dialogs.queueAnswer(common::Answer::Yes);
    EXPECT_FALSE(runArrangement(session, refusing, random));
    EXPECT_FALSE(loaded);
}

// ---- properties over generated schools

namespace {

// Keeps the generated document, the engine initialised from it and the tables built on that engine
// together, so the test can reach the same engine the arrangement used.
struct Generated {
    document::ConditionDocument document;
    engine::Engine engine;
    Tables tables;
    ArrangementOptions options;
};

// A junior school of the seed with lessons in every cell, and exams on it: one room per class,
// six exam times each examining one or two grades, restrictions, exclusive pairs, explicit quotas
// and chiefs drawn from the seed.
Generated generated(std::uint64_t seed) {
    Generated g;
    g.document = tools::generateSchool(
        tools::SchoolSpec::forLevel(tools::SchoolSpec::Level::Junior, 3, seed));
    ScriptedDialogs dialogs;
    // Initialisation must succeed, or the engine's class, course and teacher tables below would be
    // empty or stale.
    const engine::InitResult init = engine::initialise(g.engine, g.document, dialogs);
    EXPECT_TRUE(init.ok) << init.message;
    engine::Engine& e = g.engine;
    // Fills the timetable: a cell (day d, period p) of class c gets a lesson unless (d·7 + p + c)
    // is divisible by 5. For example c = 0, d = 1, p = 3 gives 10 and is skipped. The lines > 0
    // check keeps the modulo from dividing by zero.
    for (std::size_t c = 0; c < e.classtable.size(); ++c) {
        const int lines = static_cast<int>(e.classplantable[c].lines.size());
        for (int d = 1; d <= e.week.daycount; ++d) {
            for (int p = 1; p <= e.week.periodcount(); ++p) {
                if ((d * 7 + p + static_cast<int>(c)) % 5 != 0 && lines > 0) {
                    e.putLine(static_cast<int>(c), (d + p + static_cast<int>(c)) % lines, {d, p});
                }
            }
        }
    }
    // The generator draws from its own source derived from the seed, so the tables depend only on
    // the seed and not on the arrangement's own draws.
    common::RandomSource random(seed * 31 + 1);
    std::map<int, Names> roomsOfGrade;
    for (const engine::classinfm& c : e.classtable) {
        // One room per class with 1 + random.below(2) seats, whose reference grade text is the
        // class's grade followed by " 年级,".
        g.tables.rooms.push_back(
            {c.name + " 班教室", 1 + random.below(2), std::to_string(c.grade) + " 年级,"});
        roomsOfGrade[c.grade].push_back(g.tables.rooms.back().name);
    }
    g.tables.rooms.push_back({"机房", 2, "无所谓"});
    Names courses;
    for (const engine::courseinfm& c : e.coursetable) {
        courses.push_back(c.name);
    }
    for (int x = 0; x < 6; ++x) {
        ExamTime time;
        time.text = day(x);
        // The occupied text has the form "day@first-last", which the property test parses at the
        // checks below; for example "3@2-6".
        time.occupied = std::to_string(1 + random.below(5)) + "@" +
                        std::to_string(2 + random.below(3)) + "-" +
                        std::to_string(5 + random.below(3));
        const int grades = 1 + random.below(2);
        for (int k = 0; k < grades; ++k) {
            // The grade cycles through 7, 8, 9 with x + k. For example x = 2 with two grades
            // examines 9 then 7.
            const int grade = 7 + (x + k) % 3;
            ExamSubject subject{
                courses[static_cast<std::size_t>(random.below(static_cast<int>(courses.size())))],
                {}};
            Names rooms = roomsOfGrade[grade];
            // Sometimes the shared room 机房 is used too, so one room can host several grades.
            if (random.below(3) == 0) {
                rooms.push_back("机房");
            }
            subject.grades.push_back({std::to_string(grade) + " 年级", rooms});
            time.subjects.push_back(subject);
        }
        g.tables.plan.push_back(time);
    }
    Names names;
    for (const engine::teacherinfm& teacher : e.teachertable) {
        names.push_back(teacher.name);
    }
    // Two names outside the teacher table, for whom teacherIndex is negative and the lesson and
    // grade checks are skipped.
    names.push_back("外聘甲");
    names.push_back("外聘乙");
    for (const std::string& name : names) {
        Invigilator t =
            person(name, random.below(4) == 0 ? random.below(4) : -1, random.below(3) == 0);
        if (random.below(4) == 0) {
            t.subjectRestriction.push_back(
                courses[static_cast<std::size_t>(random.below(static_cast<int>(courses.size())))]);
        }
        if (random.below(5) == 0) {
            t.gradeRestriction.push_back(std::to_string(7 + random.below(3)) + " 年级");
        }
        if (random.below(5) == 0) {
            t.timeRestriction.push_back(day(random.below(6)));
        }
        const std::string& partner =
            names[static_cast<std::size_t>(random.below(static_cast<int>(names.size())))];
        // The partner check keeps anyone from being exclusive with themselves.
        if (random.below(3) == 0 && partner != name) {
            t.exclusive.push_back(partner);
        }
        g.tables.invigilators.push_back(t);
    }
    g.options.unexaminedGradesOff = random.below(2) == 0;
    g.options.avoidLessons = random.below(2) == 0;
    g.options.sameRoom = random.below(2) == 0;
    // avoidSameRoom is only tried when sameRoom is off.
    g.options.avoidSameRoom = !g.options.sameRoom && random.below(2) == 0;
    g.options.subjectFirst = random.below(2) == 0;
    g.options.gradeAvoid = random.below(2) == 0;
    return g;
}

bool listedIn(const Names& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

TEST(Arrangement, PropertiesHoldOnGeneratedSchools) {
    int filled = 0;
    int emptied = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Generated g = generated(seed);
        const engine::Engine& e = g.engine;
        const Arrangement a = run(g.tables, g.options, e, seed);
        ASSERT_TRUE(a.sheet) << a.refusal;
        const Sheet& sheet = *a.sheet;
        // A second arrangement with the same seed must produce identical cells.
        EXPECT_EQ(cellsOf(sheet), cellsOf(*run(g.tables, g.options, e, seed).sheet));

        std::map<std::string, const Invigilator*> byName;
        for (const Invigilator& t : g.tables.invigilators) {
            byName[t.name] = &t;
        }
        std::map<std::string, int> quotaOf;
        for (const Invigilator& t : a.invigilators) {
            quotaOf[t.name] = t.quota;
        }
        // Every seated name is a known invigilator and sits no more often than both its entered
        // quota (when given) and the quota the arrangement worked out.
        for (const auto& [name, n] : counts(sheet)) {
            ASSERT_TRUE(byName.count(name)) << name;
            const int entered = byName[name]->quota;
            if (entered >= 0) {
                EXPECT_LE(n, entered) << name;
            }
            EXPECT_LE(n, quotaOf[name]) << name;
        }
        for (int x = 0; x < sheet.examCount; ++x) {
            const ExamTime& time = g.tables.plan[static_cast<std::size_t>(x)];
            std::vector<int> examined;
            Names gradeTexts;
            for (const ExamSubject& s : time.subjects) {
                for (const GradeRooms& gr : s.grades) {
                    examined.push_back(common::firstnumber(gr.grade));
                    gradeTexts.push_back(gr.grade);
                }
            }
            std::set<std::string> atThisTime;
            for (int r = 0; r < sheet.roomCount; ++r) {
                const SheetCell& cell = sheet.at(x, r);
                const Room& room = g.tables.rooms[static_cast<std::size_t>(r)];
                if (!cell.active) {
                    EXPECT_TRUE(cell.invigilators.empty());
                    continue;
                }
                // An active cell is either left empty or filled to exactly the room's number of
                // invigilators; the filled and emptied counts feed the final check.
                EXPECT_TRUE(cell.invigilators.empty() ||
                            static_cast<int>(cell.invigilators.size()) == room.invigilators);
                (cell.invigilators.empty() ? emptied : filled) += 1;
                for (const std::string& name : cell.invigilators) {
                    const Invigilator& t = *byName[name];
                    // No one sits in two rooms at the same exam time.
                    EXPECT_TRUE(atThisTime.insert(name).second) << name << " twice at " << x;
                    EXPECT_FALSE(listedIn(t.timeRestriction, time.text)) << name;
                    // A grade restriction excludes a person from every room at that time if any
                    // examined grade is restricted, not only from the rooms of that grade.
                    for (const std::string& grade : gradeTexts) {
                        EXPECT_FALSE(listedIn(t.gradeRestriction, grade)) << name;
                    }
                    for (const ExamSubject& s : time.subjects) {
                        for (const GradeRooms& gr : s.grades) {
                            // A subject restriction applies only to the subjects whose room list
                            // includes this room.
                            if (listedIn(gr.rooms, room.name)) {
                                EXPECT_FALSE(listedIn(t.subjectRestriction, s.name)) << name;
                            }
                        }
                    }
                    for (const std::string& other : cell.invigilators) {
                        EXPECT_FALSE(listedIn(t.exclusive, other)) << name << " and " << other;
                    }
                    // Outside invigilators, and runs with neither lesson-related option, skip the
                    // teaching checks.
                    if (e.teacherIndex(name) < 0 ||
                        !(g.options.unexaminedGradesOff || g.options.avoidLessons)) {
                        continue;
                    }
                    bool teachesExamined = false;
                    for (const engine::teacherrenkeinfm& record : e.teacherloadtable) {
                        if (record.name != name) {
                            continue;
                        }
                        for (const engine::teacherrenke& as : record.assignments) {
                            if (as.classIndex < 0) {
                                continue;
                            }
                            const int grade =
                                e.classtable[static_cast<std::size_t>(as.classIndex)].grade;
                            const bool gradeExamined = std::find(examined.begin(), examined.end(),
                                                                 grade) != examined.end();
                            teachesExamined = teachesExamined || gradeExamined;
                            // With avoidLessons, a teacher seated here has no lesson in an
                            // unexamined grade's class during the occupied span. Lessons in
                            // examined grades are not checked.
                            if (g.options.avoidLessons && !gradeExamined) {
                                const std::string& o = time.occupied;
                                // For "3@2-6": the day is 3, the number after '@' is the first
                                // period 2, and the number after '-' is the last period 6.
                                const int d = common::firstnumber(o);
                                const int first = common::firstnumber(o.substr(o.find('@') + 1));
                                const int last = common::firstnumber(o.substr(o.find('-') + 1));
                                EXPECT_LT(
                                    e.countLessons(as.classIndex, as.course, d, d, first, last), 1)
                                    << name << " has a lesson during " << x;
                            }
                        }
                    }
                    // With unexaminedGradesOff, every seated teacher teaches at least one grade
                    // examined at this time.
                    if (g.options.unexaminedGradesOff) {
                        EXPECT_TRUE(teachesExamined) << name;
                    }
                }
            }
        }
    }
    // The generated exams are neither all seated nor all left empty.
    EXPECT_GT(filled, 0);
    // More active cells are seated than left empty over the twenty schools.
    EXPECT_GT(filled, emptied);
}

// "跨年级教师避开上课时间": 张三 teaches 语文 in 一班 at Monday 2 and has a 语文 lesson put aside
// in the holding area, which the engine keeps as the day after the last. An exam taking Monday 2
// keeps him away; one taking "day 6" of a five-day week does not.
TEST(Arrangement, AnOccupiedDayBeyondTheWeekExcludesNobody) {
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    shell::Session session(dialogs, progress,
                           common::testing::uniqueTempFolder("tw_invigilation_tests") / "path.ini");
    session.document() = document::ConditionDocument(
        {"weekcount_begin", "5|0|4|3|0|", "weekcount_end", "course_begin",
         "语文|自动|自动|是|不是|正常|无所谓||", "course_end", "teacher_begin", "张三|",
         "teacher_end", "classname_begin", "一班|正常|7 年级|", "classname_end",
         "classplan@一班_begin",
         "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
         "classplan@一班_end"});
    ASSERT_TRUE(session.initialiseEngine().ok);
    engine::Engine& e = session.engine();
    // 张三's lesson is put on day 1, period 2.
    e.putLine(0, 0, {1, 2});
    // Day 6 of the five-day week exists as a cell: this is the holding area the test comment
    // mentions.
    ASSERT_NE(e.cell(0, {6, 2}), nullptr) << "the holding area";
    e.putLine(0, 0, {6, 2});

    Tables t;
    t.rooms = {room("A", 1)};
    t.invigilators = {person("张三"), person("外聘")};
    ArrangementOptions options;
    options.avoidLessons = true;
    // The exam is for grade 8 while 张三 teaches the grade 7 class, so his class is in an unexamined
    // grade and avoidLessons looks at his lessons.
    options.subjectFirst = true; // 张三 first whenever he may invigilate
    for (const auto& [occupied, seated] :
         std::vector<std::pair<std::string, std::string>>{{"1@2-2", "外聘"}, {"6@2-2", "张三"}}) {
        ExamTime time = exam(day(0), {{"语文", "8 年级", {"A"}}});
        time.occupied = occupied;
        t.plan = {time};
        const Arrangement a = run(t, options, e);
        ASSERT_TRUE(a.sheet) << a.refusal;
        EXPECT_EQ(a.sheet->at(0, 0).invigilators, Names{seated}) << occupied;
    }
}
