/*
 * Drives HourAllocation, the editor of per-day period amounts for groups of classes, through a
 * Session whose document is replaced by a small school. Each test opens the allocation over the
 * session, selects a group, sets cells through the amount and half-day menus by their stored
 * values, then confirms or answers a save question. The document changes only on confirm, on a Yes
 * to that question, or when a group's classes are chosen or it is deleted. The written
 * keshifenpei@ section is checked against the quotas the engine reads after initialising, and
 * keshifenpeizhu against the group lines it should hold.
 */
#include "tabwright/conditions/hour_allocation.h"

#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/markers.h"
#include "tabwright/shell/session.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tabwright::conditions;
using common::Answer;
using common::testing::RecordingProgress;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;
using Lines = std::vector<std::string>;

namespace {

// 一班 and 二班 have different plans; 组一 holds both with 一班 first, 组二 has no classes yet but
// an allocation section of its own.
Lines school() {
    // Five days with four morning and three afternoon periods; the third group line repeats 组一,
    // and the earlier line of that name decides its classes.
    return {"weekcount_begin",
            "5|0|4|3|0|",
            "weekcount_end",
            "course_begin",
            "语文|自动|自动|是|不是|正常|无所谓||",
            "数学|自动|自动|是|是|正常|无所谓||",
            "音乐|自动|自动|不是|不是|正常|无所谓||",
            "体育|自动|自动|不是|不是|正常|无所谓||",
            "course_end",
            "teacher_begin",
            "张三|",
            "李四|",
            "teacher_end",
            "classname_begin",
            "一班|",
            "二班|",
            "三班|",
            "classname_end",
            "classplan@一班_begin",
            "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "数学|李四|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "音乐|李四|1节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "classplan@一班_end",
            "classplan@二班_begin",
            "数学|李四|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "体育|张三|2节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "classplan@二班_end",
            "keshifenpeizhu_begin",
            "组一|一班,二班,|",
            "组二||",
            "组一|三班,|",
            "keshifenpeizhu_end",
            "keshifenpei@组二_begin",
            "语文@1:1 节&上午|@",
            "keshifenpei@组二_end"};
}

struct Fixture {
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    tabwright::shell::Session session{dialogs, progress, "/nonexistent/path.ini"};

    explicit Fixture(Lines lines = school()) {
        // The document is swapped in after the session is built; the tests expect the session
        // still unmodified after this.
        session.document() = ConditionDocument(std::move(lines));
    }

    HourAllocation open() {
        // A refused open becomes an exception so tests can use the allocation directly.
        std::optional<HourAllocation> allocation = openHourAllocation(session);
        if (!allocation) {
            throw std::runtime_error("the allocation did not open");
        }
        return std::move(*allocation);
    }

    Lines section(const std::string& group) const {
        return session.document().sectionLines(
            tabwright::document::entitySection("keshifenpei@", group));
    }
    Lines groupLines() const {
        return session.document().sectionLines(
            tabwright::document::singletonSection("keshifenpeizhu"));
    }
};

// The index of the cell menu's item whose value is text.
int item(HourCell cell, const std::string& text) {
    const auto& menu = hourCellMenu(cell);
    const auto at = std::find_if(menu.begin(), menu.end(),
                                 [&](const HourMenuItem& i) { return i.value == text; });
    // Returns -1 when no item carries the value.
    return at == menu.end() ? -1 : static_cast<int>(at - menu.begin());
}

// Items are found by stored value, which can differ from the caption, such as "0   节"; the
// half-day is set only when given.
void set(HourAllocation& allocation, int row, int day, const std::string& amount,
         const std::string& halfDay = {}) {
    ASSERT_TRUE(
        allocation.applyMenuItem(row, day, HourCell::Amount, item(HourCell::Amount, amount)));
    if (!halfDay.empty()) {
        ASSERT_TRUE(allocation.applyMenuItem(row, day, HourCell::HalfDay,
                                             item(HourCell::HalfDay, halfDay)));
    }
}

Lines courses(const HourAllocation& allocation) {
    Lines names;
    for (const HourAllocationRow& row : allocation.rows()) {
        names.push_back(row.course);
    }
    return names;
}

} // namespace

