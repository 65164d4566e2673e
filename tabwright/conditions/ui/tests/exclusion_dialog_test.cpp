/*
 * Drives ExclusionDialog with the Qt test API: it clicks grid cells at their on-screen centres,
 * presses buttons found by object name and then reads choice(). The first test checks that the
 * grid follows the Week it is given. It also checks that ticked cells come back as "day.period"
 * strings in grid order, not click order. The second test checks that the option controls alone
 * pick the propagation, and that closing drops every tick, including the preset ones.
 */
#include "tabwright/conditions/ui/exclusion_dialog.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using tabwright::conditions::ExclusivePropagation;
using tabwright::conditions::ui::ExclusionDialog;
using tabwright::document::Week;
using Lines = std::vector<std::string>;

namespace document = tabwright::document;

namespace {

// The click goes to the viewport, which is where QTableWidget takes mouse input. The tests that
// click call show() first, so that the item rectangles have their laid-out geometry.
void clickCell(const ExclusionDialog& dialog, int row, int column) {
    QTableWidget* grid = dialog.grid();
    const QRect rect = grid->visualItemRect(grid->item(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

// findChild returns null when no button has this object name, so renaming "ok" or "close" in the
// dialog makes the click dereference null.
QPushButton* button(const ExclusionDialog& dialog, const char* name) {
    return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

TEST(ExclusionDialog, ShowsTheWeekAndReturnsTicksInGridOrder) {
    ExclusionDialog dialog("请选择:张三与:李四,王五,互斥的节次", document::Week{5, 1, 4, 3, 0},
                           {"3.2"}, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请选择:张三与:李四,王五,互斥的节次"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("title"))->text(),
              QStringLiteral("请选择:张三与:李四,王五,互斥的节次"));
    QTableWidget* grid = dialog.grid();
    // Eight rows are the 1 + 4 + 3 periods in the second to fourth Week fields, and five columns
    // are its five days. The single early-study row comes first, so the morning runs from row 1 to
    // row 4 and the afternoon starts at row 5.
    ASSERT_EQ(grid->rowCount(), 8);
    ASSERT_EQ(grid->columnCount(), 5);
    EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("星期二"));
    EXPECT_EQ(grid->verticalHeaderItem(0)->text(), QStringLiteral("早自习1"));
    EXPECT_EQ(grid->verticalHeaderItem(4)->text(), QStringLiteral("上午4"));
    EXPECT_EQ(grid->verticalHeaderItem(5)->text(), QStringLiteral("下午1"));
    // The preset "3.2" lands in column 2 and row 1: day d is column d-1, and period p is row p-1,
    // counting the early-study row as period 1.
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("互斥"));
    EXPECT_TRUE(dialog.allMutualButton()->isChecked());
    EXPECT_TRUE(dialog.relatedBox()->isChecked());

    clickCell(dialog, 3, 1); // Tuesday, period 4
    clickCell(dialog, 3, 0); // Monday, period 4
    clickCell(dialog, 1, 2); // the preset slot, ticked off
    EXPECT_EQ(grid->item(3, 0)->text(), QStringLiteral("互斥"));
    EXPECT_EQ(grid->item(1, 2)->text(), QString());
    button(dialog, "ok")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Both clicks in row 3 become period 4, in columns 1 and 0. Monday's "1.4" comes before
    // Tuesday's "2.4" even though Tuesday was clicked first. Unticking the preset removed "3.2".
    EXPECT_EQ(dialog.choice().positions, (Lines{"1.4", "2.4"}));
    EXPECT_EQ(dialog.choice().propagation, ExclusivePropagation::AllMutual);
}

TEST(ExclusionDialog, OptionsDecideThePropagationAndCloseChangesNothing) {
    {
        ExclusionDialog dialog("t", document::Week{}, {"1.1"}, nullptr);
        // With the related box still checked by default, the radio choice alone turns AllMutual
        // into OnlyWithCurrent. An untouched preset comes back unchanged.
        dialog.onlyCurrentButton()->setChecked(true);
        button(dialog, "ok")->click();
        EXPECT_EQ(dialog.choice().positions, Lines{"1.1"});
        EXPECT_EQ(dialog.choice().propagation, ExclusivePropagation::OnlyWithCurrent);
    }
    {
        ExclusionDialog dialog("", document::Week{}, {"1.1"}, nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("互斥位置设置"));
        // Unchecking the related box gives None whichever radio button is set. An empty title
        // falls back to the dialog's default caption.
        dialog.relatedBox()->setChecked(false);
        button(dialog, "ok")->click();
        EXPECT_EQ(dialog.choice().propagation, ExclusivePropagation::None);
    }
    {
        ExclusionDialog dialog("t", document::Week{}, {"1.1"}, nullptr);
        dialog.show();
        clickCell(dialog, 2, 2);
        button(dialog, "close")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // After a rejection choice() has no positions at all, neither the new tick nor the preset
        // "1.1".
        EXPECT_TRUE(dialog.choice().positions.empty());
    }
}

} // namespace
