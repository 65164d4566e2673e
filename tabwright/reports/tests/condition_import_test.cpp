#include "common/testing/temp_folder.h"
#include "tabwright/reports/condition_import.h"

#include "common/testing/scripted_dialogs.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/shell/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace tabwright;
using namespace tabwright::reports;
using Lines = std::vector<std::string>;

namespace {

// 5 days, 1 early period, 4 morning, 3 afternoon: the morning rows are 2..5, the afternoon 6..8.
const Lines kWeek = {"weekcount_begin", "5|1|4|3|0|", "weekcount_end"};

const std::string kJuniorTeacher =
    "|较均匀|较连续|自动|自动|自动|正常||无所谓|无所谓|无所谓|无所谓|"
    "无所谓|自动|自动|不同天的上午|自动|";
const std::string kSeniorTeacher =
    "|较均匀|较连续|自动|自动|自动|正常||无所谓|无所谓|无所谓|无所谓|"
    "无所谓|自动|自动|同天上午|自动|";

std::string plan(const std::string& course, const std::string& teacher, const std::string& day,
                 const std::string& early = "0 节", const std::string& evening = "0 节",
                 const std::string& teachers = "", const std::string& group = "") {
    return course + "|" + teacher + "|" + day + "||连课连上|自动||自动|不是合班课|无同步课|" +
           early + "|" + evening + "|无所谓|||" + teachers + "|" + group + "|";
}

ConditionTable tsv(const std::string& text) {
    const TableRead read = tableFromText(text, TableUse::Conditions);
    EXPECT_TRUE(read.table) << read.error;
    return read.table.value_or(ConditionTable{});
}

ConditionImportResult importText(document::ConditionDocument& doc, const std::string& text,
                                 SchoolType type) {
    return importConditions(doc, tsv(text), type);
}

Lines section(const document::ConditionDocument& doc, const std::string& begin) {
    const std::string name = begin.substr(0, begin.size() - std::string("_begin").size());
    return doc.sectionLines({begin, name + "_end"});
}

int countLine(const document::ConditionDocument& doc, const std::string& line) {
    return static_cast<int>(std::count(doc.lines().begin(), doc.lines().end(), line));
}

struct SessionFixture {
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    shell::Session session{dialogs, progress,
                           common::testing::uniqueTempFolder("tw_condition_import_tests") /
                               "path.ini"};
    explicit SessionFixture(const Lines& lines) {
        session.document() = document::ConditionDocument(lines);
    }
};

} // namespace

// The worked example: every line written for a junior school, exactly.
TEST(ConditionImport, JuniorSchoolRowWritesTheExactLines) {
    document::ConditionDocument doc(kWeek);
    const ConditionImportResult result =
        importText(doc, " \t语文\ts+语文\tz+语文\n初一1班\t张三\t5\t1\n", SchoolType::Junior);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, kConditionsImported);
    Lines expected = kWeek;
    expected.insert(
        expected.end(),
        {"course_begin", "语文|自动|尽量早些|是|不是|正常|无所谓||", "course_end",
         "classname_begin", "初一1班|正常|1 年级|", "classname_end", "classplan@初一1班_begin",
         "语文|张三|5 节||连课连上|自动||自动|不是合班课|无同步课|1 节|0 节|无所谓|||||",
         "classplan@初一1班_end", "teacher_begin", "张三" + kJuniorTeacher, "teacher_end"});
    EXPECT_EQ(doc.lines(), expected);
}

