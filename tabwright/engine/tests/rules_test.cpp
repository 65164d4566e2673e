/*
 * Tests each placement rule of PlacementRules on a small five-day school, then the rule chains
 * that combine them. A test fills school_fixture's School with plans, teacher traits and limit
 * records, and calls start() to initialise the Engine tables and build fresh rules. It then writes
 * lessons straight into the class grids with put and putSplit, and asks one rule about one class,
 * line and position through a Check, comparing the allowed flag and message with an Answer. scored
 * also reads back the score change a rule makes on the line. ChainTest builds one lesson that
 * every rule refuses, then removes the causes one at a time to pin down each chain's order,
 * messages and candidate handling.
 */
#include "tabwright/engine/rules/placement_rules.h"

#include "common/testing/scripted_dialogs.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace tabwright::engine;
using common::Position;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;

namespace {

using school_fixture::Answer;
using school_fixture::Changes;
using school_fixture::joined;
using school_fixture::lesson;
using school_fixture::Lines;
using school_fixture::refuse;
using school_fixture::section;
using school_fixture::teacherLine;
namespace tf = school_fixture::tf;
namespace pf = school_fixture::pf;

// 5 days of 1 early, 4 morning (2-5), 3 afternoon (6-8) and 1 evening (9) period.
struct School : school_fixture::School {
    // Base tables every test starts from; a test overwrites plans, teacher traits or extra records
    // before calling start(), which reads them through build().
    School() {
        week = {"5|1|4|3|1|"};
        courses = {
            "语文|自动|自动|是|不是|正常|无所谓||",  "数学|自动|自动|是|不是|正常|无所谓||",
            "英语|自动|自动|是|不是|正常|无所谓||",  "物理|自动|自动|是|不是|正常|无所谓||",
            "化学|自动|自动|是|不是|正常|无所谓||",  "音乐|自动|自动|不是|不是|正常|无所谓||",
            "美术|自动|自动|不是|不是|正常|无所谓||"};
        // Capacities the VenueCapacity test relies on: one class for 机房, no limit for 操场, none for
        // 礼堂 and two for 实验室.
        venues = {"机房|正常|1个班|", "操场|正常|无限制|", "礼堂|正常|0个班|",
                  "实验室|正常|2个班|"};
        // Two grade-7 classes and one grade-8 class, so 初二1班 is the only class of another grade in
        // the cross-grade tests.
        classes = {"初一1班|正常|7 年级|", "初一2班|正常|7 年级|", "初二1班|正常|8 年级|"};
    }
};

// A permitted placement with no message.
const Answer allow{true, ""};
// A refusal that leaves the message empty. It compares equal to what ask returns for such a
// refusal because ask starts from an empty string.
const Answer silent{false, ""};

// Readable position text that the loops stream into failure messages.
std::string where(Position p) { return common::positionText(p); }

using Check = std::function<bool(PlacementRules&, int, int, Position, std::string&)>;
// Lets teacherDayMaxima be passed to ask, to checkOf and to the check list wherever a Check is
// expected, in the same places as the member pointers of the other rules.
const Check dayMaxima = [](PlacementRules& r, int c, int l, Position p, std::string& m) {
    return r.teacherDayMaxima(c, l, p, m);
};
using Chain = Verdict (PlacementRules::*)(int, int, Position);

// Holds one school, one engine and the rules built over them. Helpers turn class and course names
// into indexes, so the cases read as names.
class PlacementRulesTest : public ::testing::Test {
protected:
    // Input description; it is rebuilt into a document on every start() and rebuildRules().
    School school;
    Engine engine;
    // Empty until start(). emplace replaces it whenever the rules must be built again over changed
    // tables.
    std::optional<PlacementRules> rules;

    // Builds the tables from the school and the rules over them; the timetable starts empty.
    void start() {
        // Clears the tables, so a loop that calls start() once per case starts each case from an
        // empty timetable.
        engine.reset();
        ScriptedDialogs dialogs;
        const InitResult result = initialise(engine, school.build(), dialogs);
        // ASSERT_TRUE inside a helper only returns from start(); the calling test goes on running
        // with whatever tables exist.
        ASSERT_TRUE(result.ok) << result.message;
        rebuildRules();
    }
    // New rules over the current tables (class limits re-read from the school).
    void rebuildRules() { rules.emplace(engine, school.build()); }

    int cls(std::string_view name) const {
        const int c = engine.classIndex(name);
        // A non-fatal check: the test continues and gets the index the engine returned.
        EXPECT_GE(c, 0) << name;
        return c;
    }
    int line(std::string_view className, std::string_view course) const {
        // The line is looked up by course name within the class's plan, so each class has at most
        // one line per course in these tests.
        const int l = engine.planLine(engine.classIndex(className), course);
        EXPECT_GE(l, 0) << className << " " << course;
        return l;
    }
    // A reference into the engine's plan table. It is taken after start(), and tests set score,
    // candidate, dayQuota and similar fields through it.
    classplaninfm& plan(std::string_view className, std::string_view course) {
        return engine.classplantable[static_cast<std::size_t>(cls(className))]
            .lines[static_cast<std::size_t>(line(className, course))];
    }
    teacherinfm& teacher(std::string_view name) {
        return engine.teachertable[static_cast<std::size_t>(engine.teacherIndex(name))];
    }
    // Defaults to placed; the tests pass filled and fixed to show that those statuses are counted
    // as well.
    void put(std::string_view className, std::string_view course, Position p,
             cellstatus status = cellstatus::placed) {
        engine.putLine(cls(className), line(className, course), p, status);
    }
    // A period split between two half-period lines of the class.
    void putSplit(std::string_view className, std::string_view first, std::string_view second,
                  Position p) {
        put(className, first, p);
        const classplaninfm& half = plan(className, second);
        classsheetinfm& cell = *engine.cell(cls(className), p);
        cell.secondCourse = half.course;
        cell.secondTeacher = half.teacher;
        cell.secondVenue = half.venue;
    }

    // Wraps a single rule call so the result compares with an Answer; the class and line indexes
    // come from the name helpers.
    Answer ask(const Check& check, std::string_view className, std::string_view course,
               Position p) {
        std::string message;
        const bool allowed = check(*rules, cls(className), line(className, course), p, message);
        return {allowed, message};
    }
    // The answer, with the line's score change from zero.
    std::pair<Answer, double> scored(const Check& check, std::string_view className,
                                     std::string_view course, Position p) {
        // Zeroing the line's score first makes the returned score exactly the change this one call
        // made.
        plan(className, course).score = 0;
        const Answer answer = ask(check, className, course, p);
        return {answer, plan(className, course).score};
    }
    // Calls one of the chain member functions on the current rules and returns its Verdict
    // unchanged.
    Verdict run(Chain chain, std::string_view className, std::string_view course, Position p) {
        return ((*rules).*chain)(cls(className), line(className, course), p);
    }
};

// ---- 1. Venue capacity ----------------------------------------------------------------------

TEST_F(PlacementRulesTest, VenueCapacity) {
    // Each of 初一1班's lines uses a different venue, so every case in the table below tests one
    // venue, plus one line with no venue and one with an unknown venue.
    school.plans = {
        {"初一1班",
         {lesson("语文", "张三", "5节", {{pf::venue, "机房"}}),
          lesson("数学", "李四", "5节", {{pf::venue, "操场"}}),
          lesson("英语", "王五", "5节", {{pf::venue, "礼堂"}}),
          lesson("物理", "赵六", "5节", {{pf::venue, "实验室"}}), lesson("化学", "张三", "5节"),
          lesson("美术", "张三", "5节", {{pf::venue, "画室"}})}}, // a venue nobody entered
        {"初一2班",
         {lesson("语文", "李四", "5节", {{pf::venue, "机房"}}),
          lesson("数学", "王五", "5节", {{pf::venue, "操场"}}),
          lesson("物理", "张三", "5节", {{pf::venue, "实验室"}})}},
        {"初二1班",
         {lesson("数学", "赵六", "5节", {{pf::venue, "操场"}}),
          lesson("物理", "李四", "5节", {{pf::venue, "实验室"}})}},
    };
    start();
    // Occupancy built for the cases: 机房 taken once at 2.3, 操场 twice at 1.3, 实验室 twice at 3.4 and
    // once at 3.5.
    put("初一2班", "语文", {2, 3});
    put("初一2班", "数学", {1, 3});
    put("初二1班", "数学", {1, 3});
    put("初一2班", "物理", {3, 4});
    put("初二1班", "物理", {3, 4});
    put("初二1班", "物理", {3, 5});
    put("初一1班", "语文", {5, 2}); // the class's own lesson counts too
    // The second half of a split period uses the venue as its second venue.
    classsheetinfm& split = *engine.cell(cls("初二1班"), {4, 2});
    // Marked placed so the cell is counted like any other lesson.
    split.status = cellstatus::placed;
    split.course = "数学";
    split.venue = "操场";
    split.secondCourse = "物理";
    split.secondVenue = "机房";

    struct Case {
        const char* course;
        Position p;
        Answer expected;
    };
    // Traced example: 语文 at {2,3} needs 机房, already used by 初一2班 there, and 机房 holds one class, so
    // it is refused. Period 3 prints as 上午第2节 because period 1 is the early period. The message
    // quotes the venue's capacity, hence 已有0个班 for 礼堂 even though nothing is there. 实验室 refuses at
    // 3.4 with two classes present and allows at 3.5 with one.
    const Case cases[] = {
        {"语文", {2, 3}, refuse("“机房”在星期二上午第2节课已有1个班安排了课程！")},
        {"语文", {2, 4}, allow},
        {"语文", {4, 2}, refuse("“机房”在星期四上午第1节课已有1个班安排了课程！")},
        {"语文", {5, 2}, refuse("“机房”在星期五上午第1节课已有1个班安排了课程！")},
        {"数学", {1, 3}, allow}, // "无限制" never refuses
        {"英语", {1, 2}, refuse("“礼堂”在星期一上午第1节课已有0个班安排了课程！")},
        {"英语", {5, 8}, refuse("“礼堂”在星期五下午第3节课已有0个班安排了课程！")},
        {"物理", {3, 4}, refuse("“实验室”在星期三上午第3节课已有2个班安排了课程！")},
        {"物理", {3, 5}, allow},
        {"化学", {2, 3}, allow}, // no venue
        {"美术", {2, 3}, allow}, // a venue missing from the venue table
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(&PlacementRules::venueCapacity, "初一1班", c.course, c.p), c.expected)
            << c.course << " " << where(c.p);
    }
}

// ---- 2. Teacher conflicts -------------------------------------------------------------------