TEST(HourAllocation, OpensOnlyOverConditionsThatInitialise) {
    {
        Fixture f;
        HourAllocation allocation = f.open();
        EXPECT_EQ(allocation.dayCount(), 5);
        EXPECT_EQ(allocation.groups(), (Lines{"组一", "组二"})); // a repeated name listed once
        EXPECT_TRUE(allocation.group().empty());
        EXPECT_TRUE(allocation.rows().empty());
        EXPECT_TRUE(f.dialogs.shown().empty());
    }
    Lines damagedPlan = school();
    // Dropping one end marker damages the second class's plan, so the engine cannot initialise.
    std::erase(damagedPlan, "classplan@二班_end");
    const struct {
        const char* what;
        Lines lines;
        std::string message;
    } cases[] = {
        {"empty document", {}, "没有输入周课时特征，不能完成排课!"},
        {"plan without its end", damagedPlan, std::string(kHourAllocationUnavailable)},
    };
    for (const auto& c : cases) {
        Fixture f(c.lines);
        // Each refusal shows one error message and leaves the session unmodified.
        EXPECT_FALSE(openHourAllocation(f.session)) << c.what;
        ASSERT_EQ(f.dialogs.shown().size(), 1u) << c.what;
        EXPECT_EQ(f.dialogs.shown().back().kind, common::MessageKind::Error) << c.what;
        EXPECT_EQ(f.dialogs.shown().back().text, c.message) << c.what;
        EXPECT_FALSE(f.session.modified()) << c.what;
    }
}

TEST(HourAllocation, CellMenus) {
    const auto& amounts = hourCellMenu(HourCell::Amount);
    // Ten amounts: 0 to 4 in steps of 0.5, then 自动.
    ASSERT_EQ(amounts.size(), 10u);
    EXPECT_EQ(amounts[0].caption, "该天安排 0    节");
    EXPECT_EQ(amounts[0].value, "0   节");
    EXPECT_EQ(amounts[1].value, "0.5 节");
    EXPECT_EQ(amounts[8].caption, "该天安排 4    节");
    EXPECT_EQ(amounts[8].value, "4 节");
    EXPECT_EQ(amounts[9].caption, "自动");
    EXPECT_EQ(amounts[9].value, "自动");
    const auto& halfDays = hourCellMenu(HourCell::HalfDay);
    ASSERT_EQ(halfDays.size(), 3u);
    EXPECT_EQ(halfDays[0].caption, "安排在 上午");
    EXPECT_EQ(halfDays[0].value, "上午");
    EXPECT_EQ(halfDays[1].caption, "安排在 下午");
    EXPECT_EQ(halfDays[1].value, "下午");
    EXPECT_EQ(halfDays[2].caption, "自动");
    EXPECT_EQ(halfDays[2].value, "自动");
}

