/*
 * Tests for the basic-data export: columnName, buildBasicExport and the menu command
 * runBasicExport. A small school of plan lines (school, coursesSchool) is turned into a one-sheet
 * workbook. Its cells, kinds, formats and merges are checked on the model, after writeXlsx and
 * readWorkbook, and, when a system Python with openpyxl is present, as that library reads them.
 * SessionFixture drives the command through scripted dialogs and recorded progress. Each test
 * works in its own temporary folder and removes it at the end.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/reports/basic_export.h"

#include "common/testing/scripted_dialogs.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/shell/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tabwright;
using reports::buildBasicExport;
using reports::columnName;

namespace {

using Lines = std::vector<std::string>;

// Only course, teacher and weekly periods vary; every other field of the plan line is the same
// fixed text, so the tests depend only on those three.
std::string plan(const std::string& course, const std::string& teacher, const std::string& weekly) {
    return course + "|" + teacher + "|" + weekly +
           "||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||";
}

// Two classes sharing 语文 and 数学 with different teachers, a course only in the second class,
// a class whose name is a number, one without a plan section and one that is not chosen.
Lines school() {
    // 空班 is listed but has no plan section, so it gets only its name row. 不选 has a plan but is
    // left out of kChosen, so 化学 must never get a column. The weekly texts cover a decimal ("1.5节"
    // gives 1.5), spaces before 节 ("0  节" gives 0) and no digits ("自动" gives -1).
    return {"classname_begin",
            "一班|正常|1 年级|",
            "二班|正常|1 年级|",
            "101|正常|1 年级|",
            "空班|正常|1 年级|",
            "不选|正常|1 年级|",
            "classname_end",
            "classplan@一班_begin",
            plan("语文", "张三", "5节"),
            plan("数学", "李四", "1.5节"),
            plan("音乐", "王五", "0  节"),
            "classplan@一班_end",
            "classplan@二班_begin",
            plan("语文", "赵六", "6节"),
            plan("英语", "钱七&孙八", "2节"),
            plan("数学", "李四", "自动"),
            "classplan@二班_end",
            "classplan@101_begin",
            plan("语文", "张三", "4 节"),
            "classplan@101_end",
            "classplan@不选_begin",
            plan("化学", "周九", "2节"),
            "classplan@不选_end"};
}

// Chosen in this order, which gives class rows 3 to 6. The courses take columns in first-seen
// order: 一班's 语文, 数学 and 音乐, then 二班's 英语. 二班's 数学 reuses D.
const Lines kChosen = {"一班", "二班", "101", "空班"};

// Every cell of the worked example that holds something, by A1 address; the rest of A1:J6 is
// empty.
const std::map<std::string, std::string> kCells = {
    {"A1", "B3"},
    {"A2", "B6"},
    {"A3", "C2"},
    {"A4", "F2"},
    {"B1", "各班教师任课计划"},
    {"G1", "各班各课程上下午周课时"},
    {"C2", "语文"},
    {"D2", "数学"},
    {"E2", "音乐"},
    {"F2", "英语"},
    {"G2", "语文"},
    {"H2", "数学"},
    {"I2", "音乐"},
    {"J2", "英语"},
    {"B3", "一班"},
    {"C3", "张三"},
    {"D3", "李四"},
    {"E3", "王五"},
    {"G3", "5"},
    {"H3", "1.5"},
    {"I3", "0"},
    {"B4", "二班"},
    {"C4", "赵六"},
    {"D4", "李四"},
    {"F4", "钱七&孙八"},
    {"G4", "6"},
    {"H4", "-1"},
    {"J4", "2"},
    {"B5", "101"},
    {"C5", "张三"},
    {"G5", "4"},
    {"B6", "空班"},
};
// The only cells expected to be numbers; every other filled cell must be text.
const std::vector<std::string> kNumbers = {"G3", "H3", "I3", "G4", "H4", "J4", "G5"};

// "AB12" as 0-based row and column.
std::pair<int, int> at(const std::string& address) {
    // Uppercase letters are read in base 26 with A as 1, then shifted to 0-based. For "AB12": A
    // gives 1, B gives 1 × 26 + 2 = 28, so column 27 and row 11.
    int column = 0;
    std::size_t i = 0;
    for (; i < address.size() && std::isupper(static_cast<unsigned char>(address[i])); ++i) {
        column = column * 26 + (address[i] - 'A' + 1);
    }
    return {std::stoi(address.substr(i)) - 1, column - 1};
}

std::string text(const spreadsheet::Sheet& sheet, const std::string& address) {
    const auto [row, column] = at(address);
    return sheet.text(row, column);
}

// The worked example's cells, kinds and merges, as the model holds them or as a reader gave them
// back (a one-cell merge is not written to the file).
void expectWorkedExample(const spreadsheet::Sheet& sheet, bool fromFile) {
    // Scans A1:K7, one row and one column past the filled J6, so a stray cell just outside the
    // expected table also fails.
    for (int row = 1; row <= 7; ++row) {
        for (char column = 'A'; column <= 'K'; ++column) {
            const std::string address = std::string(1, column) + std::to_string(row);
            const auto expected = kCells.find(address);
            EXPECT_EQ(text(sheet, address), expected == kCells.end() ? "" : expected->second)
                << address;
        }
    }
    for (const std::string& address : kNumbers) {
        const auto [row, column] = at(address);
        ASSERT_NE(sheet.cell(row, column), nullptr) << address;
        EXPECT_EQ(sheet.cell(row, column)->kind, spreadsheet::CellKind::Number) << address;
    }
    // Class names must be text cells with the text format, so that "101" stays text and is not a
    // number.
    for (const char* address : {"B3", "B4", "B5", "B6"}) {
        const auto [row, column] = at(address);
        ASSERT_NE(sheet.cell(row, column), nullptr) << address;
        EXPECT_EQ(sheet.cell(row, column)->kind, spreadsheet::CellKind::Text) << address;
        EXPECT_TRUE(sheet.cell(row, column)->format.text) << address;
    }
    EXPECT_TRUE(sheet.cell(0, 1)->format.centred);
    EXPECT_TRUE(sheet.cell(0, 6)->format.centred);
    // Taken as 0-based row, column, row, column, these are B1:F1 (teacher title) and G1:J1 (period
    // title). fromFile only labels the failure output.
    EXPECT_EQ(sheet.merges(), (std::vector<spreadsheet::Merge>{{0, 1, 0, 5}, {0, 6, 0, 9}}))
        << (fromFile ? "read back" : "built");
}

// A class "甲" with n distinct courses 课1..课n.
Lines coursesSchool(int n) {
    // 乙 is listed as a class but never gets a plan section. With n = 0, 甲's plan section is empty.
    Lines lines = {"classname_begin", "甲|", "乙|", "classname_end", "classplan@甲_begin"};
    for (int k = 1; k <= n; ++k) {
        lines.push_back(plan("课" + std::to_string(k), "师" + std::to_string(k), "1节"));
    }
    lines.push_back("classplan@甲_end");
    return lines;
}

// The process id and test name keep concurrent runs and tests apart. Removing the folder first
// ensures it starts empty, which the fs::is_empty check in
// NothingChosenCancelledOrNoClassesWritesNothing relies on.
fs::path testFolder() {
    const fs::path folder = fs::temp_directory_path() /
                            ("tw_basic_export_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// std::system returns 0 only when the fixed interpreter path exists and the import succeeds. Any
// other setup skips the openpyxl half of the test.
bool haveOpenpyxl() {
    return fs::exists("/usr/bin/python3") &&
           std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") == 0;
}

// What openpyxl sees: "M B1:F1" per merge, "C B3 s \"一班\" @" per cell (coordinate, data type,
// value as JSON, number format).
std::vector<std::string> openpyxlDump(const fs::path& file, const fs::path& folder) {
    // Python's print separates its arguments by spaces, so a cell that is not centred still ends
    // with a space after its number format. The expected lines in
    // WrittenWorkbookReadsBackInOurReaderAndOpenpyxl rely on that. Merges are printed sorted;
    // cells are printed row by row.
    std::ofstream(folder / "dump.py") << R"(import json, sys
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for m in sorted(str(r) for r in ws.merged_cells.ranges):
    print("M", m)
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            print("C", c.coordinate, c.data_type, json.dumps(c.value, ensure_ascii=False),
                  c.number_format, "centre" if c.alignment.horizontal == "center" else "")
)";
    // stderr goes to the same file, so a Python traceback appears in the "openpyxl saw" failure
    // text.
    const fs::path out = folder / "dump.txt";
    const std::string command = "/usr/bin/python3 '" + (folder / "dump.py").string() + "' '" +
                                file.string() + "' > '" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> lines;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// session is constructed from dialogs and progress, so those two members must stay declared before
// it.
struct SessionFixture {
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    shell::Session session{dialogs, progress,
                           common::testing::uniqueTempFolder("tw_basic_export_tests") / "path.ini"};

    // Replaces the session's document after construction; the default is the worked school.
    explicit SessionFixture(const Lines& lines = school()) {
        session.document() = document::ConditionDocument(lines);
    }
};

} // namespace

TEST(BasicExport, ColumnNamesFollowTheA1Convention) {
    // Bijective base 26: 0 gives the empty name, 27 gives "AA", 28 = 26 + 2 gives "AB", 703 gives
    // "AAA". 254 ("IT") is the last course column used by
    // CoursesBeyondTheColumnLimitAreDroppedWithAMessageEach.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, ""},    {1, "A"},   {2, "B"},    {26, "Z"},   {27, "AA"},   {28, "AB"},
        {52, "AZ"}, {53, "BA"}, {254, "IT"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [column, name] : cases) {
        EXPECT_EQ(columnName(column), name) << column;
    }
}

// Shared courses with different teachers in one column, a course of the second class after the
// first class's, periods as shortest decimals (-1 without digits), the number-like class as text.
TEST(BasicExport, WorkedExampleHasEveryCellAndBothMerges) {
    // These counts are 1-based: row 6 holds 空班 (B6) and column 6 is F, where 英语 stands. A1 to A4
    // hold the addresses of the first and last class cells and of the first and last course
    // headers.
    const document::ConditionDocument doc(school());
    const reports::BasicExport exported = buildBasicExport(doc, kChosen);
    EXPECT_EQ(exported.lastClassRow, 6);
    EXPECT_EQ(exported.lastCourseColumn, 6);
    EXPECT_TRUE(exported.messages.empty());
    ASSERT_EQ(exported.workbook.sheets().size(), 1u);
    expectWorkedExample(exported.workbook.sheets().front(), false);
}

// Our own reader must give back the same cells. A one-cell merge is not written, which is why
// expectWorkedExample takes fromFile.
TEST(BasicExport, WrittenWorkbookReadsBackInOurReaderAndOpenpyxl) {
    const fs::path folder = testFolder();
    const fs::path file = folder / "基本数据.xlsx";
    const document::ConditionDocument doc(school());
    const common::FileResult written =
        spreadsheet::writeXlsx(buildBasicExport(doc, kChosen).workbook, file);
    ASSERT_TRUE(written.ok) << written.error;

    const spreadsheet::ReadResult read = spreadsheet::readWorkbook(file.string());
    ASSERT_TRUE(read.workbook) << read.error;
    expectWorkedExample(read.workbook->sheets().front(), true);

    if (!haveOpenpyxl()) {
        fs::remove_all(folder);
        GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
    }
    const std::vector<std::string> lines = openpyxlDump(file, folder);
    fs::remove_all(folder);
    // Numbers appear as type n with their bare value, texts as type s with a quoted JSON value.
    // Only B3 to B6, the class names, carry the "@" text format, and only the titles B1 and G1 are
    // centred. B1 fails the class-name test because '1' is below '3'.
    std::vector<std::string> expected = {"M B1:F1", "M G1:J1"};
    for (const auto& [address, value] : kCells) {
        const bool number = std::find(kNumbers.begin(), kNumbers.end(), address) != kNumbers.end();
        const bool className = address.size() == 2 && address[0] == 'B' && address[1] >= '3';
        const bool title = address == "B1" || address == "G1";
        expected.push_back("C " + address + (number ? " n " + value : " s \"" + value + "\"") +
                           (className ? " @ " : " General ") + (title ? "centre" : ""));
    }
    std::vector<std::string> cells;
    for (const std::string& line : lines) {
        // rfind(prefix, 0) == 0 is a prefix test. Other output, such as warnings, is dropped here
        // but still shown through all.
        if (line.rfind("C ", 0) == 0 || line.rfind("M ", 0) == 0) {
            cells.push_back(line);
        }
    }
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    // kCells iterates in address order while the dump goes row by row, so both lists are sorted
    // before comparing.
    std::sort(expected.begin(), expected.end());
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(cells, expected) << "openpyxl saw:\n" << all;
}

// A4 names the last course column; one course puts the titles on B1:C1 and D1.
TEST(BasicExport, LastCourseColumnMarkerAndTitles) {
    // The marker is the last course column: 1 course ends at C (3 = 1 + 2), 24 at Z (26) and 26 at
    // AB (28). With w = courses + 2, the teacher title spans 0-based columns 1 to w − 1 and the
    // period title spans w to 2w − 3. For 1 course, w = 3, so the period merge covers only D1.
    for (const auto& [courses, marker] :
         std::vector<std::pair<int, std::string>>{{1, "C2"}, {24, "Z2"}, {26, "AB2"}}) {
        const document::ConditionDocument doc(coursesSchool(courses));
        const reports::BasicExport exported = buildBasicExport(doc, {"甲"});
        const spreadsheet::Sheet& sheet = exported.workbook.sheets().front();
        EXPECT_EQ(text(sheet, "A4"), marker) << courses;
        EXPECT_EQ(exported.lastCourseColumn, courses + 2);
        const int w = courses + 2;
        EXPECT_EQ(sheet.merges(),
                  (std::vector<spreadsheet::Merge>{{0, 1, 0, w - 1}, {0, w, 0, 2 * w - 3}}))
            << courses;
        EXPECT_EQ(sheet.text(1, 2 * w - 3), "课" + std::to_string(courses)); // last header
        EXPECT_EQ(sheet.text(2, 2 * w - 3), "1");
    }
    const document::ConditionDocument doc(coursesSchool(1));
    const reports::BasicExport one = buildBasicExport(doc, {"甲"});
    const spreadsheet::Sheet& sheet = one.workbook.sheets().front();
    EXPECT_EQ(text(sheet, "B1"), "各班教师任课计划");
    EXPECT_EQ(text(sheet, "C1"), "");
    EXPECT_EQ(text(sheet, "D1"), "各班各课程上下午周课时");
    EXPECT_EQ(text(sheet, "D2"), "课1");
    EXPECT_EQ(text(sheet, "D3"), "1");
}

// Classes without any plan line: only their names, the teacher title over B alone, no period
// table.
TEST(BasicExport, ClassesWithoutCoursesGiveOnlyTheirNames) {
    // No course columns, so the last-course marker is B2 and the only merge is the one-cell B1.
    // The chosen order 乙 then 甲 decides the rows, giving B4 as the last class cell.
    const document::ConditionDocument doc(coursesSchool(0));
    const reports::BasicExport exported = buildBasicExport(doc, {"乙", "甲"});
    const spreadsheet::Sheet& sheet = exported.workbook.sheets().front();
    EXPECT_EQ(text(sheet, "A2"), "B4");
    EXPECT_EQ(text(sheet, "A4"), "B2");
    EXPECT_EQ(text(sheet, "B3"), "乙");
    EXPECT_EQ(text(sheet, "B4"), "甲");
    EXPECT_EQ(sheet.merges(), (std::vector<spreadsheet::Merge>{{0, 1, 0, 1}}));
    EXPECT_EQ(sheet.columnCount(), 2);
}

// Courses beyond column IT are dropped with one message per line; a course that already has a
// column still finds it; the period table goes on to column SL in full.
TEST(BasicExport, CoursesBeyondTheColumnLimitAreDroppedWithAMessageEach) {
    // Columns C to IT hold 252 courses, 课1 to 课252. 甲's 课253 to 课255 and 乙's 课256 give the four
    // messages. 乙's 课1 still finds column C (teacher 新师 in C4) and period column IU, the first of
    // the period table, which runs from 0-based 254 to 505 (SL), 506 columns in all.
    Lines lines = coursesSchool(255);
    lines.insert(lines.end(), {"classplan@乙_begin", plan("课256", "师", "1节"),
                               plan("课1", "新师", "3节"), "classplan@乙_end"});
    const document::ConditionDocument doc(lines);
    const reports::BasicExport exported = buildBasicExport(doc, {"甲", "乙"});
    const spreadsheet::Sheet& sheet = exported.workbook.sheets().front();
    EXPECT_EQ(exported.messages,
              Lines(4, "课程数量大于了Excel 工作表的最大列数：256，将丢失一部分任课计划！"));
    EXPECT_EQ(exported.lastCourseColumn, 254);
    EXPECT_EQ(text(sheet, "A4"), "IT2");
    EXPECT_EQ(text(sheet, "IT2"), "课252");
    EXPECT_EQ(text(sheet, "IT3"), "师252");
    EXPECT_EQ(text(sheet, "IU2"), "课1");
    EXPECT_EQ(text(sheet, "C4"), "新师");
    EXPECT_EQ(text(sheet, "IU4"), "3");
    EXPECT_EQ(text(sheet, "SL2"), "课252");
    EXPECT_EQ(sheet.columnCount(), 506);
    EXPECT_EQ(sheet.merges().back(), (spreadsheet::Merge{0, 254, 0, 505}));
    // No header cell may name the first dropped course.
    for (int column = 0; column < sheet.columnCount(); ++column) {
        EXPECT_NE(sheet.text(1, column), "课253");
    }
    // The 506-column sheet must still be writable.
    const fs::path folder = testFolder();
    const common::FileResult written =
        spreadsheet::writeXlsx(exported.workbook, folder / "wide.xlsx");
    fs::remove_all(folder);
    EXPECT_TRUE(written.ok) << written.error;
}

// The menu command: the chooser of the section's classes, the save dialog, the progress from 0
// to 100 by the classes, the file with ".xlsx" added; the document is only read.
TEST(BasicExport, CommandChoosesSavesAndLeavesTheDocumentAlone) {
    // The chooser lists every class of the section in its order, not only the chosen ones.
    // Progress steps follow the classes and end at 100 with the window closed. The document's
    // lines and revision stay the same, and the session is not marked modified.
    SessionFixture f;
    const fs::path folder = testFolder();
    const Lines before = std::as_const(f.session).document().lines();
    const auto revision = std::as_const(f.session).document().revision();
    f.dialogs.queueChoice(kChosen);
    f.dialogs.queueFile((folder / "基本数据").string());

    const std::optional<fs::path> written = reports::runBasicExport(f.session, f.progress);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, folder / "基本数据.xlsx");
    ASSERT_EQ(f.dialogs.choiceRequests().size(), 1u);
    const common::ChoiceRequest& request = f.dialogs.choiceRequests().front();
    EXPECT_EQ(request.title, "请选择要导出哪些班级的排课基本条件");
    EXPECT_EQ(request.items, (Lines{"一班", "二班", "101", "空班", "不选"}));
    EXPECT_TRUE(request.multiple);
    ASSERT_EQ(f.dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(f.dialogs.fileRequests().front().mode, common::FileMode::Save);
    EXPECT_EQ(f.dialogs.fileRequests().front().filter, "Excel文件(*.xlsx)|*.xlsx");
    EXPECT_EQ(f.dialogs.fileRequests().front().defaultExtension, "xlsx");
    EXPECT_TRUE(f.dialogs.shown().empty());

    ASSERT_FALSE(f.progress.events().empty());
    EXPECT_EQ(f.progress.events().front().text, "排课条件导出进度");
    EXPECT_EQ(f.progress.values(), (std::vector<int>{0, 8, 17, 26, 35, 52, 67, 82, 97, 100}));
    EXPECT_FALSE(f.progress.isOpen());

    const spreadsheet::ReadResult read = spreadsheet::readWorkbook(written->string());
    ASSERT_TRUE(read.workbook) << read.error;
    expectWorkedExample(read.workbook->sheets().front(), true);
    EXPECT_EQ(std::as_const(f.session).document().lines(), before);
    EXPECT_EQ(std::as_const(f.session).document().revision(), revision);
    EXPECT_FALSE(f.session.modified());
    fs::remove_all(folder);
}

// No class chosen, the save dialog cancelled or no class section: no file, no progress.
TEST(BasicExport, NothingChosenCancelledOrNoClassesWritesNothing) {
    // Each case must leave the shared folder empty. The third document has no class section at
    // all, so the command returns before showing the chooser.
    const fs::path folder = testFolder();
    {
        SessionFixture f;
        f.dialogs.queueChoice({});
        EXPECT_FALSE(reports::runBasicExport(f.session, f.progress));
        EXPECT_TRUE(f.dialogs.fileRequests().empty());
        EXPECT_TRUE(f.progress.events().empty());
    }
    {
        SessionFixture f;
        f.dialogs.queueChoice({"一班"});
        f.dialogs.queueFile(std::nullopt);
        EXPECT_FALSE(reports::runBasicExport(f.session, f.progress));
        EXPECT_TRUE(f.progress.events().empty());
    }
    {
        SessionFixture f(
            {"classplan@一班_begin", plan("语文", "张三", "5节"), "classplan@一班_end"});
        EXPECT_FALSE(reports::runBasicExport(f.session, f.progress)); // asks nothing
        EXPECT_TRUE(f.dialogs.choiceRequests().empty());
    }
    EXPECT_TRUE(fs::is_empty(folder));
    fs::remove_all(folder);
}

// The column-limit messages are shown; a write that fails says so naming the file, and the
// progress still ends at 100 and closes.
TEST(BasicExport, CommandShowsLimitMessagesAndWriteFailures) {
    // 253 courses is one past the 252 that fit, so exactly one limit message is shown. The
    // target's folder does not exist, so the write fails with an error that names the path, and no
    // file appears.
    const fs::path folder = testFolder();
    SessionFixture f(coursesSchool(253));
    f.dialogs.queueChoice({"甲"});
    const fs::path target = folder / "没有的文件夹" / "基本数据.xlsx";
    f.dialogs.queueFile(target.string());
    EXPECT_FALSE(reports::runBasicExport(f.session, f.progress));
    const Lines shown = f.dialogs.shownTexts();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "课程数量大于了Excel 工作表的最大列数：256，将丢失一部分任课计划！");
    EXPECT_EQ(f.dialogs.shown()[1].kind, common::MessageKind::Error);
    EXPECT_NE(shown[1].find(target.string()), std::string::npos) << shown[1];
    EXPECT_EQ(f.progress.values().back(), 100);
    EXPECT_FALSE(f.progress.isOpen());
    EXPECT_FALSE(fs::exists(target));
    fs::remove_all(folder);
}