TEST_F(PlacementRulesTest, ExclusiveCoursesShareNoDay) {
    // The last field of 数学's course record now lists 语文 and 音乐; the cases expect a day holding
    // either course to refuse 数学.
    school.courses[1] = "数学|自动|自动|是|不是|正常|无所谓|语文,音乐,|";
    school.plans = {{"初一1班",
                     {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节"),
                      lesson("英语", "王五", "5节"), lesson("音乐", "赵六", "0.5节"),
                      lesson("美术", "王五", "0.5节")}}};
    start();
    // 语文 on days 1 and 4 at regular periods, and on day 5 only at the early period.
    put("初一1班", "语文", {1, 2});
    put("初一1班", "语文", {4, 3});
    put("初一1班", "语文", {5, 1}); // early self-study is no regular period
    // 音乐 goes into the second half of 3.3, so day 3 holds 音乐 only as a second course.
    putSplit("初一1班", "美术", "音乐", {3, 3});
    const auto exclusive = [](const std::string& x) {
        return refuse("课程[数学]与[" + x + "]设置为了互斥课程，该天已安排了[" + x +
                      "]故不能再安排[数学]。若一定要安排该课程，请进入排课条件－》第2步 "
                      "课程特征，取消该课程的互斥课程设置");
    };
    struct Case {
        const char* course;
        Position p;
        Answer expected;
    };
    // Day 1 holds 语文 at 1.2, so both a morning (1.4) and an afternoon (1.7) period of day 1 are
    // refused: the whole day is checked. Day 2 holds nothing exclusive and day 5 holds 语文 only at
    // the early period, so both allow.
    const Case cases[] = {
        {"数学", {1, 4}, exclusive("语文")},
        {"数学", {1, 7}, exclusive("语文")},
        {"数学", {2, 4}, allow},
        {"数学", {1, 1}, allow}, // an early period is not checked
        {"数学", {4, 3}, allow}, // the cell itself is the one being replaced
        {"数学", {5, 3}, allow},
        {"数学", {3, 5}, exclusive("音乐")}, // a second half counts
        {"英语", {1, 3}, allow},             // the list belongs to 数学 only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(&PlacementRules::teacherConflicts, "初一1班", c.course, c.p), c.expected)
            << c.course << " " << where(c.p);
    }
}

TEST_F(PlacementRulesTest, StudentGroupsSharingStudents) {
    school.plans = {
        {"初一1班",
         {lesson("物理", "张三", "5节", {{pf::studentGroup, "物理A"}}),
          lesson("化学", "赵六", "5节", {{pf::studentGroup, "化学A"}})}},
        {"初一2班", {lesson("化学", "李四", "5节", {{pf::studentGroup, "化学A"}})}},
        {"初二1班", {lesson("英语", "王五", "5节", {{pf::studentGroup, "英语A"}})}},
    };
    // Student group definitions between a begin and an end marker. The test expects 物理A to clash
    // with 化学A and not with 英语A.
    school.extra = {"student_zhu@begin", "物理A|1,2,|", "化学A|2,3,|", "英语A|4,|",
                    "student_zhu@end"};
    start();
    put("初一2班", "化学", {1, 3});
    put("初二1班", "英语", {1, 4});
    put("初一1班", "化学", {1, 5}); // the class's own cell is the one being replaced
    // Refused because 初一2班's 化学, of group 化学A, stands at 1.3; the message names the other class
    // and course.
    EXPECT_EQ(ask(&PlacementRules::teacherConflicts, "初一1班", "物理", {1, 3}),
              refuse("与 物理A 相斥的学生组：“化学A”已在星期一上午第2节课初一2班”排设“化学”课程"));
    // 英语A at 1.4 shares nothing with 物理A, so the occupied period does not matter.
    EXPECT_EQ(ask(&PlacementRules::teacherConflicts, "初一1班", "物理", {1, 4}), allow);
    EXPECT_EQ(ask(&PlacementRules::teacherConflicts, "初一1班", "物理", {1, 5}), allow);
}

TEST_F(PlacementRulesTest, ExclusiveTeachersAtWholeExclusivePositions) {
    // The exclusive trait names 张三 and, after the colon, the positions where the exclusion
    // applies.
    school.teacher("李四", {{tf::exclusive, "张三,:1.4,2.11,"}});
    school.plans = {{"初一1班", {lesson("数学", "李四", "5节")}},
                    {"初一2班", {lesson("语文", "张三", "5节")}}};
    start();
    // 张三 is busy at 1.4, 2.1 and 3.4, but only 1.4 is listed among the exclusive positions.
    for (Position p : {Position{1, 4}, Position{2, 1}, Position{3, 4}}) {
        put("初一2班", "语文", p);
    }
    EXPECT_EQ(ask(&PlacementRules::teacherConflicts, "初一1班", "数学", {1, 4}),
              refuse("互斥教师：“张三”教师已在星期一上午第3节课初一2班”任教“语文”课程"));
    // "2.1" is not the exclusive position "2.11".
    EXPECT_EQ(ask(&PlacementRules::teacherConflicts, "初一1班", "数学", {2, 1}), allow);
    // 张三 is busy at 3.4, but 3.4 is not listed, so the exclusion does not apply.
    EXPECT_EQ(ask(&PlacementRules::teacherConflicts, "初一1班", "数学", {3, 4}), allow);
}

TEST_F(PlacementRulesTest, TeacherBusyAndTheSingleMovableConflict) {
    // 初一1班's 数学 is merged with 初一2班 and shares its teacher with 物理. 美术 has only a teacher group,
    // and 化学's group names a teacher who is in no plan.
    school.plans = {
        {"初一1班",
         {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节", {{pf::merged, "初一2班,"}}),
          lesson("物理", "李四", "5节"),
          lesson("美术", "", "5节", {{pf::teacherGroup, "张三&王五&"}}),
          lesson("化学", "钱七", "5节", {{pf::teacherGroup, "孙八&"}})}}, // nobody known
        {"初一2班",
         {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节"),
          lesson("英语", "李四", "5节"), lesson("音乐", "张三", "0.5节"),
          lesson("美术", "赵六", "0.5节")}},
        {"初二1班",
         {lesson("语文", "王五", "5节"),
          lesson("化学", "张三", "5节", {{pf::merged, "初一2班,"}})}},
    };
    start();
    // Occupancy the cases are read against: 张三 at 2.3 and, through the second half of 音乐, at 2.4;
    // 张三's merged 化学 at 2.5; 李四 at 3.2 and 3.3 in 初一2班; 王五 at 4.2.
    put("初一2班", "语文", {2, 3});
    putSplit("初一2班", "美术", "音乐", {2, 4});
    put("初二1班", "化学", {2, 5});
    put("初一2班", "数学", {3, 2});
    put("初一2班", "英语", {3, 3});
    put("初二1班", "语文", {4, 2});

    // Expected movable conflicts point at 初一2班's lines, so their indexes are looked up once.
    const int c2 = cls("初一2班");
    struct Case {
        const char* course;
        Position p;
        Answer expected;
        // found is false by default, so a case that gives {} expects no movable conflict.
        MovableConflict movable;
    };
    // Only a busy whole-period, unmerged lesson taught by one teacher is reported as movable, as
    // at 2.3, and at 3.3 where 初一2班's 英语 blocks the merged 数学. The split at 2.4, the merged 化学 at
    // 2.5 and the two-teacher group line give no movable entry.
    const Case cases[] = {
        {"语文",
         {2, 3},
         refuse("“张三”教师已在星期二上午第2节初一2班任教“语文”课程!"),
         {true, c2, line("初一2班", "语文")}},
        // Half of a split period: not movable.
        {"语文", {2, 4}, refuse("“张三”教师已在星期二上午第3节初一2班任教“音乐”课程!"), {}},
        // The conflicting line is a merged lesson: not movable.
        {"语文", {2, 5}, refuse("“张三”教师已在星期二上午第4节初二1班任教“化学”课程!"), {}},
        // The merged class holds the same lesson.
        {"数学", {3, 2}, allow, {}},
        // ... but the merged class is busy for the teacher's other lessons,
        {"物理", {3, 2}, refuse("“李四”教师已在星期三上午第1节初一2班任教“数学”课程!"), {}},
        // ... and the teacher's other course in the merged class makes the merged line busy.
        {"数学",
         {3, 3},
         refuse("“李四”教师已在星期三上午第2节初一2班任教“英语”课程!"),
         {true, c2, line("初一2班", "英语")}},
        // A member of the teacher group is busy; a line of two teachers has nothing movable.
        {"美术", {4, 2}, refuse("“王五”教师已在星期四上午第1节初二1班任教“语文”课程!"), {}},
        {"美术", {2, 3}, refuse("“张三”教师已在星期二上午第2节初一2班任教“语文”课程!"), {}},
        {"化学", {2, 3}, allow, {}},
        {"语文", {1, 2}, allow, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(&PlacementRules::teacherConflicts, "初一1班", c.course, c.p), c.expected)
            << c.course << " " << where(c.p);
        // Read after every case, so the rules must overwrite the conflict on each call: a case
        // expecting none fails if an earlier case's conflict is still reported.
        const MovableConflict& m = rules->movableConflict();
        EXPECT_EQ(m.found, c.movable.found) << c.course << " " << where(c.p);
        if (c.movable.found) {
            EXPECT_EQ(m.classIndex, c.movable.classIndex);
            EXPECT_EQ(m.lineIndex, c.movable.lineIndex);
        }
    }
}

// ---- 3. Weekly count ------------------------------------------------------------------------

TEST_F(PlacementRulesTest, WeeklyCountOfWholePeriodLines) {
    school.plans = {{"初一1班",
                     {lesson("语文", "张三", "2节"), lesson("音乐", "李四", "0.5节"),
                      lesson("美术", "王五", "0.5节")}}};
    start();
    // The placements at 1.1, 1.9 and 6.2 and the second half at 2.2 are not counted; only the
    // filled lesson at 1.2 is, so 语文 stands at 1 of 2.
    put("初一1班", "语文", {1, 1});              // early self-study
    put("初一1班", "语文", {1, 9});              // evening self-study
    put("初一1班", "语文", {6, 2});              // set aside in the staging row
    putSplit("初一1班", "美术", "语文", {2, 2}); // a second half is no lesson of a whole line
    put("初一1班", "语文", {1, 2}, cellstatus::filled);
    // 1 of 2, so a second lesson is allowed.
    EXPECT_EQ(ask(&PlacementRules::weeklyCount, "初一1班", "语文", {3, 3}), allow);
    // Fixed lessons count too: 2 of 2 now, and the next placement is refused.
    put("初一1班", "语文", {3, 3}, cellstatus::fixed);
    EXPECT_EQ(ask(&PlacementRules::weeklyCount, "初一1班", "语文", {4, 3}),
              refuse("“初一1班：语文”课程本周课时数已达到教学计划的2节！"));
}

