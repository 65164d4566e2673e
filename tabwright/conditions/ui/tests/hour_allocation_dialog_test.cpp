/*
 * Tests HourAllocationDialog over kSchool, loaded into an EmptySession whose scripted dialogs
 * record each message and return queued choices and answers in order. open() shows a message
 * instead of the window when the document has no week; otherwise openHourAllocation builds the
 * allocation, which the dialog takes by move. Cells are set through chooseMenuItem with indices
 * looked up in hourCellMenu. The group's allocation section and the shared group section are then
 * read back after confirm, add, class choice, delete and close. allAnswersUsed proves that every
 * queued answer was used.
 */
#include "tabwright/conditions/ui/hour_allocation_dialog.h"

#include "tabwright/document/markers.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "tabwright/conditions/ui/tests/demo_session.h"

#include <algorithm>

using tabwright::conditions::HourCell;
using tabwright::conditions::hourCellMenu;
using tabwright::conditions::openHourAllocation;
using tabwright::conditions::ui::HourAllocationDialog;
using Lines = std::vector<std::string>;

namespace {

// The week line gives five days, no early period, four morning and three afternoon periods. 一班
// plans two courses and 二班 one, and the only allocation group holds just 一班. Those counts fix the
// grid sizes checked below.
const Lines kSchool = {
    "weekcount_begin",
    "5|0|4|3|0|",
    "weekcount_end",
    "course_begin",
    "语文|自动|自动|是|不是|正常|无所谓||",
    "数学|自动|自动|是|是|正常|无所谓||",
    "体育|自动|自动|不是|不是|正常|无所谓||",
    "course_end",
    "teacher_begin",
    "张三|",
    "teacher_end",
    "classname_begin",
    "一班|",
    "二班|",
    "classname_end",
    "classplan@一班_begin",
    "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
    "数学|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
    "classplan@一班_end",
    "classplan@二班_begin",
    "体育|张三|2节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
    "classplan@二班_end",
    "keshifenpeizhu_begin",
    "组一|一班,|",
    "keshifenpeizhu_end",
};

// This is the position of the first menu entry whose stored value equals value, so tests pick
// entries by value rather than by caption. A value that is not in the menu gives the menu's size.
int item(HourCell cell, const std::string& value) {
    const auto& menu = hourCellMenu(cell);
    return static_cast<int>(
        std::find_if(menu.begin(), menu.end(), [&](const auto& i) { return i.value == value; }) -
        menu.begin());
}

QString text(const HourAllocationDialog& dialog, int row, int column) {
    return dialog.grid()->item(row, column)->text();
}

void click(const HourAllocationDialog& dialog, const char* name) {
    dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

} // namespace

// The session starts with an empty document, so there is no week to allocate over.
TEST(HourAllocationDialog, OpensOnlyOverConditionsThatInitialise) {
    tabwright::conditions::ui::testing::EmptySession f("tw_hour_allocation_dialog_");
    HourAllocationDialog::open(f.session, nullptr); // shows the message instead of the window
    EXPECT_EQ(f.dialogs.shownTexts(), Lines{"没有输入周课时特征，不能完成排课!"});
}

TEST(HourAllocationDialog, ChoosesCellsAddsGroupsAndConfirms) {
    tabwright::conditions::ui::testing::EmptySession f("tw_hour_allocation_dialog_");
    f.session.document() = tabwright::document::ConditionDocument(kSchool);
    auto allocation = openHourAllocation(f.session);
    ASSERT_TRUE(allocation);
    HourAllocationDialog dialog(std::move(*allocation), nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置班级课时分配情况表"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("note"))->text(),
              QStringLiteral("注：非主科最好不要设置时间分配"));
    ASSERT_EQ(dialog.groupList()->count(), 1);

    // Selecting the group fills the class list and the grid from its classes' plans.
    dialog.groupList()->setCurrentRow(0); // 组一: the courses of 一班
    EXPECT_EQ(dialog.classList()->item(0)->text(), QStringLiteral("一班"));
    QTableWidget* grid = dialog.grid();
    // There are two header rows, one row per course of 一班, and a total row. The columns are the
    // course name, an amount and a half-day column for each of the five days, and the total
    // column. Day d's amount sits in column 2d-1, so Wednesday is column 5 and its header spans
    // two columns.
    ASSERT_EQ(grid->rowCount(), 2 + 2 + 1);
    ASSERT_EQ(grid->columnCount(), 1 + 10 + 1);
    EXPECT_EQ(text(dialog, 0, 0), QStringLiteral("课程名称"));
    EXPECT_EQ(text(dialog, 0, 5), QStringLiteral("星期三"));
    EXPECT_EQ(grid->columnSpan(0, 5), 2);
    EXPECT_EQ(text(dialog, 1, 5), QStringLiteral("课时"));
    EXPECT_EQ(text(dialog, 1, 6), QStringLiteral("上下午"));
    EXPECT_EQ(text(dialog, 0, 11), QStringLiteral("总计"));
    EXPECT_EQ(text(dialog, 3, 0), QStringLiteral("数学"));
    EXPECT_EQ(text(dialog, 4, 0), QStringLiteral("合计"));

    // 数学 on Wednesday: half a period in the morning.
    dialog.chooseMenuItem(3, 5, item(HourCell::Amount, "0.5 节"));
    dialog.chooseMenuItem(3, 6, item(HourCell::HalfDay, "上午"));
    // Setting Chinese on Monday to automatic counts as zero, which is why its row total below
    // stays "0 节".
    dialog.chooseMenuItem(2, 1, item(HourCell::Amount, "自动"));
    EXPECT_EQ(text(dialog, 3, 5), QStringLiteral("0.5 节"));
    EXPECT_EQ(text(dialog, 3, 6), QStringLiteral("上午"));
    // The row total and the column total both pick up the one half period, because it is the only
    // set cell.
    EXPECT_EQ(text(dialog, 3, 11), QStringLiteral("0.5 节"));
    EXPECT_EQ(text(dialog, 4, 5), QStringLiteral("0.5 节"));
    EXPECT_EQ(text(dialog, 2, 11), QStringLiteral("0 节"));
    click(dialog, "confirm");
    const auto section = [&f](const std::string& group) {
        return f.session.document().sectionLines(
            tabwright::document::entitySection("keshifenpei@", group));
    };
    // A stored line is course@day:amount&half-day|@. Only mathematics has a set cell, so the
    // automatic Chinese entry is not written. Confirming also marks the session modified.
    EXPECT_EQ(section("组一"), Lines{"数学@3:0.5 节&上午|@"});
    EXPECT_TRUE(f.session.modified());

    // A new group is selected at once; its classes come from the chooser.
    dialog.nameEdit()->setText(QStringLiteral("组二"));
    click(dialog, "add");
    ASSERT_EQ(dialog.groupList()->count(), 2);
    EXPECT_EQ(dialog.groupList()->currentRow(), 1);
    EXPECT_EQ(dialog.allocation().group(), "组二");
    // The new group has no classes yet, so the grid holds only its two header rows and the total
    // row.
    EXPECT_EQ(grid->rowCount(), 2 + 1);
    // The queued choice answers the class chooser. The group section is rewritten at once, without
    // a confirm.
    f.dialogs.queueChoice({"二班"});
    click(dialog, "classes");
    EXPECT_EQ(dialog.classList()->item(0)->text(), QStringLiteral("二班"));
    EXPECT_EQ(text(dialog, 2, 0), QStringLiteral("体育"));
    EXPECT_EQ(
        f.session.document().sectionLines(tabwright::document::singletonSection("keshifenpeizhu")),
        (Lines{"组一|一班,|", "组二|二班,|"}));

    // A changed grid is offered for saving on closing.
    dialog.chooseMenuItem(2, 9, item(HourCell::Amount, "1 节"));
    f.dialogs.queueAnswer(common::Answer::Yes);
    click(dialog, "close");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(f.dialogs.shownTexts().back(), "是否保存对课时组<组二>的修改？");
    EXPECT_EQ(section("组二"), Lines{"体育@5:1 节&自动|@"});
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

TEST(HourAllocationDialog, DeletesTheSelectedGroup) {
    tabwright::conditions::ui::testing::EmptySession f("tw_hour_allocation_dialog_");
    f.session.document() = tabwright::document::ConditionDocument(kSchool);
    auto allocation = openHourAllocation(f.session);
    ASSERT_TRUE(allocation);
    HourAllocationDialog dialog(std::move(*allocation), nullptr);
    // With no group selected, delete only shows a message. After a selection and a Yes, both lists
    // empty, the grid shrinks back to headers and the total row, and the group section is emptied.
    click(dialog, "delete");
    EXPECT_EQ(f.dialogs.shownTexts(), Lines{"请选择要删除的课时组!"});
    dialog.groupList()->setCurrentRow(0);
    f.dialogs.queueAnswer(common::Answer::Yes);
    click(dialog, "delete");
    EXPECT_EQ(dialog.groupList()->count(), 0);
    EXPECT_EQ(dialog.classList()->count(), 0);
    EXPECT_EQ(dialog.grid()->rowCount(), 2 + 1);
    EXPECT_TRUE(f.session.document()
                    .sectionLines(tabwright::document::singletonSection("keshifenpeizhu"))
                    .empty());
}
