/*
 * Tests PositionDialog in its ClassFixed, CourseLimits, LinkedFixed and ClassLimits cases over
 * school(), two classes whose electives form one linked group. The first test confirms three
 * edits, initialises the engine and runs the full scheduling command. It then reads the engine's
 * cells to show that the fixed lesson, the PE limit and the linked electives all held. The second
 * test checks that rejecting after a change asks first and leaves no limit section behind.
 */
#include "tabwright/conditions/ui/position_dialog.h"

#include "common/non_interactive_dialogs.h"
#include "tabwright/conditions/ui/tests/demo_session.h"
#include "tabwright/document/markers.h"
#include "tabwright/engine/scheduler/commands.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace tabwright::conditions;
using tabwright::conditions::ui::PositionDialog;
using tabwright::conditions::ui::testing::EmptySession;
using Lines = std::vector<std::string>;

namespace {

// Builds a class plan line from a course, a teacher and a weekly count, with the same default text
// in every later field.
std::string plan(const std::string& course, const std::string& teacher, const std::string& weekly) {
    return course + "|" + teacher + "|" + weekly +
           "||连课连上|自动||自动|不是合班课|无同步课|0节|0节|无所谓|||||";
}

// Two classes whose electives are one linked group.
Lines school() {
    // The week has five days of four morning and three afternoon periods, which gives the seven
    // periods looped over below. The linked group 选修 pairs 一班's 选修甲 with 二班's 选修乙, two periods
    // each and without doubles.
    return {"weekcount_begin",
            "5|0|4|3|0|",
            "weekcount_end",
            "course_begin",
            "语文|自动|自动|是|不是|正常|无所谓||",
            "数学|自动|自动|是|是|正常|无所谓||",
            "体育|自动|自动|不是|不是|正常|无所谓||",
            "班会|自动|自动|不是|不是|正常|无所谓||",
            "选修甲|自动|自动|不是|不是|正常|无所谓||",
            "选修乙|自动|自动|不是|不是|正常|无所谓||",
            "course_end",
            "teacher_begin",
            "张三|",
            "李四|",
            "赵六|",
            "王五|",
            "钱七|",
            "孙八|",
            "teacher_end",
            "classname_begin",
            "一班|",
            "二班|",
            "classname_end",
            "classplan@一班_begin",
            plan("语文", "张三", "5节"),
            plan("数学", "李四", "5节"),
            plan("体育", "赵六", "2节"),
            plan("班会", "王五", "1节"),
            plan("选修甲", "钱七", "2节"),
            "classplan@一班_end",
            "classplan@二班_begin",
            plan("语文", "张三", "5节"),
            plan("数学", "李四", "5节"),
            plan("体育", "赵六", "2节"),
            plan("选修乙", "孙八", "2节"),
            "classplan@二班_end",
            "guanlian_begin",
            "选修",
            "guanlian_end",
            "guanlianplan@选修_begin",
            "一班|选修甲|2|钱七||不连排|",
            "二班|选修乙|2|孙八||不连排|",
            "guanlianplan@选修_end"};
}

// ASSERT_EQ here returns only from this helper, so a missing lesson fails the test, but the caller
// carries on.
void chooseLesson(PositionDialog& dialog, const QString& lesson) {
    const auto found = dialog.lessonList()->findItems(lesson, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    dialog.lessonList()->setCurrentItem(found.front());
}

} // namespace

TEST(PositionDialog, FixedLessonsAndLimitsHoldThroughAFullRun) {
    EmptySession s("tw_position_dialog_");
    s.session.document() = tabwright::document::ConditionDocument(school());
    {
        PositionDialog dialog(s.session, PositionCase::ClassFixed, "一班", nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("预先安排[一班]的某些课程"));
        // With no early period the rows start at morning 1, and the afternoon begins at row 4.
        EXPECT_EQ(dialog.grid()->verticalHeaderItem(0)->text(), QStringLiteral("上午1"));
        EXPECT_EQ(dialog.grid()->verticalHeaderItem(4)->text(), QStringLiteral("下午1"));
        chooseLesson(dialog, QStringLiteral("班会"));
        dialog.clickCell(0, 0); // Monday, period 1
        EXPECT_EQ(dialog.grid()->item(0, 0)->text(), QStringLiteral("班会"));
        dialog.confirm();
    }
    {
        PositionDialog dialog(s.session, PositionCase::CourseLimits, "体育", nullptr);
        // Every day's first period is clicked, then cell (0, 0) is marked. The run below shows
        // that PE never lands in period 1 of any day, in either class.
        for (int day = 0; day < 5; ++day) {
            dialog.clickCell(0, day);
        }
        dialog.markCell(0, 0);
        EXPECT_EQ(dialog.grid()->item(0, 0)->text(), QStringLiteral("不排"));
        dialog.confirm();
    }
    {
        PositionDialog dialog(s.session, PositionCase::LinkedFixed, "", nullptr);
        // In the linked case there is no next entity to move to, so the button is hidden.
        EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("next"))->isVisibleTo(&dialog));
        chooseLesson(dialog, QStringLiteral("选修"));
        dialog.clickCell(3, 2); // Wednesday, period 4
        dialog.confirm();
    }
    EXPECT_TRUE(s.session.modified());
    // The engine is built from the document, and this must succeed before cells are read.
    ASSERT_TRUE(s.session.initialiseEngine().ok);
    auto& e = s.session.engine();
    common::NonInteractiveDialogs quiet;
    // A fixed seed of 3 and a five-second search keep the run repeatable and bounded.
    common::RandomSource random(3);
    tabwright::engine::RunOptions options;
    options.searchSeconds = 5;
    tabwright::engine::SchedulingCommands(e, s.session.document(), quiet, s.progress, random,
                                          options)
        .N22Click();
    // Engine cells are addressed by class index and a 1-based {day, period}. Grid row 0, column 0
    // is {1, 1}, and row 3, column 2 is {3, 4}.
    EXPECT_EQ(e.cell(0, {1, 1})->course, "班会");
    EXPECT_EQ(e.cell(0, {3, 4})->course, "选修甲");
    EXPECT_EQ(e.cell(1, {3, 4})->course, "选修乙");
    // Every 选修甲 slot in class 0 must hold 选修乙 in class 1 at the same slot, and there must be
    // exactly two, the linked weekly count.
    int electives = 0;
    for (int d = 1; d <= 5; ++d) {
        for (int c = 0; c < 2; ++c) {
            EXPECT_NE(e.cell(c, {d, 1})->course, "体育") << d;
        }
        for (int p = 1; p <= 7; ++p) {
            if (e.cell(0, {d, p})->course == "选修甲") {
                ++electives;
                EXPECT_EQ(e.cell(1, {d, p})->course, "选修乙") << d << "." << p;
            }
        }
    }
    EXPECT_EQ(electives, 2);
}

TEST(PositionDialog, CancelAsksAndKeepsTheSectionAsItWas) {
    EmptySession s("tw_position_dialog_");
    s.session.document() = tabwright::document::ConditionDocument(school());
    PositionDialog dialog(s.session, PositionCase::ClassLimits, "二班", nullptr);
    dialog.clickCell(2, 2);
    s.dialogs.queueAnswer(common::Answer::Yes);
    // Rejecting after a change asks first, and the queued Yes confirms the discard. The class
    // limit section was never created.
    dialog.reject();
    EXPECT_EQ(s.dialogs.shownTexts().back(), "真的不保存刚才所作的设置吗？");
    EXPECT_FALSE(s.session.document().hasSection(
        tabwright::document::entitySection(tabwright::document::prefix::classLimit, "二班")));
}
