/*
 * Tests the spreadsheet import of a class timetable. It covers building the blank template from an
 * engine's week and classes, mapping template rows back to positions, checking a sheet's layout
 * against the week, and importing filled cells into the engine under the force, skipBlanks and
 * clearFirst options. Each test builds an ImportFixture, which turns a School into a condition
 * document and initialises a session's engine from it; lessons are placed with put and a template
 * is filled with fill. The import then runs either directly through run or importTimetable, or
 * through the session commands driven by ScriptedDialogs. The openpyxl cross-check runs only when
 * a system python3 with that module is present.
 */
#include "tabwright/reports/timetable_import.h"

#include "common/random_source.h"
#include "common/testing/scripted_dialogs.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tabwright;
using namespace tabwright::reports;
using common::Position;
using engine::cellstatus;
using engine::classsheetinfm;
using engine::school_fixture::lesson;
using engine::school_fixture::School;
using engine::school_fixture::pf::early;
using engine::school_fixture::pf::partner;

namespace {

// 5 days of 1 early, 4 morning and 3 afternoon periods (P = 8); 初一1班 has 语文 fixed at 1.2
// and may not use 1.8; 张三 teaches 语文 in both of the first classes; 物理 is a course no class
// plans.
School importSchool() {
    School s;
    // The week string gives the counts the comment above describes; kP below must equal their
    // per-day sum of 1 + 4 + 3 = 8 periods.
    s.week = {"5|1|4|3|0|"};
    s.plans["初一1班"] = {lesson("语文", "张三", "5节", {{early, "1 节"}}),
                          lesson("数学", "李四", "5节"),
                          lesson("音乐", "王五", "0.5节", {{partner, "美术"}}),
                          lesson("美术", "王五", "0.5节", {{partner, "音乐"}})};
    // 初一2班 also has 张三 for 语文, which is what lets the forced-import test build a clash between the
    // first two classes.
    s.plans["初一2班"] = {lesson("语文", "张三", "5节"), lesson("数学", "李四", "4节")};
    s.plans["初一3班"] = {lesson("英语", "赵六", "3节")};
    // The fixed 语文 at 1.2 and the blocked 1.8 appear in the timetable only once class restrictions
    // are applied, as BlankCellsAndClearingFirst does before checking them.
    s.add("classyupai@初一1班", {"语文:1.2|"});
    s.add("classlimit@初一1班", {"不排:1.8|"});
    return s;
}

// Periods per day of importSchool's week. fill and expectedMerges use it to turn a position into a
// template row, so roundTripSchool, whose week has more periods, computes its rows from
// week.periodcount() instead.
constexpr int kP = 8;

// Owns a session with scripted dialogs and a progress recorder; the session's settings file lives
// in a per-process temporary folder so concurrent test processes do not share it.
struct ImportFixture {
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    shell::Session session{dialogs, progress,
                           fs::temp_directory_path() /
                               ("tw_timetable_import_tests_" + std::to_string(::getpid())) /
                               "path.ini"};

    // Replaces the session's document with the built school and initialises the engine; EXPECT
    // rather than ASSERT reports a failed initialisation with its message without aborting the
    // constructor.
    explicit ImportFixture(const School& school = importSchool()) {
        session.document() = school.build();
        const engine::InitResult init = session.initialiseEngine();
        EXPECT_TRUE(init.ok) << init.message;
    }

    engine::Engine& e() { return session.engine(); }
    // Looks the class up by name, so at and put expect a name the school defines.
    int cls(std::string_view name) { return e().classIndex(name); }
    // Dereferences the engine's cell pointer without a check, so the position must exist in the
    // class's timetable; the tests also reach day 6, past the five-day week.
    classsheetinfm& at(std::string_view name, Position p) { return *e().cell(cls(name), p); }
    void put(std::string_view name, std::string_view course, Position p,
             cellstatus status = cellstatus::placed) {
        // Places the class's plan line for the course, so the course must be in that class's plan;
        // the default status is placed, unlike the fixed cells that restrictions create.
        e().putLine(cls(name), e().planLine(cls(name), course), p, status);
    }

    // A fresh template of the session's week and classes.
    spreadsheet::Workbook blank() { return buildImportTemplate(e()); }
    // Writes a course into the template cell of a class column (0-based class) and position.
    static void fill(spreadsheet::Workbook& book, int classColumn, Position p,
                     const std::string& text) {
        // The 0-based row is (day - 1) * kP + period, with row 0 the header: position 2.2 gives 1
        // * 8 + 2 = 10, which the sheet shows as row 11. Column 3 is D, the first class column.
        book.sheets().front().setText((p.day - 1) * kP + p.period, 3 + classColumn, text);
    }

