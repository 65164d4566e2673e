/*
 * Checks the parse, format, newRow and make functions of each section record, and their typed
 * getters. Every record type must return the exact line it parsed. Typed getters accept only the
 * exact texts of their menus or number patterns, and anything else reads as a fixed default such
 * as -1, 0, Automatic or Indifferent. The list-like sections are also checked: PositionItems sorts
 * items and breaks them into lines by CP936 byte length, HourAllocationRecord stores items between
 * '@' marks, and StudentGroupRecord picks its shape by field count.
 */
#include "common/codepage.h"
#include "tabwright/document/sections/cell_line.h"
#include "tabwright/document/sections/class_record.h"
#include "tabwright/document/sections/course_record.h"
#include "tabwright/document/sections/exchange_record.h"
#include "tabwright/document/sections/hour_allocation_records.h"
#include "tabwright/document/sections/linked_group_records.h"
#include "tabwright/document/sections/position_items.h"
#include "tabwright/document/sections/settings_record.h"
#include "tabwright/document/sections/student_records.h"
#include "tabwright/document/sections/teacher_record.h"
#include "tabwright/document/sections/teaching_group_record.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/document/sections/venue_record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tabwright::document;

namespace {

// Every record must give back the bytes it was read from, whatever they hold.
TEST(Sections, EveryRecordFormatsTheLineItWasParsedFrom) {
    using Format = std::function<std::string(std::string_view)>;
    // Each lambda parses and then formats, so a case passes only if the record keeps every byte,
    // including unknown trailing fields and text after the last separator.
    const Format course = [](std::string_view l) { return CourseRecord::parse(l).format(); };
    const Format klass = [](std::string_view l) { return ClassRecord::parse(l).format(); };
    const Format teacher = [](std::string_view l) { return TeacherRecord::parse(l).format(); };
    const Format venue = [](std::string_view l) { return VenueRecord::parse(l).format(); };
    const Format group = [](std::string_view l) { return TeachingGroupRecord::parse(l).format(); };
    const Format linked = [](std::string_view l) { return LinkedMemberRecord::parse(l).format(); };
    const Format hourGroup = [](std::string_view l) { return HourGroupRecord::parse(l).format(); };
    const Format hours = [](std::string_view l) { return HourAllocationRecord::parse(l).format(); };
    const Format student = [](std::string_view l) { return StudentRecord::parse(l).format(); };
    const Format studentGroup = [](std::string_view l) {
        return StudentGroupRecord::parse(l).format();
    };
    const Format settings = [](std::string_view l) { return SettingsRecord::parse(l).format(); };
    const Format exchange = [](std::string_view l) { return ExchangeRecord::parse(l).format(); };
    const Format cell = [](std::string_view l) { return CellLine::parse(l).format(); };

    // The cases hold references to the Format objects above, so those objects must outlive the
    // array.
    const struct {
        const Format& format;
        std::string line;
    } cases[] = {
        {course, "语文|自动|尽量早些|是|不是|正常|无所谓|数学,英语,|"},
        {course, "体育|一样多|自动|不是|不是|优先安排|进度一致||after"},
        {course, "音乐|自动|自动|不是|不是|正常|无所谓|"}, // older line without field 8
        {klass, "高一(1)|优先安排|10 年级|"},
        {klass, "初一1|正常||extra|fields|"},
        {klass, "no separator at all"},
        {klass, ""},
        {teacher, "张三|2 天|较分散|5 节|3节|4 天|正常|李四,王五,:1.4,2.4,|尽量不同天|不能同天|"
                  "0 节|尽量不连|不能同时出现|星期一,星期三|自动|上、下午|星期五|"},
        {teacher, "李四|较均匀|较连续|自动|自动|自动|正常||无所谓|无所谓|平均分配|无所谓|无所谓|"
                  "自动|自动|同天上午|自动|1|"},
        {teacher, "王五|较均匀|较连续|自动|自动|自动|优先安排||无所谓|无所谓|无所谓|"},
        {venue, "操场|优先安排|4个班|"},
        {group, "语文组|张三,李四,|"},
        {linked, "高一1|物理|3|张三|实验室|2 节连排|"},
        {hourGroup, "初一组|初一1,初一2,|"},
        {hours, "语文@1:1 节&上午|3:0.5 节&自动|@"},
        {hours, "数学@2:0   节&下午|@tail"},
        {hours, "英语@"},
        {student, "20230101|张三|"},
        {studentGroup, "选修A|001,002,|"},
        {studentGroup, "物理1|张三|4|x||001,003,|"},
        {settings, "1|3|5|7|1|1|1|1|1|3|0|1|3|1|1|0|0|2|4|"},
        {exchange, "0|0|1|1|1|0|0|1|"},
        {cell, "1.1|2|语文|张三|101|||||"},
        {cell, "2.3|1|数学|李四||"},
        {cell, "1.3|4|音乐|赵六||美术|钱七|||选修A|"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.format(c.line), c.line);
    }
}

TEST(Sections, NewRowsCarryTheWindowDefaults) {
    // newRow fills each field with the first choice of its menu; CourseRecord starts with "是" in
    // field 4 and ends with an empty exclusive-course field.
    EXPECT_EQ(CourseRecord::newRow("语文").format(), "语文|自动|自动|是|不是|正常|无所谓||");
    EXPECT_EQ(ClassRecord::newRow("高一1").format(), "高一1|正常||");
    EXPECT_EQ(VenueRecord::newRow("操场").format(), "操场|正常|无限制|");
    EXPECT_EQ(TeacherRecord::newRow("张三").format(),
              "张三|较均匀|较连续|自动|自动|自动|正常||无所谓|无所谓|无所谓|无所谓|无所谓|"
              "自动|自动|同天上午|自动|");
    EXPECT_EQ(LinkedMemberRecord::newRow("高一1").format(), "高一1|||||不连排|");
}

TEST(CourseRecord, TypedFeatures) {
    // Field order: distribution, timing, main subject, science, priority, same progress, and then
    // the comma-terminated exclusive courses.
    const auto course = CourseRecord::parse("体育|下午多|尽量晚些|不是|是|优先安排|进度一致|"
                                            "体育活动,健康,|");
    EXPECT_EQ(course.distribution(), CourseRecord::Distribution::MoreInAfternoon);
    EXPECT_EQ(course.timing(), CourseRecord::Timing::Late);
    EXPECT_FALSE(course.isMainSubject());
    EXPECT_TRUE(course.isScience());
    EXPECT_TRUE(course.scheduledFirst());
    EXPECT_TRUE(course.sameProgress());
    EXPECT_EQ(course.exclusiveCourses(), (std::vector<std::string>{"体育活动", "健康"}));
}

TEST(CourseRecord, OutsideValuesReadAsDefaults) {
    // Near misses such as the trailing blank in "上午多 " or the shortened "优先" and "一致" are not menu
    // texts, so each getter falls back to its default.
    const auto course = CourseRecord::parse("美术|上午多 |较早||x|优先|一致|");
    EXPECT_EQ(course.distribution(), CourseRecord::Distribution::Automatic);
    EXPECT_EQ(course.timing(), CourseRecord::Timing::Automatic);
    // Only "是" makes a main subject, even though new rows start as one.
    EXPECT_FALSE(course.isMainSubject());
    EXPECT_FALSE(course.isScience());
    EXPECT_FALSE(course.scheduledFirst());
    EXPECT_FALSE(course.sameProgress());
    EXPECT_TRUE(course.exclusiveCourses().empty());
}

TEST(ClassAndVenueRecords, NumbersOnlyFromTheirValueSets) {
    // A grade is read only from 1 to 12 followed by exactly one blank and "年级"; no blank, two
    // blanks, 13 or free text all give 0.
    const struct {
        const char* text;
        int grade;
    } grades[] = {{"1 年级", 1}, {"12 年级", 12}, {"", 0},    {"13 年级", 0},
                  {"3年级", 0},  {"3  年级", 0},  {"初三", 0}};
    for (const auto& g : grades) {
        EXPECT_EQ(ClassRecord::parse(std::string("c|正常|") + g.text + "|").grade(), g.grade)
            << g.text;
    }
    // A line with no grade field also reads 0.
    EXPECT_EQ(ClassRecord::parse("c|").grade(), 0);

    // Capacity needs "N个班" with no blank and N from 1 to 15; "无限制", 16, a blank before the unit
    // and empty text all give -1.
    const struct {
        const char* text;
        int capacity;
    } capacities[] = {{"无限制", -1}, {"1个班", 1},   {"15个班", 15},
                      {"16个班", -1}, {"4 个班", -1}, {"", -1}};
    for (const auto& c : capacities) {
        EXPECT_EQ(VenueRecord::parse(std::string("v|正常|") + c.text + "|").capacity(), c.capacity)
            << c.text;
    }
}

TEST(TeacherRecord, ShortLineReadsMissingFieldsAsEmptyAndDefaults) {
    // The line has only four fields, so every getter past them sees empty text: count fields read
    // -1, rule fields read Indifferent, and double placement reads SameDayMornings.
    const auto teacher = TeacherRecord::parse("王五|2 天|较分散|4节|");
    EXPECT_EQ(teacher.fieldCount(), 4);
    for (int n = TeacherRecord::MorningDays; n <= TeacherRecord::Lock; ++n) {
        EXPECT_EQ(teacher.text(n), "") << n;
    }
    EXPECT_EQ(teacher.concentrationDays(), 2);
    EXPECT_EQ(teacher.dailyShape(), TeacherRecord::DailyShape::Spread);
    EXPECT_EQ(teacher.dailyMaximum(), 4);
    EXPECT_EQ(teacher.morningMaximum(), -1);
    EXPECT_EQ(teacher.morningDays(), -1);
    EXPECT_TRUE(teacher.exclusiveTeachers().empty());
    EXPECT_EQ(teacher.crossGrade(), TeacherRecord::SameDayRule::Indifferent);
    EXPECT_EQ(teacher.unwantedRule(), TeacherRecord::UnwantedRule::Indifferent);
    EXPECT_EQ(teacher.noonAdjacency(), TeacherRecord::NoonRule::Indifferent);
    EXPECT_EQ(teacher.morningAfternoon(), TeacherRecord::HalfDayRule::Indifferent);
    EXPECT_TRUE(teacher.afternoonDays().empty());
    EXPECT_EQ(teacher.doublePlacement(), TeacherRecord::DoublePlacement::SameDayMornings);
    EXPECT_FALSE(teacher.isLocked());
}

TEST(TeacherRecord, CountsFromMenuOrSetBySubject) {
    // "N节" with no blank counts periods only up to 13, while "N 节" with one blank also accepts
    // larger values such as 20; days need "N 天" with a blank. Empty text, a bare unit, a word
    // number and a negative all give -1.
    const struct {
        const char* text;
        int dailyMaximum;
        int morningDays;
    } cases[] = {
        {"自动", -1, -1},  {"6节", 6, -1},   {"13节", 13, -1}, {"14节", -1, -1},  {"6 节", 6, -1},
        {"20 节", 20, -1}, {"3 天", -1, 3},  {"9 天", -1, 9},  {"3天", -1, -1},   {"节", -1, -1},
        {" 节", -1, -1},   {"六节", -1, -1}, {"", -1, -1},     {"-2 节", -1, -1},
    };
    for (const auto& c : cases) {
        // A fresh row for each case keeps one case's text from leaking into the next.
        TeacherRecord teacher = TeacherRecord::newRow("t");
        // The same text goes to both fields, so each case shows which pattern belongs to which
        // field: "6节" counts periods and "3 天" counts days.
        teacher.set(TeacherRecord::DailyMaximum, c.text);
        teacher.set(TeacherRecord::MorningDays, c.text);
        EXPECT_EQ(teacher.dailyMaximum(), c.dailyMaximum) << c.text;
        EXPECT_EQ(teacher.morningDays(), c.morningDays) << c.text;
    }
    TeacherRecord teacher = TeacherRecord::newRow("t");
    teacher.set(TeacherRecord::WeekSpread, "7 天"); // beyond the menu's 6 days
    EXPECT_EQ(teacher.concentrationDays(), -1);
}

TEST(TeacherRecord, MenuFieldsOutsideTheirSetsReadAsDefaults) {
    // Shape has a trailing blank, the same-day rules use partial texts, "11 节" is refused although
    // "10 节" is read below, "周三" and "星期八" are not day names, "同天" is partial, and "2" is not the
    // lock value.
    const auto teacher = TeacherRecord::parse(
        "t|较均匀|较连续 |自动|自动|自动|正常||尽量|不同天|11 节|不连排|同时出现|星期一,周三|"
        "星期八|同天|星期五,|2|");
    EXPECT_EQ(teacher.dailyShape(), TeacherRecord::DailyShape::Consecutive);
    EXPECT_EQ(teacher.crossGrade(), TeacherRecord::SameDayRule::Indifferent);
    EXPECT_EQ(teacher.crossSubject(), TeacherRecord::SameDayRule::Indifferent);
    EXPECT_EQ(teacher.unwantedRule(), TeacherRecord::UnwantedRule::Indifferent);
    EXPECT_EQ(teacher.unwantedAtMost(), -1);
    EXPECT_EQ(teacher.noonAdjacency(), TeacherRecord::NoonRule::Indifferent);
    EXPECT_EQ(teacher.morningAfternoon(), TeacherRecord::HalfDayRule::Indifferent);
    EXPECT_TRUE(teacher.afternoonDays().empty()); // one item is not a day name
    EXPECT_TRUE(teacher.eveningDays().empty());
    EXPECT_EQ(teacher.doublePlacement(), TeacherRecord::DoublePlacement::SameDayMornings);
    EXPECT_EQ(teacher.doubleDays(), std::vector<int>{5}); // a stray final comma is tolerated
    EXPECT_FALSE(teacher.isLocked());                     // only "1" locks
}

TEST(TeacherRecord, MenuFieldsInsideTheirSets) {
    // Week spread "6 天" is the top of its menu and morning days accept "0 天"; the day lists keep
    // their written order {3, 1} and are not sorted.
    const auto teacher = TeacherRecord::parse(
        "t|6 天|较连续|自动|2节|0 天|优先安排||不能同天|尽量不同天|0 节|尽量不连|不能同时出现|"
        "星期三,星期一|星期天|不同天的下午|自动|1|");
    EXPECT_EQ(teacher.concentrationDays(), 6);
    EXPECT_EQ(teacher.morningMaximum(), 2);
    EXPECT_EQ(teacher.morningDays(), 0);
    EXPECT_TRUE(teacher.scheduledFirst());
    EXPECT_EQ(teacher.crossGrade(), TeacherRecord::SameDayRule::Never);
    EXPECT_EQ(teacher.crossSubject(), TeacherRecord::SameDayRule::RatherNot);
    EXPECT_EQ(teacher.unwantedRule(), TeacherRecord::UnwantedRule::AtMost);
    EXPECT_EQ(teacher.unwantedAtMost(), 0);
    EXPECT_EQ(teacher.noonAdjacency(), TeacherRecord::NoonRule::RatherNot);
    EXPECT_EQ(teacher.morningAfternoon(), TeacherRecord::HalfDayRule::NeverBoth);
    EXPECT_EQ(teacher.afternoonDays(), (std::vector<int>{3, 1}));
    EXPECT_EQ(teacher.eveningDays(), std::vector<int>{7});
    EXPECT_TRUE(teacher.doubleDays().empty());
    EXPECT_EQ(teacher.doublePlacement(), TeacherRecord::DoublePlacement::DifferentDayAfternoons);
    EXPECT_TRUE(teacher.isLocked());

    // Field 11 takes "平均分配" for Evenly, or "N 节" for AtMost with N returned by unwantedAtMost.
    EXPECT_EQ(TeacherRecord::parse("t||||||||||平均分配|").unwantedRule(),
              TeacherRecord::UnwantedRule::Evenly);
    EXPECT_EQ(TeacherRecord::parse("t||||||||||10 节|").unwantedAtMost(), 10);
}

TEST(TeacherRecord, DayListText) {
    // Days 1 to 7 become names joined by commas with no trailing comma; an empty list, or one of
    // days outside 1 to 7, becomes "自动".
    EXPECT_EQ(TeacherRecord::dayListText({1, 3}), "星期一,星期三");
    EXPECT_EQ(TeacherRecord::dayListText({7}), "星期天");
    EXPECT_EQ(TeacherRecord::dayListText({}), "自动");
    EXPECT_EQ(TeacherRecord::dayListText({0, 8}), "自动");
}

TEST(TeacherRecord, ExclusionSplitsNamesFromPositions) {
    // Field 8 holds comma-terminated names, then ':' and comma-terminated positions; exclusionText
    // rebuilds the same text, terminators included.
    const auto both = TeacherRecord::parse("张三|||||||李四,王五,:1.4,2.4,|");
    EXPECT_EQ(both.exclusiveTeachers(), (std::vector<std::string>{"李四", "王五"}));
    EXPECT_EQ(both.exclusivePositions(), (std::vector<std::string>{"1.4", "2.4"}));
    EXPECT_EQ(TeacherRecord::exclusionText(both.exclusiveTeachers(), both.exclusivePositions()),
              "李四,王五,:1.4,2.4,");

    // Without a ':' the whole field is names, and the positions are empty.
    const auto namesOnly = TeacherRecord::parse("张三|||||||李四,|");
    EXPECT_EQ(namesOnly.exclusiveTeachers(), std::vector<std::string>{"李四"});
    EXPECT_TRUE(namesOnly.exclusivePositions().empty());
}

TEST(TeacherRecord, LockIsField18AndTheWindowDropsIt) {
    // The view pads an old line to 17 fields before appending the flag.
    TeacherRecord old = TeacherRecord::parse("王五|较均匀|较连续|");
    ASSERT_TRUE(old.setLocked(true));
    EXPECT_EQ(old.format(), "王五|较均匀|较连续|" + std::string(14, '|') + "1|");
    EXPECT_TRUE(old.isLocked());
    ASSERT_TRUE(old.setLocked(false));
    EXPECT_EQ(old.fieldCount(), 18);
    EXPECT_FALSE(old.isLocked());

    TeacherRecord full = TeacherRecord::newRow("张三");
    ASSERT_TRUE(full.setLocked(true));
    EXPECT_EQ(full.format(), TeacherRecord::newRow("张三").format() + "1|");
    // withoutLock drops field 18 and returns the 17-field newRow line. Text after the last
    // separator, like "tail" below, is not one of the 17 columns: it becomes an empty third field
    // followed by 15 separators.
    EXPECT_EQ(full.withoutLock().format(), TeacherRecord::newRow("张三").format());

    // The window writes all its 17 columns, even for a short line.
    EXPECT_EQ(TeacherRecord::parse("王五|较均匀|tail").withoutLock().format(),
              "王五|较均匀|" + std::string(15, '|'));

    // With 19 fields, field 18 is not the last one, so setLocked returns false and leaves the line
    // as it was.
    const std::string tooLong = "a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|1|extra|";
    TeacherRecord odd = TeacherRecord::parse(tooLong);
    EXPECT_FALSE(odd.setLocked(false));
    EXPECT_EQ(odd.format(), tooLong);
}

TEST(TeachingGroupRecord, MemberIsExactButMentionIsSubstring) {
    // Members are comma-terminated. hasMember compares whole names, so "张三" does not match "张三丰",
    // while mentions finds it as a substring; an empty name is never mentioned.
    const auto group = TeachingGroupRecord::parse("语文组|张三丰,李四,|");
    EXPECT_TRUE(group.hasMember("李四"));
    EXPECT_FALSE(group.hasMember("张三"));
    EXPECT_TRUE(group.mentions("张三"));
    EXPECT_FALSE(group.mentions("王五"));
    EXPECT_FALSE(group.mentions(""));
    EXPECT_EQ(TeachingGroupRecord::make("语文组", group.members()).format(),
              "语文组|张三丰,李四,|");
}

TEST(PositionItems, ParseSplitsAtTheLastColonAndKeepsMalformedItems) {
    // Each line is split at '|' and each item at its last ':', so "高一1:语文:2.1" keeps its first
    // colon in the value; an item with no ':' gets an empty position, and an empty line gives no
    // items.
    const std::vector<PositionItem> items = parsePositionItems({
        "不排:1.3|不排:1.4|",
        "高一1:语文:2.1|无位置|尽量不排:3.1", // text after the last separator is an item too
        "",
    });
    const std::vector<PositionItem> expected = {{"不排", "1.3"},
                                                {"不排", "1.4"},
                                                {"高一1:语文", "2.1"},
                                                {"无位置", ""},
                                                {"尽量不排", "3.1"}};
    EXPECT_EQ(items, expected);
}

TEST(PositionItems, FormatGoesDayByDayAndKeepsPairsInOrder) {
    // A fixed odd/even pair in one slot is two items at the same position, no plan needed.
    const std::vector<PositionItem> items = {{"美术", "2.1"}, {"x", "bad"},     {"音乐", "1.3"},
                                             {"美术", "1.3"}, {"数学", "1.10"}, {"语文", "1.2"}};
    EXPECT_EQ(formatPositionItems(items),
              std::vector<std::string>{"语文:1.2|音乐:1.3|美术:1.3|数学:1.10|美术:2.1|x:bad|"});
    // No items give no lines, not one empty line.
    EXPECT_TRUE(formatPositionItems({}).empty());

    // Enough pairs that an unstable sort would swap some of them.
    std::vector<PositionItem> pairs;
    // This builds 80 items at 40 positions from 5.8 back to 1.1, with "音乐" before "美术" at each.
    // After a format and parse round trip the positions rise and every pair keeps "音乐" first,
    // which needs a stable sort.
    for (int day = 5; day >= 1; --day) {
        for (int period = 8; period >= 1; --period) {
            const std::string position = std::to_string(day) + "." + std::to_string(period);
            pairs.push_back({"音乐", position});
            pairs.push_back({"美术", position});
        }
    }
    const std::vector<PositionItem> sorted = parsePositionItems(formatPositionItems(pairs));
    ASSERT_EQ(sorted.size(), pairs.size());
    for (std::size_t i = 0; i < sorted.size(); i += 2) {
        EXPECT_EQ(sorted[i].value, "音乐") << sorted[i].position;
        EXPECT_EQ(sorted[i + 1].value, "美术") << sorted[i].position;
        EXPECT_EQ(sorted[i + 1].position, sorted[i].position);
    }
    EXPECT_EQ(sorted.front().position, "1.1");
}

TEST(PositionItems, FortyLimitsBreakJustAfter200Bytes) {
    // Five days of eight periods, given last slot first.
    std::vector<PositionItem> items;
    // The items are given from 5.8 back to 1.1. Fifteen items make 195 bytes, so the break comes
    // only after the 16th; the lines hold 16, 16 and 8 items, and the last one is 104 bytes.
    for (int day = 5; day >= 1; --day) {
        for (int period = 8; period >= 1; --period) {
            items.push_back({"尽量不排", std::to_string(day) + "." + std::to_string(period)});
        }
    }
    const std::vector<std::string> lines = formatPositionItems(items);
    // Each item is 13 bytes in the file's code page (17 in UTF-8): 16 items make 208 bytes.
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_GT(common::cp936Length(lines[i]), 200u);
        // The upper bound allows one item past the 200-byte mark.
        EXPECT_LE(common::cp936Length(lines[i]), 200u + 13u);
    }
    EXPECT_LE(common::cp936Length(lines.back()), 200u);
    EXPECT_TRUE(lines[0].starts_with("尽量不排:1.1|尽量不排:1.2|"));

