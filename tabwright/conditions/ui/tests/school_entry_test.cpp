// A school entered from nothing through the four condition windows, scheduled with the full
// command, saved and opened again.

#include "tabwright/conditions/ui/course_dialog.h"
#include "tabwright/conditions/ui/entity_dialog.h"
#include "tabwright/conditions/ui/plan_dialog.h"
#include "tabwright/conditions/ui/week_dialog.h"

#include "common/fields.h"
#include "common/progress.h"
#include "common/random_source.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/engine/reports/anomaly_reports.h"
#include "tabwright/engine/scheduler/commands.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "tabwright/conditions/ui/tests/demo_session.h"

#include <filesystem>
#include <set>

namespace conditions = tabwright::conditions;
namespace engine = tabwright::engine;
using conditions::EntityKind;
using conditions::ui::CourseDialog;
using conditions::ui::EntityDialog;
using conditions::ui::PlanDialog;
using conditions::ui::WeekDialog;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace document = tabwright::document;

namespace {

// This matches on the caption shown in the menu, which can differ from the stored value.
// ADD_FAILURE fails the test without leaving it, and -1 is then handed to chooseMenuItem.
template <class Items> int itemIndex(const Items& items, std::string_view caption) {
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].caption == caption) {
            return static_cast<int>(k);
        }
    }
    ADD_FAILURE() << "no menu item " << caption;
    return -1;
}

// Types the names into the name column from row on as a user would: each name is typed into
// the cell's editor and Enter moves on, appending a row after the last.
void typeNames(QTableWidget* grid, int row, const QStringList& names) {
    for (const QString& name : names) {
        grid->setFocus();
        grid->setCurrentCell(row, 0);
        grid->editItem(grid->item(row, 0));
        // The delegate's editor is found through indexWidget at the current index. If it is not a
        // QLineEdit, the assert stops only this helper.
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
        ASSERT_NE(editor, nullptr) << row;
        editor->insert(name); // Chinese text arrives through the input method, not as keys
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the editor commits and closes queued
        ++row;
    }
}

// One plan row: the weekly text must equal a stored value in planColumnMenu, because it is matched
// by value below.
struct Lesson {
    const char* course;
    const char* teacher;
    const char* weekly;
};

} // namespace

