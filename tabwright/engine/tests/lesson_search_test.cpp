/*
 * Exercises LessonSearch, which moves placed lessons so that missing ones fit, on small schools
 * built through the SchoolTest fixture. Each test sets the week, plans and limits, then calls
 * start() to build the engine. It seeds the timetable with put() and block(), runs the search, and
 * checks the missing counts before and after, the relaxed wishes, the impossible lessons and where
 * positionsOf finds each lesson.
 */
#include "tabwright/engine/search/lesson_search.h"

#include "tabwright/engine/reports/anomaly_reports.h"

#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>

using namespace tabwright::engine;
using namespace tabwright::engine::school_fixture;
using common::Position;

namespace {

class LessonSearchTest : public SchoolTest {
protected:
    // Runs one search over the fixture's rules and current timetable. The time limit and stall
    // count overwrite whatever the caller set, so only the other options and the seed vary between
    // tests.
    SearchOutcome search(SearchOptions options = {}, std::uint64_t seed = 1) {
        options.timeLimitSeconds = 0;
        options.stallSteps = 200;
        common::RandomSource random(seed);
        common::SilentProgress progress;
        LessonSearch lessonSearch(*rules, random, options);
        return lessonSearch.run(progress);
    }
};

} // namespace

// One day of two periods; 王五 cannot teach in the first. 初一2班's 语文 can only go where 张三
// teaches 初一1班, whose 语文 can only go where its 数学 is: three lessons move in a chain.
TEST_F(LessonSearchTest, AChainOfDisplacementsPlacesTheMissingLesson) {
    school.week = {"1|0|2|0|0|"};
    school.plans = {{"初一1班", {lesson("语文", "张三", "1节"), lesson("数学", "李四", "1节")}},
                    {"初一2班", {lesson("语文", "张三", "1节"), lesson("音乐", "王五", "1节")}}};
    school.add("teacherlimit@王五", {"不排:1.1|"});
    // One row per run: the status given to 初一1班's 语文, the class indices the search may touch
    // (empty touches all), and whether the chain should complete.
    struct Case {
        const char* name;
        cellstatus status; // of 初一1班's 语文
        std::vector<int> scope;
        bool solved;
    };
    const Case cases[] = {
        {"everything may move", cellstatus::placed, {}, true},
        {"a lesson the passes filled in moves too", cellstatus::filled, {}, true},
        {"a fixed lesson stays", cellstatus::fixed, {}, false},
        {"another class's lessons stay", cellstatus::placed, {1}, false},
    };
    for (const Case& c : cases) {
        start();
        put("初一1班", "语文", {1, 1}, c.status);
        put("初一1班", "数学", {1, 2});
        put("初一2班", "音乐", {1, 2});
        // Kept so an unsolved case can check that the search hands back the timetable it started
        // from.
        const auto before = engine.timetable;
        SearchOptions options;
        options.classes = c.scope;
        const SearchOutcome outcome = search(options);
        EXPECT_EQ(outcome.missingBefore, 1) << c.name;
        if (!c.solved) {
            EXPECT_EQ(outcome.missingAfter, 1) << c.name;
            EXPECT_EQ(engine.timetable, before) << c.name << ": the best is what it started from";
            continue;
        }
        EXPECT_EQ(outcome.missingAfter, 0) << c.name;
        // Traced: 初一2班's 语文 can only take 1.1, where 张三 teaches 初一1班's 语文. That lesson swaps with
        // 数学 into 1.2, freeing 张三 at 1.1, while 音乐 keeps 1.2 because 王五 cannot teach 1.1.
        EXPECT_EQ(positionsOf("初一1班", "语文"), Lines{"1.2"});
        EXPECT_EQ(positionsOf("初一1班", "数学"), Lines{"1.1"});
        EXPECT_EQ(positionsOf("初一2班", "语文"), Lines{"1.1"});
        EXPECT_EQ(positionsOf("初一2班", "音乐"), Lines{"1.2"});
        EXPECT_TRUE(outcome.relaxed.empty());
    }
}

TEST_F(LessonSearchTest, MergedLessonsMoveTogether) {
    school.week = {"1|0|2|0|0|"};
    school.add("teacherlimit@李四", {"不排:1.2|"});
    school.plans = {
        {"初一1班",
         {lesson("体育", "张三", "1节", {{9, "初一2班,"}}), lesson("数学", "李四", "1节")}},
        {"初一2班",
         {lesson("体育", "张三", "1节", {{9, "初一1班,"}}), lesson("音乐", "王五", "1节")}},
    };
    start();
    put("初一1班", "体育", {1, 1});
    put("初一2班", "体育", {1, 1});
    put("初一2班", "音乐", {1, 2});
    // 数学 is missing and may only have 1.1, taken by the merged 体育, which can move to 1.2 only
    // with 初一2班's 音乐 moving to 1.1.
    block("初一1班", {1, 2});
    EXPECT_EQ(search().missingAfter, 1) << "初一1班 has no other period for 体育";
    // Rebuilding drops the block on 初一1班's 1.2, so both 体育 lessons can move there together.
    start();
    put("初一1班", "体育", {1, 1});
    put("初一2班", "体育", {1, 1});
    put("初一2班", "音乐", {1, 2});
    const SearchOutcome outcome = search();
    EXPECT_EQ(outcome.missingAfter, 0);
    EXPECT_EQ(positionsOf("初一1班", "体育"), Lines{"1.2"});
    EXPECT_EQ(positionsOf("初一2班", "体育"), Lines{"1.2"});
    EXPECT_EQ(positionsOf("初一1班", "数学"), Lines{"1.1"});
    EXPECT_EQ(positionsOf("初一2班", "音乐"), Lines{"1.1"});
}

