/*
 * Tests the teacher placement pass on small fixture schools. It covers the trial orders of line
 * subsets and period combinations, and the choice of a teacher's candidate lines for a day part.
 * It also covers the day pre-pass that sorts days, and putting and placing lesson groups with
 * exact undo. Most tests edit the school, call begin to build the engine and a TeacherPlacement
 * over the fixture's rules, place some lessons by hand, and then query. The last test runs the
 * afternoon pass and then the morning pass for every teacher and checks the whole timetable.
 */
#include "tabwright/engine/passes/teacher_placement.h"

#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/passes/placement_group.h"
#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace tabwright::engine;
using namespace tabwright::engine::school_fixture;
using common::Position;

namespace {

using Sets = std::vector<std::vector<int>>;

// Groups are compared through their groupText strings.
std::string text(const PlacementGroup& group) { return groupText(group); }

class TeacherPlacementTest : public SchoolTest {
protected:
    // Emplaced by begin once start has built rules; calling begin again rebuilds it over the new
    // rules.
    std::optional<TeacherPlacement> placement;

    void begin() {
        start();
        placement.emplace(*rules);
    }
    CandidateLine lineOf(std::string_view className, std::string_view course) const {
        return {cls(className), line(className, course)};
    }
    GroupItem item(std::string_view className, std::string_view course, Position p) const {
        return {cls(className), line(className, course), p};
    }
    // Lessons of every class in a day part, counted as occupied cells holding a course.
    int lessonsIn(bool morning) const {
        int count = 0;
        // Every class of the timetable is walked, so classes without a plan count too. Each cell
        // is dereferenced unchecked, so every day and period must be present.
        for (int c = 0; c < static_cast<int>(engine.timetable.size()); ++c) {
            for (int d = 1; d <= engine.week.daycount; ++d) {
                for (int p = 1; p <= engine.week.periodcount(); ++p) {
                    const classsheetinfm* cell = engine.cell(c, {d, p});
                    const bool inPart =
                        morning ? engine.week.isMorning(p) : engine.week.isAfternoon(p);
                    count += inPart && cell->occupied() && !cell->course.empty() ? 1 : 0;
                }
            }
        }
        return count;
    }
};

// ---- Orders of subsets and combinations ------------------------------------------------------

TEST(OrderedSubsets, TrialOrderKeepsTheFirstPositionsLongest) {
    struct Case {
        int count;
        int k;
        Sets expected;
    };
    // Members are 1-based ranks. A k larger than count, or a k of zero, gives no subsets.
    const Case cases[] = {
        {3, 2, {{1, 2}, {1, 3}, {2, 3}}},
        {4, 2, {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}},
        // Within a group by the largest member first: {2,5} after {3,4}.
        {5, 2, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {3, 4}, {2, 5}, {3, 5}, {4, 5}}},
        {5,
         3,
         {{1, 2, 3},
          {1, 2, 4},
          {1, 2, 5},
          {1, 3, 4},
          {1, 3, 5},
          {1, 4, 5},
          {2, 3, 4},
          {2, 3, 5},
          {2, 4, 5},
          {3, 4, 5}}},
        {4, 1, {{1}, {2}, {3}, {4}}},
        {2, 3, {}},
        {3, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orderedSubsets(c.count, c.k), c.expected) << c.k << " of " << c.count;
    }
}

