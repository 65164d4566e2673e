/*
 * Checks the teacher workload view built from a condition document. It holds one summary row per
 * teacher, in teacher-section order, followed by a detail row for each class plan line that names
 * that teacher, either as its teacher or in its teacher-group field. The tests drive a
 * TeacherPlans through its click-driven show and hide state and its column-by-column print buffer.
 * They also cover openTeacherPlans, which initialises the session's engine first and reports any
 * failure through the session's dialogs.
 */
#include "tabwright/conditions/teacher_plans.h"

#include "common/testing/scripted_dialogs.h"
#include "tabwright/shell/session.h"

#include <gtest/gtest.h>

using namespace tabwright::conditions;
using common::testing::RecordingProgress;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;
using tabwright::reports::ReportKind;
using Lines = std::vector<std::string>;
using Cells = std::array<std::string, kTeacherPlanColumns>;

namespace {

// 张三 teaches 音乐 in 一班 as a member of the line's teacher group; 李四's 数学 is one merged
// lesson of 一班 and 二班, listed from both classes' plans, and he teaches 美术 in 二班 too; 三班's
// 美术 line has no digits in its self-study fields, and its 体育 line no teacher at all.
Lines school() {
    // These expectations read each class plan line by field: 0 is the course, 1 the teacher and 2
    // the weekly periods. Field 8 holds the merged classes, 10 and 11 the early and evening
    // self-study periods, and 15 the teacher group. Blank self-study fields count as 0.
    return {"weekcount_begin",
            "5|1|4|3|2|",
            "weekcount_end",
            "course_begin",
            "语文|自动|自动|是|不是|正常|无所谓||",
            "数学|自动|自动|是|是|正常|无所谓||",
            "音乐|自动|自动|不是|不是|正常|无所谓||",
            "美术|自动|自动|不是|不是|正常|无所谓||",
            "体育|自动|自动|不是|不是|正常|无所谓||",
            "course_end",
            "teacher_begin",
            "张三|",
            "李四|",
            "王五|",
            "赵六|",
            "teacher_end",
            "classname_begin",
            "一班|",
            "二班|",
            "三班|",
            "classname_end",
            "classplan@一班_begin",
            "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|1节|2节|无所谓|||||",
            "数学|李四|4.5节||连课连上|自动||自动|二班,|无同步课|0 节|0 节|无所谓|||||",
            "音乐|王五|0.5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||张三&||",
            "classplan@一班_end",
            "classplan@二班_begin",
            "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|1节|0 节|无所谓|||||",
            "数学|李四|4.5节||连课连上|自动||自动|一班,|无同步课|0 节|0 节|无所谓|||||",
            "美术|李四|1节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "classplan@二班_end",
            "classplan@三班_begin",
            "美术|王五|1节||连课连上|自动||自动|不是合班课|无同步课|||无所谓|||||",
            "体育||2节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "classplan@三班_end"};
}

// A summary holds the name, distinct class count, distinct course count, summed periods, early
// study and evening study. For 张三 that is 5 + 0.5 + 5 = 10.5 periods, 1 + 0 + 1 = 2 early and 2 +
// 0 + 0 = 2 evening.
const Cells kZhang = {"张三", "2个班", "2门课", "10.5", "2", "2"};
// 李四's merged 数学 is listed from both classes, so both halves count: 4.5 + 4.5 + 1 = 10 periods,
// yet only 2 classes and 2 courses.
const Cells kLi = {"李四", "2个班", "2门课", "10", "0", "0"};
// 王五 keeps the 音乐 line that 张三 also gets through the group field: 0.5 + 1 = 1.5.
const Cells kWang = {"王五", "2个班", "2门课", "1.5", "0", "0"};
const Cells kZhao = {"赵六", "0个班", "0门课", "0", "0", "0"};

std::vector<Cells> cellsOf(const std::vector<TeacherPlanRow>& rows) {
    std::vector<Cells> cells;
    for (const TeacherPlanRow& row : rows) {
        cells.push_back(row.cells);
    }
    return cells;
}

// Each test builds its own session over scripted dialogs, so every message ends up in
// dialogs.shown().
struct SessionFixture {
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    tabwright::shell::Session session{dialogs, progress, "/nonexistent/path.ini"};
};

} // namespace

TEST(TeacherPlans, OneSummaryRowPerTeacherAboveItsAssignments) {
    const TeacherPlans plans{ConditionDocument(school())};
    // The teacher section's order, a teacher without lessons included; the line without a
    // teacher is nobody's.
    EXPECT_EQ(cellsOf(plans.allRows()),
              (std::vector<Cells>{kZhang,
                                  {"", "一班", "语文", "5", "1", "2"},
                                  {"", "一班", "音乐", "0.5", "0", "0"},
                                  {"", "二班", "语文", "5", "1", "0"},
                                  kLi,
                                  {"", "一班,二班,", "数学", "4.5", "0", "0"},
                                  {"", "二班,一班,", "数学", "4.5", "0", "0"},
                                  {"", "二班", "美术", "1", "0", "0"},
                                  kWang,
                                  {"", "一班", "音乐", "0.5", "0", "0"},
                                  {"", "三班", "美术", "1", "0", "0"},
                                  kZhao}));
    // allRows()[1] sits under 张三, so it points back at teacher 0 and that teacher's first
    // assignment.
    const TeacherPlanRow& firstDetail = plans.allRows()[1];
    EXPECT_FALSE(firstDetail.summary());
    EXPECT_EQ(firstDetail.teacher, 0);
    EXPECT_EQ(firstDetail.assignment, 0);
    EXPECT_EQ(plans.teachers()[2].assignments[1],
              (TeacherAssignment{"三班", "美术", PeriodCounts{1, 0, 0}}));

    // Sums of fractions come without the noise of adding them.
    const TeacherPlan fractions{"赵六",
                                {{"一班", "语文", {0.1, 0, 0}}, {"一班", "数学", {0.2, 0, 0}}}};
    // Plain double addition gives 0.30000000000000004 here, so totals() must round its sum for
    // this exact comparison to hold.
    EXPECT_EQ(fractions.totals().regular, 0.3);
}

TEST(TeacherPlans, ClicksOnSummaryRowsShowAndHideDetails) {
    TeacherPlans plans{ConditionDocument(school())};
    EXPECT_EQ(cellsOf(plans.rows()), (std::vector<Cells>{kZhang, kLi, kWang, kZhao}));

    // click takes an index into the currently shown rows, while detailsShown takes a teacher
    // index; here both happen to be 1.
    ASSERT_TRUE(plans.click(1)); // 李四
    EXPECT_TRUE(plans.detailsShown(1));
    EXPECT_EQ(cellsOf(plans.rows()),
              (std::vector<Cells>{kZhang,
                                  kLi,
                                  {"", "一班,二班,", "数学", "4.5", "0", "0"},
                                  {"", "二班,一班,", "数学", "4.5", "0", "0"},
                                  {"", "二班", "美术", "1", "0", "0"},
                                  kWang,
                                  kZhao}));
    // Detail rows and rows outside the grid change nothing.
    for (int row : {2, 4, 7, -1}) {
        // With 李四 open, rows 2 and 4 are his details, and 7 is one past the seven shown rows.
        EXPECT_FALSE(plans.click(row)) << row;
    }
    EXPECT_EQ(plans.rows().size(), 7u);

    // 王五's summary moved from row 2 to row 5. Opening it gives 9 rows, with his 三班 detail at row
    // 7.
    ASSERT_TRUE(plans.click(5)); // 王五, below 李四's details
    EXPECT_EQ(plans.rows().size(), 9u);
    EXPECT_EQ(plans.rows()[7].cells[1], "三班");
    ASSERT_TRUE(plans.click(1)); // 李四 again: hidden
    EXPECT_FALSE(plans.detailsShown(1));
    EXPECT_TRUE(plans.detailsShown(2));
    EXPECT_EQ(cellsOf(plans.rows())[2], kWang);

    plans.showAllDetails();
    EXPECT_EQ(plans.rows(), plans.allRows());
    plans.hideAllDetails();
    EXPECT_EQ(cellsOf(plans.rows()), (std::vector<Cells>{kZhang, kLi, kWang, kZhao}));
}

TEST(TeacherPlans, PrintListHoldsTheShownRowsColumnByColumn) {
    // The list needs only the teachers, the classes and their plans.
    TeacherPlans plans{ConditionDocument(
        Lines{"teacher_begin", "张三|", "teacher_end", "classname_begin", "一班|", "classname_end",
              "classplan@一班_begin",
              "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|1节|2节|无所谓|||||",
              "classplan@一班_end"})};
    // Each entry reads 'text|column.row|', after the title. Row 1 is the header and shown rows
    // start at 2, matching firstDataRow.
    auto buffer = plans.printBuffer();
    EXPECT_EQ(buffer.kind, ReportKind::Table);
    EXPECT_EQ(buffer.firstDataRow, 2);
    EXPECT_EQ(buffer.firstDataColumn, 1);
    EXPECT_EQ(buffer.lines,
              (Lines{"教师任课情况", "教师姓名|1.1|", "张三|1.2|", "任教班级|2.1|", "1个班|2.2|",
                     "任教课程|3.1|", "1门课|3.2|", "上下午课时数|4.1|", "5|4.2|",
                     "早自习课时数|5.1|", "1|5.2|", "晚自习课时数|6.1|", "2|6.2|"}));

    // The detail becomes row 3, and its empty name cell is still written as '|1.3|'.
    plans.showAllDetails();
    buffer = plans.printBuffer();
    EXPECT_EQ(buffer.lines,
              (Lines{"教师任课情况", "教师姓名|1.1|", "张三|1.2|", "|1.3|", "任教班级|2.1|",
                     "1个班|2.2|", "一班|2.3|", "任教课程|3.1|", "1门课|3.2|", "语文|3.3|",
                     "上下午课时数|4.1|", "5|4.2|", "5|4.3|", "早自习课时数|5.1|", "1|5.2|",
                     "1|5.3|", "晚自习课时数|6.1|", "2|6.2|", "2|6.3|"}));
}

TEST(TeacherPlans, OpensOnlyOverConditionsThatInitialise) {
    {
        SessionFixture f;
        f.session.document() = ConditionDocument(school());
        const auto plans = openTeacherPlans(f.session);
        ASSERT_TRUE(plans);
        EXPECT_EQ(plans->rows().size(), 4u);
        EXPECT_TRUE(f.dialogs.shown().empty());
        EXPECT_TRUE(f.session.engine().initialised);
    }
    struct Case {
        const char* what;
        Lines lines;
        std::string message;
    };
    Lines noTeachers = school();
    std::erase_if(noTeachers, [](const std::string& line) {
        return line == "teacher_begin" || line == "teacher_end";
    });
    Lines damagedPlan = school();
    std::erase(damagedPlan, "classplan@二班_end");
    // Each failure ends in one error dialog naming the first problem found. The empty document
    // stops at the week section, and an unterminated class plan gets kTeacherPlansUnavailable.
    const Case cases[] = {
        {"no teacher section", noTeachers, "没有输入教师特征，教师特征初始化失败!"},
        {"plan without its end", damagedPlan, std::string(kTeacherPlansUnavailable)},
        {"empty document", {}, "没有输入周课时特征，不能完成排课!"},
    };
    for (const Case& c : cases) {
        SessionFixture f;
        f.session.document() = ConditionDocument(c.lines);
        EXPECT_FALSE(openTeacherPlans(f.session)) << c.what;
        ASSERT_FALSE(f.dialogs.shown().empty()) << c.what;
        EXPECT_EQ(f.dialogs.shown().back().kind, common::MessageKind::Error) << c.what;
        EXPECT_EQ(f.dialogs.shown().back().text, c.message) << c.what;
    }
}
