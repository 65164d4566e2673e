/*
 * Tests PositionEditor, a week grid of one row per period and one column per day, where
 * restrictions or fixed lessons are set for a class, course, teacher or linked group. A Fixture's
 * Session holds a document built from school(). Stored items read "value:day.period|", so 不排:1.3
 * is day 1, period 3; with one early period, period 2 is the first morning lesson. The tests cover
 * toggling, copying to other entities, paired half courses, each refusal when fixing a lesson,
 * linked groups, combined-class partners, immediate writes by teacher, prerequisites, navigation,
 * and keeping items outside the grid.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/conditions/position_editor.h"

#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/markers.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tabwright::conditions;
using common::testing::RecordingProgress;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;
using Lines = std::vector<std::string>;

namespace {

// Only the course, teacher, weekly, venue, combined and early fields vary; evening is always 0节,
// which the linked-group test relies on.
std::string plan(const std::string& course, const std::string& teacher, const std::string& weekly,
                 const std::string& venue = "", const std::string& merged = "不是合班课",
                 const std::string& early = "0节") {
    return course + "|" + teacher + "|" + weekly + "|" + venue + "|连课连上|自动||自动|" + merged +
           "|无同步课|" + early + "|0节|无所谓|||||";
}

// Week: one early period, four morning, three afternoon, one evening (periods 1..9).
Lines school() {
    // 英语 is shared by 一班 and 二班 through the combined field, and 张三's teacher line is what makes 钱七
    // exclusive with him. 音乐 and 美术 at 1.5 form 一班's pair, and the linked group 选修A covers 三班's
    // 2-period 体育 taught by 赵六 at 操场.
    return {"weekcount_begin",
            "5|1|4|3|1|",
            "weekcount_end",
            "course_begin",
            "语文|自动|自动|是|不是|正常|无所谓||",
            "数学|自动|自动|是|是|正常|无所谓||",
            "音乐|自动|自动|不是|不是|正常|无所谓||",
            "美术|自动|自动|不是|不是|正常|无所谓||",
            "体育|自动|自动|不是|不是|正常|无所谓||",
            "英语|自动|自动|是|不是|正常|无所谓||",
            "course_end",
            "teacher_begin",
            "张三|||||||钱七,:1.2,|",
            "李四|",
            "王五|",
            "赵六|",
            "钱七|",
            "孙八|",
            "teacher_end",
            "ground_begin",
            "操场|正常|1个班|",
            "ground_end",
            "jiaoyanzhu_begin",
            "语文组|张三,|",
            "jiaoyanzhu_end",
            "classname_begin",
            "一班|",
            "二班|",
            "三班|",
            "classname_end",
            "classplan@一班_begin",
            plan("语文", "张三", "5节", "", "不是合班课", "1节"),
            plan("数学", "李四", "5节"),
            plan("音乐", "王五", "1.5节"),
            plan("美术", "王五", "1.5节"),
            plan("体育", "赵六", "2节", "操场"),
            plan("英语", "钱七", "2节", "", "一班,二班"),
            "classplan@一班_end",
            "classplan@二班_begin",
            plan("语文", "张三", "5节"),
            plan("体育", "孙八", "2节", "操场"),
            plan("英语", "钱七", "2节", "", "一班,二班"),
            "classplan@二班_end",
            "classplan@三班_begin",
            plan("体育", "赵六", "2节", "操场"),
            "classplan@三班_end",
            "guanlian_begin",
            "选修A",
            "guanlian_end",
            "guanlianplan@选修A_begin",
            "三班|体育|2|赵六|操场|不连排|",
            "guanlianplan@选修A_end"};
}

// Each fixture uses its own unique temp folder for the session's path.ini and its own document.
struct Fixture {
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    tabwright::shell::Session session{
        dialogs, progress, common::testing::uniqueTempFolder("tw_position_tests") / "path.ini"};

    explicit Fixture(Lines lines = school()) { session.document() = ConditionDocument(lines); }
    // Writes a section by its begin/end markers, as the tests use it to seed data before an editor
    // opens.
    void add(const std::string& section, const Lines& content) {
        session.document().replaceSection({section + "_begin", section + "_end"}, content);
    }
    Lines section(const std::string& name) const {
        return session.document().sectionLines({name + "_begin", name + "_end"});
    }
};

// Turns 1-based periods and days into 0-based grid indexes, e.g. period 3 is row 2.
int row(int period) { return period - 1; }
int column(int day) { return day - 1; }

} // namespace

TEST(PositionEditor, ClassLimitsToggleNeverOnly) {
    Fixture f;
    PositionEditor editor(f.session, PositionCase::ClassLimits, "一班");
    EXPECT_EQ(editor.title(), "设置[一班]的排课限制");
    // Classes only toggle 不排, so this RatherNot setting has no effect on the clicks below.
    editor.setRestriction(PositionEditor::Restriction::RatherNot); // not offered for classes
    ASSERT_TRUE(editor.click(row(3), column(1)));
    EXPECT_EQ(editor.text(row(3), column(1)), "不排");
    ASSERT_TRUE(editor.click(row(4), column(1)));
    ASSERT_TRUE(editor.click(row(4), column(1))); // a second click empties it
    EXPECT_EQ(editor.text(row(4), column(1)), "");
    // Cleared first, so the check after save shows save itself marks the session modified.
    f.session.setModified(false);
    editor.save();
    EXPECT_TRUE(f.session.modified());
    EXPECT_EQ(f.section("classlimit@一班"), (Lines{"不排:1.3|"}));

    // A course takes the chosen restriction.
    PositionEditor course(f.session, PositionCase::CourseLimits, "体育");
    course.setRestriction(PositionEditor::Restriction::Best);
    course.click(row(2), column(2));
    EXPECT_EQ(course.text(row(2), column(2)), "最佳位置");
}

TEST(PositionEditor, CopyAllReplacesAndCopyMarkedKeepsTheRest) {
    Fixture f;
    f.add("classlimit@一班", {"不排:1.2|不排:2.3|"});
    f.add("classlimit@二班", {"不排:5.5|"});
    f.add("classlimit@三班", {"不排:5.5|不排:1.2|"});
    PositionEditor editor(f.session, PositionCase::ClassLimits, "一班");
    f.dialogs.queueChoice({"二班"});
    editor.copyAll();
    EXPECT_EQ(f.dialogs.choiceRequests().back().title, "要将＜一班＞的排课限制复制到哪些班级");
    EXPECT_EQ(f.section("classlimit@二班"), (Lines{"不排:1.2|不排:2.3|"}));

    // With no marked cells copyMarked only shows a hint and asks for no class.
    editor.copyMarked();
    EXPECT_EQ(f.dialogs.shownTexts().back(),
              "您还没有选择要复制的单元格（注：单击右键可以选择）！");
    editor.toggleMark(row(3), column(2)); // 2.3, "不排" here
    editor.toggleMark(row(2), column(1)); // 1.2 ... which is emptied before copying
    editor.click(row(2), column(1));
    f.dialogs.queueChoice({"三班"});
    editor.copyMarked();
    // 1.2 was marked but emptied, so 三班 loses its 1.2; the marked 2.3 is added and the unmarked
    // 5.5 stays.
    EXPECT_EQ(f.section("classlimit@三班"), (Lines{"不排:2.3|不排:5.5|"}));
}

TEST(PositionEditor, HalfCoursesPairAndAPairIsFixedAsTwoItems) {
    Fixture f;
    PositionEditor editor(f.session, PositionCase::ClassFixed, "一班");
    // The two 1.5-period courses are offered as one extra lesson "音乐|美术" after the single courses.
    EXPECT_EQ(editor.lessons(),
              (Lines{"语文", "数学", "音乐", "美术", "体育", "英语", "音乐|美术"}));
    // Clicking with no lesson selected only shows a hint.
    editor.click(row(4), column(1));
    EXPECT_EQ(f.dialogs.shownTexts().back().rfind("(1)请在右面方框内选择要预排的课程", 0), 0u);
    editor.selectLesson(6);
    ASSERT_TRUE(editor.click(row(3), column(1))) << f.dialogs.shownTexts().back();
    EXPECT_EQ(editor.text(row(3), column(1)), "音乐|美术");
    editor.save();
    // Fixing the pair stores one item per course in the same slot.
    EXPECT_EQ(f.section("classyupai@一班"), (Lines{"音乐:1.3|美术:1.3|"}));
}

TEST(PositionEditor, EachFixingCheckSaysWhy) {
    struct Case {
        const char* name;
        Lines section;
        Lines content;
        std::string lesson;
        int day;
        int period;
        std::string message;
    };
    // Each case seeds one section that makes fixing the lesson in 一班 fail. "none planned" seeds an
    // empty section and fails on 数学's early count of 0, while "plan reached" fails because 语文's
    // single early period is already fixed at 2.1.
    const Case cases[] = {
        {"exclusive teacher",
         {"classyupai@二班"},
         {"英语:1.2|"},
         "语文",
         1,
         2,
         "与张三互斥的教师:‘钱七’在“二班”班的星期一上午第1节课已预先安排了“英语”课程!"},
        {"teacher fixed elsewhere",
         {"classyupai@二班"},
         {"语文:1.3|"},
         "语文",
         1,
         3,
         "‘张三’教师在“二班”班(或这个班所属的关联组)的星期一上午第2节课已预先安排了“语文”课程!"},
        {"teacher in a linked group",
         {"guanlianyupai"},
         {"选修A:1.4|"},
         "体育",
         1,
         4,
         "‘赵六’教师在“三班”班(或这个班所属的关联组)的星期一上午第3节课已预先安排了“体育”课程!"},
        {"teaching group never",
         {"jiaoyanzhulimit@语文组"},
         {"不排:2.2|"},
         "语文",
         2,
         2,
         "“张三”教师或所在教研组在“星期二上午第1节课已设置为‘不排’！"
         "请先在教师或教研组排课限制中取消‘张三’教师相应位置的‘不排’设置后方可预排课程！"},
        {"course never",
         {"courselimit@体育"},
         {"不排:2.3|"},
         "体育",
         2,
         3,
         "“体育”课程在“星期二上午第2节课已设置为‘不排’！"
         "请先在课程排课限制中取消‘体育’课程相应位置的‘不排’设置后方可预排课程！"},
        {"class never",
         {"classlimit@一班"},
         {"不排:2.4|"},
         "数学",
         2,
         4,
         "“一班”班在“星期二上午第3节课已设置为‘不排’！"
         "请先在班级排课限制中取消一班相应位置的‘不排’设置后方可预排课程！"},
        {"venue never",
         {"groundlimit@操场"},
         {"不排:2.5|"},
         "体育",
         2,
         5,
         "“操场”场地在该位置已设置为‘不排’！请先在场地排课限制中取消‘操场’场地\r相应位置的‘不排’设"
         "置后"
         "方可预排课程！"},
        {"venue full",
         {"classyupai@二班"},
         {"体育:3.2|"},
         "体育",
         3,
         2,
         "该位置在‘操场’上课的班级或关联组： \r二班\r已达到‘教学场地特征’中规定的班级容量1个班！"},
        {"none planned",
         {"classyupai@三班"},
         {},
         "数学",
         1,
         1,
         "<一班:数学＞ 课程的‘早自习周课时’教学计划为 0 "
         "节，故不能预排该课程，若确实要预排该课，请在"
         "‘班级教学计划’中重新设置该课的‘早自习周课时’！"},
        {"plan reached",
         {"classyupai@一班"},
         {"语文:2.1|"},
         "语文",
         3,
         1,
         "＜一班:语文＞ "
         "的预排早自习课程,已达到教学计划中规定的1节!故不能预排该课程，若确实要预排该课，"
         "请在‘班级教学计划’中重新设置该课的‘早自习周课时’！"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.add(c.section.front(), c.content);
        PositionEditor editor(f.session, PositionCase::ClassFixed, "一班");
        const auto lessons = editor.lessons();
        // Finds the case's lesson by name in the editor's list; every case names a listed lesson.
        editor.selectLesson(static_cast<int>(std::find(lessons.begin(), lessons.end(), c.lesson) -
                                             lessons.begin()));
        // A refused click returns false, shows the reason and leaves the cell empty.
        EXPECT_FALSE(editor.click(row(c.period), column(c.day))) << c.name;
        ASSERT_FALSE(f.dialogs.shown().empty()) << c.name;
        EXPECT_EQ(f.dialogs.shownTexts().back(), c.message) << c.name;
        EXPECT_EQ(editor.text(row(c.period), column(c.day)), "") << c.name;
    }
}

TEST(PositionEditor, LinkedGroupsCheckEveryMemberClass) {
    Fixture f;
    PositionEditor editor(f.session, PositionCase::LinkedFixed, "");
    EXPECT_EQ(editor.title(), "预先安排关联课");
    ASSERT_EQ(editor.lessons(), (Lines{"选修A"}));
    editor.selectLesson(0);
    // Every member class's plan is checked: 三班's 体育 has 0 evening periods, so period 9 is refused.
    EXPECT_FALSE(editor.click(row(9), column(1)));
    EXPECT_EQ(
        f.dialogs.shownTexts().back(),
        "<三班:体育＞ 课程的‘晚自习周课时’为 0 节，故不能预排该关联组，若确实要预设该课，请在‘班级"
        "教学计划’中重新设置该课的‘晚自习周课时’！");
    ASSERT_TRUE(editor.click(row(2), column(1)));
    ASSERT_TRUE(editor.click(row(3), column(1)));
    // 体育 plans 2 periods, so a third fixed slot is refused.
    EXPECT_FALSE(editor.click(row(4), column(1)));
    EXPECT_EQ(f.dialogs.shownTexts().back(), "＜三班:体育＞ 的预排上下午课程及其预排关联组已达到 2 "
                                             "节,与教学计划中规定的 2 节相比，未排课程"
                                             "已经不足1节!");
    editor.save();
    EXPECT_EQ(f.section("guanlianyupai"), (Lines{"选修A:1.2|选修A:1.3|"}));
}

TEST(PositionEditor, ACombinedLessonIsFixedInItsPartnerClassToo) {
    Fixture f;
    PositionEditor editor(f.session, PositionCase::ClassFixed, "一班");
    // With partners on, fixing a combined lesson also writes it to the other classes in its
    // combined field.
    editor.setFixPartners(true);
    editor.selectLesson(5); // 英语, shared with 二班
    ASSERT_TRUE(editor.click(row(2), column(4))) << f.dialogs.shownTexts().back();
    editor.save();
    EXPECT_EQ(f.section("classyupai@一班"), (Lines{"英语:4.2|"}));
    EXPECT_EQ(f.section("classyupai@二班"), (Lines{"英语:4.2|"}));
}

TEST(PositionEditor, ByTeacherWritesAtOnceAndCancelKeepsIt) {
    Fixture f;
    PositionEditor editor(f.session, PositionCase::TeacherFixed, "张三");
    // Lists each "class:course" that the teacher teaches, in class order.
    EXPECT_EQ(editor.lessons(), (Lines{"一班:语文", "二班:语文"}));
    editor.selectLesson(1);
    ASSERT_TRUE(editor.click(row(3), column(4)));
    // Changes by teacher go straight into the class section, without calling save.
    EXPECT_EQ(f.section("classyupai@二班"), (Lines{"语文:4.3|"}));
    editor.selectLesson(0);
    ASSERT_TRUE(editor.click(row(4), column(4)));
    ASSERT_TRUE(editor.click(row(3), column(4))); // the removal is written at once as well
    EXPECT_TRUE(f.section("classyupai@二班").empty());
    // No unsaved change remains, so cancel asks nothing and returns true.
    EXPECT_TRUE(editor.cancel()); // nothing to ask: every change is in the document
    PositionEditor again(f.session, PositionCase::TeacherFixed, "张三");
    EXPECT_EQ(again.text(row(4), column(4)), "一班:语文");
}

TEST(PositionEditor, PrerequisitesAndNavigation) {
    Fixture empty(Lines{"course_begin", "course_end"});
    empty.dialogs.queueAnswer(common::Answer::Yes);
    EXPECT_EQ(
        checkPrerequisites(PositionCase::ClassLimits, empty.session.document(), empty.dialogs),
        Prerequisite::OpenWeek);
    EXPECT_EQ(empty.dialogs.shownTexts().back(), "您必须先输入周课时特征，要设置吗？");
    Fixture noGroups({"weekcount_begin", "5|0|4|3|0|", "weekcount_end"});
    noGroups.dialogs.queueAnswer(common::Answer::No);
    EXPECT_EQ(checkPrerequisites(PositionCase::LinkedFixed, noGroups.session.document(),
                                 noGroups.dialogs),
              Prerequisite::Stop);
    EXPECT_EQ(noGroups.dialogs.shownTexts().back(), "您还没有设置关联课程，要设置吗？");

    Fixture f;
    PositionEditor editor(f.session, PositionCase::ClassLimits, "二班");
    editor.click(row(2), column(1));
    // next saves the current entity first, then moves on; at the last class it stays put.
    editor.next(); // saves 二班 first
    EXPECT_EQ(editor.entity(), "三班");
    EXPECT_EQ(f.section("classlimit@二班"), (Lines{"不排:1.2|"}));
    editor.next();
    EXPECT_EQ(editor.entity(), "三班");
    editor.previous();
    // previous stops at the first class the same way.
    editor.previous();
    editor.previous();
    EXPECT_EQ(editor.entity(), "一班");
    f.dialogs.queueAnswer(common::Answer::No);
    editor.click(row(5), column(5));
    // An unsaved click makes cancel ask first; answering No keeps the editor open, so cancel
    // returns false.
    EXPECT_FALSE(editor.cancel());
    EXPECT_EQ(f.dialogs.shownTexts().back(), "真的不保存刚才所作的设置吗？");
}

TEST(PositionEditor, OneLessonASlotAndWhatTheGridCannotShowIsKept) {
    Fixture f;
    // 一班 has 语文 fixed at 1.2: 李四's 数学 cannot join it there, by teacher either.
    f.add("classyupai@一班", {"语文:1.2|不排:9.9|"});
    PositionEditor byTeacher(f.session, PositionCase::TeacherFixed, "李四");
    byTeacher.selectLesson(0);
    // One lesson per class slot: 李四's 数学 cannot join 语文 at 1.2, even when fixed by teacher.
    EXPECT_FALSE(byTeacher.click(row(2), column(1)));
    EXPECT_EQ(f.dialogs.shownTexts().back(), "“一班”班在星期一上午第1节课已预先安排了“语文”课程!");
    // A class whose linked group is fixed at the slot.
    f.add("guanlianyupai", {"选修A:2.2|"});
    PositionEditor byClass(f.session, PositionCase::ClassFixed, "三班");
    byClass.selectLesson(0);
    // A linked group fixed at a slot blocks its member class from fixing a lesson there.
    EXPECT_FALSE(byClass.click(row(2), column(2)));
    EXPECT_EQ(f.dialogs.shownTexts().back(), "<三班>所在的关联组：<选修A>已预排在了该位置！");

    // An item outside the week survives browsing and saving.
    PositionEditor editor(f.session, PositionCase::ClassFixed, "一班");
    editor.next();
    // 9.9 lies outside the five-day week yet is written back unchanged.
    EXPECT_EQ(f.section("classyupai@一班"), (Lines{"语文:1.2|不排:9.9|"}));

    // A combined lesson fixed and taken out again is not fixed in its partner class.
    PositionEditor partners(f.session, PositionCase::ClassFixed, "一班");
    partners.setFixPartners(true);
    partners.selectLesson(5);
    ASSERT_TRUE(partners.click(row(3), column(4)));
    // The second click removes the lesson, so saving writes nothing to the partner class.
    ASSERT_TRUE(partners.click(row(3), column(4)));
    partners.save();
    EXPECT_TRUE(f.section("classyupai@二班").empty());
}