    TimetableImportResult run(const spreadsheet::Workbook& book,
                              TimetableImportOptions options = {}) {
        common::SilentProgress silent;
        // Imports the template's first sheet with a silent progress sink and no question callback,
        // using default options unless others are given.
        return importTimetable(e(), session.document(), book.sheets().front(), options, silent);
    }
};

// Positional helper so each call reads as options(force, skipBlanks, clearFirst).
TimetableImportOptions options(bool force, bool skipBlanks, bool clearFirst) {
    TimetableImportOptions o;
    o.force = force;
    o.skipBlanks = skipBlanks;
    o.clearFirst = clearFirst;
    return o;
}

// Removes any folder left by an earlier run with this process id, then recreates it, so each test
// that writes files starts from an empty folder and removes it itself.
fs::path testFolder(const std::string& name) {
    const fs::path folder = fs::temp_directory_path() /
                            ("tw_timetable_import_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// The openpyxl check is optional: it needs the interpreter at that exact path and an import that
// exits with status 0.
bool haveOpenpyxl() {
    return fs::exists("/usr/bin/python3") &&
           std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") == 0;
}

// Writes the script to dump.py, runs it with the workbook path as its single argument and both
// output streams sent to dump.txt, then returns that file line by line. A non-zero exit fails the
// test, but the lines are still returned so the comparison shows the error text.
std::vector<std::string> runPython(const fs::path& folder, const std::string& script,
                                   const fs::path& file) {
    std::ofstream(folder / "dump.py") << script;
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

// Produces a single letter only, so column must stay below 26; the class columns in these tests
// end at F.
std::string cellName(int column, int row) { // 0-based column, 1-based row
    return std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
}

// The merges a template of this school's week must have, as "A2:A9".
std::vector<std::string> expectedMerges() {
    std::vector<std::string> merges;
    // Each day's block starts at sheet row 2 + d * kP. Column A merges the whole day; column B
    // merges the four morning rows after the early row and the three afternoon rows, and the early
    // row stays unmerged. For d = 0 this gives A2:A9, B3:B6 and B7:B9.
    for (int d = 0; d < 5; ++d) {
        const int first = 2 + d * kP;
        merges.push_back(cellName(0, first) + ":" + cellName(0, first + kP - 1));
        merges.push_back(cellName(1, first + 1) + ":" + cellName(1, first + 4)); // 上午
        merges.push_back(cellName(1, first + 5) + ":" + cellName(1, first + 7)); // 下午
    }
    // Sorted as text so the comparison does not depend on the order in which merges are stored or
    // read.
    std::sort(merges.begin(), merges.end());
    return merges;
}

} // namespace

// Checks the blank template's header, row labels, row-to-position mapping and merges, and that
// templateMismatch accepts it.
TEST(ImportTemplate, RowsLabelsAndMergesOfTheWeek) {
    ImportFixture f;
    const spreadsheet::Workbook book = f.blank();
    ASSERT_EQ(book.sheets().size(), 1u);
    const spreadsheet::Sheet& sheet = book.sheets().front();
    EXPECT_EQ(sheet.name(), "LoadTosheet");
    EXPECT_EQ(sheet.rowCount(), 41); // the header row and 40 period rows
    // Class names start in column D (index 3), one per class in index order, and A1 stays blank.
    EXPECT_EQ(sheet.text(0, 3), "初一1班");
    EXPECT_EQ(sheet.text(0, 5), "初一3班");
    EXPECT_EQ(sheet.text(0, 0), "");
    ASSERT_NE(sheet.cell(0, 3), nullptr);
    // The header cell must carry the text format flag.
    EXPECT_TRUE(sheet.cell(0, 3)->format.text);
    // The sampled rows cover each day start, each part-of-day boundary and the last row. Column C
    // restarts its numbering in each part of the day, while the position counts through the whole
    // day, so row 9 shows 3 but is 1.8.
    const struct {
        int row; // as the sheet shows it
        std::string a, b, c;
        Position position;
    } rows[] = {
        {2, "星期一", "早自习", "1", {1, 1}},
        {3, "", "上午", "1", {1, 2}},
        {6, "", "", "4", {1, 5}},
        {7, "", "下午", "1", {1, 6}},
        {9, "", "", "3", {1, 8}},
        {10, "星期二", "早自习", "1", {2, 1}},
        {11, "", "上午", "1", {2, 2}},
        {41, "", "", "3", {5, 8}},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(sheet.text(r.row - 1, 0), r.a) << r.row;
        EXPECT_EQ(sheet.text(r.row - 1, 1), r.b) << r.row;
        EXPECT_EQ(sheet.text(r.row - 1, 2), r.c) << r.row;
        // templateRowPosition takes the row as the sheet shows it, 1-based; row 10 lies 8 rows
        // after row 2, so it is the first period of day 2, written 2.1.
        EXPECT_EQ(templateRowPosition(f.e().week, r.row), r.position) << r.row;
    }
    EXPECT_EQ(common::positionText(*templateRowPosition(f.e().week, 10)), "2.1");
    // Row 1 is the header and row 42 lies past the 40 period rows, so neither maps to a position.
    EXPECT_EQ(templateRowPosition(f.e().week, 1), std::nullopt);
    EXPECT_EQ(templateRowPosition(f.e().week, 42), std::nullopt);
    std::vector<std::string> merges;
    // Merge bounds are 0-based, so one is added to each row to get names such as A2.
    for (const spreadsheet::Merge& m : sheet.merges()) {
        merges.push_back(cellName(m.firstColumn, m.firstRow + 1) + ":" +
                         cellName(m.lastColumn, m.lastRow + 1));
    }
    std::sort(merges.begin(), merges.end());
    EXPECT_EQ(merges, expectedMerges());
    EXPECT_EQ(templateMismatch(sheet, f.e().week), std::nullopt);
}

// The command: the save dialog proposes the name, the extension is added, the file is what
// openpyxl reads as the template.
TEST(ImportTemplate, CommandWritesTheWorkbookOpenpyxlReads) {
    ImportFixture f;
    const fs::path folder = testFolder("template");
    // The queued answer has no extension; the command must append .xlsx to it.
    f.dialogs.queueFile((folder / "模板").string());
    const std::optional<fs::path> written = runImportTemplate(f.session);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, folder / "模板.xlsx");
    ASSERT_EQ(f.dialogs.fileRequests().size(), 1u);
    const common::FileRequest& request = f.dialogs.fileRequests().front();
    EXPECT_EQ(request.mode, common::FileMode::Save);
    EXPECT_EQ(request.title, "请选择导入模板保存的位置");
    EXPECT_EQ(request.filter, "Excel文件(*.xlsx)|*.xlsx");
    // The proposed default name arrives in the request's folder field, so only its file name is
    // compared.
    EXPECT_EQ(fs::path(request.folder).filename(), "导入模板.xlsx");
    EXPECT_EQ(f.dialogs.shownTexts(), std::vector<std::string>{std::string(kTemplateWritten)});
    // Writing a template does not mark the session modified.
    EXPECT_FALSE(f.session.modified());

    // Read back by our reader: the same layout.
    const spreadsheet::ReadResult read = spreadsheet::readWorkbook(written->string());
    ASSERT_TRUE(read.workbook) << read.error;
    // Reading the written file back through spreadsheet::readWorkbook must give a sheet that
    // templateMismatch accepts, so the writer keeps the layout the importer checks.
    EXPECT_EQ(templateMismatch(read.workbook->sheets().front(), f.e().week), std::nullopt);

    // The folder is removed before skipping, because GTEST_SKIP returns from the test.
    if (!haveOpenpyxl()) {
        fs::remove_all(folder);
        GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
    }
    // The script prints one S line with the title, sheet count and max row, one M line per merge
    // sorted as text, and one C line per sampled cell through repr, so text appears quoted and
    // numbers bare.
    const std::vector<std::string> lines = runPython(folder, R"(import sys
import openpyxl
book = openpyxl.load_workbook(sys.argv[1])
ws = book.worksheets[0]
print("S", ws.title, len(book.worksheets), ws.max_row)
for m in sorted(str(r) for r in ws.merged_cells.ranges):
    print("M", m)
for name in ["A2", "B2", "C2", "A10", "B10", "C10", "B11", "C41", "D1", "F1"]:
    print("C", name, repr(ws[name].value))
)",
                                                     *written);
    fs::remove_all(folder);
    std::vector<std::string> expected = {"S LoadTosheet 1 41"};
    for (const std::string& merge : expectedMerges()) {
        expected.push_back("M " + merge);
    }
    // Column C comes back as bare numbers (C2 1, C41 3), so the writer stores period numbers as
    // numbers, while labels and class names are strings.
    for (const char* cell :
         {"C A2 '星期一'", "C B2 '早自习'", "C C2 1", "C A10 '星期二'", "C B10 '早自习'", "C C10 1",
          "C B11 '上午'", "C C41 3", "C D1 '初一1班'", "C F1 '初一3班'"}) {
        expected.push_back(cell);
    }
    // openpyxl sorts the merges as text, as we did.
    EXPECT_EQ(lines, expected);
}

// A document holding only a week block cannot initialise, so the command shows one message and
// opens no file dialog. A cancelled save dialog returns nothing and shows nothing.
TEST(ImportTemplate, CommandStopsOnConditionsAndCancel) {
    ImportFixture broken;
    broken.session.document() =
        document::ConditionDocument({"weekcount_begin", "9|9|9|9|9|", "weekcount_end"});
    EXPECT_EQ(runImportTemplate(broken.session), std::nullopt);
    ASSERT_EQ(broken.dialogs.shownTexts().size(), 1u);
    EXPECT_TRUE(broken.dialogs.fileRequests().empty());

    ImportFixture f;
    f.dialogs.queueFile(std::nullopt);
    EXPECT_EQ(runImportTemplate(f.session), std::nullopt);
    EXPECT_TRUE(f.dialogs.shownTexts().empty());
}

// Halves, unknown courses, courses outside the plan, a second half without a plan line; the
// period of the message is the period of the day, not column C's number.
TEST(TimetableImport, CellsOfOneClass) {
    ImportFixture f;
    // Three 数学 lessons on day 2 show whether the template replaces, clears or leaves each one.
    f.put("初一1班", "数学", {2, 2});
    f.put("初一1班", "数学", {2, 3});
    f.put("初一1班", "数学", {2, 4});
    spreadsheet::Workbook book = f.blank();
    // A slash splits a cell into a first and a second half; both 数学 and 音乐 are planned for 初一1班,
    // so both halves land with their own teachers.
    ImportFixture::fill(book, 0, {1, 3}, "数学/音乐");
    ImportFixture::fill(book, 0, {2, 2}, "物理X"); // row 11
    ASSERT_EQ(book.sheets().front().text(10, 3), "物理X");
    // The trailing space makes a name that matches no course, so it is reported like 物理X.
    ImportFixture::fill(book, 0, {2, 3}, "数学 ");
    // 物理 is a known course with no plan line in this class; it gets a different message, and the
    // lesson already at 2.4 stays.
    ImportFixture::fill(book, 0, {2, 4}, "物理");
    // A second half whose course has no plan line is dropped without a message, and only the first
    // half is kept.
    ImportFixture::fill(book, 0, {2, 5}, "数学/物理");
    ImportFixture::fill(book, 0, {3, 1}, "语文"); // an early lesson
    // skipBlanks is on, so blank cells and the untouched other class columns keep what they had.
    const TimetableImportResult result = f.run(book, options(false, true, false));
    ASSERT_EQ(result.outcome, TimetableImportOutcome::Imported) << result.failure;

    const classsheetinfm& pair = f.at("初一1班", {1, 3});
    EXPECT_EQ(pair.status, cellstatus::placed);
    EXPECT_EQ(pair.position, "1.3");
    EXPECT_EQ(pair.course, "数学");
    EXPECT_EQ(pair.teacher, "李四");
    EXPECT_EQ(pair.secondCourse, "音乐");
    EXPECT_EQ(pair.secondTeacher, "王五");
    // The cells with unknown names end up empty, unlike 2.4, whose course exists but is not
    // planned.
    EXPECT_FALSE(f.at("初一1班", {2, 2}).occupied());
    EXPECT_FALSE(f.at("初一1班", {2, 3}).occupied());
    EXPECT_EQ(f.at("初一1班", {2, 4}).course, "数学"); // left alone
    EXPECT_EQ(f.at("初一1班", {2, 5}).course, "数学");
    EXPECT_EQ(f.at("初一1班", {2, 5}).secondCourse, "");
    EXPECT_EQ(f.at("初一1班", {3, 1}).course, "语文");
    const std::string notFound =
        " 课程在排课软件课程名称中没有找到！请检查该名称是否有空格或不同的写法。";
    // Message periods count within the part of the day: with one early period, 2.2 is 星期二上午第1节 and
    // 2.4 is 第3节.
    EXPECT_EQ(
        result.messages,
        (std::vector<std::string>{
            " 模板中 初一1班 星期二上午第1节：物理X" + notFound,
            " 模板中 初一1班 星期二上午第2节：数学 " + notFound,
            " 模板中 初一1班 星期二上午第3节：物理 课程在排课软件该班的教学计划中没有相应的计划"
            "安排！请检查该班教学计划中是否有该门课程安排。"}));
    // All three class columns count as imported, though only the first had text; only class 0
    // changed.
    EXPECT_EQ(result.importedClasses, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(result.changedClasses, std::vector<int>{0});
}

// A column whose class the school does not have and a column with no name: both passes say so
// and the classes of those columns are not touched.
TEST(TimetableImport, UnknownAndMissingClassColumns) {
    ImportFixture f;
    f.put("初一2班", "数学", {1, 2});
    spreadsheet::Workbook book = f.blank();
    spreadsheet::Sheet& sheet = book.sheets().front();
    // Column E now names a class the school lacks and column F has no name, so 初一2班 and 初一3班 have
    // no column.
    sheet.setText(0, 4, "初一4班");
    sheet.setText(0, 5, "");
    // Text under the unknown column is imported nowhere.
    ImportFixture::fill(book, 1, {1, 3}, "语文");
    const TimetableImportResult result = f.run(book);
    const std::string tail =
        " 班级名称在排课软件班级名称中没有找到！在自动生成的模板中，请不要修改"
        "班级名称或请检查排课软件中这个班级名称是否已修改或删除！该班课程未能成功导入";
    // The first message comes from checking the header names; the other two come from the
    // per-column pass, one for the unknown name and one for the blank name.
    EXPECT_EQ(result.messages,
              (std::vector<std::string>{"导入模板中的班级名称：初一4班 在排课软件班级名称中没有"
                                        "找到！请检查该名称是否有空格或不同的写法。",
                                        " 模板中 初一4班" + tail, " 模板中 " + tail}));
    EXPECT_EQ(result.importedClasses, std::vector<int>{0});
    EXPECT_EQ(f.at("初一2班", {1, 2}).course, "数学");
    EXPECT_FALSE(f.at("初一2班", {1, 3}).occupied());
}

// The two options on blank template cells: a placed lesson at 3.3, the fixed lesson at 1.2, the
// blocked 1.8 and a lesson in the staging row; the template holds only 数学 at 4.3.
TEST(TimetableImport, BlankCellsAndClearingFirst) {
    // Each case gives the two options and what must survive. With skipBlanks off, blank cells
    // overwrite fixed and blocked cells too. clearFirst empties placed lessons, including the
    // staging row. With both on, only the restriction cells survive beside the imported lesson.
    const struct {
        bool skipBlanks;
        bool clearFirst;
        std::string fixed; // course at 1.2, "" when empty
        bool placedStays;  // 3.3 still 数学
        bool blockedStays; // 1.8 blocked
        bool stagingStays; // the staging row keeps its lesson
    } cases[] = {
        {false, false, "", false, false, true},
        {true, false, "语文", true, true, true},
        {true, true, "语文", false, true, false},
        {false, true, "", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.skipBlanks) + std::to_string(c.clearFirst));
        ImportFixture f;
        // Applying class 0's restrictions places the fixed 语文 at 1.2 and blocks 1.8 before the
        // import, as the next assertion confirms.
        ASSERT_TRUE(
            engine::applyClassRestrictions(f.e(), f.session.document(), {0}, 1, kP, true).ok);
        ASSERT_EQ(f.at("初一1班", {1, 2}).status, cellstatus::fixed);
        f.put("初一1班", "数学", {3, 3});
        // Day 6 lies past the five-day week, so no template row covers it; only the clearFirst
        // cases remove it.
        f.put("初一1班", "数学", {6, 1}); // the staging row
        spreadsheet::Workbook book = f.blank();
        ImportFixture::fill(book, 0, {4, 3}, "数学");
        const TimetableImportResult result =
            f.run(book, options(false, c.skipBlanks, c.clearFirst));
        ASSERT_EQ(result.outcome, TimetableImportOutcome::Imported);
        // No case produces a message, since the only filled cell holds a planned course.
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(f.at("初一1班", {1, 2}).course, c.fixed);
        EXPECT_EQ(f.at("初一1班", {1, 2}).status,
                  c.fixed.empty() ? cellstatus::empty : cellstatus::fixed);
        EXPECT_EQ(f.at("初一1班", {3, 3}).course == "数学", c.placedStays);
        EXPECT_EQ(f.at("初一1班", {1, 8}).status == cellstatus::blocked, c.blockedStays);
        EXPECT_EQ(f.at("初一1班", {6, 1}).course == "数学", c.stagingStays);
        EXPECT_EQ(f.at("初一1班", {4, 3}).course, "数学");
    }
}

// A template with only some classes filled must not empty the others: they keep their lessons
// unless the person agrees, asked once with how many classes lose how many lessons.
TEST(TimetableImport, ClassesLeftEmptyKeepTheirLessonsUnlessConfirmed) {
    // Runs once refusing and once agreeing to the question about classes left empty.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        ImportFixture f;
        f.put("初一2班", "数学", {2, 3});
        f.put("初一2班", "语文", {3, 4});
        f.put("初一3班", "英语", {2, 2});
        spreadsheet::Workbook book = f.blank();
        ImportFixture::fill(book, 0, {4, 3}, "数学");
        // Records every call of the question callback with its class and lesson counts.
        std::vector<std::pair<int, int>> asked;
        common::SilentProgress silent;
        const TimetableImportResult result =
            importTimetable(f.e(), f.session.document(), book.sheets().front(),
                            options(false, true, true), silent, [&](int classes, int lessons) {
                                asked.emplace_back(classes, lessons);
                                return agree;
                            });
        ASSERT_EQ(result.outcome, TimetableImportOutcome::Imported);
        EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 3}}));
        EXPECT_EQ(f.at("初一1班", {4, 3}).course, "数学");
        EXPECT_EQ(f.at("初一2班", {2, 3}).course.empty(), agree);
        EXPECT_EQ(f.at("初一3班", {2, 2}).course.empty(), agree);
        // Refusing leaves the other classes out of importedClasses, so only class 0 counts;
        // agreeing imports all three.
        EXPECT_EQ(result.importedClasses.size(), agree ? 3u : 1u);
    }
    // Neither clearing first nor taking blanks as empty: nothing would be lost, nothing asked.
    {
        ImportFixture f;
        f.put("初一2班", "数学", {2, 3});
        spreadsheet::Workbook book = f.blank();
        ImportFixture::fill(book, 0, {4, 3}, "数学");
        common::SilentProgress silent;
        bool asked = false;
        importTimetable(f.e(), f.session.document(), book.sheets().front(),
                        options(false, true, false), silent, [&](int, int) {
                            asked = true;
                            return false;
                        });
        EXPECT_FALSE(asked);
        EXPECT_EQ(f.at("初一2班", {2, 3}).course, "数学");
    }
    // Through the command: a backup first, then the question, No by default keeps them.
    ImportFixture f;
    // Clearing the backup folder first means the backup count below comes from this import alone.
    fs::remove_all(f.session.autoBackupFolder());
    f.put("初一3班", "英语", {2, 2});
    spreadsheet::Workbook book = f.blank();
    ImportFixture::fill(book, 0, {4, 3}, "数学");
    const fs::path folder = testFolder("empty_classes");
    ASSERT_TRUE(spreadsheet::writeXlsx(book, folder / "t.xlsx").ok);
    f.dialogs.queueFile((folder / "t.xlsx").string());
    // The scripted No answers the empty-classes question, which the command asks through the
    // dialogs.
    f.dialogs.queueAnswer(common::Answer::No);
    ASSERT_TRUE(runTimetableImport(f.session).has_value());
    // The first text shown is that question, for one class losing one lesson.
    EXPECT_EQ(f.dialogs.shownTexts().front(), emptyClassesQuestion(1, 1));
    EXPECT_EQ(f.at("初一3班", {2, 2}).course, "英语");
    EXPECT_EQ(f.session.autoBackups().size(), 1u);
    fs::remove_all(folder);
    fs::remove_all(f.session.autoBackupFolder());
}

