/*
 * Exercises clipboard import for walking classes. pastedRows splits tab-separated text, and
 * importStudentList writes the student@ section, turning every extra column into a student_zhu@
 * group. importStudentGroups adds or replaces group lines whose members come from column D onward.
 * Every import either succeeds and marks the session modified, or refuses with one dialog and
 * leaves the document, the modified flag and the progress window as they were. The last test
 * follows imported groups into the engine, where groups sharing a student are kept out of one
 * position.
 */
#include "tabwright/conditions/walking_classes.h"

#include "common/testing/scripted_dialogs.h"
#include "tabwright/conditions/plan_table.h"
#include "tabwright/document/sections/student_records.h"
#include "tabwright/engine/rules/placement_rules.h"
#include "tabwright/shell/session.h"

#include <gtest/gtest.h>

using namespace tabwright::conditions;
using common::testing::RecordingProgress;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;
using tabwright::document::studentGroupSection;
using tabwright::document::studentSection;
using Lines = std::vector<std::string>;

namespace {

struct SessionFixture {
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    tabwright::shell::Session session{dialogs, progress, "/nonexistent/path.ini"};

    Lines students() const { return session.document().sectionLines(studentSection()); }
    Lines groups() const { return session.document().sectionLines(studentGroupSection()); }
    // Returns an empty string when no dialog was shown, so tests can compare it without checking
    // the list first.
    std::string lastMessage() const {
        const auto texts = dialogs.shownTexts();
        return texts.empty() ? std::string() : texts.back();
    }
};

// The student list of the template, as a spreadsheet puts it on the clipboard.
constexpr std::string_view kStudentList = "学号\t姓名\t物理组\r\n"
                                          "001\t张三\t1\r\n"
                                          "002\t李四\t\r\n"
                                          "\r\n";

// The first two group headers must read exactly these, in this order. Columns from the fourth
// onward hold member numbers and need no header, as the longer rows below show.
constexpr std::string_view kGroupHeader = "学生分组名称\t任课教师\t周课时数\n";

} // namespace

TEST(WalkingClasses, PastedRowsKeepColumnsAcrossLineEndsAndBlanks) {
    using Rows = std::vector<Lines>;
    struct Case {
        std::string_view text;
        Rows rows;
    };
    // Rows split on \r\n, a lone \r or \n, and cells split on tabs and are trimmed, as ' c '
    // shows. A trailing tab leaves an empty last cell, and a row whose cells are all blank is
    // dropped.
    const Case cases[] = {
        {"a\tb\r\nc\td\r\n\r\n\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\rb\n\n c \t d\t", {{"a"}, {"b"}, {"c", "d", ""}}},
        {"\ta\t\t b\n", {{"", "a", "", "b"}}}, // empty cells keep their columns
        {"\t\t\r\n \t\n", {}},                 // nothing but blanks
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pastedRows(c.text), c.rows) << c.text;
    }
}

TEST(WalkingClasses, StudentListWritesStudentsAndItsColumnsAsGroups) {
    SessionFixture f;
    f.session.document() = ConditionDocument(Lines{"course_begin", "物理|", "course_end"});
    // The 物理组 column becomes a group: 张三's cell holds 1 and 李四's is empty, so only 001 joins. Both
    // new sections are appended after the existing course section, and the trailing blank line
    // adds no student.
    ASSERT_TRUE(importStudentList(f.session, kStudentList, PasteMode::Append));
    EXPECT_EQ(
        f.session.document().lines(),
        (Lines{"course_begin", "物理|", "course_end", "student@begin", "001|张三|", "002|李四|",
               "student@end", "student_zhu@begin", "物理组|001,|", "student_zhu@end"}));
    EXPECT_TRUE(f.session.modified());
    EXPECT_TRUE(f.dialogs.shown().empty());
    // The progress window reached 100 and was closed again.
    EXPECT_FALSE(f.progress.isOpen());
    EXPECT_EQ(f.progress.values().back(), 100);

    EXPECT_EQ(studentRows(f.session.document()),
              (std::vector<StudentRow>{{"001", "张三"}, {"002", "李四"}}));
    // Each group row holds name, teacher, weekly periods and member count; a group made from a
    // list column has no teacher or periods.
    EXPECT_EQ(studentGroupRows(f.session.document()),
              (std::vector<StudentGroupRow>{{"物理组", "", "", "1"}}));
    EXPECT_EQ(groupMemberTexts(f.session.document(), 0), (Lines{"001 张三"}));
    // An index past the last group yields no members instead of failing.
    EXPECT_TRUE(groupMemberTexts(f.session.document(), 1).empty());
}