// Grades, numbers, several teachers, a course column without periods, a class whose plan is
// replaced by nothing, names already present, blanks removed inside the text.
TEST(ConditionImport, ClassesPlansAndTeachersFromAFullerTable) {
    Lines lines = kWeek;
    lines.insert(lines.end(), {"course_begin", "语文|自动|自动|是|不是|正常|无所谓||", "course_end",
                               "classname_begin", "高三2班|正常|3 年级|", "classname_end",
                               "teacher_begin", "张三|", "teacher_end", "classplan@高三2班_begin",
                               plan("语文", "张三", "6 节"), "classplan@高三2班_end"});
    document::ConditionDocument doc(lines);
    const ConditionImportResult result =
        importText(doc,
                   "\t语文\ts+语文\tw+语文\t数学\tS+数学\t班会\r\n"
                   "五年级一班\t张三&李四\t2.5节\t\t王　五\t0\t赵六\r\n"
                   "实验 班\t张三\t\t2\t王五\t\t\r\n"
                   "高三2班\t\t\t\t\t\t\r\n"
                   "\r\n",
                   SchoolType::Senior);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(section(doc, "course_begin"), (Lines{"语文|自动|自动|是|不是|正常|无所谓||",
                                                   "数学|自动|自动|是|不是|正常|无所谓||"}));
    // "一" comes first in the grade list, whatever else the name holds.
    EXPECT_EQ(section(doc, "classname_begin"),
              (Lines{"高三2班|正常|3 年级|", "五年级一班|正常|1 年级|", "实验班|正常||"}));
    EXPECT_EQ(section(doc, "classplan@五年级一班_begin"),
              (Lines{plan("语文", "", "2.5 节", "0 节", "0 节", "张三&李四&"),
                     plan("数学", "王五", "0 节")}));
    EXPECT_EQ(section(doc, "classplan@实验班_begin"),
              (Lines{plan("语文", "张三", "0 节", "0 节", "2 节")}));
    EXPECT_FALSE(doc.hasSection({"classplan@高三2班_begin", "classplan@高三2班_end"}));
    EXPECT_EQ(section(doc, "teacher_begin"),
              (Lines{"张三|", "李四" + kSeniorTeacher, "王五" + kSeniorTeacher,
                     "赵六" + kSeniorTeacher}));
    EXPECT_EQ(result.coursesAdded, 1);
    EXPECT_EQ(result.classesAdded, 2);
    EXPECT_EQ(result.teachersAdded, 3);
}

