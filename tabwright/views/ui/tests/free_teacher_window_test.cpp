/*
 * Tests that drive a FreeTeacherWindow over the fixture's school. Each test builds the window on a
 * FreeTeacherState and calls start(). It then picks days, ticks parts and sets period ranges,
 * stores them as conditions and queries. The fixture's dialogs record every message shown and hand
 * out queued answers in order, so the tests can check what was said and how many questions were
 * asked. The state object is declared outside the window, so the second test can open a new window
 * on it and check what carries over.
 */
#include "tabwright/views/ui/free_teacher_window.h"

#include "tabwright/views/tests/view_fixture.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace tabwright::views;
using tabwright::views::fixture::ViewFixture;
using tabwright::views::ui::FreeTeacherWindow;

namespace {

// Reads the store list's rows in display order, so a whole condition store can be compared in one
// expectation.
QStringList storeTexts(const FreeTeacherWindow& window) {
    QStringList texts;
    for (int i = 0; i < window.storeList()->count(); ++i) {
        texts << window.storeList()->item(i)->text();
    }
    return texts;
}

// Chooses the day and fills one part row.
void enter(FreeTeacherWindow& window, int day, FreePart part, int from, int to) {
    // Days count from 1 but list rows from 0, so day 1 (星期一) is row 0.
    window.dayList()->setCurrentRow(day - 1);
    window.partBox(part)->setChecked(true);
    window.fromField(part)->setValue(from);
    window.toField(part)->setValue(to);
}

} // namespace

// Two stored conditions must both hold: a teacher is listed only when free at every stored slot.
TEST(FreeTeacherWindow, StoresTwoConditionsAndQueries) {
    // The view school: 王五 teaches Monday morning 3, 赵六 Tuesday morning 1.
    ViewFixture f;
    FreeTeacherState state;
    FreeTeacherWindow window(f.session, state, nullptr);
    // start() must succeed before the day list and the spin box limits are filled from the week.
    ASSERT_TRUE(window.start());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("空课教师查看"));
    // The fixture's week has 4 morning and 3 afternoon periods, and these become the spin boxes'
    // maxima.
    EXPECT_EQ(window.fromField(FreePart::Morning)->maximum(), 4);
    EXPECT_EQ(window.toField(FreePart::Afternoon)->maximum(), 3);
    EXPECT_EQ(window.partBox(FreePart::Evening)->text(), QStringLiteral("晚自习"));
    // A five-day week offers its five days, no "星期六" or "星期天".
    ASSERT_EQ(window.dayList()->count(), 5);
    EXPECT_EQ(window.dayList()->item(0)->text(), QStringLiteral("星期一"));
    EXPECT_EQ(window.dayList()->item(4)->text(), QStringLiteral("星期五"));

    // 王五 teaches Monday morning 3, so this condition leaves him out.
    enter(window, 1, FreePart::Morning, 3, 3);
    QTest::mouseClick(window.addButton(), Qt::LeftButton);
    enter(window, 2, FreePart::Morning, 1, 1);
    // The second condition goes in through addCondition() directly, and the first through the
    // button; both land in the store.
    window.addCondition();
    EXPECT_EQ(storeTexts(window), (QStringList{QStringLiteral("星期一（上午3--3；）"),
                                               QStringLiteral("星期二（上午1--1；）")}));
    QTest::mouseClick(window.queryButton(), Qt::LeftButton);
    // 王五 is busy at Monday 3 and 赵六 at Tuesday 1, so only 张三 and 李四 are free at both.
    EXPECT_EQ(window.resultBox()->toPlainText(), QStringLiteral("张三\n李四"));

    // Choosing a day shows what it stores; an empty day unticked with 1 and 1.
    window.dayList()->setCurrentRow(2);
    // Row 2 is 星期三, for which nothing is stored, so the morning box is shown unticked.
    EXPECT_FALSE(window.partBox(FreePart::Morning)->isChecked());
    window.dayList()->setCurrentRow(0);
    EXPECT_TRUE(window.partBox(FreePart::Morning)->isChecked());
    EXPECT_EQ(window.fromField(FreePart::Morning)->value(), 3);

    // The popup: delete the selected line, then clear everything; the query then asks for
    // conditions and leaves the last result.
    window.storeList()->setCurrentRow(1);
    window.deleteCondition();
    EXPECT_EQ(storeTexts(window), QStringList{QStringLiteral("星期一（上午3--3；）")});
    window.clearConditions();
    EXPECT_EQ(window.storeList()->count(), 0);
    // With an empty store the query only shows its message, and the result box keeps the last
    // answer.
    window.query();
    EXPECT_EQ(f.dialogs.shownTexts().back(),
              "请点击“加入条件库”按钮，把查询条件加入条件库方能查询！");
    EXPECT_EQ(window.resultBox()->toPlainText(), QStringLiteral("张三\n李四"));
}

// Grades 5, 10 and 12 are ticked, but a new window on the same state shows only 10 and 12 as
// ticked. The store comes back as well, while the strict box, the parts and the result do not.
TEST(FreeTeacherWindow, UpperGradesAndTheStoreOutliveTheWindow) {
    ViewFixture f;
    FreeTeacherState state;
    {
        FreeTeacherWindow window(f.session, state, nullptr);
        ASSERT_TRUE(window.start());
        for (int grade : {5, 10, 12}) {
            window.gradeBox(grade)->setChecked(true);
        }
        window.strictBox()->setChecked(true);
        enter(window, 1, FreePart::Morning, 3, 3);
        window.addCondition();
        // Every class of the view school lacks a grade: Yes opens the entity window once, No
        // for the other two.
        int opened = 0;
        window.setEntityOpener([&] { ++opened; });
        // One answer is queued for each of the fixture's classes that lacks a grade; the first,
        // Yes, calls the entity opener.
        f.dialogs.queueAnswer(common::Answer::Yes);
        f.dialogs.queueAnswer(common::Answer::No);
        f.dialogs.queueAnswer(common::Answer::No);
        window.query();
        EXPECT_EQ(opened, 1);
        // Every queued answer is used, so exactly as many questions were asked as answers were
        // queued.
        EXPECT_TRUE(f.dialogs.allAnswersUsed());
        EXPECT_EQ(window.resultBox()->toPlainText(),
                  QStringLiteral("没有符合查询条件的空课教师！"));
    }
    // Same state and session, new window: this shows what the state keeps between windows.
    FreeTeacherWindow again(f.session, state, nullptr);
    ASSERT_TRUE(again.start());
    for (int grade = 1; grade <= 12; ++grade) {
        EXPECT_EQ(again.gradeBox(grade)->isChecked(), grade == 10 || grade == 12) << grade;
    }
    EXPECT_FALSE(again.strictBox()->isChecked());
    EXPECT_FALSE(again.partBox(FreePart::Morning)->isChecked());
    EXPECT_TRUE(again.resultBox()->toPlainText().isEmpty());
    EXPECT_EQ(storeTexts(again), QStringList{QStringLiteral("星期一（上午3--3；）")});
}

TEST(FreeTeacherWindow, DoesNotOpenWithoutATimetable) {
    ViewFixture f;
    // An empty ConditionDocument holds no timetable, so open() has nothing to show.
    f.session.document() = tabwright::document::ConditionDocument();
    FreeTeacherState state;
    FreeTeacherWindow::open(f.session, state, nullptr); // says why and returns
    // open() shows exactly one message and returns without a window.
    ASSERT_EQ(f.dialogs.shown().size(), 1u);
    EXPECT_TRUE(f.dialogs.shown()[0].text.ends_with(
        "课表文件没有打开，或没有生成可供查询的课表，不能查询！"));
}
