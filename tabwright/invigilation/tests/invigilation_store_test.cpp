/*
 * Checks the invigilation store against condition documents built in memory, covering the room
 * grid, the exam plan tree, the invigilator grid, saving, occupied lesson periods, table loading,
 * the arrangement sheet and the options. Each piece loads from a ConditionDocument and is edited
 * through menus whose dialogs come from ScriptedDialogs. ScriptedDialogs replays queued answers,
 * files and texts and records every message, choice and request it was shown. saveEntry validates
 * all three editors before it writes them back, and loadStoredTables or loadTables turn the
 * document into the tables the arrangement reads. Editors must load a document before they are
 * edited or saved.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/invigilation/invigilation_store.h"

#include "common/codepage.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/shell/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace tabwright::invigilation;
using common::Answer;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;
using Lines = std::vector<std::string>;

namespace {

const std::string kMorning = "2024-06-20\n(08:00--10:00)";
const std::string kAfternoon = "2024-06-20\n(14:30--16:00)";

// Wraps content in the name_begin / name_end marker lines that delimit a document section, so
// section("x", {"a"}) gives {"x_begin", "a", "x_end"}.
Lines section(std::string_view name, const Lines& content) {
    Lines lines{std::string(name) + "_begin"};
    lines.insert(lines.end(), content.begin(), content.end());
    lines.push_back(std::string(name) + "_end");
    return lines;
}

// Appends the parts in the given order, keeping duplicates.
Lines concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Builds n room lines R1..Rn, each with a count of 2 and an empty grade field; a count of zero or
// less gives no lines.
Lines rooms(int n) {
    Lines lines;
    for (int k = 1; k <= n; ++k) {
        lines.push_back("R" + std::to_string(k) + "|2 位||");
    }
    return lines;
}

// Rooms, two exam times, three invigilators with restrictions.
Lines storedSchool() {
    return concat({
        section("jiankaoground", {"第1考室|2 位|7 年级,8 年级,|", "第2考室|3 位|无所谓|"}),
        section("kaoshixiangxi",
                {kMorning + "|语文|7 年级|第1考室,第2考室,|", kAfternoon + "|数学||第2考室,|"}),
        section("kaoshiteacher", {"张三|5 次|是|7 年级,|数学,|" + kMorning + ",|李四,|",
                                  "李四|不限制|不是|不限制|不限制|不限制|不限制|",
                                  "李|0 次|不是|不限制|不限制|不限制|张三,|"}),
        section("jiankaoxiangxijieci", {kMorning + "|1@1-2|", kAfternoon + "|1@5-6|"}),
    });
}

// Lists the names of the placed rooms in grid order, group by group.
std::vector<std::string> names(const RoomGrid& grid) {
    std::vector<std::string> out;
    for (const auto& room : grid.placedRooms()) {
        out.push_back(room.cells.name);
    }
    return out;
}

// Returns the first exact caption match or -1, and the tests pass the result straight to
// applyMenuItem.
int menuIndex(const std::vector<MenuItem>& items, std::string_view caption) {
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].caption == caption) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

// Scoped folder: the constructor deletes any leftover from an earlier run so each test starts
// empty, and the destructor removes it recursively.
struct TempFolder {
    fs::path path;
    explicit TempFolder(const std::string& name)
        : path(common::testing::uniqueTempFolder("tw_invigilation_" + name)) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
    // Binary mode keeps CRLF, BOM and GB18030 bytes unchanged; the temporary stream closes at the
    // end of the statement, so the file is complete before its path is returned.
    fs::path write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path / name, std::ios::binary) << bytes;
        return path / name;
    }
};

} // namespace

// ---- rooms

TEST(InvigilationStore, RoomsRunDownTheGroupsInRoundedUpRows) {
    // Rows are the room count divided by three and rounded up, never fewer than one: 0 gives 1, 4
    // gives 2, 7 gives 3 and 10 gives 4.
    const struct {
        int rooms;
        int rows;
    } cases[] = {{0, 1}, {1, 1}, {3, 1}, {4, 2}, {7, 3}, {9, 3}, {10, 4}};
    for (const auto& c : cases) {
        RoomGrid grid;
        grid.load(ConditionDocument(section("jiankaoground", rooms(c.rooms))));
        EXPECT_EQ(grid.rowCount(), c.rows) << c.rooms;
        EXPECT_EQ(grid.placedRooms().size(), static_cast<std::size_t>(c.rooms));
    }
    // With 7 rooms and 3 rows, room index k lands in group k / 3 at row k % 3, and each group
    // takes three columns: name, count and grades. So R7, index 6, sits in group 3 at column 6,
    // row 0, with its count in column 7.
    RoomGrid seven;
    seven.load(ConditionDocument(section("jiankaoground", rooms(7))));
    // Group 1 holds 1-3, group 2 holds 4-6, group 3 holds 7 in its first row.
    EXPECT_EQ(seven.cell(0, 0), "R1");
    EXPECT_EQ(seven.cell(2, 0), "R3");
    EXPECT_EQ(seven.cell(0, 3), "R4");
    EXPECT_EQ(seven.cell(2, 3), "R6");
    EXPECT_EQ(seven.cell(0, 6), "R7");
    EXPECT_EQ(seven.cell(1, 6), "");
    EXPECT_EQ(seven.cell(0, 7), "2 位");
    EXPECT_EQ(names(seven), (Lines{"R1", "R2", "R3", "R4", "R5", "R6", "R7"}));
}

// Five rooms fill two rows. Row 0, column 4 is the count of the third room, which opens group 2,
// and column 5 is that room's empty grade field.
TEST(InvigilationStore, GenerateNumbersRoomsAndZeroLeavesOneEmptyRow) {
    ScriptedDialogs dialogs;
    RoomGrid grid;
    ASSERT_TRUE(grid.generate("5", dialogs));
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(names(grid), (Lines{"第1考室", "第2考室", "第3考室", "第4考室", "第5考室"}));
    EXPECT_EQ(grid.cell(0, 4), "2 位");
    EXPECT_EQ(grid.cell(0, 5), "");

    // Zero rooms still leave one row, with every column blank.
    ASSERT_TRUE(grid.generate("0", dialogs));
    EXPECT_EQ(grid.rowCount(), 1);
    for (int c = 0; c < RoomGrid::kColumns; ++c) {
        EXPECT_EQ(grid.cell(0, c), "");
    }

    // Empty text is refused with a prompt and leaves the grid as it was.
    EXPECT_FALSE(grid.generate("", dialogs));
    EXPECT_EQ(dialogs.shownTexts(), Lines{"请输入自动产生编号的个数。"});
}

// Without class names the load is refused and the grid keeps its generated rooms; the rfind at 0
// only checks that the message starts with the given text.
TEST(InvigilationStore, ClassNamesBecomeRoomsOnlyWithAClassTable) {
    ScriptedDialogs dialogs;
    RoomGrid grid;
    grid.generate("2", dialogs);
    EXPECT_FALSE(grid.loadClassNames({}, dialogs));
    ASSERT_EQ(dialogs.shownTexts().size(), 1u);
    EXPECT_EQ(dialogs.shownTexts()[0].rfind("打开课表后，才能自动载入课表中的班级名称！", 0), 0u);
    EXPECT_EQ(names(grid), (Lines{"第1考室", "第2考室"}));

    // Each class name gets the classroom suffix, and the rows are rebuilt for the new room count:
    // four rooms give two rows.
    ASSERT_TRUE(grid.loadClassNames({"初一1", "初一2", "初一3", "初一4"}, dialogs));
    EXPECT_EQ(names(grid), (Lines{"初一1 班教室", "初一2 班教室", "初一3 班教室", "初一4 班教室"}));
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.cell(1, 1), "2 位");
}

// Four rooms take two rows, R1 and R2 in group 1 and R3 and R4 in group 2.
TEST(InvigilationStore, RoomRowMenuAndColumnMenus) {
    ScriptedDialogs dialogs;
    RoomGrid grid;
    grid.load(ConditionDocument(section("jiankaoground", rooms(4)))); // R1 R2 | R3 R4
    // An inserted row has blank names but a default count in each group's count column (1, 4 and
    // 7), and the rows below it move down.
    grid.insertRow(1);
    EXPECT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(1, 0), "");
    EXPECT_EQ(grid.cell(1, 1), "2 位");
    EXPECT_EQ(grid.cell(1, 7), "2 位");
    EXPECT_EQ(grid.cell(2, 3), "R4");
    // A row spans all groups, so deleting row 0 removes R1 and R3 together.
    grid.deleteRow(0);
    EXPECT_EQ(names(grid), (Lines{"R2", "R4"}));
    // Enter on the last row appends a row with its counts.
    EXPECT_EQ(grid.rowAfterEnter(1), 2);
    EXPECT_EQ(grid.cell(2, 4), "2 位");
    // Enter on a row other than the last only moves on to the next index.
    EXPECT_EQ(grid.rowAfterEnter(0), 1);
    // Clearing leaves one blank row, not zero rows.
    grid.clearRows();
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.cell(0, 1), "");

    grid.generate("1", dialogs);
    // Column 1 holds the count and offers fixed counts by caption.
    EXPECT_TRUE(
        grid.applyMenuItem(0, 1, menuIndex(RoomGrid::columnMenu(1), "安排 3 位监考教师"), dialogs));
    EXPECT_EQ(grid.cell(0, 1), "3 位");
    // Item 1 of the grade column opens a multiple choice titled with the room's name and writes
    // each chosen grade followed by a comma.
    dialogs.queueChoice({"7 年级", "8 年级"});
    EXPECT_TRUE(grid.applyMenuItem(0, 2, 1, dialogs));
    EXPECT_EQ(grid.cell(0, 2), "7 年级,8 年级,");
    EXPECT_EQ(dialogs.choiceRequests().back().title,
              "请选择 第1考室 考室的参考年级（按住Ctrl键可多选）");
    EXPECT_TRUE(dialogs.choiceRequests().back().multiple);
    dialogs.queueChoice({}); // nothing chosen: unchanged
    EXPECT_FALSE(grid.applyMenuItem(0, 2, 1, dialogs));
    EXPECT_EQ(grid.cell(0, 2), "7 年级,8 年级,");
    // Item 0 writes the fixed any-grade text; column 0, the names, has no menu.
    EXPECT_TRUE(grid.applyMenuItem(0, 2, 0, dialogs));
    EXPECT_EQ(grid.cell(0, 2), "无所谓");
    EXPECT_TRUE(RoomGrid::columnMenu(0).empty());
}

// The same names from a UTF-8 file (with and without BOM) and a GB18030 one; a name holding
// a separator is refused and named in one message.
TEST(InvigilationStore, RoomFilesImportTheSameNamesInEitherEncoding) {
    TempFolder folder("room_files");
    const std::string text = "一号楼101\r\n\r\n 一号楼102 \r\n二号楼,201\r\n实验室|1\r\n";
    // The GB18030 copy is only used once the conversion reports success; the BOM variant prefixes
    // the three UTF-8 BOM bytes.
    const auto gb = common::utf8ToGb18030(text);
    ASSERT_TRUE(gb.ok);
    const fs::path files[] = {folder.write("utf8.txt", text),
                              folder.write("bom.txt", "\xEF\xBB\xBF" + text),
                              folder.write("gb.txt", gb.text)};
    for (const fs::path& file : files) {
        ScriptedDialogs dialogs;
        RoomGrid grid;
        dialogs.queueFile(file.string());
        ASSERT_TRUE(grid.importFile(dialogs)) << file;
        EXPECT_EQ(names(grid), (Lines{"一号楼101", "一号楼102"})) << file;
        EXPECT_EQ(grid.cell(0, 1), "2 位");
        const Lines shown = dialogs.shownTexts();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], "提示：导入的文件应为文本文件，且每个考室名称占一行！");
        EXPECT_EQ(shown[1], separatorMessage("考室", {"二号楼,201", "实验室|1"}));
        EXPECT_EQ(dialogs.fileRequests().front().title, "请选择要导入名称的文件");
        EXPECT_EQ(dialogs.fileRequests().front().filter, "文本文件|*.txt");
    }
}

// ---- plan tree

TEST(InvigilationStore, PlanLinesMergeIntoTheTree) {
    // Lines with an empty exam time, an empty subject or an empty room list are dropped. A later
    // line for the same time, subject and grade replaces the earlier rooms.
    PlanTree tree;
    tree.load(ConditionDocument(
        section("kaoshixiangxi", {kMorning + "|语文|7 年级|A,B,|", kMorning + "|语文|7 年级|C,|",
                                  kMorning + "|语文|C,|", // older form: no grade
                                  kMorning + "|语文|8 年级|D,|", kAfternoon + "|数学||E,|",
                                  kMorning + "|数学|7 年级|F,|", "|语文|7 年级|A,|",
                                  kMorning + "||G,|", kMorning + "|语文|7 年级||"})));
    ASSERT_EQ(tree.examTimes().size(), 2u);
    const PlanNode& chinese = tree.examTimes()[0].children[0];
    ASSERT_EQ(chinese.children.size(), 3u);
    // The second line of 语文 / 7 年级 replaced the first's rooms.
    EXPECT_EQ(chinese.children[0].kind, PlanNode::Kind::Grade);
    ASSERT_EQ(chinese.children[0].children.size(), 1u);
    EXPECT_EQ(chinese.children[0].children[0].text, "C,");
    // The older form hangs its room list under the subject.
    EXPECT_EQ(chinese.children[1].kind, PlanNode::Kind::RoomList);
    EXPECT_EQ(chinese.children[1].text, "C,");
    // entries() walks the tree rather than the input, so the morning's subjects come before the
    // afternoon and the gradeless list keeps its place among the grades.
    EXPECT_EQ(tree.entries(), (std::vector<PlanEntry>{{kMorning, "语文", "7 年级", "C,"},
                                                      {kMorning, "语文", "", "C,"},
                                                      {kMorning, "语文", "8 年级", "D,"},
                                                      {kMorning, "数学", "7 年级", "F,"},
                                                      {kAfternoon, "数学", "", "E,"}}));
    EXPECT_EQ(tree.distinctSubjects(), (Lines{"语文", "数学"}));

    // plan() splits each room list on commas and drops the empty piece after the last one, so "C,"
    // gives {"C"}. The gradeless list counts as a grade with empty text, which is why grades[1]
    // holds it.
    const auto plan = tree.plan();
    ASSERT_EQ(plan.size(), 2u);
    ASSERT_EQ(plan[0].subjects.size(), 2u);
    EXPECT_EQ(plan[0].subjects[0].grades[0].grade, "7 年级");
    EXPECT_EQ(plan[0].subjects[0].grades[1].rooms, Lines{"C"});
    EXPECT_EQ(plan[1].subjects[0].grades[0].rooms, Lines{"E"});
}

TEST(InvigilationStore, NodesFillTheEntryAndDeleteWithTheirSubtree) {
    ScriptedDialogs dialogs;
    PlanTree tree;
    // A time made only of the input mask's spaces and separators counts as empty, as does an empty
    // room list; both refusals show the same message.
    EXPECT_FALSE(tree.insert({"2024-06-20", "  :  --  :  ", "语文", "", {"A"}}, dialogs));
    EXPECT_FALSE(tree.insert({"2024-06-20", "08:00--10:00", "语文", "7 年级", {}}, dialogs));
    EXPECT_EQ(dialogs.shownTexts(), Lines(2, "考试时间、考试科目、考室设置，不能为空！"));
    ASSERT_TRUE(
        tree.insert({"2024-06-20", "08:00--10:00", "语文", " 7 年级 ", {"A", "B"}}, dialogs));
    ASSERT_TRUE(tree.insert({"2024-06-20", "08:00--10:00", "语文", "", {"C"}}, dialogs));
    EXPECT_EQ(tree.examTimes()[0].text, kMorning);

    // A path goes exam time, subject, child, leaf. A grade node yields its grade without rooms,
    // its leaf yields the rooms, a time node yields no subject, and a path past the last child
    // yields nothing.
    const auto grade = tree.fieldsOf({0, 0, 0});
    ASSERT_TRUE(grade);
    EXPECT_EQ(grade->date, "2024-06-20");
    EXPECT_EQ(grade->time, "08:00--10:00");
    EXPECT_EQ(grade->subject, "语文");
    EXPECT_EQ(grade->grade, "7 年级");
    EXPECT_TRUE(grade->rooms.empty());
    const auto gradeRooms = tree.fieldsOf({0, 0, 0, 0});
    EXPECT_EQ(gradeRooms->grade, "7 年级");
    EXPECT_EQ(gradeRooms->rooms, (Lines{"A", "B"}));
    const auto plainRooms = tree.fieldsOf({0, 0, 1});
    EXPECT_EQ(plainRooms->grade, "");
    EXPECT_EQ(plainRooms->rooms, Lines{"C"});
    EXPECT_EQ(tree.fieldsOf({0})->subject, "");
    EXPECT_FALSE(tree.fieldsOf({0, 3}));

    // A grade node that lost its room list has no leaf; a new list goes below it.
    ASSERT_TRUE(tree.remove({0, 0, 0, 0}));
    // Only nodes carrying a room list produce entries, so the bare grade node no longer counts.
    EXPECT_EQ(tree.entries().size(), 1u);
    tree.merge({kMorning, "语文", "7 年级", "D,"});
    EXPECT_EQ(tree.entries().front(), (PlanEntry{kMorning, "语文", "7 年级", "D,"}));
    // Removing an exam time takes its whole subtree, and removing from an empty tree returns
    // false.
    ASSERT_TRUE(tree.remove({0}));
    EXPECT_TRUE(tree.empty());
    EXPECT_FALSE(tree.remove({0}));
}

// ---- invigilators

TEST(InvigilationStore, InvigilatorRowsComeFromTheirSectionElseTheTeachers) {
    // The stored school has an invigilator section, so its three rows load with their time limit
    // kept comma-terminated.
    InvigilatorGrid grid;
    grid.load(ConditionDocument(storedSchool()));
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.cell(0, InvigilatorGrid::TimeLimit), kMorning + ",");

    // Without that section, each teacher line's first field becomes a name on a default row, and
    // any other fields are ignored.
    grid.load(ConditionDocument(section("teacher", {"赵六|x|", "钱七|"})));
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.row(1), InvigilatorGrid::defaultRow("钱七"));
    EXPECT_EQ(grid.row(1)[1], "不限制");
    EXPECT_EQ(grid.row(1)[2], "不是");

    // With neither section there is one default row with no name.
    grid.load(ConditionDocument());
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.row(0), InvigilatorGrid::defaultRow());
}

TEST(InvigilationStore, InvigilatorMenusWriteCountsChiefAndChoices) {
    ScriptedDialogs dialogs;
    PlanTree plan;
    plan.load(ConditionDocument(storedSchool()));
    InvigilatorGrid grid;
    grid.load(ConditionDocument(storedSchool()));
    // The count column offers 14 items, and a fixed-count item writes its number with the count
    // suffix.
    const auto& counts = InvigilatorGrid::columnMenu(InvigilatorGrid::Count);
    EXPECT_EQ(counts.size(), 14u);
    EXPECT_TRUE(grid.applyMenuItem(1, 1, menuIndex(counts, "监考 11 次"), plan, dialogs));
    EXPECT_EQ(grid.cell(1, 1), "11 次");

    // The set-all item asks for text. Non-numeric input is refused with a message and returns
    // false, and a number is written to every row.
    const int all = menuIndex(counts, "设置所有教师监考次数");
    dialogs.queueText("abc");
    EXPECT_FALSE(grid.applyMenuItem(0, 1, all, plan, dialogs));
    EXPECT_EQ(dialogs.shownTexts().back(), "请输入大于或等于 0 以上的阿拉佰数字！");
    dialogs.queueText("3");
    EXPECT_TRUE(grid.applyMenuItem(0, 1, all, plan, dialogs));
    for (int r = 0; r < grid.rowCount(); ++r) {
        EXPECT_EQ(grid.cell(r, 1), "3 次");
    }
    const auto& input = dialogs.textRequests().back();
    EXPECT_EQ(input.title, "设置所有教师的监考次数");
    EXPECT_EQ(input.prompt, "请输入大于或等于 0 的数字：");
    // The prompt's starting text equals row 0's stored count of 5.
    EXPECT_EQ(input.initial, "5");

    // Item 0 of the chief column writes the yes value.
    EXPECT_TRUE(grid.applyMenuItem(1, InvigilatorGrid::Chief, 0, plan, dialogs));
    EXPECT_EQ(grid.cell(1, InvigilatorGrid::Chief), "是");

    // In each limit column, item 1 opens a choice: the fixed grade list, the plan's distinct
    // subjects, the plan's exam times, or every invigilator's name including the row's own. Item 0
    // resets the cell to unlimited.
    const struct {
        int column;
        std::string title;
        Lines items;
    } choosers[] = {
        {InvigilatorGrid::GradeLimit, "请选择 李四 监考教师，不监考哪些年级？", gradeChoices()},
        {InvigilatorGrid::SubjectLimit, "请选择 李四 监考教师，不监考哪些科目？", {"语文", "数学"}},
        {InvigilatorGrid::TimeLimit,
         "请选择 李四 监考教师，不在哪些时间监考？",
         {kMorning, kAfternoon}},
        {InvigilatorGrid::Exclusive, "", {"张三", "李四", "李"}},
    };
    for (const auto& c : choosers) {
        dialogs.queueChoice({c.items.front()});
        EXPECT_TRUE(grid.applyMenuItem(1, c.column, 1, plan, dialogs));
        EXPECT_EQ(grid.cell(1, c.column), c.items.front() + ",");
        if (!c.title.empty()) {
            EXPECT_EQ(dialogs.choiceRequests().back().title, c.title);
        }
        EXPECT_EQ(dialogs.choiceRequests().back().items, c.items);
        EXPECT_TRUE(grid.applyMenuItem(1, c.column, 0, plan, dialogs));
        EXPECT_EQ(grid.cell(1, c.column), "不限制");
    }
}

// ---- save

TEST(InvigilationStore, SaveWritesTheSectionsAndDropsNamelessInvigilators) {
    ScriptedDialogs dialogs;
    ConditionDocument document(storedSchool());
    RoomGrid roomGrid;
    roomGrid.load(document);
    roomGrid.setCell(0, 0, " 第1考室 ");
    PlanTree plan;
    plan.load(document);
    InvigilatorGrid grid;
    grid.load(document);
    // The inserted row has default values but no name, and saving drops it without a message.
    grid.insertRow(1); // a row of defaults without a name
    // The occupied lines are read before the save and must come back unchanged after it.
    Lines occupied = occupiedLinesOf(document);
    ASSERT_TRUE(saveEntry(document, roomGrid, plan, grid, occupied, dialogs).saved);
    EXPECT_TRUE(dialogs.shownTexts().empty());

    InvigilatorGrid again;
    again.load(document);
    EXPECT_EQ(again.rowCount(), 3);
    EXPECT_EQ(again.names(), (Lines{"张三", "李四", "李"}));
    RoomGrid roomsAgain;
    roomsAgain.load(document);
    // A saved room name comes back trimmed of its surrounding spaces.
    EXPECT_EQ(roomsAgain.cell(0, 0), "第1考室");
    PlanTree planAgain;
    planAgain.load(document);
    EXPECT_EQ(planAgain.entries(), plan.entries());
    EXPECT_EQ(occupiedLinesOf(document), occupied);
}

TEST(InvigilationStore, DeletingEveryExamSavesAnEmptyPlanSection) {
    ScriptedDialogs dialogs;
    ConditionDocument document(storedSchool());
    RoomGrid roomGrid;
    roomGrid.load(document);
    PlanTree plan;
    plan.load(document);
    InvigilatorGrid grid;
    grid.load(document);
    // Index 1 is removed first so that index 0 still names the remaining exam time.
    plan.remove({1});
    plan.remove({0});
    ASSERT_TRUE(saveEntry(document, roomGrid, plan, grid, {}, dialogs).saved);
    const auto range =
        document.sectionRange(tabwright::document::singletonSection("kaoshixiangxi"));
    ASSERT_TRUE(range);
    // With no exams, the plan section keeps only its begin and end lines, and the occupied-periods
    // section is removed altogether.
    EXPECT_EQ(range->last, range->first + 1);
    EXPECT_FALSE(document.hasSection(tabwright::document::singletonSection("jiankaoxiangxijieci")));
    PlanTree reopened;
    reopened.load(document);
    EXPECT_TRUE(reopened.empty());
}

TEST(InvigilationStore, RefusedSaveWritesNothing) {
    // Each case works on its own copy of the stored document with fresh editors, plus a harmless
    // change at room cell (0, 2). A refused save must leave every line as stored, so the checks
    // run before anything is written.
    const ConditionDocument stored(storedSchool());
    PlanTree plan;
    plan.load(stored);
    const struct {
        std::string name;
        std::function<void(RoomGrid&, InvigilatorGrid&)> edit;
        std::string message;
        SaveOutcome::Grid grid;
        int row;
        int column;
    } cases[] = {
        {"repeated invigilator", [](RoomGrid&, InvigilatorGrid& t) { t.setCell(2, 0, " 张三"); },
         "教师姓名：张三 重复！请修改！", SaveOutcome::Grid::Invigilators, 2, 0},
        {"repeated room", [](RoomGrid& r, InvigilatorGrid&) { r.setCell(0, 3, "第1考室 "); },
         "考室名称<第1考室>重复！！", SaveOutcome::Grid::Rooms, 0, 3},
        {"separators",
         [](RoomGrid& r, InvigilatorGrid& t) {
             // Separator problems from both grids are joined into one message, one line per grid.
             // The outcome names the room grid with row and column -1, because no single cell is
             // meant.
             r.setCell(0, 3, "三号,楼");
             t.setCell(2, 0, "王|五");
         },
         separatorMessage("考室", {"三号,楼"}) + "\n" + separatorMessage("监考教师", {"王|五"}),
         SaveOutcome::Grid::Rooms, -1, -1},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        ConditionDocument document = stored;
        RoomGrid roomGrid;
        roomGrid.load(document);
        roomGrid.setCell(0, 2, "changed");
        InvigilatorGrid grid;
        grid.load(document);
        c.edit(roomGrid, grid);
        const SaveOutcome outcome = saveEntry(document, roomGrid, plan, grid, {}, dialogs);
        EXPECT_FALSE(outcome.saved) << c.name;
        EXPECT_EQ(outcome.grid, c.grid) << c.name;
        EXPECT_EQ(outcome.row, c.row) << c.name;
        EXPECT_EQ(outcome.column, c.column) << c.name;
        EXPECT_EQ(dialogs.shownTexts(), Lines{c.message}) << c.name;
        EXPECT_EQ(document.lines(), stored.lines()) << c.name;
    }
}

// ---- occupied periods

TEST(InvigilationStore, OccupiedPeriodsDecodeAndEncodeByPartOfTheDay) {
    // Week fields give the day count, then the periods early, in the morning, afternoon and
    // evening. With no early periods, "5@2-4" decodes to day 5, morning periods 2 to 4.
    const tabwright::document::Week week{5, 0, 4, 3, 0};
    const auto periods = occupiedOfLine(kMorning + "|5@2-4|");
    ASSERT_TRUE(periods);
    const OccupiedSetting setting = decodeOccupied(*periods, week);
    EXPECT_EQ(dayName(setting.day), "星期五");
    EXPECT_EQ(partName(setting.part), "上午");
    EXPECT_EQ(setting.first, 2);
    EXPECT_EQ(setting.last, 4);
    EXPECT_EQ(occupiedDetail("X", setting), "“X”占用的课程时间是：星期五上午:第2节至第4节");

    // Periods are numbered across the whole day. Morning 1-4 shifts past 1 early period to 2-5,
    // afternoon 1-3 past 1+4 to 6-8, and evening periods are ordered before shifting past 8,
    // giving 9-10.
    const tabwright::document::Week full{7, 1, 4, 3, 2}; // E 1, M 4, A 3
    const struct {
        OccupiedSetting setting;
        std::string stored;
    } cases[] = {
        {{1, ExamDayPart::Morning, 1, 4}, "1@2-5"},
        {{2, ExamDayPart::Afternoon, 1, 3}, "2@6-8"},
        {{7, ExamDayPart::Evening, 2, 1}, "7@9-10"}, // reversed: stored in order
        {{5, ExamDayPart::Morning, 4, 2}, "5@3-5"},
    };
    for (const auto& c : cases) {
        const OccupiedPeriods encoded = encodeOccupied(c.setting, full);
        EXPECT_EQ(occupiedText(encoded), c.stored);
        // Decoding returns the setting with first and last in ascending order, whatever order was
        // encoded.
        OccupiedSetting ordered = c.setting;
        ordered.first = std::min(c.setting.first, c.setting.last);
        ordered.last = std::max(c.setting.first, c.setting.last);
        EXPECT_EQ(decodeOccupied(encoded, full), ordered) << c.stored;
    }
    // A non-numeric or empty period text and a line without a period field all give nothing.
    EXPECT_FALSE(parseOccupied("5@x-4"));
    EXPECT_FALSE(parseOccupied(""));
    EXPECT_FALSE(occupiedOfLine(kMorning + "|"));
}

TEST(InvigilationStore, OccupiedListFollowsThePlan) {
    // Lines for exam times that are not in the plan are dropped, and plan times without a line get
    // one with an empty period. The result follows the order of the given times.
    Lines lines{"gone|1@1-1|", kAfternoon + "|3@5-6|"};
    lines = reconcileOccupied(lines, {kMorning, kAfternoon});
    EXPECT_EQ(lines, (Lines{kMorning + "|", kAfternoon + "|3@5-6|"}));
    // firstUnsetExamTime returns the first time whose period is empty, or nothing once all are
    // set.
    EXPECT_EQ(firstUnsetExamTime(lines), kMorning);
    // The warning quotes the exam time without its line feed and separates its two sentences with
    // "\r".
    EXPECT_EQ(unsetWarning(kMorning), "您还没有设置：“2024-06-20(08:00--10:00)”所占用的上课时间！\r"
                                      "这样，跨年级教师无法避开上课时间！要返回设置吗？");
    // setOccupied writes day@first-last into the line of the matching exam time.
    setOccupied(lines, kMorning, {5, 2, 4});
    EXPECT_EQ(lines[0], kMorning + "|5@2-4|");
    EXPECT_FALSE(firstUnsetExamTime(lines));
}

// ---- tables

TEST(InvigilationStore, TablesLoadRoomsInvigilatorsPlanAndPeriods) {
    ScriptedDialogs dialogs;
    const ConditionDocument document(storedSchool());
    // Counts, quotas and the chief flag become numbers and booleans; unlimited becomes quota -1
    // while "0 次" stays 0. The limits split on commas, and each exam time takes its period from
    // the occupied section.
    const auto tables = loadStoredTables(document, true, dialogs);
    ASSERT_TRUE(tables);
    ASSERT_EQ(tables->rooms.size(), 2u);
    EXPECT_EQ(tables->rooms[1].invigilators, 3);
    EXPECT_EQ(tables->rooms[0].referenceGrades, "7 年级,8 年级,");
    ASSERT_EQ(tables->invigilators.size(), 3u);
    const Invigilator& zhang = tables->invigilators[0];
    EXPECT_EQ(zhang.quota, 5);
    EXPECT_TRUE(zhang.chief);
    EXPECT_EQ(zhang.gradeRestriction, Lines{"7 年级"});
    EXPECT_EQ(zhang.subjectRestriction, Lines{"数学"});
    EXPECT_EQ(zhang.timeRestriction, Lines{kMorning});
    EXPECT_EQ(zhang.exclusive, Lines{"李四"}); // whole names: 李 is not among them
    EXPECT_EQ(tables->invigilators[1].quota, -1);
    EXPECT_TRUE(tables->invigilators[1].exclusive.empty());
    EXPECT_EQ(tables->invigilators[2].quota, 0);
    ASSERT_EQ(tables->plan.size(), 2u);
    EXPECT_EQ(tables->plan[0].occupied, "1@1-2");
    EXPECT_EQ(tables->plan[1].subjects[0].grades[0].rooms, Lines{"第2考室"});
    EXPECT_TRUE(dialogs.shownTexts().empty());
}

TEST(InvigilationStore, TablesFailWithTheirMessages) {
    ScriptedDialogs dialogs;
    Lines noRooms = storedSchool();
    // The first four lines are the room section (begin, two rooms, end), so the rooms step fails.
    noRooms.erase(noRooms.begin(), noRooms.begin() + 4);
    EXPECT_FALSE(loadStoredTables(ConditionDocument(noRooms), false, dialogs));
    // An empty room section passes the rooms step, so this load fails at invigilators and the next
    // one, with an empty invigilator section, fails at the plan. Each load stops at its first
    // failure and shows one message.
    Lines noTeachers = section("jiankaoground", {});
    EXPECT_FALSE(loadStoredTables(ConditionDocument(noTeachers), false, dialogs));
    noTeachers = concat({noTeachers, section("kaoshiteacher", {})});
    EXPECT_FALSE(loadStoredTables(ConditionDocument(noTeachers), false, dialogs));
    EXPECT_EQ(dialogs.shownTexts(),
              (Lines{"监考场地初始化失败！", "监考教师初始化失败！", "考试祥细计划初始化失败！"}));
}

TEST(InvigilationStore, UnsetPeriodsFailOnlyWhenLessonsAreAvoided) {
    const ConditionDocument document(storedSchool());
    PlanTree plan;
    plan.load(document);
    // The added exam time has no occupied line, so loadTables extends the caller's list in place
    // to three lines, the new one unset.
    plan.merge({"2024-06-21\n(08:00--10:00)", "英语", "", "第1考室,"});
    for (const bool avoid : {false, true}) {
        ScriptedDialogs dialogs;
        Lines occupied = occupiedLinesOf(document);
        int opened = 0;
        if (avoid) {
            dialogs.queueAnswer(Answer::Yes);
        }
        const auto tables = loadTables(document, plan, occupied,
                                       TableLoad{true, avoid, [&] { ++opened; }}, dialogs);
        EXPECT_EQ(occupied.size(), 3u);
        EXPECT_EQ(occupied[2], "2024-06-21\n(08:00--10:00)|");
        if (!avoid) {
            ASSERT_TRUE(tables);
            // When lessons are not avoided, every exam's period stays empty, even for the stored
            // ones, and the tables carry the reconciled list.
            for (const ExamTime& exam : tables->plan) {
                EXPECT_EQ(exam.occupied, "");
            }
            EXPECT_EQ(tables->occupiedLines, occupied);
        } else {
            EXPECT_FALSE(tables);
            EXPECT_EQ(opened, 1);
            EXPECT_EQ(dialogs.shownTexts(),
                      Lines{"您没有设置考试时间占用课程节次，无法避开跨年级教师的上课时间！\r"
                            "现在要设置吗？"});
        }
    }
}

// A section that lost its end is read up to the next section; short lines give empty fields.
TEST(InvigilationStore, DamagedSectionsAreReadAsFarAsTheyGo) {
    ScriptedDialogs dialogs;
    // The room section has no end line and is read up to the next section's begin. "B|" still
    // gives a room while "C" gives none, and the short teacher line fills its missing columns with
    // empty text.
    const ConditionDocument document(Lines{
        "jiankaoground_begin", "A|2 位||", "B|", "C", "kaoshiteacher_begin", "张三|5 次|是|",
        "kaoshiteacher_end", "kaoshixiangxi_begin", kMorning + "|语文|A,|", "kaoshixiangxi_end"});
    RoomGrid grid;
    grid.load(document);
    EXPECT_EQ(names(grid), (Lines{"A", "B"}));
    InvigilatorGrid teachers;
    teachers.load(document);
    ASSERT_EQ(teachers.rowCount(), 1);
    EXPECT_EQ(teachers.cell(0, InvigilatorGrid::Chief), "是");
    EXPECT_EQ(teachers.cell(0, InvigilatorGrid::Exclusive), "");
    const auto tables = loadStoredTables(document, false, dialogs);
    ASSERT_TRUE(tables);
    EXPECT_EQ(tables->rooms.size(), 2u);
    // A missing count reads as 0 invigilators, and a missing limit as an empty list.
    EXPECT_EQ(tables->rooms[1].invigilators, 0);
    EXPECT_EQ(tables->invigilators[0].quota, 5);
    EXPECT_TRUE(tables->invigilators[0].gradeRestriction.empty());
}

// ---- sheet

TEST(InvigilationStore, SheetRoundTripsAndSkipsLinesOutsideItsDimensions) {
    // Cells hold examCount × roomCount entries, so the vector is sized to 4 by hand; cells that
    // are not set stay inactive after the round trip.
    Sheet sheet;
    sheet.examCount = 2;
    sheet.roomCount = 2;
    sheet.cells.resize(4);
    sheet.at(1, 0) = {true, 0, "第1考室", 1, kAfternoon, {"张三", "李四"}, "数学,"};
    ConditionDocument document(storedSchool());
    saveSheet(document, sheet);
    const auto read = readSheet(document);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->at(1, 0).invigilators, (Lines{"张三", "李四"}));
    EXPECT_EQ(read->at(1, 0).examTime, kAfternoon);
    EXPECT_TRUE(read->at(1, 0).active);
    EXPECT_FALSE(read->at(0, 1).active);
    EXPECT_EQ(sheetLines(*read), sheetLines(sheet));

    // The header line gives the sheet's size, and each later line describes one cell.
    const Lines damaged =
        section("jiankaosheet", {"1|2|", "1|0|t|1|B|甲,|x,|", "1|1|t|0|A|乙,|", "1|0|t|2|C|丙,|",
                                 "1|-1|t|0|A|丁,|", "1|a|t|0|A|戊,|", "1|0|t|0|A|己,|"});
    const auto partial = readSheet(ConditionDocument(damaged));
    ASSERT_TRUE(partial);
    // The header makes 2 cells. Lines with negative, non-numeric or too-large indices are skipped,
    // a later line for the same cell replaces the earlier one (己 over 乙), and the trailing comma
    // of a name list is dropped.
    EXPECT_EQ(partial->cells.size(), 2u);
    EXPECT_EQ(partial->at(0, 0).invigilators, Lines{"己"});
    EXPECT_EQ(partial->at(0, 1).invigilators, Lines{"甲"});
    // Headers that are non-numeric, negative, missing a field, empty or too large make the whole
    // read fail.
    for (const std::string first : {"x|2|", "-1|2|", "2||", "", "99999|99999|", "2000|2000|"}) {
        EXPECT_FALSE(readSheet(ConditionDocument(section("jiankaosheet", {first})))) << first;
    }
    // Saving no sheet removes the section.
    saveSheet(document, std::nullopt);
    EXPECT_FALSE(document.hasSection(tabwright::document::singletonSection("jiankaosheet")));
}

// The exam time's line feed lives inside one document line through the .tz file; opening
// another file drops the sheet kept for the program run.
TEST(InvigilationStore, ExamTimesSurviveTheFileAndOpeningClearsTheSheet) {
    TempFolder folder("tz");
    ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    tabwright::shell::Session session(dialogs, progress, folder.path / "path.ini");
    // The weekcount section is placed before the stored school sections.
    ConditionDocument document(concat({section("weekcount", {"5|0|4|3|0|"}), storedSchool()}));
    Sheet sheet;
    sheet.examCount = 1;
    sheet.roomCount = 1;
    sheet.cells = {SheetCell{true, 0, "第1考室", 0, kMorning, {"张三"}, "7 年级:语文,"}};
    saveSheet(document, sheet);
    const fs::path withSheet = folder.path / "a.tz";
    // The sheet is written to the first file only; the second file is written after the sheet is
    // removed.
    ASSERT_TRUE(tabwright::document::writeTzFile(withSheet, {document.lines(), std::nullopt}).ok);
    saveSheet(document, std::nullopt);
    const fs::path without = folder.path / "b.tz";
    ASSERT_TRUE(tabwright::document::writeTzFile(without, {document.lines(), std::nullopt}).ok);

    ASSERT_EQ(session.openFile(withSheet), tabwright::shell::OpenOutcome::Opened);
    PlanTree plan;
    plan.load(session.document());
    // The exam times read back from the file keep their embedded line feeds.
    EXPECT_EQ(plan.examTimeTexts(), (Lines{kMorning, kAfternoon}));
    // reloadSheet copies the document's sheet into the session's invigilation state.
    reloadSheet(session.document(), session.invigilation());
    ASSERT_TRUE(session.invigilation().sheet);
    EXPECT_EQ(session.invigilation().sheet->at(0, 0).examTime, kMorning);

    ASSERT_EQ(session.openFile(without), tabwright::shell::OpenOutcome::Opened);
    // Opening the second file clears the kept sheet before any reload, and reloading finds none.
    EXPECT_FALSE(session.invigilation().sheet);
    reloadSheet(session.document(), session.invigilation());
    EXPECT_FALSE(session.invigilation().sheet);
}

// ---- options

// The ticks of tab 4 go into the document and come back from it, also through the .tz file; a
// document without the section leaves the kept options alone.
TEST(InvigilationStore, OptionsRoundTripThroughTheDocumentAndTheFile) {
    ArrangementOptions options;
    options.subjectAvoid = true;
    options.gradeFirst = true;
    options.avoidSameRoom = true;
    options.avoidLessons = true;
    options.subjectsInDetails = true;
    ConditionDocument document(storedSchool());
    // A document without the options section gives nothing.
    EXPECT_FALSE(readOptions(document));
    saveOptions(document, options);
    saveOptions(document, options); // written again, not twice
    // The second save replaces the section instead of appending, leaving ten label|0 or 1| lines
    // in a fixed order.
    const Lines stored =
        document.sectionLines(tabwright::document::singletonSection("jiankaoxuanxiang"));
    ASSERT_EQ(stored.size(), 10u);
    EXPECT_EQ(stored[0], "本学科教师优先|0|");
    EXPECT_EQ(stored[1], "本学科教师尽量回避|1|");
    EXPECT_EQ(stored[9], "教师监考明细表：显示监考科目|1|");

    TempFolder folder("options");
    const fs::path file = folder.path / "a.tz";
    ASSERT_TRUE(tabwright::document::writeTzFile(file, {document.lines(), std::nullopt}).ok);
    const auto read = tabwright::document::readTzFile(file);
    ASSERT_TRUE(read.content) << read.error;
    InvigilationState state;
    state.options.sameRoom = true; // from an earlier file of the run
    // A reload from a document that has the section overwrites every option, so the earlier
    // sameRoom tick goes back to off.
    reloadOptions(ConditionDocument(read.content->conditionLines), state);
    EXPECT_EQ(optionLines(state.options), optionLines(options));

    // Without the section the kept options stay; unreadable lines and unknown names are skipped.
    reloadOptions(ConditionDocument(storedSchool()), state);
    EXPECT_EQ(optionLines(state.options), optionLines(options));
    // A value other than 0 or 1, an unknown label and a line without fields are all skipped, and
    // options not read stay off.
    const auto partial = readOptions(ConditionDocument(section(
        "jiankaoxuanxiang", {"本年级教师优先|1|", "尽量监考同一考室|是|", "别的|1|", "x"})));
    ASSERT_TRUE(partial);
    ArrangementOptions expected;
    expected.gradeFirst = true;
    EXPECT_EQ(optionLines(*partial), optionLines(expected));
}
