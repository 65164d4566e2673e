/*
 * Tests for the condition-import window that click its buttons with scripted dialog answers, then
 * check what reaches the session's document and engine. WindowFixture joins a ScriptedDialogs, a
 * progress recorder, a Session whose path.ini lies in a unique temp folder, and the window. It
 * swaps the week window and the clipboard for test hooks, so clicks can be watched without real
 * UI. Each test queues answers or files first, clicks, then reads shownTexts and document
 * sections.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/reports/ui/condition_import_dialog.h"

#include "common/testing/scripted_dialogs.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/reports/condition_import.h"
#include "tabwright/shell/help_files.h"
#include "tabwright/shell/session.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace tabwright;
using reports::ui::ConditionImportDialog;
using Lines = std::vector<std::string>;

namespace {

struct WindowFixture {
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    // Members initialise in declaration order, so dialogs and progress already exist when the
    // session takes them; the window below is built after the session for the same reason.
    shell::Session session{dialogs, progress,
                           common::testing::uniqueTempFolder("tw_condition_import_ui") /
                               "path.ini"};
    ConditionImportDialog window{session, nullptr};
    int weekWindows = 0;
    std::string clipboard;

    WindowFixture() {
        // A document holding only a weekcount section, so every class and plan line the tests read
        // comes from the import.
        session.document() =
            document::ConditionDocument({"weekcount_begin", "5|0|4|3|0|", "weekcount_end"});
        // Replaces the real week window: each call is counted, and the parent passed must be this
        // window.
        window.setWeekWindow([this](QWidget* parent) {
            EXPECT_EQ(parent, &window);
            ++weekWindows;
        });
        // The clipboard is read through this hook when the button is clicked, so a test sets
        // f.clipboard before clicking.
        window.setClipboardText([this] { return clipboard; });
    }

    // A missing object name fails the test with that name in the message, but null is still
    // returned.
    QPushButton* button(const char* name) {
        auto* b = window.findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
};

// The plan lines of one class, taken from between its classplan@<name>_begin and
// classplan@<name>_end markers.
Lines planOf(const shell::Session& session, const std::string& name) {
    return session.document().sectionLines(
        {"classplan@" + name + "_begin", "classplan@" + name + "_end"});
}

} // namespace

// The clipboard way: the school-type question first ("是" opens the week window and imports
// nothing, "否" goes on), then the classes and plans, from which the engine initialises.
TEST(ConditionImportDialog, ClipboardTableBecomesClassesAndPlans) {
    WindowFixture f;
    EXPECT_EQ(f.window.windowTitle(), QStringLiteral("从excel导入排课条件"));
    EXPECT_EQ(f.button("importClipboard")->text(), QStringLiteral("从表格粘贴数据"));
    EXPECT_EQ(f.button("close")->text(), QStringLiteral("关　     闭"));
    // Tab-separated rows ending in CRLF: a header row of course and "s+course" columns, then one
    // row per class with teacher and count. 李四&王五 is a shared teacher field for 数学 in 初一2班.
    f.clipboard = "\t语文\ts+语文\t数学\ts+数学\r\n初一1班\t张三\t5\t李四\t5\r\n"
                  "初一2班\t张三\t5\t李四&王五\t4\r\n";
    // Snapshot kept to prove that answering Yes changes nothing.
    const Lines before = f.session.document().lines();

    // Yes to the school-type question only opens the week window.
    f.dialogs.queueAnswer(common::Answer::Yes);
    f.button("importClipboard")->click();
    EXPECT_EQ(f.weekWindows, 1);
    EXPECT_EQ(f.session.document().lines(), before);

    // No goes on to the import; the answer queue then lets the click run to the done message.
    f.dialogs.queueAnswer(common::Answer::No);
    f.button("importClipboard")->click();
    EXPECT_EQ(f.weekWindows, 1);
    EXPECT_EQ(f.dialogs.shownTexts().back(), reports::kConditionsImported);
    EXPECT_TRUE(f.session.modified());
    EXPECT_EQ(
        planOf(f.session, "初一2班"),
        (Lines{"语文|张三|5 节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
               "数学||4 节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||李四&"
               "王五&||"}));
    // Initialising the engine shows the imported classes and the second shared teacher are known
    // to it.
    ASSERT_TRUE(f.session.initialiseEngine().ok);
    EXPECT_GE(f.session.engine().classIndex("初一1班"), 0);
    EXPECT_GE(f.session.engine().classIndex("初一2班"), 0);
    EXPECT_GE(f.session.engine().teacherIndex("王五"), 0);

    // The venue panel's clipboard way; a school type chosen asks nothing.
    f.session.setSchoolType(1);
    // The venue table names a course column and a class row; 实验室 lands in that lesson's fourth
    // field, as the next check shows.
    f.clipboard = "\t数学\r\n初一2班\t实验室\r\n";
    f.button("importVenueClipboard")->click();
    EXPECT_EQ(f.dialogs.shownTexts().back(), reports::kVenuesImported);
    EXPECT_EQ(planOf(f.session, "初一2班")[1],
              "数学||4 节|实验室|连课连上|自动||自动|不是合班课|无同步课|0 节|0 "
              "节|无所谓|||李四&王五&||");
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

// Way one: the open dialog offers .xlsx and .xls; a cancelled dialog imports nothing.
TEST(ConditionImportDialog, WorkbookWayHintsAndVideo) {
    WindowFixture f;
    // A school type is set, so the workbook import asks no question.
    f.session.setSchoolType(0);
    const fs::path folder = common::testing::uniqueTempFolder("tw_condition_import_ui_book");
    fs::create_directories(folder);
    spreadsheet::Workbook book;
    spreadsheet::Sheet& sheet = book.addSheet("Sheet1");
    sheet.setText(0, 1, "语文");
    sheet.setText(0, 2, "s+语文");
    sheet.setText(1, 0, "三年级1班");
    sheet.setText(1, 1, "张三");
    sheet.setNumber(1, 2, 6);
    const fs::path file = folder / "条件.xlsx";
    ASSERT_TRUE(spreadsheet::writeXlsx(book, file).ok);

    // A cancelled file dialog: nothing is imported and no message is shown.
    f.dialogs.queueFile(std::nullopt);
    f.button("importWorkbook")->click();
    EXPECT_TRUE(f.dialogs.shown().empty());
    f.dialogs.queueFile(file.string());
    f.button("importWorkbook")->click();
    // Both clicks asked for a file; the filter is checked on the first request.
    ASSERT_EQ(f.dialogs.fileRequests().size(), 2u);
    EXPECT_EQ(f.dialogs.fileRequests()[0].filter, reports::kConditionWorkbookFilter);
    EXPECT_EQ(f.dialogs.shownTexts().back(), reports::kConditionsImported);
    EXPECT_EQ(f.session.document().sectionLines({"classname_begin", "classname_end"}),
              (Lines{"三年级1班|正常|3 年级|"}));
    // A primary school: 语文 never in the afternoon.
    EXPECT_TRUE(
        f.session.document().hasSection({"courselimit@语文_begin", "courselimit@语文_end"}));
    // The folder is removed once the import is checked; the video check below only needs a path
    // that does not exist.
    fs::remove_all(folder);

    f.button("hints")->click();
    EXPECT_EQ(f.dialogs.shownTexts().back(), reports::kConditionImportHints);

    f.window.setDataFolder(folder / "nowhere");
    f.button("video")->click();
    EXPECT_EQ(f.dialogs.shownTexts().back(),
              shell::helpVideo("print-excel.webm", folder / "nowhere").message);
}
