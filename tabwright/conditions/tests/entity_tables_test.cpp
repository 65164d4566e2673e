/*
 * Exercises the condition editor's entity grids for classes, teachers and venues, together with
 * teaching groups and name-list files, over ConditionDocument objects built from begin/end
 * sections. Each test loads grids from a document, edits cells or applies column menu items, and
 * answers dialogs through ScriptedDialogs queues that are consumed in the order the code asks. The
 * save tests check that saving is all-or-nothing: any refusal or cancelled question leaves every
 * document line as it was. The preview tests parse each "text|column.row|" line to check where
 * every grid lands in the printed layout.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/conditions/entity_tables.h"

#include "common/codepage.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/conditions/name_file.h"
#include "tabwright/document/condition_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

using namespace tabwright::conditions;
using common::Answer;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;
using Lines = std::vector<std::string>;

namespace {

// Seventeen fields follow a teacher's name, each ending in "|"; the empty one is a column whose
// stored default is empty, and a grid row with only its name set serialises to exactly these
// fields.
const std::string kTeacherDefaults = "较均匀|较连续|自动|自动|自动|正常||无所谓|无所谓|无所谓|"
                                     "无所谓|无所谓|自动|自动|同天上午|自动|";

// Because the defaults already end in "|", extra forms further fields; the third teacher below
// gets "1|" this way, a flag the grid must carry through a save.
std::string teacherLine(const std::string& name, const std::string& extra = "") {
    return name + "|" + kTeacherDefaults + extra;
}

// Wraps lines in key_begin and key_end markers, the form every section takes; keys with "@" such
// as "classplan@初一1班" give per-class sections.
void addSection(ConditionDocument& document, const std::string& key, const Lines& lines) {
    document.appendLine(key + "_begin");
    document.appendLines(lines);
    document.appendLine(key + "_end");
}

// Two classes with plans and a timetable, three teachers (王五 locked), one venue.
ConditionDocument schoolDocument() {
    // Only the first class has a sheet section, which the rename test expects to vanish together
    // with its plan.
    ConditionDocument document;
    addSection(document, "course", {"语文|自动|", "数学|自动|"});
    addSection(document, "classname", {"初一1班|正常|7 年级|", "初二1班|正常|8 年级|"});
    addSection(document, "teacher",
               {teacherLine("张三"), teacherLine("李四"), teacherLine("王五", "1|")});
    // Venue fields are name, priority and capacity, matching the venue default row {"", "正常",
    // "无限制"}.
    addSection(document, "ground", {"操场|正常|4个班|"});
    addSection(document, "classplan@初一1班", {"语文|张三|5|", "数学|李四|5|"});
    addSection(document, "sheet@初一1班", {"x|"});
    addSection(document, "classplan@初二1班", {"语文|王五|5|", "数学|李四|5|"});
    return document;
}

// Captions are matched exactly, padding spaces included, and a missing caption throws so the test
// fails instead of using a bad reference.
const EntityMenuItem& menuItem(EntityKind kind, int column, const std::string& caption) {
    const auto& menu = entityColumnMenu(kind, column);
    const auto it = std::find_if(menu.begin(), menu.end(), [&](const EntityMenuItem& item) {
        return item.caption == caption;
    });
    if (it == menu.end()) {
        throw std::runtime_error("no menu item " + caption);
    }
    return *it;
}

// Reads one column top to bottom so a whole column can be compared in a single expectation.
std::vector<std::string> column(const EntityGrid& grid, int c) {
    std::vector<std::string> result;
    for (int r = 0; r < grid.rowCount(); ++r) {
        result.push_back(grid.cell(r, c));
    }
    return result;
}

TEST(EntityTablesTest, MissingSectionsGiveOneDefaultRowEach) {
    EntityTables tables;
    // An empty document has none of the sections, so each grid falls back to a single default row.
    tables.load(ConditionDocument{});
    EXPECT_EQ(tables.grid(EntityKind::Classes).rows(), (std::vector<EntityRow>{{"", "正常", ""}}));
    EXPECT_EQ(tables.grid(EntityKind::Venues).rows(),
              (std::vector<EntityRow>{{"", "正常", "无限制"}}));
    // The teacher grid's unnamed default row writes no section line, while the same row with a
    // name set is written in full, as the lines below show.
    EXPECT_EQ(tables.grid(EntityKind::Teachers).sectionLines(), Lines{});
    EntityGrid teachers(EntityKind::Teachers);
    teachers.setCell(0, TeacherNameColumn, "赵六");
    EXPECT_EQ(teachers.sectionLines(), Lines{teacherLine("赵六")});
    // Loading alone does not mark the tables as changed.
    EXPECT_FALSE(tables.changed());
}

TEST(EntityTablesTest, MenuItemsStoreTheirValues) {
    struct Case {
        EntityKind kind;
        int column;
        std::string caption;
        std::string stored;
    };
    // Captions are normalised into stored values: "9  年级" keeps one space, "正    常" loses its
    // padding, "最多安排 10节" gains a space as "10 节", and the no-exclusive item stores an empty
    // string.
    const Case cases[] = {
        {EntityKind::Classes, ClassGradeColumn, "9  年级", "9 年级"},
        {EntityKind::Classes, ClassGradeColumn, "12 年级", "12 年级"},
        {EntityKind::Classes, ClassPriorityColumn, "正    常", "正常"},
        {EntityKind::Venues, VenueCapacityColumn, "可容纳 15个班同时上课", "15个班"},
        {EntityKind::Teachers, WeekSpreadColumn, "正课集中在 6 天之内完成", "6 天"},
        {EntityKind::Teachers, MorningMaximumColumn, "最多允许上 13节课", "13节"},
        {EntityKind::Teachers, MorningDaysColumn, "0 天上午", "0 天"},
        {EntityKind::Teachers, UnwantedColumn, "最多安排 10节", "10 节"},
        {EntityKind::Teachers, UnwantedColumn, "最多安排 3 节", "3 节"},
        {EntityKind::Teachers, CrossSubjectColumn, "不同学科课程不能在同一天上", "不能同天"},
        {EntityKind::Teachers, DoubleKindColumn, "该教师连课同天上下午各一班级", "上、下午"},
        {EntityKind::Teachers, ExclusiveTeachersColumn, "不设互斥教师", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EntityGrid grid(c.kind);
        // A second row is appended so the item goes to row 1 and row 0 can show that a single-cell
        // item leaves other rows at their defaults.
        grid.appendRow();
        grid.applyMenuItem(1, c.column, menuItem(c.kind, c.column, c.caption));
        EXPECT_EQ(grid.cell(1, c.column), c.stored);
        EXPECT_EQ(grid.cell(0, c.column),
                  defaultEntityRow(c.kind)[static_cast<std::size_t>(c.column)]);
    }
    // The name column offers no menu at all.
    EXPECT_TRUE(entityColumnMenu(EntityKind::Teachers, TeacherNameColumn).empty());
}

TEST(EntityTablesTest, ColumnWideActions) {
    ConditionDocument document = schoolDocument();
    EntityGrid grid(EntityKind::Teachers);
    grid.load(document);
    // Row 0 is changed first so the invert item works on a mixed column.
    grid.setCell(0, TeacherPriorityColumn, "优先安排");
    // Applied at row 2, the invert item flips every row between the two priority values: {优先安排,
    // 正常, 正常} becomes {正常, 优先安排, 优先安排}.
    grid.applyMenuItem(2, TeacherPriorityColumn,
                       menuItem(EntityKind::Teachers, TeacherPriorityColumn, "将该列值取反"));
    EXPECT_EQ(column(grid, TeacherPriorityColumn), (Lines{"正常", "优先安排", "优先安排"}));

    grid.setCell(1, NoonAdjacencyColumn, "尽量不连");
    grid.setCell(2, NoonAdjacencyColumn, "不能连排");
    // The cycle item moves every cell one step: the cell set to 尽量不连 becomes 无所谓, the one set to
    // 不能连排 becomes 尽量不连, and row 0's loaded value becomes 不能连排.
    grid.applyMenuItem(0, NoonAdjacencyColumn,
                       menuItem(EntityKind::Teachers, NoonAdjacencyColumn, "该列值循环取反"));
    EXPECT_EQ(column(grid, NoonAdjacencyColumn), (Lines{"不能连排", "无所谓", "尽量不连"}));

    grid.setCell(1, DoubleKindColumn, "无所谓");
    // Rows 0 and 2 turn to 同天下午 while the 无所谓 in row 1 becomes 同天上午, so a value outside the pair
    // is not kept.
    grid.applyMenuItem(0, DoubleKindColumn,
                       menuItem(EntityKind::Teachers, DoubleKindColumn, "该列值取反"));
    EXPECT_EQ(column(grid, DoubleKindColumn), (Lines{"同天下午", "同天上午", "同天下午"}));

    grid.setCell(0, UnwantedColumn, "2 节");
    // Copies row 0's value into every row, whichever row the item was applied at.
    grid.applyMenuItem(2, UnwantedColumn,
                       menuItem(EntityKind::Teachers, UnwantedColumn, "该列值均与第一位教师相同"));
    EXPECT_EQ(column(grid, UnwantedColumn), (Lines{"2 节", "2 节", "2 节"}));
}

TEST(EntityTablesTest, RowCommandsAskFirst) {
    EntityGrid venues(EntityKind::Venues);
    venues.load(schoolDocument());
    ScriptedDialogs dialogs;
    // Answers are consumed in order: No refuses the single delete, Yes confirms clearing all rows.
    dialogs.queueAnswer(Answer::No);
    dialogs.queueAnswer(Answer::Yes);
    EXPECT_FALSE(venues.deleteRow(0, dialogs));
    EXPECT_TRUE(venues.clearRows(dialogs));
    EXPECT_EQ(dialogs.shownTexts(), (Lines{"确实要删除“操场”场地?", "确实要删除所有教学场地?"}));
    // Clearing leaves one default venue row rather than an empty grid.
    EXPECT_EQ(venues.rows(), (std::vector<EntityRow>{{"", "正常", "无限制"}}));
    // Enter on the only row moves to row 1 and appends it, so the count grows from one to two.
    EXPECT_EQ(venues.rowAfterEnter(0), 1);
    EXPECT_EQ(venues.rowCount(), 2);
}

// Any refusal leaves the whole document as it was, even when an earlier grid is fine and a class
// was renamed (no plan question is asked: the dialogs have no answers queued).
TEST(EntityTablesTest, RefusedSaveWritesNothing) {
    struct Case {
        EntityKind kind;
        int row;
        std::string name;
        std::string message;
    };
    // Row 1 of the teachers repeats the first teacher's name; the venue and class cases use a
    // section marker as a name and are refused as reserved words; the expected messages keep their
    // embedded line breaks.
    const Case cases[] = {
        {EntityKind::Teachers, 1, "张三",
         "    教师特征输入选项卡中，教师姓名:“张三”出现重复记\n录，将影响排课。请删除重复的部分!"},
        {EntityKind::Venues, 0, "ground_end",
         "“教学场地特征输入”选项卡中出现了排课系统的保留字：“\nground_"
         "end”请换一个场地名称再点击确定！"},
        {EntityKind::Classes, 1, "classname_begin",
         "“班级特征输入”选项卡中出现了排课系统的保留字：“\nclassname_"
         "begin”请换一个班级名称再点击确定！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConditionDocument document = schoolDocument();
        const Lines before = document.lines();
        EntityTables tables;
        tables.load(document);
        tables.grid(EntityKind::Classes).setCell(0, ClassNameColumn, "初一9班");
        // Column 0 holds the name in all three grids.
        tables.grid(c.kind).setCell(c.row, 0, c.name);
        ScriptedDialogs dialogs;
        EXPECT_FALSE(tables.save(document, dialogs));
        EXPECT_EQ(dialogs.shownTexts(), Lines{c.message});
        // The document is compared with the snapshot taken before loading, so any partial write
        // would show.
        EXPECT_EQ(document.lines(), before);
    }

    // Two rows without names are a repetition too.
    ConditionDocument document = schoolDocument();
    EntityTables tables;
    tables.load(document);
    // Two appended unnamed rows collide on the empty name, and the message quotes it as an empty
    // pair of marks.
    tables.grid(EntityKind::Venues).appendRow();
    tables.grid(EntityKind::Venues).appendRow();
    ScriptedDialogs dialogs;
    EXPECT_FALSE(tables.save(document, dialogs));
    EXPECT_EQ(
        dialogs.shownTexts(),
        Lines{
            "    "
            "教学场地特征输入选项卡中，场地名称:“”出现重复记\n录，将影响排课。请删除重复的部分!"});
}

TEST(EntityTablesTest, RemovedClassQuestionDecidesItsPlan) {
    using tabwright::document::entitySection;
    // Section keys for a class's plan and timetable, built with the document's own helper.
    const auto plan = [](const std::string& c) { return entitySection("classplan@", c); };
    const auto sheet = [](const std::string& c) { return entitySection("sheet@", c); };

    {
        // Renamed with Yes: the plan and timetable go and are not moved to the new name.
        ConditionDocument document = schoolDocument();
        EntityTables tables;
        tables.load(document);
        tables.grid(EntityKind::Classes).setCell(0, ClassNameColumn, "初一2班");
        ScriptedDialogs dialogs;
        dialogs.queueAnswer(Answer::Yes);
        // The rename raises exactly one question, about the old name, and the single Yes answers
        // it.
        ASSERT_TRUE(tables.save(document, dialogs));
        ASSERT_EQ(dialogs.shownTexts().size(), 1U);
        // rfind with position 0 tests only that the message starts with this text.
        EXPECT_EQ(dialogs.shownTexts()[0].rfind("班级：“初一1班”已删除或名称已修改", 0), 0U);
        EXPECT_FALSE(document.hasSection(plan("初一1班")));
        EXPECT_FALSE(document.hasSection(sheet("初一1班")));
        EXPECT_FALSE(document.hasSection(plan("初一2班")));
        EXPECT_TRUE(document.hasSection(plan("初二1班")));
        EXPECT_EQ(document.sectionLines(tabwright::document::singletonSection("classname")),
                  (Lines{"初一2班|正常|7 年级|", "初二1班|正常|8 年级|"}));
        // The shown names follow the saved grid, and a successful save resets changed().
        EXPECT_EQ(tables.shownClassNames(), (Lines{"初一2班", "初二1班"}));
        EXPECT_FALSE(tables.changed());
    }
    {
        // Deleted with No: the plan stays, the class goes.
        ConditionDocument document = schoolDocument();
        EntityTables tables;
        tables.load(document);
        // Removing the second class raises one question; No keeps its plan section although its
        // class line goes.
        tables.grid(EntityKind::Classes).removeRow(1);
        ScriptedDialogs dialogs;
        dialogs.queueAnswer(Answer::No);
        ASSERT_TRUE(tables.save(document, dialogs));
        EXPECT_TRUE(document.hasSection(plan("初二1班")));
        EXPECT_EQ(document.sectionLines(tabwright::document::singletonSection("classname")),
                  Lines{"初一1班|正常|7 年级|"});
    }
    {
        // Cancel at the second question: nothing is written, not even the first Yes.
        ConditionDocument document = schoolDocument();
        const Lines before = document.lines();
        EntityTables tables;
        tables.load(document);
        // Clearing both classes asks twice; Cancel at the second aborts the whole save, so the
        // teacher rename is not written either and the tables stay marked changed.
        tables.grid(EntityKind::Classes).clear();
        tables.grid(EntityKind::Teachers).setCell(0, TeacherNameColumn, "张三丰");
        ScriptedDialogs dialogs;
        dialogs.queueAnswer(Answer::Yes);
        dialogs.queueAnswer(Answer::Cancel);
        EXPECT_FALSE(tables.save(document, dialogs));
        EXPECT_EQ(document.lines(), before);
        EXPECT_TRUE(tables.changed());
    }
}

TEST(EntityTablesTest, SaveKeepsTheTeachersLockFlag) {
    ConditionDocument document = schoolDocument();
    EntityTables tables;
    tables.load(document);
    EntityGrid& teachers = tables.grid(EntityKind::Teachers);
    teachers.removeRow(0);                             // 王五 moves up
    teachers.setCell(1, CrossGradeColumn, "不能同天"); // and is edited
    // A new first row pushes the locked teacher down to row 2, so the flag must follow the
    // teacher, not the row index.
    teachers.insertRow(0);
    teachers.setCell(0, TeacherNameColumn, "赵六");
    ScriptedDialogs dialogs;
    ASSERT_TRUE(tables.save(document, dialogs));
    std::string edited = teacherLine("王五", "1|");
    // The expected line replaces the first 无所谓 of the default fields, the one the cross-grade edit
    // changed, and keeps the "1|" flag at the end.
    edited.replace(edited.find("无所谓"), std::string("无所谓").size(), "不能同天");
    EXPECT_EQ(document.sectionLines(tabwright::document::singletonSection("teacher")),
              (Lines{teacherLine("赵六"), teacherLine("李四"), edited}));
}

TEST(EntityTablesTest, ExclusiveTeachersPropagate) {
    const ConditionDocument document = schoolDocument();
    // Positions are "day.period" strings; they are stored after ":" and each entry, name or
    // position, ends with ",".
    const Lines positions{"1.4", "2.4"};
    struct Case {
        ExclusivePropagation propagation;
        Lines expected; // 张三, 李四, 王五
    };
    // AllMutual gives each listed teacher the rest of the set including row 0's teacher,
    // OnlyWithCurrent gives them row 0's teacher only, and None writes row 0 alone; every entry
    // carries the same positions.
    const Case cases[] = {
        {ExclusivePropagation::AllMutual,
         {"李四,王五,:1.4,2.4,", "张三,王五,:1.4,2.4,", "李四,张三,:1.4,2.4,"}},
        {ExclusivePropagation::OnlyWithCurrent,
         {"李四,王五,:1.4,2.4,", "张三,:1.4,2.4,", "张三,:1.4,2.4,"}},
        {ExclusivePropagation::None, {"李四,王五,:1.4,2.4,", "", ""}},
    };
    for (const Case& c : cases) {
        EntityGrid grid(EntityKind::Teachers);
        grid.load(document);
        grid.applyExclusive(0, {"李四", "王五"}, positions, c.propagation);
        EXPECT_EQ(column(grid, ExclusiveTeachersColumn), c.expected);
    }

    EntityGrid grid(EntityKind::Teachers);
    grid.load(document);
    // With no positions nothing is written for anyone, even under AllMutual.
    grid.applyExclusive(0, {"李四"}, {}, ExclusivePropagation::AllMutual);
    EXPECT_EQ(column(grid, ExclusiveTeachersColumn), (Lines{"", "", ""}));
    ScriptedDialogs dialogs;
    // Choosing the row's own teacher is refused with a message and an empty result.
    dialogs.queueChoice({"张三", "李四"});
    EXPECT_TRUE(grid.chooseExclusive(0, dialogs).empty());
    EXPECT_EQ(dialogs.shownTexts(), Lines{"“张三”教师不能与自己互斥!"});
    // The choice offers every teacher of the grid, the row's own included.
    EXPECT_EQ(dialogs.choiceRequests().at(0).items, (Lines{"张三", "李四", "王五"}));
}

TEST(EntityTablesTest, DaysAndBySubject) {
    const ConditionDocument document = schoolDocument();
    EntityGrid grid(EntityKind::Teachers);
    grid.load(document);
    // Answers are queued for three calls in order: the days for chooseDays, subject and number "3"
    // for the first setBySubject, then subject and "abc" for the second.
    ScriptedDialogs dialogs;
    dialogs.queueChoice({"星期一", "星期三"});
    dialogs.queueChoice({"数学"});
    dialogs.queueText("3");
    dialogs.queueChoice({"语文"});
    dialogs.queueText("abc");
    EXPECT_TRUE(grid.chooseDays(1, EveningDaysColumn, dialogs));
    EXPECT_EQ(grid.cell(1, EveningDaysColumn), "星期一,星期三");
    EXPECT_EQ(dialogs.choiceRequests().at(0).title, "请选择“李四”老师指定晚自习课程在哪些天");
    common::testing::RecordingProgress progress;
    // Only row 1, the math teacher in the plans, gets "3 天"; teachers of other subjects keep 自动.
    EXPECT_TRUE(grid.setBySubject(MorningDaysColumn, document, dialogs, progress));
    EXPECT_EQ(column(grid, MorningDaysColumn), (Lines{"自动", "3 天", "自动"}));
    ASSERT_FALSE(progress.events().empty());
    EXPECT_EQ(progress.events().front().text, "教师特征设置进度");
    // The progress window opens under its title, reaches 100 and is closed again.
    EXPECT_EQ(progress.values().back(), 100);
    EXPECT_FALSE(progress.isOpen());
    const std::size_t events = progress.events().size();
    // "abc" is not a number, so the call fails after the subject choice.
    EXPECT_FALSE(grid.setBySubject(DailyMaximumColumn, document, dialogs, progress));
    EXPECT_EQ(progress.events().size(), events); // refused before the progress window
    EXPECT_EQ(column(grid, DailyMaximumColumn), (Lines{"自动", "自动", "自动"}));
    EXPECT_EQ(dialogs.shownTexts(), Lines{"您没有输入正确的阿拉伯数字，设置没有成功！"});
    // Digits with more after them are no number either.
    for (const char* typed : {"3节", "-1", "3 4"}) {
        dialogs.queueChoice({"语文"});
        dialogs.queueText(std::string(typed));
        EXPECT_FALSE(grid.setBySubject(DailyMaximumColumn, document, dialogs, progress)) << typed;
        EXPECT_EQ(dialogs.shownTexts().back(), "您没有输入正确的阿拉伯数字，设置没有成功！");
    }
    // None of the refused inputs changed the column.
    EXPECT_EQ(column(grid, DailyMaximumColumn), (Lines{"自动", "自动", "自动"}));
}

TEST(EntityTablesTest, ImportRefusesBadNamesAndSkipsPresentOnes) {
    EntityGrid classes(EntityKind::Classes);
    classes.load(schoolDocument());
    const std::vector<EntityRow> before = classes.rows();
    ScriptedDialogs dialogs;
    // Of eight names: the present class is skipped, "初三1班\r" is added without its carriage return,
    // the empty line is skipped silently, the names with a space, a comma or a section marker are
    // refused and listed, "初三4班" is added and the repeated "初三1班" is skipped, which gives 2.
    EXPECT_EQ(classes.importNames({"初一1班", "初三1班\r", "", "初三 2班", "初三,3班", "初三4班",
                                   "classname_end", "初三1班"},
                                  dialogs),
              2);
    EXPECT_EQ(classes.names(), (Lines{"初一1班", "初二1班", "初三1班", "初三4班"}));
    // Existing rows keep their places; imported names are only appended after them.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), classes.rows().begin()));
    EXPECT_EQ(dialogs.shownTexts(),
              Lines{"以下班级名称含有不能使用的字符或是系统保留字，未能导入：\n初三 2班\n初三,3班\n"
                    "classname_end"});

    // The teacher grid also refuses the backslash.
    EntityGrid teachers(EntityKind::Teachers);
    ScriptedDialogs quiet;
    // The backslash name is refused with one message while the other name is still imported.
    EXPECT_EQ(teachers.importNames({"a\\b", "赵六"}, quiet), 1);
    EXPECT_EQ(teachers.names(), Lines{"赵六"});
    EXPECT_EQ(quiet.shown().size(), 1U);
}

// A "|" typed into a name cell is refused with the message naming the column, nothing stored;
// the editor ignores the grid's other refused keys and takes "|" so that it can be refused.
TEST(EntityTablesTest, EnteredNamesWithSeparatorsAreRefused) {
    const struct {
        EntityKind kind;
        const char* message;
    } cases[] = {
        {EntityKind::Classes, "班级名称“初一|1班”中含有不能使用的字符“|”！"},
        {EntityKind::Teachers, "教师姓名“初一|1班”中含有不能使用的字符“|”！"},
        {EntityKind::Venues, "场地名称“初一|1班”中含有不能使用的字符“|”！"},
    };
    for (const auto& c : cases) {
        EntityGrid grid(c.kind);
        grid.load(schoolDocument());
        const std::vector<EntityRow> before = grid.rows();
        ScriptedDialogs dialogs;
        // The refused entry leaves rows and the changed flag untouched.
        EXPECT_FALSE(grid.enterName(0, "初一|1班", dialogs));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), grid.rows().begin()));
        EXPECT_FALSE(grid.changed());
        EXPECT_EQ(dialogs.shownTexts(), Lines{c.message});
        // A valid name is stored without a further message.
        EXPECT_TRUE(grid.enterName(0, "新名称", dialogs));
        EXPECT_EQ(grid.cell(0, 0), "新名称");
        EXPECT_EQ(dialogs.shownTexts().size(), 1U);

        EXPECT_FALSE(grid.ignoresKey("|"));
        EXPECT_TRUE(grid.ignoresKey(" "));
        EXPECT_TRUE(grid.ignoresKey(","));
        // Ordinary characters reach the editor.
        EXPECT_FALSE(grid.ignoresKey("a"));
    }
    EXPECT_TRUE(EntityGrid(EntityKind::Teachers).ignoresKey("\\"));
}

TEST(TeachingGroupsTest, AddRefusesSeparatorsAndMembersAreRewritten) {
    ConditionDocument document = schoolDocument();
    TeachingGroups groups;
    groups.load(document);
    ScriptedDialogs dialogs;
    // A space, "|", ":", ",", "&" and "@" are each refused with one message.
    for (const std::string bad : {"语 文组", "语|文组", "a:b", "a,b", "a&b", "a@b"}) {
        EXPECT_FALSE(groups.add(bad, dialogs)) << bad;
    }
    EXPECT_EQ(dialogs.shown().size(), 6U);
    EXPECT_EQ(dialogs.shownTexts()[1], "教研组名称“语|文组”中含有不能使用的字符“|”！");
    EXPECT_TRUE(groups.groups().empty());
    EXPECT_TRUE(groups.add("语文组", dialogs));
    // Adding an existing name still succeeds but lists it only once.
    EXPECT_TRUE(groups.add("语文组", dialogs));
    EXPECT_EQ(groups.groups(), Lines{"语文组"});
    // A group without members writes nothing; the jiaoyanzhu section appears only once members are
    // stored.
    EXPECT_FALSE(document.hasSection(tabwright::document::singletonSection("jiaoyanzhu")));

    dialogs.queueChoice({"张三", "王五"});
    EXPECT_TRUE(groups.chooseMembers(document, "语文组", dialogs));
    // The name that is not a teacher of the document is reported in the last message and not
    // stored.
    EXPECT_EQ(groups.importMembers(document, "语文组", {"张三", "李四", "钱七"}, dialogs), 2);
    EXPECT_EQ(TeachingGroups::members(document, "语文组"), (Lines{"张三", "王五", "李四"}));
    EXPECT_EQ(document.sectionLines(tabwright::document::singletonSection("jiaoyanzhu")),
              Lines{"语文组|张三,王五,李四,|"});
    EXPECT_NE(dialogs.shownTexts().back().find("\n钱七"), std::string::npos);

    // Removing the group also drops its member list from the document.
    groups.remove(document, "语文组");
    EXPECT_TRUE(groups.groups().empty());
    EXPECT_TRUE(TeachingGroups::members(document, "语文组").empty());
}

TEST(TeachingGroupsTest, GenerationPerGradeAndSchoolWide) {
    ConditionDocument document = schoolDocument();
    // An existing group whose member teaches no plan line, to show that generation keeps existing
    // groups and members.
    addSection(document, "jiaoyanzhu", {"数学组|赵六,|"});
    TeachingGroups groups;
    groups.load(document);
    ScriptedDialogs dialogs;
    // true makes one group per grade and subject from the class plans: each class's grade and each
    // plan line's teacher.
    groups.generate(document, true, dialogs);
    // Existing groups stay first; new ones follow ordered by subject, then by grade.
    EXPECT_EQ(groups.groups(),
              (Lines{"数学组", "7 年级语文组", "8 年级语文组", "7 年级数学组", "8 年级数学组"}));
    EXPECT_EQ(TeachingGroups::members(document, "8 年级数学组"), Lines{"李四"});
    EXPECT_TRUE(dialogs.shown().empty());

    // false makes school-wide subject groups; the existing 数学组 keeps its earlier member and gains
    // the plan's math teacher after it.
    groups.generate(document, false, dialogs);
    EXPECT_EQ(TeachingGroups::members(document, "语文组"), (Lines{"张三", "王五"}));
    EXPECT_EQ(TeachingGroups::members(document, "数学组"), (Lines{"赵六", "李四"}));
    // The section is written at the end of the document.
    EXPECT_EQ(document.lines().back(), "jiaoyanzhu_end");

    groups.removeAll(document);
    EXPECT_FALSE(document.hasSection(tabwright::document::singletonSection("jiaoyanzhu")));

    // Without grades the warning comes first and the groups are still made.
    ConditionDocument noGrades;
    addSection(noGrades, "course", {"语文|"});
    addSection(noGrades, "classname", {"一班|正常||"});
    addSection(noGrades, "classplan@一班", {"语文|张三|5|"});
    // The class line has an empty grade field, so the subject group is named without a grade.
    groups.generate(noGrades, true, dialogs);
    EXPECT_EQ(dialogs.shown().size(), 1U);
    EXPECT_EQ(groups.groups(), Lines{"语文组"});
}

// The column and row of a print-list cell line "text|column.row|"; {0, 0} when malformed.
std::pair<int, int> cellPosition(const std::string& line) {
    // Searching from the second-last character skips the trailing "|", so bar is the "|" before
    // "column.row"; for "a|2.3|" bar is 1 and dot is 3, giving {2, 3}.
    const auto bar = line.rfind('|', line.size() >= 2 ? line.size() - 2 : 0);
    const auto dot = line.find('.', bar == std::string::npos ? 0 : bar);
    // Lines without a trailing "|" or without a dot after bar count as malformed.
    if (bar == std::string::npos || dot == std::string::npos || line.back() != '|') {
        return {0, 0};
    }
    return {std::stoi(line.substr(bar + 1, dot - bar - 1)),
            std::stoi(line.substr(dot + 1, line.size() - dot - 2))};
}

// The table row of the cell whose whole line starts with text + "|"; 0 when there is none.
int rowOf(const Lines& lines, const std::string& text) {
    // Index 0 is the title line, which carries no position, so the search starts at 1.
    for (std::size_t k = 1; k < lines.size(); ++k) {
        if (lines[k].rfind(text + "|", 0) == 0) {
            return cellPosition(lines[k]).second;
        }
    }
    return 0;
}

TEST(EntityTablesTest, PreviewStacksTheThreeGridsUnderTheirTitles) {
    EntityTables tables;
    tables.load(schoolDocument());
    const Lines lines = tables.previewLines();
    // Classes in rows 1-4, an empty row, teachers in 6-10 (17 columns: 王五's lock flag is not
    // printed), an empty row, venues in 12-14.
    ASSERT_EQ(lines.size(), 1U + (1 + 3 * 3) + (1 + 17 * 4) + (1 + 3 * 2));
    EXPECT_EQ(lines[0], "全校班级、教师、场地特征值");
    EXPECT_EQ(
        Lines(lines.begin() + 1, lines.begin() + 11),
        (Lines{"班级特征值|1.1|", "班级名称|1.2|", "初一1班|1.3|", "初二1班|1.4|", "优先安排|2.2|",
               "正常|2.3|", "正常|2.4|", "所属年级|3.2|", "7 年级|3.3|", "8 年级|3.4|"}));
    EXPECT_EQ(Lines(lines.begin() + 11, lines.begin() + 15),
              (Lines{"教师特征值|1.6|", "教师姓名|1.7|", "张三|1.8|", "李四|1.9|"}));
    EXPECT_EQ(Lines(lines.end() - 7, lines.end()),
              (Lines{"教学场地特征值|1.12|", "场地名称|1.13|", "操场|1.14|", "优先安排|2.13|",
                     "正常|2.14|", "场地容量|3.13|", "4个班|3.14|"}));
    // Each cell appears exactly once: the locked teacher's name in row 10, the last teacher
    // column's header in column 17 and its value for the last teacher.
    for (const char* cell : {"王五|1.10|", "连课天数|17.7|", "自动|17.10|"}) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), cell), 1) << cell;
    }
    for (std::size_t k = 1; k < lines.size(); ++k) {
        const auto [column, row] = cellPosition(lines[k]);
        // Rows 5 and 11 are the blank separators, so no cell may sit there.
        EXPECT_TRUE(column >= 1 && column <= 17 && row >= 1 && row != 5 && row != 11) << lines[k];
    }
}

TEST(EntityTablesTest, PreviewPlacesEachGridBelowTheRowsShownAbove) {
    const struct {
        Lines classes; // names added to the class grid of an empty document, unsaved
        Lines teachers;
        int teacherTitle;
        int venueTitle;
    } cases[] = {
        {{}, {}, 5, 9},                              // one default row each
        {{"一班", "二班", "三班"}, {}, 7, 11},       // the first name fills the empty row
        {{"一班"}, {"张三", "李四", "王五"}, 5, 11}, // the teachers push only the venues down
    };
    for (const auto& c : cases) {
        EntityTables tables;
        tables.load(ConditionDocument{});
        for (const std::string& name : c.classes) {
            // addName fills an empty row first, then appends.
            tables.grid(EntityKind::Classes).addName(name);
        }
        for (const std::string& name : c.teachers) {
            tables.grid(EntityKind::Teachers).addName(name);
        }
        const Lines lines = tables.previewLines();
        EXPECT_EQ(rowOf(lines, "班级特征值"), 1);
        // Each grid's header row follows directly under its title row.
        EXPECT_EQ(rowOf(lines, "教师特征值"), c.teacherTitle);
        EXPECT_EQ(rowOf(lines, "教师姓名"), c.teacherTitle + 1);
        EXPECT_EQ(rowOf(lines, "教学场地特征值"), c.venueTitle);
        EXPECT_EQ(rowOf(lines, "场地容量"), c.venueTitle + 1);
        std::vector<std::pair<int, int>> positions;
        for (std::size_t k = 1; k < lines.size(); ++k) {
            positions.push_back(cellPosition(lines[k]));
        }
        std::sort(positions.begin(), positions.end());
        // After sorting, equal neighbours would mean two cells share a position.
        EXPECT_EQ(std::adjacent_find(positions.begin(), positions.end()), positions.end())
            << "two cells at one position";
        // A malformed line parses to {0, 0} and would sort first.
        EXPECT_EQ(positions.front().first, 1); // every line parsed
    }
}

} // namespace

// Every name list is read the same way: UTF-8 when the bytes are valid UTF-8 (its byte order mark
// dropped), else GB18030; line breaks removed and empty lines skipped.
TEST(NameFile, ReadsUtf8OrGb18030AndSkipsEmptyLines) {
    const std::string text = "张三\r\n\r\n李四\n\n 王五 \r\nAB";
    const Lines expected{"张三", "李四", " 王五 ", "AB"};
    const auto gb = common::utf8ToGb18030(text);
    ASSERT_TRUE(gb.ok);
    // "张三" in GB18030 is no valid UTF-8, so the fallback is really taken.
    ASSERT_FALSE(common::isValidUtf8(gb.text));
    // Plain UTF-8, UTF-8 with a byte order mark and the GB18030 bytes all read to the same list;
    // the spaces around the third name stay, only line breaks go.
    for (const std::string& bytes : {text, "\xEF\xBB\xBF" + text, gb.text}) {
        EXPECT_EQ(nameFileLines(bytes), expected);
    }
    // An empty file and a file with only a byte order mark give an empty list, not a failure.
    EXPECT_EQ(nameFileLines(""), Lines{});
    EXPECT_EQ(nameFileLines("\xEF\xBB\xBF"), Lines{});
    EXPECT_FALSE(nameFileLines("ab\xD5")); // neither: a truncated GB18030 character
}

TEST(NameFile, ChooseNameFileReadsTheChosenFileOrSaysWhy) {
    const auto folder = common::testing::uniqueTempFolder("tw_name_file_test");
    std::filesystem::create_directories(folder);
    const auto good = folder / "good.txt";
    const auto bad = folder / "bad.txt";
    // Binary mode keeps the "\r\n" bytes exactly as written.
    std::ofstream(good, std::ios::binary) << "\xEF\xBB\xBF初一1班\r\n\r\n初一2班\r\n";
    std::ofstream(bad, std::ios::binary) << "ab\xD5";
    ScriptedDialogs dialogs;
    dialogs.queueFile(good.string());
    dialogs.queueFile(bad.string());
    // The third request is cancelled, so chooseNameFile fails without a message.
    dialogs.queueFile(std::nullopt);
    EXPECT_EQ(chooseNameFile(dialogs, "t", "文本文件|*.txt"), (Lines{"初一1班", "初一2班"}));
    EXPECT_FALSE(chooseNameFile(dialogs, "t", "文本文件|*.txt"));
    EXPECT_EQ(dialogs.shownTexts(), Lines{"文件“" + bad.string() + "”不是可以识别的文本文件！"});
    EXPECT_FALSE(chooseNameFile(dialogs, "t", "文本文件|*.txt"));
    EXPECT_EQ(dialogs.shownTexts().size(), 1u);
    std::filesystem::remove_all(folder);

    // A UTF-8 list reaches an import whole: before, its bytes were read as GB18030.
    ScriptedDialogs quiet;
    EntityTables tables;
    EXPECT_EQ(
        tables.grid(EntityKind::Classes).importNames(*nameFileLines("初三1班\n初三2班\n"), quiet),
        2);
    EXPECT_EQ(tables.grid(EntityKind::Classes).names(), (Lines{"初三1班", "初三2班"}));
}