TEST_F(PlacementRulesTest, WeeklyCountOfHalfPeriodLines) {
    school.plans = {{"初一1班",
                     {lesson("数学", "张三", "2.5节"), lesson("音乐", "李四", "0.5节"),
                      lesson("美术", "王五", "0.5节")}}};
    start();
    // Nothing is placed yet, so the half-period line is at 0 of 0.5.
    EXPECT_EQ(ask(&PlacementRules::weeklyCount, "初一1班", "音乐", {1, 2}), allow);
    // One split period gives 美术 its first half and 音乐 its second, so both lines now reach 0.5 and
    // each is refused.
    putSplit("初一1班", "美术", "音乐", {4, 2});
    EXPECT_EQ(ask(&PlacementRules::weeklyCount, "初一1班", "音乐", {1, 2}),
              refuse("“初一1班：音乐”课程本周课时数已达到教学计划的0.5节！"));
    EXPECT_EQ(ask(&PlacementRules::weeklyCount, "初一1班", "美术", {1, 2}),
              refuse("“初一1班：美术”课程本周课时数已达到教学计划的0.5节！"));

    // A whole period and two halves make 2 of 2.5.
    put("初一1班", "数学", {5, 2});
    putSplit("初一1班", "数学", "音乐", {5, 3});
    putSplit("初一1班", "美术", "数学", {5, 4});
    // 数学 stands at 2 of 2.5, so one more is allowed.
    EXPECT_EQ(ask(&PlacementRules::weeklyCount, "初一1班", "数学", {1, 3}), allow);
    // A whole period brings 数学 to 3, past 2.5, and the message quotes the plan's 2.5.
    put("初一1班", "数学", {5, 5});
    EXPECT_EQ(ask(&PlacementRules::weeklyCount, "初一1班", "数学", {1, 3}),
              refuse("“初一1班：数学”课程本周课时数已达到教学计划的2.5节！"));
}

// ---- 4. Teacher day maxima ------------------------------------------------------------------

TEST_F(PlacementRulesTest, TeacherDayMaximaCountRealLessons) {
    // Explicit maxima of 3 a day and 2 a morning, so no automatic limit is involved.
    school.teacher("李四", {{tf::maxPerDay, "3节"}, {tf::maxPerMorning, "2节"}});
    school.plans = {{"初一1班",
                     {lesson("数学", "李四", "6节"), lesson("音乐", "李四", "0.5节"),
                      lesson("美术", "王五", "0.5节"), lesson("化学", "钱七", "5节")}},
                    {"初二1班", {lesson("数学", "李四", "6节")}}};
    start();
    // 李四's morning of day 1 holds 2 lessons across two classes, which is the morning limit.
    put("初一1班", "数学", {1, 2});
    put("初二1班", "数学", {1, 3});
    const auto morningFull = [](const std::string& n) {
        return refuse("“李四”的上午课时数已达到" + n + "节，若该天确实要设置该门课程，\r" +
                      "请在‘教师特征输入’中重新设置‘每天上午最多课时数’！\r" +
                      "或将‘周课时分布’设为“较集中”");
    };
    const auto dayFull = [](const std::string& n) {
        return refuse("“李四”的一天内课时数已达到" + n + "节，若该天确实要设置该门课程，\r" +
                      "请在‘教师特征输入’中重新设置‘每天最多课时数’！\r" +
                      "或将‘周课时分布’设为“较集中”");
    };
    // Morning of day 1 is already at 2 of 2.
    EXPECT_EQ(ask(dayMaxima, "初一1班", "数学", {1, 4}), morningFull("2"));
    // An afternoon period counts only toward the day total of 2, below 3.
    EXPECT_EQ(ask(dayMaxima, "初一1班", "数学", {1, 6}), allow);
    EXPECT_EQ(ask(dayMaxima, "初一1班", "数学", {2, 4}), allow);
    // The second half gives 李四 half a period on day 1, so the day count is 2.5, still below 3.
    putSplit("初一1班", "美术", "音乐", {1, 6}); // half a period of 李四
    EXPECT_EQ(ask(dayMaxima, "初一1班", "数学", {1, 7}), allow);
    put("初二1班", "数学", {1, 7});
    // After the lesson at 1.7 the day holds 3.5, so the message reports a fractional count.
    EXPECT_EQ(ask(dayMaxima, "初一1班", "数学", {1, 8}), dayFull("3.5"));
    EXPECT_EQ(ask(dayMaxima, "初一1班", "数学", {1, 5}), morningFull("2"));
    // 化学's teacher has no maxima of its own, and the placement is allowed.
    EXPECT_EQ(ask(dayMaxima, "初一1班", "化学", {1, 8}), allow); // an unknown teacher
}

TEST_F(PlacementRulesTest, AutomaticDayMaximaRoundHalvesToEven) {
    // 12.5 lessons a week over 5 days: 2.5 rounds to 2, so 4 a day and 4 a morning.
    school.plans = {{"初一1班", {lesson("数学", "李四", "12节"), lesson("音乐", "李四", "0.5节")}}};
    start();
    // Three lessons on day 1 put 李四 at 3 of the automatic 4, so 1.8 is still allowed.
    put("初一1班", "数学", {1, 2});
    put("初一1班", "数学", {1, 3});
    put("初一1班", "数学", {1, 6});
    EXPECT_EQ(ask(dayMaxima, "初一1班", "数学", {1, 8}), allow);
    // A fourth lesson reaches the automatic limit of 4.
    put("初一1班", "数学", {1, 7});
    EXPECT_EQ(ask(dayMaxima, "初一1班", "数学", {1, 8}),
              refuse("“李四”的一天内课时数已达到4节，若该天确实要设置该门课程，\r"
                     "请在‘教师特征输入’中重新设置‘每天最多课时数’！\r"
                     "或将‘周课时分布’设为“较集中”"));
    // With concentrated days the automatic limits are the whole week.
    teacher("李四").concentrateDays = 3;
    // Same grid, now allowed only because of the concentrated days setting.
    EXPECT_EQ(ask(dayMaxima, "初一1班", "数学", {1, 8}), allow);
}

TEST_F(PlacementRulesTest, AutomaticDayMaximaHoldWhenTheOpenDaysHoldTheLoad) {
    // 12 lessons: 4 a day automatically; seven regular periods a day.
    school.plans = {{"初一1班", {lesson("数学", "李四", "12节")}}};
    // Builds 不排 records for every regular period (2 to 8) of days 3 to 5, leaving only days 1 and
    // 2 open.
    std::string closed;
    for (int d = 3; d <= 5; ++d) {
        for (int q = 2; q <= 8; ++q) {
            closed += "不排:" + std::to_string(d) + "." + std::to_string(q) + "|";
        }
    }
    start();
    const int t = engine.teacherIndex("李四");
    // With all five days open, 5 x 4 = 20 places hold the 12 lessons.
    EXPECT_TRUE(rules->automaticDayMaximaHold(t)); // five days of 4
    // The limits are taken in at initialisation, so the record is added and start() runs again
    // before the check.
    school.add("teacherlimit@李四", {closed});
    start();
    EXPECT_FALSE(rules->automaticDayMaximaHold(t)); // two days of 4 for 12 lessons
    // Explicit maxima replace the automatic ones, so the check holds even with only two open days.
    school.teacher("李四", {{tf::maxPerDay, "6节"}, {tf::maxPerMorning, "4节"}});
    start();
    EXPECT_TRUE(rules->automaticDayMaximaHold(t)); // set by the school: nothing automatic
}

TEST_F(PlacementRulesTest, DayMaximaCountAMergedLessonOnce) {
    school.teacher("李四", {{tf::maxPerDay, "9节"}, {tf::maxPerMorning, "3节"}});
    school.plans = {
        {"初一1班", {lesson("数学", "李四", "5节", {{pf::merged, "初一2班,"}})}},
        {"初一2班", {lesson("数学", "李四", "5节")}},
    };
    start();
    // The merged lesson stands in both classes at 1.2 and 1.3, yet counts as two lessons for 李四,
    // below the morning maximum of 3.
    for (Position p : {Position{1, 2}, Position{1, 3}}) {
        put("初一1班", "数学", p);
        put("初一2班", "数学", p);
    }
    EXPECT_EQ(ask(dayMaxima, "初一1班", "数学", {1, 4}), allow);
    // 初一1班 now holds the third morning lesson of the merged line.
    put("初一1班", "数学", {1, 4});
    // The third lesson of the morning stands in one class: the other class of it is checked with
    // it in place and is no lesson more for the teacher.
    EXPECT_EQ(ask(dayMaxima, "初一2班", "数学", {1, 4}), allow);
    put("初一2班", "数学", {1, 4});
    // After 1.4 stands in both classes, the morning holds 3 lessons, so a fourth at 1.5 is
    // refused.
    EXPECT_FALSE(ask(dayMaxima, "初一2班", "数学", {1, 5}).allowed);
}

// ---- 5. Morning and afternoon quota ---------------------------------------------------------

TEST_F(PlacementRulesTest, MorningAndAfternoonQuota) {
    // Morning counts per line: 语文 none, 数学 and 音乐 all, 美术 5 of 5 (treated as all), 英语 2 of 5 and
    // 物理 unset.
    school.plans = {
        {"初一1班",
         {lesson("语文", "张三", "5节", {{pf::morning, "0节"}}),
          lesson("数学", "李四", "5节", {{pf::morning, "全部在上午"}}),
          lesson("美术", "李四", "5节", {{pf::morning, "5节"}}),
          lesson("音乐", "王五", "0.5节", {{pf::morning, "全部在上午"}}),
          lesson("物理", "张三", "5节"), lesson("英语", "赵六", "5节", {{pf::morning, "2节"}})}}};
    start();
    const auto noAfternoon = [](const std::string& course) {
        return refuse("“" + course + "”课程不能安排在下午，若要在下午安排该课程\r" +
                      "请在教学计划中重新设置‘上午课时数’！");
    };
    struct Case {
        const char* course;
        Position p;
        Answer expected;
    };
    // 语文 with a morning count of 0 is refused in the morning, but the early period 1.1 is not a
    // morning period. 物理 with no morning count is allowed anywhere.
    const Case cases[] = {
        {"语文",
         {1, 2},
         refuse("“语文”课程不能安排在上午，若要在上午安排该课程\r"
                "请在教学计划中重新设置‘上午课时数’！")},
        {"语文", {1, 6}, allow},
        {"语文", {1, 1}, allow},
        {"数学", {1, 6}, noAfternoon("数学")},
        {"数学", {1, 2}, allow},
        {"美术", {2, 8}, noAfternoon("美术")},
        {"美术", {2, 5}, allow},
        // Half a period "全部在上午" is all morning.
        {"音乐", {1, 6}, noAfternoon("音乐")},
        {"音乐", {1, 2}, allow},
        {"物理", {1, 2}, allow},
        {"物理", {1, 6}, allow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(&PlacementRules::morningAfternoonQuota, "初一1班", c.course, c.p), c.expected)
            << c.course << " " << where(c.p);
    }

    // Morning count 2 of 5: three afternoons at most, two mornings at most.
    put("初一1班", "英语", {1, 6});
    // With two afternoon lessons of 英语 at 1.6 and 2.6, a third is still allowed, since 2 of 5
    // leaves 3 afternoon places.
    put("初一1班", "英语", {2, 6});
    EXPECT_EQ(ask(&PlacementRules::morningAfternoonQuota, "初一1班", "英语", {4, 7}), allow);
    // The fixed lesson makes three afternoons, the most the 2-of-5 morning count leaves, so 4.7 is
    // refused.
    put("初一1班", "英语", {3, 6}, cellstatus::fixed);
    EXPECT_EQ(ask(&PlacementRules::morningAfternoonQuota, "初一1班", "英语", {4, 7}),
              refuse("“英语”课程下午只能安排3节，若要在下午安排更多课程\r"
                     "请在教学计划中重新设置上午课时数！"));
    // Mornings are still empty, so a morning period is allowed.
    EXPECT_EQ(ask(&PlacementRules::morningAfternoonQuota, "初一1班", "英语", {4, 2}), allow);
    put("初一1班", "英语", {1, 2});
    put("初一1班", "英语", {2, 2});
    // Two morning lessons now fill the morning count of 2.
    EXPECT_EQ(ask(&PlacementRules::morningAfternoonQuota, "初一1班", "英语", {4, 3}),
              refuse("“英语”课程上午只能安排2节，若要在上午安排更多课程\r"
                     "请在教学计划中重新设置上午课时数！"));
}