// 张三 cannot teach in two classes at once: the second class's lesson comes in only when forced,
// after the rule's own words.
TEST(TimetableImport, RefusedLessonsComeInOnlyWhenForced) {
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force);
        ImportFixture f;
        // 初一2班 holds 数学 at 2.3, so a refused lesson can be seen leaving it in place.
        f.put("初一2班", "数学", {2, 3});
        // A copy of the plan table, used afterwards to show that the clash check leaves candidate
        // and score as they were.
        const std::vector<engine::tclassplan> plans = f.e().classplantable;
        spreadsheet::Workbook book = f.blank();
        ImportFixture::fill(book, 0, {2, 3}, "语文");
        ImportFixture::fill(book, 1, {2, 3}, "语文");
        const TimetableImportResult result = f.run(book, options(force, true, false));
        // The refusal names the clash the first column created: 张三 already teaches 语文 in 初一1班 at
        // 2.3, which is 第2节 of the morning.
        const std::string refusal = "“张三”教师已在星期二上午第2节初一1班任教“语文”课程!";
        EXPECT_EQ(result.messages,
                  std::vector<std::string>{
                      refusal + " 模板中 初一2班 星期二上午第2节：语文" +
                      (force ? " 课程已被强制导入到软件中。" : " 课程未能导入到软件中。")});
        EXPECT_EQ(f.at("初一2班", {2, 3}).course, force ? "语文" : "数学");
        EXPECT_EQ(f.at("初一2班", {2, 3}).teacher, force ? "张三" : "李四");
        // The check leaves the plan lines' working fields as they were.
        for (std::size_t c = 0; c < plans.size(); ++c) {
            for (std::size_t l = 0; l < plans[c].lines.size(); ++l) {
                const engine::classplaninfm& now = f.e().classplantable[c].lines[l];
                EXPECT_EQ(now.candidate, plans[c].lines[l].candidate);
                EXPECT_EQ(now.score, plans[c].lines[l].score);
            }
        }
    }
}