TEST(WalkingClasses, AppendReplacesByNumberAndNameAndReplaceStartsAfresh) {
    SessionFixture f;
    // An older group-table line whose members sit in field 6 must survive as it is.
    f.session.document() = ConditionDocument(
        Lines{"student@begin", "001|张三|", "003|王五|", "student@end", "student_zhu@begin",
              "物理组|003,|", "旧组|王老师|3|x|y|003,|", "student_zhu@end"});
    // Students are keyed by number. The first append replaces 001 in place and adds 002 at the
    // end, and the identical second append changes nothing.
    ASSERT_TRUE(importStudentList(f.session, kStudentList, PasteMode::Append));
    ASSERT_TRUE(importStudentList(f.session, kStudentList, PasteMode::Append));
    EXPECT_EQ(f.students(), (Lines{"001|张三|", "003|王五|", "002|李四|"}));
    // 物理组 is rebuilt from the pasted column, so its old member 003 is gone. 旧组 has no pasted
    // column and stays as written.
    EXPECT_EQ(f.groups(), (Lines{"物理组|001,|", "旧组|王老师|3|x|y|003,|"}));

    // A renamed student keeps its place.
    ASSERT_TRUE(importStudentList(f.session, "学号\t姓名\n003\t王小五\n", PasteMode::Append));
    EXPECT_EQ(f.students(), (Lines{"001|张三|", "003|王小五|", "002|李四|"}));

    // Replace discards the old list, and because this paste has no group columns, the whole group
    // section goes too.
    ASSERT_TRUE(importStudentList(f.session, "学号\t姓名\n009\t孙九\n", PasteMode::Replace));
    EXPECT_EQ(f.students(), (Lines{"009|孙九|"}));
    EXPECT_FALSE(f.session.document().hasSection(studentGroupSection()));
}

TEST(WalkingClasses, GroupTableTakesMembersFromColumnD) {
    SessionFixture f;
    ASSERT_TRUE(importStudentList(f.session, "学号\t姓名\n001\t张三\n002\t李四\n003\t王五\n",
                                  PasteMode::Append));
    ASSERT_TRUE(importStudentList(f.session, kStudentList, PasteMode::Append));
    // After these two appends the list holds 001 to 003 and 物理组 holds 001. Clearing the flag makes
    // the later modified() check meaningful.
    f.session.setModified(false);

    const std::string table = std::string(kGroupHeader) +
                              "物理A\t赵老师\t5\t001\t002\t\t002\r\n" // a repeated number once
                              "化学A\t钱老师\t4\t003\r\n"
                              "无课时\t钱老师\t\t001\r\n" // no periods: not a group
                              "\t\t\t\r\n";
    ASSERT_TRUE(importStudentGroups(f.session, table, PasteMode::Append));
    EXPECT_EQ(f.lastMessage(), "导入成功！");
    EXPECT_TRUE(f.session.modified());
    EXPECT_FALSE(f.progress.isOpen());
    // An imported group stores its members in field 5, after two empty fields. The list-made
    // '物理组|001,|' keeps them in field 1.
    EXPECT_EQ(f.groups(),
              (Lines{"物理组|001,|", "物理A|赵老师|5|||001,002,|", "化学A|钱老师|4|||003,|"}));
    const auto record = tabwright::document::StudentGroupRecord::parse(f.groups()[1]);
    EXPECT_EQ(record.members(), (Lines{"001", "002"}));
    EXPECT_EQ(record.teacher(), "赵老师");
    EXPECT_EQ(record.weeklyPeriods(), 5);

    // The count 2 covers 001 and 002 once each, although 002 was pasted twice.
    EXPECT_EQ(studentGroupRows(f.session.document())[1],
              (StudentGroupRow{"物理A", "赵老师", "5", "2"}));
    EXPECT_EQ(groupMemberTexts(f.session.document(), 1), (Lines{"001 张三", "002 李四"}));

    // Re-pasting one group in place; replacing keeps only the pasted ones.
    ASSERT_TRUE(importStudentGroups(
        f.session, std::string(kGroupHeader) + "物理A\t孙老师\t3\t003\n", PasteMode::Append));
    // Appending an existing name overwrites that line where it stands, replacing teacher, periods
    // and members.
    EXPECT_EQ(f.groups(),
              (Lines{"物理组|001,|", "物理A|孙老师|3|||003,|", "化学A|钱老师|4|||003,|"}));
    ASSERT_TRUE(importStudentGroups(f.session, std::string(kGroupHeader) + "生物A\t孙老师\t2\n",
                                    PasteMode::Replace));
    // Replace drops 物理组 as well, though it came from the student list. A group pasted without
    // members is kept with an empty member field.
    EXPECT_EQ(f.groups(), (Lines{"生物A|孙老师|2||||"}));
}

