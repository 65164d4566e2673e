/*
 * Exercises LinkedCourses, the table that edits linked course groups of a ConditionDocument held
 * by a Session, by answering its dialogs from a script and then reading the document back. Group
 * names are lines of the "guanlian" section, and each group's members are lines of its own
 * "guanlianplan@<group>" section, in the form "class|course|periods|teacher|venue|doubles|". Each
 * Fixture starts from school(), which supplies the courses, the classes and the per-class
 * "classplan@" sections that the commands look up. Assertions compare the dialog texts shown, the
 * modified flag and the section contents, so refusals are checked to leave the document untouched.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/conditions/linked_courses.h"

#include "common/progress.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/name_check.h"
#include "tabwright/shell/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

using namespace tabwright::conditions;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;
using Lines = std::vector<std::string>;

namespace {

// These are the exact texts the tests expect to be shown for four cases: no group selected, no
// members in the selected group, a number that is not accepted, and the same-teacher conflict
// question answered with Yes or No.
const std::string kNoGroup = "您没有选择关联组，请相应的关联组！";
const std::string kNoMember = "您没有当前关联组的关联班级！";
const std::string kBadNumber = "输入了非法数字，没有设置成功！";
const std::string kConflict =
    "您选择的关联组课程内出现了同一个教师，且这个教师任教的这些班\r级课程，在教学计划中并不是合"
    "班课，将产生冲突！是否继续？\r按 Yes 继续并允许冲突，按 No 取消当前操作！";

// Builds one plan line whose fields are course, teacher, weekly periods, venue and fixed defaults.
// The ninth field is either the "not combined" text or a comma-ended list of partner classes; 2班's
// 体育 line uses the list to name 初一3班.
std::string planLine(const std::string& course, const std::string& teacher,
                     const std::string& weekly, const std::string& venue,
                     const std::string& combined = "不是合班课") {
    return course + "|" + teacher + "|" + weekly + "|" + venue + "|连课连上|自动||自动|" +
           combined + "|无同步课|0节|0节|无所谓|||||";
}

// Three classes with plans and one without; 刘强 teaches 体育 in 1班, 2班 and 3班, where 2班 and
// 3班 are one combined lesson (named in 2班's line only).
Lines school() {
    // 初一4班 is listed as a class but gets no plan section below, so commands that read plans find
    // nothing for it.
    Lines lines{"course_begin",    "音乐|",    "美术|",    "信息|",    "体育|",    "course_end",
                "classname_begin", "初一1班|", "初一2班|", "初一3班|", "初一4班|", "classname_end"};
    // The weekly periods per course are 音乐 4, 美术 3, 信息 5 and 体育 2, and 体育 has an empty venue in
    // every class.
    const std::pair<const char*, Lines> plans[] = {
        {"初一1班",
         {planLine("音乐", "张琴", "4节", "音乐室"), planLine("体育", "刘强", "2节", "")}},
        {"初一2班",
         {planLine("美术", "李画", "3节", "美术室"),
          planLine("体育", "刘强", "2节", "", "初一3班,")}},
        {"初一3班", {planLine("信息", "王机", "5节", "机房"), planLine("体育", "刘强", "2节", "")}},
    };
    // Each plan is wrapped in "classplan@<class>_begin" and "_end" lines, placed after the class
    // list.
    for (const auto& [name, plan] : plans) {
        lines.push_back(std::string("classplan@") + name + "_begin");
        lines.insert(lines.end(), plan.begin(), plan.end());
        lines.push_back(std::string("classplan@") + name + "_end");
    }
    return lines;
}

// Each Fixture owns its dialogs, progress and session, and the session's document is replaced by
// the given lines, so the document under test is exactly those lines.
struct Fixture {
    ScriptedDialogs dialogs;
    common::SilentProgress progress;
    tabwright::shell::Session session;

    explicit Fixture(Lines lines = school())
        : session(dialogs, progress,
                  common::testing::uniqueTempFolder("tw_linked_courses") / "path.ini") {
        session.document() = ConditionDocument(std::move(lines));
    }

    const Lines& lines() const { return session.document().lines(); }
    Lines members(const std::string& group) const {
        return session.document().sectionLines(
            tabwright::document::entitySection("guanlianplan@", group));
    }
    Lines names() const {
        return session.document().sectionLines(tabwright::document::singletonSection("guanlian"));
    }
    // Adds the group with its member lines and selects it; the modified flag is cleared.
    LinkedCourses withGroup(const std::string& group, const Lines& members) {
        // When the name section is absent this creates it; the first test shows that a new section
        // lands at the end of the document.
        session.document().addLineToListSection(tabwright::document::singletonSection("guanlian"),
                                                group);
        session.document().replaceSection(
            tabwright::document::entitySection("guanlianplan@", group), members);
        LinkedCourses table(session);
        table.select(group);
        // Clearing the flag after setup means a later modified() reading reflects only the command
        // under test.
        session.setModified(false);
        return table;
    }
};

// Empty and duplicate names are refused without a dialog, and names the line format cannot hold
// are refused with the nameRefusal text. A new name goes just before the name section's end line,
// even when other sections follow it.
TEST(LinkedCoursesTest, AddsGroupNamesBeforeTheEndAndRefusesNamesTheDocumentCannotHold) {
    Fixture f;
    LinkedCourses table(f.session);
    EXPECT_TRUE(table.groups().empty());
    EXPECT_FALSE(table.addGroup("")); // nothing typed
    EXPECT_FALSE(f.session.modified());

    ASSERT_TRUE(table.addGroup("选修A"));
    EXPECT_TRUE(f.session.modified());
    // The first name creates the section at the very end, so the last three lines are its begin
    // line, the name and its end line.
    const Lines tail(f.lines().end() - 3, f.lines().end());
    EXPECT_EQ(tail, (Lines{"guanlian_begin", "选修A", "guanlian_end"}));
    // A section appended after the names lets the next add show that it inserts into the existing
    // section rather than appending to the document.
    f.session.document().appendLines({"ground_begin", "机房|", "ground_end"});
    ASSERT_TRUE(table.addGroup("选修B"));
    EXPECT_EQ(f.names(), (Lines{"选修A", "选修B"}));
    EXPECT_EQ(table.groups(), (Lines{"选修A", "选修B"}));
    EXPECT_EQ(f.lines().back(), "ground_end"); // inserted before "guanlian_end", not appended

    const Lines before = f.lines();
    f.session.setModified(false);
    EXPECT_FALSE(table.addGroup("选修A")); // listed already
    // Each name here is refused and shows exactly the text nameRefusal returns for it under the
    // label 关联组名称.
    for (const std::string name : {"guanlian_end", "a|b", "a b", "选修@1", "course_begin"}) {
        EXPECT_FALSE(table.addGroup(name)) << name;
        EXPECT_EQ(f.dialogs.shownTexts().back(),
                  *tabwright::document::nameRefusal(name, "关联组名称"));
    }
    // There are five texts, one per refused name in the loop, because the duplicate refused just
    // before shows none.
    EXPECT_EQ(f.dialogs.shownTexts().size(), 5u);
    EXPECT_EQ(f.lines(), before);
    EXPECT_EQ(table.groups(), (Lines{"选修A", "选修B"}));
    EXPECT_FALSE(f.session.modified());
}

// With a selected name that is not a listed group, every command refuses and shows only kNoGroup.
// With a listed group that has no members, each command that works on members refuses, shows only
// kNoMember and leaves the document as it was.
TEST(LinkedCoursesTest, CommandsNeedAGroupAndMemberCommandsAMember) {
    using Command = std::function<bool(LinkedCourses&)>;
    const std::pair<const char*, Command> commands[] = {
        {"delete", [](LinkedCourses& t) { return t.deleteGroup(); }},
        {"classes", [](LinkedCourses& t) { return t.chooseClasses(); }},
        {"byClass", [](LinkedCourses& t) { return t.chooseCoursesByClass(); }},
        {"course", [](LinkedCourses& t) { return t.chooseCourse(0); }},
        {"add", [](LinkedCourses& t) { return t.addClass(); }},
        {"remove", [](LinkedCourses& t) { return t.removeClass(0); }},
        {"periods", [](LinkedCourses& t) { return t.setPeriods(); }},
        {"doubles", [](LinkedCourses& t) { return t.setDoubles(); }},
    };
    for (const auto& [name, command] : commands) {
        // A fresh Fixture for each command keeps each dialog log and modified flag separate.
        Fixture f;
        LinkedCourses none(f.session);
        none.select("没有这个组");
        EXPECT_FALSE(command(none)) << name;
        EXPECT_EQ(f.dialogs.shownTexts(), Lines{kNoGroup}) << name;
        EXPECT_FALSE(f.session.modified());
    }
    // A group without members: the commands on members say so.
    for (const auto& [name, command] : commands) {
        // Deleting, choosing classes and adding a class don't need existing members, so they are
        // left out of the no-member check.
        if (std::string(name) == "delete" || std::string(name) == "classes" ||
            std::string(name) == "add") {
            continue;
        }
        Fixture f;
        f.session.document().appendLines({"guanlian_begin", "选修A", "guanlian_end"});
        LinkedCourses empty(f.session);
        empty.select("选修A");
        const Lines before = f.lines();
        EXPECT_FALSE(command(empty)) << name;
        EXPECT_EQ(f.dialogs.shownTexts(), Lines{kNoMember}) << name;
        EXPECT_EQ(f.lines(), before);
    }
}

TEST(LinkedCoursesTest, DeletingAGroupTouchesOnlyItsNameLineAndItsMembers) {
    Lines lines = school();
    // The same text as the group's name, in another section before the name section.
    lines.insert(lines.end(), {"tiaokejilu_begin", "选修A", "tiaokejilu_end"});
    Fixture f(lines);
    f.withGroup("选修B", {"初一1班|音乐|3|张琴|音乐室|不连排|"});
    LinkedCourses table =
        f.withGroup("选修A", {"初一1班|体育|2|刘强||不连排|", "初一3班|信息|2|王机|机房|不连排|"});
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.cell(1, LinkedVenue), "机房");

    ASSERT_TRUE(table.deleteGroup());
    EXPECT_TRUE(f.session.modified());
    EXPECT_EQ(f.names(), Lines{"选修B"});
    EXPECT_FALSE(f.session.document().hasSection(
        tabwright::document::entitySection("guanlianplan@", "选修A")));
    EXPECT_EQ(
        f.session.document().sectionLines(tabwright::document::singletonSection("tiaokejilu")),
        Lines{"选修A"});
    EXPECT_EQ(f.members("选修B"), Lines{"初一1班|音乐|3|张琴|音乐室|不连排|"});
    EXPECT_EQ(table.groups(), Lines{"选修B"});
    EXPECT_EQ(table.selected(), "");
    EXPECT_EQ(table.rowCount(), 0);
    EXPECT_TRUE(f.dialogs.shownTexts().empty());
}

// chooseClasses writes one blank member per chosen class, and chooseCoursesByClass then asks each
// class that has a plan for a course. The periods of every row become the smallest weekly periods
// among the chosen plan lines.
TEST(LinkedCoursesTest, ClassByClassTakesTheSmallestPlanPeriodsThenPeriodsAndDoublesAreChecked) {
    Fixture f;
    LinkedCourses table = f.withGroup("选修A", {});
    f.dialogs.queueChoice({"初一1班", "初一2班", "初一3班", "初一4班"});
    ASSERT_TRUE(table.chooseClasses());
    EXPECT_EQ(f.dialogs.choiceRequests().back().title, "请选择<选修A>关联组的所属班级");
    EXPECT_TRUE(f.dialogs.choiceRequests().back().multiple);
    // New members have an empty course, periods, teacher and venue, and their doubles field is
    // 不连排.
    EXPECT_EQ(f.members("选修A"), (Lines{"初一1班|||||不连排|", "初一2班|||||不连排|",
                                         "初一3班|||||不连排|", "初一4班|||||不连排|"}));
    EXPECT_TRUE(f.session.modified());

    // Plan periods 4, 3 and 5; 初一4班 has no plan and gets no chooser.
    f.dialogs.queueChoice({"音乐"});
    f.dialogs.queueChoice({"美术"});
    f.dialogs.queueChoice({"信息"});
    // Trace: 音乐 4, 美术 3 and 信息 5 give a minimum of 3, written to all four rows, including 初一4班,
    // whose course stays empty. Teacher and venue come from each chosen plan line.
    ASSERT_TRUE(table.chooseCoursesByClass());
    // There is one request for the classes plus three course choosers, and none for 初一4班.
    ASSERT_EQ(f.dialogs.choiceRequests().size(), 4u);
    EXPECT_EQ(f.dialogs.choiceRequests()[1].title, "请选择当前关联组<选修A:初一1班>的关联课程");
    // The chooser lists the class's plan courses in plan order.
    EXPECT_EQ(f.dialogs.choiceRequests()[1].items, (Lines{"音乐", "体育"}));
    const Lines grouped{"初一1班|音乐|3|张琴|音乐室|不连排|", "初一2班|美术|3|李画|美术室|不连排|",
                        "初一3班|信息|3|王机|机房|不连排|", "初一4班||3|||不连排|"};
    EXPECT_EQ(f.members("选修A"), grouped);
    EXPECT_EQ(table.cell(1, LinkedTeacher), "李画");
    EXPECT_EQ(table.cell(3, LinkedPeriods), "3");

    // 4 is more than 初一2班's 美术 has.
    f.dialogs.queueText("4");
    // Periods above any member's plan periods are refused: 美术 has 3, so 4 fails, and the message
    // names that class and course.
    EXPECT_FALSE(table.setPeriods());
    EXPECT_EQ(f.dialogs.textRequests().back().title, "请输入阿拉伯数字");
    EXPECT_EQ(f.dialogs.textRequests().back().prompt, "请输入课程节次：");
    EXPECT_EQ(f.dialogs.textRequests().back().initial, "1");
    EXPECT_EQ(f.dialogs.shownTexts().back(),
              "<初一2班：美术>在教学计划中，周课时为：3 节，您输入的节次大于了\r该组的最大节次，"
              "设置未能成功！");
    EXPECT_EQ(f.members("选修A"), grouped);

    // 2 is within the group's 3 periods, so every row gets "2 节连排".
    f.dialogs.queueText("2");
    EXPECT_TRUE(table.setDoubles());
    EXPECT_EQ(f.dialogs.textRequests().back().prompt, "连排节数(1表示不连排)：");
    for (int r = 0; r < table.rowCount(); ++r) {
        EXPECT_EQ(table.cell(r, LinkedDoubles), "2 节连排");
    }
    EXPECT_EQ(f.members("选修A")[0], "初一1班|音乐|3|张琴|音乐室|2 节连排|");
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

// Periods accept non-negative whole numbers, even with surrounding spaces. Doubles accept 1 up to
// the group's periods, and 1 is kept as 不连排.
TEST(LinkedCoursesTest, PeriodsAndDoublesTakeOnlyCountsInTheirRange) {
    // The group has 3 periods, the members' plans 4 and 3.
    const Lines members{"初一1班|音乐|3|张琴|音乐室|不连排|", "初一2班|美术|3|李画|美术室|不连排|"};
    struct Case {
        bool doubles;
        std::optional<std::string> input;
        bool changed;
        std::string periods;     // of every row after
        std::string doublesText; // of every row after
    };
    // Trace: periods "0" is accepted and written as 0. Doubles "4" exceeds the group's 3 periods
    // and is refused, while doubles "3" writes "3 节连排". A nullopt input cancels the question and
    // changes nothing.
    const Case cases[] = {
        {false, "abc", false, "3", "不连排"},        {false, "-1", false, "3", "不连排"},
        {false, "2.5", false, "3", "不连排"},        {false, "", false, "3", "不连排"},
        {false, std::nullopt, false, "3", "不连排"}, {false, " 2 ", true, "2", "不连排"},
        {false, "0", true, "0", "不连排"},           {true, "0", false, "3", "不连排"},
        {true, "4", false, "3", "不连排"},           {true, "二", false, "3", "不连排"},
        {true, std::nullopt, false, "3", "不连排"},  {true, "1", true, "3", "不连排"},
        {true, "3", true, "3", "3 节连排"},
    };
    for (const Case& c : cases) {
        Fixture f;
        LinkedCourses table = f.withGroup("选修A", members);
        f.dialogs.queueText(c.input);
        EXPECT_EQ(c.doubles ? table.setDoubles() : table.setPeriods(), c.changed)
            << c.input.value_or("(cancel)");
        // kBadNumber is shown only when something was typed; a cancelled question shows nothing.
        const bool refused = !c.changed && c.input;
        EXPECT_EQ(f.dialogs.shownTexts(), refused ? Lines{kBadNumber} : Lines{})
            << c.input.value_or("(cancel)");
        EXPECT_EQ(f.session.modified(), c.changed);
        for (int r = 0; r < table.rowCount(); ++r) {
            EXPECT_EQ(table.cell(r, LinkedPeriods), c.periods);
            EXPECT_EQ(table.cell(r, LinkedDoubles), c.doublesText);
        }
        EXPECT_EQ(f.members("选修A").size(), 2u);
        // The second member's written line equals rows()[1].format(), so table rows and document
        // lines agree after each case.
        EXPECT_EQ(f.members("选修A")[1], table.rows()[1].format());
    }

    // Below 2 periods there is nothing to ask: the group has no double lessons.
    Fixture f;
    LinkedCourses table = f.withGroup(
        "选修A", {"初一1班|音乐|1|张琴|音乐室|2 节连排|", "初一2班|美术|1|李画|美术室|2 节连排|"});
    ASSERT_TRUE(table.setDoubles());
    EXPECT_EQ(f.dialogs.shownTexts(), Lines{"该组课程节次少于2节，将自动被设置为：不连排！"});
    EXPECT_EQ(f.members("选修A"),
              (Lines{"初一1班|音乐|1|张琴|音乐室|不连排|", "初一2班|美术|1|李画|美术室|不连排|"}));
}

// chooseCoursesByClass writes nothing unless every class chooses a course and any same-teacher
// conflict is accepted.
TEST(LinkedCoursesTest, ACancelledCourseChooserOrNoToTheTeacherQuestionKeepsTheSection) {
    const Lines members{"初一1班|音乐|3|张琴|音乐室|2 节连排|",
                        "初一2班|美术|3|李画|美术室|2 节连排|"};
    {
        Fixture f;
        LinkedCourses table = f.withGroup("选修A", members);
        f.dialogs.queueChoice({"体育"});
        // An empty choice cancels, and the 体育 already picked for 初一1班 is dropped too.
        f.dialogs.queueChoice({}); // the second class's chooser cancelled
        EXPECT_FALSE(table.chooseCoursesByClass());
        EXPECT_EQ(f.members("选修A"), members);
        EXPECT_EQ(table.cell(0, LinkedCourse), "音乐");
        EXPECT_FALSE(f.session.modified());
    }
    // 刘强 in 1班 and 2班, which are not one combined lesson: No keeps, Yes writes.
    for (const common::Answer answer : {common::Answer::No, common::Answer::Yes}) {
        Fixture f;
        LinkedCourses table = f.withGroup("选修A", members);
        f.dialogs.queueChoice({"体育"});
        f.dialogs.queueChoice({"体育"});
        f.dialogs.queueAnswer(answer);
        EXPECT_EQ(table.chooseCoursesByClass(), answer == common::Answer::Yes);
        EXPECT_EQ(f.dialogs.shownTexts(), Lines{kConflict});
        // On Yes, periods become 2, the smallest 体育 plan. Teacher and the empty venue come from
        // the plans, and the existing doubles text stays.
        const Lines written{"初一1班|体育|2|刘强||2 节连排|", "初一2班|体育|2|刘强||2 节连排|"};
        EXPECT_EQ(f.members("选修A"), answer == common::Answer::Yes ? written : members);
        EXPECT_EQ(table.cell(1, LinkedCourse), answer == common::Answer::Yes ? "体育" : "美术");
        EXPECT_EQ(f.session.modified(), answer == common::Answer::Yes);
    }
    // 2班's plan makes its 体育 one lesson with 3班's: no question.
    Fixture f;
    LinkedCourses table = f.withGroup(
        "选修A", {"初一2班|美术|3|李画|美术室|不连排|", "初一3班|信息|3|王机|机房|不连排|"});
    f.dialogs.queueChoice({"体育"});
    f.dialogs.queueChoice({"体育"});
    EXPECT_TRUE(table.chooseCoursesByClass());
    EXPECT_TRUE(f.dialogs.shownTexts().empty());
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

// chooseClasses needs at least two classes, addClass adds one class that is not yet a member,
// chooseCourse asks only for the given row, and removeClass drops a row without asking.
TEST(LinkedCoursesTest, OneClassAtATimeIsAddedGivenItsCourseAndRemoved) {
    Fixture f;
    LinkedCourses table = f.withGroup(
        "选修A", {"初一1班|音乐|3|张琴|音乐室|不连排|", "初一3班|信息|3|王机|机房|不连排|"});
    // A single class is refused with a message and the existing members are kept; the cancellation
    // that follows shows nothing.
    f.dialogs.queueChoice({"初一1班"}); // fewer than two classes: the group is kept
    EXPECT_FALSE(table.chooseClasses());
    f.dialogs.queueChoice({}); // cancelled
    EXPECT_FALSE(table.chooseClasses());
    EXPECT_EQ(f.members("选修A").size(), 2u);
    EXPECT_FALSE(f.session.modified());

    f.dialogs.queueChoice({"初一3班"});
    EXPECT_FALSE(table.addClass());
    f.dialogs.queueChoice({"初一2班"});
    ASSERT_TRUE(table.addClass());
    EXPECT_EQ(f.dialogs.choiceRequests().back().title, "请选择要增加到<选修A>关联组的班级名称");
    // The added class takes the group's current periods, 3, with an empty course, teacher and
    // venue.
    EXPECT_EQ(f.members("选修A").back(), "初一2班||3|||不连排|");

    // Only the selected row is chosen for; the periods come from every member's plan line.
    EXPECT_FALSE(table.chooseCourse(3));
    f.dialogs.queueChoice({"美术"});
    ASSERT_TRUE(table.chooseCourse(2));
    // Five requests: two from chooseClasses, two from addClass and one from chooseCourse(2).
    EXPECT_EQ(f.dialogs.choiceRequests().size(), 5u);
    // Periods stay 3, the smallest of 音乐 4, 信息 5 and 美术 3.
    EXPECT_EQ(f.members("选修A"),
              (Lines{"初一1班|音乐|3|张琴|音乐室|不连排|", "初一3班|信息|3|王机|机房|不连排|",
                     "初一2班|美术|3|李画|美术室|不连排|"}));

    ASSERT_TRUE(table.removeClass(0));
    EXPECT_EQ(f.members("选修A"),
              (Lines{"初一3班|信息|3|王机|机房|不连排|", "初一2班|美术|3|李画|美术室|不连排|"}));
    EXPECT_EQ(table.rowCount(), 2);
    // The texts come in order from the too-few-classes refusal, the duplicate-class refusal and
    // the out-of-range row.
    EXPECT_EQ(f.dialogs.shownTexts(),
              (Lines{"您关联组班级个数小于2，无需设置关联组！",
                     "当前关联组已有＜初一3班＞班级，不能再增加", kNoMember}));
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

// A begin line without its matching end is not read as a section, so lookups find nothing and
// writes leave the following ground section intact.
TEST(LinkedCoursesTest, SectionsWithoutTheirEndNeverSwallowTheNextSection) {
    // The name section lost its end; so did the group's member section.
    const Lines damaged{"guanlian_begin",
                        "guanlianplan@选修A_begin",
                        "初一1班|音乐|3|张琴||不连排|",
                        "ground_begin",
                        "机房|",
                        "ground_end"};
    Lines lines = school();
    lines.insert(lines.end(), damaged.begin(), damaged.end());
    Fixture f(lines);
    LinkedCourses table(f.session);
    EXPECT_TRUE(table.groups().empty());
    // Adding creates a usable name section; afterwards names() reads only 选修A and ground keeps its
    // single line.
    ASSERT_TRUE(table.addGroup("选修A"));
    EXPECT_EQ(f.names(), Lines{"选修A"});
    EXPECT_EQ(f.session.document().sectionLines(tabwright::document::singletonSection("ground")),
              Lines{"机房|"});

    table.select("选修A");
    EXPECT_EQ(table.selected(), "选修A");
    EXPECT_EQ(table.rowCount(), 0); // the damaged section has no content
    f.dialogs.queueChoice({"初一1班", "初一2班"});
    ASSERT_TRUE(table.chooseClasses());
    EXPECT_EQ(f.members("选修A"), (Lines{"初一1班|||||不连排|", "初一2班|||||不连排|"}));
    // Writing the members leaves exactly one begin line for the group, so the damaged begin line
    // is not duplicated.
    EXPECT_EQ(std::count(f.lines().begin(), f.lines().end(), "guanlianplan@选修A_begin"), 1);
    EXPECT_EQ(f.session.document().sectionLines(tabwright::document::singletonSection("ground")),
              Lines{"机房|"});
    EXPECT_TRUE(f.dialogs.shownTexts().empty());
}

// Help shows one text, checked by its first and last sentences, and the doubles column title is
// 连课设置.
TEST(LinkedCoursesTest, HelpShowsTheExplanation) {
    Fixture f;
    LinkedCourses table(f.session);
    table.showHelp();
    ASSERT_EQ(f.dialogs.shownTexts().size(), 1u);
    // rfind with position 0 can only match at the start, so a result of 0 means the text begins
    // with this prefix.
    EXPECT_EQ(f.dialogs.shownTexts()[0].rfind("所谓关联课，是指：要求在同一时间进行的2个或以上班级"
                                              "的课程（可以是相同或不同的任课教师）！\r这些",
                                              0),
              0u);
    EXPECT_TRUE(f.dialogs.shownTexts()[0].ends_with("注：利用这一功能也可实现选修课的排设！！"));
    EXPECT_EQ(linkedColumnTitles()[LinkedDoubles], "连课设置");
}

} // namespace
