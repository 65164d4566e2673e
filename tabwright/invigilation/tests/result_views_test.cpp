/*
 * Tests the three result views, their printed reports, the click-driven swapping of invigilators,
 * removal and setting by hand, and workbook export. All of them run against one small sheet from
 * sampleSheet. The sheet is addressed as at(exam, room), so its numbers can be traced by hand. The
 * fixture routes clicks through clickCell with a shared PendingSelection and ScriptedDialogs. The
 * dialog answers must be queued before each click that asks for a choice, and the recorded
 * requests and shown texts are checked afterwards.
 */
#include "tabwright/invigilation/result_views.h"

#include "common/testing/scripted_dialogs.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/invigilation/arrangement.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tabwright;
using namespace tabwright::invigilation;
using common::testing::RecordingProgress;
using common::testing::ScriptedDialogs;
using Names = std::vector<std::string>;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Each exam time label holds a newline, so grid headers and report lines built from it span two
// text lines.
const std::string kFirst = "2024-01-10\n(08:00--10:00)";
const std::string kSecond = "2024-01-11\n(14:00--16:00)";

// Two exam times, three rooms; room C is not used at the first time.
//            A            B          C
// first:   李, 李四      王五        -
// second:  王五, 赵六    李四        李, 钱七
Sheet sampleSheet() {
    Tables t;
    t.rooms = {{"A", 2, ""}, {"B", 1, ""}, {"C", 2, ""}};
    // The plan maps each subject to grades and the rooms they use; the first time uses only A and
    // B, which leaves cell (0, 2) empty.
    ExamTime first{kFirst, "", {{"语文", {{"7 年级", {"A", "B"}}}}}};
    ExamTime second{
        kSecond, "", {{"数学", {{"8 年级", {"A", "B", "C"}}}}, {"英语", {{"", {"C"}}}}}};
    t.plan = {first, second};
    Sheet sheet = buildSheet(t);
    // Invigilators are set after buildSheet; at() takes the exam time index first, then the room
    // index.
    sheet.at(0, 0).invigilators = {"李", "李四"};
    sheet.at(0, 1).invigilators = {"王五"};
    sheet.at(1, 0).invigilators = {"王五", "赵六"};
    sheet.at(1, 1).invigilators = {"李四"};
    sheet.at(1, 2).invigilators = {"李", "钱七"};
    return sheet;
}

struct ResultViewsAdjusting : ::testing::Test {
    Sheet sheet = sampleSheet();
    PendingSelection pending;
    ScriptedDialogs dialogs;

    // Queues the dialog answer only when one is given; clickCell returns true only when the sheet
    // itself changed.
    bool click(int exam, int room, std::optional<Names> choice = std::nullopt) {
        if (choice) {
            dialogs.queueChoice(*choice);
        }
        return clickCell(sheet, pending, exam, room, dialogs);
    }
};

} // namespace

TEST(ResultViews, TheTableShowsRoomsByExamTimes) {
    const Sheet sheet = sampleSheet();
    const ViewGrid plain = invigilationTable(&sheet, false);
    EXPECT_EQ(plain.fixedRows, 1);
    EXPECT_EQ(plain.fixedColumns, 1);
    // Rooms run down the rows and exam times across the columns, and names are joined by two
    // spaces.
    EXPECT_EQ(plain.cells, (Rows{{"", kFirst, kSecond},
                                 {"A", "李  李四", "王五  赵六"},
                                 {"B", "王五", "李四"},
                                 {"C", "", "李  钱七"}}));
    EXPECT_EQ(plain.widths, std::vector<ColumnWidth>(3, ColumnWidth{"2005-11-25", 2, 0}));
    const ViewGrid withSubjects = invigilationTable(&sheet, true);
    // With subjects on, a cell's names are followed by a newline and the subject line for that
    // room and time.
    EXPECT_EQ(withSubjects.text(1, 1), "李  李四\n7 年级:语文,");
    EXPECT_EQ(withSubjects.text(3, 2), "李  钱七\n8 年级:数学,英语,");
    // Room C at the first time has neither names nor subjects, which leaves just the separating
    // newline.
    EXPECT_EQ(withSubjects.text(3, 1), "\n");

    // No sheet: two empty rows and columns.
    EXPECT_EQ(invigilationTable(nullptr, true).cells, (Rows{{"", ""}, {"", ""}}));
}