// The same course at the same cell again is no second lesson: re-importing a full week is quiet.
TEST(TimetableImport, ReimportingTheSameLessonsIsAllowed) {
    ImportFixture f;
    spreadsheet::Workbook book = f.blank();
    // Five 数学 lessons at period 3 of each day match 初一1班's five planned lessons.
    const Position maths[] = {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}};
    for (const Position p : maths) {
        ImportFixture::fill(book, 0, p, "数学");
    }
    EXPECT_TRUE(f.run(book, options(false, true, false)).messages.empty());
    // Importing the same book again meets lessons already in place; they count as the same
    // lessons, so nothing is reported or changed.
    const TimetableImportResult again = f.run(book, options(false, true, false));
    EXPECT_TRUE(again.messages.empty());
    EXPECT_TRUE(again.changedClasses.empty());
    // 5.4 adds a sixth 数学 while 5.3 still holds one, so the planned count of 5 is exceeded and
    // that cell alone is refused.
    ImportFixture::fill(book, 0, {5, 4}, "数学"); // a sixth is one too many
    const TimetableImportResult sixth = f.run(book, options(false, true, false));
    ASSERT_EQ(sixth.messages.size(), 1u);
    EXPECT_EQ(
        sixth.messages.front(),
        "“初一1班：数学”课程本周课时数已达到教学计划的5节！ 模板中 初一1班 星期五上午第3节：数学 "
        "课程未能导入到软件中。");
}