// ---- 6. Cross-grade and different-subject days ----------------------------------------------

TEST_F(PlacementRulesTest, CrossGradeAndDifferentSubjectDays) {
    // Weights 2 x 7 = 14 for cross grade, 3 x 7 = 21 for a different subject.
    school.add("paikeset", {"1|1|1|1|1|1|1|1|1|2|0|0|0|2|3|0|0|0|0|"});
    // 王五 teaches 语文 in grade 7 (初一1班) and both 语文 and 美术 in grade 8. 美术 in 初一2班 is a different
    // subject in the same grade.
    school.plans = {
        {"初一1班", {lesson("语文", "王五", "5节")}},
        {"初一2班", {lesson("美术", "王五", "5节")}},
        {"初二1班", {lesson("语文", "王五", "5节"), lesson("美术", "王五", "5节")}},
    };
    const std::string crossGrade = "‘初二1班’ 该天上午第2节课，安排了“语文”。现在若在该天初一1班 "
                                   "班安排“语文”课程，则就违背了“跨年级课程不能排在同一天”的规"
                                   "则!若您确实要这样调整，请设置‘王五’教师的“跨年级课程”特征为"
                                   "：“无所谓”";
    const std::string otherSubject = "‘初一2班’该天上午第2节课，安排了“美术”。现在若在该天初一1班 "
                                     "班安排“语文”课程，则就违背了“不同学科课程不能排在同一天”"
                                     "的规则!若您确实要这样调整，请设置‘王五’教师的“不同学科课程"
                                     "”特征为：“无所谓”";
    struct Case {
        const char* cross;
        const char* different;
        Position p;
        Answer expected;
        double score;
    };
    // Traced: 初二1班's fixed 语文 stands on day 1 (cross grade, same subject); 初一2班's filled 美术 on day
    // 2 (same grade, other subject); 初二1班's 美术 on day 4 (both). 'Try not' gives a score penalty
    // instead of a refusal, so day 4 with both rules set to try gets -14 + -21 = -35. 3.5 is the
    // very period of 初二1班's 语文, left to the teacher-busy rule.
    const Case cases[] = {
        {"不能同天", "无所谓", {1, 5}, refuse(crossGrade), 0},
        {"不能同天", "无所谓", {2, 5}, allow, 0}, // same grade
        {"不能同天", "无所谓", {3, 5}, allow, 0}, // the period itself is the busy rule's
        {"尽量不同天", "无所谓", {1, 5}, allow, -14},
        {"无所谓", "不能同天", {2, 5}, refuse(otherSubject), 0},
        {"无所谓", "不能同天", {1, 5}, allow, 0}, // the same subject
        {"无所谓", "尽量不同天", {2, 5}, allow, -21},
        {"尽量不同天", "尽量不同天", {4, 5}, allow, -35},
        {"无所谓", "无所谓", {4, 5}, allow, 0},
    };
    // Each case sets 王五's traits, restarts and rebuilds the same grid, so cases do not see each
    // other's scores or placements.
    for (const Case& c : cases) {
        school.teacher("王五", {{tf::crossGrade, c.cross}, {tf::differentSubject, c.different}});
        start();
        put("初二1班", "语文", {1, 3}, cellstatus::fixed);
        put("初一2班", "美术", {2, 3}, cellstatus::filled);
        put("初二1班", "美术", {4, 3});
        put("初二1班", "语文", {3, 5});
        EXPECT_EQ(scored(&PlacementRules::sameDayGradesAndSubjects, "初一1班", "语文", c.p),
                  std::make_pair(c.expected, c.score))
            << c.cross << " " << c.different << " " << where(c.p);
    }
}

// The teacher's lesson in the second half of a split period names the teacher's course, not the
// course of the other half (taught by someone else).
// FAILS: the message names the cell's first course.
TEST_F(PlacementRulesTest, SameDayRefusalNamesTheTeachersHalfPeriod) {
    school.teacher("王五", {{tf::crossGrade, "不能同天"}});
    school.plans = {
        {"初一1班", {lesson("语文", "王五", "5节")}},
        {"初二1班", {lesson("音乐", "王五", "0.5节"), lesson("美术", "赵六", "0.5节")}},
    };
    start();
    // 音乐, taught by 王五, is only the second half of 初二1班's period at 1.3, while the first half is
    // 美术 of another teacher.
    putSplit("初二1班", "美术", "音乐", {1, 3});
    EXPECT_FALSE(ask(&PlacementRules::sameDayGradesAndSubjects, "初一1班", "语文", {1, 5}).allowed);
    // The expected message names 音乐, the half 王五 teaches.
    EXPECT_EQ(ask(&PlacementRules::sameDayGradesAndSubjects, "初一1班", "语文", {1, 5}),
              refuse("‘初二1班’ 该天上午第2节课，安排了“音乐”。现在若在该天初一1班 "
                     "班安排“语文”课程，则就违背了“跨年级课程不能排在同一天”的规则!若您确实要"
                     "这样调整，请设置‘王五’教师的“跨年级课程”特征为：“无所谓”"));
}

// ---- 7. Position limits ---------------------------------------------------------------------

TEST_F(PlacementRulesTest, PositionLimitsOfCourseVenueAndTeacher) {
    school.plans = {
        {"初一1班",
         {lesson("语文", "张三", "5节", {{pf::venue, "机房"}}), lesson("数学", "李四", "5节")}}};
    // Three limit records for 语文; the 5.2 case shows that a 尽量不排 in one record and a 最佳位置 in
    // another both apply.
    school.add("courselimit@语文", {"不排:1.2|尽量不排:2.2|最佳位置:2.3|尽量不排:2.4|",
                                    "最佳位置:3.2|尽量不排:5.2|不排:4.21|", "最佳位置:5.2|"});
    // 机房 is 语文's venue, so these limits reach 语文 through its venue.
    school.add("groundlimit@机房", {"不排:1.3|不排:1.2|"});
    school.add("teacherlimit@张三", {"不排:1.4|最佳位置:2.4|不排:3.2|"});
    // A teaching group 语文组 containing 张三, whose limit at 1.5 reaches 张三's lines.
    school.add("jiaoyanzhu", {"语文组|张三,|"});
    school.add("jiaoyanzhulimit@语文组", {"不排:1.5|"});
    start();
    const std::string closing = "，\r必须取消设置后，才能排在该位置！";
    const Answer course = refuse("“语文”课程已在‘排课限制’中设置了‘不排’" + closing);
    const Answer venue = refuse("“机房”教学场地已在‘排课限制’中设置了‘不排’" + closing);
    const Answer teacherLimit =
        refuse("“张三”教师或所在教研组已在‘排课限制’中设置了‘不排’" + closing);
    struct Case {
        const char* course;
        Position p;
        Answer expected;
        double score;
    };
    // 尽量不排 scores -20 and 最佳位置 +20, so 2.4 (course try-not, teacher best) and 5.2 come out 0. At
    // 1.2 both the course and the venue forbid, and the course message wins. At 3.2 the course's
    // +20 is kept although the teacher's 不排 then refuses. 数学 has no limits at all.
    const Case cases[] = {
        {"语文", {1, 2}, course, 0}, // the course before the venue
        {"语文", {1, 3}, venue, 0},         {"语文", {1, 4}, teacherLimit, 0},
        {"语文", {1, 5}, teacherLimit, 0}, // through the teaching group
        {"语文", {2, 2}, allow, -20},       {"语文", {2, 3}, allow, 20},
        {"语文", {2, 4}, allow, 0}, // 尽量不排 of the course, 最佳位置 of the teacher
        {"语文", {5, 2}, allow, 0}, // 尽量不排 and 最佳位置 on two lines of the course
        {"语文", {3, 2}, teacherLimit, 20}, // the score change before the refusal stays
        {"语文", {4, 2}, allow, 0},         // "4.21" is another position
        {"语文", {1, 6}, allow, 0},         {"数学", {1, 2}, allow, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scored(&PlacementRules::positionLimits, "初一1班", c.course, c.p),
                  std::make_pair(c.expected, c.score))
            << c.course << " " << where(c.p);
    }
}

// ---- 8. Spacing days ------------------------------------------------------------------------

