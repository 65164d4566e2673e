#include "tabwright/engine/scheduler/slot_filling.h"

#include "tabwright/engine/moves/manual_moves.h"
#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace tabwright::engine;
using namespace tabwright::engine::school_fixture;
using common::Position;

namespace {

class SlotFillingTest : public SchoolTest {
protected:
    std::optional<ManualMoves> moves;
    std::optional<common::RandomSource> random;
    std::optional<SlotFilling> slots;

    void begin(std::uint64_t seed) {
        start();
        moves.emplace(*rules, school.build());
        random.emplace(seed);
        slots.emplace(*rules, *moves, *random, RunOptions{});
    }
    double regular(std::string_view className, std::string_view course) const {
        return engine.countLessons(engine.classIndex(className), course, 1, engine.week.daycount,
                                   engine.week.firstMorning(), engine.week.lastAfternoon());
    }
};

// Two partner lines of 1.5 periods: each gets one whole lesson and shares one period with the
// other, never a second whole lesson.
TEST_F(SlotFillingTest, HalfPeriodPartnersShareOnePeriodAndKeepTheirPlan) {
    school.classes = {"初一1班|正常|7 年级|"};
    school.plans["初一1班"] = {lesson("音乐", "张三", "1.5节", {{pf::partner, "美术"}}),
                               lesson("美术", "李四", "1.5节", {{pf::partner, "音乐"}})};
    for (std::uint64_t seed : {1, 2, 3, 4, 5}) {
        begin(seed);
        slots->fill(cls("初一1班"));
        EXPECT_EQ(regular("初一1班", "音乐"), 1.5) << seed;
        EXPECT_EQ(regular("初一1班", "美术"), 1.5) << seed;
        int split = 0;
        for (int d = 1; d <= engine.week.daycount; ++d) {
            for (int p = 1; p <= engine.week.periodcount(); ++p) {
                split += at("初一1班", {d, p}).secondCourse.empty() ? 0 : 1;
            }
        }
        EXPECT_EQ(split, 1) << seed;
    }
}

// One spread pair wanted and one lesson of it already on the day: the lesson that completes the
// pair stays (the pair being formed is not counted as one already made).
TEST_F(SlotFillingTest, ASpreadPairIsCompletedByTheLastLesson) {
    school.week = {"1|0|4|3|0|"};
    school.classes = {"初一1班|正常|7 年级|"};
    school.plans["初一1班"] = {
        lesson("语文", "张三", "2节",
               {{pf::linkType, "连课分散"}, {pf::linkCount, "1"}, {pf::linkLength, "2节"}})};
    begin(1);
    put("初一1班", "语文", {1, 1});
    for (int p : {2, 3, 5, 6, 7}) {
        block("初一1班", {1, p});
    }
    slots->fill(cls("初一1班"));
    EXPECT_EQ(at("初一1班", {1, 4}).course, "语文");
}

// A block of three of a merged line: when the merged class cannot join at a further period of
// the block, the lesson there is taken back, so the two classes never part.
TEST_F(SlotFillingTest, AMergedBlockNeverLeavesALessonWithoutItsMergedClass) {
    school.week = {"1|0|4|0|0|"};
    school.classes = {"初一1班|正常|7 年级|", "初一2班|正常|7 年级|"};
    const Changes block = {{pf::linkCount, "1"}, {pf::linkLength, "3节"}};
    Changes one = block;
    one[pf::merged] = "初一2班,";
    Changes two = block;
    two[pf::merged] = "初一1班,";
    school.plans["初一1班"] = {lesson("数学", "李四", "5节", one)};
    school.plans["初一2班"] = {lesson("数学", "李四", "5节", two), lesson("英语", "张三", "1节")};
    for (std::uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        begin(seed);
        put("初一2班", "英语", {1, 2}, cellstatus::fixed);
        slots->fill(cls("初一1班"));
        for (int p = 1; p <= 4; ++p) {
            if (at("初一1班", {1, p}).course == "数学") {
                EXPECT_EQ(at("初一2班", {1, p}).course, "数学") << "seed " << seed << " 1." << p;
            }
        }
    }
}

} // namespace