TEST(PeriodCombinations, LargestMemberAtItsHighestFirst) {
    struct Case {
        std::vector<int> periods;
        int k;
        Sets expected;
    };
    // Members are real period numbers, not ranks. Combinations are grouped by their largest member
    // from highest down, and within a group by the next member from highest down. Of 2..5 taking 2
    // that gives {4,5},{3,5},{2,5}, then {3,4},{2,4}, then {2,3}. Fewer periods than k give
    // nothing.
    const Case cases[] = {
        {{2, 3, 4, 5}, 2, {{4, 5}, {3, 5}, {2, 5}, {3, 4}, {2, 4}, {2, 3}}},
        {{1, 2, 3, 4, 5},
         3,
         {{3, 4, 5},
          {2, 4, 5},
          {1, 4, 5},
          {2, 3, 5},
          {1, 3, 5},
          {1, 2, 5},
          {2, 3, 4},
          {1, 3, 4},
          {1, 2, 4},
          {1, 2, 3}}},
        {{5, 6, 7}, 1, {{7}, {6}, {5}}},
        {{1, 3, 6}, 3, {{1, 3, 6}}}, // available periods need not be adjacent
        {{1, 2}, 3, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(periodCombinations(c.periods, c.k), c.expected) << c.k;
    }
}

TEST_F(TeacherPlacementTest, LineSetsForNLessons) {
    school.plans = {{"初一1班", {lesson("语文", "张三", "5节")}}};
    begin();
    // Must lines carry class 100 and optional lines class 200, neither a class of the school, so
    // each set can be checked by which list each member came from.
    std::vector<CandidateLine> must;
    std::vector<CandidateLine> optional;
    for (int i = 1; i <= 3; ++i) {
        must.push_back({100, i});
    }
    for (int i = 1; i <= 12; ++i) {
        optional.push_back({200, i});
    }
    // Copies the first n lines; n must not exceed the list's size.
    const auto first = [](const std::vector<CandidateLine>& lines, int n) {
        return std::vector<CandidateLine>(lines.begin(), lines.begin() + n);
    };
    using Set = std::vector<CandidateLine>;

    // More must lines than lessons: every subset of them, in trial order.
    int n = 2;
    // n is passed by reference and lineSets may lower it, so each case resets n and checks it
    // afterwards. Three must lines for two lessons give the three pairs in orderedSubsets(3, 2)
    // order.
    EXPECT_EQ(placement->lineSets(must, {}, n),
              (std::vector<Set>{{must[0], must[1]}, {must[0], must[2]}, {must[1], must[2]}}));
    EXPECT_EQ(n, 2);

    // One must line, eight optional lines, three lessons: the must line with each pair of the
    // optional lines, starting with optional lines 1 and 2.
    n = 3;
    // 28 is C(8, 2). The must line fills one of three lessons, and each pair of the eight optional
    // lines fills the rest, in orderedSubsets(8, 2) order. Members are 1-based indices into
    // optional.
    const auto sets = placement->lineSets(first(must, 1), first(optional, 8), n);
    ASSERT_EQ(sets.size(), 28u);
    const Sets pairs = orderedSubsets(8, 2);
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const Set expected = {must[0], optional[static_cast<std::size_t>(pairs[i][0] - 1)],
                              optional[static_cast<std::size_t>(pairs[i][1] - 1)]};
        EXPECT_EQ(sets[i], expected) << i;
    }
    EXPECT_EQ(sets.front(), (Set{must[0], optional[0], optional[1]}));
    EXPECT_EQ(n, 3);

    // Exactly as many must lines as lessons.
    n = 2;
    // When the must lines fill every lesson, no optional line is used and exactly one set results.
    EXPECT_EQ(placement->lineSets(first(must, 2), first(optional, 4), n),
              (std::vector<Set>{first(must, 2)}));

    // Only the first ten optional lines are drawn from.
    n = 2;
    const auto ten = placement->lineSets(first(must, 1), optional, n);
    ASSERT_EQ(ten.size(), 10u);
    for (std::size_t i = 0; i < ten.size(); ++i) {
        EXPECT_EQ(ten[i], (Set{must[0], optional[i]}));
    }

    // Too few lines: one set of all of them, and n becomes their number.
    n = 3;
    // One must line and one optional line for three lessons: both form the only set, and n drops
    // to 2.
    EXPECT_EQ(placement->lineSets(first(must, 1), first(optional, 1), n),
              (std::vector<Set>{{must[0], optional[0]}}));
    EXPECT_EQ(n, 2);
    n = 2;
    // Two optional lines and no must lines for two lessons give one set, and n stays 2.
    EXPECT_EQ(placement->lineSets({}, first(optional, 2), n),
              (std::vector<Set>{first(optional, 2)}));
    EXPECT_EQ(n, 2);
}