// Default course and teacher features by school type, and the default restrictions.
TEST(ConditionImport, DefaultsFollowTheSchoolType) {
    struct Case {
        SchoolType type;
        Lines courses;           // 音乐 语文 数学 英语 生物 信息
        std::string teacherTail; // of 张三, met first in the music column
        std::string mathsTeacherTail;
        std::vector<std::string> limited; // courses given default restrictions
    };
    const std::string first = "|自动|尽量早些|是|不是|优先安排|无所谓||";
    const std::string early = "|自动|尽量早些|是|不是|正常|无所谓||";
    const std::string main = "|自动|自动|是|不是|正常|无所谓||";
    const std::string other = "|自动|自动|不是|不是|正常|无所谓||";
    const std::string vocationalTeacher =
        "|较均匀|较连续|自动|自动|自动|正常||无所谓|无所谓|无所谓|"
        "无所谓|无所谓|自动|自动|无所谓|自动|";
    const std::string primaryFirst = "|较均匀|较连续|自动|自动|5 天|优先安排||无所谓|无所谓|无所谓|"
                                     "无所谓|无所谓|自动|自动|不同天的上午|自动|";
    const std::vector<Case> cases = {
        {SchoolType::Primary,
         {"音乐" + other, "语文" + first, "数学" + first, "英语" + main, "生物" + other,
          "信息" + other},
         kJuniorTeacher,
         primaryFirst,
         {"音乐", "语文", "数学"}},
        {SchoolType::Junior,
         {"音乐" + other, "语文" + early, "数学" + main, "英语" + early, "生物" + other,
          "信息" + other},
         kJuniorTeacher,
         kJuniorTeacher,
         {"音乐"}},
        {SchoolType::Senior,
         {"音乐" + other, "语文" + early, "数学" + main, "英语" + early, "生物" + main,
          "信息" + other},
         kSeniorTeacher,
         kSeniorTeacher,
         {"音乐"}},
        {SchoolType::Vocational,
         {"音乐" + main, "语文" + main, "数学" + main, "英语" + main, "生物" + main, "信息" + main},
         vocationalTeacher,
         vocationalTeacher,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        document::ConditionDocument doc(kWeek);
        ASSERT_TRUE(
            importText(doc,
                       "\t音乐\ts+音乐\t语文\ts+语文\t数学\ts+数学\t英语\ts+英语\t生物\ts+"
                       "生物\t信息\ts+信息\n一班\t张三\t1\t张三\t5\t李四\t5\t\t4\t\t2\t\t1\n",
                       c.type)
                .ok);
        EXPECT_EQ(section(doc, "course_begin"), c.courses);
        EXPECT_EQ(section(doc, "teacher_begin"),
                  (Lines{"张三" + c.teacherTail, "李四" + c.mathsTeacherTail}));
        for (const std::string course : {"音乐", "语文", "数学", "英语"}) {
            const bool limited =
                std::find(c.limited.begin(), c.limited.end(), course) != c.limited.end();
            EXPECT_EQ(doc.hasSection({"courselimit@" + std::string(course) + "_begin", ""}),
                      limited)
                << course;
        }
        if (c.type == SchoolType::Primary) {
            EXPECT_EQ(section(doc, "courselimit@语文_begin"),
                      (Lines{"不排:1.6|不排:2.6|不排:3.6|不排:4.6|不排:5.6|",
                             "不排:1.7|不排:2.7|不排:3.7|不排:4.7|不排:5.7|",
                             "不排:1.8|不排:2.8|不排:3.8|不排:4.8|不排:5.8|"}));
        }
    }
    EXPECT_EQ(schoolTypeOf(std::nullopt), SchoolType::Senior);
    EXPECT_EQ(schoolTypeOf(0), SchoolType::Primary);
    EXPECT_EQ(schoolTypeOf(1), SchoolType::Junior);
    EXPECT_EQ(schoolTypeOf(2), SchoolType::Senior);
    EXPECT_EQ(schoolTypeOf(3), SchoolType::Vocational);
}

// A course already in the section gets its two morning rows once, however often the table comes.
TEST(ConditionImport, MorningRestrictionsOfAnExistingCourseAreWrittenOnce) {
    Lines lines = kWeek;
    lines.insert(lines.end(),
                 {"course_begin", "音乐|自动|自动|不是|不是|正常|无所谓||", "course_end"});
    document::ConditionDocument doc(lines);
    const std::string table = "\t语文\ts+语文\n一班\t张三\t5\n";
    ASSERT_TRUE(importText(doc, table, SchoolType::Junior).ok);
    const Lines once = doc.lines();
    ASSERT_TRUE(importText(doc, table, SchoolType::Junior).ok);
    EXPECT_EQ(countLine(doc, "courselimit@音乐_begin"), 1);
    EXPECT_EQ(section(doc, "courselimit@音乐_begin"),
              (Lines{"不排:1.2|不排:2.2|不排:3.2|不排:4.2|不排:5.2|",
                     "不排:1.3|不排:2.3|不排:3.3|不排:4.3|不排:5.3|"}));
    // A restriction section set by hand is kept.
    document::ConditionDocument own(lines);
    own.replaceSection(document::entitySection(document::prefix::courseLimit, "音乐"),
                       {"尽量不排:1.1|"});
    ASSERT_TRUE(importText(own, table, SchoolType::Junior).ok);
    EXPECT_EQ(section(own, "courselimit@音乐_begin"), (Lines{"尽量不排:1.1|"}));
    // The same lines again; rewritten sections move to the end.
    Lines twice = doc.lines();
    Lines sortedOnce = once;
    std::sort(twice.begin(), twice.end());
    std::sort(sortedOnce.begin(), sortedOnce.end());
    EXPECT_EQ(twice, sortedOnce);
}

// "FZ+数学" is the group column of 数学; a group column of a course without its own column is
// nobody's.
TEST(ConditionImport, GroupColumnsAreNeverCourses) {
    Lines lines = kWeek;
    lines.insert(lines.end(), {"student_zhu@begin", "数学A|001,002,|", "student_zhu@end"});
    document::ConditionDocument doc(lines);
    ASSERT_TRUE(importText(doc, "\t数学\tfZ+数学\ts+数学\tFZ+物理\n一班\t李四\t数学A\t5\t物理B\n",
                           SchoolType::Senior)
                    .ok);
    EXPECT_EQ(section(doc, "course_begin"), (Lines{"数学|自动|自动|是|不是|正常|无所谓||"}));
    EXPECT_EQ(section(doc, "classplan@一班_begin"),
              (Lines{plan("数学", "李四", "5 节", "0 节", "0 节", "", "数学A")}));
}

// Each refusal: its message, said as a warning, and the document line for line as it was.
TEST(ConditionImport, RefusalsLeaveTheDocumentUnchanged) {
    Lines lines = kWeek;
    lines.insert(lines.end(),
                 {"course_begin", "语文|自动|自动|是|不是|正常|无所谓||", "course_end",
                  "classname_begin", "初一1班|正常|1 年级|", "classname_end", "teacher_begin",
                  "张三|", "teacher_end", "classplan@初一1班_begin", plan("语文", "张三", "5 节"),
                  "classplan@初一1班_end", "student_zhu@begin", "物理A|001,|", "student_zhu@end"});
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"\t语文\ts+语文\n初一1班\t张三\t5\n初一2班\t李四\t5\t\n",
         "您复制的数据中第 3 行，可能含有非法字符 \"|\" ，或其它未知错误。请可以尝试用方式一导入！"
         "如下：\r初一2班|李四|5||"},
        {"\t语文\ts+语文\n初一1班\t张三\t5\n初一 1班\t李四\t5\n",
         "您复制的数据中包含多个相同的班级名称：初一1班，请删除多余班级后，再试！"},
        {"\t语文\ts+语文\t语文\n初一1班\t张三\t5\t李四\n",
         "您的表格中出现了多个相同的课程列: 语文 请删除掉多余列再试！"},
        {"\t语文\tz+语文\ts+语文\tZ+语文\n初一1班\t张三\t1\t5\t1\n",
         "您的表格中出现了多个相同的 早自习 课时列: Z+语文 请删除掉多余列再试！"},
        {"\t物理\ts+物理\tFZ+物理\n初一1班\t王五\t2\t物理A\n初一2班\t王五\t2\t物理C\n",
         "导入失败！您如果是高中类型的走班制学校，需要先导入学生分组：物理C ，如果不是走班制学校，"
         "请先在Excel中删除该列: FZ+物理"},
        {"\t语文\ts+语文\n初一1班\t张|三\t5\n",
         "表格第2行第2列的内容“张|三”可能含有非法字符 \"|\" ，请在表格中删除后再试！"},
        {"\t语文\ts+语文\n初一1班\t张三&李,四\t5\n",
         "表格第2行第2列：名称“李,四”中含有不能使用的字符“,”！"},
        {"\t语:文\ts+语:文\n初一1班\t张三\t5\n",
         "表格第1行第2列：名称“语:文”中含有不能使用的字符“:”！"},
        {"\t语文\t数学\n初一1班\t张三\t李四\n",
         "表格中没有课时列（第1行中以 s+、z+ 或 w+ 加课程名称开头的列），这不是排课条件数据表，"
         "没有导入任何数据！"},
        {"\n\n", "表格中没有可导入的数据：A列从第2行起应为班级名称，第1行从B列起应为课程名称，没有"
                 "导入任何数据！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SessionFixture f(lines);
        f.session.setSchoolType(1);
        const ConditionImportResult result =
            runConditionImport(f.session, tableFromText(c.text, TableUse::Conditions));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        ASSERT_EQ(f.dialogs.shown().size(), 1u);
        EXPECT_EQ(f.dialogs.shown()[0].kind, common::MessageKind::Warning);
        EXPECT_EQ(f.dialogs.shown()[0].text, c.message);
        EXPECT_EQ(f.session.document().lines(), lines);
        EXPECT_FALSE(f.session.modified());
    }
}