// Five names spread over four name/count column pairs take two rows. They fill down each pair
// before moving to the next.
TEST(ResultViews, CountsFillFourPairsTopToBottom) {
    Sheet sheet = sampleSheet();
    ASSERT_TRUE(countsView(sheet));
    const ViewGrid counts = *countsView(sheet);
    EXPECT_EQ(counts.fixedRows, 0);
    EXPECT_EQ(counts.fixedColumns, 0);
    // Five names: two rows, first appearance order 李, 李四, 王五, 赵六, 钱七.
    EXPECT_EQ(counts.cells, (Rows{{"监考教师", "监考次数", "监考教师", "监考次数", "监考教师",
                                   "监考次数", "监考教师", "监考次数"},
                                  {"李", "2", "王五", "2", "钱七", "1", "", ""},
                                  {"李四", "2", "赵六", "1", "", "", "", ""}}));
    // fill turns each width into times × the widest line of measure + extra, so each column here
    // is the header text's width plus 3.
    EXPECT_EQ(counts.widths, std::vector<ColumnWidth>(8, ColumnWidth{"监考教师", 1, 3}));

    // The printed form: column by column, "c.r|text|".
    const reports::ReportBuffer buffer = gridReport(counts);
    EXPECT_EQ(buffer.kind, reports::ReportKind::InvigilationCounts);
    // Eight columns of three rows give 24 lines, and lines[3] opens column 1 because each column
    // contributes three lines.
    ASSERT_EQ(buffer.lines.size(), 24u);
    EXPECT_EQ(buffer.lines[0], "0.0|监考教师|");
    EXPECT_EQ(buffer.lines[1], "0.1|李|");
    EXPECT_EQ(buffer.lines[3], "1.0|监考次数|");
    EXPECT_EQ(buffer.lines[23], "7.2||");

    Sheet none;
    // A default Sheet yields no counts or details view, unlike invigilationTable, which always
    // yields a grid.
    EXPECT_FALSE(countsView(none));
    EXPECT_FALSE(detailsView(none, false));
}

TEST(ResultViews, DetailsGiveEachTeachersRoomsPerExamTime) {
    const Sheet sheet = sampleSheet();
    const ViewGrid plain = *detailsView(sheet, false);
    // One row per teacher in first-appearance order, one column per exam time holding the room,
    // then that teacher's count.
    EXPECT_EQ(plain.cells, (Rows{{"监考教师", kFirst, kSecond, "监考次数"},
                                 {"李", "A", "C", "2"},
                                 {"李四", "A", "B", "2"},
                                 {"王五", "B", "A", "2"},
                                 {"赵六", "", "A", "1"},
                                 {"钱七", "", "C", "1"}}));
    EXPECT_EQ(plain.widths[1], (ColumnWidth{kFirst, 1, 4}));
    Sheet fed = sheet;
    // Subjects that hold a newline are joined onto one line inside the parentheses of the details
    // cell.
    fed.at(1, 2).subjects = "8 年级:数学,\n英语,";
    const ViewGrid withSubjects = *detailsView(fed, true);
    EXPECT_EQ(withSubjects.text(1, 1), "A (7 年级:语文,)");
    EXPECT_EQ(withSubjects.text(1, 2), "C (8 年级:数学,英语,)");

    const reports::ReportBuffer buffer = gridReport(plain);
    EXPECT_EQ(buffer.kind, reports::ReportKind::InvigilationDetails);
    EXPECT_EQ(buffer.lines[1], "0.1|李|");
    EXPECT_EQ(buffer.lines[6], "1.0|" + kFirst + "|");
}