// The grid written is the allocation the engine reads back, for every class of the group.
TEST(HourAllocation, ConfirmWritesWhatTheEngineReads) {
    Fixture f;
    HourAllocation allocation = f.open();
    ASSERT_TRUE(allocation.selectGroup("组一"));
    EXPECT_EQ(allocation.classes(), (Lines{"一班", "二班"}));
    // Rows follow the first class's plan only: the second class's 体育 gets no row.
    ASSERT_EQ(courses(allocation), (Lines{"语文", "数学", "音乐"}));

    for (int day = 1; day <= 5; ++day) {
        set(allocation, 0, day, "自动", "上午"); // 语文: every day automatic
    }
    set(allocation, 1, 3, "0.5 节", "上午");
    set(allocation, 1, 1, "2 节", "下午");
    set(allocation, 2, 5, "0   节"); // no half-day chosen: automatic
    EXPECT_TRUE(allocation.changed());
    EXPECT_FALSE(f.session.modified());
    // Automatic cells count as zero, so row 0 totals 0 and row 1 is 2 + 0.5 = 2.5.
    EXPECT_EQ(allocation.rowTotal(0), 0);
    EXPECT_EQ(allocation.rowTotal(1), 2.5);
    EXPECT_EQ(allocation.dayTotal(3), 0.5);
    EXPECT_EQ(allocation.total(), 2.5);
    EXPECT_EQ(hourTotalText(allocation.total()), "2.5 节");
    EXPECT_EQ(hourTotalText(allocation.rowTotal(0)), "0 节");
    EXPECT_TRUE(f.section("组一").empty()); // nothing stored before confirming

    // Only cells with a fixed amount are written as day:amount&half-day; the all-automatic 语文 row
    // gets no line.
    ASSERT_TRUE(allocation.confirm());
    EXPECT_EQ(f.section("组一"),
              (Lines{"数学@1:2 节&下午|3:0.5 节&上午|@", "音乐@5:0   节&自动|@"}));
    EXPECT_TRUE(f.session.modified());
    EXPECT_FALSE(allocation.changed());

    // Every class of the group gets the same quota; day 1 holds 2 in the afternoon and day 3 the
    // half period in the morning.
    ASSERT_TRUE(f.session.initialiseEngine().ok);
    const auto& engine = f.session.engine();
    for (const char* className : {"一班", "二班"}) {
        const int c = engine.classIndex(className);
        const int l = engine.planLine(c, "数学");
        ASSERT_GE(l, 0) << className;
        const auto& quota = engine.classplantable[static_cast<std::size_t>(c)]
                                .lines[static_cast<std::size_t>(l)]
                                .dayQuota;
        ASSERT_EQ(quota.size(), 5u) << className;
        EXPECT_EQ(quota[0].periods, 2) << className;
        EXPECT_EQ(quota[0].dayPart, tabwright::document::DayPart::Afternoon) << className;
        EXPECT_EQ(quota[1].periods, -1) << className;
        EXPECT_EQ(quota[2].periods, 0.5) << className;
        EXPECT_EQ(quota[2].dayPart, tabwright::document::DayPart::Morning) << className;
    }

    // Nothing left to write: the earlier section goes and none takes its place.
    ASSERT_TRUE(allocation.selectGroup("组一"));
    EXPECT_EQ(allocation.cell(1, 3, HourCell::Amount), "0.5 节");
    EXPECT_EQ(allocation.cell(1, 3, HourCell::HalfDay), "上午");
    set(allocation, 1, 1, "自动");
    set(allocation, 1, 3, "自动");
    set(allocation, 2, 5, "自动");
    ASSERT_TRUE(allocation.confirm());
    EXPECT_FALSE(f.session.document().hasSection(
        tabwright::document::entitySection("keshifenpei@", "组一")));
}

TEST(HourAllocation, SelectingFillsTheCellsAsTheEngineReadsThem) {
    Lines lines = school();
    // The 语文 line mixes readable and unreadable cells: days 9 and x lie outside the week, day 2
    // has an automatic amount, day 4 an unknown half-day; 物理 is in no member plan.
    lines.insert(lines.end(), {"keshifenpei@组一_begin",
                               "语文@1:1.5节&下午|9:1 节&上午|x:2 节&上午|2:自动&上午|4:3 节&乱|@",
                               "物理@1:1 节&上午|@", "数学@5:4 节&上午|@", "keshifenpei@组一_end"});
    Fixture f(lines);
    HourAllocation allocation = f.open();
    ASSERT_TRUE(allocation.selectGroup("组一"));
    // A course without a stored line gets five empty amounts and half-days.
    const HourAllocationRow none{"音乐", Lines(5), Lines(5)};
    // "1.5节" reads as "1.5 节", day 2 stays empty, the unknown half-day shows as 自动 and 物理 has no
    // row.
    EXPECT_EQ(allocation.rows(),
              (std::vector<HourAllocationRow>{
                  {"语文", {"1.5 节", "", "", "3 节", ""}, {"下午", "", "", "自动", ""}},
                  {"数学", {"", "", "", "", "4 节"}, {"", "", "", "", "上午"}},
                  none}));
    EXPECT_FALSE(allocation.changed());

    // 组二 has no classes: no rows, whatever its section holds.
    ASSERT_TRUE(allocation.selectGroup("组二"));
    EXPECT_TRUE(allocation.classes().empty());
    EXPECT_TRUE(allocation.rows().empty());
    // An unknown group is refused and the current one kept.
    EXPECT_FALSE(allocation.selectGroup("组九"));
    EXPECT_EQ(allocation.group(), "组二");
    EXPECT_TRUE(f.dialogs.shown().empty());
}