// The session's import: the question when no school type is chosen, senior high then, the
// progress window, the message and the modified flag.
TEST(ConditionImport, SessionImportWithoutSchoolTypeUsesSeniorHigh) {
    SessionFixture f(kWeek);
    f.dialogs.queueAnswer(common::Answer::Yes);
    EXPECT_TRUE(wantsWeekWindowFirst(f.session));
    EXPECT_EQ(f.dialogs.shownTexts().back(), kSchoolTypeQuestion);
    f.dialogs.queueAnswer(common::Answer::Cancel);
    EXPECT_FALSE(wantsWeekWindowFirst(f.session));
    f.dialogs.queueAnswer(common::Answer::No);
    EXPECT_FALSE(wantsWeekWindowFirst(f.session));

    const ConditionImportResult result = runConditionImport(
        f.session, tableFromText("\t生物\ts+生物\n高一1班\t张三\t2\n", TableUse::Conditions));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(section(f.session.document(), "course_begin"),
              (Lines{"生物|自动|自动|是|不是|正常|无所谓||"}));
    EXPECT_EQ(section(f.session.document(), "teacher_begin"), (Lines{"张三" + kSeniorTeacher}));
    EXPECT_TRUE(f.session.modified());
    EXPECT_EQ(f.dialogs.shownTexts().back(), kConditionsImported);
    EXPECT_EQ(f.progress.events().front().text, kConditionImportProgress);
    EXPECT_EQ(f.progress.values().back(), 100);
    EXPECT_FALSE(f.progress.isOpen());
    EXPECT_TRUE(f.session.initialiseEngine().ok);

    f.session.setSchoolType(0); // chosen: no question (an unexpected one would throw)
    EXPECT_FALSE(wantsWeekWindowFirst(f.session));
}