    // Parsing the lines gives all 40 items in slot order, and formatting them again gives
    // identical lines.
    const std::vector<PositionItem> back = parsePositionItems(lines);
    ASSERT_EQ(back.size(), 40u);
    EXPECT_EQ(back.front().position, "1.1");
    EXPECT_EQ(back.back().position, "5.8");
    EXPECT_EQ(formatPositionItems(back), lines);
}

TEST(LinkedMemberRecord, DoublesAndPeriods) {
    // The length needs "N 节连排" with one blank; "不连排", no blank, no digits and empty text all give
    // 0.
    const struct {
        const char* text;
        int length;
    } cases[] = {{"不连排", 0},  {"2 节连排", 2}, {"12 节连排", 12},
                 {"2节连排", 0}, {" 节连排", 0},  {"x 节连排", 0},
                 {"", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(
            LinkedMemberRecord::parse(std::string("c|k|3|t|v|") + c.text + "|").doubleLength(),
            c.length)
            << c.text;
    }
    // make writes the length back as "N 节连排" and the periods as a number; a length of 1 writes
    // "不连排".
    const auto member = LinkedMemberRecord::make("高一1", "物理", 3, "张三", "实验室", 2);
    EXPECT_EQ(member.format(), "高一1|物理|3|张三|实验室|2 节连排|");
    EXPECT_EQ(member.periods(), 3);
    EXPECT_EQ(LinkedMemberRecord::make("c", "k", 1, "", "", 1).text(LinkedMemberRecord::Doubles),
              "不连排");
    // newRow leaves the periods field empty, and an empty field reads -1.
    EXPECT_EQ(LinkedMemberRecord::newRow("高一1").periods(), -1);
}

TEST(HourAllocationRecord, ItemsOfTheDayList) {
    using Item = HourAllocationRecord::Item;
    using HalfDay = HourAllocationRecord::HalfDay;
    // Layout: the course, '@', items of day:amount&half-day each ended by '|', and a closing '@'.
    const std::string line = "语文@1:1 节&上午|3:0.5 节&自动|@";
    const auto record = HourAllocationRecord::parse(line);
    EXPECT_EQ(record.course(), "语文");
    const std::vector<Item> expected = {{1, 1.0, HalfDay::Morning}, {3, 0.5, HalfDay::Automatic}};
    EXPECT_EQ(record.items(), expected);
    EXPECT_EQ(HourAllocationRecord::make("语文", expected).format(), line);

    // Extra blanks in the amount still read 0, an unknown half-day such as "晚上" reads Automatic,
    // and an item with no ':' becomes {-1, -1, Automatic}; "英语@@" has no items.
    const auto odd = HourAllocationRecord::parse("数学@2:0   节&晚上|5:4 节&下午|x|@");
    const std::vector<Item> oddItems = {
        {2, 0.0, HalfDay::Automatic}, {5, 4.0, HalfDay::Afternoon}, {-1, -1, HalfDay::Automatic}};
    EXPECT_EQ(odd.items(), oddItems);
    EXPECT_TRUE(HourAllocationRecord::parse("英语@@").items().empty());
}

TEST(HourAllocationRecord, AmountTextKeepsTheMenuBlanks) {
    // Zero is written with three blanks before "节" and every other amount with one; the number has
    // no trailing zeros (1.5, 0.25, 4).
    EXPECT_EQ(HourAllocationRecord::amountText(0), "0   节");
    EXPECT_EQ(HourAllocationRecord::amountText(1.5), "1.5 节");
    EXPECT_EQ(HourAllocationRecord::amountText(4), "4 节");
    EXPECT_EQ(HourAllocationRecord::amountText(5), "5 节");
    EXPECT_EQ(HourAllocationRecord::amountText(0.25), "0.25 节");
}

TEST(HourGroupRecord, Classes) {
    const auto group = HourGroupRecord::parse("初一组|初一1,初一2,|");
    EXPECT_EQ(group.classes(), (std::vector<std::string>{"初一1", "初一2"}));
    EXPECT_EQ(HourGroupRecord::make("初一组", group.classes()).format(), "初一组|初一1,初一2,|");
}

TEST(StudentGroupRecord, TwoShapesByFieldCount) {
    // A line of fewer than six fields has the list shape: field 2 holds the members, the teacher
    // is empty and the weekly periods read -1.
    const auto list = StudentGroupRecord::parse("选修A|001,002,|");
    EXPECT_EQ(list.shape(), StudentGroupRecord::Shape::List);
    EXPECT_EQ(list.name(), "选修A");
    EXPECT_EQ(list.members(), (std::vector<std::string>{"001", "002"}));
    EXPECT_EQ(list.teacher(), "");
    EXPECT_EQ(list.weeklyPeriods(), -1);

    // Short of six fields it is still the list shape, whatever follows the members.
    EXPECT_EQ(StudentGroupRecord::parse("选修A|001,|x|4|").members(),
              std::vector<std::string>{"001"});

    // A line of six fields has the table shape: the teacher is field 2, the periods are field 3
    // and the members move to field 6.
    const auto table = StudentGroupRecord::parse("物理1|张三|4|d|e|001,003,|");
    EXPECT_EQ(table.shape(), StudentGroupRecord::Shape::Table);
    EXPECT_EQ(table.name(), "物理1");
    EXPECT_EQ(table.members(), (std::vector<std::string>{"001", "003"}));
    EXPECT_EQ(table.teacher(), "张三");
    EXPECT_EQ(table.weeklyPeriods(), 4);

    EXPECT_EQ(StudentGroupRecord::make("选修A", {"001", "002"}).format(), "选修A|001,002,|");
    EXPECT_EQ(
        StudentGroupRecord::makeTable("物理1", "张三", "4", "d", "e", {"001", "003"}).format(),
        "物理1|张三|4|d|e|001,003,|");
    EXPECT_EQ(StudentRecord::make("20230101", "张三").format(), "20230101|张三|");
}

TEST(SettingsRecord, DefaultsAndImportance) {
    using Importance = SettingsRecord::Importance;
    // The defaults are nineteen fields, with 3 in field 10 and 0 in field 11.
    EXPECT_EQ(SettingsRecord::defaults().format(), "1|1|1|1|1|1|1|1|1|3|0|1|1|1|1|0|0|0|0|");

    // Levels 1, 3, 5 and 7 map to Normal, Important, VeryImportant and MostImportant, while 2, an
    // empty field and "x" read Normal. Fields 10 and 11 give 4 and 6, "0" in field 12 turns
    // placeAll off, field 13 gives 7, and fields 16 to 19 give the two unwanted ranges.
    const auto stored = SettingsRecord::parse("1|3|5|7|2||x|1|1|4|6|0|7|5|3|1|2|3|5|");
    EXPECT_EQ(stored.importance(SettingsRecord::WeeklySplit), Importance::Normal);
    EXPECT_EQ(stored.importance(SettingsRecord::EarlyLate), Importance::Important);
    EXPECT_EQ(stored.importance(SettingsRecord::CoursePriority), Importance::VeryImportant);
    EXPECT_EQ(stored.importance(SettingsRecord::MixDifficulty), Importance::MostImportant);
    EXPECT_EQ(stored.importance(SettingsRecord::MixScience), Importance::Normal);
    EXPECT_EQ(stored.importance(SettingsRecord::EvenSpread), Importance::Normal);
    EXPECT_EQ(stored.importance(SettingsRecord::TeacherWeekSpread), Importance::MostImportant);
    EXPECT_EQ(stored.earlyMorningPeriods(), 4);
    EXPECT_EQ(stored.earlyAfternoonPeriods(), 6);
    EXPECT_FALSE(stored.placeAll());
    EXPECT_EQ(stored.unwantedMorning(), (SettingsRecord::PeriodRange{1, 2}));
    EXPECT_EQ(stored.unwantedAfternoon(), (SettingsRecord::PeriodRange{3, 5}));

    // The shown names follow the same order as the stored values.
    SettingsRecord changed = SettingsRecord::defaults();
    // setImportance stores the numeric level, so VeryImportant writes "5"; the enum value cast to
    // an index picks the matching shown name.
    changed.setImportance(SettingsRecord::CrossGrade, Importance::VeryImportant);
    EXPECT_EQ(changed.text(SettingsRecord::CrossGrade), "5");
    const auto index = static_cast<std::size_t>(changed.importance(SettingsRecord::CrossGrade));
    EXPECT_EQ(values::importanceShown().values[index], "非常重要");
}

TEST(SettingsRecord, MissingAndBadFields) {
    // An older line of twelve fields.
    const auto old = SettingsRecord::parse("1|1|1|1|1|1|1|1|1|||1|");
    // The line has twelve fields. Empty fields 10 and 11 read 3 and 1, "1" in field 12 turns
    // placeAll on, the absent field 13 reads Important, and the absent range fields give {0, 0}.
    EXPECT_EQ(old.earlyMorningPeriods(), 3);
    EXPECT_EQ(old.earlyAfternoonPeriods(), 1);
    EXPECT_TRUE(old.placeAll());
    EXPECT_EQ(old.importance(SettingsRecord::TeacherWeekSpread),
              SettingsRecord::Importance::Important);
    EXPECT_EQ(old.importance(SettingsRecord::CrossGrade), SettingsRecord::Importance::Normal);
    EXPECT_EQ(old.unwantedMorning(), (SettingsRecord::PeriodRange{0, 0}));

    // Early counts of 8 and 7 also fall back to 3 and 1, and "是" is not "1", so placeAll is off.
    const auto bad = SettingsRecord::parse("1|1|1|1|1|1|1|1|1|8|7|是||1|1|x|-|节|2节|");
    EXPECT_EQ(bad.earlyMorningPeriods(), 3);
    EXPECT_EQ(bad.earlyAfternoonPeriods(), 1);
    EXPECT_FALSE(bad.placeAll());
    // A present but empty field 13 is simply not one of the stored levels.
    EXPECT_EQ(bad.importance(SettingsRecord::TeacherWeekSpread),
              SettingsRecord::Importance::Normal);
    // Range bounds "x", "-" and "节" read 0, while "2节" reads 2.
    EXPECT_EQ(bad.unwantedMorning(), (SettingsRecord::PeriodRange{0, 0}));
    EXPECT_EQ(bad.unwantedAfternoon(), (SettingsRecord::PeriodRange{0, 2}));
}

TEST(ExchangeRecord, SwitchesAndTheirDefaults) {
    const ExchangeRecord defaults = ExchangeRecord::defaults();
    // There are eight switches, each stored as "1" or "0".
    EXPECT_EQ(defaults.format(), "0|0|1|1|1|0|0|1|");

    // Missing or unknown texts fall back to each switch's own default.
    const auto stored = ExchangeRecord::parse("1|x|0|");
    // "1" turns MoveFixed on, "x" leaves UseForbidden at its default of off, "0" turns
    // WarnCombined off, and the five absent fields take their defaults.
    EXPECT_TRUE(stored.isOn(ExchangeRecord::MoveFixed));
    EXPECT_FALSE(stored.isOn(ExchangeRecord::UseForbidden));
    EXPECT_FALSE(stored.isOn(ExchangeRecord::WarnCombined));
    EXPECT_TRUE(stored.isOn(ExchangeRecord::WarnFixed));
    EXPECT_FALSE(stored.isOn(ExchangeRecord::WarnUneven));
    EXPECT_TRUE(stored.isOn(ExchangeRecord::WarnBothHalves));

    ExchangeRecord changed = defaults;
    // As the changed digits show, WarnUneven is field 6 and WarnBothHalves is field 8.
    changed.set(ExchangeRecord::WarnUneven, true);
    changed.set(ExchangeRecord::WarnBothHalves, false);
    EXPECT_EQ(changed.format(), "0|0|1|1|1|1|0|0|");
}

TEST(CellLine, FieldsAndStatus) {
    // The line has five fields, so the second course, teacher and venue and the student group all
    // read empty.
    const auto five = CellLine::parse("2.3|1|数学|李四|教室|");
    EXPECT_EQ(five.position(), (common::Position{2, 3}));
    EXPECT_EQ(five.status(), 1);
    EXPECT_EQ(five.venue(), "教室");
    EXPECT_EQ(five.secondCourse(), "");
    EXPECT_EQ(five.studentGroup(), "");

    const auto full = CellLine::parse("1.3|4|音乐|赵六|琴房|美术|钱七|画室|选修A|");
    EXPECT_EQ(full.secondCourse(), "美术");
    EXPECT_EQ(full.secondTeacher(), "钱七");
    EXPECT_EQ(full.secondVenue(), "画室");
    EXPECT_EQ(full.studentGroup(), "选修A");
    // make with all nine values formats like the parsed line; given only three texts, it leaves
    // the last five fields empty.
    EXPECT_EQ(
        CellLine::make({1, 3}, 4, "音乐", "赵六", "琴房", "美术", "钱七", "画室", "选修A").format(),
        full.format());
    EXPECT_EQ(CellLine::make({5, 8}, 3, "", "", "").format(), "5.8|3||||||||");

    // Status must be a bare digit from 0 to 4; 5, a negative, empty text, a leading blank and a
    // unit all give -1.
    for (const char* status : {"5", "-1", "", " 2", "2节", "x"}) {
        EXPECT_EQ(CellLine::parse(std::string("1.1|") + status + "|").status(), -1) << status;
    }
    EXPECT_EQ(CellLine::parse("1.1|0|").status(), 0);
    // The position needs "day.period"; a comma gives no position.
    EXPECT_FALSE(CellLine::parse("1,1|1|").position().has_value());
}

} // namespace