TEST(HourAllocation, ChangedGridAsksBeforeAnotherGroupAndOnClose) {
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        const bool yes = answer == Answer::Yes;
        Fixture f;
        HourAllocation allocation = f.open();
        ASSERT_TRUE(allocation.selectGroup("组一"));
        // With nothing changed, closing or switching groups asks nothing.
        allocation.close(); // unchanged: no question
        ASSERT_TRUE(allocation.selectGroup("组二"));
        ASSERT_TRUE(allocation.selectGroup("组一"));
        EXPECT_TRUE(f.dialogs.shown().empty());

        set(allocation, 0, 2, "1 节", "下午");
        // Switching away from a changed grid asks; Yes writes the section and marks the session
        // modified, No drops the edits; either way the grid is unchanged afterwards.
        f.dialogs.queueAnswer(answer);
        ASSERT_TRUE(allocation.selectGroup("组二"));
        EXPECT_EQ(f.dialogs.shownTexts(), Lines{"是否保存对课时组<组一>的修改？"});
        EXPECT_EQ(f.section("组一"), yes ? Lines{"语文@2:1 节&下午|@"} : Lines{});
        EXPECT_EQ(f.session.modified(), yes);
        EXPECT_FALSE(allocation.changed());

        ASSERT_TRUE(allocation.selectGroup("组一"));
        set(allocation, 1, 4, "3.5 节");
        f.dialogs.queueAnswer(answer);
        // Closing asks the same; with Yes the section then holds two lines, 语文 and 数学.
        allocation.close();
        EXPECT_EQ(f.dialogs.shownTexts().back(), "是否保存对课时组<组一>的修改？");
        EXPECT_EQ(f.section("组一").size(), yes ? 2u : 0u);
        EXPECT_TRUE(f.dialogs.allAnswersUsed());
    }
}

TEST(HourAllocation, GroupNamesTheDocumentCannotHoldAreRefused) {
    Fixture f;
    HourAllocation allocation = f.open();
    const Lines before = f.session.document().lines();
    // Names are trimmed; a duplicate, an existing name or a blank name is refused without a
    // message, while a separator or a reserved marker gets one.
    EXPECT_TRUE(allocation.addGroup("  组三 "));
    EXPECT_FALSE(allocation.addGroup("组三"));
    EXPECT_FALSE(allocation.addGroup("组一"));
    EXPECT_FALSE(allocation.addGroup("   "));
    EXPECT_TRUE(f.dialogs.shown().empty());
    EXPECT_FALSE(allocation.addGroup("a|b"));
    EXPECT_FALSE(allocation.addGroup("keshifenpeizhu_end"));
    EXPECT_EQ(f.dialogs.shownTexts(),
              (Lines{"课时分配组名称“a|b”中含有不能使用的字符“|”！",
                     "“keshifenpeizhu_end”是系统保留字，不能作为名称使用！"}));
    EXPECT_EQ(allocation.groups(), (Lines{"组一", "组二", "组三"}));
    // A group enters the document only with its classes.
    EXPECT_EQ(f.session.document().lines(), before);
    EXPECT_FALSE(f.session.modified());
}