TEST_F(PlacementRulesTest, SpacingDays) {
    school.plans = {{"初一1班",
                     {lesson("语文", "张三", "5节", {{pf::spacing, "1天"}}),
                      lesson("数学", "李四", "5节", {{pf::spacing, "2天"}}),
                      lesson("英语", "王五", "5节", {{pf::spacing, "1天"}})}}};
    start();
    // 语文 on day 1, 数学 on day 1 and 英语 only at an early period, which the spacing rule does not
    // count.
    put("初一1班", "语文", {1, 3});
    put("初一1班", "数学", {1, 4});
    put("初一1班", "英语", {1, 1}); // early self-study is no regular period
    const auto tooClose = [](const std::string& course, const std::string& at,
                             const std::string& there, int s) {
        return refuse("初一1班已在" + at + "安排了“" + course + "”课程，若在" + there +
                      "也安排这门课程，则这门课程之间的间隔天数将小于教学计划中规定的" +
                      std::to_string(s) + " 天！　若确实要这样安排，请将该班教学计划中“ " + course +
                      "” 课程的间隔天数设置为“无所谓”！");
    };
    struct Case {
        const char* course;
        Position p;
        Answer expected;
    };
    // Spacing 1 refuses 语文 on the next day (day 2) and allows day 3. Spacing 2 refuses 数学 on days
    // 2 and 3, morning or afternoon, and allows day 4. A second 语文 on the same day is allowed by
    // this rule. 英语 on day 2 is allowed because its only lesson is at the early period.
    const Case cases[] = {
        {"语文", {2, 4}, tooClose("语文", "星期一上午第2节", "星期二上午第3节", 1)},
        {"语文", {3, 2}, allow},
        {"语文", {1, 5}, allow}, // the same day
        {"数学", {2, 2}, tooClose("数学", "星期一上午第3节", "星期二上午第1节", 2)},
        {"数学", {3, 6}, tooClose("数学", "星期一上午第3节", "星期三下午第1节", 2)},
        {"数学", {4, 2}, allow},
        {"英语", {2, 2}, allow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(&PlacementRules::spacingDays, "初一1班", c.course, c.p), c.expected)
            << c.course << " " << where(c.p);
    }
    // Days before count too.
    put("初一1班", "语文", {5, 6});
    // The lesson on day 5 refuses day 4, so days after the candidate are checked as well.
    EXPECT_EQ(ask(&PlacementRules::spacingDays, "初一1班", "语文", {4, 2}),
              tooClose("语文", "星期五下午第1节", "星期四上午第1节", 1));
}

// ---- 9. Unwanted periods --------------------------------------------------------------------

TEST_F(PlacementRulesTest, UnwantedPeriodsQuota) {
    // Unwanted: morning periods 4 to 6 and afternoon periods 3 to 5, each cut at the day part's
    // last period: periods 5 and 8 of every day.
    school.add("paikeset", {"1|1|1|1|1|1|1|1|1|2|0|0|0|0|0|4|6|3|5|"});
    // 张三 may have one lesson in unwanted periods and 李四 two.
    school.teacher("张三", {{tf::unwanted, "1 节"}});
    school.teacher("李四", {{tf::unwanted, "2 节"}});
    school.plans = {{"初一1班",
                     {lesson("语文", "张三", "5节", {{pf::evening, "2节"}}),
                      lesson("音乐", "张三", "0.5节"), lesson("美术", "李四", "0.5节"),
                      lesson("英语", "李四", "5节"), lesson("数学", "王五", "5节")}}};
    start();
    const auto unwanted = [this](const char* course, Position p) {
        return ask(&PlacementRules::unwantedPeriods, "初一1班", course, p);
    };
    // Neither placement is at period 5 or 8, so 张三 has no unwanted lessons yet and 1.5 is allowed.
    put("初一1班", "语文", {1, 9}); // evening self-study is outside the afternoon
    put("初一1班", "语文", {1, 6}); // outside the morning
    EXPECT_EQ(unwanted("语文", {1, 5}), allow);
    put("初一1班", "语文", {2, 8});
    // The lesson at 2.8 uses 张三's one unwanted period, so any further unwanted period is refused
    // silently.
    EXPECT_EQ(unwanted("语文", {3, 5}), silent);
    EXPECT_EQ(unwanted("语文", {3, 8}), silent);
    // These periods are not unwanted, so the used-up quota does not matter.
    for (Position p : {Position{3, 4}, Position{3, 6}, Position{3, 7}, Position{3, 9}}) {
        EXPECT_EQ(unwanted("语文", p), allow) << where(p); // not unwanted periods
    }
    // Removes 2.8 so that only the later placements count toward the quota.
    engine.clearCell(cls("初一1班"), {2, 8});

    // Half a period in the unwanted periods counts as a whole one (0.5 is above 0) ...
    putSplit("初一1班", "美术", "音乐", {4, 5});
    // The second half at 4.5 belongs to 张三 through 音乐, so 张三's quota of 1 is used up.
    EXPECT_EQ(unwanted("语文", {1, 5}), silent);
    // 李四's 美术 half at 4.5 counts as 1, below the quota of 2.
    EXPECT_EQ(unwanted("英语", {1, 5}), allow);
    // ... 1.5 stays 1.5 (2 is its even neighbour) ...
    put("初一1班", "英语", {5, 8});
    EXPECT_EQ(unwanted("英语", {1, 5}), allow);
    // ... and 2.5 becomes 3.
    put("初一1班", "英语", {2, 5});
    EXPECT_EQ(unwanted("英语", {1, 5}), silent);
    // "无所谓" never refuses.
    for (Position p : {Position{1, 8}, Position{2, 8}, Position{3, 8}}) {
        // Three unwanted periods for 数学, whose teacher has no unwanted setting.
        put("初一1班", "数学", p);
    }
    EXPECT_EQ(unwanted("数学", {5, 5}), allow);
}

// ---- 10. Noon adjacency ---------------------------------------------------------------------

TEST_F(PlacementRulesTest, NoonAdjacency) {
    // 李四 teaches in both classes; 初一2班 also has a split where 李四's 音乐 is the second half.
    school.plans = {{"初一1班", {lesson("物理", "李四", "5节")}},
                    {"初一2班",
                     {lesson("数学", "李四", "5节"), lesson("音乐", "李四", "0.5节"),
                      lesson("美术", "赵六", "0.5节")}}};
    const auto adjacent = [](const std::string& part) {
        return refuse("“李四”教师，在“初一2班”班，" + part +
                      "，已经有课，这样安排后，将造成上午最后1节与下午第1节连排的情况！若，确实要这"
                      "样调整，请设置该教师的“上下午末首连排”为‘无所谓’！");
    };
    struct Case {
        const char* setting;
        Position p;
        Answer expected;
        double score;
    };
    // 初一2班 gives 李四 the first afternoon period of day 1, the last morning period of day 2 and the
    // second half of day 3's last morning period. 1.5 and 2.6 sit across noon from them; 1.4, 2.7
    // and 3.5 do not. 'Try not' scores -20 where 'cannot' refuses. 3.6 is refused through the
    // second half at 3.5.
    const Case cases[] = {
        {"尽量不连", {1, 5}, allow, -20},
        {"尽量不连", {1, 4}, allow, 0},
        {"尽量不连", {2, 6}, allow, -20},
        {"尽量不连", {3, 5}, allow, 0},
        {"不能连排", {1, 5}, adjacent("下午第1节"), 0},
        {"不能连排", {2, 6}, adjacent("上午最后1节"), 0},
        {"不能连排", {2, 7}, allow, 0},
        {"不能连排", {3, 6}, adjacent("上午最后1节"), 0}, // as the second teacher
        {"无所谓", {1, 5}, allow, 0},
    };
    // Each case restarts with its own noon setting and rebuilds the same three placements.
    for (const Case& c : cases) {
        school.teacher("李四", {{tf::noon, c.setting}});
        start();
        put("初一2班", "数学", {1, 6});
        put("初一2班", "数学", {2, 5});
        putSplit("初一2班", "美术", "音乐", {3, 5});
        EXPECT_EQ(scored(&PlacementRules::noonAdjacency, "初一1班", "物理", c.p),
                  std::make_pair(c.expected, c.score))
            << c.setting << " " << where(c.p);
    }
}

// ---- 11. Concentrated days ------------------------------------------------------------------

TEST_F(PlacementRulesTest, ConcentratedDays) {
    // 张三 may teach on at most 3 days.
    school.teacher("张三", {{tf::concentrate, "3 天"}});
    school.plans = {
        {"初一1班", {lesson("语文", "张三", "5节")}},
        {"初一2班", {lesson("语文", "张三", "5节")}},
        {"初二1班", {lesson("音乐", "张三", "0.5节"), lesson("美术", "赵六", "0.5节")}},
    };
    start();
    // 张三 now teaches on days 1, 2 and 3 (day 3 only as a second half); the early lesson on day 4
    // does not make day 4 a teaching day.
    put("初一1班", "语文", {1, 2});
    put("初一2班", "语文", {2, 7});
    putSplit("初二1班", "美术", "音乐", {3, 3}); // as the second teacher
    put("初一1班", "语文", {4, 1});              // early self-study is no teaching day
    // Day 4 would be a fourth day, so the rule refuses silently; day 2 is already a teaching day
    // and allows.
    EXPECT_EQ(ask(&PlacementRules::concentratedDays, "初一1班", "语文", {4, 2}), silent);
    EXPECT_EQ(ask(&PlacementRules::concentratedDays, "初一1班", "语文", {2, 2}), allow);
    EXPECT_EQ(ask(&PlacementRules::concentratedDays, "初一1班", "语文", {5, 6}), silent);
}

// ---- 12. Morning or afternoon only ----------------------------------------------------------

TEST_F(PlacementRulesTest, MorningOrAfternoonOnly) {
    school.plans = {{"初一1班", {lesson("物理", "李四", "5节")}},
                    {"初一2班",
                     {lesson("数学", "李四", "5节"), lesson("音乐", "李四", "0.5节"),
                      lesson("美术", "赵六", "0.5节")}}};
    const auto both = [](const std::string& part) {
        return refuse("教师：李四，已在<初一2班>班 该天" + part +
                      "安排了课程，根据教师特征设置：不能\r在某天上午或下午同时安排课程，"
                      "该天教师下午不能再安排课程");
    };
    struct Case {
        const char* setting;
        Position p;
        Answer expected;
    };
    // 李四 teaches 初一2班 on day 1 in the morning, on day 2 in the afternoon, and on days 3 and 4 only
    // through second halves (3.3 morning, 4.7 afternoon). 'Try not' allows where 'cannot' refuses,
    // and an early period is neither part.
    const Case cases[] = {
        {"不能同时出现", {1, 7}, both("上午")},
        {"不能同时出现", {1, 4}, allow},
        {"不能同时出现", {2, 2}, both("下午")},
        {"不能同时出现", {2, 8}, allow},
        {"不能同时出现", {1, 1}, allow},
        {"尽量不同时出现", {1, 7}, allow},
        // As the second teacher: only a morning lesson looks at the afternoon's.
        {"不能同时出现", {3, 7}, allow},
        {"不能同时出现", {4, 2}, both("下午")},
    };
    // Restarts per case with the given trait, so every case sees the same four placements.
    for (const Case& c : cases) {
        school.teacher("李四", {{tf::ampm, c.setting}});
        start();
        put("初一2班", "数学", {1, 3});
        put("初一2班", "数学", {2, 7});
        putSplit("初一2班", "美术", "音乐", {3, 3});
        putSplit("初一2班", "美术", "音乐", {4, 7});
        EXPECT_EQ(ask(&PlacementRules::morningOrAfternoonOnly, "初一1班", "物理", c.p), c.expected)
            << c.setting << " " << where(c.p);
    }
}

// ---- 13. Class hour allocation --------------------------------------------------------------