TEST(ResultViews, TheTableReportHoldsEveryCell) {
    const Sheet sheet = sampleSheet();
    const reports::ReportBuffer buffer = tableReport(sheet, true);
    EXPECT_EQ(buffer.kind, reports::ReportKind::Invigilation);
    EXPECT_EQ(buffer.firstDataRow, 3);
    EXPECT_EQ(buffer.firstDataColumn, 2);
    // Begin marker and title come first, then exam and room counts, then one line per exam time
    // and room with time-major order. Each name is followed by two spaces, and the last field
    // echoes the subjects flag.
    EXPECT_EQ(
        buffer.lines,
        (Names{"jiankaosheetreport_begin", "监考表", "2|3|",
               "0|" + kFirst + "|0|A|李  李四  |7 年级:语文,|1|",
               "0|" + kFirst + "|1|B|王五  |7 年级:语文,|1|", "0|" + kFirst + "|2|C|||1|",
               "1|" + kSecond + "|0|A|王五  赵六  |8 年级:数学,|1|",
               "1|" + kSecond + "|1|B|李四  |8 年级:数学,|1|",
               "1|" + kSecond + "|2|C|李  钱七  |8 年级:数学,英语,|1|", "jiankaosheetreport_end"}));
    EXPECT_EQ(tableReport(sheet, false).lines[3],
              "0|" + kFirst + "|0|A|李  李四  |7 年级:语文,|0|");
}

// Names are matched as whole names, so choosing 李 must not mark 李四's cells even though one name
// contains the other.
TEST_F(ResultViewsAdjusting, ChoosingHighlightsByWholeNamesAndTheSecondClickClears) {
    // A cell without invigilators offers nothing.
    EXPECT_FALSE(click(0, 2));
    // A cell with no names returns false before any choice dialog is requested.
    EXPECT_TRUE(dialogs.choiceRequests().empty());

    EXPECT_FALSE(click(0, 0, Names{"李"}));
    ASSERT_EQ(dialogs.choiceRequests().size(), 1u);
    EXPECT_EQ(dialogs.choiceRequests()[0].title, kChooseToWorkOn);
    EXPECT_EQ(dialogs.choiceRequests()[0].items, (Names{"李", "李四"}));
    EXPECT_TRUE(dialogs.choiceRequests()[0].multiple);
    EXPECT_TRUE(pending.isPending(0, 0));
    EXPECT_EQ(pending.names, Names{"李"});
    // 李 is in A at the first time and C at the second; 李四's cells are not marked.
    EXPECT_EQ(pending.highlighted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}}));
    EXPECT_FALSE(pending.isHighlighted(1, 1));

    // Clicking the pending cell again drops the selection and its highlights.
    EXPECT_FALSE(click(0, 0));
    EXPECT_FALSE(pending.active());
    EXPECT_TRUE(pending.highlighted.empty());

    // Choosing nothing leaves no selection.
    EXPECT_FALSE(click(1, 0, Names{}));
    EXPECT_FALSE(pending.active());
}

