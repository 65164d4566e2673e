#include "tabwright/views/timetable_check.h"

#include "tabwright/views/tests/view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tabwright;
using views::CheckItem;
using views::TimetableCheck;
using views::ViewMode;
using views::fixture::ViewFixture;

namespace {

// The view school with 语文 kept at the same pace in every class, a teacher and a venue with
// "尽量不排" positions, and a few more lessons: 张三 teaches 语文 at Monday 2 in 一班 (avoided),
// Monday 3 in 二班 and Tuesday 3 in 一班, so by Tuesday 三班 is two lessons behind; 李四 teaches
// the last morning and the first afternoon period on Monday.
struct CheckFixture : ViewFixture {
    CheckFixture() : ViewFixture(lines()) {
        auto& e = session.engine();
        e.putLine(0, 0, {2, 3}); // 一班 语文 Tuesday 3
        e.putLine(0, 1, {1, 5}); // 一班 数学 Monday 5 (last morning period)
        e.putLine(0, 1, {1, 6}); // 一班 数学 Monday 6 (first afternoon period)
    }
    static views::fixture::Lines lines() {
        views::fixture::Lines l = views::fixture::viewSchool();
        std::replace(l.begin(), l.end(), std::string("语文|自动|自动|是|不是|正常|无所谓||"),
                     std::string("语文|自动|自动|是|不是|正常|进度一致||"));
        l.insert(l.end(), {"teacherlimit@张三_begin", "尽量不排:1.2|", "teacherlimit@张三_end",
                           "groundlimit@音乐室_begin", "尽量不排:3.2|", "groundlimit@音乐室_end"});
        return l;
    }
};

} // namespace