TEST_F(PlacementRulesTest, ClassHourAllocation) {
    school.plans = {{"初一1班",
                     {lesson("数学", "李四", "5节"), lesson("英语", "王五", "2节"),
                      lesson("语文", "张三", "5节"), lesson("物理", "赵六", "4节"),
                      lesson("化学", "张三", "4节")}}};
    // A class hour group 组一 containing only 初一1班.
    school.add("keshifenpeizhu", {"组一|初一1班,|"});
    // Per-line records of days with a quota and a day part; the cases show 数学 held to day 1's
    // morning and day 3's afternoon, and allowed nothing on day 2.
    school.add("keshifenpei@组一",
               {"数学@1:1 节&上午|2:0   节&自动|3:1 节&下午|@", "英语@1:1 节&上午|3:1 节&自动|@",
                "物理@4:4 节&上午|5:4 节&自动|@", "化学@5:3 节&自动|@"});
    // Thursday's morning is 物理's; on Friday 物理 and 化学 take all 7 periods.
    start();
    const auto notHere = [](const std::string& course) {
        return refuse("课程：" + course + " 在课时分配计划中，不属于该位置!");
    };
    struct Case {
        const char* course;
        Position p;
        Answer expected;
    };
    // 数学 on day 1 and day 3 is held to the quota's day part, and on day 2 it is refused silently.
    // On Thursday 数学 has no quota, but 物理's morning quota of 4 takes every morning period, leaving
    // only the afternoon. 语文 has no quota and is limited only by the others: Thursday morning is
    // full and Friday is full all day.
    const Case cases[] = {
        {"数学", {1, 2}, allow},
        {"数学", {1, 6}, notHere("数学")},
        {"数学", {2, 2}, silent},
        {"数学", {2, 6}, silent},
        {"数学", {3, 2}, notHere("数学")},
        {"数学", {3, 6}, allow},
        {"数学", {1, 1}, allow}, // not a regular period
        // No quota that day: the other lines' quotas fill the morning.
        {"数学", {4, 2}, notHere("数学")},
        {"数学", {4, 6}, allow},
        // The other days' quotas already make the week.
        {"英语", {4, 6}, silent},
        {"语文", {1, 3}, allow},
        {"语文", {4, 3}, notHere("语文")},
        {"语文", {5, 3}, silent},
        {"语文", {5, 7}, silent},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(&PlacementRules::hourAllocation, "初一1班", c.course, c.p), c.expected)
            << c.course << " " << where(c.p);
    }
}

// ---- 14. Block shape ------------------------------------------------------------------------

TEST_F(PlacementRulesTest, BlockShapeWithinADayPart) {
    school.plans = {
        {"初一1班",
         {lesson("语文", "张三", "5节", {{pf::linkCount, "1次连课"}, {pf::linkLength, "2节连上"}}),
          lesson("数学", "李四", "5节", {{pf::linkType, "连课分散"}, {pf::linkCount, "2次连课"}}),
          lesson("英语", "王五", "5节", {{pf::linkType, "分在上下午"}, {pf::linkCount, "1次连课"}}),
          lesson("物理", "赵六", "5节")}}};
    // One lesson on each of days 1 to 4 and a two-period block of 语文 on day 5 set up the shapes
    // the cases build on.
    start();
    put("初一1班", "语文", {1, 2});
    put("初一1班", "数学", {2, 2});
    put("初一1班", "英语", {3, 2});
    put("初一1班", "物理", {4, 2});
    put("初一1班", "语文", {5, 2});
    put("初一1班", "语文", {5, 3});
    struct Case {
        const char* course;
        Position p;
        Answer expected;
    };
    // 语文 may join 1.2 as a pair at 1.3, but a lone second lesson at 1.4 is refused silently. On
    // day 5 the existing pair refuses both a third period and another lesson of the day. 数学 is
    // refused next to 2.2 and allowed at 2.4. 物理, with no block setting, is refused next to 4.2
    // and allowed in the afternoon.
    const Case cases[] = {
        {"语文", {1, 3}, allow},  {"语文", {1, 4}, silent}, {"语文", {1, 6}, allow},
        {"语文", {1, 1}, allow},  {"语文", {5, 4}, silent}, // 5.2-5.4 would be a block of 3
        {"语文", {5, 5}, silent}, {"数学", {2, 3}, silent}, {"数学", {2, 4}, allow},
        {"英语", {3, 3}, allow},  {"物理", {4, 3}, silent}, {"物理", {4, 7}, allow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(&PlacementRules::blockShape, "初一1班", c.course, c.p), c.expected)
            << c.course << " " << where(c.p);
    }
}

// ---- 15. Class blocked position -------------------------------------------------------------

TEST_F(PlacementRulesTest, ClassBlockedPositions) {
    school.plans = {{"初一1班", {lesson("语文", "张三", "5节")}},
                    {"初一2班", {lesson("语文", "李四", "5节")}}};
    // Limits for each class; the cases show 不排 refusing silently, 尽量不排 not refusing, and 2.11 not
    // matching 2.1.
    school.add("classlimit@初一1班", {"不排:1.2|尽量不排:1.3|不排:2.11|"});
    school.add("classlimit@初一2班", {"不排:3.3|"});
    start();
    struct Case {
        const char* className;
        Position p;
        Answer expected;
    };
    // 初二 classes are not involved; each class sees only its own limits, so 3.3 refuses 初一2班 and
    // not 初一1班.
    const Case cases[] = {
        {"初一1班", {1, 2}, silent}, {"初一1班", {1, 3}, allow},  {"初一1班", {2, 1}, allow},
        {"初一1班", {3, 3}, allow},  {"初一2班", {3, 3}, silent}, {"初一2班", {1, 2}, allow},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ask(&PlacementRules::classBlocked, c.className, "语文", c.p), c.expected)
            << c.className << " " << where(c.p);
    }
}

// ---- 16. Self-study quotas ------------------------------------------------------------------

TEST_F(PlacementRulesTest, SelfStudyQuotas) {
    school.plans = {{"初一1班",
                     {lesson("语文", "张三", "5节", {{pf::early, "2节"}, {pf::evening, "1节"}}),
                      lesson("数学", "李四", "5节")}}};
    start();
    const Answer earlyFull = refuse("初一1班　早自习课程已满！");
    const Answer eveningFull = refuse("初一1班 晚自习课程已满！");
    // Positions on the staging row do not count toward the early or evening quotas, so both are
    // still open below.
    put("初一1班", "语文", {6, 1}); // the staging row is no day of the week
    put("初一1班", "语文", {6, 9});
    EXPECT_EQ(ask(&PlacementRules::selfStudyQuota, "初一1班", "语文", {1, 1}), allow);
    EXPECT_EQ(ask(&PlacementRules::selfStudyQuota, "初一1班", "语文", {1, 9}), allow);
    // Two early and one evening lesson now fill 语文's quotas.
    put("初一1班", "语文", {1, 1});
    put("初一1班", "语文", {2, 1});
    put("初一1班", "语文", {1, 9});
    EXPECT_EQ(ask(&PlacementRules::selfStudyQuota, "初一1班", "语文", {3, 1}), earlyFull);
    EXPECT_EQ(ask(&PlacementRules::selfStudyQuota, "初一1班", "语文", {2, 9}), eveningFull);
    EXPECT_EQ(ask(&PlacementRules::selfStudyQuota, "初一1班", "语文", {3, 2}), allow);
    // 数学 sets no self-study counts and gets the same class-level refusals.
    EXPECT_EQ(ask(&PlacementRules::selfStudyQuota, "初一1班", "数学", {4, 1}), earlyFull);
    EXPECT_EQ(ask(&PlacementRules::selfStudyQuota, "初一1班", "数学", {4, 9}), eveningFull);
}

// ---- Name lookups ---------------------------------------------------------------------------

TEST_F(PlacementRulesTest, NameLookups) {
    school.add("courselimit@语文", {"不排:1.2|尽量不排:1.3|"});
    school.add("classlimit@初一1班", {"不排:2.2|最佳位置:2.3|"});
    school.add("teacherlimit@李四", {"不排:3.2|"});
    school.add("jiaoyanzhu", {"数学组|王五,|"});
    school.add("jiaoyanzhulimit@数学组", {"不排:4.2|"});
    start();
    // Name lookups answer only for 不排: a 尽量不排 or a 最佳位置 position gives false.
    EXPECT_TRUE(rules->courseForbidden("语文", {1, 2}));
    EXPECT_FALSE(rules->courseForbidden("语文", {1, 3}));
    EXPECT_FALSE(rules->courseForbidden("数学", {1, 2}));
    EXPECT_TRUE(rules->classForbidden("初一1班", {2, 2}));
    EXPECT_FALSE(rules->classForbidden("初一1班", {2, 3}));
    EXPECT_FALSE(rules->classForbidden("初一2班", {2, 2}));
    // A class name that does not exist gives false.
    EXPECT_FALSE(rules->classForbidden("初三1班", {2, 2}));
    // A name joined with & is forbidden when any member is: 李四 is forbidden at 3.2, while 张三 alone
    // is not.
    EXPECT_TRUE(rules->teacherForbidden("张三&李四", {3, 2}));
    EXPECT_FALSE(rules->teacherForbidden("张三", {3, 2}));
    // 王五 is forbidden at 4.2 only through the teaching group 数学组.
    EXPECT_TRUE(rules->teacherForbidden("王五", {4, 2}));
    EXPECT_TRUE(rules->teacherForbidden("张三&王五&", {4, 2}));
    EXPECT_FALSE(rules->teacherForbidden("李四&王五", {5, 2}));
}

// ---- Chains ---------------------------------------------------------------------------------

// Every rule refuses 初一1班's 语文 at Tuesday's last morning period (2.5) and at Tuesday's early
// period (2.1) for a cause of its own; the causes are taken away one by one.
class ChainTest : public PlacementRulesTest {
protected:
    // The regular period is Tuesday's last morning period, next to the afternoon, and the early
    // period is Tuesday's first.
    const Position regular{2, 5};
    const Position early{2, 1};