TEST_F(ResultViewsAdjusting, SwapsAndRefusals) {
    const Sheet before = sheet;
    // 李四 (A, first time) with 赵六 (A, second time): 李四 already watches B at the second time.
    click(0, 0, Names{"李四"});
    EXPECT_FALSE(click(1, 0, Names{"赵六"}));
    // The second click asks for as many names as are pending, one here, as a single choice.
    EXPECT_EQ(dialogs.choiceRequests().back().title, "请选择 1 位监考教师进行对换");
    EXPECT_FALSE(dialogs.choiceRequests().back().multiple);
    EXPECT_EQ(dialogs.shownTexts().back(), "<李四>监考教师在 " + kSecond + " 已有监考科目!");
    EXPECT_EQ(sheet.at(0, 0).invigilators, before.at(0, 0).invigilators);
    EXPECT_EQ(sheet.at(1, 0).invigilators, before.at(1, 0).invigilators);
    // A refused swap leaves both cells and the pending selection as they were.
    EXPECT_TRUE(pending.active());
    pending.drop();

    // A newly chosen teacher busy at the pending cell's time: 王五 watches B at the first time.
    click(0, 0, Names{"李"});
    // The refusal also checks the names brought in: 王五 would move to the first time, where it
    // already watches B.
    EXPECT_FALSE(click(1, 0, Names{"王五"}));
    EXPECT_EQ(dialogs.shownTexts().back(), "<王五>监考教师在 " + kFirst + " 已有监考科目!");
    // Counts that differ.
    EXPECT_FALSE(click(1, 2, Names{"李", "钱七"}));
    EXPECT_EQ(dialogs.shownTexts().back(), kCountsDiffer);
    EXPECT_TRUE(pending.isPending(0, 0));

    // Within one exam time: 李 (A) and 王五 (B) change places.
    pending.drop();
    click(0, 0, Names{"李"});
    EXPECT_TRUE(click(0, 1, Names{"王五"}));
    // The swapped-in name takes the replaced name's position, so 王五 is first and 李四 keeps second
    // place.
    EXPECT_EQ(sheet.at(0, 0).invigilators, (Names{"王五", "李四"}));
    EXPECT_EQ(sheet.at(0, 1).invigilators, (Names{"李"}));
    EXPECT_FALSE(pending.active());
}

TEST_F(ResultViewsAdjusting, TwoNamesSwapInTheirPlaces) {
    click(1, 0, Names{"王五", "赵六"});
    // Queued by hand because the fixture's click is not used here.
    dialogs.queueChoice(Names{"李", "钱七"});
    EXPECT_TRUE(clickCell(sheet, pending, 1, 2, dialogs));
    // With more than one name to match, the dialog allows multiple choice and its title carries
    // the Ctrl hint.
    EXPECT_EQ(dialogs.choiceRequests().back().title,
              "请选择 2 位监考教师进行对换(按住Ctrl键可多选)");
    // Names swap position by position: 李 replaces 王五 and 钱七 replaces 赵六.
    EXPECT_EQ(sheet.at(1, 0).invigilators, (Names{"李", "钱七"}));
    EXPECT_EQ(sheet.at(1, 2).invigilators, (Names{"王五", "赵六"}));
}

TEST_F(ResultViewsAdjusting, RemovingAndSettingByHand) {
    // With nothing pending, removal only shows kChooseCell.
    EXPECT_FALSE(removePending(sheet, pending, dialogs));
    EXPECT_EQ(dialogs.shownTexts().back(), kChooseCell);

    click(0, 0, Names{"李"});
    EXPECT_TRUE(removePending(sheet, pending, dialogs));
    EXPECT_EQ(sheet.at(0, 0).invigilators, Names{"李四"});
    EXPECT_FALSE(pending.active());

    // Without a sheet, setByHand shows kArrangeFirst and changes nothing.
    EXPECT_FALSE(setByHand(nullptr, 0, 0, {}, dialogs));
    EXPECT_EQ(dialogs.shownTexts().back(), kArrangeFirst);

    // The grid's names, then the others of the sheet; 王五 watches B at the first time already.
    dialogs.queueChoice(Names{"孙八", "王五"});
    EXPECT_FALSE(setByHand(&sheet, 0, 0, {"孙八", "李四"}, dialogs));
    EXPECT_EQ(dialogs.choiceRequests().back().title, kChooseByHand);
    // The offered names are the grid's names, then the sheet's other names in cell order. Cell (0,
    // 0) now holds only 李四, so the order is 王五, 赵六, 李, 钱七.
    EXPECT_EQ(dialogs.choiceRequests().back().items,
              (Names{"孙八", "李四", "王五", "赵六", "李", "钱七"}));
    // One clashing name refuses the whole choice, so 孙八 is not added either.
    EXPECT_EQ(dialogs.shownTexts().back(), "王五 教师在 <" + kFirst + "> 已有监考科目!");
    EXPECT_EQ(sheet.at(0, 0).invigilators, Names{"李四"});

    // Its own room is no conflict; an empty choice empties the cell.
    dialogs.queueChoice(Names{"王五", "孙八"});
    // 王五 already sits in B at the first time, and setting B itself does not count as a clash.
    EXPECT_TRUE(setByHand(&sheet, 0, 1, {"孙八"}, dialogs));
    EXPECT_EQ(sheet.at(0, 1).invigilators, (Names{"王五", "孙八"}));
    dialogs.queueChoice(Names{});
    EXPECT_TRUE(setByHand(&sheet, 0, 1, {}, dialogs));
    EXPECT_TRUE(sheet.at(0, 1).invigilators.empty());
}