TEST(SchoolEntry, ASchoolEnteredThroughTheFourWindowsIsScheduledAndSurvivesSaving) {
    conditions::ui::testing::EmptySession empty("tw_school_entry_");
    // The binding takes EmptySession's members in declaration order: the scripted dialogs, the
    // progress, then the session.
    auto& [dialogs, progress, session] = empty;
    const fs::path folder = conditions::ui::testing::testFolder("tw_school_entry_");
    fs::remove_all(folder);
    fs::create_directories(folder);
    ASSERT_TRUE(session.document().lines().empty());

    // Step 1: five days of four morning and two afternoon periods.
    {
        WeekDialog week(session, dialogs, nullptr);
        week.schoolType(1)->setChecked(true);
        week.box(2)->setValue(4);
        week.box(3)->setValue(2);
        week.confirm();
        EXPECT_EQ(week.result(), QDialog::Accepted);
    }

    // Step 2: four courses typed in; mathematics as early as may be, PE no main subject.
    {
        CourseDialog courses(session, dialogs, nullptr);
        courses.show();
        typeNames(courses.grid(), 0, {"语文", "数学", "英语", "体育"});
        // Timing is chosen by caption, and the stored value is shorter than the caption, as the
        // course section check below shows.
        courses.chooseMenuItem(
            1, conditions::TimingColumn,
            itemIndex(conditions::courseColumnMenu(conditions::TimingColumn), "尽量安排早些"));
        const auto& main = conditions::courseColumnMenu(conditions::MainSubjectColumn);
        // Row 3 is PE. Only its main-subject field changes, to the stored value 不是.
        courses.chooseMenuItem(3, conditions::MainSubjectColumn, itemIndex(main, "不是（默认值）"));
        courses.save();
        EXPECT_EQ(courses.result(), QDialog::Accepted);
    }

    // Step 3: two classes of grade 7, four teachers (Chinese and mathematics must not both teach
    // at the same time on Monday), a playground for two classes at once.
    {
        EntityDialog entities(session, dialogs, nullptr);
        entities.show();
        typeNames(entities.grid(EntityKind::Classes), 0, {"初一1班", "初一2班"});
        const auto& grades =
            conditions::entityColumnMenu(EntityKind::Classes, conditions::ClassGradeColumn);
        for (int row = 0; row < 2; ++row) {
            // The grade caption has two spaces but is stored with one.
            entities.chooseMenuItem(EntityKind::Classes, row, conditions::ClassGradeColumn,
                                    itemIndex(grades, "7  年级"));
        }
        entities.tabs()->setCurrentIndex(1);
        typeNames(entities.grid(EntityKind::Teachers), 0, {"张老师", "李老师", "王老师", "赵老师"});
        // The asker takes the place of the exclusion window and returns six Monday periods with
        // AllMutual. That is why both teachers later list each other with the same positions.
        entities.setPositionsAsker(
            [](const std::string&, const document::Week& week, const Lines&) {
                EXPECT_EQ(week, (document::Week{5, 0, 4, 2, 0}));
                return conditions::ui::ExclusionChoice{{"1.1", "1.2", "1.3", "1.4", "1.5", "1.6"},
                                                       conditions::ExclusivePropagation::AllMutual};
            });
        // This queued choice answers the teacher chooser that the exclusive-teachers menu item
        // opens.
        dialogs.queueChoice({"李老师"});
        entities.chooseMenuItem(
            EntityKind::Teachers, 0, conditions::ExclusiveTeachersColumn,
            itemIndex(conditions::entityColumnMenu(EntityKind::Teachers,
                                                   conditions::ExclusiveTeachersColumn),
                      "选择互斥教师"));
        entities.tabs()->setCurrentIndex(2);
        typeNames(entities.grid(EntityKind::Venues), 0, {"操场"});
        // The capacity caption is stored as "2个班", the value the venue check below expects.
        entities.chooseMenuItem(EntityKind::Venues, 0, conditions::VenueCapacityColumn,
                                itemIndex(conditions::entityColumnMenu(
                                              EntityKind::Venues, conditions::VenueCapacityColumn),
                                          "可容纳 2个班同时上课"));
        entities.save();
        EXPECT_EQ(entities.result(), QDialog::Accepted);
    }

    // Step 4: each class's plan, PE taught to both classes together on the playground.
    const Lesson lessons[] = {{"语文", "张老师", "6节"},
                              {"数学", "李老师", "6节"},
                              {"英语", "王老师", "5节"},
                              {"体育", "赵老师", "2节"}};
    // chooseClass picks the class the plan window opens on.
    dialogs.queueChoice({"初一1班"});
    const auto first = PlanDialog::chooseClass(session, dialogs);
    ASSERT_EQ(first, std::optional<std::string>("初一1班"));
    {
        PlanDialog plans(session, dialogs, *first, nullptr);
        plans.show();
        // The first pass fills 初一1班 with 初一2班 as its combined class, and next then moves to 初一2班.
        // The second pass fills 初一2班 with 初一1班 as its combined class before ok.
        for (const char* other : {"初一2班", "初一1班"}) {
            for (int row = 0; row < 4; ++row) {
                const Lesson& lesson = lessons[row];
                // Enter on the previous row adds the row that this lesson is entered into, as in
                // the plan dialog test.
                if (row > 0) {
                    plans.grid()->setFocus();
                    plans.grid()->setCurrentCell(row - 1, 0);
                    QTest::keyClick(plans.grid(), Qt::Key_Return);
                }
                dialogs.queueChoice({lesson.course});
                // Each queued choice answers the chooser opened by a click on the course or
                // teacher cell.
                plans.cellClicked(row, conditions::PlanCourse);
                dialogs.queueChoice({lesson.teacher});
                plans.cellClicked(row, conditions::PlanTeacher);
                const auto& weekly = conditions::planColumnMenu(conditions::PlanWeekly);
                for (std::size_t k = 0; k < weekly.size(); ++k) {
                    if (weekly[k].value == lesson.weekly) {
                        plans.chooseMenuItem(row, conditions::PlanWeekly, static_cast<int>(k));
                    }
                }
            }
            const auto& doubles = conditions::planColumnMenu(conditions::PlanDoubleCount);
            // Mathematics, row 1, gets one double lesson a week.
            plans.chooseMenuItem(1, conditions::PlanDoubleCount,
                                 itemIndex(doubles, "一周内 1次连课"));
            dialogs.queueChoice({"操场"});
            // PE's venue comes from the other-venue chooser, which uses the queued "操场". The
            // combined class then uses the queued other class.
            plans.chooseMenuItem(
                3, conditions::PlanVenue,
                itemIndex(conditions::planColumnMenu(conditions::PlanVenue), "选择其它场地"));
            dialogs.queueChoice({other});
            plans.chooseMenuItem(
                3, conditions::PlanCombined,
                itemIndex(conditions::planColumnMenu(conditions::PlanCombined), "选择合班课班级"));
            if (std::string(other) == "初一2班") {
                // Moving on saves the class being left, so both plans are stored before ok.
                plans.findChild<QPushButton*>(QStringLiteral("next"))->click();
                ASSERT_EQ(plans.table().className(), "初一2班");
            }
        }
        plans.findChild<QPushButton*>(QStringLiteral("ok"))->click();
        EXPECT_EQ(plans.result(), QDialog::Accepted);
    }

    // A teaching group entered by hand, then the school-wide groups made from the plans.
    {
        EntityDialog entities(session, dialogs, nullptr);
        entities.tabs()->setCurrentIndex(3);
        entities.groupNameEdit()->setText(QStringLiteral("语文组"));
        // The hand-made group gets its member from the queued choice. generateGroups(false) then
        // adds one group per remaining course teacher, after the entered one.
        entities.enterGroup();
        dialogs.queueChoice({"张老师"});
        entities.chooseMembers();
        entities.generateGroups(false);
        entities.reject(); // the grids were not changed: nothing to ask
    }
    const auto sectionOf = [&](std::string_view name) {
        return session.document().sectionLines(tabwright::document::singletonSection(name));
    };
    namespace section = tabwright::document::section;
    EXPECT_EQ(sectionOf(section::week), Lines{"5|0|4|2|0|"});
    EXPECT_EQ(
        sectionOf(section::course),
        (Lines{"语文|自动|自动|是|不是|正常|无所谓||", "数学|自动|尽量早些|是|不是|正常|无所谓||",
               "英语|自动|自动|是|不是|正常|无所谓||", "体育|自动|自动|不是|不是|正常|无所谓||"}));
    EXPECT_EQ(sectionOf(section::className),
              (Lines{"初一1班|正常|7 年级|", "初一2班|正常|7 年级|"}));
    EXPECT_EQ(sectionOf(section::venue), Lines{"操场|正常|2个班|"});
    EXPECT_EQ(sectionOf(section::teachingGroup),
              (Lines{"语文组|张老师,|", "数学组|李老师,|", "英语组|王老师,|", "体育组|赵老师,|"}));
    const Lines teachers = sectionOf(section::teacher);
    ASSERT_EQ(teachers.size(), 4U);
    // Field 8 holds the exclusive teachers and then the positions. Teacher 0 names 李老师 and teacher
    // 1 names 张老师, so AllMutual stored the exclusion in both directions.
    EXPECT_EQ(common::field(teachers[0], '|', 8), "李老师,:1.1,1.2,1.3,1.4,1.5,1.6,");
    EXPECT_EQ(common::field(teachers[1], '|', 8), "张老师,:1.1,1.2,1.3,1.4,1.5,1.6,");
    const Lines plan = session.document().sectionLines(
        tabwright::document::entitySection(tabwright::document::prefix::classPlan, "初一2班"));
    ASSERT_EQ(plan.size(), 4U);
    // The PE line carries the venue in its fourth field.
    EXPECT_EQ(plan[3].rfind("体育|赵老师|2节|操场|", 0), 0U) << plan[3];

    // The full run places every lesson.
    common::RandomSource random(7);
    // Seed 7 and default run options.
    engine::SchedulingCommands commands(session.engine(), session.document(), dialogs, progress,
                                        random, {});
    commands.N22Click();
    session.setModified(true);
    ASSERT_EQ(session.engine().classtable.size(), 2U);
    for (int c = 0; c < 2; ++c) {
        // Missing lessons are summed over the early, regular and evening lists, and must come to
        // zero for each class.
        const engine::ClassMissing missing = engine::missingLessons(session.engine(), c);
        double total = 0;
        for (const auto* part : {&missing.early, &missing.regular, &missing.evening}) {
            for (const engine::MissingLessons& m : *part) {
                total += m.missing;
            }
        }
        EXPECT_EQ(total, 0) << c;
        int occupied = 0;
        for (int d = 1; d <= 5; ++d) {
            for (int p = 1; p <= 6; ++p) {
                occupied += session.engine().cell(c, {d, p})->occupied() ? 1 : 0;
            }
        }
        // The weekly counts 6 + 6 + 5 + 2 = 19 must fill exactly 19 of the 30 slots (5 days × 6
        // periods).
        EXPECT_EQ(occupied, 6 + 6 + 5 + 2) << c;
    }

    // The engine took the exclusion, and Chinese and mathematics never share a Monday period.
    const auto& teacherTable = session.engine().teachertable;
    ASSERT_FALSE(teacherTable.empty());
    // The first teacher row in the engine carries the exclusion as one teacher name and a position
    // list.
    EXPECT_EQ(teacherTable[0].exclusiveTeachers, Lines{"李老师"});
    EXPECT_EQ(teacherTable[0].exclusivePeriods, "1.1,1.2,1.3,1.4,1.5,1.6,");
    // Over Monday's six periods, the two excluded teachers must never both appear in the same slot
    // across the two classes.
    for (int p = 1; p <= 6; ++p) {
        std::set<std::string> teaching;
        for (int c = 0; c < 2; ++c) {
            teaching.insert(session.engine().cell(c, {1, p})->teacher);
        }
        EXPECT_FALSE(teaching.count("张老师") && teaching.count("李老师")) << p;
    }

    // Saved under a name the save dialog gives, and opened again: the same document and
    // timetable.
    dialogs.queueFile((folder / "school.tz").string());
    ASSERT_TRUE(session.save());
    const auto timetable = engine::timetableToWrite(session.engine());
    ASSERT_TRUE(timetable && !timetable->empty());
    // A separate session with its own ini path opens the saved file. It must give the same
    // document lines and the same timetable.
    tabwright::shell::Session reopened(dialogs, progress, folder / "path2.ini");
    ASSERT_EQ(reopened.openFile(folder / "school.tz"), tabwright::shell::OpenOutcome::Opened);
    EXPECT_EQ(reopened.document().lines(), session.document().lines());
    EXPECT_EQ(engine::timetableToWrite(reopened.engine()), timetable);
    EXPECT_TRUE(dialogs.allAnswersUsed());
    // No message was shown at any point in the whole entry, run and save.
    EXPECT_EQ(dialogs.shownTexts(), Lines{});
}
