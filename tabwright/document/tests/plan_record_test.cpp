/*
 * Checks PlanRecord and WeekRecord. Current plan lines must format back byte for byte, and older
 * short lines are rewritten into the current layout with default texts inserted. The typed getters
 * turn menu texts into numbers, enums and lists, and fall back to defaults for texts outside each
 * menu. WeekRecord reads day and period counts from its five fields but formats the stored text
 * unchanged.
 */
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/sections/week_record.h"

#include <gtest/gtest.h>

using namespace tabwright::document;

TEST(PlanRecord, CurrentLinesRoundTripByteForByte) {
    for (const char* line : {
             "语文|张三|5节|||自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
             "音乐|李四|0.5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓||美术|||",
             "体育|王五|0  节|操场|连课分散|2次连课|2节连上|全部在上午|初一2班,|无同步课|1节|2节|"
             "2天|是||王五&赵六&|走班1|extra|tail",
         }) {
        const PlanRecord record = PlanRecord::parse(line);
        EXPECT_FALSE(record.wasOldLayout());
        EXPECT_EQ(record.format(), line);
    }
}

// An old line has 11 fields: "连课连上" is inserted as field 5 and "无所谓" plus five empty fields are
// appended, giving 18.
TEST(PlanRecord, OldLayoutIsReadIntoTheCurrentOne) {
    const PlanRecord record =
        PlanRecord::parse("数学|张三|6节|机房|2次连课|2节连上|4节|初一2班,|无同步课|1节|2节|");
    EXPECT_TRUE(record.wasOldLayout());
    EXPECT_EQ(record.format(), "数学|张三|6节|机房|连课连上|2次连课|2节连上|4节|初一2班,|无同步课|"
                               "1节|2节|无所谓|||||");
    EXPECT_EQ(record.doubleCount(), 2);
    EXPECT_EQ(record.doubleLength(), 2);
    EXPECT_EQ(record.morningPeriods(), 4);
    EXPECT_EQ(record.combinedClasses(), std::vector<std::string>{"初一2班"});
    EXPECT_EQ(record.earlyWeekly(), 1);
    EXPECT_EQ(record.eveningWeekly(), 2);
    // A one-field line is also read as the old layout, so only the two inserted texts appear;
    // unlike newRow, the other fields stay empty instead of taking the "自动" defaults.
    EXPECT_EQ(PlanRecord::parse("语文|").format(), "语文||||连课连上||||||||无所谓|||||");
}

TEST(PlanRecord, TypedValues) {
    const PlanRecord half = PlanRecord::parse(
        "音乐|李四|0.5节||分在上下午|无限制||全部在上午|不是合班课|美术|0 节|3节|3天|不是|美术|||");
    EXPECT_DOUBLE_EQ(half.weekly(), 0.5);
    EXPECT_TRUE(half.hasHalf());
    EXPECT_EQ(half.doubleType(), DoubleType::MorningAndAfternoon);
    // "无限制" as double count and "全部在上午" as morning periods both read as -2.
    EXPECT_EQ(half.doubleCount(), -2);
    EXPECT_EQ(half.morningPeriods(), -2);
    EXPECT_TRUE(half.combinedClasses().empty());
    EXPECT_EQ(half.syncCourse(), "美术");
    EXPECT_EQ(half.eveningWeekly(), 3);
    EXPECT_EQ(half.minDaysApart(), 3);
    EXPECT_EQ(half.mainSubject(), false);
    EXPECT_EQ(half.partner(), "美术");

    // Values outside their menus read as the menu's default.
    const PlanRecord odd = PlanRecord::parse(
        "语文|张三|8.5  节||乱写|不连课|9节连上|99节|不是合班课|无同步课|5 节|x|7天||||");
    // Extra blanks between the number and "节" are accepted, so "8.5  节" reads as 8.5.
    EXPECT_DOUBLE_EQ(odd.weekly(), 8.5);
    EXPECT_EQ(odd.doubleType(), DoubleType::Consecutive);
    EXPECT_EQ(odd.doubleCount(), 0);
    EXPECT_EQ(odd.doubleLength(), 0);
    // "99节" gives -1, "无同步课" gives an empty sync course, and "x" and "7天" give 0.
    EXPECT_EQ(odd.morningPeriods(), -1);
    EXPECT_EQ(odd.syncCourse(), "");
    EXPECT_EQ(odd.earlyWeekly(), 5); // read as a number, as the scheduler does
    EXPECT_EQ(odd.eveningWeekly(), 0);
    EXPECT_EQ(odd.minDaysApart(), 0);
    EXPECT_FALSE(odd.mainSubject());
    // Field 16 is split at '&', so "x&y" gives two names.
    EXPECT_EQ(PlanRecord::parse("a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|x&y|g|").teacherGroup(),
              (std::vector<std::string>{"x", "y"}));
}

TEST(PlanRecord, NewRowDefaults) {
    EXPECT_EQ(PlanRecord::newRow("语文").format(),
              "语文||||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||");
}

TEST(WeekRecord, CountsAndDefaults) {
    EXPECT_EQ(WeekRecord::defaults().format(), "5|0|5|3|0|");
    const WeekRecord week = WeekRecord::parse("6|1|4|4|2|");
    EXPECT_EQ(week.days(), 6);
    // periodsPerDay adds the last four counts: 1 + 4 + 4 + 2 = 11.
    EXPECT_EQ(week.periodsPerDay(), 11);
    // A day count of 9, "x" and -1 fall back to 5, 0 and 3, and the absent evening field reads 0;
    // format still returns the line as parsed.
    const WeekRecord odd = WeekRecord::parse("9|x|4|-1|");
    EXPECT_EQ(odd.days(), 5);
    EXPECT_EQ(odd.early(), 0);
    EXPECT_EQ(odd.afternoon(), 3);
    EXPECT_EQ(odd.evening(), 0);
    EXPECT_EQ(odd.format(), "9|x|4|-1|");
}