TEST(ConditionImport, VenuesGoIntoThePlansAndTheVenueSection) {
    Lines lines = kWeek;
    lines.insert(lines.end(), {"ground_begin", "操场|正常|无限制|", "ground_end"});
    document::ConditionDocument doc(lines);
    const std::string venues = "\t物理\t体育\n一班\t实验室\t操场\n二班\t实验室\t\n";

    // Before the plans: the venues come in, no plan line is written.
    ConditionImportResult result =
        importVenues(doc, *tableFromText(venues, TableUse::Venues).table);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.message, kVenuesImported);
    EXPECT_EQ(section(doc, "ground_begin"), (Lines{"操场|正常|无限制|", "实验室|正常||"}));
    EXPECT_EQ(countLine(doc, "classplan@一班_begin"), 0);
    EXPECT_EQ(result.planLinesGivenVenue, 0);

    ASSERT_TRUE(importText(doc, "\t物理\ts+物理\t体育\ts+体育\n一班\t王五\t2\t赵六\t2\n",
                           SchoolType::Senior)
                    .ok);
    const Lines before = doc.lines();
    result = importVenues(doc, *tableFromText(venues, TableUse::Venues).table);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.venuesAdded, 0);
    EXPECT_EQ(result.planLinesGivenVenue, 2);
    EXPECT_EQ(section(doc, "classplan@一班_begin"),
              (Lines{"物理|王五|2 节|实验室|连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|"
                     "无所谓|||||",
                     "体育|赵六|2 节|操场|连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|"
                     "无所谓|||||"}));
    // Only the plan lines changed, in place.
    ASSERT_EQ(doc.lines().size(), before.size());

    // No venue in the table; a clipboard line of the wrong length is told without the line.
    SessionFixture f(lines);
    result = runVenueImport(f.session, tableFromText("\t物理\n一班\t\n", TableUse::Venues));
    EXPECT_EQ(result.message, kNoVenueImported);
    EXPECT_EQ(f.dialogs.shown().back().kind, common::MessageKind::Information);
    EXPECT_FALSE(f.session.modified());
    EXPECT_EQ(tableFromText("\t物理\n一班\t实验室\t\n", TableUse::Venues).error,
              "您复制的数据中第 2 行，可能含有非法字符 \"|\" ，或其它未知错误。请可以尝试用方式一"
              "导入！");
    EXPECT_EQ(f.session.document().lines(), lines);
    result = runVenueImport(f.session, tableFromText(venues, TableUse::Venues));
    EXPECT_TRUE(f.session.modified());
}

// A cell holding "|" or a line break never reaches the document, whichever way it comes.
TEST(ConditionImport, WorkbookCellsWithSeparatorsAreRefused) {
    for (const std::string& teacher :
         {std::string("张|三"), std::string("张\n三"), std::string("张\t三")}) {
        spreadsheet::Workbook book;
        spreadsheet::Sheet& sheet = book.addSheet("Sheet1");
        sheet.setText(0, 1, "语文");
        sheet.setText(0, 2, "s+语文");
        sheet.setText(1, 0, "一班");
        sheet.setText(1, 1, teacher);
        sheet.setNumber(1, 2, 5);
        document::ConditionDocument doc(kWeek);
        const ConditionImportResult result =
            importConditions(doc, *tableFromWorkbook(book).table, SchoolType::Senior);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.message.find("表格第2行第2列"), std::string::npos) << result.message;
        EXPECT_NE(result.message.find("可能含有非法字符"), std::string::npos) << result.message;
        EXPECT_EQ(doc.lines(), kWeek);
    }
}