TEST(HourAllocation, ChosenClassesReplaceTheGroupLineAndTheRowsFollowTheFirst) {
    Fixture f;
    HourAllocation allocation = f.open();
    // Without a selected group a message asks for one and no choice is offered.
    EXPECT_FALSE(allocation.chooseClasses());
    EXPECT_EQ(f.dialogs.shownTexts(), Lines{"请选择要添加班级的课时组!"});

    ASSERT_TRUE(allocation.selectGroup("组一"));
    set(allocation, 1, 1, "1 节", "上午"); // 数学, kept when the rows follow 二班
    // An empty choice counts as cancelled and leaves the document unmodified.
    f.dialogs.queueChoice({});             // cancelled
    EXPECT_FALSE(allocation.chooseClasses());
    EXPECT_FALSE(f.session.modified());

    // The chosen order is kept, so the rows now follow 二班's plan (数学, 体育) and the unconfirmed 数学
    // cell moves with its course to row 0.
    f.dialogs.queueChoice({"二班", "一班"});
    ASSERT_TRUE(allocation.chooseClasses());
    const common::ChoiceRequest& request = f.dialogs.choiceRequests().back();
    EXPECT_EQ(request.title, "请选择课时组 组一 的班级：");
    EXPECT_TRUE(request.multiple);
    EXPECT_EQ(request.items, (Lines{"一班", "二班", "三班"}));
    EXPECT_TRUE(f.session.modified());
    // Both earlier lines of 组一 give way to one at the end of the section.
    EXPECT_EQ(f.groupLines(), (Lines{"组二||", "组一|二班,一班,|"}));
    EXPECT_EQ(allocation.classes(), (Lines{"二班", "一班"}));
    ASSERT_EQ(courses(allocation), (Lines{"数学", "体育"}));
    EXPECT_EQ(allocation.cell(0, 1, HourCell::Amount), "1 节");
    // 体育 takes the group's stored cells, of which there are none.
    EXPECT_EQ(allocation.cell(1, 1, HourCell::Amount), "");
    EXPECT_TRUE(allocation.changed());

    // A new group in a document without the section: the section is made at the end; the rows
    // of 组三 take 组三's stored cells (none) for the courses new to the grid.
    Lines lines = school();
    // Removes the whole keshifenpeizhu section, from its begin marker up to the next section.
    lines.erase(std::find(lines.begin(), lines.end(), "keshifenpeizhu_begin"),
                std::find(lines.begin(), lines.end(), "keshifenpei@组二_begin"));
    Fixture g(lines);
    HourAllocation fresh = g.open();
    ASSERT_TRUE(fresh.addGroup("组三"));
    ASSERT_TRUE(fresh.selectGroup("组三"));
    g.dialogs.queueChoice({"一班"});
    ASSERT_TRUE(fresh.chooseClasses());
    const Lines& all = g.session.document().lines();
    EXPECT_EQ(Lines(all.end() - 3, all.end()),
              (Lines{"keshifenpeizhu_begin", "组三|一班,|", "keshifenpeizhu_end"}));
    EXPECT_EQ(courses(fresh), (Lines{"语文", "数学", "音乐"}));

    // A section that lost its end marker lists no group and gets its end back with the line.
    Lines damaged = school();
    // Without its end marker the section is not read, so no group is listed.
    std::erase(damaged, "keshifenpeizhu_end");
    Fixture h(damaged);
    HourAllocation repaired = h.open();
    EXPECT_TRUE(repaired.groups().empty());
    ASSERT_TRUE(repaired.addGroup("组一"));
    ASSERT_TRUE(repaired.selectGroup("组一"));
    h.dialogs.queueChoice({"二班"});
    ASSERT_TRUE(repaired.chooseClasses());
    // After choosing classes the section reads back with only the new line.
    EXPECT_EQ(h.groupLines(), Lines{"组一|二班,|"});
    EXPECT_EQ(courses(repaired), (Lines{"数学", "体育"}));
}

TEST(HourAllocation, DeletingAGroupAsksAndLeavesEqualLinesElsewhere) {
    Lines lines = school();
    lines.insert(lines.begin() + 3, "组一|一班,二班,|"); // a stray equal line outside the section
    Fixture f(lines);
    HourAllocation allocation = f.open();
    // With no group selected only a message is shown.
    EXPECT_FALSE(allocation.deleteGroup());
    EXPECT_EQ(f.dialogs.shownTexts(), Lines{"请选择要删除的课时组!"});

    ASSERT_TRUE(allocation.selectGroup("组二"));
    f.dialogs.queueAnswer(Answer::No);
    // No leaves every line as it was.
    EXPECT_FALSE(allocation.deleteGroup());
    EXPECT_EQ(f.session.document().lines(), lines);
    EXPECT_FALSE(f.session.modified());

    f.dialogs.queueAnswer(Answer::Yes);
    // Yes drops the group's line and its allocation section and clears the selection.
    ASSERT_TRUE(allocation.deleteGroup());
    EXPECT_EQ(f.dialogs.shownTexts().back(), "确实要删除当前课时组？");
    EXPECT_TRUE(f.session.modified());
    EXPECT_EQ(f.groupLines(), (Lines{"组一|一班,二班,|", "组一|三班,|"}));
    EXPECT_FALSE(f.session.document().hasSection(
        tabwright::document::entitySection("keshifenpei@", "组二")));
    EXPECT_EQ(allocation.groups(), Lines{"组一"});
    EXPECT_TRUE(allocation.group().empty());

    ASSERT_TRUE(allocation.selectGroup("组一"));
    f.dialogs.queueAnswer(Answer::Yes);
    // Both 组一 lines in the section go, while the equal line outside it stays at index 3.
    ASSERT_TRUE(allocation.deleteGroup());
    EXPECT_TRUE(f.groupLines().empty());
    EXPECT_EQ(f.session.document().lines()[3], "组一|一班,二班,|");
}
