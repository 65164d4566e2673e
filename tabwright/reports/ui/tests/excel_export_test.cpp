/*
 * Tests for the window that exports timetables to Excel templates and for the basic-data export
 * command. testFolder gives each test a fresh folder, and SessionFixture seeds a document with two
 * classes of one lesson each. The window tests use the openFile and dialogs hooks, so no player or
 * message box really appears. The export test scripts the class chooser and the save path, then
 * reads the written workbook back.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/reports/ui/excel_export.h"

#include "common/testing/scripted_dialogs.h"
#include "spreadsheet/workbook.h"
#include "tabwright/shell/help_files.h"
#include "tabwright/shell/session.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tabwright;
using reports::ui::TemplateExportWindow;

namespace {

// Process id plus the current test's name keeps runs and tests apart; remove_all clears anything
// left from an earlier run.
fs::path testFolder() {
    const fs::path folder = fs::temp_directory_path() /
                            ("tw_excel_export_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Two classes, 一班 and 二班, each with one lesson; 二班's count of 1.5 checks that a fractional count
// is written as "1.5".
struct SessionFixture {
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    shell::Session session{dialogs, progress,
                           common::testing::uniqueTempFolder("tw_excel_export_tests") / "path.ini"};

    SessionFixture() {
        session.document() = document::ConditionDocument(
            {"classname_begin", "一班|", "二班|", "classname_end", "classplan@一班_begin",
             "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
             "classplan@一班_end", "classplan@二班_begin",
             "数学|李四|1.5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
             "classplan@二班_end"});
    }
};

} // namespace

// Two buttons shown disabled; the video button plays help/videos/print-excel.webm, or says it
// is missing.
TEST(TemplateExportWindow, ButtonsAndVideo) {
    common::testing::ScriptedDialogs dialogs;
    // Built from dialogs alone, without a session, for checking the buttons and the video.
    TemplateExportWindow window(dialogs, nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("将课表导出到Excel模板"));
    EXPECT_EQ(window.copyButton()->text(), QStringLiteral("复制课表内容"));
    EXPECT_EQ(window.folderButton()->text(), QStringLiteral("打开Excel模板文件夹"));
    EXPECT_EQ(window.videoButton()->text(), QStringLiteral("视频演示"));
    EXPECT_FALSE(window.copyButton()->isEnabled());
    EXPECT_FALSE(window.folderButton()->isEnabled());
    EXPECT_TRUE(window.videoButton()->isEnabled());

    const fs::path folder = testFolder();
    window.setDataFolder(folder);
    std::vector<fs::path> opened;
    // Records the paths the window asks to open and reports success, in place of starting a
    // player.
    window.setOpenFile([&](const fs::path& file) {
        opened.push_back(file);
        return true;
    });
    // No video file exists yet: one message is shown and nothing is opened.
    QTest::mouseClick(window.videoButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].text, shell::helpVideo("print-excel.webm", folder).message);
    EXPECT_EQ(dialogs.shown()[0].text.rfind("演示文件：", 0), 0u);
    EXPECT_NE(dialogs.shown()[0].text.find("print-excel.webm"), std::string::npos);
    EXPECT_TRUE(opened.empty());

    // Once the file exists, the next click opens it and adds no message, so the shown count stays
    // at 1.
    fs::create_directories(folder / "help" / "videos");
    std::ofstream(folder / "help" / "videos" / "print-excel.webm") << "video";
    QTest::mouseClick(window.videoButton(), Qt::LeftButton);
    EXPECT_EQ(opened, (std::vector<fs::path>{folder / "help" / "videos" / "print-excel.webm"}));
    EXPECT_EQ(dialogs.shown().size(), 1u);
    fs::remove_all(folder);
}

// Opened modally; opening it again while it shows does nothing.
TEST(TemplateExportWindow, OpensOnlyOnce) {
    SessionFixture f;
    // Starts at -1, so a timer that never ran fails the check against 1.
    int windows = -1;
    // Runs inside the event loop of the modal window opened at the end of the test; there the
    // second open must return at once. The visible windows are counted, then the modal one is
    // closed so the outer open can return.
    QTimer::singleShot(0, [&] {
        TemplateExportWindow::open(f.session, f.dialogs, nullptr); // returns at once
        windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (dynamic_cast<TemplateExportWindow*>(w) && w->isVisible()) {
                ++windows;
            }
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    TemplateExportWindow::open(f.session, f.dialogs, nullptr);
    EXPECT_EQ(windows, 1);
}

// The menu command with a scripted chooser and save file writes the workbook.
TEST(TemplateExportWindow, BasicExportCommandWritesTheWorkbook) {
    SessionFixture f;
    const fs::path folder = testFolder();
    // Chosen order 二班 then 一班 is kept in the sheet: 二班 is on row 2 and 一班 on row 3.
    f.dialogs.queueChoice({"二班", "一班"});
    // Save path given without an extension; the workbook is read back from 导出.xlsx.
    f.dialogs.queueFile((folder / "导出").string());
    QWidget parent;
    reports::ui::exportBasicData(f.session, &parent);
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
    EXPECT_TRUE(f.dialogs.shown().empty());

    // On failure read.error explains why, and the assertion stops the test before the sheet is
    // read.
    const spreadsheet::ReadResult read = spreadsheet::readWorkbook((folder / "导出.xlsx").string());
    ASSERT_TRUE(read.workbook) << read.error;
    const spreadsheet::Sheet& sheet = read.workbook->sheets().front();
    EXPECT_EQ(sheet.text(1, 0), "B4");
    EXPECT_EQ(sheet.text(3, 0), "D2");
    EXPECT_EQ(sheet.text(2, 1), "二班");
    EXPECT_EQ(sheet.text(3, 1), "一班");
    EXPECT_EQ(sheet.text(1, 2), "数学");
    EXPECT_EQ(sheet.text(1, 3), "语文");
    EXPECT_EQ(sheet.text(2, 2), "李四");
    EXPECT_EQ(sheet.text(3, 3), "张三");
    EXPECT_EQ(sheet.text(2, 4), "1.5");
    EXPECT_EQ(sheet.text(3, 5), "5");
    fs::remove_all(folder);
}