// Restrictions that cannot be applied: every class cell as it was, cleared ones too.
TEST(TimetableImport, FailingApplyLeavesEveryClassAsItWas) {
    // A class limit for 初一2班 that the restrictions step cannot apply makes the import end in
    // ApplyFailed.
    School school = importSchool();
    school.add("classlimit@初一2班", {"不排:1.x|"});
    ImportFixture f(school);
    f.put("初一1班", "数学", {3, 3});
    f.put("初一2班", "数学", {3, 4});
    // The staging-row lesson extends the comparison to cells outside the template.
    f.put("初一2班", "语文", {6, 2});
    const std::vector<engine::classschedule> before = f.e().timetable;
    spreadsheet::Workbook book = f.blank();
    ImportFixture::fill(book, 0, {4, 4}, "数学");
    ImportFixture::fill(book, 1, {4, 4}, "语文");
    const fs::path folder = testFolder("apply");
    const fs::path file = folder / "t.xlsx";
    ASSERT_TRUE(spreadsheet::writeXlsx(book, file).ok);
    f.dialogs.queueFile(file.string());
    int shown = 0;
    // The callback receives the result and is counted, to show it runs once even when the import
    // fails.
    const std::optional<TimetableImportResult> result =
        runTimetableImport(f.session, [&](const TimetableImportResult&) { ++shown; });
    fs::remove_all(folder);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, TimetableImportOutcome::ApplyFailed);
    // The whole timetable compares equal to the copy, so whatever the import cleared or placed has
    // been restored.
    EXPECT_EQ(f.e().timetable, before);
    EXPECT_FALSE(result->changed());
    EXPECT_EQ(shown, 1);
    // Two texts are shown: the restrictions error, then the import failure.
    EXPECT_EQ(f.dialogs.shownTexts(),
              (std::vector<std::string>{"初始化班级排课限制或预排课程错误！", "导入未能成功!"}));
    EXPECT_FALSE(f.session.modified());
}

