// "abc" typed into every number field of the check, free-teacher, statistics and condition
// windows: a field that takes digits only stays without it; a number asked in an input box is
// refused with its message and nothing changes. (The courses, plan, hour allocation and position
// windows hold their counts in cells filled from menus: nothing there is typed.)

#include "tabwright/conditions/entity_tables.h"
#include "tabwright/conditions/ui/entity_dialog.h"
#include "tabwright/conditions/ui/linked_courses_dialog.h"
#include "tabwright/conditions/ui/week_dialog.h"
#include "tabwright/document/markers.h"
#include "tabwright/views/tests/view_fixture.h"
#include "tabwright/views/ui/check_window.h"
#include "tabwright/views/ui/free_teacher_window.h"
#include "tabwright/views/ui/teaching_load_window.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tabwright;
using views::CheckItem;
using views::fixture::ViewFixture;
using Lines = std::vector<std::string>;

namespace {

const QString kLetters = QStringLiteral("abc");

// Types the letters into a spin box: its value and text stay.
void typeIntoSpinBox(QSpinBox* box, const std::string& what) {
    SCOPED_TRACE(what);
    const int value = box->value();
    const QString text = box->text();
    QTest::keyClicks(box, kLetters);
    EXPECT_EQ(box->value(), value);
    EXPECT_EQ(box->text(), text);
}

int menuIndex(conditions::EntityKind kind, int column, const std::string& caption) {
    const auto& menu = conditions::entityColumnMenu(kind, column);
    const auto it = std::find_if(menu.begin(), menu.end(),
                                 [&](const auto& item) { return item.caption == caption; });
    return it == menu.end() ? -1 : static_cast<int>(it - menu.begin());
}

} // namespace

TEST(NumberFields, CheckWindowFieldsAndThresholds) {
    ViewFixture f;
    views::ui::ViewWindowState state;
    views::ui::CheckWindow window(f.session, state, nullptr);
    int fields = 0;
    for (const views::CheckItemInfo& info : views::checkItems()) {
        if (!info.hasField) {
            continue;
        }
        ++fields;
        QLineEdit* field = window.field(info.item);
        const QString before = field->text();
        QTest::keyClicks(field, kLetters);
        EXPECT_EQ(field->text(), before) << info.caption;
    }
    EXPECT_EQ(fields, 6);

    // The thresholds asked at the start: "abc" is refused and nothing is listed.
    const char* const refusal = "输入错误！请输入阿拉伯数字！";
    for (CheckItem item : {CheckItem::Uneven, CheckItem::MorningPeriod}) {
        window.chooseItem(item);
        f.dialogs.queueText(std::string("abc"));
        window.startCheck();
        EXPECT_EQ(f.dialogs.shownTexts().back(), refusal);
        EXPECT_EQ(window.objects()->count(), 0);
    }
    // A field emptied is no number either.
    window.chooseItem(CheckItem::AfternoonLoad);
    window.field(CheckItem::AfternoonLoad)->clear();
    window.startCheck();
    EXPECT_EQ(f.dialogs.shownTexts().back(), refusal);
    EXPECT_EQ(window.objects()->count(), 0);
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

TEST(NumberFields, FreeTeacherAndTeachingLoadPeriods) {
    ViewFixture f;
    views::FreeTeacherState state;
    views::ui::FreeTeacherWindow free(f.session, state, nullptr);
    ASSERT_TRUE(free.start());
    for (views::FreePart part : views::kFreeParts) {
        typeIntoSpinBox(free.fromField(part), "free from");
        typeIntoSpinBox(free.toField(part), "free to");
    }

    views::ui::TeachingLoadWindow load(f.session, nullptr);
    typeIntoSpinBox(load.fromPeriod(), "load from");
    typeIntoSpinBox(load.toPeriod(), "load to");
    EXPECT_TRUE(f.dialogs.shown().empty());
}

TEST(NumberFields, ConditionWindows) {
    ViewFixture f;
    const Lines before = f.session.document().lines();

    // The week: five boxes changed with the arrows only.
    {
        conditions::ui::WeekDialog week(f.session, f.dialogs, nullptr);
        for (int k = 0; k < 5; ++k) {
            typeIntoSpinBox(week.box(k), "week box " + std::to_string(k));
        }
    }

    // The teachers' day maxima and morning days set by subject: the number asked is refused.
    {
        using conditions::EntityKind;
        conditions::ui::EntityDialog entities(f.session, f.dialogs, nullptr);
        const conditions::EntityGrid& teachers = entities.tables().grid(EntityKind::Teachers);
        const auto rows = teachers.rows();
        const struct {
            int column;
            const char* caption;
        } bySubject[] = {{conditions::DailyMaximumColumn, "按科目设置最多课时数"},
                         {conditions::MorningMaximumColumn, "按科目设置最多课时数"},
                         {conditions::MorningDaysColumn, "按任教科目设置"}};
        for (const auto& c : bySubject) {
            const int index = menuIndex(EntityKind::Teachers, c.column, c.caption);
            ASSERT_GE(index, 0) << c.caption;
            f.dialogs.queueChoice({"语文"});
            f.dialogs.queueText(std::string("abc"));
            entities.chooseMenuItem(EntityKind::Teachers, 0, c.column, index);
            EXPECT_EQ(f.dialogs.shownTexts().back(), "您没有输入正确的阿拉伯数字，设置没有成功！");
        }
        EXPECT_TRUE(std::equal(rows.begin(), rows.end(), teachers.rows().begin()));
    }
    EXPECT_EQ(f.session.document().lines(), before);

    // Linked courses: the group's periods and its double lessons.
    conditions::ui::LinkedCoursesDialog linked(f.session, nullptr);
    linked.nameEdit()->setText(QStringLiteral("选修"));
    linked.addGroup();
    f.dialogs.queueChoice({"一班", "二班"});
    linked.chooseClasses();
    f.dialogs.queueChoice({"数学"}); // 李四, 5 periods
    f.dialogs.queueChoice({"语文"}); // 张三, 5 periods
    linked.chooseCoursesByClass();
    const auto members = [&] {
        return f.session.document().sectionLines(document::entitySection("guanlianplan@", "选修"));
    };
    Lines entered = members();
    ASSERT_EQ(entered.size(), 2U);
    f.dialogs.queueText(std::string("abc"));
    linked.setPeriods();
    EXPECT_EQ(f.dialogs.shownTexts().back(), "输入了非法数字，没有设置成功！");
    EXPECT_EQ(members(), entered);
    // Double lessons are asked only of a group of two periods or more.
    f.dialogs.queueText(std::string("2"));
    linked.setPeriods();
    entered = members();
    f.dialogs.queueText(std::string("abc"));
    linked.setDoubles();
    EXPECT_EQ(f.dialogs.shownTexts().back(), "输入了非法数字，没有设置成功！");
    EXPECT_EQ(members(), entered);
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}
