/*
 * Exercises the invigilation window and its occupied-periods dialog on a small school given as
 * condition-document lines: five days of four morning and three afternoon periods, two classes and
 * four teachers. WindowFixture wraps a session with scripted dialogs and silent progress and loads
 * those lines into its document. The tests fill the room, plan and invigilator tabs and check they
 * come back from the document after saving. Others click the date calendar with real mouse events,
 * save the tab-4 ticks to a file and reopen it in a second session, walk the close question with a
 * refused save, and set the periods an exam time occupies.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/invigilation/ui/invigilation_window.h"

#include "common/progress.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/markers.h"
#include "tabwright/invigilation/ui/arrangement_tab.h"
#include "tabwright/invigilation/ui/occupied_periods_dialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace tabwright::invigilation;
using tabwright::invigilation::ui::InvigilationWindow;
using tabwright::invigilation::ui::OccupiedPeriodsDialog;
using Lines = std::vector<std::string>;

namespace {

// An exam-time key joins the date and the time span with a newline, the same form the plan tree
// uses for its top-level captions.
const std::string kMorning = "2024-06-20\n(08:00--10:00)";
const std::string kAfternoon = "2024-06-20\n(14:30--16:00)";

// Builds one class-plan line for a course and its teacher; every field after the teacher is the
// same for each course used here.
std::string planLineOf(const std::string& course, const std::string& teacher) {
    return course + "|" + teacher +
           "|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||";
}

// Five days of 4 morning and 3 afternoon periods, two classes, four teachers.
Lines school() {
    // Each section sits between a _begin and an _end marker line, and every field ends with '|'.
    // The week section holds the day and period counts, and each class plan names the teacher of
    // each of its courses.
    return {"weekcount_begin",
            "5|0|4|3|0|",
            "weekcount_end",
            "course_begin",
            "语文|自动|自动|是|不是|正常|无所谓||",
            "数学|自动|自动|是|是|正常|无所谓||",
            "course_end",
            "teacher_begin",
            "张三|",
            "李四|",
            "王五|",
            "赵六|",
            "teacher_end",
            "classname_begin",
            "初一1班|",
            "初一2班|",
            "classname_end",
            "classplan@初一1班_begin",
            planLineOf("语文", "张三"),
            planLineOf("数学", "李四"),
            "classplan@初一1班_end",
            "classplan@初一2班_begin",
            planLineOf("语文", "王五"),
            "classplan@初一2班_end"};
}

// Each fixture gets its own temporary settings path, and its document is replaced with the given
// lines before any window reads it. Passing an empty list leaves no timetable to prepare.
struct WindowFixture {
    common::testing::ScriptedDialogs dialogs;
    common::SilentProgress progress;
    tabwright::shell::Session session;

    explicit WindowFixture(const Lines& lines = school())
        : session(dialogs, progress,
                  common::testing::uniqueTempFolder("tw_invigilation_window") / "path.ini") {
        session.document() = tabwright::document::ConditionDocument(lines);
    }
};

// Finds a menu entry by its caption so the tests do not depend on its position; returns -1 when no
// caption matches.
int menuIndex(const std::vector<MenuItem>& items, std::string_view caption) {
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].caption == caption) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// Precondition: the cell holds an item.
QString text(const QTableWidget* table, int row, int column) {
    return table->item(row, column)->text();
}

} // namespace

// Runs in two phases. First a window fills the three editing tabs and saves on close; then a
// second window on the same session must rebuild the tables and the tree from the document alone.
TEST(InvigilationWindow, FilledTabsAreSavedAndShownAgain) {
    WindowFixture f;
    {
        InvigilationWindow window(f.session, nullptr);
        // The window has four tabs, and the last one is the arrangement tab itself.
        ASSERT_EQ(window.tabs()->count(), 4);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("监考表排设"));
        EXPECT_EQ(window.tabs()->tabText(0), QStringLiteral("第1步：考室名称"));
        EXPECT_EQ(window.tabs()->tabText(3), QStringLiteral("第4步：自动排设监考表"));
        EXPECT_EQ(window.tabs()->widget(3), static_cast<QWidget*>(window.arrangementTab()));
        EXPECT_FALSE(window.modified());

        // Step 1: four numbered rooms in two rows; one renamed, one watched by three.
        window.numberingEdit()->setText(QStringLiteral("4"));
        // Rooms fill one column group top to bottom before the next. With four rooms, room 2 is at
        // row 1, column 0, and the cell renamed at row 1, column 3 is the fourth room, which is
        // why the choice list ends with its new name.
        window.generate();
        QTableWidget* rooms = window.roomTable();
        ASSERT_EQ(rooms->rowCount(), 2);
        EXPECT_EQ(text(rooms, 1, 0), QStringLiteral("第2考室"));
        EXPECT_EQ(text(rooms, 0, 4), QStringLiteral("2 位"));
        EXPECT_EQ(text(rooms, 0, 7), QString());
        EXPECT_FALSE(rooms->item(0, 1)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(rooms->item(0, 3)->flags() & Qt::ItemIsEditable);
        window.setRoomName(1, 3, QStringLiteral("实验室"));
        // The count columns are not editable, so the count is changed by picking the
        // three-invigilator entry from column 1's menu.
        window.chooseRoomMenuItem(0, 1, menuIndex(RoomGrid::columnMenu(1), "安排 3 位监考教师"));
        EXPECT_EQ(text(rooms, 0, 1), QStringLiteral("3 位"));
        EXPECT_TRUE(window.modified());

        // Step 2: a calendar day and a time, two entries.
        window.setDate(QDate(2024, 6, 20));
        EXPECT_EQ(window.dateEdit()->text(), QStringLiteral("2024-06-20"));
        EXPECT_FALSE(window.calendar()->isVisible());
        window.timeEdit()->setText(QStringLiteral("08:00--10:00"));
        // The subject box offers the school's two courses.
        EXPECT_EQ(window.subjectBox()->count(), 2);
        window.subjectBox()->setEditText(QStringLiteral("语文"));
        window.gradeBox()->setCurrentIndex(window.gradeBox()->findText(QStringLiteral("7 年级")));
        // The choice dialog lists every room name in table order, and the queued answer selects
        // two of them. They sit in the room list until insertEntry moves them into the plan and
        // empties the list.
        f.dialogs.queueChoice({"第1考室", "实验室"});
        window.chooseRooms();
        EXPECT_EQ(f.dialogs.choiceRequests().back().title, "请选择 7 年级 ：语文 的考室！");
        EXPECT_EQ(f.dialogs.choiceRequests().back().items,
                  (Lines{"第1考室", "第2考室", "第3考室", "实验室"}));
        EXPECT_EQ(window.roomList()->count(), 2);
        window.insertEntry();
        EXPECT_EQ(window.roomList()->count(), 0);
        // Index 0 leaves the grade empty, and the second entry is saved with an empty grade field.
        window.gradeBox()->setCurrentIndex(0);
        window.subjectBox()->setEditText(QStringLiteral("数学"));
        window.timeEdit()->setText(QStringLiteral("14:30--16:00"));
        f.dialogs.queueChoice({"第2考室"});
        window.chooseRooms();
        window.insertEntry();
        QTreeWidget* tree = window.planTree();
        ASSERT_EQ(tree->topLevelItemCount(), 2);
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QString::fromStdString(kMorning));

        // A click on the grade node fills the entry fields back.
        window.nodeClicked(tree->topLevelItem(0)->child(0)->child(0));
        EXPECT_EQ(window.timeEdit()->text(), QStringLiteral("08:00--10:00"));
        EXPECT_EQ(window.subjectBox()->currentText(), QStringLiteral("语文"));
        EXPECT_EQ(window.gradeBox()->currentText(), QStringLiteral("7 年级"));
        window.nodeClicked(tree->topLevelItem(0)->child(0)->child(0)->child(0));
        EXPECT_EQ(window.roomList()->count(), 2);

        // Step 3: the teachers with their defaults; a count, an exclusive pair, a row emptied.
        QTableWidget* invigilators = window.invigilatorTable();
        ASSERT_EQ(invigilators->rowCount(), 4);
        EXPECT_EQ(text(invigilators, 3, 0), QStringLiteral("赵六"));
        EXPECT_EQ(text(invigilators, 3, 2), QStringLiteral("不是"));
        window.chooseInvigilatorMenuItem(0, 1,
                                         menuIndex(InvigilatorGrid::columnMenu(1), "监考 3 次"));
        f.dialogs.queueChoice({"李四"});
        // The exclusive and subject-limit columns open a choice dialog; the chosen names are
        // stored with a trailing comma, as the reopened table shows.
        window.chooseInvigilatorMenuItem(0, InvigilatorGrid::Exclusive, 1);
        f.dialogs.queueChoice({"数学"});
        window.chooseInvigilatorMenuItem(1, InvigilatorGrid::SubjectLimit, 1);
        // Emptying a name drops that teacher from the saved list, so three rows come back.
        window.setInvigilatorName(3, QString());

        // With every tab valid, saveAndClose accepts the window without showing any message and
        // marks the session modified.
        window.saveAndClose();
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_TRUE(f.dialogs.shownTexts().empty());
        EXPECT_TRUE(f.session.modified());
    }

    // Built from the same session, so everything checked below was read back from the document.
    InvigilationWindow again(f.session, nullptr);
    EXPECT_FALSE(again.modified());
    EXPECT_EQ(text(again.roomTable(), 1, 3), QStringLiteral("实验室"));
    EXPECT_EQ(text(again.roomTable(), 0, 1), QStringLiteral("3 位"));
    ASSERT_EQ(again.planTree()->topLevelItemCount(), 2);
    // Rooms are stored as one comma-terminated list of names.
    EXPECT_EQ(again.plan().entries(),
              (std::vector<PlanEntry>{{kMorning, "语文", "7 年级", "第1考室,实验室,"},
                                      {kAfternoon, "数学", "", "第2考室,"}}));
    ASSERT_EQ(again.invigilatorTable()->rowCount(), 3);
    EXPECT_EQ(text(again.invigilatorTable(), 0, 1), QStringLiteral("3 次"));
    EXPECT_EQ(text(again.invigilatorTable(), 0, 6), QStringLiteral("李四,"));
    EXPECT_EQ(text(again.invigilatorTable(), 1, 4), QStringLiteral("数学,"));
}

// The first click on a day fills the date field. The calendar opens without a focus of its own,
// so that click moves the focus from the field into it: leaving the field used to hide the
// calendar before the click was through, and only a second opening took a day.
TEST(InvigilationWindow, TheFirstClickOnADayFillsTheDate) {
    WindowFixture f;
    InvigilationWindow window(f.session, nullptr);
    // Focus and popup behaviour only match a user's when the window is shown and active.
    window.show();
    window.tabs()->setCurrentIndex(1);
    QApplication::setActiveWindow(&window);
    QTest::mouseClick(window.dateEdit(), Qt::LeftButton);
    QCalendarWidget* calendar = window.calendar();
    ASSERT_TRUE(calendar->isVisible());
    ASSERT_TRUE(window.dateEdit()->hasFocus());
    // Starting on another day of the same month makes the later click the one that changes the
    // date.
    calendar->setSelectedDate(QDate(2024, 6, 3));

    // The day cell of the 20th (no day of the months around it shows that number).
    auto* days = calendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    QModelIndex twentieth;
    for (int r = 0; r < days->model()->rowCount() && !twentieth.isValid(); ++r) {
        for (int c = 0; c < days->model()->columnCount(); ++c) {
            const QModelIndex index = days->model()->index(r, c);
            // Row 0 of the view holds the weekday headers, so it is skipped.
            if (r > 0 && index.data().toString() == QStringLiteral("20")) {
                twentieth = index;
                break;
            }
        }
    }
    ASSERT_TRUE(twentieth.isValid());
    const QPoint at = days->visualRect(twentieth).center();
    // Press and release are sent separately so the test can check that the calendar is still open
    // between them.
    QTest::mousePress(days->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(calendar->isVisible()) << "the press on a day closed the calendar";
    if (calendar->isVisible()) { // a closed popup never sees the release
        QTest::mouseRelease(days->viewport(), Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(window.dateEdit()->text(), QStringLiteral("2024-06-20"));
    // Choosing a day closes the calendar.
    EXPECT_FALSE(calendar->isVisible());
}

// The ticks of tab 4 are kept with the file: saved, they come back when the file is opened in
// another run of the program.
TEST(InvigilationWindow, OptionTicksAreKeptWithTheFile) {
    using Option = tabwright::invigilation::ui::ArrangementTab::Option;
    // The inner scope destroys the window before saving, and the outer one destroys the first
    // session before a second session opens the same file.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path file =
        std::filesystem::path(folder.path().toStdString()) / "school.tz";
    const std::vector<Option> ticked{Option::SubjectAvoid, Option::GradeFirst,
                                     Option::AvoidSameRoom, Option::SubjectsInTable};
    {
        WindowFixture f;
        {
            InvigilationWindow window(f.session, nullptr);
            for (Option option : ticked) {
                window.arrangementTab()->optionBox(option)->setChecked(true);
            }
            // A tick marks the session modified at once, without the window being closed.
            EXPECT_TRUE(f.session.modified());
        }
        f.dialogs.queueFile(file.string());
        ASSERT_TRUE(f.session.save());
    }
    // The new fixture starts with no lines, so every tick checked below can only come from the
    // opened file.
    WindowFixture other(Lines{});
    ASSERT_EQ(other.session.openFile(file), tabwright::shell::OpenOutcome::Opened);
    InvigilationWindow again(other.session, nullptr);
    // Each listed option is checked both ways: ticked ones must be on and the rest off.
    for (Option option :
         {Option::SubjectFirst, Option::SubjectAvoid, Option::GradeFirst, Option::GradeAvoid,
          Option::SameRoom, Option::AvoidSameRoom, Option::UnexaminedGradesOff,
          Option::AvoidLessons, Option::SubjectsInTable, Option::SubjectsInDetails}) {
        const bool expected = std::find(ticked.begin(), ticked.end(), option) != ticked.end();
        EXPECT_EQ(again.arrangementTab()->optionBox(option)->isChecked(), expected)
            << static_cast<int>(option);
    }
}

// Yes to the close question saves, but a refused save keeps the window open with the cell
// selected; No closes without saving; deleting every exam is saved as no exam.
TEST(InvigilationWindow, CloseQuestionAndRefusedSave) {
    WindowFixture f;
    InvigilationWindow window(f.session, nullptr);
    window.show();
    // After the leading space is trimmed, this name repeats another teacher's, so any save is
    // refused.
    window.setInvigilatorName(2, QStringLiteral(" 张三"));
    // Snapshot used to prove that neither the refused nor the declined close writes the document.
    const Lines before = f.session.document().lines();

    // Yes to the save question leads to the duplicate-name message; the window stays open on tab 3
    // with row 2 current.
    f.dialogs.queueAnswer(common::Answer::Yes);
    window.reject();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(f.dialogs.shownTexts(),
              (Lines{"是否保存考室信息？", "教师姓名：张三 重复！请修改！"}));
    EXPECT_EQ(f.session.document().lines(), before);
    EXPECT_EQ(window.tabs()->currentIndex(), 2);
    EXPECT_EQ(window.invigilatorTable()->currentRow(), 2);

    // Cancel keeps the window open, and saveAndClose meets the same duplicate name and stays open
    // too.
    f.dialogs.queueAnswer(common::Answer::Cancel);
    window.reject();
    EXPECT_TRUE(window.isVisible());
    window.saveAndClose();
    EXPECT_TRUE(window.isVisible());
    // No closes without saving, and allAnswersUsed shows that each queued answer was asked for.
    f.dialogs.queueAnswer(common::Answer::No);
    window.reject();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(f.session.document().lines(), before);
    EXPECT_TRUE(f.dialogs.allAnswersUsed());

    // Plan lines hold the exam-time key, the subject, an optional grade and the rooms; the second
    // line has no grade field.
    Lines withPlan = school();
    withPlan.insert(withPlan.end(), {"kaoshixiangxi_begin", kMorning + "|语文|7 年级|A,|",
                                     kAfternoon + "|数学|A,|", "kaoshixiangxi_end"});
    WindowFixture g(withPlan);
    {
        InvigilationWindow planned(g.session, nullptr);
        ASSERT_EQ(planned.planTree()->topLevelItemCount(), 2);
        // Each deletion removes the current top-level node, so selecting index 0 twice deletes
        // both exam times.
        for (int k = 0; k < 2; ++k) {
            planned.planTree()->setCurrentItem(planned.planTree()->topLevelItem(0));
            planned.deleteNode();
        }
        EXPECT_EQ(planned.planTree()->topLevelItemCount(), 0);
        // Saving an empty plan must clear the stored one, so the reopened window shows no exam.
        ASSERT_TRUE(planned.save());
    }
    InvigilationWindow reopened(g.session, nullptr);
    EXPECT_EQ(reopened.planTree()->topLevelItemCount(), 0);
}

TEST(OccupiedPeriods, ShowsAndSetsThePeriodsOfAnExamTime) {
    WindowFixture f;
    const std::string third = "2024-06-21\n(08:00--10:00)";
    // A setting line is the exam time followed by day@first-last, with periods numbered across the
    // whole day and each field ending in '|'. Here one line is for a listed exam time and one for
    // a time that is not listed.
    Lines lines{kMorning + "|5@2-4|", "gone|1@1-1|"};
    OccupiedPeriodsDialog dialog(f.session, lines, {kMorning, kAfternoon, third}, nullptr);
    ASSERT_TRUE(dialog.prepared());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("考试时间占用设置"));
    // Construction brings lines in line with the exam times: the known setting is kept, the
    // unlisted time is dropped and each new time gets an empty setting.
    EXPECT_EQ(lines, (Lines{kMorning + "|5@2-4|", kAfternoon + "|", third + "|"}));
    ASSERT_EQ(dialog.examList()->count(), 3);
    // Until an exam time is checked, the day and part boxes are blank and the first-period box
    // shows 1.
    EXPECT_EQ(dialog.dayBox()->currentIndex(), -1);
    EXPECT_EQ(dialog.partBox()->currentIndex(), -1);
    EXPECT_EQ(dialog.firstEdit()->value(), 1);

    // Confirming with no exam time checked only shows a message.
    dialog.confirm();
    EXPECT_EQ(f.dialogs.shownTexts().back(), "您还没有选择相应的考试时间！");

    // Checking the first row loads its stored day 5 and periods 2 to 4; with four morning periods,
    // the spin boxes top out at 4.
    dialog.checkExamTime(0);
    EXPECT_EQ(dialog.dayBox()->currentText(), QStringLiteral("星期五"));
    EXPECT_EQ(dialog.partBox()->currentText(), QStringLiteral("上午"));
    EXPECT_EQ(dialog.firstEdit()->value(), 2);
    EXPECT_EQ(dialog.lastEdit()->value(), 4);
    EXPECT_EQ(dialog.firstEdit()->maximum(), 4);
    EXPECT_EQ(
        dialog.detail()->toPlainText(),
        QString::fromStdString("“" + kMorning + "”占用的课程时间是：星期五上午:第2节至第4节"));

    // Checking another row unchecks the first, and an unset time clears the boxes and the detail
    // text.
    dialog.checkExamTime(1);
    EXPECT_EQ(dialog.examList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.dayBox()->currentIndex(), -1);
    EXPECT_TRUE(dialog.detail()->toPlainText().isEmpty());
    // confirm checks in order: exam time, then day, then part.
    dialog.confirm();
    EXPECT_EQ(f.dialogs.shownTexts().back(), "您还没有选择相应的天数！");
    dialog.dayBox()->setCurrentIndex(1);
    dialog.confirm();
    EXPECT_EQ(f.dialogs.shownTexts().back(), "您还没有选择相应的时段!");
    dialog.partBox()->setCurrentIndex(1); // 下午: periods 5..7 of the day
    EXPECT_EQ(dialog.lastEdit()->maximum(), 3);
    // First and last are given reversed, as 3 and 1, and the range is stored as 5-7. Afternoon
    // periods 1 to 3 become day periods 5 to 7 by adding the four morning periods, and day index 1
    // becomes day 2.
    dialog.firstEdit()->setValue(3);
    dialog.lastEdit()->setValue(1);
    dialog.confirm();
    EXPECT_EQ(lines[1], kAfternoon + "|2@5-7|");
    EXPECT_EQ(
        dialog.detail()->toPlainText(),
        QString::fromStdString("“" + kAfternoon + "”占用的课程时间是：星期二下午:第1节至第3节"));
    // changed() reports that a setting was confirmed, and open() returns this value.
    EXPECT_TRUE(dialog.changed());

    // The third exam time is unset: Yes goes back to setting it, No closes.
    dialog.show();
    // Closing with an unset exam time asks first, and Yes keeps the dialog open so it can be set.
    f.dialogs.queueAnswer(common::Answer::Yes);
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(f.dialogs.shownTexts().back(), unsetWarning(third));
    f.dialogs.queueAnswer(common::Answer::No);
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

// With an empty document the timetable cannot be prepared, so open shows one message, returns
// false and leaves lines untouched.
TEST(OccupiedPeriods, NeedsATimetable) {
    WindowFixture f(Lines{});
    Lines lines;
    EXPECT_FALSE(OccupiedPeriodsDialog::open(f.session, lines, {kMorning}, nullptr));
    ASSERT_EQ(f.dialogs.shownTexts().size(), 1u);
    const std::string shown = f.dialogs.shownTexts()[0];
    // The expected text begins with a carriage return and may follow other text, so it is searched
    // for rather than compared whole.
    EXPECT_NE(
        shown.find("\r课表文件初始化失败或您没有打开课表文件，无法设置跨年级教师避开上课时间！"),
        std::string::npos);
    EXPECT_TRUE(lines.empty());
}