TEST(WalkingClasses, RefusedPastesSayWhyAndChangeNothing) {
    const std::string illegal =
        "您的数据中可能含有非法字符”| “或其它未知错误，导入未能成功，具体如下：\r";
    const std::string headerOnly =
        "复制的内容中只有标题，没有可导入的数据，请连同数据一起复制后重新粘贴！";
    enum Step { List, Groups };
    struct Case {
        Step step;
        std::string text;
        std::string message;
    };
    const std::string studentHeader = "复制的内容必须包含标题：学号、姓名，并按模板顺序进行!";
    const std::string groupHeader =
        "复制的内容必须包含标题：学生分组名称、任课教师，并按模板顺序进行!";
    // Headers are checked before data, so empty text gets the header message. A cell with '|' is
    // located by 1-based row and column, with the header as row 1. ',' is refused in student
    // numbers and group names, and a header equal to a section marker such as course_end is
    // refused as a group name.
    const Case cases[] = {
        {List, "编号\t姓名\n001\t张三\n", studentHeader},
        {List, "姓名\t学号\n张三\t001\n", studentHeader},
        {List, "", studentHeader},
        {List, "学号\t姓名\r\n\r\n", headerOnly},
        {List, "学号\t姓名\n001\t\n", headerOnly}, // a number without a name is no student
        {List, "学号\t姓名\n001\t张三\n002\t李四\n001\t王五\n",
         "导入信息失败！学号重复（学号必须唯一）：001，请修改后重新粘贴！"},
        {List, "学号\t姓名\t物理组\t\t物理组\n001\t张三\t1\t\t\n",
         "导入信息失败！学生分组重复（学生组必须唯一）：!"},
        {List, "学号\t姓名\n001\t张|三\n", illegal + "第2行第2列的内容“张|三”中含有“|”"},
        {List, "学号\t姓名\n0,01\t张三\n", illegal + "名称“0,01”中含有不能使用的字符“,”！"},
        {List, "学号\t姓名\tcourse_end\n001\t张三\t1\n",
         illegal + "“course_end”是系统保留字，不能作为名称使用！"},
        {Groups, "学生分组\t任课教师\t周课时数\n物理B\t赵\t5\t001\n", groupHeader},
        {Groups, std::string(kGroupHeader), headerOnly},
        {Groups, std::string(kGroupHeader) + "物理B\t赵\t5\t001\n物理B\t钱\t4\t001\n",
         "重复的学生分组名称（必须唯一）：物理B，请修改后重新粘贴！"},
        {Groups, std::string(kGroupHeader) + "物理B\t赵\t5\t001\t404\n",
         "学号:404 在学生名单中没有找到，请核实是否导入学生名单。请核实修改后重新导入!!"},
        {Groups, std::string(kGroupHeader) + "物理B\t赵\t5\t001|002\n",
         illegal + "第2行第4列的内容“001|002”中含有“|”"},
        {Groups, std::string(kGroupHeader) + "物理,B\t赵\t5\t001\n",
         illegal + "名称“物理,B”中含有不能使用的字符“,”！"},
    };
    const Lines before{"student@begin",     "001|张三|",    "student@end",
                       "student_zhu@begin", "物理组|001,|", "student_zhu@end"};
    // Each refusal is tried in both paste modes from the same starting document, and must show
    // exactly the expected text.
    for (const Case& c : cases) {
        for (PasteMode mode : {PasteMode::Append, PasteMode::Replace}) {
            SessionFixture f;
            f.session.document() = ConditionDocument(before);
            const bool done = c.step == List ? importStudentList(f.session, c.text, mode)
                                             : importStudentGroups(f.session, c.text, mode);
            EXPECT_FALSE(done) << c.text;
            EXPECT_EQ(f.lastMessage(), c.message) << c.text;
            EXPECT_EQ(f.session.document().lines(), before) << c.text;
            EXPECT_FALSE(f.session.modified()) << c.text;
            EXPECT_FALSE(f.progress.isOpen()) << c.text;
        }
    }
}

TEST(WalkingClasses, DamagedSectionsAreLeftAlone) {
    // The first document lacks student@end and the second lacks student_zhu@end. With either end
    // marker missing, both imports and clearStudentList all refuse.
    const Lines damaged[] = {
        {"student@begin", "001|张三|", "course_begin", "物理|", "course_end"},
        {"student@begin", "001|张三|", "student@end", "student_zhu@begin", "物理组|001,|"},
    };
    for (const Lines& before : damaged) {
        SessionFixture f;
        f.session.document() = ConditionDocument(before);
        EXPECT_FALSE(importStudentList(f.session, kStudentList, PasteMode::Replace));
        EXPECT_NE(f.lastMessage().find("缺少结束标记"), std::string::npos) << f.lastMessage();
        EXPECT_FALSE(importStudentGroups(f.session, std::string(kGroupHeader) + "A\tB\t1\n",
                                         PasteMode::Append));
        EXPECT_FALSE(clearStudentList(f.session));
        EXPECT_EQ(f.session.document().lines(), before);
        EXPECT_FALSE(f.session.modified());
    }
}

