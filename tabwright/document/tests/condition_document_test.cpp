/*
 * Tests the condition document's line store: how section markers are spelled and recognised, which
 * begin and end lines a reader takes when sections repeat, lose their end or have stray ends, and
 * how sections are replaced, removed and appended. It checks that each change moves the revision
 * on, and that SectionIndex answers as the document does. It also covers the name refusals, the
 * class phrase used in messages, and the Week reader's limits, columns, day parts and period
 * labels.
 */
#include "tabwright/document/condition_document.h"
#include "tabwright/document/name_check.h"
#include "tabwright/document/section_index.h"
#include "tabwright/document/week.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace tabwright::document;

namespace {

// The singleton course section shared by the tests below.
const Marker kCourse = singletonSection("course");

} // namespace

// Singleton markers add "_begin" and "_end"; entity markers join prefix and entity with '@' first;
// the student sections use "@begin" and "@end".
TEST(ConditionDocument, MarkerForms) {
    EXPECT_EQ(singletonSection("weekcount").begin, "weekcount_begin");
    EXPECT_EQ(singletonSection("weekcount").end, "weekcount_end");
    EXPECT_EQ(entitySection(prefix::classPlan, "初一1班").begin, "classplan@初一1班_begin");
    EXPECT_EQ(entitySection(prefix::classPlan, "初一1班").end, "classplan@初一1班_end");
    EXPECT_EQ(studentSection().begin, "student@begin");
    EXPECT_EQ(studentGroupSection().end, "student_zhu@end");
    EXPECT_EQ(sectionKeyOfBeginLine("classplan@初一1班_begin"), "classplan@初一1班");
    EXPECT_EQ(sectionKeyOfBeginLine("weekcount_begin"), "weekcount");
    EXPECT_EQ(sectionKeyOfBeginLine("student_zhu@begin"), "student_zhu");
    // A content line and an unknown key both give the empty key.
    EXPECT_EQ(sectionKeyOfBeginLine("语文|自动|"), "");
    EXPECT_EQ(sectionKeyOfBeginLine("unknown_begin"), "");
}

// The second course section is never read: lookups take the first begin and the first end after
// it.
TEST(ConditionDocument, ReadersUseTheFirstBeginAndTheFirstEnd) {
    const ConditionDocument doc(
        {"course_begin", "语文|", "course_end", "course_begin", "数学|", "course_end"});
    EXPECT_EQ(doc.findLine("course_begin"), 0);
    // Only the lines strictly between the markers are returned.
    EXPECT_EQ(doc.sectionLines(kCourse), std::vector<std::string>{"语文|"});
    EXPECT_EQ(doc.findLine("absent"), -1);
}

TEST(ConditionDocument, SectionWithoutContent) {
    // End before begin, or no end: no content, though the section counts as present.
    const ConditionDocument reversed({"course_end", "语文|", "course_begin"});
    EXPECT_TRUE(reversed.sectionLines(kCourse).empty());
    EXPECT_TRUE(reversed.hasSection(kCourse));
    const ConditionDocument noEnd({"course_begin", "语文|"});
    EXPECT_TRUE(noEnd.sectionLines(kCourse).empty());
    // Without a begin line the section is absent.
    EXPECT_FALSE(ConditionDocument({"x"}).hasSection(kCourse));
}

TEST(ConditionDocument, SingleLineSectionsNeedExactlyOneLine) {
    const Marker week = singletonSection("weekcount");
    EXPECT_EQ(
        ConditionDocument({"weekcount_begin", "5|0|5|3|0|", "weekcount_end"}).singleLine(week),
        "5|0|5|3|0|");
    // Two content lines, or none, give no line at all.
    EXPECT_FALSE(ConditionDocument({"weekcount_begin", "5|0|5|3|0|", "x", "weekcount_end"})
                     .singleLine(week));
    EXPECT_FALSE(ConditionDocument({"weekcount_begin", "weekcount_end"}).singleLine(week));
}

