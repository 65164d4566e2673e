/*
 * Exercises CourseTable: loading the course section into eight-column rows, column menus, row
 * commands, saving with validation, mutual exclusive courses, ready-made tree insertion, name
 * import and entry checks, the close prompt through a Session, and preview lines. courseDocument
 * wraps lines in course_begin/course_end. ScriptedDialogs queues answers and choices and records
 * every text shown, so each test checks both the table's result and the messages it produced.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/conditions/course_table.h"

#include "common/progress.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/shell/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace tabwright::conditions;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;
using Lines = std::vector<std::string>;

namespace {

// Holds only the course section, with the given lines between its markers.
ConditionDocument courseDocument(const Lines& courseLines) {
    ConditionDocument document;
    document.appendLine("course_begin");
    document.appendLines(courseLines);
    document.appendLine("course_end");
    return document;
}

CourseTable tableOf(const Lines& courseLines) {
    CourseTable table;
    table.load(courseDocument(courseLines));
    return table;
}

// Names in row order, used to check where row commands put rows.
Lines names(const CourseTable& table) {
    Lines result;
    for (const CourseRow& row : table.rows()) {
        result.push_back(row[NameColumn]);
    }
    return result;
}

// Finds an item by its caption and throws when none matches, so a renamed caption fails the test
// instead of dereferencing end().
const CourseMenuItem& menuItem(int column, const std::string& caption) {
    const auto& menu = courseColumnMenu(column);
    const auto it = std::find_if(menu.begin(), menu.end(), [&](const CourseMenuItem& item) {
        return item.caption == caption;
    });
    if (it == menu.end()) {
        throw std::runtime_error("no menu item " + caption);
    }
    return *it;
}

// The values a new row holds: an empty name, 自动, 自动, 是, 不是, 正常, 无所谓, and no exclusive courses.
const CourseRow kDefaults{"", "自动", "自动", "是", "不是", "正常", "无所谓", ""};

// An empty document gives one default row and does not count as a change.
TEST(CourseTableTest, LoadsTheSectionOrOneDefaultRow) {
    CourseTable empty;
    empty.load(ConditionDocument{});
    EXPECT_EQ(empty.rows(), std::vector<CourseRow>{kDefaults});
    EXPECT_FALSE(empty.changed());

    // Short lines are padded to the eight columns.
    const CourseTable table =
        tableOf({"语文|上午多|尽量早些|是|不是|优先安排|进度一致|数学,|", "数学|自动|"});
    ASSERT_EQ(table.rowCount(), 2);
    // Padding fills missing columns with empty text, not defaults: "数学|自动|" keeps only its name
    // and distribution.
    EXPECT_EQ(table.rows()[0], (CourseRow{"语文", "上午多", "尽量早些", "是", "不是", "优先安排",
                                          "进度一致", "数学,"}));
    EXPECT_EQ(table.rows()[1], (CourseRow{"数学", "自动", "", "", "", "", "", ""}));
}

TEST(CourseTableTest, MenuItemsStoreTheirValues) {
    struct Case {
        int column;
        std::string caption;
        std::string stored;
    };
    const Case cases[] = {
        {DistributionColumn, "一周课时分配　上午多", "上午多"},
        {DistributionColumn, "一周课时分配　一样多", "一样多"},
        {TimingColumn, "尽量安排晚些", "尽量晚些"},
        {MainSubjectColumn, "不是（默认值）", "不是"},
        {ScienceColumn, "是", "是"},
        {PriorityColumn, "优先安排", "优先安排"},
        {ProgressColumn, "进度一致", "进度一致"},
        {ExclusiveColumn, "取消互斥课程", ""},
    };
    for (const Case& c : cases) {
        CourseTable table = tableOf({"语文|下午多|尽量早些|是|是|正常|无所谓|数学,|", "数学|"});
        table.applyMenuItem(0, c.column, menuItem(c.column, c.caption));
        EXPECT_EQ(table.cell(0, c.column), c.stored) << c.caption;
        EXPECT_EQ(table.cell(1, c.column), "") << c.caption; // other rows untouched
        EXPECT_TRUE(table.changed());
    }
    // The name column offers no menu.
    EXPECT_TRUE(courseColumnMenu(NameColumn).empty());

    CourseTable table = tableOf({"语文|下午多|"});
    // "取消" keeps the old value and leaves changed() false.
    table.applyMenuItem(0, DistributionColumn, menuItem(DistributionColumn, "取消"));
    EXPECT_EQ(table.cell(0, DistributionColumn), "下午多");
    EXPECT_FALSE(table.changed());
}

// Column-wide items change every row, whichever row they were chosen on.
TEST(CourseTableTest, ColumnWideItemsChangeEveryRow) {
    CourseTable table = tableOf({"语文|下午多|尽量早些|是|是|正常|无所谓|",
                                 "数学|上午多|尽量晚些|不是|x|优先安排|进度一致|",
                                 "英语|自动|自动||不是|优先|乱值|"});
    table.applyMenuItem(1, DistributionColumn,
                        menuItem(DistributionColumn, "将该列值均设为默认值"));
    table.applyMenuItem(1, TimingColumn, menuItem(TimingColumn, "将该列均设为默认值"));
    table.applyMenuItem(0, ScienceColumn, menuItem(ScienceColumn, "该列值均取反"));
    table.applyMenuItem(0, PriorityColumn, menuItem(PriorityColumn, "该列值均取反"));
    table.applyMenuItem(0, ProgressColumn, menuItem(ProgressColumn, "该列值均取反"));
    // Anything but the "on" value inverts to it.
    const std::vector<CourseRow> expected{
        {"语文", "自动", "自动", "是", "不是", "优先安排", "进度一致", ""},
        {"数学", "自动", "自动", "不是", "是", "正常", "无所谓", ""},
        {"英语", "自动", "自动", "", "是", "优先安排", "无所谓", ""},
    };
    // Traced per column: science "是" → "不是" and "x" → "是"; priority "优先" → "优先安排"; progress "乱值"
    // ends as "无所谓". 主科 is untouched, so 英语 keeps "".
    EXPECT_EQ(table.rows(), expected);
}

TEST(CourseTableTest, RowCommandsKeepOneRow) {
    CourseTable table = tableOf({"语文|", "数学|"});
    EXPECT_EQ(table.insertRow(1), 1);
    EXPECT_EQ(table.rows()[1], kDefaults);
    // Enter on a row that is not last only moves down; after the insert, row 2 is the last, so
    // Enter there appends row 3.
    EXPECT_EQ(table.rowAfterEnter(0), 1);
    EXPECT_EQ(table.rowAfterEnter(2), 3); // Enter on the last row appends
    EXPECT_EQ(names(table), (Lines{"语文", "", "数学", ""}));

    // The question is asked on both tries with the same text; No leaves the rows as they were.
    ScriptedDialogs dialogs;
    dialogs.queueAnswer(common::Answer::No);
    EXPECT_FALSE(table.deleteCourse(2, dialogs));
    dialogs.queueAnswer(common::Answer::Yes);
    EXPECT_TRUE(table.deleteCourse(2, dialogs));
    EXPECT_EQ(names(table), (Lines{"语文", "", ""}));
    EXPECT_EQ(dialogs.shownTexts(), (Lines{"确实要删除“数学”课程?", "确实要删除“数学”课程?"}));

    // Clearing leaves the single default row, as removing the only row does.
    dialogs.queueAnswer(common::Answer::Yes);
    EXPECT_TRUE(table.clearCourses(dialogs));
    EXPECT_EQ(table.rows(), std::vector<CourseRow>{kDefaults});
    EXPECT_EQ(dialogs.shownTexts().back(), "确实要删除所有课程?");

    // The only row is emptied rather than removed.
    CourseTable single = tableOf({"语文|上午多|"});
    single.removeRow(0);
    EXPECT_EQ(single.rows(), std::vector<CourseRow>{kDefaults});
}

TEST(CourseTableTest, SaveWritesEveryNamedRowWithItsSpaces) {
    CourseTable table = tableOf({"语文|上午多|尽量早些|是|不是|优先安排|进度一致|数学,|"});
    table.appendRow();
    table.setName(1, "　数学　");
    table.appendRow();
    table.setName(2, "　　"); // only ideographic spaces: not a course
    ConditionDocument document = courseDocument({"旧|"});
    document.appendLine("teacher_begin");
    document.appendLine("teacher_end");
    ScriptedDialogs dialogs;
    ASSERT_TRUE(table.save(document, dialogs));
    EXPECT_EQ(document.lines(), (Lines{"teacher_begin", "teacher_end", "course_begin",
                                       "语文|上午多|尽量早些|是|不是|优先安排|进度一致|数学,|",
                                       "　数学　|自动|自动|是|不是|正常|无所谓||", "course_end"}));
    EXPECT_FALSE(table.changed());
    EXPECT_TRUE(dialogs.shownTexts().empty());
}

TEST(CourseTableTest, SaveRefusesReservedWordsAndRepeatedNames) {
    struct Case {
        Lines rows;
        std::string message;
    };
    // Compared verbatim, including its line break.
    const std::string reserved = "课程名称中出现了排课系统的保留字：“course_begin或course_end”\n"
                                 "，请换个课程名称再点击确定！";
    const Case cases[] = {
        {{"语文", "course_end"}, reserved},
        {{"course_begin"}, reserved},
        {{"语文", "数学", "语文"}, "“语文”课出现重复记录，将影响排课。请删除重复的课程"},
        // Two empty rows are a repeated empty name, although neither would be written.
        {{"语文", "", ""}, "“”课出现重复记录，将影响排课。请删除重复的课程"},
    };
    // Each case builds its rows by naming row 0 and appending the rest. A refusal shows exactly
    // one message, leaves the document as it was, and keeps changed() true.
    for (const Case& c : cases) {
        CourseTable table;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            if (i > 0) {
                table.appendRow();
            }
            table.setName(static_cast<int>(i), c.rows[i]);
        }
        ConditionDocument document = courseDocument({"旧|"});
        ScriptedDialogs dialogs;
        EXPECT_FALSE(table.save(document, dialogs));
        EXPECT_EQ(dialogs.shownTexts(), Lines{c.message});
        EXPECT_EQ(document.lines(), (Lines{"course_begin", "旧|", "course_end"}));
        EXPECT_TRUE(table.changed());
    }
}

// The choice list comes from the saved document, in its order, with multiple selection. Choosing
// 体育活动 for 体育 sets each to the other, while 语文 and 数学 keep their old lists.
TEST(CourseTableTest, ExclusiveChoiceIsMutual) {
    const Lines saved{"体育|", "体育活动|", "语文|", "数学|"};
    CourseTable table = tableOf({"体育|自动|自动|是|不是|正常|无所谓|语文,|",
                                 "体育活动|自动|自动|是|不是|正常|无所谓|数学,|",
                                 "语文|自动|自动|是|不是|正常|无所谓|体育,|",
                                 "数学|自动|自动|是|不是|正常|无所谓|体育活动,|"});
    ScriptedDialogs dialogs;
    dialogs.queueChoice({"体育活动"});
    ASSERT_TRUE(table.chooseExclusive(0, courseDocument(saved), dialogs));
    ASSERT_EQ(dialogs.choiceRequests().size(), 1U);
    EXPECT_EQ(dialogs.choiceRequests()[0].title, "请选择“体育”课程的互斥课程");
    EXPECT_EQ(dialogs.choiceRequests()[0].items, (Lines{"体育", "体育活动", "语文", "数学"}));
    EXPECT_TRUE(dialogs.choiceRequests()[0].multiple);
    EXPECT_EQ(table.cell(0, ExclusiveColumn), "体育活动,");
    EXPECT_EQ(table.cell(1, ExclusiveColumn), "体育,");
    EXPECT_EQ(table.cell(2, ExclusiveColumn), "体育,"); // not in the group: unchanged
    EXPECT_EQ(table.cell(3, ExclusiveColumn), "体育活动,");

    // Three courses: each gets the other two in the group's order.
    table.applyExclusive(2, {"数学", "体育"});
    // The group is the chosen courses followed by the row's own: 数学, 体育, 语文. 体育活动 is outside it
    // and keeps "体育,".
    EXPECT_EQ(table.cell(2, ExclusiveColumn), "数学,体育,");
    EXPECT_EQ(table.cell(3, ExclusiveColumn), "体育,语文,");
    EXPECT_EQ(table.cell(0, ExclusiveColumn), "数学,语文,");
    EXPECT_EQ(table.cell(1, ExclusiveColumn), "体育,");

    // Choosing nothing changes nothing.
    dialogs.queueChoice({});
    // An empty choice returns false and writes nothing.
    EXPECT_FALSE(table.chooseExclusive(1, courseDocument(saved), dialogs));
    EXPECT_EQ(table.cell(1, ExclusiveColumn), "体育,");
}

TEST(CourseTableTest, TreeInsertSkipsOnlyTopHeadings) {
    const auto& tree = readyMadeCourses();
    ASSERT_EQ(tree.size(), 4U);
    EXPECT_EQ(tree[2].children.at(0).name, "卫生学校");
    EXPECT_EQ(tree[2].children[0].children.size(), 38U);
    EXPECT_EQ(tree[3].children.at(0).children.size(), 25U);

    CourseTable table; // one empty default row, filled first
    ScriptedDialogs dialogs;
    // Top headings such as "中专课程" are skipped, but the second-level "卫生学校" is added as a course
    // and fills the empty default row. Its second occurrence is refused with a message.
    table.insertCourses({"中专课程", "卫生学校", "语文", "小学课程", "卫生学校", "数学"}, dialogs);
    EXPECT_EQ(names(table), (Lines{"卫生学校", "语文", "数学"}));
    EXPECT_EQ(table.rows()[2],
              (CourseRow{"数学", "自动", "自动", "是", "不是", "正常", "无所谓", ""}));
    EXPECT_EQ(dialogs.shownTexts(), Lines{"    “卫生学校”课程已经被添加到\n了课程特征表中！"});
    EXPECT_TRUE(table.changed());
}

TEST(CourseTableTest, ImportRefusesNamesTheDocumentCannotHold) {
    CourseTable table = tableOf({"语文|"});
    ScriptedDialogs dialogs;
    const int added =
        table.importNames({"数学\r", "", "语文", "体育 活动", "物理", "a|b", "历史:古代",
                           "音乐,美术", "course_end", "数学", "　美术　"},
                          dialogs);
    EXPECT_EQ(added, 3);
    EXPECT_EQ(names(table), (Lines{"语文", "数学", "物理", "　美术　"}));
    EXPECT_EQ(dialogs.shownTexts(),
              Lines{"以下课程名称含有不能使用的字符或是系统保留字，未能导入：\n体育 活动\na|b\n"
                    "历史:古代\n音乐,美术\ncourse_end"});
}

// A typed "|" (or another separator) is refused with the message naming the column; the row
// keeps its name and only a refusal-free name is stored.
TEST(CourseTableTest, EnteredNamesWithSeparatorsAreRefused) {
    CourseTable table = tableOf({"语文|"});
    ScriptedDialogs dialogs;
    // A refused entry keeps the old name and changed() false, and shows one message per attempt.
    EXPECT_FALSE(table.enterName(0, "语|文", dialogs));
    EXPECT_FALSE(table.enterName(0, "|", dialogs));
    EXPECT_FALSE(table.changed());
    EXPECT_EQ(names(table), Lines{"语文"});
    EXPECT_EQ(dialogs.shownTexts(), (Lines{"课程名称“语|文”中含有不能使用的字符“|”！",
                                           "课程名称“|”中含有不能使用的字符“|”！"}));
    EXPECT_TRUE(table.enterName(0, "语文(1)", dialogs));
    EXPECT_EQ(names(table), Lines{"语文(1)"});
    EXPECT_TRUE(table.changed());
    EXPECT_EQ(dialogs.shownTexts().size(), 2U);
}

TEST(CourseTableTest, CloseAsksOnlyAfterChanges) {
    struct Case {
        common::Answer answer;
        std::string name;
        CourseCloseStep step;
        bool saved;
    };
    const Case cases[] = {
        {common::Answer::Yes, "数学", CourseCloseStep::Close, true},
        {common::Answer::Yes, "course_begin", CourseCloseStep::Stay, false}, // save refused
        {common::Answer::No, "数学", CourseCloseStep::Close, false},
        {common::Answer::Cancel, "数学", CourseCloseStep::Stay, false},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        common::SilentProgress progress;
        // Each case gets a fresh session in a unique temporary folder, so the document starts with
        // no lines.
        tabwright::shell::Session session(
            dialogs, progress, common::testing::uniqueTempFolder("tw_course_table") / "path.ini");
        CourseTable table;
        table.load(session.document());
        EXPECT_EQ(confirmCourseClose(session, table, dialogs), CourseCloseStep::Close);
        EXPECT_TRUE(dialogs.shownTexts().empty());

        table.setName(0, c.name);
        dialogs.queueAnswer(c.answer);
        EXPECT_EQ(confirmCourseClose(session, table, dialogs), c.step) << c.name;
        EXPECT_EQ(dialogs.shownTexts().at(0), "是否保存对课程特征所作的修改特征?");
        // Three lines means course_begin, the one row and course_end. A refused save leaves the
        // document empty, and Cancel keeps the window open.
        EXPECT_EQ(session.document().lineCount(), c.saved ? 3 : 0);
        // Saving marks the timetable modified even when the rows are refused.
        EXPECT_EQ(session.modified(), c.answer == common::Answer::Yes);
    }
}

TEST(CourseTableTest, PreviewListsColumnByColumn) {
    const CourseTable table = tableOf({"语文|上午多|尽量早些|是|不是|优先安排|进度一致|数学,|"});
    const Lines expected{"全校课程名称及特征值",
                         "课程名称|1.1|",
                         "语文|1.2|",
                         "周课时分配|2.1|",
                         "上午多|2.2|",
                         "时间安排|3.1|",
                         "尽量早些|3.2|",
                         "主科|4.1|",
                         "是|4.2|",
                         "理科|5.1|",
                         "不是|5.2|",
                         "优先安排|6.1|",
                         "优先安排|6.2|",
                         "进度安排|7.1|",
                         "进度一致|7.2|",
                         "互斥课程|8.1|",
                         "数学,|8.2|"};
    // The title comes first, then each column's header as "title|c.1|" followed by its value as
    // "value|c.2|".
    EXPECT_EQ(table.previewLines(), expected);
}

} // namespace