// Sheets that do not lay out this week are refused before anything changes.
TEST(TimetableImport, SheetsOfAnotherWeekAreRefused) {
    ImportFixture f;
    f.put("初一1班", "数学", {3, 3});
    // Builds another week's template from a second fixture with the same school but a different
    // week string.
    auto templateOf = [](const std::string& week) {
        School school = importSchool();
        school.week = {week};
        ImportFixture other(school);
        spreadsheet::Workbook book = other.blank();
        return book;
    };
    // The template with a row inserted above row 5.
    spreadsheet::Workbook inserted;
    {
        const spreadsheet::Workbook book = f.blank();
        spreadsheet::Sheet& sheet = inserted.addSheet("LoadTosheet");
        for (const spreadsheet::CellEntry& entry : book.sheets().front().cells()) {
            sheet.setCell(entry.row >= 4 ? entry.row + 1 : entry.row, entry.column, entry.cell);
        }
    }
    spreadsheet::Workbook empty;
    empty.addSheet("Sheet1");
    spreadsheet::Workbook trailing = f.blank();
    // Text in A42, one row below the last period row, must be enough to refuse the sheet.
    trailing.sheets().front().setText(41, 0, "星期六");
    const struct {
        std::string name;
        spreadsheet::Workbook book;
        std::string says;
    } cases[] = {
        {"no early period", templateOf("5|0|4|3|0|"), "第2行B列应为“早自习”，模板中却是“上午”"},
        {"six days", templateOf("6|1|4|3|0|"), "第42行A列应为空白，模板中却是“星期六”"},
        {"evening", templateOf("5|1|4|3|1|"), "第10行A列应为“星期二”，模板中却是空白"},
        {"row inserted", std::move(inserted), "第5行C列应为“3”，模板中却是空白"},
        {"empty sheet", std::move(empty), "第2行A列应为“星期一”，模板中却是空白"},
        {"text below", std::move(trailing), "第42行A列应为空白，模板中却是“星期六”"},
    };
    const std::vector<engine::classschedule> before = f.e().timetable;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spreadsheet::Workbook book = c.book;
        ImportFixture::fill(book, 0, {1, 3}, "数学");
        // These options would change the most, yet the sheet is refused with no messages and the
        // timetable unchanged.
        const TimetableImportResult result = f.run(book, options(true, false, true));
        EXPECT_EQ(result.outcome, TimetableImportOutcome::Refused);
        // Only the phrase naming the first differing cell is checked, inside the longer failure
        // text.
        EXPECT_NE(result.failure.find(c.says), std::string::npos) << result.failure;
        EXPECT_TRUE(result.messages.empty());
        EXPECT_EQ(f.e().timetable, before);
    }
}

