/*
 * Tests PlanTable, the editable grid of one class's teaching plan, against ConditionDocument
 * fixtures built by planDocument. Each test loads a class's classplan section into a table and
 * drives it through ScriptedDialogs with queued answers and choices. It then checks cells, the
 * texts shown, the chooser requests, or the section written back. Loading maps plan-line fields to
 * 17 grid columns and drops rows whose course is not in the course section. Saving writes the
 * fields in line order and converts older, shorter lines. Refusals must leave both the table and
 * the document unchanged.
 */
#include "tabwright/conditions/plan_table.h"

#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/sections/plan_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace tabwright::conditions;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;
using Lines = std::vector<std::string>;

namespace {

// A plan line in the current 17-field layout with every field filled. Field order is course,
// teacher, weekly, venue, double type, double count, double length, morning, combined, sync,
// early, evening, days apart, main subject, partner, teacher group, student group.
const std::string kFullLine =
    "语文|张三|5节|教室1|连课分散|1次连课|2节连上|自动|不是合班课|无同步课|"
    "1节|2节|1天|是|音乐|李四&王五&|A组|";
// An 11-field line in an older layout that has no double-type field, so the double count follows
// the venue directly.
const std::string kOldLine =
    "数学|王五|4节|机房|1次连课|2节连上|全部在上午|不是合班课|无同步课|0节|1节|";
// The older line as save writes it: 连课连上 is inserted after the venue, 无所谓 fills days apart, and
// four empty fields follow, giving 17 fields.
const std::string kOldLineConverted = "数学|王五|4节|机房|连课连上|1次连课|2节连上|全部在上午|"
                                      "不是合班课|无同步课|0节|1节|无所谓|||||";

// Builds four courses and three classes, with 化学 left out on purpose. Class order here is the
// order neighbourClass and the class choosers follow. Each pair adds one classplan@name section;
// an empty pair list gives no plan sections at all.
ConditionDocument planDocument(const std::vector<std::pair<std::string, Lines>>& plans) {
    ConditionDocument document;
    document.appendLines({"course_begin", "语文|", "数学|", "音乐|", "美术|", "course_end"});
    document.appendLines({"classname_begin", "初一1班|", "初一2班|", "初一3班|", "classname_end"});
    for (const auto& [name, lines] : plans) {
        document.appendLine("classplan@" + name + "_begin");
        document.appendLines(lines);
        document.appendLine("classplan@" + name + "_end");
    }
    return document;
}

// Reads back exactly what save and copyToClasses wrote for a class.
Lines planOf(const ConditionDocument& document, const std::string& className) {
    return document.sectionLines(tabwright::document::entitySection("classplan@", className));
}

// The document is a temporary, so tests using this helper check only the table's own state.
PlanTable tableOf(const Lines& lines) {
    PlanTable table;
    table.load(planDocument({{"初一1班", lines}}), "初一1班");
    return table;
}

// Throws on an unknown caption, so a misspelt caption fails the test instead of dereferencing
// end().
const PlanMenuItem& menuItem(int column, const std::string& caption) {
    const auto& menu = planColumnMenu(column);
    const auto it = std::find_if(menu.begin(), menu.end(),
                                 [&](const PlanMenuItem& item) { return item.caption == caption; });
    if (it == menu.end()) {
        throw std::runtime_error("no menu item " + caption);
    }
    return *it;
}

TEST(PlanTableTest, LoadsColumnsFromFieldsAndSavesInWriteOrder) {
    // The 化学 line names a course missing from the course section.
    ConditionDocument document =
        planDocument({{"初一1班", {kFullLine, "化学|赵六|2节|", kOldLine}}});
    PlanTable table;
    table.load(document, "初一1班");
    EXPECT_EQ(table.title(), "请输入班级教学计划[初一1班]");
    ASSERT_EQ(table.rowCount(), 2); // 化学 is no longer a course
    // Grid order differs from field order: the teacher group is third, and early and evening
    // follow weekly.
    const PlanRow expected{"语文",     "张三",     "李四&王五&", "5节",     "1节",  "2节",
                           "教室1",    "连课分散", "1次连课",    "2节连上", "自动", "不是合班课",
                           "无同步课", "1天",      "是",         "音乐",    "A组"};
    EXPECT_EQ(table.rows()[0], expected);
    EXPECT_EQ(table.cell(1, PlanDoubleType), "连课连上"); // older line read into the layout
    EXPECT_EQ(table.cell(1, PlanEvening), "1节");

    ScriptedDialogs dialogs;
    // No answers are queued, so any question or refusal here would show up in shownTexts. The
    // dropped 化学 line is not written back.
    ASSERT_TRUE(table.save(document, dialogs));
    EXPECT_EQ(planOf(document, "初一1班"), (Lines{kFullLine, kOldLineConverted}));
    EXPECT_TRUE(dialogs.shownTexts().empty());
}

TEST(PlanTableTest, EmptyPlanGivesOneDefaultRowWrittenLikeANewPlanLine) {
    // The section is missing, empty, or holds only an unknown course; each case yields one default
    // row.
    for (const ConditionDocument& document : {planDocument({}), planDocument({{"初一1班", {}}}),
                                              planDocument({{"初一1班", {"化学|赵六|2节|"}}})}) {
        PlanTable table;
        table.load(document, "初一1班");
        ASSERT_EQ(table.rowCount(), 1);
        EXPECT_EQ(table.rows()[0], defaultPlanRow());
    }
    const PlanRow row = defaultPlanRow();
    // The default early value has a space, "0 节", unlike the loaded "0节"; totalsText counts both
    // as zero.
    EXPECT_EQ(row[PlanEarly], "0 节");
    EXPECT_EQ(row[PlanDaysApart], "无所谓");
    // An unloaded table writes one blank new-record line, so saving it never leaves the section
    // empty.
    EXPECT_EQ(PlanTable().sectionLines(),
              Lines{tabwright::document::PlanRecord::newRow("").format()});
}

TEST(PlanTableTest, DeletingAndClearingAskFirstAndLeaveADefaultRow) {
    PlanTable table = tableOf({kFullLine, kOldLine});
    ScriptedDialogs dialogs;
    // Answering No leaves the row in place, and deleteRow returns false.
    dialogs.queueAnswer(common::Answer::No);
    EXPECT_FALSE(table.deleteRow(0, dialogs));
    EXPECT_EQ(table.rowCount(), 2);
    dialogs.queueAnswer(common::Answer::Yes);
    ASSERT_TRUE(table.deleteRow(0, dialogs));
    dialogs.queueAnswer(common::Answer::Yes);
    ASSERT_TRUE(table.deleteRow(0, dialogs)); // the only row: a default row takes its place
    EXPECT_EQ(table.rows(), std::vector<PlanRow>{defaultPlanRow()});
    // The first prompt names the course of the row being deleted, 语文 at row 0.
    EXPECT_EQ(dialogs.shownTexts().front(), "确实要删除“语文”课程计划?");

    PlanTable full = tableOf({kFullLine, kOldLine});
    dialogs.queueAnswer(common::Answer::Yes);
    ASSERT_TRUE(full.clearRows(dialogs));
    EXPECT_EQ(full.rows(), std::vector<PlanRow>{defaultPlanRow()});
    EXPECT_EQ(dialogs.shownTexts().back(), "确实要删除所有课程计划?");
    // clearRows also sets the clicked flag, which markClicked sets directly elsewhere.
    EXPECT_TRUE(full.clicked());
}

TEST(PlanTableTest, CourseAndTeacherChoosers) {
    ConditionDocument document = planDocument({{"初一1班", {kFullLine}}});
    document.appendLines({"teacher_begin", "张三|", "李四|", "teacher_end"});
    // Replaces the course section so that only 语文 and 美术 remain; field 3 holds the main-subject
    // value that a chosen course brings into the row.
    document.replaceSection(tabwright::document::singletonSection("course"),
                            {"语文|自动|自动|是|", "美术|自动|自动|不是|"});
    PlanTable table;
    table.load(document, "初一1班");
    // appendRow returns the new row's index, here 1, after kFullLine's row 0.
    const int r = table.appendRow();
    ScriptedDialogs dialogs;

    dialogs.queueChoice({"语文"}); // already in the plan: refused
    EXPECT_FALSE(table.chooseCourse(r, document, dialogs));
    EXPECT_EQ(dialogs.shownTexts().back(), "初一1班教学计划中已经添加了:“语文”课程");
    EXPECT_EQ(dialogs.choiceRequests().back().title, "请选择“初一1班”课程");
    // The chooser lists every course, including ones already planned; duplicates are refused only
    // after the choice is made.
    EXPECT_EQ(dialogs.choiceRequests().back().items, (Lines{"语文", "美术"}));
    dialogs.queueChoice({"美术"}); // takes the course's main-subject feature
    ASSERT_TRUE(table.chooseCourse(r, document, dialogs));
    EXPECT_EQ(table.cell(r, PlanCourse), "美术");
    EXPECT_EQ(table.cell(r, PlanMainSubject), "不是");

    dialogs.queueChoice({"李四"});
    ASSERT_TRUE(table.chooseTeacher(r, document, dialogs));
    EXPECT_EQ(table.cell(r, PlanTeacher), "李四");
    EXPECT_EQ(dialogs.choiceRequests().back().title, "请选择“初一1班:美术”任课教师");
    ASSERT_TRUE(table.chooseTeacher(r, document, dialogs)); // filled: emptied without asking
    EXPECT_EQ(table.cell(r, PlanTeacher), "");
    dialogs.queueChoice({"张三", "李四"});
    ASSERT_TRUE(table.chooseTeacherGroup(r, document, dialogs));
    EXPECT_EQ(table.cell(r, PlanTeacherGroup), "张三&李四&");
    EXPECT_TRUE(dialogs.choiceRequests().back().multiple);
    dialogs.queueChoice({}); // cancelled after emptying: stays empty
    // The first call empties the filled group without asking. The second call asks, gets the empty
    // choice and returns false.
    ASSERT_TRUE(table.chooseTeacherGroup(r, document, dialogs));
    EXPECT_FALSE(table.chooseTeacherGroup(r, document, dialogs));
    EXPECT_EQ(table.cell(r, PlanTeacherGroup), "");
    // Confirms that both emptying calls consumed no queued choice.
    EXPECT_TRUE(dialogs.allAnswersUsed());
}

TEST(PlanTableTest, ClassChooserAndNeighbours) {
    const ConditionDocument document = planDocument({});
    ScriptedDialogs dialogs;
    dialogs.queueChoice({"初一2班"});
    // An empty choice means cancel, so the second call returns nullopt.
    EXPECT_EQ(choosePlanClass(document, dialogs), std::optional<std::string>("初一2班"));
    EXPECT_EQ(dialogs.choiceRequests().back().title, "请选择即将进行教学计划录入的班级");
    dialogs.queueChoice({});
    EXPECT_EQ(choosePlanClass(document, dialogs), std::nullopt);

    // Steps by +1 or -1 through the class section order. Past either end, or for a class not in
    // that section, the result is nullopt.
    EXPECT_EQ(neighbourClass(document, "初一2班", 1), std::optional<std::string>("初一3班"));
    EXPECT_EQ(neighbourClass(document, "初一2班", -1), std::optional<std::string>("初一1班"));
    EXPECT_EQ(neighbourClass(document, "初一3班", 1), std::nullopt);
    EXPECT_EQ(neighbourClass(document, "初一1班", -1), std::nullopt);
    EXPECT_EQ(neighbourClass(document, "初二1班", 1), std::nullopt);
}

TEST(PlanTableTest, VenueCombinedClassesSyncCourseAndStudentGroupChoosers) {
    ConditionDocument document = planDocument({{"初一1班", {kFullLine, kOldLine}}});
    document.appendLines({"ground_begin", "机房|正常|1个班|", "操场|正常|4个班|", "ground_end"});
    // Both shapes of group line name the group in field 1.
    document.appendLines(
        {"student_zhu@begin", "物理A|1001,1002,|", "化学B|赵六|3|x|y|1003,|", "student_zhu@end"});
    PlanTable table;
    table.load(document, "初一1班");
    ScriptedDialogs dialogs;
    using Kind = PlanMenuItem::Kind;

    dialogs.queueChoice({"操场"});
    // Venue items are field 0 of each ground line, in section order.
    ASSERT_TRUE(table.chooseFromDocument(1, Kind::ChooseVenue, document, dialogs));
    EXPECT_EQ(table.cell(1, PlanVenue), "操场");
    EXPECT_EQ(dialogs.choiceRequests().back().title, "请选择“初一1班:数学”的教学场地");
    EXPECT_EQ(dialogs.choiceRequests().back().items, (Lines{"机房", "操场"}));

    dialogs.queueChoice({"初一2班", "初一3班"});
    ASSERT_TRUE(table.chooseFromDocument(1, Kind::ChooseCombined, document, dialogs));
    // Each chosen class is stored followed by a comma, including the last one.
    EXPECT_EQ(table.cell(1, PlanCombined), "初一2班,初一3班,");
    dialogs.queueChoice({"初一1班", "初一2班"}); // the class itself: refused, no change
    // Choosing the row's own class refuses the whole choice, so the earlier value stays.
    EXPECT_FALSE(table.chooseFromDocument(1, Kind::ChooseCombined, document, dialogs));
    EXPECT_EQ(dialogs.shownTexts().back(), "“初一1班”不能与自己成为合班课班级!");
    EXPECT_EQ(table.cell(1, PlanCombined), "初一2班,初一3班,");

    dialogs.queueChoice({"数学"}); // its own course: refused
    // A course cannot be its own sync course; the plan row here is 数学.
    EXPECT_FALSE(table.chooseFromDocument(1, Kind::ChooseSync, document, dialogs));
    EXPECT_EQ(dialogs.shownTexts().back(), "“数学”课程是自己的同步课，这样的设置毫无意义！");
    dialogs.queueChoice({"语文"});
    ASSERT_TRUE(table.chooseFromDocument(1, Kind::ChooseSync, document, dialogs));
    EXPECT_EQ(table.cell(1, PlanSync), "语文");

    dialogs.queueChoice({"化学B"});
    ASSERT_TRUE(table.chooseFromDocument(1, Kind::ChooseStudentGroup, document, dialogs));
    EXPECT_EQ(table.cell(1, PlanStudentGroup), "化学B");
    EXPECT_EQ(dialogs.choiceRequests().back().title, "请选择“初一1班:数学”的学生分组");
    // Group names come from field 0 whatever the line's length, as the comment above the
    // student_zhu@ lines says.
    EXPECT_EQ(dialogs.choiceRequests().back().items, (Lines{"物理A", "化学B"}));
    dialogs.queueChoice({}); // cancelled: unchanged
    EXPECT_FALSE(table.chooseFromDocument(1, Kind::ChooseStudentGroup, document, dialogs));
    EXPECT_EQ(table.cell(1, PlanStudentGroup), "化学B");
}

TEST(PlanTableTest, TotalsAddTheDecimalsAboveZero) {
    PlanTable table = tableOf({kFullLine});
    // Sums the weekly, early and evening columns over all rows; kFullLine alone gives 5, 1 and 2.
    EXPECT_EQ(table.totalsText(),
              "该班周课时数，上下午课时： 5 节；  早自习课时： 1 节；  晚自习课时： 2 节");
    const int r = table.appendRow();
    // Adding 1.5 weekly and 2 early moves the totals to 6.5 and 3, while the evening total stays
    // 2.
    table.setCell(r, PlanWeekly, "1.5节");
    table.setCell(r, PlanEarly, "2节");
    table.appendRow(); // "" and "0 节" add nothing
    EXPECT_EQ(table.totalsText(),
              "该班周课时数，上下午课时： 6.5 节；  早自习课时： 3 节；  晚自习课时： 2 节");
}

TEST(PlanTableTest, MenusStoreTheirValues) {
    struct Case {
        int column;
        std::string caption;
        std::string stored;
    };
    // A stored value can differ from its caption and keeps its own spacing, e.g. "0  节" and "8.5
    // 节" but "16节". Clearing items such as 不设场地 and 取消搭配 store an empty string.
    const Case cases[] = {
        {PlanWeekly, "一周安排 0  节课", "0  节"},
        {PlanWeekly, "一周安排 0.5节课", "0.5节"},
        {PlanWeekly, "一周安排 8.5节课", "8.5  节"},
        {PlanWeekly, "一周安排 16  节课", "16节"},
        {PlanEvening, "一周安排 10节", "10节"},
        {PlanVenue, "不设场地", ""},
        {PlanDoubleType, "2节连课分别在上下午进行", "分在上下午"},
        {PlanDoubleCount, "无次数限制", "无限制"},
        {PlanMorning, "全部安排在上午", "全部在上午"},
        {PlanMorning, "每周安排 12节在上午", "12节"},
        {PlanSync, "无同步课程", "无同步课"},
        {PlanDaysApart, "至少隔 3 天上一次", "3天"},
        {PlanPartner, "取消搭配", ""},
    };
    for (const Case& c : cases) {
        // A fresh table per case keeps each case independent of the ones before it.
        PlanTable table = tableOf({kFullLine});
        ScriptedDialogs dialogs;
        EXPECT_TRUE(table.applyMenuItem(0, c.column, menuItem(c.column, c.caption), dialogs));
        EXPECT_EQ(table.cell(0, c.column), c.stored) << c.caption;
    }
    // The weekly menu has 33 items. The course column has no menu because it uses chooseCourse
    // instead.
    EXPECT_EQ(planColumnMenu(PlanWeekly).size(), 33u);
    EXPECT_TRUE(planColumnMenu(PlanCourse).empty());
    // The length items are a checked kind; the next test runs them through the double-lesson
    // checks.
    EXPECT_EQ(menuItem(PlanDoubleLength, "5节课连上").kind, PlanMenuItem::Kind::SetCheckedLength);
}

TEST(PlanTableTest, DoubleLessonChecksRefuseWithoutChange) {
    struct Case {
        std::string weekly;
        std::string count; // stored count before the choice
        std::string length;
        int column;
        std::string caption;
        std::string refusal; // empty: accepted
    };
    // Setting a count checks count × length against weekly: 2 × 2 = 4 > 3 is refused, while no
    // length or weekly 4 is accepted. Setting a length refuses with no weekly or with a
    // non-numeric count such as 自动 or 不连课, yet 无限制 with weekly 1 and length 5 is accepted.
    const Case cases[] = {
        {"3节", "自动", "2节连上", PlanDoubleCount, "一周内 2次连课",
         "连课次数与连课节数的乘积不能大于‘上下午周课时数’"},
        {"3节", "自动", "", PlanDoubleCount, "一周内 2次连课", ""},
        {"4节", "自动", "2节连上", PlanDoubleCount, "一周内 2次连课", ""},
        {"3节", "2次连课", "", PlanDoubleLength, "2节课连上",
         "连课次数与连课节数的乘积不能大于周课时节数！"},
        {"4节", "2次连课", "", PlanDoubleLength, "2节课连上", ""},
        {"3节", "自动", "", PlanDoubleLength, "2节课连上",
         "　 “语文”课程已设为“自动”！请先\n设置相应连课次数！才能设置连课节数!"},
        {"3节", "不连课", "", PlanDoubleLength, "2节课连上",
         "　 “语文”课程已设为“不连课”！请先\n设置相应连课次数！才能设置连课节数!"},
        {"", "1次连课", "", PlanDoubleLength, "2节课连上", "没有设置“语文”周课时数！"},
        {"1节", "无限制", "", PlanDoubleLength, "5节课连上", ""},
    };
    for (const Case& c : cases) {
        PlanTable table = tableOf({kFullLine});
        table.setCell(0, PlanWeekly, c.weekly);
        table.setCell(0, PlanDoubleCount, c.count);
        table.setCell(0, PlanDoubleLength, c.length);
        // Captured so a refused case can prove the cell kept its value.
        const std::string before = table.cell(0, c.column);
        ScriptedDialogs dialogs;
        const bool applied =
            table.applyMenuItem(0, c.column, menuItem(c.column, c.caption), dialogs);
        EXPECT_EQ(applied, c.refusal.empty()) << c.caption << " " << c.weekly;
        if (c.refusal.empty()) {
            EXPECT_TRUE(dialogs.shownTexts().empty());
        } else {
            EXPECT_EQ(dialogs.shownTexts(), Lines{c.refusal});
            EXPECT_EQ(table.cell(0, c.column), before);
        }
    }
}

TEST(PlanTableTest, SaveRefusesAndKeepsTheSection) {
    struct Case {
        const char* name;
        void (*edit)(PlanTable&);
        std::string refusal;
    };
    // Two appended rows with an empty course repeat each other, so the refusal names the empty
    // course "".
    const Case cases[] = {
        {"repeated course", [](PlanTable& t) { t.setCell(t.appendRow(), PlanCourse, "语文"); },
         "“语文”课程计划重复！将影响排课,请删除重复的课程!"},
        {"two empty rows",
         [](PlanTable& t) {
             t.appendRow();
             t.appendRow();
         },
         "“”课程计划重复！将影响排课,请删除重复的课程!"},
        {"no weekly periods", [](PlanTable& t) { t.setCell(0, PlanWeekly, ""); },
         "“语文”课程的‘上下午周课时’栏不能为空!"},
        {"split doubles longer than 2",
         [](PlanTable& t) { t.setCell(0, PlanDoubleLength, "3节连上"); },
         "“语文”课程的‘连课类型’,不为“连课连上”时，连课节数必须设为‘2节连上’!"},
        {"morning and afternoon doubles longer than 2",
         [](PlanTable& t) {
             t.setCell(0, PlanDoubleType, "分在上下午");
             t.setCell(0, PlanDoubleLength, "4节连上");
         },
         "“语文”课程的‘连课类型’,不为“连课连上”时，连课节数必须设为‘2节连上’!"},
    };
    for (const Case& c : cases) {
        ConditionDocument document = planDocument({{"初一1班", {kFullLine}}});
        PlanTable table;
        table.load(document, "初一1班");
        // Set before the edit, so the clicked check after a refused save shows the flag is kept.
        table.markClicked();
        c.edit(table);
        ScriptedDialogs dialogs;
        EXPECT_FALSE(table.save(document, dialogs)) << c.name;
        EXPECT_EQ(dialogs.shownTexts(), Lines{c.refusal}) << c.name;
        // A refused save leaves the stored section exactly as it was loaded.
        EXPECT_EQ(planOf(document, "初一1班"), Lines{kFullLine}) << c.name;
        EXPECT_TRUE(table.clicked()) << c.name;
    }

    // Longer doubles pass when they are consecutive or their count is not a number.
    for (const auto& [type, count] :
         {std::pair<std::string, std::string>{"连课连上", "1次连课"}, {"连课分散", "自动"}}) {
        ConditionDocument document = planDocument({{"初一1班", {kFullLine}}});
        PlanTable table;
        table.load(document, "初一1班");
        table.setCell(0, PlanDoubleType, type);
        table.setCell(0, PlanDoubleCount, count);
        table.setCell(0, PlanDoubleLength, "3节连上");
        ScriptedDialogs dialogs;
        EXPECT_TRUE(table.save(document, dialogs)) << type;
    }
}

TEST(PlanTableTest, OnlyOddEvenWeekCoursesGetPartners) {
    // 音乐 and 美术 have 1.5 and 数学 has 0.5, so these three rows are odd-even-week courses; 语文 with 5
    // is not.
    PlanTable table =
        tableOf({"语文|张三|5节|", "音乐|李四|1.5节|", "美术|王五|1.5节|", "数学|赵六|0.5节|"});
    ScriptedDialogs dialogs;
    dialogs.queueChoice({"美术"});
    ASSERT_TRUE(table.choosePartner(1, dialogs));
    EXPECT_EQ(table.cell(1, PlanPartner), "美术");
    ASSERT_EQ(dialogs.choiceRequests().size(), 1u);
    EXPECT_EQ(dialogs.choiceRequests()[0].title, "请选择“音乐”课程要搭配的单双周课程");
    // The chooser lists only other X.5 rows, never the asking row itself.
    EXPECT_EQ(dialogs.choiceRequests()[0].items, (Lines{"美术", "数学"}));

    // Row 0's weekly 5 is refused before any chooser opens, so the request count stays at 1.
    EXPECT_FALSE(table.choosePartner(0, dialogs));
    EXPECT_EQ(dialogs.shownTexts(),
              Lines{"只有单双周课程(即：X.5节)，才可以选择和该课程搭配的课程！"});
    EXPECT_EQ(table.cell(0, PlanPartner), "");
}

TEST(PlanTableTest, CopyByOverwritingKeepsCoursesAndChosenColumns) {
    ConditionDocument document =
        planDocument({{"初一1班", {kFullLine, "音乐|李四|1.5节|"}}, {"初一2班", {kOldLine}}});
    PlanTable table;
    table.load(document, "初一1班");
    table.setCell(1, PlanTeacher, "钱七"); // unsaved edits are copied

    ScriptedDialogs dialogs;
    dialogs.queueChoice({"任课教师"});
    dialogs.queueChoice({"初一2班", "初一3班"});
    // The first queued choice picks columns and the second picks target classes.
    ASSERT_TRUE(table.copyToClasses(document, PlanCopyMode::Overwrite, dialogs));
    // Fifteen empty fields follow the course and the teacher.
    const std::string empties(15, '|');
    const Lines expected{"语文|张三|" + empties, "音乐|钱七|" + empties};
    // Overwrite replaces each target section with one line per grid row, keeping the course plus
    // the chosen columns. The teacher 钱七 is the unsaved edit.
    EXPECT_EQ(planOf(document, "初一2班"), expected);
    EXPECT_EQ(planOf(document, "初一3班"), expected);
    // The source class's own stored section is untouched, because the copy reads the table, not
    // the document.
    EXPECT_EQ(planOf(document, "初一1班"), (Lines{kFullLine, "音乐|李四|1.5节|"}));
    ASSERT_EQ(dialogs.choiceRequests().size(), 2u);
    EXPECT_EQ(dialogs.choiceRequests()[0].title,
              "除课程名称外，您还要将＜初一1班＞ 班的哪些教学计划复制到其他班级？");
    // Lists 16 columns, every grid column except the course.
    EXPECT_EQ(dialogs.choiceRequests()[0].items.size(), 16u);
    // The class chooser lists all classes, including the source class.
    EXPECT_EQ(dialogs.choiceRequests()[1].items, (Lines{"初一1班", "初一2班", "初一3班"}));
}

TEST(PlanTableTest, CopyByModifyingChangesMatchingCoursesOnly) {
    ConditionDocument document =
        planDocument({{"初一1班", {kFullLine, "数学|钱七|6节|"}},
                      {"初一2班",
                       {"语文|孙八|4节|机房|1次连课|2节连上|自动|不是合班课|无同步课|0节|1节|",
                        "音乐|李四|1.5节|"}}});
    PlanTable table;
    table.load(document, "初一1班");

    ScriptedDialogs dialogs;
    dialogs.queueChoice({"任课教师", "学生分组"});
    dialogs.queueChoice({"初一2班", "初一3班"});
    // Modify changes only rows whose course already exists in the target. 数学 is not added to 初一2班,
    // and 初一3班, which has no section, gets none.
    ASSERT_TRUE(table.copyToClasses(document, PlanCopyMode::Modify, dialogs));
    // The older 语文 line is brought to the current layout before the change; 音乐 is untouched.
    EXPECT_EQ(planOf(document, "初一2班"),
              (Lines{"语文|张三|4节|机房|连课连上|1次连课|2节连上|自动|不是合班课|无同步课|0节|"
                     "1节|无所谓||||A组|",
                     "音乐|李四|1.5节|"}));
    EXPECT_FALSE(document.hasSection(tabwright::document::entitySection("classplan@", "初一3班")));
    EXPECT_EQ(dialogs.choiceRequests()[0].title,
              "您要将＜初一1班＞ 班的哪些教学计划特征，复制到其他班级对应的课程计划中？");
}

TEST(PlanTableTest, CopyNeedsAModeAndAChoice) {
    ConditionDocument document = planDocument({{"初一1班", {kFullLine}}});
    PlanTable table;
    table.load(document, "初一1班");
    ScriptedDialogs dialogs;
    // With no mode chosen the copy is refused with a message before any chooser opens.
    EXPECT_FALSE(table.copyToClasses(document, PlanCopyMode::None, dialogs));
    EXPECT_EQ(dialogs.shownTexts(), Lines{"请选择复制教学计划的方式！"});

    dialogs.queueChoice({});
    // An empty column choice ends the copy before the class chooser, and no section is written.
    EXPECT_FALSE(table.copyToClasses(document, PlanCopyMode::Overwrite, dialogs));
    EXPECT_EQ(dialogs.choiceRequests().size(), 1u); // no class chooser
    EXPECT_FALSE(document.hasSection(tabwright::document::entitySection("classplan@", "初一2班")));
}

TEST(PlanTableTest, PreviewListsTheGridAsShownColumnByColumn) {
    PlanTable table = tableOf({kFullLine, kOldLine});
    table.setCell(1, PlanTeacher, "赵六"); // unsaved
    const Lines lines = table.previewLines();
    // One title line, then for each of the 17 columns a header line and one line per row, each
    // "text|column.row|" with row 1 as the header.
    ASSERT_EQ(lines.size(), 1U + 17 * 3);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 8),
              (Lines{"教学计划", "课程名称|1.1|", "语文|1.2|", "数学|1.3|", "任课教师|2.1|",
                     "张三|2.2|", "赵六|2.3|", "任课教师组|3.1|"}));
    // Grid columns, not plan line fields: the teacher group is column 3, the venue column 7.
    for (const char* cell :
         {"李四&王五&|3.2|", "教学场地|7.1|", "机房|7.3|", "学生分组|17.1|", "A组|17.2|"}) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), cell), 1) << cell;
    }
    EXPECT_EQ(lines.back(), "|17.3|"); // empty cells keep their place
}

} // namespace
