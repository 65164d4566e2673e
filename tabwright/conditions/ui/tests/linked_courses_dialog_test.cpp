/*
 * Walks LinkedCoursesDialog through a full group edit over the DemoSession document, with the
 * scripted dialogs returning queued class, course and text answers in order. Each step is written
 * to the group's member section at once, so members() can be read between clicks with no confirm.
 * The steps are adding a group, choosing classes and courses, setting periods and double lessons,
 * removing a class and deleting the group. The messages the dialog showed are collected and
 * checked at the end.
 */
#include "tabwright/conditions/ui/linked_courses_dialog.h"

#include "tabwright/document/markers.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "tabwright/conditions/ui/tests/demo_session.h"

using tabwright::conditions::ui::LinkedCoursesDialog;
using Lines = std::vector<std::string>;

namespace {

void click(const LinkedCoursesDialog& dialog, const char* name) {
    dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

// The loop reads an item from every column, so it relies on the dialog placing an item in each
// cell. The empty venue cell of the second row is one such item.
QStringList gridRow(const LinkedCoursesDialog& dialog, int row) {
    QStringList texts;
    for (int c = 0; c < dialog.grid()->columnCount(); ++c) {
        texts << dialog.grid()->item(row, c)->text();
    }
    return texts;
}

TEST(LinkedCoursesDialog, EntersAGroupClassByClassAndWritesEveryStepAtOnce) {
    tabwright::conditions::ui::testing::DemoSession f("tw_linked_dialog_");
    const auto members = [&] {
        return f.session.document().sectionLines(
            tabwright::document::entitySection("guanlianplan@", "选修一"));
    };
    LinkedCoursesDialog dialog(f.session, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("关联课设置"));
    EXPECT_EQ(dialog.grid()->horizontalHeaderItem(2)->text(), QStringLiteral("该组课程节次"));
    EXPECT_EQ(dialog.groupList()->count(), 0);

    // A name the document cannot hold stays in the edit; Enter adds a good one.
    QTest::keyClicks(dialog.nameEdit(), QStringLiteral("a|b"));
    click(dialog, "addGroup");
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("a|b"));
    EXPECT_EQ(dialog.groupList()->count(), 0);
    // With no group selected, this shows the second message and uses up none of the queued
    // choices.
    click(dialog, "chooseCourses"); // no group chosen yet
    dialog.nameEdit()->setText(QStringLiteral("选修一"));
    // Return in the name edit adds the group rather than closing the dialog, and it clears the
    // edit.
    QTest::keyClick(dialog.nameEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.nameEdit()->text().isEmpty());
    ASSERT_EQ(dialog.groupList()->count(), 1);
    EXPECT_EQ(dialog.groupList()->currentItem()->text(), QStringLiteral("选修一"));
    EXPECT_TRUE(f.session.modified());

    f.dialogs.queueChoice({"初一(1)班", "初一(2)班"});
    click(dialog, "chooseClasses");
    ASSERT_EQ(dialog.grid()->rowCount(), 2);
    // Two course choices are queued, one for each class row, and they are used in row order.
    f.dialogs.queueChoice({"体育"});
    f.dialogs.queueChoice({"语文"});
    click(dialog, "chooseCourses");
    EXPECT_EQ(gridRow(dialog, 0),
              (QStringList{"初一(1)班", "体育", "3", "田刚", "操场", "不连排"}));
    EXPECT_EQ(gridRow(dialog, 1), (QStringList{"初一(2)班", "语文", "3", "王丽娟", "", "不连排"}));

    // Each queued "2" answers a text prompt. Both member lines then get 2 periods and a "2 节连排"
    // double entry, written without a confirm.
    f.dialogs.queueText("2");
    click(dialog, "setPeriods");
    f.dialogs.queueText("2");
    click(dialog, "setDoubles");
    EXPECT_EQ(members(), (Lines{"初一(1)班|体育|2|田刚|操场|2 节连排|",
                                "初一(2)班|语文|2|王丽娟||2 节连排|"}));

    // removeClass acts on the grid's current row, here the first class.
    dialog.grid()->setCurrentCell(0, 0);
    click(dialog, "removeClass");
    ASSERT_EQ(dialog.grid()->rowCount(), 1);
    EXPECT_EQ(members(), Lines{"初一(2)班|语文|2|王丽娟||2 节连排|"});

    // Another group, then the first one chosen in the list shows its members again.
    dialog.nameEdit()->setText(QStringLiteral("选修二"));
    click(dialog, "addGroup");
    EXPECT_EQ(dialog.grid()->rowCount(), 0);
    // Re-selecting the first group reloads its remaining member, which was the second class before
    // the removal.
    dialog.groupList()->setCurrentRow(0);
    EXPECT_EQ(dialog.linked().selected(), "选修一");
    EXPECT_EQ(gridRow(dialog, 0)[1], QStringLiteral("语文"));

    // This deletes the selected group, not the newest one, and its member section goes empty.
    click(dialog, "deleteGroup");
    ASSERT_EQ(dialog.groupList()->count(), 1);
    EXPECT_EQ(dialog.groupList()->item(0)->text(), QStringLiteral("选修二"));
    EXPECT_EQ(dialog.grid()->rowCount(), 0);
    EXPECT_TRUE(members().empty());
    click(dialog, "help");

    const std::vector<std::string> shown = f.dialogs.shownTexts();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "关联组名称“a|b”中含有不能使用的字符“|”！");
    EXPECT_EQ(shown[1], "您没有选择关联组，请相应的关联组！");
    // rfind from position 0 tests a prefix, so only the opening of the help text is pinned.
    EXPECT_EQ(shown[2].rfind("所谓关联课", 0), 0u);
    click(dialog, "close");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

} // namespace
