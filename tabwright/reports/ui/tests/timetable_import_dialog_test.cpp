/*
 * Tests for the dialog that imports timetables from Excel: its option boxes, kept in the session,
 * then generating a template, filling it and importing it. DialogTest builds a two-class school, a
 * main grid over the session and a reload callback that counts calls and refreshes the grid.
 * Import calls that callback once per finished import, so reloads counts imports. gridText maps a
 * class and a day and period to a main-grid cell with 7 periods per day.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/reports/ui/timetable_import_dialog.h"

#include "common/testing/scripted_dialogs.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/engine/tests/school_fixture.h"
#include "tabwright/shell/main_grid.h"
#include "tabwright/shell/session.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tabwright;
using tabwright::engine::school_fixture::lesson;
using tabwright::engine::school_fixture::School;
using tabwright::reports::ui::TimetableImportDialog;

namespace {

// Two classes of 5 days with 4 morning and 3 afternoon periods (P = 7).
School smallSchool() {
    // Two classes of grade 7; only 初一1班 has 数学 and the paired half lessons 音乐 and 美术, each naming
    // the other.
    School s;
    s.classes = {"初一1班|正常|7 年级|", "初一2班|正常|7 年级|"};
    s.plans["初一1班"] = {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节"),
                          lesson("音乐", "王五", "0.5节", {{15, "美术"}}),
                          lesson("美术", "王五", "0.5节", {{15, "音乐"}})};
    // 初一2班 has only 张三's 语文, so 张三 teaching 初一1班 at a period makes 初一2班's 语文 there a clash.
    s.plans["初一2班"] = {lesson("语文", "张三", "5节")};
    return s;
}

struct DialogTest {
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    // Session settings go to a unique temp folder, so tests do not share a path.ini.
    shell::Session session{dialogs, progress,
                           common::testing::uniqueTempFolder("tw_timetable_import_ui") /
                               "path.ini"};
    shell::MainGrid grid{session};
    int reloads = 0;
    // Folder for the template file; the process id keeps parallel runs apart, and it is cleared on
    // construction and removed on destruction.
    fs::path folder =
        fs::temp_directory_path() / ("tw_timetable_import_ui_" + std::to_string(::getpid()));

    DialogTest() {
        // The grid is refreshed after the document is built so it shows the school before any
        // import.
        session.document() = smallSchool().build();
        fs::remove_all(folder);
        fs::create_directories(folder);
        grid.refresh();
    }
    ~DialogTest() { fs::remove_all(folder); }

    // Each import the dialog finishes bumps reloads and refreshes the grid, so gridText reads the
    // imported lessons.
    std::function<void()> reload() {
        return [this] {
            ++reloads;
            grid.refresh();
            grid.clearSelection();
        };
    }
    // The main grid's text of a class at a position.
    std::string gridText(int classIndex, common::Position p) const {
        // Class rows start at 2, and the column is (day - 1) * 7 + period: Monday period 3 is
        // column 3, Tuesday period 1 is column 8.
        return grid.text(2 + classIndex, (p.day - 1) * 7 + p.period);
    }
};

template <typename T> T* child(const QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

TEST(TimetableImportDialog, ControlsAndTheOptionsKeptInTheSession) {
    DialogTest t;
    {
        // The first window lives in this block and is destroyed before the second opens, so the
        // second can only show options kept in the session.
        TimetableImportDialog window(t.session, t.reload(), nullptr);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("从excel表格中导入课程表"));
        EXPECT_EQ(window.forceBox()->text(), QStringLiteral("强制导入(冲突课程也导入)"));
        EXPECT_EQ(window.skipBlanksBox()->text(), QStringLiteral("空白位置不导入"));
        EXPECT_EQ(window.clearFirstBox()->text(), QStringLiteral("导入课程前清空该班课程表"));
        EXPECT_FALSE(window.forceBox()->isChecked());
        EXPECT_TRUE(window.skipBlanksBox()->isChecked());
        EXPECT_TRUE(window.clearFirstBox()->isChecked());
        EXPECT_EQ(child<QPushButton>(window, "generate")->text(),
                  QStringLiteral("生成excel导入模板"));
        EXPECT_EQ(child<QPushButton>(window, "import")->text(),
                  QStringLiteral("从excel导入课程表"));
        EXPECT_EQ(child<QPushButton>(window, "close")->text(), QStringLiteral("关       闭"));
        EXPECT_EQ(child<QLabel>(window, "requirements")->text(), QStringLiteral("课程导入要求："));
        EXPECT_EQ(
            child<QLabel>(window, "messagesHeading")->text(),
            QStringLiteral("课程导入提示(导入前未清空该班课程表，如下提示信息可能并不准确)："));
        for (const char* rule : {"rule1", "rule2", "rule3"}) {
            EXPECT_FALSE(child<QLabel>(window, rule)->text().isEmpty()) << rule;
        }
        EXPECT_TRUE(window.messageBox()->isReadOnly());
        EXPECT_TRUE(window.messageBox()->toPlainText().isEmpty());

        // Toggling a box writes straight into the session's options, with no button pressed.
        window.forceBox()->setChecked(true);
        window.skipBlanksBox()->setChecked(false);
        EXPECT_TRUE(t.session.timetableImportOptions().force);
        EXPECT_FALSE(t.session.timetableImportOptions().skipBlanks);
        EXPECT_TRUE(t.session.timetableImportOptions().clearFirst);
    }
    // A window opened later shows the boxes as they were left.
    TimetableImportDialog again(t.session, {}, nullptr);
    EXPECT_TRUE(again.forceBox()->isChecked());
    EXPECT_FALSE(again.skipBlanksBox()->isChecked());
    EXPECT_TRUE(again.clearFirstBox()->isChecked());
}

// Generate the template, fill it in, import it: the messages in the window, the lessons in the
// engine and in the reloaded main grid.
TEST(TimetableImportDialog, GeneratesFillsAndImports) {
    DialogTest t;
    TimetableImportDialog window(t.session, t.reload(), nullptr);
    const fs::path file = t.folder / "导入模板.xlsx";
    // Generating asks for the save path; it writes the file and shows a message but calls no
    // reload.
    t.dialogs.queueFile(file.string());
    child<QPushButton>(window, "generate")->click();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(t.dialogs.shownTexts().back(), std::string(reports::kTemplateWritten));
    EXPECT_EQ(t.reloads, 0);

    spreadsheet::ReadResult read = spreadsheet::readWorkbook(file.string());
    ASSERT_TRUE(read.workbook) << read.error;
    spreadsheet::Sheet& sheet = read.workbook->sheets().front();
    // The template has one column per class, 3 for 初一1班 and 4 for 初一2班, and rows numbered (day -
    // 1) * 7 + period, as in gridText.
    ASSERT_EQ(sheet.text(0, 3), "初一1班");
    sheet.setText(2, 3, "数学/音乐"); // Monday 2
    sheet.setText(3, 3, "语文");      // Monday 3
    // 张三 is already given 初一1班's Monday period 3 on the line above, so this cell clashes.
    sheet.setText(3, 4, "语文");      // Monday 3: 张三 is busy
    sheet.setText(8, 4, "化学");      // Tuesday 1: no such course
    ASSERT_TRUE(spreadsheet::writeXlsx(*read.workbook, file).ok);

    t.dialogs.queueFile(file.string());
    child<QPushButton>(window, "import")->click();
    EXPECT_EQ(t.dialogs.shownTexts().back(), std::string(reports::kTimetableImportFinished));
    // Exactly two messages, one per line: the clash and the course 初二2班 lacks.
    const QStringList lines = window.messageBox()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(
        QStringLiteral(" 模板中 初一2班 星期一上午第3节：语文 课程未能导入到软件中。")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral(" 模板中 初一2班 星期二上午第1节：化学 课程")));
    EXPECT_EQ(t.reloads, 1);
    // 数学/音乐 imports with 音乐 as the second course in the same period.
    EXPECT_EQ(t.session.engine().cell(0, {1, 2})->secondCourse, "音乐");
    EXPECT_EQ(t.gridText(0, {1, 2}), "数学/音乐");
    EXPECT_EQ(t.gridText(0, {1, 3}), "语文");
    // The clashing lesson is left out when force is off.
    EXPECT_EQ(t.gridText(1, {1, 3}), "");
    EXPECT_TRUE(t.session.modified());

    // With force the busy teacher's lesson comes in too.
    window.forceBox()->setChecked(true);
    t.dialogs.queueFile(file.string());
    child<QPushButton>(window, "import")->click();
    EXPECT_TRUE(window.messageBox()->toPlainText().contains(
        QStringLiteral("语文 课程已被强制导入到软件中。")));
    EXPECT_EQ(t.gridText(1, {1, 3}), "语文");
    EXPECT_EQ(t.reloads, 2);

    // A cancelled open dialog: nothing happens.
    t.dialogs.queueFile(std::nullopt);
    // The count of messages so far, so a cancelled dialog can be shown to add none and call no
    // reload.
    const std::size_t said = t.dialogs.shownTexts().size();
    child<QPushButton>(window, "import")->click();
    EXPECT_EQ(t.dialogs.shownTexts().size(), said);
    EXPECT_EQ(t.reloads, 2);
}