TEST_F(TeacherPlacementTest, MorningCombinationsOfSpreadAndContinuousTeachers) {
    // Five morning periods 1 to 5 here, as the combinations below use.
    school.week = {"5|0|5|3|0|"};
    // 张三 asks for "较分散", while 李四 keeps the default "较连续" of field 3.
    school.teacher("张三", {{tf::spread, "较分散"}});
    school.plans = {{"初一1班", {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节")}}};
    begin();
    const Sets all = periodCombinations({1, 2, 3, 4, 5}, 3);
    // Neither teaches a main subject "尽量早些": combinations ending at the last morning period
    // go first within each half.
    EXPECT_EQ(placement->orderCombinations(all, 1, teacher("张三"), DayPart::Morning),
              (Sets{{2, 4, 5},
                    {2, 3, 5},
                    {1, 3, 4},
                    {1, 2, 4}, // a spread teacher tries 1,2,4 ...
                    {3, 4, 5},
                    {1, 4, 5},
                    {1, 3, 5},
                    {1, 2, 5},
                    {2, 3, 4},
                    {1, 2, 3}})); // ... long before 1,2,3
    // The continuous teacher gets the three runs of adjacent periods first, latest first (3-4-5,
    // 2-3-4, 1-2-3), then the others.
    EXPECT_EQ(placement->orderCombinations(all, 1, teacher("李四"), DayPart::Morning),
              (Sets{{3, 4, 5},
                    {2, 3, 4},
                    {1, 2, 3},
                    {2, 4, 5},
                    {1, 4, 5},
                    {2, 3, 5},
                    {1, 3, 5},
                    {1, 2, 5},
                    {1, 3, 4},
                    {1, 2, 4}}));
    // Four lessons: two adjacent pairs with a gap between them first.
    const Sets four = placement->orderCombinations(periodCombinations({1, 2, 3, 4, 5}, 4), 1,
                                                   teacher("李四"), DayPart::Morning);
    ASSERT_FALSE(four.empty());
    EXPECT_EQ(four.front(), (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(TeacherPlacementTest, MorningFirstPeriodsAreSharedFairly) {
    // 张三 teaches 语文, a main subject "尽量早些": its fair share of first periods is 5 (one such
    // line in 初一1班); 初一2班 has no such line and adds nothing to the share.
    school.courses[0] = "语文|自动|尽量早些|是|不是|正常|无所谓||";
    school.plans = {{"初一1班", {lesson("语文", "张三", "6节")}},
                    {"初一2班", {lesson("数学", "张三", "5节")}}};
    // Once 5 first periods are in use, each group puts its combinations with period 1 last. The
    // adjacent pairs become 2-3, 3-4, 1-2 and the others 2-4, 1-4, 1-3. With 4 in use the order is
    // still the fair one.
    const Sets fair = {{1, 2}, {2, 3}, {3, 4}, {1, 4}, {1, 3}, {2, 4}};
    const Sets used = {{2, 3}, {3, 4}, {1, 2}, {2, 4}, {1, 4}, {1, 3}};
    for (const auto& [firstPeriods, expected] :
         {std::pair{0, fair}, std::pair{4, fair}, std::pair{5, used}}) {
        begin();
        // begin runs for each case, so the first periods placed for one case are gone before the
        // next.
        for (int d = 1; d <= firstPeriods; ++d) {
            put("初一1班", "语文", {d, 1});
        }
        EXPECT_EQ(placement->orderCombinations(periodCombinations({1, 2, 3, 4}, 2), 1,
                                               teacher("张三"), DayPart::Morning),
                  expected)
            << firstPeriods << " first periods";
    }
}

TEST_F(TeacherPlacementTest, AfternoonCombinationsShareFirstAndLastPeriods) {
    school.week = {"5|0|4|4|0|"}; // afternoon periods 5-8
    struct Case {
        const char* morningDays;
        int firstAfternoons; // days on which the teacher has the first afternoon period
        int lastAfternoons;
        int k;
        Sets expected;
    };
    // Each row gives the morning-days setting, the days already holding period 5, the days holding
    // period 8, the lesson count and the expected order. Three days with period 5 move 6-7-8 ahead
    // of 5-6-7. Three days with period 8 put 5-6 at the head of the pairs. Under "3 天", 5-6 moves
    // up to second, but one day already holding period 5 restores the default order.
    const Case cases[] = {
        {"自动", 0, 0, 2, {{7, 8}, {6, 7}, {5, 6}, {6, 8}, {5, 8}, {5, 7}}},
        {"自动", 0, 0, 3, {{5, 6, 7}, {6, 7, 8}, {5, 7, 8}, {5, 6, 8}}},
        {"自动", 3, 0, 3, {{6, 7, 8}, {5, 6, 7}, {5, 7, 8}, {5, 6, 8}}},
        {"自动", 0, 3, 2, {{5, 6}, {7, 8}, {6, 7}, {5, 8}, {5, 7}, {6, 8}}},
        {"3 天", 0, 0, 2, {{7, 8}, {5, 6}, {6, 7}, {6, 8}, {5, 8}, {5, 7}}},
        {"3 天", 1, 0, 2, {{7, 8}, {6, 7}, {5, 6}, {6, 8}, {5, 8}, {5, 7}}},
        {"3 天", 0, 0, 4, {{5, 6, 7, 8}}},
    };
    for (const Case& c : cases) {
        // The teacher line is rebuilt from defaults per case, so only the morning-days field
        // differs between cases.
        school.teacher("赵六", {{tf::morningDays, c.morningDays}});
        school.plans = {{"初一1班", {lesson("音乐", "赵六", "8节")}}};
        begin();
        // Lessons go at period 5 on days 1..n and at period 8 on the days below; eight weekly
        // lessons leave room for both.
        for (int d = 1; d <= c.firstAfternoons; ++d) {
            put("初一1班", "音乐", {d, 5});
        }
        for (int d = 1; d <= c.lastAfternoons; ++d) {
            put("初一1班", "音乐", {d, 8});
        }
        EXPECT_EQ(placement->orderCombinations(periodCombinations({5, 6, 7, 8}, c.k), 1,
                                               teacher("赵六"), DayPart::Afternoon),
                  c.expected)
            << c.morningDays << " P1=" << c.firstAfternoons << " P2=" << c.lastAfternoons
            << " k=" << c.k;
    }
}

// ---- Teacher loads: lessons a day, assignment order, candidate lines --------------------------

TEST_F(TeacherPlacementTest, LessonsWantedADay) {
    // 张三 has 12 lessons in all. Evenly over 5 days, the 2.4 of 12 / 5 comes out as 3 a day. Under
    // "3 天" it is 12 / 3 = 4, and under "2 天" 12 / 2 = 6.
    for (const auto& [concentrate, wanted] :
         {std::pair{"较均匀", 3}, std::pair{"3 天", 4}, std::pair{"2 天", 6}}) {
        school.teacher("张三", {{tf::concentrate, concentrate}});
        school.plans = {{"初一1班", {lesson("语文", "张三", "6节")}},
                        {"初一2班", {lesson("语文", "张三", "6节")}}};
        begin();
        EXPECT_EQ(placement->lessonsWanted(teacher("张三")), wanted) << concentrate;
    }
}

TEST_F(TeacherPlacementTest, AssignmentOrderRotatesThenSortsByRatio) {
    school.plans = {{"初一1班", {lesson("语文", "张三", "6节")}},
                    {"初一2班", {lesson("英语", "张三", "6节")}},
                    {"初一3班", {lesson("物理", "张三", "6节")}}};
    begin();
    // The teacher's assignments in plan order; the test sets remaining directly instead of placing
    // lessons.
    auto& assignments =
        engine.teacherloadtable[static_cast<std::size_t>(teacher("张三"))].assignments;
    const CandidateLine chinese = lineOf("初一1班", "语文");
    const CandidateLine english = lineOf("初一2班", "英语");
    const CandidateLine physics = lineOf("初一3班", "物理");
    EXPECT_EQ(placement->assignmentOrder(teacher("张三")),
              (std::vector<CandidateLine>{chinese, english, physics}));
    // Two lessons of the first line placed: the rotation starts at assignment 3, and the line
    // least needed goes last.
    assignments[0].remaining = 4;
    EXPECT_EQ(placement->assignmentOrder(teacher("张三")),
              (std::vector<CandidateLine>{physics, english, chinese}));
    // A line with nothing remaining drops out of the order altogether.
    assignments[1].remaining = 0;
    EXPECT_EQ(placement->assignmentOrder(teacher("张三")),
              (std::vector<CandidateLine>{physics, chinese}));
    for (auto& a : assignments) {
        a.remaining = 0;
    }
    EXPECT_TRUE(placement->assignmentOrder(teacher("张三")).empty());
}

TEST_F(TeacherPlacementTest, CandidateLinesOfADay) {
    school.plans = {
        {"初一1班", {lesson("语文", "张三", "5节"), lesson("数学", "张三", "5节")}},
        {"初一2班",
         {lesson("英语", "张三", "3节"),
          lesson("体育", "张三", "7节",
                 {{pf::linkCount, "2次连课"}, {pf::linkLength, "2节连上"}})}},
        {"初一3班",
         {lesson("物理", "张三", "5节"),
          lesson("音乐", "张三", "6节",
                 {{pf::linkCount, "2次连课"}, {pf::linkLength, "2节连上"}})}},
    };
    // The quota group covers 初一1班 and gives 数学 one lesson on day 1. 张三 may not teach at 1.6, which
    // is why that day's afternoon periods come out as 5 and 7.
    school.add("keshifenpeizhu", {"组一|初一1班,|"});
    school.add("keshifenpei@组一", {"数学@1:1 节&自动|@"});
    school.add("teacherlimit@张三", {"不排:1.6|"});
    begin();
    put("初一1班", "数学", {1, 2}); // a morning lesson of the line with a quota that day
    put("初一3班", "物理", {1, 3}); // a line with a lesson that day is no candidate
    const CandidateLine chinese = lineOf("初一1班", "语文");
    const CandidateLine math = lineOf("初一1班", "数学");
    const CandidateLine english = lineOf("初一2班", "英语");
    const CandidateLine sport = lineOf("初一2班", "体育"); // 7 >= 2 x 2 + 5 - 2: nearly daily
    const CandidateLine music = lineOf("初一3班", "音乐"); // 6 < 7: optional
    using List = std::vector<CandidateLine>;

    const DayCandidates afternoon =
        placement->candidateLines(teacher("张三"), DayPart::Afternoon, 1);
    EXPECT_EQ(afternoon.periods, (std::vector<int>{5, 7}));
    // 物理 appears in neither list, and 数学 stays a must line in the afternoon although its day-1
    // lesson is already placed.
    EXPECT_EQ(afternoon.must, (List{chinese, math, sport}));
    EXPECT_EQ(afternoon.optional, (List{english, music}));

    const DayCandidates morning = placement->candidateLines(teacher("张三"), DayPart::Morning, 1);
    EXPECT_EQ(morning.periods, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(morning.must, (List{chinese, sport})); // 数学 has its quota's lesson this morning
    EXPECT_EQ(morning.optional, (List{english, music}));
}

TEST_F(TeacherPlacementTest, AQuotaOfZeroKeepsTheLineOffThatDay) {
    school.plans = {{"初一1班", {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节")}}};
    school.add("keshifenpeizhu", {"组一|初一1班,|"});
    // The quota gives 语文 zero lessons on day 3.
    school.add("keshifenpei@组一", {"语文@3:0 节&自动|@"});
    begin();
    const CandidateLine chinese = lineOf("初一1班", "语文");
    for (int d = 1; d <= 5; ++d) {
        for (DayPart part : {DayPart::Morning, DayPart::Afternoon}) {
            // Both day parts of every day are checked: off day 3 the line is in the must list or
            // the optional list, and on day 3 in neither.
            const DayCandidates candidates = placement->candidateLines(teacher("张三"), part, d);
            const bool listed =
                std::count(candidates.must.begin(), candidates.must.end(), chinese) +
                    std::count(candidates.optional.begin(), candidates.optional.end(), chinese) >
                0;
            EXPECT_EQ(listed, d != 3) << "day " << d;
        }
    }
    // A real run of the pre-pass and both teacher passes places some 语文 lessons, and none of them
    // on day 3.
    placement->dayPrePass();
    placement->teacherLessonPass(teacher("张三"), DayPart::Afternoon);
    placement->teacherLessonPass(teacher("张三"), DayPart::Morning);
    EXPECT_FALSE(positionsOf("初一1班", "语文").empty());
    for (const std::string& p : positionsOf("初一1班", "语文")) {
        EXPECT_FALSE(p.starts_with("3.")) << p;
    }
}

// ---- Day pre-pass and the afternoon pass's days ---------------------------------------------

TEST_F(TeacherPlacementTest, DayPrePassSortsDaysIntoAfternoonAndOpenDays) {
    // "星期二" in the afternoon-days field makes day 2 an afternoon day.
    school.teacher("张三", {{tf::afternoonDays, "星期二"}});
    school.plans = {{"初一1班", {lesson("语文", "张三", "6节")}},
                    {"初一2班", {lesson("英语", "张三", "4节")}}};
    // Friday: 语文 is morning only by its quota, so 英语's afternoon quota is not looked at.
    school.add("keshifenpeizhu", {"组一|初一1班,|", "组二|初一2班,|"});
    school.add("keshifenpei@组一", {"语文@5:1 节&上午|@"});
    school.add("keshifenpei@组二", {"英语@5:1 节&下午|@"});
    begin();
    put("初一1班", "语文", {3, 2}); // a morning lesson: Wednesday is no open day
    put("初一2班", "英语", {4, 5}); // an afternoon lesson: Thursday is an afternoon day
    placement->dayPrePass();
    const teacherrenkeinfm& load =
        engine.teacherloadtable[static_cast<std::size_t>(teacher("张三"))];
    // Day 2 comes from the teacher line, and day 4 from its placed afternoon lesson. Day 3 has a
    // morning lesson, and day 5 falls in neither list because of 语文's morning quota, which leaves
    // only day 1 open.
    EXPECT_EQ(load.afternoonDayList, (std::vector<int>{2, 4}));
    EXPECT_EQ(load.openDayList, (std::vector<int>{1}));
}

TEST_F(TeacherPlacementTest, AfternoonPassWorksOnTheDesignatedAfternoonFirst) {
    // With four mornings the teacher has one afternoon: the first day worked on.
    school.teacher("张三", {{tf::afternoonDays, "星期二"}, {tf::morningDays, "4 天"}});
    school.plans = {{"初一1班", {lesson("语文", "张三", "6节")}}};
    begin();
    placement->dayPrePass();
    // The named afternoon day heads the list the afternoon pass works through.
    EXPECT_EQ(
        engine.teacherloadtable[static_cast<std::size_t>(teacher("张三"))].afternoonDayList.front(),
        2);
    // Only the afternoon pass runs, so exactly one 语文 lesson is placed, on day 2 and in an
    // afternoon period.
    placement->teacherLessonPass(teacher("张三"), DayPart::Afternoon);
    const Lines placed = positionsOf("初一1班", "语文");
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_TRUE(placed[0].starts_with("2.")) << placed[0];
    EXPECT_TRUE(engine.week.isAfternoon(common::parsePosition(placed[0])->period)) << placed[0];
}

TEST_F(TeacherPlacementTest, MorningsEveryDayLeaveTheAfternoonPassIdle) {
    for (const auto& [morningDays, idle] : {std::pair{"5 天", true}, std::pair{"4 天", false}}) {
        school.teacher("张三", {{tf::morningDays, morningDays}});
        school.plans = {{"初一1班", {lesson("语文", "张三", "6节")}}};
        begin();
        placement->dayPrePass();
        // The whole timetable is copied and compared after the pass. With mornings on all five
        // days nothing changes; with four days something is placed.
        const auto before = engine.timetable;
        placement->teacherLessonPass(teacher("张三"), DayPart::Afternoon);
        EXPECT_EQ(engine.timetable == before, idle) << morningDays;
    }
}

// ---- Putting lessons and placing groups -----------------------------------------------------

TEST_F(TeacherPlacementTest, PutLessonJoinsOnlyAnOpenSecondHalf) {
    // 音乐 and 美术 are half-period partners. 体育 is a half-period line with no partner, taught by 王五
    // like 音乐.
    school.plans = {{"初一1班",
                     {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节"),
                      lesson("音乐", "王五", "0.5节", {{pf::partner, "美术"}}),
                      lesson("美术", "赵六", "0.5节", {{pf::partner, "音乐"}}),
                      lesson("体育", "王五", "0.5节")}}};
    begin();
    const Position p{1, 2};
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* course;
        bool joins;
    };
    // Each case gives a setup, the course tried at 1.2, and whether putLesson succeeds. Only an
    // empty cell, or a cell holding a half lesson with its second half open, takes the line,
    // whatever that cell's status.
    const Case cases[] = {
        {"empty cell", [] {}, "语文", true},
        {"whole lesson", [&] { put("初一1班", "语文", p); }, "数学", false},
        {"half lesson placed", [&] { put("初一1班", "音乐", p); }, "美术", true},
        {"half lesson filled", [&] { put("初一1班", "音乐", p, cellstatus::filled); }, "美术",
         true},
        {"half lesson fixed", [&] { put("初一1班", "音乐", p, cellstatus::fixed); }, "美术", true},
        {"blocked", [&] { block("初一1班", p); }, "美术", false},
        {"already split", [&] { putSplit("初一1班", "音乐", "体育", p); }, "美术", false},
        {"first half a whole lesson", [&] { put("初一1班", "语文", p); }, "美术", false},
        {"same course", [&] { put("初一1班", "音乐", p); }, "音乐", false},
    };
    for (const Case& c : cases) {
        // The class is cleared before each case, so every setup starts from empty cells.
        engine.clearClass(cls("初一1班"));
        c.setUp();
        const classsheetinfm before = at("初一1班", p);
        // CellUndo records what putLesson changes. In every case, refused or not, undo must
        // restore the exact cell.
        CellUndo undo(engine);
        EXPECT_EQ(putLesson(engine, undo, cls("初一1班"), line("初一1班", c.course), p), c.joins)
            << c.name;
        const classsheetinfm& after = at("初一1班", p);
        if (!c.joins) {
            EXPECT_EQ(after, before) << c.name;
        } else if (before.occupied()) {
            EXPECT_EQ(after.status, before.status) << c.name; // the cell keeps its status
            EXPECT_EQ(after.course, before.course) << c.name;
            EXPECT_EQ(after.secondCourse, c.course) << c.name;
            // 赵六 teaches 美术, the only course that any joining case adds as second half.
            EXPECT_EQ(after.secondTeacher, "赵六") << c.name;
        } else {
            EXPECT_EQ(after.status, cellstatus::placed) << c.name;
            EXPECT_EQ(after.course, c.course) << c.name;
            // A newly filled cell records its own position as "day.period" text.
            EXPECT_EQ(after.position, "1.2") << c.name;
        }
        undo.undo();
        EXPECT_EQ(at("初一1班", p), before) << c.name;
    }
}

TEST_F(TeacherPlacementTest, PlaceGroupIsAllOrNothingWithExactUndo) {
    school.plans = {
        {"初一1班",
         {lesson("语文", "张三", "5节"), lesson("音乐", "李四", "0.5节", {{pf::partner, "美术"}}),
          lesson("美术", "王五", "0.5节", {{pf::partner, "音乐"}})}},
        {"初一2班", {lesson("语文", "张三", "5节"), lesson("数学", "赵六", "5节")}},
    };
    begin();
    // 音乐 fixed at 1.3 lets 美术 join as its second half. 数学 at 4.4 holds the cell that the
    // occupied-cell case runs into.
    put("初一1班", "音乐", {1, 3}, cellstatus::fixed);
    put("初一2班", "数学", {4, 4});
    // A whole copy of the timetable, compared after each refused or tried-only placement.
    const auto before = engine.timetable;

    // The last lesson finds 张三 busy: the second half and the first lesson are taken back.
    const PlacementGroup refused = {item("初一1班", "美术", {1, 3}),
                                    item("初一1班", "语文", {1, 2}),
                                    item("初一2班", "语文", {1, 2})};
    // With the last argument true a placed group stays, and false only tries it. Refused, the
    // group leaves every cell as it was.
    EXPECT_FALSE(placeGroup(*rules, refused, true));
    EXPECT_EQ(engine.timetable, before);

    // A whole lesson on an occupied cell, and an item without a class, fail the same way.
    EXPECT_FALSE(placeGroup(
        *rules, {item("初一1班", "语文", {2, 2}), item("初一2班", "语文", {4, 4})}, true));
    EXPECT_EQ(engine.timetable, before);
    EXPECT_FALSE(placeGroup(*rules, {item("初一1班", "语文", {2, 2}), {-1, 0, {2, 3}}}, true));
    EXPECT_EQ(engine.timetable, before);

    // Only tried: allowed, and nothing stays.
    const PlacementGroup good = {item("初一1班", "美术", {1, 3}), item("初一1班", "语文", {1, 2}),
                                 item("初一2班", "数学", {1, 2})};
    EXPECT_TRUE(placeGroup(*rules, good, false));
    EXPECT_EQ(engine.timetable, before);

    // Placed for real, the joined second half keeps the fixed status of the cell it shares, while
    // the whole lessons come out placed.
    EXPECT_TRUE(placeGroup(*rules, good, true));
    const classsheetinfm& shared = at("初一1班", {1, 3});
    EXPECT_EQ(shared.status, cellstatus::fixed);
    EXPECT_EQ(shared.course, "音乐");
    EXPECT_EQ(shared.secondCourse, "美术");
    EXPECT_EQ(at("初一1班", {1, 2}).status, cellstatus::placed);
    EXPECT_EQ(at("初一1班", {1, 2}).course, "语文");
    EXPECT_EQ(at("初一2班", {1, 2}).course, "数学");
}

TEST_F(TeacherPlacementTest, CompanionsAreMergedClassesAndTheOtherHalf) {
    school.plans = {{"初一1班",
                     {lesson("数学", "李四", "5节", {{pf::merged, "初一2班,"}}),
                      lesson("音乐", "王五", "0.5节", {{pf::partner, "美术"}}),
                      lesson("美术", "赵六", "0.5节", {{pf::partner, "音乐"}}),
                      lesson("体育", "王五", "0.5节"), lesson("物理", "赵六", "0.5节")}},
                    {"初一2班", {lesson("数学", "李四", "5节")}}};
    begin();
    const auto companions = [&](const PlacementGroup& group) {
        return text(withCompanions(engine, group));
    };
    // 初一1班's merged line brings 初一2班's 数学 to the same position, although only 初一1班's line names
    // the merge.
    EXPECT_EQ(companions({item("初一1班", "数学", {1, 6})}),
              text({item("初一1班", "数学", {1, 6}), item("初一2班", "数学", {1, 6})}));
    EXPECT_EQ(companions({item("初一1班", "音乐", {1, 4})}),
              text({item("初一1班", "音乐", {1, 4}), item("初一1班", "美术", {1, 4})}));
    // Without a partner: the first other half-period line whose shared period is still open.
    EXPECT_EQ(companions({item("初一1班", "体育", {1, 5})}),
              text({item("初一1班", "体育", {1, 5}), item("初一1班", "音乐", {1, 5})}));

    // The pair goes into one cell, the second half joining the first.
    ASSERT_TRUE(
        placeGroup(*rules, withCompanions(engine, {item("初一1班", "音乐", {2, 2})}), true));
    EXPECT_EQ(at("初一1班", {2, 2}).course, "音乐");
    EXPECT_EQ(at("初一1班", {2, 2}).secondCourse, "美术");
    // Their shared period is placed now: 音乐 goes alone, 体育 takes 物理.
    EXPECT_EQ(companions({item("初一1班", "音乐", {1, 4})}),
              text({item("初一1班", "音乐", {1, 4})}));
    EXPECT_EQ(companions({item("初一1班", "体育", {1, 5})}),
              text({item("初一1班", "体育", {1, 5}), item("初一1班", "物理", {1, 5})}));
}

TEST_F(TeacherPlacementTest, ReassignPrefersTheCourseRarestAtEachPeriod) {
    school.plans = {{"初一1班", {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节")}},
                    {"初一2班", {lesson("数学", "李四", "5节"), lesson("英语", "王五", "5节")}}};
    begin();
    // 语文 at period 1 on days 2 and 3 makes it the commoner first-period course of 初一1班.
    put("初一1班", "语文", {2, 1});
    put("初一1班", "语文", {3, 1});
    // 语文 is often first: the first period goes to 数学 first.
    EXPECT_EQ(
        placement->reassign({item("初一1班", "语文", {1, 1}), item("初一1班", "数学", {1, 2})}),
        (std::vector<PlacementGroup>{
            {item("初一1班", "数学", {1, 1}), item("初一1班", "语文", {1, 2})},
            {item("初一1班", "语文", {1, 1}), item("初一1班", "数学", {1, 2})}}));
    // An arrangement onto an occupied cell is dropped.
    put("初一2班", "英语", {1, 3});
    // Swapping would put 初一2班's 数学 at 1.3, which 英语 already holds, so only the given arrangement
    // remains.
    EXPECT_EQ(
        placement->reassign({item("初一1班", "语文", {1, 3}), item("初一2班", "数学", {1, 4})}),
        (std::vector<PlacementGroup>{
            {item("初一1班", "语文", {1, 3}), item("初一2班", "数学", {1, 4})}}));
}

// A line repeated in a group must still be tried in every arrangement over the positions. The
// arrangements are drawn from the repeated line's first order onwards only, so here the one
// arrangement with free cells (语文, 语文, 数学) is never offered and the group gets nothing.
TEST_F(TeacherPlacementTest, ReassignWithARepeatedLineOffersEveryArrangement) {
    school.plans = {{"初一1班", {lesson("语文", "张三", "5节")}},
                    {"初一2班", {lesson("数学", "张三", "5节"), lesson("英语", "王五", "5节")}}};
    begin();
    put("初一2班", "英语", {1, 5});
    put("初一2班", "英语", {1, 6});
    const PlacementGroup group = {item("初一1班", "语文", {1, 5}), item("初一2班", "数学", {1, 6}),
                                  item("初一1班", "语文", {1, 7})};
    std::vector<std::string> offered;
    for (const PlacementGroup& g : placement->reassign(group)) {
        offered.push_back(text(g));
    }
    const std::string onlyFree =
        text({item("初一1班", "语文", {1, 5}), item("初一1班", "语文", {1, 6}),
              item("初一2班", "数学", {1, 7})});
    EXPECT_EQ(offered, std::vector<std::string>{onlyFree});
}

// Merged classes name each other. A set holding the merged lesson of both classes keeps one of
// them and gives the other its lesson as a companion; dropping both leaves nothing to place, and
// a main teacher of a merged course never gets an afternoon lesson.
TEST_F(TeacherPlacementTest, AMergedLessonInBothClassesIsPlacedOnceTogether) {
    school.plans = {{"初一1班", {lesson("数学", "李四", "5节", {{pf::merged, "初一2班,"}})}},
                    {"初一2班", {lesson("数学", "李四", "5节")}}};
    begin();
    const CandidateLine first = lineOf("初一1班", "数学");
    const CandidateLine second = lineOf("初一2班", "数学");
    // Both merged lines tried together on the day-1 afternoon periods 5 to 7 yield one lesson, at
    // the same position in both classes.
    EXPECT_TRUE(
        placement->tryLineSet({first, second}, 1, teacher("李四"), DayPart::Afternoon, {5, 6, 7}));
    EXPECT_EQ(positionsOf("初一1班", "数学").size(), 1u);
    EXPECT_EQ(positionsOf("初一1班", "数学"), positionsOf("初一2班", "数学"));

    // begin rebuilds everything, so this part starts from an empty timetable.
    begin();
    placement->dayPrePass();
    placement->teacherLessonPass(teacher("李四"), DayPart::Afternoon);
    EXPECT_FALSE(positionsOf("初一1班", "数学").empty());
    EXPECT_EQ(positionsOf("初一1班", "数学"), positionsOf("初一2班", "数学"));
}

// ---- A whole run of the teacher passes ------------------------------------------------------

TEST_F(TeacherPlacementTest, TeacherPassesKeepEveryRule) {
    school.plans = {
        {"初一1班",
         {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节"),
          lesson("英语", "王五", "4节"), lesson("音乐", "赵六", "2节"),
          lesson("美术", "赵六", "2节")}},
        {"初一2班",
         {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节"),
          lesson("英语", "王五", "4节"), lesson("体育", "赵六", "3节")}},
        {"初一3班", {lesson("物理", "王五", "3节"), lesson("体育", "赵六", "2节")}},
    };
    // 初一1班 may not have lessons at 1.5 and 3.1, and 李四 may not teach at 2.5 to 2.7.
    school.add("classlimit@初一1班", {"不排:1.5|不排:3.1|"});
    school.add("teacherlimit@李四", {"不排:2.5|不排:2.6|不排:2.7|"});
    begin();
    // Class restrictions are applied to classes 0 to 2 over periods 1..periodcount before any
    // pass; the blocked cells they leave are checked below.
    applyClassRestrictions(engine, school.build(), {0, 1, 2}, 1, engine.week.periodcount(), true);
    placement->dayPrePass();
    const int teachers = static_cast<int>(engine.teachertable.size());
    for (int t = 0; t < teachers; ++t) {
        // Every teacher's afternoon pass runs before any morning pass.
        placement->teacherLessonPass(t, DayPart::Afternoon);
    }
    const int afternoons = lessonsIn(false);
    EXPECT_GT(afternoons, 0);
    for (int t = 0; t < teachers; ++t) {
        const teacherrenkeinfm& load = engine.teacherloadtable[static_cast<std::size_t>(t)];
        int days = 0;
        for (int d = 1; d <= 5; ++d) {
            days += placement->lessonsIn(t, d, DayPart::Afternoon) > 0 ? 1 : 0;
        }
        // A negative morningDays is not checked. Otherwise a teacher with m morning days has
        // afternoon lessons on at most 5 - m days.
        if (load.morningDays >= 0) {
            EXPECT_LE(days, 5 - load.morningDays) << load.name;
        }
    }
    for (int t = 0; t < teachers; ++t) {
        placement->teacherLessonPass(t, DayPart::Morning);
    }
    EXPECT_GT(lessonsIn(true), 0);

    // At each position, blocked cells hold no course, and every occupied cell is placed and
    // records its own position. No teacher appears in two classes there, since a failed insert
    // into busy means a repeat.
    for (int d = 1; d <= 5; ++d) {
        for (int p = 1; p <= engine.week.periodcount(); ++p) {
            std::set<std::string> busy;
            for (int c = 0; c < 3; ++c) {
                const classsheetinfm& cell = *engine.cell(c, {d, p});
                if (cell.status == cellstatus::blocked) {
                    EXPECT_TRUE(cell.course.empty()) << c << " " << d << "." << p;
                    continue;
                }
                if (!cell.occupied()) {
                    continue;
                }
                EXPECT_EQ(cell.status, cellstatus::placed);
                EXPECT_EQ(cell.position, common::positionText(d, p));
                EXPECT_TRUE(busy.insert(cell.teacher).second)
                    << cell.teacher << " twice at " << d << "." << p;
            }
        }
    }
    EXPECT_EQ(at("初一1班", {1, 5}).status, cellstatus::blocked);
    EXPECT_EQ(at("初一1班", {3, 1}).status, cellstatus::blocked);
    for (int c = 0; c < 3; ++c) {
        // No line has more first-course positions than its weekly count.
        for (const classplaninfm& l : engine.classplantable[static_cast<std::size_t>(c)].lines) {
            EXPECT_LE(
                positionsOf(engine.classtable[static_cast<std::size_t>(c)].name, l.course).size(),
                static_cast<std::size_t>(l.weekly))
                << c << " " << l.course;
        }
    }
    for (int p = 5; p <= 7; ++p) { // the teacher's own "不排" positions
        for (int c = 0; c < 3; ++c) {
            EXPECT_NE(engine.cell(c, {2, p})->teacher, "李四") << "2." << p;
        }
    }
}

} // namespace
