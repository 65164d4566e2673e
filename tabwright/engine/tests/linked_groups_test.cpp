/*
 * Checks the linked-group passes. readLinkedGroups turns the "guanlian" entries into groups of
 * member classes sharing a course, and applyLinkedFixedPositions writes each group's fixed items
 * into its members' timetables. scheduleLinkedGroups then places the remaining lessons at
 * identical positions in all members and reports a failed group through dialogs. The fixture
 * collects group names and member lines, writes the group list only in begin(), and schedule()
 * applies fixed items before scheduling, as a run does. isEarlyPosition, which sorts periods into
 * early and not early, is covered too.
 */
#include "tabwright/engine/passes/linked_groups.h"

#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace tabwright::engine;
using namespace tabwright::engine::school_fixture;
using common::Position;

namespace {

// Text of the failure dialog; the last test expects the failing group's name in angle brackets
// before it.
const std::string kFailure = "关联组未能排设成功，请仔细检查关联组自身是否存在冲突！";

// A member line of a linked group: class, course, the group's periods, teacher, venue, block.
std::string member(const std::string& className, const std::string& course,
                   const std::string& periods = "3", const std::string& block = "不连排") {
    // The teacher and venue fields are left empty.
    return className + "|" + course + "|" + periods + "|||" + block + "|";
}

class LinkedGroupsTest : public SchoolTest {
protected:
    // 赵六 teaches 数学 in both 初一1班 and 初一2班, while 初一3班 has only 英语.
    LinkedGroupsTest() {
        school.plans = {
            {"初一1班", {lesson("英语", "张三", "3节"), lesson("数学", "赵六", "5节")}},
            {"初一2班", {lesson("英语", "李四", "3节"), lesson("数学", "赵六", "5节")}},
            {"初一3班", {lesson("英语", "王五", "3节")}},
        };
    }

    // Names are kept in call order; the tests expect readLinkedGroups to return groups in that
    // order.
    void group(const std::string& name, const Lines& members) {
        names.push_back(name);
        school.add("guanlianplan@" + name, members);
    }
    void fixed(const Lines& lines) { school.add("guanlianyupai", lines); }

    // The group list is written once here, so every group() call must come before begin().
    void begin() {
        school.add("guanlian", names);
        start();
    }
    // Reads the groups afresh from the built school on each call.
    std::vector<LinkedGroup> groups() { return readLinkedGroups(engine, school.build()); }

    // Fixed positions first, then the rest of every group, as a run does.
    void schedule(std::uint64_t seed) {
        const std::vector<LinkedGroup> read = groups();
        // Passing false keeps any lesson already in a fixed item's cell, as
        // FixedPositionsReplaceALessonOnlyWhenAsked shows.
        applyLinkedFixedPositions(engine, read, false);
        common::RandomSource random(seed);
        scheduleLinkedGroups(*rules, read, random, dialogs);
    }

    // Every listed class holds the course at the same positions, all fixed; the positions.
    Lines inParallel(const Lines& classes, const std::string& course) {
        const Lines positions = positionsOf(classes.front(), course);
        for (const std::string& c : classes) {
            EXPECT_EQ(positionsOf(c, course), positions) << c;
            for (const std::string& p : positionsOf(c, course)) {
                EXPECT_EQ(at(c, *common::parsePosition(p)).status, cellstatus::fixed)
                    << c << " " << p;
            }
        }
        return positions;
    }