    // Every trait of 张三 and every field of 初一1班's 语文 is set so that a rule refuses 语文 at 2.5. The
    // 0节 weekly count and the 0 maxima refuse any lesson. Venue 礼堂 holds no class. Tuesday's day
    // quota is 0, and the limit records forbid both positions.
    void SetUp() override {
        school.teacher("张三", {{tf::concentrate, "1 天"},
                                {tf::maxPerDay, "0节"},
                                {tf::maxPerMorning, "0节"},
                                {tf::differentSubject, "不能同天"},
                                {tf::unwanted, "0 节"},
                                {tf::noon, "不能连排"},
                                {tf::ampm, "不能同时出现"}});
        // Only 初一1班's 语文 is asked about. 初一2班's 数学 and 初二1班's 语文 supply the other-subject, noon,
        // day-part and busy-teacher causes.
        school.plans = {
            {"初一1班",
             {lesson("语文", "张三", "0节",
                     {{pf::venue, "礼堂"}, {pf::morning, "0节"}, {pf::spacing, "1天"}})}},
            {"初一2班", {lesson("数学", "张三", "5节")}},
            {"初二1班", {lesson("语文", "张三", "5节")}},
        };
        // The unwanted period is the last morning period.
        school.add("paikeset", {"1|1|1|1|1|1|1|1|1|2|0|0|0|0|0|4|4|0|0|"});
        school.add("courselimit@语文", {"不排:2.5|不排:2.1|"});
        school.add("classlimit@初一1班", {"不排:2.1|不排:2.5|"});
        start();
        classplaninfm& chinese = plan("初一1班", "语文");
        // Five day quotas, of which only Tuesday's (index 1) is set, to zero with no day part;
        // removeCause clears the vector to lift it.
        chinese.dayQuota.assign(5, DayQuota{});
        chinese.dayQuota[1] = {0, std::nullopt};
        put("初一1班", "语文", {1, 2});  // spacing, concentrated days
        put("初一1班", "语文", {2, 2});  // block shape, weekly count
        put("初一2班", "数学", {2, 6});  // different subject, noon, morning or afternoon
        put("初二1班", "语文", regular); // teacher busy
        put("初二1班", "语文", early);
    }

    // Maps each rule to its single check so climb can compute the message the chain must repeat.
    // None gives an empty Check.
    Check checkOf(Rule rule) {
        switch (rule) {
        case Rule::VenueCapacity:
            return &PlacementRules::venueCapacity;
        case Rule::TeacherConflicts:
            return &PlacementRules::teacherConflicts;
        case Rule::WeeklyCount:
            return &PlacementRules::weeklyCount;
        case Rule::TeacherDayMaxima:
            return dayMaxima;
        case Rule::MorningAfternoonQuota:
            return &PlacementRules::morningAfternoonQuota;
        case Rule::SameDayGradesAndSubjects:
            return &PlacementRules::sameDayGradesAndSubjects;
        case Rule::PositionLimits:
            return &PlacementRules::positionLimits;
        case Rule::SpacingDays:
            return &PlacementRules::spacingDays;
        case Rule::UnwantedPeriods:
            return &PlacementRules::unwantedPeriods;
        case Rule::NoonAdjacency:
            return &PlacementRules::noonAdjacency;
        case Rule::ConcentratedDays:
            return &PlacementRules::concentratedDays;
        case Rule::MorningOrAfternoonOnly:
            return &PlacementRules::morningOrAfternoonOnly;
        case Rule::HourAllocation:
            return &PlacementRules::hourAllocation;
        case Rule::BlockShape:
            return &PlacementRules::blockShape;
        case Rule::ClassBlocked:
            return &PlacementRules::classBlocked;
        case Rule::SelfStudyQuota:
            return &PlacementRules::selfStudyQuota;
        case Rule::None:
            break;
        }
        return {};
    }

    // Undoes exactly one cause, so that the next rule in a chain becomes the first to refuse. The
    // edits go straight into the tables the rules read, except for the two cases that rebuild the
    // rules.
    void removeCause(Rule rule, Position p) {
        classplaninfm& chinese = plan("初一1班", "语文");
        teacherinfm& zhang = teacher("张三");
        switch (rule) {
        case Rule::VenueCapacity:
            // Capacity -1 is what the test uses to lift the venue refusal.
            engine.groundtable[static_cast<std::size_t>(chinese.venueIndex)].capacity = -1;
            break;
        case Rule::TeacherConflicts:
            // Clears the busy teacher's lesson at the asked position, regular or early.
            engine.clearCell(cls("初二1班"), p);
            break;
        case Rule::WeeklyCount:
            chinese.weekly = 10;
            break;
        case Rule::TeacherDayMaxima:
            zhang.maxPerDay = zhang.maxPerMorning = 20;
            break;
        case Rule::MorningAfternoonQuota:
            chinese.morningCount = -1;
            break;
        case Rule::SameDayGradesAndSubjects:
            zhang.differentSubject = SameDayRule::Indifferent;
            break;
        case Rule::PositionLimits:
            // Followed by rebuildRules so the rules see the cleared limits.
            engine.coursetable[static_cast<std::size_t>(chinese.courseIndex)].limits.clear();
            rebuildRules();
            break;
        case Rule::SpacingDays:
            chinese.spacingDays = -1;
            break;
        case Rule::UnwantedPeriods:
            zhang.unwantedRule = UnwantedRule::Indifferent;
            break;
        case Rule::NoonAdjacency:
            zhang.noonAdjacency = NoonRule::Indifferent;
            break;
        case Rule::ConcentratedDays:
            zhang.concentrateDays = -1;
            break;
        case Rule::MorningOrAfternoonOnly:
            zhang.ampmSplit = HalfDayRule::Indifferent;
            break;
        case Rule::HourAllocation:
            chinese.dayQuota.clear();
            break;
        case Rule::BlockShape:
            chinese.linkType = DoubleType::MorningAndAfternoon;
            break;
        case Rule::ClassBlocked:
            // Removes the class limit record from the school itself, since rebuildRules re-reads
            // the class limits from a fresh build.
            std::erase(school.extra, "不排:2.1|不排:2.5|");
            rebuildRules();
            break;
        case Rule::SelfStudyQuota:
            chinese.earlyWeekly = 3;
            break;
        case Rule::None:
            break;
        }
    }

    // Runs the chain, expecting the refusals in order, each with its rule's own message (none
    // where silent), then an allowance with the remaining causes left in place.
    void climb(Chain chain, Position p, std::initializer_list<Rule> order, bool clearsCandidate,
               std::initializer_list<Rule> silentHere = {}) {
        // For each expected rule: first take the single rule's message with the current state,
        // then run the chain on the same state. Both must agree, so the chain must report exactly
        // that rule's message. Rules left out of order keep their causes to the end, which shows
        // that the chain never runs them.
        classplaninfm& chinese = plan("初一1班", "语文");
        for (Rule rule : order) {
            std::string own;
            checkOf(rule)(*rules, cls("初一1班"), line("初一1班", "语文"), p, own);
            // A rule in silentHere is expected to refuse inside the chain with no message,
            // whatever the single check wrote.
            if (std::find(silentHere.begin(), silentHere.end(), rule) != silentHere.end()) {
                own.clear();
            }
            // Reset before each run, so clearsCandidate states whether a refusal clears the line's
            // candidate flag.
            chinese.candidate = true;
            const Verdict verdict = run(chain, "初一1班", "语文", p);
            EXPECT_FALSE(verdict.allowed) << ruleName(rule);
            EXPECT_EQ(verdict.rule, rule)
                << "expected " << ruleName(rule) << ", got " << ruleName(verdict.rule);
            EXPECT_EQ(verdict.message, own) << ruleName(rule);
            EXPECT_EQ(chinese.candidate, !clearsCandidate) << ruleName(rule);
            removeCause(rule, p);
        }
        // With every listed cause gone, the chain must allow and leave the candidate flag set.
        chinese.candidate = true;
        const Verdict verdict = run(chain, "初一1班", "语文", p);
        EXPECT_TRUE(verdict.allowed) << ruleName(verdict.rule);
        EXPECT_TRUE(chinese.candidate);
    }
};

TEST_F(ChainTest, EveryRuleRefusesOnItsOwn) {
    // Every rule except SelfStudyQuota, which is exercised only at the early period.
    const std::initializer_list<Rule> all = {
        Rule::VenueCapacity,         Rule::TeacherConflicts,
        Rule::WeeklyCount,           Rule::TeacherDayMaxima,
        Rule::MorningAfternoonQuota, Rule::SameDayGradesAndSubjects,
        Rule::PositionLimits,        Rule::SpacingDays,
        Rule::UnwantedPeriods,       Rule::NoonAdjacency,
        Rule::ConcentratedDays,      Rule::MorningOrAfternoonOnly,
        Rule::HourAllocation,        Rule::BlockShape,
        Rule::ClassBlocked};
    for (Rule rule : all) {
        std::string message;
        EXPECT_FALSE(
            checkOf(rule)(*rules, cls("初一1班"), line("初一1班", "语文"), regular, message))
            << ruleName(rule);
    }
}

TEST_F(ChainTest, SlotFilling) {
    using enum Rule;
    // BlockShape and ClassBlocked keep their causes throughout, and the chain still allows at the
    // end.
    climb(&PlacementRules::slotFillingCheck, regular,
          {VenueCapacity, TeacherConflicts, WeeklyCount, TeacherDayMaxima, MorningAfternoonQuota,
           SameDayGradesAndSubjects, PositionLimits, SpacingDays, UnwantedPeriods, NoonAdjacency,
           ConcentratedDays, MorningOrAfternoonOnly, HourAllocation},
          true);
}

TEST_F(ChainTest, Rescheduling) {
    using enum Rule;
    // Like slot filling without WeeklyCount: the 0节 plan stays in place and the chain still
    // allows.
    climb(&PlacementRules::reschedulingCheck, regular,
          {VenueCapacity, TeacherConflicts, TeacherDayMaxima, MorningAfternoonQuota,
           SameDayGradesAndSubjects, PositionLimits, SpacingDays, UnwantedPeriods, NoonAdjacency,
           ConcentratedDays, MorningOrAfternoonOnly, HourAllocation},
          true);
}

TEST_F(ChainTest, TeacherCentredRegularRunsTeacherConflictsLast) {
    using enum Rule;
    // A conflict found by an earlier check is not handed on when another rule refuses first.
    std::string message;
    // Run alone, the check finds 初二1班's 语文 as a movable conflict.
    rules->teacherConflicts(cls("初一1班"), line("初一1班", "语文"), regular, message);
    ASSERT_TRUE(rules->movableConflict().found);
    // The chain refuses earlier, for the venue, and the conflict found before must not survive the
    // call.
    run(&PlacementRules::teacherCentredCheck, "初一1班", "语文", regular);
    EXPECT_FALSE(rules->movableConflict().found);
    // TeacherConflicts comes last, so every other cause must go first; this chain leaves the
    // candidate flag alone.
    climb(&PlacementRules::teacherCentredCheck, regular,
          {VenueCapacity, BlockShape, WeeklyCount, TeacherDayMaxima, MorningAfternoonQuota,
           SameDayGradesAndSubjects, PositionLimits, ClassBlocked, SpacingDays, UnwantedPeriods,
           NoonAdjacency, ConcentratedDays, MorningOrAfternoonOnly, HourAllocation,
           TeacherConflicts},
          false);
    // Only the busy teacher is left: the lesson in the way is movable.
    put("初二1班", "语文", regular);
    // Every cause is gone except the busy teacher, put back at the regular period: the chain now
    // refuses for it and reports the 初二1班 lesson as movable.
    const Verdict verdict = run(&PlacementRules::teacherCentredCheck, "初一1班", "语文", regular);
    EXPECT_EQ(verdict.rule, Rule::TeacherConflicts);
    const MovableConflict& m = rules->movableConflict();
    EXPECT_TRUE(m.found);
    EXPECT_EQ(m.classIndex, cls("初二1班"));
    EXPECT_EQ(m.lineIndex, line("初二1班", "语文"));
}