// The same table as .xlsx, as .xls and as copied text gives the same document. The sheet stops at
// the first empty header and the first empty class name.
TEST(ConditionImport, WorkbookFilesAndTextGiveTheSameDocument) {
    const fs::path folder = common::testing::uniqueTempFolder("tw_condition_import_files");
    fs::remove_all(folder);
    fs::create_directories(folder);
    struct Cell {
        int row;
        int column;
        std::string text;
        double number = -1; // a number cell when not negative
    };
    const std::vector<Cell> cells = {
        {0, 0, "班级"},  {0, 1, "语文"},      {0, 2, "s+语文"}, {0, 3, "Z+语文"},
        {0, 4, "数学"},  {0, 5, "S+数学"},    {0, 7, "忽略"},   {1, 0, "初一 1班"},
        {1, 1, "张三"},  {1, 2, "", 5},       {1, 3, "", 1},    {1, 4, "李四&王五"},
        {1, 5, "", 4.5}, {2, 0, "初一　2班"}, {2, 1, "张 三"},  {2, 2, "5节"},
        {2, 4, "李四"},  {2, 5, "", 4},       {4, 0, "忽略班"}, {4, 1, "赵六"},
    };
    std::string text;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 8; ++column) {
            text += column > 0 ? "\t" : "";
            for (const Cell& c : cells) {
                if (c.row == row && c.column == column) {
                    text += c.number >= 0 ? spreadsheet::numberText(c.number) : c.text;
                }
            }
        }
        text += "\r\n";
    }
    spreadsheet::Workbook book;
    book.addSheet("说明").setText(0, 0, "不是这一页");
    spreadsheet::Sheet& sheet = book.addSheet("Sheet1");
    for (const Cell& c : cells) {
        if (c.number >= 0) {
            sheet.setNumber(c.row, c.column, c.number);
        } else {
            sheet.setText(c.row, c.column, c.text);
        }
    }
    book.setActiveSheet(1);
    const fs::path xlsx = folder / "条件.xlsx";
    ASSERT_TRUE(spreadsheet::writeXlsx(book, xlsx).ok);

    auto imported = [](const TableRead& read) {
        EXPECT_TRUE(read.table) << read.error;
        document::ConditionDocument doc(kWeek);
        EXPECT_TRUE(
            importConditions(doc, read.table.value_or(ConditionTable{}), SchoolType::Junior).ok);
        return doc.lines();
    };
    const Lines fromText = imported(tableFromText(text, TableUse::Conditions));
    EXPECT_EQ(section(document::ConditionDocument(fromText), "classplan@初一1班_begin"),
              (Lines{plan("语文", "张三", "5 节", "1 节"),
                     plan("数学", "", "4.5 节", "0 节", "0 节", "李四&王五&")}));
    EXPECT_EQ(section(document::ConditionDocument(fromText), "classname_begin"),
              (Lines{"初一1班|正常|1 年级|", "初一2班|正常|1 年级|"}));
    EXPECT_EQ(imported(readTableFile(xlsx.string())), fromText);

    const TableRead missing = readTableFile((folder / "没有.xlsx").string());
    EXPECT_FALSE(missing.table);
    EXPECT_NE(missing.error.find("没有.xlsx"), std::string::npos) << missing.error;

    // The .xls: written by the spreadsheet library's own fixture script.
    if (!fs::exists("/usr/bin/python3")) {
        fs::remove_all(folder);
        GTEST_SKIP() << "no /usr/bin/python3 to write the .xls";
    }
    const fs::path scripts =
        fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "spreadsheet" /
        "tests" / "data";
    const fs::path xls = folder / "条件.xls";
    {
        std::ofstream maker(folder / "make.py");
        maker << "import sys\n"
                 "sys.path.insert(0, sys.argv[1])\n"
                 "import xls_make_fixtures as x\n"
                 "first = [x.label(0, 0, '不是这一页')]\n"
                 "cells = []\n";
        for (const Cell& c : cells) {
            maker << "cells.append(x."
                  << (c.number >= 0
                          ? "number(" + std::to_string(c.row) + ", " + std::to_string(c.column) +
                                ", " + spreadsheet::numberText(c.number) + ")"
                          : "label(" + std::to_string(c.row) + ", " + std::to_string(c.column) +
                                ", '" + c.text + "')")
                  << ")\n";
        }
        maker << "open(sys.argv[2], 'wb').write(x.workbook([('说明', first), ('Sheet1', cells)], "
                 "active=1))\n";
    }
    const std::string command = "/usr/bin/python3 -B '" + (folder / "make.py").string() + "' '" +
                                scripts.string() + "' '" + xls.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(imported(readTableFile(xls.string())), fromText);
    fs::remove_all(folder);
}