// Ranges are a first and a last index, both inclusive, within 0 to lineCount() - 1.
TEST(ConditionDocument, DeleteRangeIgnoresBadRanges) {
    ConditionDocument doc({"a", "b", "c", "d"});
    doc.deleteRange(-1, 2);
    doc.deleteRange(2, 1);
    // Index 4 is past the last of four lines, so this range is ignored too.
    doc.deleteRange(1, 4);
    EXPECT_EQ(doc.lineCount(), 4);
    // Removes b and c, at indices 1 and 2.
    doc.deleteRange(1, 2);
    EXPECT_EQ(doc.lines(), (std::vector<std::string>{"a", "d"}));
}

// The old section goes, the new one is appended after classname, and an empty list removes the
// markers as well.
TEST(ConditionDocument, ReplaceSectionAppendsAtTheEndAndEmptyContentRemovesIt) {
    ConditionDocument doc(
        {"course_begin", "语文|", "course_end", "classname_begin", "1班|", "classname_end"});
    doc.replaceSection(kCourse, {"数学|", "英语|"});
    EXPECT_EQ(doc.lines(),
              (std::vector<std::string>{"classname_begin", "1班|", "classname_end", "course_begin",
                                        "数学|", "英语|", "course_end"}));
    doc.replaceSection(kCourse, {});
    EXPECT_EQ(doc.lines(), (std::vector<std::string>{"classname_begin", "1班|", "classname_end"}));
}

TEST(ConditionDocument, AddLineToListSection) {
    const Marker groups = singletonSection("jiaoyanzhu");
    ConditionDocument doc({"course_begin", "语文|", "course_end"});
    // The first call creates the section at the end of the document; the second adds its line
    // inside it, after the first.
    doc.addLineToListSection(groups, "语文组|张三,李四,|");
    doc.addLineToListSection(groups, "数学组|王五,|");
    EXPECT_EQ(doc.lines(),
              (std::vector<std::string>{"course_begin", "语文|", "course_end", "jiaoyanzhu_begin",
                                        "语文组|张三,李四,|", "数学组|王五,|", "jiaoyanzhu_end"}));
}

// Only a name already ending in 班 is left as it is; "班长" ends in 长 and so gains one.
TEST(NameCheck, AClassInAMessageEndsInOneBan) {
    for (const auto& [name, phrase] :
         std::vector<std::pair<std::string, std::string>>{{"初一4班", "初一4班"},
                                                          {"初一(4)", "初一(4)班"},
                                                          {"一班", "一班"},
                                                          {"Class 7", "Class 7班"},
                                                          {"班长", "班长班"},
                                                          {"", "班"}}) {
        EXPECT_EQ(tabwright::document::classPhrase(name), phrase) << name;
    }
}

// Full marker lines and the separator characters are refused; marker matching is case-sensitive,
// so "Course_begin" passes, and a bare "course" is a plain name.
TEST(NameCheck, RefusesSeparatorsLineBreaksAndMarkers) {
    for (const char* bad : {"a|b", "张 三", "a,b", "a&b", "a:b", "a@b", "a\nb", "a\rb",
                            "course_begin", "weekcount_end", "condition_begin", "student@begin",
                            "sheetinformation_end", "guanlian_end", "password_begin"}) {
        EXPECT_TRUE(nameRefusal(bad)) << bad;
    }
    for (const char* good : {"初一(1)班", "张三", "course", "Course_begin", "体育2", "信息技术"}) {
        EXPECT_FALSE(nameRefusal(good)) << good;
    }
    // Without a field name the message starts with "名称".
    EXPECT_EQ(*nameRefusal("a|b"), "名称“a|b”中含有不能使用的字符“|”！");
    // The field named begins the message; the characters alone leave marker lines to the caller.
    EXPECT_EQ(*nameRefusal("语|文", "课程名称"), "课程名称“语|文”中含有不能使用的字符“|”！");
    // A space is named as 空格 rather than quoted.
    EXPECT_EQ(*characterRefusal("张 三", "教师姓名"), "教师姓名“张 三”中含有不能使用的字符空格！");
    EXPECT_FALSE(characterRefusal("course_begin", "课程名称"));
    EXPECT_TRUE(nameRefusal("course_begin", "课程名称"));
}

