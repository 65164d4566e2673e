#include "tabwright/engine/passes/repair.h"

#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace tabwright::engine;
using namespace tabwright::engine::school_fixture;
using common::Position;

namespace {

const std::uint64_t kSeeds[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};

class RepairTest : public SchoolTest {
protected:
    std::optional<ManualMoves> moves;
    std::optional<common::RandomSource> random;
    std::optional<SlotFilling> slots;
    std::optional<Repair> repair;

    void begin(std::uint64_t seed = 1) {
        start();
        moves.emplace(*rules, school.build());
        random.emplace(seed);
        slots.emplace(*rules, *moves, *random, RunOptions{});
        repair.emplace(*rules, *slots, *moves, *random, dialogs);
    }
    bool displace(std::string_view className, std::string_view course, Position p,
                  ChainFlags flags = {}) {
        return repair->displace(cls(className), line(className, course), p, flags,
                                cellstatus::filled);
    }
    ExchangeCandidate candidate(std::string_view className, std::string_view course,
                                Position p) const {
        return {course.empty() ? -1 : line(className, course), p};
    }
    // "course:status" of a cell, "" when empty.
    std::string shown(std::string_view className, Position p) {
        const classsheetinfm& cell = at(className, p);
        return cell.occupied() ? cell.course + ":" + std::to_string(static_cast<int>(cell.status))
                               : "";
    }
    // The days of the class's lessons of a course, one entry per lesson.
    std::vector<int> daysOf(std::string_view className, std::string_view course) const {
        std::vector<int> days;
        for (const std::string& p : positionsOf(className, course)) {
            days.push_back(common::parsePosition(p)->day);
        }
        return days;
    }
};

std::string text(const std::vector<ExchangeCandidate>& candidates) {
    std::string all;
    for (const ExchangeCandidate& c : candidates) {
        all += std::to_string(c.lineIndex) + "@" + common::positionText(c.position) + " ";
    }
    return all;
}

// ---- The displacement chain --------------------------------------------------------------------

// A chain of n displacements: class k holds 语文 of teacher k-1 at 1.1 and 数学 of teacher k
// at 1.2. Placing 数学 of teacher 0 in class 0 at 1.1 moves 语文 of class 1 to 1.2, which sends
// 数学 of class 1 to 1.1, where teacher 1 is busy in class 2, and so on down to class n. Two
// hundred displacements are allowed; at the 201st the attempt fails and nothing is changed.
TEST_F(RepairTest, TheChainStopsAfterTwoHundredDisplacements) {
    for (const auto& [displacements, succeeds] : {std::pair{200, true}, std::pair{201, false}}) {
        school.week = {"1|0|2|0|0|"};
        school.teachers.clear();
        school.classes.clear();
        school.plans.clear();
        for (int k = 0; k <= displacements; ++k) {
            const std::string name = "班" + std::to_string(k);
            school.teachers.push_back(teacherLine("教师" + std::to_string(k)));
            school.classes.push_back(name + "|正常|7 年级|");
            Lines plan = {lesson("数学", "教师" + std::to_string(k), "1节")};
            if (k > 0) {
                plan.push_back(lesson("语文", "教师" + std::to_string(k - 1), "1节"));
            }
            school.plans[name] = plan;
        }
        begin();
        for (int k = 1; k <= displacements; ++k) {
            const std::string name = "班" + std::to_string(k);
            put(name, "语文", {1, 1});
            put(name, "数学", {1, 2});
        }
        const auto before = engine.timetable;
        EXPECT_EQ(displace("班0", "数学", {1, 1}), succeeds) << displacements;
        if (!succeeds) {
            EXPECT_EQ(engine.timetable, before);
            continue;
        }
        EXPECT_EQ(shown("班0", {1, 1}), "数学:1");
        for (int k = 1; k <= displacements; ++k) {
            const std::string name = "班" + std::to_string(k);
            EXPECT_EQ(shown(name, {1, 1}), "数学:4") << name;
            EXPECT_EQ(shown(name, {1, 2}), "语文:4") << name;
        }
    }
}

// 张三 teaches 语文 in both classes; 初一2班 holds it at 1.1. A fixed lesson moves only when the
// caller allows it, keeps its status, and is announced when "预排课程调整提示" is on.
TEST_F(RepairTest, FixedLessonsMoveOnlyWhenAllowedAndAreAnnounced) {
    struct Case {
        const char* name;
        bool fixedYielding; // 初一2班's 语文 at 1.1 is fixed (else its 英语 at 1.2 is)
        bool moveFixed;
        bool announce;
        bool placed;
        std::map<std::string, std::string> after; // 初一2班's cells
        Lines notices;
    };
    const Case cases[] = {
        {"fixed, may not move", true, false, true, false, {{"1.1", "语文:2"}}, {}},
        {"fixed, may move",
         true,
         true,
         true,
         true,
         {{"1.1", ""}, {"1.2", "语文:2"}},
         {"提示：初一2班星期一上午第1节:语文 为预排课，将调动！"}},
        {"fixed, may move, not announced",
         true,
         true,
         false,
         true,
         {{"1.1", ""}, {"1.2", "语文:2"}},
         {}},
        // The lesson taking its place comes from a fixed cell next to the teacher's lesson.
        {"exchanged with a fixed lesson",
         false,
         true,
         true,
         true,
         {{"1.1", "英语:2"}, {"1.2", "语文:4"}, {"1.3", "数学:4"}},
         {"提示：初一2班星期一上午第2节英语 为预排课，将调动！"}},
        {"a fixed lesson stays",
         false,
         false,
         true,
         true,
         {{"1.1", "数学:4"}, {"1.2", "英语:2"}, {"1.3", "语文:4"}},
         {}},
    };
    for (const Case& c : cases) {
        school.plans = {{"初一1班", {lesson("语文", "张三", "5节")}},
                        {"初一2班",
                         {lesson("语文", "张三", "5节"), lesson("英语", "王五", "5节"),
                          lesson("数学", "李四", "5节"), lesson("物理", "赵六", "5节")}}};
        school.extra.clear();
        if (!c.announce) {
            school.add("exchangeset", {"1|1|1|0|1|1|1|1|"});
        }
        begin();
        const std::size_t shownBefore = dialogs.shownTexts().size();
        if (c.fixedYielding) {
            put("初一2班", "语文", {1, 1}, cellstatus::fixed);
        } else {
            put("初一2班", "语文", {1, 1});
            put("初一2班", "英语", {1, 2}, cellstatus::fixed);
            put("初一2班", "数学", {1, 3});
            put("初一2班", "物理", {1, 4});
        }
        const auto before = engine.timetable;
        EXPECT_EQ(displace("初一1班", "语文", {1, 1}, {c.moveFixed, false}), c.placed) << c.name;
        if (c.placed) {
            EXPECT_EQ(shown("初一1班", {1, 1}), "语文:1") << c.name;
        } else {
            EXPECT_EQ(engine.timetable, before) << c.name;
        }
        for (const auto& [position, expected] : c.after) {
            EXPECT_EQ(shown("初一2班", *common::parsePosition(position)), expected)
                << c.name << " " << position;
        }
        const Lines shownTexts = dialogs.shownTexts();
        EXPECT_EQ(Lines(shownTexts.begin() + static_cast<long>(shownBefore), shownTexts.end()),
                  c.notices)
            << c.name;
    }
}

// A merged lesson is never placed without its partner classes: the chain neither places nor moves
// one, and class completion leaves it alone.
TEST_F(RepairTest, MergedLessonsAreLeftToTheirOwnPasses) {
    school.plans = {
        {"初一1班",
         {lesson("数学", "李四", "5节", {{pf::merged, "初一2班,"}}),
          lesson("语文", "张三", "5节")}},
        {"初一2班",
         {lesson("数学", "李四", "5节"),
          lesson("英语", "张三", "5节", {{pf::merged, "初一3班,"}})}},
        {"初一3班", {lesson("英语", "张三", "5节")}},
    };
    begin();
    put("初一2班", "英语", {1, 1});
    put("初一3班", "英语", {1, 1});
    const auto before = engine.timetable;
    EXPECT_FALSE(displace("初一1班", "数学", {1, 2}));
    EXPECT_EQ(engine.timetable, before);
    EXPECT_FALSE(displace("初一1班", "语文", {1, 1})); // 张三 teaches a merged lesson there
    EXPECT_EQ(engine.timetable, before);
    repair->classCompletion(cls("初一1班"));
    EXPECT_TRUE(positionsOf("初一1班", "数学").empty());
    EXPECT_EQ(positionsOf("初一1班", "语文").size(), 5u);
}

// ---- Exchange candidates -----------------------------------------------------------------------

// 初一2班's morning of Monday (periods 1-8) when 张三's 语文 has been taken out of 1.1 for
// 初一1班's.
class ExchangeCandidatesTest : public RepairTest {
protected:
    ExchangeCandidatesTest() {
        school.week = {"5|0|8|1|0|"};
        school.courses.push_back("历史|自动|自动|不是|不是|正常|无所谓||");
        school.courses.push_back("地理|自动|自动|不是|不是|正常|无所谓||");
        school.teacher("赵六", {{tf::locked, "1"}});
        for (const char* name : {"钱七", "孙八", "周九", "吴十"}) {
            school.teacher(name, {});
        }
        school.plans = {
            {"初一1班", {lesson("语文", "张三", "5节")}},
            {"初一2班",
             {lesson("语文", "张三", "5节"), lesson("英语", "王五", "5节"),
              lesson("物理", "赵六", "5节"), lesson("数学", "张三", "5节"),
              lesson("音乐", "李四", "5节"), lesson("美术", "钱七", "5节"),
              lesson("历史", "孙八", "0.5节"), lesson("地理", "周九", "0.5节"),
              lesson("体育", "吴十", "5节", {{pf::merged, "初一3班,"}})}},
            {"初一3班", {lesson("体育", "吴十", "5节")}},
        };
        school.add("classlimit@初一2班", {"不排:1.7|"});
        begin();
        put("初一1班", "语文", {1, 1}); // the lesson being placed
        put("初一1班", "语文", {1, 6});
        put("初一2班", "英语", {1, 2});
        put("初一2班", "物理", {1, 4}); // its teacher is locked
        put("初一2班", "数学", {1, 5}); // 张三's own
        put("初一2班", "音乐", {1, 6}, cellstatus::fixed);
        put("初一2班", "美术", {1, 7}); // a "不排" position of the class
        put("初一2班", "英语", {1, 8});
    }
    std::vector<ExchangeCandidate> candidates(Position p, ChainFlags flags) {
        return repair->exchangeCandidates(cls("初一2班"), line("初一2班", "语文"), p, flags);
    }
};

TEST_F(ExchangeCandidatesTest, EmptyCellsFirstThenNextToTheTeacherThenWhereItIsFree) {
    // Never: the locked teacher's lesson, 张三's own. 张三 teaches at 1, 5 and 6: 2 is next to
    // it, 8 only a cell where it has no lesson.
    EXPECT_EQ(text(candidates({1, 1}, {})),
              text({candidate("初一2班", "", {1, 3}), candidate("初一2班", "英语", {1, 2}),
                    candidate("初一2班", "英语", {1, 8})}));
    // The fixed 6 and the blocked 7 are next to 张三's lessons as well.
    EXPECT_EQ(text(candidates({1, 1}, {true, true})),
              text({candidate("初一2班", "", {1, 3}), candidate("初一2班", "英语", {1, 2}),
                    candidate("初一2班", "音乐", {1, 6}), candidate("初一2班", "美术", {1, 7}),
                    candidate("初一2班", "英语", {1, 8})}));
    // The afternoon has one period: its cells on every day are in scope.
    EXPECT_EQ(text(candidates({1, 9}, {})),
              text({candidate("初一2班", "", {2, 9}), candidate("初一2班", "", {3, 9}),
                    candidate("初一2班", "", {4, 9}), candidate("初一2班", "", {5, 9})}));
}

TEST_F(ExchangeCandidatesTest, NeverASplitPeriodOrAMergedLesson) {
    // The same Monday with a split period at 2 and the merged lesson at 3; the rest is the
    // locked teacher's and 张三's own, so only the empty 4 is left.
    for (int p = 2; p <= 8; ++p) {
        engine.clearCell(cls("初一2班"), {1, p});
    }
    putSplit("初一2班", "历史", "地理", {1, 2});
    put("初一2班", "体育", {1, 3});
    put("初一3班", "体育", {1, 3});
    put("初一2班", "物理", {1, 5});
    put("初一2班", "数学", {1, 6});
    put("初一2班", "物理", {1, 7});
    put("初一2班", "数学", {1, 8});
    EXPECT_EQ(text(candidates({1, 1}, {true, true})), text({candidate("初一2班", "", {1, 4})}));
}

// 语文 is already at 1.3 in 初一2班 when it has to leave 1.1.
TEST_F(RepairTest, ASecondLessonOfTheDayGoesByTheLinkType) {
    struct Case {
        const char* linkType;
        const char* length;
        std::vector<int> periods; // of the candidates
    };
    const Case cases[] = {
        {"连课连上", "2节连上", {2, 4}},
        {"连课连上", "3节连上", {2, 4, 5}},
        {"连课分散", "2节连上", {5, 6, 7}},
        {"分在上下午", "2节连上", {}},
    };
    for (const Case& c : cases) {
        school.week = {"5|0|7|3|0|"};
        school.plans = {{"初一2班",
                         {lesson("语文", "张三", "5节",
                                 {{pf::linkType, c.linkType},
                                  {pf::linkCount, "1次连课"},
                                  {pf::linkLength, c.length}}),
                          lesson("英语", "王五", "5节"), lesson("音乐", "李四", "5节"),
                          lesson("物理", "赵六", "5节")}}};
        begin();
        put("初一2班", "英语", {1, 2});
        put("初一2班", "语文", {1, 3});
        put("初一2班", "音乐", {1, 5});
        put("初一2班", "物理", {1, 7});
        std::vector<ExchangeCandidate> expected;
        for (int p : c.periods) {
            const classsheetinfm& cell = at("初一2班", {1, p});
            expected.push_back(candidate("初一2班", cell.occupied() ? cell.course : "", {1, p}));
        }
        EXPECT_EQ(
            text(repair->exchangeCandidates(cls("初一2班"), line("初一2班", "语文"), {1, 1}, {})),
            text(expected))
            << c.linkType << " " << c.length;
    }
}

// The lesson of the course that day may stand in the other day part: the candidates are still
// only the cells within the link length of it (here the last morning period, beside the first
// afternoon one), not the whole morning. Guards against: only P's own day part is searched for that
// lesson, so the ordinary candidates of the whole morning are offered.
TEST_F(RepairTest, ALessonOfTheDayInTheOtherDayPartStillBoundsTheCandidates) {
    school.plans = {
        {"初一2班",
         {lesson("语文", "张三", "5节", {{pf::linkCount, "1次连课"}, {pf::linkLength, "2节连上"}}),
          lesson("英语", "王五", "5节")}}};
    begin();
    put("初一2班", "英语", {1, 1});
    put("初一2班", "语文", {1, 5});
    EXPECT_EQ(text(repair->exchangeCandidates(cls("初一2班"), line("初一2班", "语文"), {1, 3}, {})),
              text({candidate("初一2班", "", {1, 4})}));
}

// ---- Re-scheduling -----------------------------------------------------------------------------

// One day of five periods. 数学 and 物理 are missing and their teachers cannot take the free
// periods 4 and 5: 语文 moves there and each missing lesson takes the place it left. 语文 is a
// course "尽量早些": when not every lesson has to be placed, it moves only to an early period (the
// first three), so 英语 makes room for 数学 and 物理 stays missing.
TEST_F(RepairTest, ReschedulingExchangesMissingLessonsWithPlacedOnes) {
    for (bool placeAll : {true, false}) {
        school.week = {"1|0|5|0|0|"};
        school.courses[0] = "语文|自动|尽量早些|是|不是|正常|无所谓||";
        // Lessons that move are counted in their old place too: room for one more a day.
        for (const char* name : {"张三", "王五"}) {
            school.teacher(name, {{tf::maxPerDay, "4"}, {tf::maxPerMorning, "4"}});
        }
        school.plans = {{"初一1班",
                         {lesson("语文", "张三", "2节"), lesson("英语", "王五", "1节"),
                          lesson("数学", "李四", "1节"), lesson("物理", "赵六", "1节")}}};
        school.extra.clear();
        school.add("teacherlimit@李四", {"不排:1.4|不排:1.5|"});
        school.add("teacherlimit@赵六", {"不排:1.4|不排:1.5|"});
        begin();
        engine.settings.placeAll = placeAll;
        put("初一1班", "语文", {1, 1});
        put("初一1班", "语文", {1, 2});
        put("初一1班", "英语", {1, 3});
        repair->reschedule(cls("初一1班"));
        if (placeAll) {
            EXPECT_EQ(positionsOf("初一1班", "语文"), (Lines{"1.4", "1.5"}));
            EXPECT_EQ(positionsOf("初一1班", "英语"), (Lines{"1.3"}));
            EXPECT_EQ(positionsOf("初一1班", "数学"), (Lines{"1.1"}));
            EXPECT_EQ(positionsOf("初一1班", "物理"), (Lines{"1.2"}));
        } else {
            EXPECT_EQ(positionsOf("初一1班", "语文"), (Lines{"1.1", "1.2"}));
            EXPECT_EQ(positionsOf("初一1班", "英语"), (Lines{"1.4"}));
            EXPECT_EQ(positionsOf("初一1班", "数学"), (Lines{"1.3"}));
            EXPECT_TRUE(positionsOf("初一1班", "物理").empty());
        }
        for (int p = 1; p <= 5; ++p) {
            const classsheetinfm& cell = at("初一1班", {1, p});
            EXPECT_EQ(cell.status, cell.course.empty() ? cellstatus::empty : cellstatus::placed)
                << p;
        }
    }
}

// A missing lesson of a block course takes a period only within the span of a block beside the
// course's lesson of the day: 1.2 would leave 1.2 and 1.5, 1.3 keeps them within three periods.
TEST_F(RepairTest, ReschedulingKeepsABlockTogether) {
    school.week = {"2|0|5|0|0|"};
    school.plans = {
        {"初一1班",
         {lesson("语文", "张三", "5节", {{pf::linkCount, "1次连课"}, {pf::linkLength, "3节连上"}}),
          lesson("英语", "王五", "1节"), lesson("数学", "李四", "1节"),
          lesson("物理", "赵六", "1节")}}};
    school.extra.clear();
    begin();
    put("初一1班", "英语", {1, 2});
    put("初一1班", "数学", {1, 3});
    put("初一1班", "物理", {1, 4});
    for (Position p : {Position{1, 5}, Position{2, 1}, Position{2, 2}, Position{2, 3}}) {
        put("初一1班", "语文", p);
    }
    repair->reschedule(cls("初一1班"));
    EXPECT_EQ(positionsOf("初一1班", "语文"), (Lines{"1.3", "1.5", "2.1", "2.2", "2.3"}));
    EXPECT_EQ(positionsOf("初一1班", "数学").size(), 1u); // moved, not lost
}

// ---- Class completion --------------------------------------------------------------------------

// 初一1班 misses two 语文 lessons of 张三, who is busy at 1.1 in 初一2班 and has 写字 at 1.2 in
// 初一1班. Placing 语文 at 1.1 moves 数学 of 初一2班 to 1.2 and so 写字 to the free 1.3. That cell
// was free when the pass began, but holds a lesson now: trying it, and clearing it after the
// failure, would lose 写字. Monday is closed for 语文 once it has its lesson there; the second goes
// to Friday, the only other day without one. Teacher completion works the same way. Guards against:
// the free cells of a line are listed once before its first attempt, the cell that became 写字's
// is still tried, and the failed attempt clears it.
TEST_F(RepairTest, CompletionNeverLosesALessonItMoved) {
    school.courses.push_back("写字|自动|自动|不是|不是|正常|无所谓||");
    school.plans = {
        {"初一1班", {lesson("语文", "张三", "5节"), lesson("写字", "张三", "1节")}},
        {"初一2班",
         {lesson("数学", "张三", "1节"), lesson("英语", "王五", "5节"),
          lesson("物理", "赵六", "5节"), lesson("音乐", "李四", "5节")}},
    };
    for (bool byTeacher : {false, true}) {
        begin();
        put("初一2班", "数学", {1, 1});
        put("初一2班", "英语", {1, 2});
        put("初一2班", "物理", {1, 3});
        put("初一2班", "音乐", {1, 4});
        put("初一1班", "写字", {1, 2});
        for (int d = 2; d <= 4; ++d) {
            put("初一1班", "语文", {d, 1});
        }
        if (byTeacher) {
            repair->teacherCompletion(teacher("张三"));
        } else {
            repair->classCompletion(cls("初一1班"));
        }
        EXPECT_EQ(positionsOf("初一1班", "写字").size(), 1u) << byTeacher;
        EXPECT_EQ(daysOf("初一1班", "语文"), (std::vector<int>{1, 2, 3, 4, 5})) << byTeacher;
        EXPECT_EQ(shown("初一1班", {1, 1}), "语文:1") << byTeacher;
        EXPECT_EQ(shown("初一2班", {1, 1}), "英语:4") << byTeacher;
        EXPECT_EQ(shown("初一2班", {1, 2}), "数学:4") << byTeacher;
    }
}

// The day plan is asked for each free cell as the pass reaches it: once the line has its lesson
// on a day, the rest of that day is closed to it. Guards against: the plan is read once per line
// before its first attempt, so Monday afternoon gets a second 语文.
TEST_F(RepairTest, ClassCompletionGivesALineOneLessonADay) {
    school.plans = {{"初一1班", {lesson("语文", "张三", "5节"), lesson("英语", "王五", "18节")}}};
    begin();
    for (int d = 3; d <= 5; ++d) {
        put("初一1班", "语文", {d, 1});
        for (int p = 2; p <= 7; ++p) {
            put("初一1班", "英语", {d, p});
        }
    }
    repair->classCompletion(cls("初一1班"));
    EXPECT_EQ(daysOf("初一1班", "语文"), (std::vector<int>{1, 2, 3, 4, 5}));
}

// 物理's teacher cannot take the one free period, the afternoon's 1.4. A single lesson is taken
// out for it and goes to 1.4 instead; when no single lesson can go there, every one is put back as
// it was.
TEST_F(RepairTest, ClassCompletionTakesOutASingleLessonOrPutsItBack) {
    for (bool roomElsewhere : {true, false}) {
        school.week = {"1|0|3|1|0|"};
        school.teacher("钱七", {});
        school.plans = {{"初一1班",
                         {lesson("音乐", "王五", "1节"), lesson("美术", "赵六", "1节"),
                          lesson("体育", "钱七", "1节"), lesson("物理", "李四", "1节")}}};
        school.extra.clear();
        school.add("teacherlimit@李四", {"不排:1.4|"});
        if (!roomElsewhere) {
            for (const char* name : {"王五", "赵六", "钱七"}) {
                school.add(std::string("teacherlimit@") + name, {"不排:1.4|"});
            }
        }
        begin();
        put("初一1班", "音乐", {1, 1});
        put("初一1班", "美术", {1, 2}, cellstatus::filled);
        put("初一1班", "体育", {1, 3});
        const auto before = engine.timetable;
        repair->classCompletion(cls("初一1班"));
        if (roomElsewhere) {
            EXPECT_EQ(shown("初一1班", {1, 1}), "物理:1");
            EXPECT_EQ(shown("初一1班", {1, 4}), "音乐:1");
        } else {
            EXPECT_EQ(engine.timetable, before);
        }
    }
}

// ---- Day and day part plan ---------------------------------------------------------------------

TEST_F(RepairTest, DayPlanOfALine) {
    struct Case {
        const char* name;
        const char* morningDays; // 张三's feature
        std::function<void()> setUp;
        const char* course; // of 初一1班
        Repair::DayPlan expected;
    };
    const Case cases[] = {
        {"the course has a lesson that day", "自动",
         [&] {
             put("初一1班", "语文", {1, 6});
         },
         "语文", Repair::DayPlan::Closed},
        {"a full morning for the teacher", "自动",
         [&] {
             for (int p = 1; p <= 4; ++p) {
                 put("初一2班", p % 2 ? "语文" : "数学", {1, p});
             }
         },
         "语文", Repair::DayPlan::Closed},
        {"the teacher's morning only", "自动",
         [&] {
             put("初一2班", "语文", {1, 2});
         },
         "语文", Repair::DayPlan::MorningOnly},
        {"the teacher's afternoon only", "自动",
         [&] {
             put("初一2班", "语文", {1, 5});
         },
         "语文", Repair::DayPlan::AfternoonOnly},
        {"both day parts", "自动",
         [&] {
             put("初一2班", "语文", {1, 2});
             put("初一2班", "数学", {1, 5});
         },
         "语文", Repair::DayPlan::Either},
        {"a free day, mornings automatic", "自动",
         [&] {
             put("初一2班", "语文", {2, 5});
         },
         "语文", Repair::DayPlan::Either},
        // Afternoons on 2 days already = 5 days less 3 morning days: mornings only now.
        {"a free day, afternoons used up", "3 天",
         [&] {
             put("初一2班", "语文", {2, 5});
             put("初一2班", "数学", {3, 6});
         },
         "语文", Repair::DayPlan::MorningOnly},
        {"a free day, afternoons left", "3 天",
         [&] {
             put("初一2班", "语文", {2, 5});
         },
         "语文", Repair::DayPlan::Either},
        {"not a main subject", "自动",
         [&] {
             put("初一2班", "音乐", {1, 2});
         },
         "音乐", Repair::DayPlan::Either},
        {"no teacher", "自动",
         [&] {
             put("初一2班", "语文", {1, 2});
         },
         "体育", Repair::DayPlan::Either},
    };
    for (const Case& c : cases) {
        school.teacher("张三", {{tf::morningDays, c.morningDays}});
        school.plans = {{"初一1班",
                         {lesson("语文", "张三", "5节"), lesson("音乐", "张三", "2节"),
                          lesson("体育", "", "2节")}},
                        {"初一2班",
                         {lesson("语文", "张三", "5节"), lesson("数学", "张三", "5节"),
                          lesson("音乐", "张三", "2节")}}};
        begin();
        c.setUp();
        EXPECT_EQ(repair->dayPlan(cls("初一1班"), line("初一1班", c.course), 1), c.expected)
            << c.name;
    }
}

// ---- The teacher evening self-study pass -------------------------------------------------------

TEST_F(RepairTest, EveningPassPutsBothClassesOnOneEveningInARow) {
    for (const char* week : {"5|0|4|3|2|", "5|0|4|3|3|"}) { // evening periods from 8
        for (std::uint64_t seed : kSeeds) {
            school.week = {week};
            school.plans = {{"初一1班", {lesson("语文", "张三", "5节", {{pf::evening, "1 节"}})}},
                            {"初一2班", {lesson("语文", "张三", "5节", {{pf::evening, "1 节"}})}}};
            begin(seed);
            repair->teacherEveningPass(teacher("张三"));
            const Lines first = positionsOf("初一1班", "语文");
            const Lines second = positionsOf("初一2班", "语文");
            ASSERT_EQ(first.size(), 1u) << week << " seed " << seed;
            ASSERT_EQ(second.size(), 1u) << week << " seed " << seed;
            const Position a = *common::parsePosition(first[0]);
            const Position b = *common::parsePosition(second[0]);
            EXPECT_EQ(a.day, b.day) << week << " seed " << seed;
            EXPECT_EQ(std::abs(a.period - b.period), 1) << week << " seed " << seed;
            EXPECT_GE(std::min(a.period, b.period), 8) << week << " seed " << seed;
        }
    }

    // Without evening periods the pass does nothing.
    school.week = {"5|0|4|3|0|"};
    begin();
    const auto before = engine.timetable;
    repair->teacherEveningPass(teacher("张三"));
    EXPECT_EQ(engine.timetable, before);
}

} // namespace

namespace {

// A half-period line missing one and a half periods gets one whole lesson from completion; the
// half goes in beside its partner, never as a second whole lesson.
TEST_F(RepairTest, ClassCompletionNeverTurnsAHalfPeriodIntoAWholeLesson) {
    school.classes = {"初一1班|正常|7 年级|"};
    school.plans["初一1班"] = {lesson("美术", "张三", "1.5节", {{pf::partner, "音乐"}}),
                               lesson("音乐", "李四", "0.5节", {{pf::partner, "美术"}})};
    begin();
    repair->classCompletion(cls("初一1班"));
    const weekstructure& w = engine.week;
    EXPECT_EQ(engine.countLessons(cls("初一1班"), "美术", 1, w.daycount, w.firstMorning(),
                                  w.lastAfternoon()),
              1.0);
}

} // namespace