// Three days; 初一1班 may have 语文 on Monday only. 张三's four lessons a week make an automatic
// day maximum of round(4 / 3) + 2 = 3: the fourth is a broken wish, or stays out when wishes are
// strict.
TEST_F(LessonSearchTest, AWishIsRelaxedOnlyWhenNothingElseWorksAndIsListed) {
    school.week = {"3|0|4|0|0|"};
    school.plans = {{"初一1班", {lesson("语文", "张三", "4节")}}};
    for (const bool strict : {false, true}) {
        start();
        // Days 2 and 3 are closed to 初一1班, so all four 语文 lessons compete for day 1's four periods
        // under 张三's maximum of three.
        for (int d = 2; d <= 3; ++d) {
            for (int p = 1; p <= 4; ++p) {
                block("初一1班", {d, p});
            }
        }
        SearchOptions options;
        options.strictWishes = strict;
        const SearchOutcome outcome = search(options);
        EXPECT_EQ(outcome.missingBefore, 4);
        // Strict wishes keep the day maximum, so one lesson stays out and nothing is listed as
        // relaxed.
        if (strict) {
            EXPECT_EQ(outcome.missingAfter, 1);
            EXPECT_TRUE(outcome.relaxed.empty());
            continue;
        }
        EXPECT_EQ(outcome.missingAfter, 0);
        ASSERT_EQ(outcome.relaxed.size(), 1u);
        EXPECT_EQ(outcome.relaxed[0].rule, Rule::TeacherDayMaxima);
        EXPECT_EQ(outcome.relaxed[0].position.day, 1); // the only day 语文 may go
        EXPECT_EQ(outcome.relaxed[0].text(engine.week),
                  "为排入初一1班“语文”（" + engine.week.slotName(outcome.relaxed[0].position) +
                      "），放宽了“教师每天课时上限”");
        // The missing-lessons report lists what the run relaxed.
        engine.relaxedWishes = {outcome.relaxed[0].text(engine.week)};
        ReportResult report;
        classUnplacedReport(engine, report);
        ASSERT_EQ(report.names, Lines{std::string(kRelaxedWishesTitle)});
        EXPECT_EQ(report.details[1], outcome.relaxed[0].text(engine.week));
    }
}

TEST_F(LessonSearchTest, LessonsNoTimetableCanHoldAreReportedAndNotSearched) {
    school.week = {"1|0|2|0|0|"};
    school.plans = {{"初一1班", {lesson("语文", "张三", "2节")}},
                    {"初一2班", {lesson("语文", "张三", "1节"), lesson("数学", "李四", "1节")}},
                    {"初一3班", {lesson("数学", "王五", "1节")}}};
    // Both of 初一3班's periods are closed, so its 数学 can never be placed.
    school.add("classlimit@初一3班", {"不排:1.1|不排:1.2|"});
    start();
    const SearchOutcome outcome = search();
    ASSERT_EQ(outcome.impossible.size(), 3u);
    EXPECT_EQ(outcome.impossible[0].className, "初一3班");
    EXPECT_EQ(outcome.impossible[1].reason, "“张三”教师每周3节课，但只有2个可以上课的节次");
    // 李四's 数学 still finds its place.
    EXPECT_EQ(positionsOf("初一2班", "数学").size(), 1u);
    // 张三's three lessons and 初一3班's 数学 stay missing: 2 + 1 + 1 = 4.
    EXPECT_EQ(outcome.missingAfter, 4);
}

TEST_F(LessonSearchTest, TheMissingPeriodOfABlockJoinsItsBlock) {
    school.week = {"1|0|4|0|0|"};
    school.plans = {{"初一1班", {lesson("数学", "李四", "2节", {{6, "1"}, {7, "2"}})}}};
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        start();
        // One period of the two-period block already sits at 1.1, so the other must follow at 1.2
        // for every seed.
        put("初一1班", "数学", {1, 1});
        EXPECT_EQ(search({}, seed).missingAfter, 0);
        EXPECT_EQ(positionsOf("初一1班", "数学"), (Lines{"1.1", "1.2"})) << "seed " << seed;
    }
}

TEST_F(LessonSearchTest, SelfStudyIsFilledUnlessOnlyTheRegularPeriodsAreRedone) {
    school.week = {"1|1|2|0|0|"};
    school.plans = {{"初一1班", {lesson("语文", "张三", "1节", {{11, "1节"}})}}};
    // Without selfStudy only regular periods are redone, so the self-study lesson stays missing: 2
    // before, 1 after.
    for (const bool selfStudy : {true, false}) {
        start();
        SearchOptions options;
        options.selfStudy = selfStudy;
        const SearchOutcome outcome = search(options);
        EXPECT_EQ(outcome.missingBefore, 2);
        EXPECT_EQ(outcome.missingAfter, selfStudy ? 0 : 1);
        EXPECT_EQ(positionsOf("初一1班", "语文").size(), selfStudy ? 2u : 1u);
    }
}