// Columns number the slots day by day: column = (day - 1) × 7 + period, so 8 is day 2 period 1 and
// 35 is day 5 period 7.
TEST(Week, SlotOfColumnNeedsTheWeek) {
    // E=0, M=4, A=3, V=0: P=7; "1.5" is Monday's first afternoon period.
    const ConditionDocument doc({"weekcount_begin", "5|0|4|3|0|", "weekcount_end"});
    const std::optional<Week> week = weekOf(doc);
    ASSERT_TRUE(week);
    EXPECT_EQ(week->slotOfColumn(8), (common::Position{2, 1}));
    EXPECT_EQ(week->slotOfColumn(5), (common::Position{1, 5}));
    EXPECT_EQ(week->slotOfColumn(35), (common::Position{5, 7}));
    EXPECT_EQ(week->columnOf({5, 7}), 35);
    // Column 36 is past 5 × 7 and column 0 is before the first; a document without the week line
    // has no Week.
    EXPECT_FALSE(week->slotOfColumn(36));
    EXPECT_FALSE(week->slotOfColumn(0));
    EXPECT_FALSE(weekOf(ConditionDocument({"course_begin", "course_end"})));
}

// The passing lines reach the top of each range: 7 days, 4 early, 8 morning, 6 afternoon and 6
// evening periods. The least passing line has 1 day and 1 morning period, and 0 morning periods
// fails. Every failing read carries the same message and no week; a missing or empty week section
// has a message of its own.
TEST(Week, OneSetOfLimitsForEveryReader) {
    const std::string bad(kBadWeekMessage);
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"weekcount_begin", "7|4|8|6|6|", "weekcount_end"}, ""},
        {{"weekcount_begin", "1|0|1|0|0|", "weekcount_end"}, ""},
        {{"weekcount_begin", "5|0|9|3|0|", "weekcount_end"}, bad}, // nine morning periods
        {{"weekcount_begin", "8|0|4|3|0|", "weekcount_end"}, bad},
        {{"weekcount_begin", "5|5|4|3|0|", "weekcount_end"}, bad},
        {{"weekcount_begin", "5|0|0|3|0|", "weekcount_end"}, bad},
        {{"weekcount_begin", "5|0|4|7|0|", "weekcount_end"}, bad},
        {{"weekcount_begin", "5|0|4|3|7|", "weekcount_end"}, bad},
        {{"weekcount_begin", "5|0|4|3|", "weekcount_end"}, bad},
        {{"weekcount_begin", "5|0|四|3|0|", "weekcount_end"}, bad},
        {{"weekcount_begin", "weekcount_end"}, std::string(kNoWeekMessage)},
        {{"course_begin", "course_end"}, std::string(kNoWeekMessage)},
    };
    for (const auto& [lines, message] : cases) {
        // readWeek gives the week and a message, the message empty on success.
        const WeekRead read = readWeek(ConditionDocument(lines));
        EXPECT_EQ(read.message, message) << lines[1];
        EXPECT_EQ(read.week.has_value(), message.empty()) << lines[1];
        if (read.week) {
            // A week that was read formats back to exactly the line it came from.
            EXPECT_EQ(read.week->format(), lines[1]);
            EXPECT_TRUE(read.week->isValid());
        }
    }
}

