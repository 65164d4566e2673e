/*
 * Drives the teacher-plan dialog over a two-class, two-teacher school: the summary grid, row
 * clicks that open a teacher's assignments beneath him, the show and hide buttons, the
 * context-menu actions and the print callback. The dialog takes the plans from openTeacherPlans
 * and the session's dialogs, and hands printed output to the lambda, which keeps it in an optional
 * for the checks.
 */
#include "tabwright/conditions/ui/teacher_plans_dialog.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "tabwright/conditions/ui/tests/demo_session.h"

using tabwright::conditions::openTeacherPlans;
using tabwright::conditions::ui::TeacherPlansDialog;
using tabwright::reports::ReportBuffer;
using Lines = std::vector<std::string>;

namespace {

// 张三 teaches 语文 in both classes at 5节 each and 李四 teaches 数学 in 一班 only, so the summary expects 张三
// with 2个班 and 5 + 5 = 10 in column 3.
const Lines kSchool = {
    "weekcount_begin",
    "5|0|4|3|0|",
    "weekcount_end",
    "course_begin",
    "语文|自动|自动|是|不是|正常|无所谓||",
    "数学|自动|自动|是|是|正常|无所谓||",
    "course_end",
    "teacher_begin",
    "张三|",
    "李四|",
    "teacher_end",
    "classname_begin",
    "一班|",
    "二班|",
    "classname_end",
    "classplan@一班_begin",
    "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
    "数学|李四|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
    "classplan@一班_end",
    "classplan@二班_begin",
    "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
    "classplan@二班_end",
};

QString text(const TeacherPlansDialog& dialog, int row, int column) {
    return dialog.grid()->item(row, column)->text();
}

// Clicks the centre of the row's first cell on the viewport, so the press goes through the view's
// own mouse handling as a user's click would.
void clickRow(const TeacherPlansDialog& dialog, int row) {
    QTableWidget* grid = dialog.grid();
    const QRect rect = grid->visualItemRect(grid->item(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

// Looks the button up by object name, so the names the dialog sets are part of what this test
// checks.
QPushButton* button(const TeacherPlansDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

TEST(TeacherPlansDialog, ShowsSummariesAndOpensDetailsOnClickAndButtons) {
    tabwright::conditions::ui::testing::EmptySession f("tw_teacher_plans_dialog_");
    f.session.document() = tabwright::document::ConditionDocument(kSchool);
    auto plans = openTeacherPlans(f.session);
    ASSERT_TRUE(plans);
    std::optional<ReportBuffer> printed;
    TeacherPlansDialog dialog(
        std::move(*plans), f.dialogs,
        [&printed](ReportBuffer buffer) { printed = std::move(buffer); }, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("查看全校教师任课计划"));
    QTableWidget* grid = dialog.grid();
    EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), QStringLiteral("上下午课时数"));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(text(dialog, 0, 0), QStringLiteral("张三"));
    EXPECT_EQ(text(dialog, 0, 1), QStringLiteral("2个班"));
    EXPECT_EQ(text(dialog, 0, 3), QStringLiteral("10"));

    clickRow(dialog, 0); // 张三's two assignments open below him
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(text(dialog, 2, 1), QStringLiteral("二班"));
    EXPECT_EQ(text(dialog, 3, 0), QStringLiteral("李四"));
    clickRow(dialog, 1); // a detail row: nothing
    EXPECT_EQ(grid->rowCount(), 4);

    button(dialog, "hideDetails")->click();
    EXPECT_EQ(grid->rowCount(), 2);
    // Showing every detail gives 2 summaries plus 张三's two rows and 李四's one, which makes five
    // rows with 李四's 数学 last.
    button(dialog, "showDetails")->click();
    EXPECT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(text(dialog, 4, 2), QStringLiteral("数学"));

    // The context menu holds the buttons' items; printing hands over the rows shown.
    QStringList captions;
    for (QAction* action : dialog.menuActions()) {
        captions << action->text();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("显示教师任课明细表"),
                                     QStringLiteral("隐藏教师任课明细表"),
                                     QStringLiteral("打     印"), QStringLiteral("关     闭")}));
    dialog.menuActions()[2]->trigger();
    ASSERT_TRUE(printed);
    EXPECT_EQ(printed->lines.front(), "教师任课情况");
    EXPECT_EQ(printed->lines.size(), 1u + 6u * 6u);
    // Printing goes only through the callback, and no message reaches the session's dialogs.
    EXPECT_TRUE(f.dialogs.shownTexts().empty());

    button(dialog, "close")->click();
    EXPECT_FALSE(dialog.isVisible());
}