TEST(ResultViews, TheSavedWorkbookReadsBackAsTheTable) {
    const Sheet sheet = sampleSheet();
    const ViewGrid grid = invigilationTable(&sheet, true);
    const fs::path folder =
        fs::temp_directory_path() / ("tw_result_views_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    dialogs.queueFile((folder / "监考表").string());
    const std::optional<fs::path> written = saveViewAsWorkbook(grid, dialogs, progress, folder);
    ASSERT_TRUE(written);
    // The chosen path has no extension, so the written file gains ".xlsx".
    EXPECT_EQ(*written, folder / "监考表.xlsx");
    EXPECT_EQ(dialogs.fileRequests().back().title, kSaveViewTitle);
    EXPECT_EQ(progress.events().front().text, kCopyProgressCaption);
    EXPECT_EQ(progress.values(), (std::vector<int>{0, 25, 50, 75, 100, 100}));
    // Cancelled: nothing.
    dialogs.queueFile(std::nullopt);
    // A cancelled file dialog writes nothing and returns no path.
    EXPECT_FALSE(saveViewAsWorkbook(grid, dialogs, progress, folder));

    const spreadsheet::ReadResult read = spreadsheet::readWorkbook(written->string());
    ASSERT_TRUE(read.workbook) << read.error;
    const spreadsheet::Sheet& first = read.workbook->sheets().front();
    // Every cell read back through the project's own reader must equal the grid text, newlines
    // included.
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            EXPECT_EQ(first.text(r, c), grid.text(r, c)) << r << "," << c;
        }
    }

    const char* python = "/usr/bin/python3";
    // The cross-check with openpyxl runs only where that interpreter and module exist; the folder
    // is removed before skipping.
    if (!fs::exists(python) ||
        std::system((std::string(python) + " -c 'import openpyxl' 2>/dev/null").c_str()) != 0) {
        fs::remove_all(folder);
        GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
    }
    // The script turns empty cells from None into "" and prints the rows as JSON without escaping
    // non-ASCII characters.
    std::ofstream(folder / "dump.py") << R"(import json, sys
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = [[c.value if c.value is not None else "" for c in row] for row in ws.iter_rows()]
print(json.dumps(rows, ensure_ascii=False))
)";
    const fs::path out = folder / "dump.txt";
    const std::string command = std::string(python) + " '" + (folder / "dump.py").string() + "' '" +
                                written->string() + "' > '" + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The folder is removed before comparing, so a mismatch leaves no files behind.
    fs::remove_all(folder);
    // Builds what json.dumps prints with its default ", " separators. These texts hold no quotes
    // or backslashes, so escaping newlines alone matches.
    std::string expected = "[";
    for (int r = 0; r < grid.rowCount(); ++r) {
        expected += r ? ", [" : "[";
        for (int c = 0; c < grid.columnCount(); ++c) {
            std::string text = grid.text(r, c);
            std::string escaped;
            for (const char ch : text) {
                escaped += ch == '\n' ? std::string("\\n") : std::string(1, ch);
            }
            expected += (c ? ", \"" : "\"") + escaped + "\"";
        }
        expected += "]";
    }
    // print ends its output with a newline.
    expected += "]\n";
    EXPECT_EQ(seen, expected);
}