TEST(Week, DayPartsOfAFullDay) {
    const Week week = *Week::parse("5|1|4|3|2|"); // periods: 1 | 2-5 | 6-8 | 9-10
    using P = DayPart;
    // Periods run through the day in the order early, morning, afternoon, evening; Regular is
    // morning plus afternoon, and All is the whole day.
    const std::tuple<P, int, int> parts[] = {{P::Early, 1, 1},     {P::Morning, 2, 5},
                                             {P::Afternoon, 6, 8}, {P::Evening, 9, 10},
                                             {P::Regular, 2, 8},   {P::All, 1, 10}};
    for (const auto& [part, first, last] : parts) {
        EXPECT_EQ(week.firstPeriod(part), first);
        EXPECT_EQ(week.lastPeriod(part), last);
    }
    EXPECT_EQ(week.partOf(1), P::Early);
    EXPECT_EQ(week.partOf(6), P::Afternoon);
    EXPECT_EQ(week.partOf(10), P::Evening);
    // Period 11 is past the 10 of this day, so it has no part.
    EXPECT_FALSE(week.partOf(11));
    const Week bare = *Week::parse("5|0|4|0|0|"); // empty parts hold no period
    EXPECT_FALSE(bare.inPart(P::Early, 1));
    EXPECT_FALSE(bare.inPart(P::Afternoon, 5));
    EXPECT_EQ(bare.partOf(4), P::Morning);
}

TEST(Week, PeriodLabelsNameThePartAndTheNumberWithinIt) {
    const Week week = *Week::parse("5|2|4|3|2|"); // periods: 1-2 | 3-6 | 7-9 | 10-11
    const std::tuple<int, const char*, const char*> periods[] = {
        {1, "早自习1", "早自习第1节"},
        {2, "早自习2", "早自习第2节"},
        {3, "上午1", "上午第1节"},
        {6, "上午4", "上午第4节"},
        {7, "下午1", "下午第1节"},
        {9, "下午3", "下午第3节"},
        {10, "晚自习1", "晚自习第1节"},
        {11, "晚自习2", "晚自习第2节"},
        {0, "0", "第0节"}, // outside the day: the bare number
        {12, "12", "第12节"}};
    // Labels restart at 1 in each part: period 7 is the afternoon's first.
    for (const auto& [period, label, name] : periods) {
        EXPECT_EQ(week.periodLabel(period), label) << period;
        EXPECT_EQ(week.periodName(period), name) << period;
    }
    EXPECT_EQ(week.slotName({1, 3}), "星期一上午第1节");
    // Day 7 is 星期天, the last of dayNames.
    EXPECT_EQ(week.slotName({7, 11}), "星期天晚自习第2节");
    EXPECT_EQ(week.slotName({8, 7}), "8下午第1节"); // a day beyond the week keeps its number

    // Without early self-study the day starts in the morning; an empty afternoon moves the
    // evening up.
    const Week plain = *Week::parse("5|0|4|0|1|");
    EXPECT_EQ(plain.periodLabel(1), "上午1");
    EXPECT_EQ(plain.periodLabel(4), "上午4");
    // Period 5 follows the four morning periods, so with no afternoon it is the evening's first.
    EXPECT_EQ(plain.periodLabel(5), "晚自习1");
    EXPECT_EQ(plain.periodName(5), "晚自习第1节");
}

TEST(ConditionDocument, AddLineToADamagedListSectionKeepsTheOtherSections) {
    const Marker groups = singletonSection("jiaoyanzhu");
    // The section lost its end: the line must not swallow the course section after it.
    ConditionDocument noEnd({"jiaoyanzhu_begin", "course_begin", "语文|", "course_end"});
    noEnd.addLineToListSection(groups, "语文组|张三,|");
    EXPECT_EQ(noEnd.lines(),
              (std::vector<std::string>{"jiaoyanzhu_begin", "语文组|张三,|", "jiaoyanzhu_end",
                                        "course_begin", "语文|", "course_end"}));
    // The repaired end sits before course_begin, so removing the group section leaves the course
    // lines whole.
    noEnd.replaceSection(groups, {});
    EXPECT_EQ(noEnd.sectionLines(kCourse), std::vector<std::string>{"语文|"});

    // A stray end before any begin: the new section gets its own end.
    ConditionDocument strayEnd({"jiaoyanzhu_end", "x"});
    strayEnd.addLineToListSection(groups, "数学组|李四,|");
    EXPECT_EQ(strayEnd.lines(), (std::vector<std::string>{"jiaoyanzhu_end", "x", "jiaoyanzhu_begin",
                                                          "数学组|李四,|", "jiaoyanzhu_end"}));
}