TEST_F(ChainTest, TeacherCentredEarlyPeriod) {
    using enum Rule;
    // At the early period the chain runs its self-study quota check first and refuses it silently;
    // most regular-period rules are not part of this path.
    climb(&PlacementRules::teacherCentredCheck, early,
          {SelfStudyQuota, VenueCapacity, ClassBlocked, PositionLimits, TeacherConflicts}, false,
          {SelfStudyQuota});
}

TEST_F(ChainTest, GroupPlacement) {
    using enum Rule;
    // TeacherDayMaxima comes last here; UnwantedPeriods, HourAllocation, BlockShape and
    // ClassBlocked keep their causes without refusing.
    climb(&PlacementRules::groupPlacementCheck, regular,
          {VenueCapacity, TeacherConflicts, WeeklyCount, MorningAfternoonQuota,
           SameDayGradesAndSubjects, PositionLimits, SpacingDays, NoonAdjacency, ConcentratedDays,
           MorningOrAfternoonOnly, TeacherDayMaxima},
          true);
}

TEST_F(ChainTest, LinkedGroup) {
    using enum Rule;
    // Only nine rules run for a linked group; the day maxima, both day-part rules and the class
    // hour allocation are never reached.
    climb(&PlacementRules::linkedGroupCheck, regular,
          {VenueCapacity, TeacherConflicts, WeeklyCount, SameDayGradesAndSubjects, PositionLimits,
           SpacingDays, UnwantedPeriods, NoonAdjacency, ConcentratedDays},
          true);
}

TEST_F(ChainTest, SelfStudy) {
    using enum Rule;
    // The self-study chain checks the quota, the busy teacher, the venue and the position limits.
    climb(&PlacementRules::selfStudyCheck, early,
          {SelfStudyQuota, TeacherConflicts, VenueCapacity, PositionLimits}, false);
}

// Placing a group lets a teacher whose double lessons are "上、下午" teach both day parts, and
// checks the day maxima only of teachers with a maximum set, including the teacher group's.
TEST_F(PlacementRulesTest, GroupPlacementSpecialCases) {
    school.teacher("王五", {{tf::maxPerDay, "2节"}});
    school.plans = {
        {"初一1班",
         {lesson("物理", "李四", "5节"), lesson("语文", "张三", "5节"),
          lesson("美术", "", "5节", {{pf::teacherGroup, "王五&"}})}},
        {"初一2班", {lesson("数学", "李四", "5节"), lesson("语文", "张三", "5节")}},
        {"初二1班", {lesson("语文", "王五", "5节")}},
    };
    // 李四 teaches 初一2班 on the morning of day 1, and group placement asks for the afternoon of day 1
    // under each double-lesson kind.
    for (const char* kind : {"同天上午", "上、下午"}) {
        school.teacher("李四", {{tf::ampm, "不能同时出现"}, {tf::doubleKind, kind}});
        start();
        put("初一2班", "数学", {1, 3});
        plan("初一1班", "物理").candidate = true;
        const Verdict verdict =
            run(&PlacementRules::groupPlacementCheck, "初一1班", "物理", {1, 7});
        // Only 上、下午 lets both day parts through, and the candidate flag follows the verdict.
        EXPECT_EQ(verdict.allowed, std::string(kind) == "上、下午") << kind;
        EXPECT_EQ(plan("初一1班", "物理").candidate, verdict.allowed) << kind;
        if (!verdict.allowed) {
            EXPECT_EQ(verdict.rule, Rule::MorningOrAfternoonOnly);
            EXPECT_EQ(verdict.message, "教师：李四，已在<初一2班>班 该天上午安排了课程，根据教师特"
                                       "征设置：不能\r在某天上午或下午同时安排课程，该天教师下午"
                                       "不能再安排课程");
        }
    }

    // 张三's automatic limit (10 / 5 + 2 = 4 a day) is reached, but both maxima are "自动".
    for (Position p : {Position{1, 2}, Position{1, 3}, Position{1, 4}, Position{1, 5}}) {
        // 张三 already has four lessons on day 1 in 初一2班 (state kept from the last loop iteration),
        // the automatic daily limit.
        put("初一2班", "语文", p);
    }
    // Slot filling applies the automatic limit.
    EXPECT_EQ(run(&PlacementRules::slotFillingCheck, "初一1班", "语文", {1, 6}).rule,
              Rule::TeacherDayMaxima);
    // Group placement skips it, since neither maximum is set.
    EXPECT_TRUE(run(&PlacementRules::groupPlacementCheck, "初一1班", "语文", {1, 6}).allowed);

    // The teacher group's member has a maximum; the slot-filling chain looks at the line's
    // teacher only.
    put("初二1班", "语文", {1, 2});
    put("初二1班", "语文", {1, 3});
    // 初二1班's 语文 puts 王五 at his maximum of 2 on day 1. Slot filling still allows 美术 because the
    // line's own teacher is empty.
    EXPECT_TRUE(run(&PlacementRules::slotFillingCheck, "初一1班", "美术", {1, 6}).allowed);
    // Group placement checks the group's member 王五 and refuses with his message.
    const Verdict member = run(&PlacementRules::groupPlacementCheck, "初一1班", "美术", {1, 6});
    EXPECT_EQ(member.rule, Rule::TeacherDayMaxima);
    EXPECT_EQ(member.message, "“王五”的一天内课时数已达到2节，若该天确实要设置该门课程，\r"
                              "请在‘教师特征输入’中重新设置‘每天最多课时数’！\r"
                              "或将‘周课时分布’设为“较集中”");
}

// ---- Positions outside the week -------------------------------------------------------------

// Rules and chains answer for any position without reading outside the grids: days before the
// first and after the last (the staging row included), periods outside the day.
// FAILS (under AddressSanitizer): the class hour allocation reads a quota before the first day
// for day 0 or below.
TEST_F(PlacementRulesTest, PositionsOutsideTheWeekOnlyGetAnswers) {
    // Every trait that makes a rule look at other lessons is set, so each rule has work to do at
    // every outside position. The exclusive positions themselves lie outside the week.
    school.teacher("张三", {{tf::concentrate, "2 天"},
                            {tf::maxPerDay, "3节"},
                            {tf::crossGrade, "不能同天"},
                            {tf::unwanted, "1 节"},
                            {tf::noon, "不能连排"},
                            {tf::ampm, "不能同时出现"},
                            {tf::exclusive, "李四,:0.2,9.3,"}});
    school.add("paikeset", {"1|1|1|1|1|1|1|1|1|2|0|0|0|0|0|1|4|1|3|"});
    school.plans = {
        {"初一1班",
         {lesson("语文", "张三", "5节",
                 {{pf::venue, "机房"},
                  {pf::spacing, "2天"},
                  {pf::morning, "2节"},
                  {pf::early, "1节"},
                  {pf::evening, "1节"},
                  {pf::studentGroup, "物理A"}}),
          lesson("数学", "李四", "5节", {{pf::venue, "礼堂"}, {pf::merged, "初一2班,"}}),
          lesson("音乐", "张三", "0.5节"), lesson("美术", "王五", "0.5节")}},
        {"初一2班", {lesson("数学", "李四", "5节", {{pf::studentGroup, "化学A"}})}},
        {"初二1班", {lesson("语文", "张三", "5节")}},
    };
    school.extra.push_back("student_zhu@begin");
    school.extra.push_back("物理A|1,|");
    school.extra.push_back("化学A|1,|");
    school.extra.push_back("student_zhu@end");
    school.add("keshifenpeizhu", {"组一|初一1班,|"});
    school.add("keshifenpei@组一", {"语文@1:1 节&上午|@", "数学@2:1 节&下午|@"});
    start();
    // Puts lessons on every odd period of days 1 to 6 in every class. (day + period) % 2 is 0 for
    // odd days and 1 for even days; for example day 2, period 3 gives 5 % 2 = 1, the second line.
    // planLineOf skips classes with a single line, which leaves their even days empty.
    for (int c = 0; c < 3; ++c) {
        for (int day = 1; day <= 6; ++day) { // the staging row too
            for (int period = 1; period <= 9; period += 2) {
                const int l = (day + period) % 2;
                if (engine.planLineOf(c, l)) {
                    engine.putLine(c, l, {day, period});
                }
            }
        }
    }
    const std::vector<Check> checks = {
        &PlacementRules::venueCapacity,         &PlacementRules::teacherConflicts,
        &PlacementRules::weeklyCount,           dayMaxima,
        &PlacementRules::morningAfternoonQuota, &PlacementRules::sameDayGradesAndSubjects,
        &PlacementRules::positionLimits,        &PlacementRules::spacingDays,
        &PlacementRules::unwantedPeriods,       &PlacementRules::noonAdjacency,
        &PlacementRules::concentratedDays,      &PlacementRules::morningOrAfternoonOnly,
        &PlacementRules::hourAllocation,        &PlacementRules::blockShape,
        &PlacementRules::classBlocked,          &PlacementRules::selfStudyQuota};
    const Chain chains[] = {
        &PlacementRules::slotFillingCheck,    &PlacementRules::reschedulingCheck,
        &PlacementRules::teacherCentredCheck, &PlacementRules::groupPlacementCheck,
        &PlacementRules::linkedGroupCheck,    &PlacementRules::selfStudyCheck};
    // Days and periods below, at and beyond both ends, including the staging row's day 6 at period
    // 5 and very large values.
    const Position outside[] = {{9, 3},  {1, 20}, {0, 2}, {-1, -1}, {0, 0}, {-3, 5},         {7, 9},
                                {8, 10}, {6, 5},  {1, 0}, {2, -4},  {0, 9}, {100000, 100000}};
    for (Position p : outside) {
        for (const char* course : {"语文", "数学", "音乐"}) {
            // Results are ignored; the loop only makes every check and chain answer each position.
            for (const Check& check : checks) {
                std::string message;
                check(*rules, cls("初一1班"), line("初一1班", course), p, message);
            }
            for (Chain chain : chains) {
                run(chain, "初一1班", course, p);
            }
        }
    }
    // Lines and classes that do not exist get answers too.
    for (const auto& [c, l] :
         {std::pair{0, -1}, std::pair{0, 99}, std::pair{-1, 0}, std::pair{99, 0}}) {
        // Negative and out-of-range class and line indexes go through every check and chain at an
        // ordinary position.
        for (const Check& check : checks) {
            std::string message;
            check(*rules, c, l, {1, 2}, message);
        }
        for (Chain chain : chains) {
            ((*rules).*chain)(c, l, {1, 2});
        }
    }
}

} // namespace