TEST(WalkingClasses, ClearingRemovesBothSectionsOnly) {
    SessionFixture f;
    f.session.document() = ConditionDocument(
        Lines{"student@begin", "001|张三|", "student@end", "course_begin", "物理|", "course_end",
              "student_zhu@begin", "物理组|001,|", "student_zhu@end"});
    // Both sections are removed wherever they sit, and the course section between them stays.
    ASSERT_TRUE(clearStudentList(f.session));
    EXPECT_EQ(f.session.document().lines(), (Lines{"course_begin", "物理|", "course_end"}));
    EXPECT_TRUE(f.session.modified());
    f.session.setModified(false);
    // With nothing left to remove, the clear reports false and leaves the modified flag unset.
    EXPECT_FALSE(clearStudentList(f.session));
    EXPECT_FALSE(f.session.modified());
}

// Two imported groups sharing a student never meet at one position; two with the same teacher
// field and no shared student may. The plan window offers the imported groups.
TEST(WalkingClasses, ImportedGroupsSharingStudentsAreKeptApart) {
    // Each class plan line is course, teacher, this shared tail, then the student group name,
    // which ties 一班's 物理 to 物理A.
    const std::string plan = "|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓||||";
    SessionFixture f;
    f.session.document() = ConditionDocument(Lines{"weekcount_begin",
                                                   "5|0|4|3|0|",
                                                   "weekcount_end",
                                                   "course_begin",
                                                   "物理|自动|自动|不是|不是|正常|无所谓||",
                                                   "化学|自动|自动|不是|不是|正常|无所谓||",
                                                   "生物|自动|自动|不是|不是|正常|无所谓||",
                                                   "course_end",
                                                   "teacher_begin",
                                                   "甲|",
                                                   "乙|",
                                                   "丙|",
                                                   "teacher_end",
                                                   "classname_begin",
                                                   "一班|",
                                                   "二班|",
                                                   "三班|",
                                                   "classname_end",
                                                   "classplan@一班_begin",
                                                   "物理|甲" + plan + "物理A|",
                                                   "classplan@一班_end",
                                                   "classplan@二班_begin",
                                                   "化学|乙" + plan + "化学A|",
                                                   "classplan@二班_end",
                                                   "classplan@三班_begin",
                                                   "生物|丙" + plan + "生物A|",
                                                   "classplan@三班_end"});
    ASSERT_TRUE(importStudentList(f.session, "学号\t姓名\n001\t张三\n002\t李四\n003\t王五\n",
                                  PasteMode::Append));
    // 物理A (001, 002) and 化学A (002) share student 002. 物理A and 生物A (003) share the teacher field
    // 赵老师 but no student.
    ASSERT_TRUE(importStudentGroups(f.session,
                                    std::string(kGroupHeader) + "物理A\t赵老师\t5\t001\t002\n"
                                                                "化学A\t钱老师\t5\t002\n"
                                                                "生物A\t赵老师\t5\t003\n",
                                    PasteMode::Append));

    PlanTable table;
    table.load(f.session.document(), "一班");
    f.dialogs.queueChoice({"生物A"});
    ASSERT_TRUE(table.chooseFromDocument(0, PlanMenuItem::Kind::ChooseStudentGroup,
                                         f.session.document(), f.dialogs));
    // The menu lists the imported groups in the order they were pasted.
    EXPECT_EQ(f.dialogs.choiceRequests().back().items, (Lines{"物理A", "化学A", "生物A"}));

    const auto init = f.session.initialiseEngine();
    ASSERT_TRUE(init.ok) << init.message;
    tabwright::engine::Engine& engine = f.session.engine();
    tabwright::engine::PlacementRules rules(engine, f.session.document());
    const auto cls = [&](const char* name) { return engine.classIndex(name); };
    // {1, 3} is day 1, period 3. 化学A now sits there in 二班, and 生物A at {1, 4} in 三班.
    engine.putLine(cls("二班"), 0, {1, 3});
    engine.putLine(cls("三班"), 0, {1, 4});
    std::string message;
    // teacherConflicts returns false and fills the message when a placement is refused; here 物理A
    // and 化学A share 002.
    EXPECT_FALSE(rules.teacherConflicts(cls("一班"), 0, {1, 3}, message));
    EXPECT_EQ(message, "与 物理A 相斥的学生组：“化学A”已在星期一上午第3节课二班”排设“化学”课程");
    message.clear();
    // Sharing only the teacher field with 生物A is no conflict, and {1, 5} is free.
    EXPECT_TRUE(rules.teacherConflicts(cls("一班"), 0, {1, 4}, message)) << message;
    EXPECT_TRUE(rules.teacherConflicts(cls("一班"), 0, {1, 5}, message)) << message;
}