TEST(ConditionDocument, ReplacingASectionThatLostItsEnd) {
    ConditionDocument doc({"course_begin", "语文|", "classname_begin", "1班|", "classname_end"});
    // The course section without an end is replaced without taking the classname section that
    // follows it.
    doc.replaceSection(kCourse, {"数学|"});
    EXPECT_EQ(doc.sectionLines(kCourse), std::vector<std::string>{"数学|"});
    EXPECT_EQ(doc.sectionLines(singletonSection("classname")), std::vector<std::string>{"1班|"});
    // A stray end before the begin is not the section's end.
    const ConditionDocument stray({"course_end", "course_begin", "语文|", "course_end"});
    EXPECT_EQ(stray.sectionLines(kCourse), std::vector<std::string>{"语文|"});
}

// The index is built from one document holding a stray end, a repeated section, sections without
// ends and a section never present, and must agree with the document for each marker.
TEST(SectionIndex, AnswersAsTheDocumentDoes) {
    const ConditionDocument doc({"course_end", "course_begin", "语文|", "course_end",
                                 "course_begin", "数学|", "course_end", "classname_begin", "1班|",
                                 "classplan@1班_begin", "语文|", "student@begin", "1|张|",
                                 "student@end", "x_end"});
    const SectionIndex index(doc);
    for (const Marker& marker :
         {kCourse, singletonSection("classname"), entitySection(prefix::classPlan, "1班"),
          studentSection(), singletonSection("weekcount"), singletonSection("x")}) {
        EXPECT_EQ(index.sectionLines(marker), doc.sectionLines(marker)) << marker.begin;
        EXPECT_EQ(index.hasSection(marker), doc.hasSection(marker)) << marker.begin;
    }
}

TEST(ConditionDocument, EveryChangeMovesTheRevisionOn) {
    using Change = void (*)(ConditionDocument&);
    const std::vector<std::pair<const char*, Change>> changes = {
        {"append", [](ConditionDocument& d) { d.appendLine("x"); }},
        {"append lines",
         [](ConditionDocument& d) {
             d.appendLines({"x", "y"});
         }},
        {"replace", [](ConditionDocument& d) { d.replaceSection(kCourse, {"数学|"}); }},
        {"remove", [](ConditionDocument& d) { d.removeSection(kCourse); }},
        {"add to list", [](ConditionDocument& d) { d.addLineToListSection(kCourse, "英语|"); }},
        {"delete range", [](ConditionDocument& d) { d.deleteRange(0, 0); }},
        {"lines", [](ConditionDocument& d) { d.lines().push_back("x"); }},
        {"clear", [](ConditionDocument& d) { d.clear(); }},
    };
    // The mutable lines() reference counts as a change, as does deleteRange(0, 0), which removes
    // the one line at index 0.
    for (const auto& [name, change] : changes) {
        ConditionDocument doc({"course_begin", "语文|", "course_end"});
        const auto before = doc.revision();
        change(doc);
        EXPECT_GT(doc.revision(), before) << name;
    }
    // Reading changes nothing.
    const ConditionDocument reader({"course_begin", "语文|", "course_end"});
    std::ignore = reader.lines();
    std::ignore = reader.sectionLines(kCourse);
    // A fresh document starts at revision 0, and const reads keep it there.
    EXPECT_EQ(reader.revision(), 0u);
    // A document put in place of another, even an older copy of it, has a revision new to both.
    ConditionDocument current({"course_begin", "course_end"});
    const ConditionDocument old = current;
    current.appendLine("x");
    const auto built = current.revision();
    // Copy-assigning the older copy still raises the revision past built, and assigning a fresh
    // document raises it again, past built + 1.
    current = old;
    EXPECT_GT(current.revision(), built);
    current = ConditionDocument();
    EXPECT_GT(current.revision(), built + 1);
}