    Lines names;
};

// Both helpers dereference the parse result, so they take only well-formed positions such as
// "3.4".
int dayOf(const std::string& position) { return common::parsePosition(position)->day; }
int periodOf(const std::string& position) { return common::parsePosition(position)->period; }

TEST_F(LinkedGroupsTest, ReadsMembersAndTheGroupsOwnFixedItems) {
    // Replacing the plan leaves 初一3班's member line naming a course outside its plan.
    school.plans["初一3班"] = {lesson("物理", "王五", "3节")}; // no 英语 in its plan
    group("英语", {member("初一1班", "英语"), member("初一2班", "英语"), member("初一3班", "英语"),
                   member("初二9班", "英语")});
    group("英语2", {member("初一1班", "数学", "2", "2 节连排")});
    fixed({"英语2:1.2|英语:2.3|英语2:3.4|", "英语:坏|英语:6.1|"}); // day 6 is the staging row
    begin();
    const std::vector<LinkedGroup> read = groups();
    ASSERT_EQ(read.size(), 2u);
    const LinkedGroup& english = read[0];
    EXPECT_EQ(english.name, "英语");
    EXPECT_EQ(english.periods, 3);
    EXPECT_EQ(english.blockLength, -1);
    ASSERT_EQ(english.members.size(), 2u); // 初一3班 lacks the course, 初二9班 does not exist
    EXPECT_EQ(english.members[0].classIndex, cls("初一1班"));
    EXPECT_EQ(english.members[1].classIndex, cls("初一2班"));
    // "英语" takes none of "英语2"'s items; an unreadable item still counts.
    EXPECT_EQ(english.fixedPositions.size(), 3u);
    EXPECT_EQ(english.fixedPositions.front(), (Position{2, 3}));
    EXPECT_EQ(read[1].blockLength, 2);
    EXPECT_EQ(read[1].fixedPositions, (std::vector<Position>{{1, 2}, {3, 4}}));

    // Applying puts 英语 at 2.3 in both members and 英语2's 数学 at 1.2 and 3.4 in 初一1班; the unreadable
    // item and 6.1 write nothing.
    applyLinkedFixedPositions(engine, read, false);
    EXPECT_EQ(positionsOf("初一1班", "英语"), Lines{"2.3"});
    EXPECT_EQ(positionsOf("初一2班", "英语"), Lines{"2.3"});
    EXPECT_EQ(positionsOf("初一1班", "数学"), (Lines{"1.2", "3.4"}));
    EXPECT_FALSE(engine.cell(cls("初一1班"), {6, 1})->occupied()); // nothing outside the week
}

TEST_F(LinkedGroupsTest, FixedPositionsReplaceALessonOnlyWhenAsked) {
    group("英语", {member("初一1班", "英语"), member("初一2班", "英语")});
    fixed({"英语:2.3|"});
    begin();
    // 初一1班's 2.3 holds a 数学 with a second course, so the two calls differ only in whether that
    // lesson gives way.
    put("初一1班", "数学", {2, 3});
    engine.cell(cls("初一1班"), {2, 3})->secondCourse = "体育";
    const classsheetinfm lesson = at("初一1班", {2, 3});

    // Without replacing, the occupied cell stays exactly as it was, while 初一2班's free cell still
    // takes the fixed 英语.
    applyLinkedFixedPositions(engine, groups(), false);
    EXPECT_EQ(at("初一1班", {2, 3}), lesson);
    EXPECT_EQ(at("初一2班", {2, 3}).course, "英语");
    EXPECT_EQ(at("初一2班", {2, 3}).status, cellstatus::fixed);

    // Replacing writes the member's own lesson, 张三's 英语 fixed at 2.3, and clears the second
    // course.
    applyLinkedFixedPositions(engine, groups(), true);
    const classsheetinfm& replaced = at("初一1班", {2, 3});
    EXPECT_EQ(replaced.status, cellstatus::fixed);
    EXPECT_EQ(replaced.course, "英语");
    EXPECT_EQ(replaced.teacher, "张三");
    EXPECT_EQ(replaced.position, "2.3");
    EXPECT_TRUE(replaced.secondCourse.empty());
}

TEST_F(LinkedGroupsTest, FixedPositionsCountTowardsTheWeeklyPeriods) {
    group("英语",
          {member("初一1班", "英语"), member("初一2班", "英语"), member("初一3班", "英语")});
    fixed({"英语:1.2|英语:3.4|"});
    begin();
    // Three weekly periods with two fixed items leave one to schedule, and 1.2 and 3.4 must each
    // appear exactly once among the three.
    for (std::uint64_t seed = 0; seed < 5; ++seed) {
        start();
        schedule(seed);
        const Lines positions = inParallel({"初一1班", "初一2班", "初一3班"}, "英语");
        ASSERT_EQ(positions.size(), 3u) << "seed " << seed;
        EXPECT_TRUE(std::count(positions.begin(), positions.end(), "1.2") == 1 &&
                    std::count(positions.begin(), positions.end(), "3.4") == 1)
            << "seed " << seed;
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

// The group's own count of fixed items decides how many lessons are still wanted: a fixed item
// that an earlier lesson kept out of the first member's cell still counts, and a lesson of the
// course that the first member's class fixed for itself is no lesson of the group.
TEST_F(LinkedGroupsTest, OnlyTheGroupsFixedItemsCountAsPlaced) {
    school.plans["初一1班"].front() = lesson("英语", "张三", "4节");
    group("英语",
          {member("初一1班", "英语"), member("初一2班", "英语"), member("初一3班", "英语")});
    fixed({"英语:1.2|英语:3.4|"});
    begin();
    for (bool ownLesson : {false, true}) {
        for (std::uint64_t seed = 0; seed < 5; ++seed) {
            start();
            if (ownLesson) {
                // 初一1班's own fixed 英语 at 5.7 belongs to the class and not the group, so the group
                // still schedules exactly one more lesson.
                put("初一1班", "英语", {5, 7}, cellstatus::fixed); // the class's own fixed lesson
            } else {
                // 数学 at 1.2 keeps the group's fixed 英语 out of 初一1班 there, yet the item still
                // counts, so again only one more lesson is wanted.
                put("初一1班", "数学", {1, 2}); // keeps the group's fixed item out
            }
            const std::size_t shown = dialogs.shown().size();
            schedule(seed);
            const std::string what = std::string(ownLesson ? "own lesson" : "kept cell") +
                                     ", seed " + std::to_string(seed);
            EXPECT_EQ(dialogs.shown().size(), shown) << what << ": no failure reported";
            const Lines others = inParallel({"初一2班", "初一3班"}, "英语");
            EXPECT_EQ(others.size(), 3u) << what; // 1.2, 3.4 and exactly one more
            const Lines first = positionsOf("初一1班", "英语");
            for (const std::string& p : others) {
                // Each of the group's three positions appears once in 初一1班, except 1.2 when the 数学
                // kept it out.
                EXPECT_EQ(std::count(first.begin(), first.end(), p),
                          p == "1.2" && !ownLesson ? 0 : 1)
                    << what << " " << p;
            }
        }
    }
}

TEST_F(LinkedGroupsTest, AGroupWhoseFixedPositionsCoverItsPeriodsPlacesNothingMore) {
    group("英语", {member("初一1班", "英语", "2"), member("初一2班", "英语", "2")});
    // Three fixed items against two weekly periods: all three are applied, and nothing is added or
    // reported.
    fixed({"英语:1.2|英语:3.4|英语:5.5|"});
    begin();
    schedule(1);
    EXPECT_EQ(inParallel({"初一1班", "初一2班"}, "英语"), (Lines{"1.2", "3.4", "5.5"}));
    EXPECT_TRUE(dialogs.shown().empty());
}

// Four periods in two-period blocks give one block plus two singles. The positions should
// therefore span three days, one day holding two adjacent periods within one day part.
TEST_F(LinkedGroupsTest, ABlockOfTwoThenSingleLessonsOnOtherDays) {
    school.plans["初一1班"].front() = lesson("英语", "张三", "4节");
    school.plans["初一2班"].front() = lesson("英语", "李四", "4节");
    school.plans["初一3班"].front() = lesson("英语", "王五", "4节");
    group("英语",
          {member("初一1班", "英语", "4", "2 节连排"), member("初一2班", "英语", "4", "2 节连排"),
           member("初一3班", "英语", "4", "2 节连排")});
    begin();
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        start();
        schedule(seed);
        const Lines positions = inParallel({"初一1班", "初一2班", "初一3班"}, "英语");
        ASSERT_EQ(positions.size(), 4u) << "seed " << seed;
        std::map<int, std::vector<int>> byDay;
        for (const std::string& p : positions) {
            byDay[dayOf(p)].push_back(periodOf(p));
        }
        ASSERT_EQ(byDay.size(), 3u) << "seed " << seed;
        int doubles = 0;
        for (const auto& [day, periods] : byDay) {
            if (periods.size() == 2) {
                ++doubles;
                EXPECT_EQ(periods[1], periods[0] + 1) << "seed " << seed;
                EXPECT_EQ(engine.week.isMorning(periods[0]), engine.week.isMorning(periods[1]))
                    << "seed " << seed << ": a block stays in its day part";
            }
        }
        EXPECT_EQ(doubles, 1) << "seed " << seed;
    }
}

TEST_F(LinkedGroupsTest, AMemberOutsideItsClassPlanIsLeftOut) {
    school.plans["初一3班"] = {lesson("物理", "王五", "3节")};
    // 初一3班 sits between the other members but lacks 英语, so it is left out. Its timetable stays
    // empty while the other two still get all three lessons.
    group("英语",
          {member("初一1班", "英语"), member("初一3班", "英语"), member("初一2班", "英语")});
    begin();
    for (std::uint64_t seed = 0; seed < 5; ++seed) {
        start();
        schedule(seed);
        EXPECT_EQ(inParallel({"初一1班", "初一2班"}, "英语").size(), 3u) << "seed " << seed;
        for (const auto& row : engine.timetable[static_cast<std::size_t>(cls("初一3班"))].cells) {
            for (const classsheetinfm& cell : row) {
                EXPECT_FALSE(cell.occupied());
            }
        }
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(LinkedGroupsTest, AFeasibleGroupOfThreeClassesIsPlacedInParallel) {
    // 初一3班 is full on Monday and Tuesday, and 张三 teaches 初二1班 at 3.1: the group goes
    // around both.
    school.classes.push_back("初二1班|正常|8 年级|");
    school.plans["初二1班"] = {lesson("数学", "张三", "5节")};
    group("英语",
          {member("初一1班", "英语"), member("初一2班", "英语"), member("初一3班", "英语")});
    begin();
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        start();
        // Closing 初一3班's days 1 and 2 leaves days 3 to 5, and the three lessons land one per day
        // there.
        for (int d = 1; d <= 2; ++d) {
            for (int p = 1; p <= engine.week.periodcount(); ++p) {
                block("初一3班", {d, p});
            }
        }
        put("初二1班", "数学", {3, 1});
        schedule(seed);
        const Lines positions = inParallel({"初一1班", "初一2班", "初一3班"}, "英语");
        ASSERT_EQ(positions.size(), 3u) << "seed " << seed;
        std::set<int> days;
        for (const std::string& p : positions) {
            days.insert(dayOf(p));
            EXPECT_TRUE(engine.week.isRegular(periodOf(p))) << p;
            EXPECT_NE(p, "3.1") << "seed " << seed;
        }
        EXPECT_EQ(days, (std::set<int>{3, 4, 5})) << "seed " << seed;
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(LinkedGroupsTest, CandidatesSuitMostMemberCourses) {
    // Every member course is "尽量早些": only early positions (the first three morning periods
    // and the first afternoon period) are taken.
    school.courses[2] = "英语|自动|尽量早些|是|不是|正常|无所谓||";
    group("英语",
          {member("初一1班", "英语"), member("初一2班", "英语"), member("初一3班", "英语")});
    begin();
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
        start();
        schedule(seed);
        for (const std::string& p : positionsOf("初一1班", "英语")) {
            EXPECT_TRUE(isEarlyPosition(engine, periodOf(p))) << "seed " << seed << " " << p;
        }
        EXPECT_EQ(positionsOf("初一1班", "英语").size(), 3u) << "seed " << seed;
    }
}

TEST_F(LinkedGroupsTest, EarlyPositions) {
    school.week = {"5|1|4|3|1|"};
    begin();
    for (const auto& [period, early] :
         {std::pair{1, true}, std::pair{2, true}, std::pair{4, true}, std::pair{5, false},
          std::pair{6, true}, std::pair{7, false}, std::pair{9, false}}) {
        // Each pair is a period number and whether this week layout must make it early.
        EXPECT_EQ(isEarlyPosition(engine, period), early) << period;
    }
}

TEST_F(LinkedGroupsTest, AGroupThatAlwaysConflictsIsReportedAndTheNextGroupStillPlaced) {
    // Both members are taught by 张三: never at one position in two classes.
    school.plans["初一2班"].front() = lesson("英语", "张三", "3节");
    school.plans["初一3班"] = {lesson("数学", "王五", "2节")};
    group("英语", {member("初一1班", "英语"), member("初一2班", "英语")});
    // This group's teachers, 赵六 and 王五, differ, so it can still be placed after 英语 fails.
    group("数学", {member("初一1班", "数学", "2"), member("初一3班", "数学", "2")});
    begin();
    schedule(7);
    // The failure is shown once with the group's name, and the failed group leaves no 英语 in either
    // class.
    EXPECT_EQ(dialogs.shownTexts(), Lines{"<英语>" + kFailure});
    EXPECT_TRUE(positionsOf("初一1班", "英语").empty());
    EXPECT_TRUE(positionsOf("初一2班", "英语").empty());
    EXPECT_EQ(inParallel({"初一1班", "初一3班"}, "数学").size(), 2u);
}

} // namespace