// The menu command: the open dialog, the progress once per class column, the result handed over
// before "已导入完成！", the modified flag; a cancelled dialog and conditions that do not
// initialise change nothing.
TEST(TimetableImport, CommandOverTheSession) {
    ImportFixture f;
    spreadsheet::Workbook book = f.blank();
    // Column index 2 is 初一3班: 英语 at 1.2 is planned there, and 物理X is no course, which gives the
    // single message.
    ImportFixture::fill(book, 2, {1, 2}, "英语");
    ImportFixture::fill(book, 2, {1, 3}, "物理X");
    const fs::path folder = testFolder("command");
    const fs::path file = folder / "课程表.xlsx";
    ASSERT_TRUE(spreadsheet::writeXlsx(book, file).ok);

    // A cancelled dialog and a missing file both return nothing without showing any text.
    f.dialogs.queueFile(std::nullopt);
    EXPECT_EQ(runTimetableImport(f.session), std::nullopt);
    EXPECT_TRUE(f.dialogs.shownTexts().empty());
    f.dialogs.queueFile((folder / "missing.xlsx").string());
    EXPECT_EQ(runTimetableImport(f.session), std::nullopt);
    EXPECT_TRUE(f.dialogs.shownTexts().empty());

    f.put("初一3班", "英语", {2, 2});
    f.e().takeSnapshot();
    const std::vector<engine::classschedule> snapshot = f.e().timetablesnapshot;
    const std::vector<std::string> lines = f.session.document().lines();
    f.dialogs.queueFile(file.string());
    std::vector<std::string> seen;
    std::size_t shownBefore = 0;
    const std::optional<TimetableImportResult> result =
        runTimetableImport(f.session, [&](const TimetableImportResult& r) {
            seen = r.messages;
            shownBefore = f.dialogs.shownTexts().size();
        });
    ASSERT_TRUE(result.has_value());
    const common::FileRequest& request = f.dialogs.fileRequests().back();
    EXPECT_EQ(request.mode, common::FileMode::Open);
    EXPECT_EQ(request.filter, "Excel导入模板(*.xlsx *.xls)|*.xlsx;*.xls");
    EXPECT_EQ(seen, result->messages);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(shownBefore, 0u);
    EXPECT_EQ(f.dialogs.shownTexts(), std::vector<std::string>{"已导入完成！"});
    EXPECT_EQ(f.at("初一3班", {1, 2}).course, "英语");
    EXPECT_TRUE(f.session.modified());
    // Neither the conditions nor the snapshot of the opened timetable change.
    EXPECT_EQ(f.session.document().lines(), lines);
    EXPECT_EQ(f.e().timetablesnapshot, snapshot);
    EXPECT_EQ(f.progress.events().front().text, "导入进度");
    // With three class columns, the values run from 0 through 33 and 66 (thirds of 100 rounded
    // down) to 100. 100 is reported once more before the progress closes.
    EXPECT_EQ(f.progress.values(), (std::vector<int>{0, 33, 66, 100, 100}));
    EXPECT_FALSE(f.progress.isOpen());

    // Another week's template: said with the file's name, nothing changed, not modified.
    ImportFixture g;
    School six = importSchool();
    six.week = {"6|1|4|3|0|"};
    // A six-day week's template is written over the same file and imported by the fresh fixture g.
    ASSERT_TRUE(spreadsheet::writeXlsx(ImportFixture(six).blank(), file).ok);
    g.dialogs.queueFile(file.string());
    const std::optional<TimetableImportResult> refused = runTimetableImport(g.session);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->outcome, TimetableImportOutcome::Refused);
    ASSERT_EQ(g.dialogs.shownTexts().size(), 1u);
    // The refusal is shown prefixed with the file path and a full-width colon.
    EXPECT_TRUE(g.dialogs.shownTexts().front().starts_with(file.string() + "："));
    EXPECT_FALSE(g.session.modified());

    // Not a workbook at all.
    std::ofstream(folder / "note.xlsx") << "not a workbook";
    g.dialogs.queueFile((folder / "note.xlsx").string());
    EXPECT_EQ(runTimetableImport(g.session), std::nullopt);
    EXPECT_NE(g.dialogs.shownTexts().back().find("note.xlsx"), std::string::npos);
    fs::remove_all(folder);

    ImportFixture broken;
    broken.session.document() =
        document::ConditionDocument({"weekcount_begin", "9|9|9|9|9|", "weekcount_end"});
    EXPECT_EQ(runTimetableImport(broken.session), std::nullopt);
    ASSERT_EQ(broken.dialogs.shownTexts().size(), 2u);
    // The last text asks for steps 1 to 4 of the conditions to be completed, and no file dialog
    // opens.
    EXPECT_EQ(broken.dialogs.shownTexts().back(), "完成排课条件第1－4步的录入后，才能正常导入!");
    EXPECT_TRUE(broken.dialogs.fileRequests().empty());
}