// Every item on one small timetable: its overall text exactly, the popup of the overall row and
// where it leads.
TEST(TimetableCheck, EveryItemsOverallTextAndPopup) {
    CheckFixture f;
    const struct {
        CheckItem item;
        const char* field;
        const char* answer; // the input box's answer, when the item asks
        const char* overall;
        const char* popup;
    } cases[] = {
        {CheckItem::ClassUnplaced, "", nullptr,
         "      <一班>班未排课程：\n 早自习: 语文 1节; \n 上下午: 语文 3节; 数学 2节; 英语 1节; \n"
         "      <二班>班未排课程：\n 上下午: 语文 4节; 英语 1节; \n"
         "      <三班>班未排课程：\n 上下午: 语文 3节; \n",
         "进入<一班>班调整完未排课程"},
        {CheckItem::TeacherUnplaced, "", nullptr,
         "      <张三>教师未排课程：\n"
         "一班早自习:语文1节; 班上下午:语文 3节; 二班上下午:语文 4节; 三班上下午:语文 3节; \n"
         "      <李四>教师未排课程：\n一班上下午:数学 2节; \n"
         "      <赵六>教师未排课程：\n"
         "一班上下午:数学 2节; 一班上下午:英语 1节; 二班上下午:英语 1节; \n",
         "查看<张三>教师课程表"},
        {CheckItem::Uneven, "", "2",
         "      <张三>教师课程不均匀情况：\n该教师每天平均课时为： 2.8 节\n"
         "该教师在 星期三 安排了 0 节课\n该教师在 星期四 安排了 0 节课\n"
         "该教师在 星期五 安排了 0 节课\n"
         "      <李四>教师课程不均匀情况：\n该教师每天平均课时为： 1 节\n"
         "该教师在 星期一 安排了 3 节课\n",
         "查看<张三>教师课程表"},
        {CheckItem::Progress, "", nullptr,
         "<张三>教师任课进度不一致情况：\n"
         "到 星期二 为止，<一班>班安排了 2节 语文 课，而<三班>班，仅安排了 0 节 语文 课！\n",
         "查看<张三>教师课程表"},
        {CheckItem::EarlyPeriod, "1", "3", "所有教师在该位置课时数均正常！\n", ""},
        {CheckItem::MorningPeriod, "2", "2", "<张三>：\n该教师在上午第：2 节，安排了 2 节课程\n",
         "查看<张三>教师课程表"},
        {CheckItem::AfternoonPeriod, "1", "1", "<李四>：\n该教师在下午第：1 节，安排了 1 节课程\n",
         "查看<李四>教师课程表"},
        {CheckItem::EveningPeriod, "1", "3", "所有教师在该位置课时数均正常！\n", ""},
        {CheckItem::MorningLoad, "3", nullptr,
         "<张三>教师上午任课数：\n该教师在上午安排了 3 节课程\n", "查看<张三>教师课程表"},
        {CheckItem::AfternoonLoad, "1", nullptr,
         "<李四>教师下午任课数：\n该教师在下午安排了 1 节课程\n", "查看<李四>教师课程表"},
        {CheckItem::Noon, "", nullptr, "<李四>连排情况：\n该教师在 星期一 上午末节、首节连排！\n",
         "查看<李四>教师课程表"},
        {CheckItem::TeacherAvoid, "", nullptr,
         "<张三>教师，其 尽量不排 的位置安排了如下课程：\n"
         "该教师在 星期一 上午第1节,一班 班，安排了 语文 课程\n",
         "查看<张三>教师课程表"},
        {CheckItem::VenueAvoid, "", nullptr,
         "<音乐室>场地，其 尽量不排 的位置安排了如下课程：\n"
         "该场地在 星期三 上午第1节,安排了 二班 班的音乐 课程\n",
         "查看<音乐室>场地使用情况表"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(views::checkItemInfo(c.item).caption);
        if (c.answer) {
            f.dialogs.queueText(std::string(c.answer));
        }
        TimetableCheck check;
        ASSERT_TRUE(check.run(f.session.engine(), c.item, c.field, f.dialogs));
        EXPECT_EQ(check.overallText(), c.overall);
        EXPECT_EQ(check.listItems().front(), "整体情况");
        EXPECT_EQ(check.popupCaption(0), c.popup);
    }
}

// The object rows: one object alone (with the headings that change when alone), the overall row
// opening the first object, and an object listed twice showing its first group both times.
TEST(TimetableCheck, ObjectRowsAndWhereThePopupLeads) {
    CheckFixture f;
    TimetableCheck check;
    ASSERT_TRUE(check.run(f.session.engine(), CheckItem::Progress, "", f.dialogs));
    EXPECT_EQ(check.text(1), "<张三>教师进度不一致情况：\n"
                             "到 星期二 为止，<一班>班安排了 2节 语文 课，而<三班>班，仅安排了 0 "
                             "节 语文 课！\n");
    ASSERT_TRUE(check.run(f.session.engine(), CheckItem::Noon, "", f.dialogs));
    EXPECT_EQ(check.text(1), "<李四>教师连排情况：\n该教师在 星期一 上午末节、首节连排！\n");

    ASSERT_TRUE(check.run(f.session.engine(), CheckItem::ClassUnplaced, "", f.dialogs));
    EXPECT_EQ(check.listItems(), (std::vector<std::string>{"整体情况", "一班", "二班", "三班"}));
    EXPECT_EQ(check.target(0), std::make_pair(ViewMode::Class, std::string("一班")));
    EXPECT_EQ(check.target(2), std::make_pair(ViewMode::Class, std::string("二班")));
    EXPECT_EQ(check.popupCaption(3), "进入<三班>班调整完未排课程");
    EXPECT_EQ(check.text(3), "      <三班>班未排课程：\n 上下午: 语文 3节; \n");

    // 张三 twice in the load table, the second time with his 一班 语文 only (2 morning lessons).
    auto& loads = f.session.engine().teacherloadtable;
    const auto zhang = std::find_if(loads.begin(), loads.end(),
                                    [](const auto& load) { return load.name == "张三"; });
    ASSERT_NE(zhang, loads.end());
    auto copy = *zhang;
    copy.assignments.resize(1);
    loads.push_back(copy);
    ASSERT_TRUE(check.run(f.session.engine(), CheckItem::MorningLoad, "2", f.dialogs));
    const std::string first = "<张三>教师上午任课数：\n该教师在上午安排了 3 节课程\n";
    EXPECT_EQ(std::count(check.listItems().begin(), check.listItems().end(), "张三"), 2);
    EXPECT_EQ(check.text(static_cast<int>(check.listItems().size()) - 1), first);
    const std::string overall = check.overallText();
    EXPECT_EQ(overall.find(first), 0u) << overall;
    EXPECT_NE(overall.find(first, first.size()), std::string::npos)
        << "the second 张三 shows the first group again\n"
        << overall;
}

// A period outside its part of the day, 0 or empty is refused before anything runs or is asked;
// a cancelled threshold runs nothing.
TEST(TimetableCheck, PeriodFieldsAndThresholdAnswers) {
    CheckFixture f;
    TimetableCheck check;
    for (const char* field : {"5", "0", ""}) {
        EXPECT_FALSE(check.run(f.session.engine(), CheckItem::MorningPeriod, field, f.dialogs));
        EXPECT_EQ(f.dialogs.shownTexts().back(), "输入错误！上午仅有 4 节课！");
        EXPECT_TRUE(check.listItems().empty());
    }
    EXPECT_FALSE(check.run(f.session.engine(), CheckItem::EveningPeriod, "2", f.dialogs));
    EXPECT_EQ(f.dialogs.shownTexts().back(), "输入错误！晚自习仅有 1 节课！");

    f.dialogs.queueText(std::nullopt);
    EXPECT_FALSE(check.run(f.session.engine(), CheckItem::Uneven, "", f.dialogs));
    EXPECT_TRUE(check.listItems().empty());

    // Spaces around the digits are no matter.
    f.dialogs.queueText(std::string(" 2 "));
    ASSERT_TRUE(check.run(f.session.engine(), CheckItem::MorningPeriod, " 2", f.dialogs));
    EXPECT_EQ(check.listItems(), (std::vector<std::string>{"整体情况", "张三"}));
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

// A field or an answer that is no number is refused with the input error, nothing run and no
// further box asked: before, an answer without digits was read as -1 and listed every teacher.
TEST(TimetableCheck, NonNumbersAreRefused) {
    CheckFixture f;
    TimetableCheck check;
    const char* const notANumber = "输入错误！请输入阿拉伯数字！";
    const struct {
        CheckItem item;
        const char* field;
        const char* answer; // nullptr: the field is refused before any box is asked
    } cases[] = {
        {CheckItem::MorningPeriod, "abc", nullptr},
        {CheckItem::MorningPeriod, "1abc", nullptr},
        {CheckItem::MorningPeriod, "1", "abc"},
        {CheckItem::MorningPeriod, "1", "很多"},
        {CheckItem::MorningPeriod, "1", "3节"},
        {CheckItem::MorningPeriod, "1", ""},
        {CheckItem::AfternoonPeriod, "1", "-1"},
        {CheckItem::Uneven, "", "abc"},
        {CheckItem::Uneven, "", "2.5"},
        {CheckItem::MorningLoad, "abc", nullptr},
        {CheckItem::MorningLoad, "", nullptr},
        {CheckItem::AfternoonLoad, "x3", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " / " + (c.answer ? c.answer : "-"));
        check.clear();
        const std::size_t shown = f.dialogs.shownTexts().size();
        if (c.answer) {
            f.dialogs.queueText(std::string(c.answer));
        }
        EXPECT_FALSE(check.run(f.session.engine(), c.item, c.field, f.dialogs));
        ASSERT_EQ(f.dialogs.shownTexts().size(), shown + 1);
        EXPECT_EQ(f.dialogs.shownTexts().back(), notANumber);
        EXPECT_TRUE(check.listItems().empty());
        EXPECT_TRUE(f.dialogs.allAnswersUsed());
    }
}

TEST(TimetableCheck, TheWeekDecidesWhichPeriodItemsCanBeChosen) {
    document::Week week;
    week.earlycount = 0;
    week.afternooncount = 3;
    week.eveningcount = 0;
    EXPECT_FALSE(views::checkItemEnabled(CheckItem::EarlyPeriod, week));
    EXPECT_TRUE(views::checkItemEnabled(CheckItem::AfternoonPeriod, week));
    EXPECT_FALSE(views::checkItemEnabled(CheckItem::EveningPeriod, week));
    EXPECT_TRUE(views::checkItemEnabled(CheckItem::MorningPeriod, week));
    EXPECT_EQ(views::checkItems().size(), 13u);
}

// An empty timetable: every check but the two unplaced ones finds nothing, says so and opens
// nothing.
TEST(TimetableCheck, NothingFoundTexts) {
    CheckFixture f;
    auto& e = f.session.engine();
    for (int c = 0; c < static_cast<int>(e.classtable.size()); ++c) {
        e.clearClass(c);
    }
    for (const views::CheckItemInfo& info : views::checkItems()) {
        if (info.item == CheckItem::ClassUnplaced || info.item == CheckItem::TeacherUnplaced) {
            continue;
        }
        SCOPED_TRACE(info.caption);
        if (info.item == CheckItem::Uneven) {
            f.dialogs.queueText(std::string("99"));
        } else if (info.hasField && info.captionAfter == "节次任课过多检查") {
            f.dialogs.queueText(std::string("1"));
        }
        TimetableCheck check;
        ASSERT_TRUE(check.run(e, info.item, "1", f.dialogs));
        EXPECT_EQ(check.overallText(), info.nothingFound + "\n");
        EXPECT_EQ(check.popupCaption(0), "");
        EXPECT_EQ(check.target(0), std::nullopt);
    }
}

// Every lesson placed, but the last run relaxed a wish: nothing found, and the wish after it.
TEST(TimetableCheck, RelaxedWishesAloneAreNoFinding) {
    ViewFixture f({"weekcount_begin", "5|0|4|0|0|", "weekcount_end", "course_begin",
                   "语文|自动|自动|是|不是|正常|无所谓||", "course_end", "teacher_begin", "张三|",
                   "teacher_end", "classname_begin", "一班|", "classname_end",
                   "classplan@一班_begin", views::fixture::planLine("语文", "张三", "1节"),
                   "classplan@一班_end"});
    auto& e = f.session.engine();
    e.putLine(0, 0, {1, 1});
    e.relaxedWishes = {"一班 语文 放在了尽量不排的 星期一第1节"};
    TimetableCheck check;
    ASSERT_TRUE(check.run(e, CheckItem::ClassUnplaced, "", f.dialogs));
    EXPECT_EQ(check.overallText(), "全校所有课程已排完！\n      放宽的'尽量'条件：\n"
                                   "一班 语文 放在了尽量不排的 星期一第1节\n");
    EXPECT_EQ(check.popupCaption(0), "");
}
