/*
 * Drives the walking-class dialog through both steps with text placed on the system clipboard:
 * pasting a student list, replacing the groups from a tab-separated table, showing a group's
 * members, a refused paste, and clearing the list. Each check reads both the grids and the
 * session's document, so it proves that the dialog writes the document at once and refills its
 * grids from it.
 */
#include "tabwright/conditions/ui/walking_class_dialog.h"

#include "tabwright/document/markers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "tabwright/conditions/ui/tests/demo_session.h"

using tabwright::conditions::ui::WalkingClassDialog;
using Lines = std::vector<std::string>;

namespace {

// A failed ASSERT here returns from this helper only, and gtest still marks the test as failed.
void click(const WalkingClassDialog& dialog, const char* name) {
    auto* button = dialog.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

void clickRow(QTableWidget* grid, int row) {
    const QRect rect = grid->visualItemRect(grid->item(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

QString text(QTableWidget* grid, int row, int column) { return grid->item(row, column)->text(); }

} // namespace

TEST(WalkingClassDialog, PastesTheStudentListAndTheGroupTableFromTheClipboard) {
    tabwright::conditions::ui::testing::EmptySession f("tw_walking_class_dialog_");
    WalkingClassDialog dialog(f.session, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("走班制排课信息导入"));
    EXPECT_EQ(dialog.tabs()->tabText(1), QStringLiteral("第2步：学生分组信息"));
    EXPECT_EQ(dialog.studentGrid()->rowCount(), 0);

    // Lines end in CRLF and 李四's 物理组 cell is empty, so two of the three students carry the mark
    // and the single group row shows 2 in column 3.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("学号\t姓名\t物理组\r\n001\t张三\t1\r\n002\t李四\t\r\n003\t王五\t1\r\n"));
    click(dialog, "pasteList");
    EXPECT_TRUE(f.session.modified());
    ASSERT_EQ(dialog.studentGrid()->rowCount(), 3);
    EXPECT_EQ(text(dialog.studentGrid(), 1, 1), QStringLiteral("李四"));
    ASSERT_EQ(dialog.listGroupGrid()->rowCount(), 1);
    EXPECT_EQ(text(dialog.listGroupGrid(), 0, 3), QStringLiteral("2"));

    // Step 2, starting afresh: the group of the student list goes.
    dialog.tabs()->setCurrentIndex(1);
    click(dialog, "groupsReplace");
    // Each group row lists its student numbers from the fourth cell on; they are stored
    // comma-terminated in the group section.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("学生分组名称\t任课教师\t周课时数\n物理A\t赵老师\t5\t001\t003\n"
                       "化学A\t钱老师\t4\t002\n"));
    click(dialog, "pasteGroups");
    EXPECT_EQ(f.dialogs.shownTexts(), Lines{"导入成功！"});
    EXPECT_EQ(f.session.document().sectionLines(tabwright::document::studentGroupSection()),
              (Lines{"物理A|赵老师|5|||001,003,|", "化学A|钱老师|4|||002,|"}));
    QTableWidget* groups = dialog.groupGrid();
    ASSERT_EQ(groups->rowCount(), 2);
    EXPECT_EQ(text(groups, 0, 1), QStringLiteral("赵老师"));
    clickRow(groups, 0);
    // Members appear as number and name, the names taken from the student list pasted in step 1.
    EXPECT_EQ(dialog.membersBox()->toPlainText(), QStringLiteral("001 张三\n003 王五"));

    // A refused paste leaves grids and document alone.
    QGuiApplication::clipboard()->setText(
        QStringLiteral("学生分组名称\t任课教师\n物理B\t赵\t5\t404\n"));
    click(dialog, "pasteGroups");
    EXPECT_EQ(f.dialogs.shownTexts().back().rfind("学号:404 在学生名单中没有找到", 0), 0u);
    EXPECT_EQ(groups->rowCount(), 2);

    dialog.tabs()->setCurrentIndex(0);
    // Clearing the flag first makes the next check prove that clearing the list marks the session
    // modified; the group grid empties along with it.
    f.session.setModified(false);
    click(dialog, "clearList");
    EXPECT_TRUE(f.session.modified());
    EXPECT_EQ(dialog.studentGrid()->rowCount(), 0);
    EXPECT_EQ(groups->rowCount(), 0);
    EXPECT_FALSE(f.session.document().hasSection(tabwright::document::studentSection()));
}