namespace {

// Six classes of a junior grade with early and evening self-study, a pair of half-period courses,
// merged-free lessons shared out among teachers, a fixed lesson and a blocked position.
School roundTripSchool() {
    School s;
    // This week has an evening period, so a day has more periods than kP, and rows below come from
    // week.periodcount().
    s.week = {"5|1|4|3|1|"};
    // Teachers and classes start empty, so only the six classes and the teachers registered below
    // exist.
    s.teachers.clear();
    s.classes.clear();
    const char* const courses[] = {"语文", "数学", "英语", "物理", "体育"};
    const char* const weekly[] = {"5节", "5节", "4节", "3节", "2节"};
    for (int k = 1; k <= 6; ++k) {
        const std::string name = "初一" + std::to_string(k) + "班";
        s.classes.push_back(name + "|正常|7 年级|");
        std::vector<std::string> plan;
        for (int i = 0; i < 5; ++i) {
            // (k + 1) / 2 shares each subject teacher between two classes: classes 1 and 2 get
            // teacher 1, 3 and 4 teacher 2, and 5 and 6 teacher 3.
            const std::string teacher =
                std::string(courses[i]) + "老师" + std::to_string((k + 1) / 2);
            engine::school_fixture::Changes changes;
            // 语文 takes one early lesson and 数学 one evening lesson in each class.
            if (i == 0) {
                changes[early] = "1 节";
            }
            if (i == 1) {
                changes[engine::school_fixture::pf::evening] = "1 节";
            }
            plan.push_back(lesson(courses[i], teacher, weekly[i], changes));
        }
        // (k + 2) / 3 gives 艺术老师1 to classes 1 to 3 and 艺术老师2 to classes 4 to 6, each teaching the
        // 音乐/美术 pair.
        const std::string art = "艺术老师" + std::to_string((k + 2) / 3);
        plan.push_back(lesson("音乐", art, "0.5节", {{partner, "美术"}}));
        plan.push_back(lesson("美术", art, "0.5节", {{partner, "音乐"}}));
        s.plans[name] = plan;
    }
    // Registers three teachers per subject under the names the plans use.
    for (int t = 1; t <= 3; ++t) {
        for (const char* course : courses) {
            s.teacher(std::string(course) + "老师" + std::to_string(t), {});
        }
    }
    s.teacher("艺术老师1", {});
    s.teacher("艺术老师2", {});
    // A fixed 体育 at 3.6 for the first class and a blocked 5.8 for the second, both checked after
    // the round trip.
    s.add("classyupai@初一1班", {"体育:3.6|"});
    s.add("classlimit@初一2班", {"不排:5.8|"});
    return s;
}

} // namespace

// A scheduled school written into its template and imported with force into a cleared copy gives
// every class the same courses and halves at the same positions.
TEST(TimetableImport, RoundTripOfAScheduledSchool) {
    ImportFixture f(roundTripSchool());
    {
        common::testing::ScriptedDialogs dialogs;
        common::SilentProgress silent;
        // A fixed seed and a five-second search limit bound the scheduling run;
        // commands.N22Click() is the call that fills the timetable here.
        common::RandomSource random(7);
        engine::RunOptions runOptions;
        runOptions.searchSeconds = 5;
        engine::SchedulingCommands commands(f.e(), f.session.document(), dialogs, silent, random,
                                            runOptions);
        commands.N22Click();
    }
    // A full copy of the scheduled engine, kept as the reference after the live engine is cleared.
    const engine::Engine scheduled = f.e();
    const document::Week& week = scheduled.week;
    int lessons = 0;
    int halves = 0;
    spreadsheet::Workbook book = f.blank();
    for (std::size_t c = 0; c < scheduled.timetable.size(); ++c) {
        for (int d = 1; d <= week.daycount; ++d) {
            for (int p = 1; p <= week.periodcount(); ++p) {
                const classsheetinfm& cell = *scheduled.cell(static_cast<int>(c), {d, p});
                if (cell.course.empty()) {
                    continue;
                }
                ++lessons;
                halves += cell.secondCourse.empty() ? 0 : 1;
                // Row (d - 1) * periodcount + p in class column 3 + c, with halves joined by a
                // slash, the way the importer reads them.
                book.sheets().front().setText(
                    (d - 1) * week.periodcount() + p, 3 + static_cast<int>(c),
                    cell.course + (cell.secondCourse.empty() ? "" : "/" + cell.secondCourse));
            }
        }
    }
    // The book must hold more than 120 filled cells and at least one shared cell, so the round
    // trip covers halves too.
    ASSERT_GT(lessons, 6 * 20);
    ASSERT_GT(halves, 0);
    // Every class is cleared, so any lesson found afterwards came from the template.
    for (std::size_t c = 0; c < f.e().timetable.size(); ++c) {
        f.e().clearClass(static_cast<int>(c));
    }
    // With force on, no check may turn a scheduled lesson away, so every cell must match its
    // scheduled course and second half.
    const TimetableImportResult result = f.run(book, options(true, true, true));
    ASSERT_EQ(result.outcome, TimetableImportOutcome::Imported);
    for (std::size_t c = 0; c < scheduled.timetable.size(); ++c) {
        for (int d = 1; d <= week.daycount; ++d) {
            for (int p = 1; p <= week.periodcount(); ++p) {
                const classsheetinfm& was = *scheduled.cell(static_cast<int>(c), {d, p});
                const classsheetinfm& now = *f.e().cell(static_cast<int>(c), {d, p});
                EXPECT_EQ(now.course, was.course) << c << " " << d << "." << p;
                EXPECT_EQ(now.secondCourse, was.secondCourse) << c << " " << d << "." << p;
            }
        }
    }
    // After clearing and importing, the fixed lesson is in place and the restricted position is
    // blocked again.
    EXPECT_EQ(f.at("初一1班", {3, 6}).course, "体育");
    EXPECT_EQ(f.at("初一2班", {5, 8}).status, cellstatus::blocked);
}
