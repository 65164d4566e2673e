/*
 * Holds the course grid as rows of eight texts, loads them from the document's course section and
 * saves them back as "|"-terminated field lines, and applies the column menus, which are built
 * once per column. Editing methods set m_changed, load and save clear it, and confirmCourseClose
 * reads it to decide whether to ask before closing. Saving is blocked while saveRefusal finds a
 * reserved word or a repeated name. Choosing exclusive courses rewrites the exclusive column of
 * every row in the chosen group, and ready-made names come from a static tree whose top headings
 * are skipped on insert.
 */
#include "tabwright/conditions/course_table.h"

#include "common/fields.h"
#include "tabwright/conditions/name_file.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/name_check.h"
#include "tabwright/document/sections/course_record.h"
#include "tabwright/document/sections/field_record.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/shell/session.h"

#include <algorithm>

namespace tabwright::conditions {

namespace {

using Item = CourseMenuItem;
using Kind = CourseMenuItem::Kind;

// Keys the grid refuses in a name.
constexpr std::string_view kGridRefusedKeys = "| :";

// saveRefusal compares names exactly with these, so "Course_begin" or " course_begin" is not
// refused.
constexpr std::string_view kReservedBegin = "course_begin";
constexpr std::string_view kReservedEnd = "course_end";

// The name column and any unknown column get an empty menu. For an InvertColumn item, cells that
// hold value become other and every other cell becomes value.
std::vector<Item> buildMenu(int column) {
    const std::string automatic(document::values::automatic);
    const std::string yes(document::values::yes);
    const std::string no(document::values::no);
    const std::string indifferent(document::values::indifferent);
    const std::string first(document::values::scheduleFirst);
    const Item cancel{"取消", Kind::Cancel, "", ""};
    switch (column) {
    case DistributionColumn:
        return {{"自动(默认值)", Kind::SetValue, automatic, ""},
                {"一周课时分配　上午多", Kind::SetValue, "上午多", ""},
                {"一周课时分配　下午多", Kind::SetValue, "下午多", ""},
                {"一周课时分配　一样多", Kind::SetValue, "一样多", ""},
                {"将该列值均设为默认值", Kind::SetColumn, automatic, ""},
                cancel};
    case TimingColumn:
        return {{"自动（默认值）", Kind::SetValue, automatic, ""},
                {"尽量安排早些", Kind::SetValue, "尽量早些", ""},
                {"尽量安排晚些", Kind::SetValue, "尽量晚些", ""},
                {"将该列均设为默认值", Kind::SetColumn, automatic, ""},
                cancel};
    case MainSubjectColumn:
    case ScienceColumn:
        return {{"不是（默认值）", Kind::SetValue, no, ""},
                {"是", Kind::SetValue, yes, ""},
                {"该列值均取反", Kind::InvertColumn, yes, no},
                cancel};
    // In the priority column, inverting turns scheduleFirst cells into "正常" and every other cell,
    // the empty ones included, into scheduleFirst.
    case PriorityColumn:
        return {{"正常（默认值）", Kind::SetValue, "正常", ""},
                {"优先安排", Kind::SetValue, first, ""},
                {"该列值均取反", Kind::InvertColumn, first, "正常"},
                cancel};
    case ProgressColumn:
        return {{"无所谓（默认值）", Kind::SetValue, indifferent, ""},
                {"进度一致", Kind::SetValue, "进度一致", ""},
                {"该列值均取反", Kind::InvertColumn, indifferent, "进度一致"},
                cancel};
    case ExclusiveColumn:
        // The exclusive column has no cancel item. Its first item empties the cell, and its second
        // is left by applyMenuItem to chooseExclusive.
        return {{"取消互斥课程", Kind::SetValue, "", ""},
                {"选择互斥课程", Kind::ChooseExclusive, "", ""}};
    default:
        return {};
    }
}

CourseTreeNode leaf(const char* name) { return {name, {}}; }

CourseTreeNode heading(const char* name, std::initializer_list<const char*> names) {
    CourseTreeNode node{name, {}};
    for (const char* n : names) {
        node.children.push_back(leaf(n));
    }
    return node;
}

// isCourseTreeHeading checks only these four top nodes, not nested headings such as "卫生学校". Names
// that appear under two headings, such as "语文", are rejected a second time by addName.
std::vector<CourseTreeNode> buildTree() {
    CourseTreeNode primary =
        heading("小学课程", {"语文", "数学", "英语", "微机", "自然", "劳技", "美术", "音乐", "体育",
                             "历史", "地理", "自习", "班会", "手工制作", "思想品德"});
    CourseTreeNode secondary =
        heading("中学课程", {"语文", "数学", "几何", "代数", "英语",     "物理",     "化学",
                             "历史", "政治", "音乐", "美术", "劳技",     "体育",     "生物",
                             "地理", "保健", "自习", "班会", "生理卫生", "地方课程", "综合实践"});
    CourseTreeNode vocational{"中专课程", {}};
    vocational.children.push_back(heading(
        "卫生学校", {"语文", "英语", "数学", "政治", "体育", "生化", "病理", "有机", "分析", "药理",
                     "免病", "生理", "基护", "物理", "解剖", "中医", "内护", "鼻耳", "急诊", "妇产",
                     "急救", "传染", "微检", "临检", "内科", "预防", "外科", "儿科", "眼科", "皮肤",
                     "外护", "产科", "归科", "遗传", "自修", "诊断", "心理", "麻醉"}));
    CourseTreeNode university{"大学课程", {}};
    university.children.push_back(heading(
        "计算机学院", {"高等数学",   "大学英语", "计算机组成原理", "操作系统", "汇编语言",
                       "编译原理",   "数字电路", "模拟电路",       "印刷电路", "数据库及原理",
                       "计算机网络", "C语言",    "PASCAL语言",     "数据结构", "离散数学",
                       "接口技术",   "软件工程", "概率论",         "数理统计", "办公软件",
                       "工具软件",   "CAD",      "邓小平理论",     "网络协议", "单片机"}));
    return {primary, secondary, vocational, university};
}

// A name is refused when it holds a space, "|" or ":", or when the document's name check refuses
// it.
bool refusedName(std::string_view name) {
    return name.find_first_of(kGridRefusedKeys) != std::string_view::npos ||
           document::nameRefusal(name).has_value();
}

} // namespace

// Titles in CourseColumn order; the NameColumn entry "课程名称" is used in the refusal messages.
const std::array<std::string_view, kCourseColumns>& courseColumnTitles() {
    static const std::array<std::string_view, kCourseColumns> titles{
        "课程名称", "周课时分配", "时间安排", "主科", "理科", "优先安排", "进度安排", "互斥课程"};
    return titles;
}

// CourseRecord::newRow supplies the defaults, and resize pads or cuts the row to exactly eight
// texts so that any column can be indexed.
CourseRow defaultCourseRow(std::string name) {
    const document::CourseRecord record = document::CourseRecord::newRow(std::move(name));
    CourseRow row = record.fields();
    row.resize(kCourseColumns);
    return row;
}

const std::vector<CourseMenuItem>& courseColumnMenu(int column) {
    // Built on the first call; a column outside 0..7 gets a shared empty menu instead of an
    // exception.
    static const std::array<std::vector<Item>, kCourseColumns> menus = [] {
        std::array<std::vector<Item>, kCourseColumns> all;
        for (int c = 0; c < kCourseColumns; ++c) {
            all[static_cast<std::size_t>(c)] = buildMenu(c);
        }
        return all;
    }();
    static const std::vector<Item> none;
    if (column < 0 || column >= kCourseColumns) {
        return none;
    }
    return menus[static_cast<std::size_t>(column)];
}

const std::vector<CourseTreeNode>& readyMadeCourses() {
    static const std::vector<CourseTreeNode> tree = buildTree();
    return tree;
}

// Only top-level node names match; children never do.
bool isCourseTreeHeading(std::string_view name) {
    const auto& tree = readyMadeCourses();
    return std::any_of(tree.begin(), tree.end(),
                       [name](const CourseTreeNode& node) { return node.name == name; });
}

// The grid starts with one row, and load, removeRow and clear all keep at least one row.
CourseTable::CourseTable() : m_rows{defaultCourseRow()} {}

void CourseTable::load(const document::ConditionDocument& document) {
    const document::Marker marker = document::singletonSection(document::section::course);
    m_rows.clear();
    if (document.hasSection(marker)) {
        for (const std::string& line : document.sectionLines(marker)) {
            // Each line is split by FieldRecord and padded or cut to eight texts, so a short line
            // gets empty trailing cells.
            CourseRow row = document::FieldRecord::parse(line).fields();
            row.resize(kCourseColumns);
            m_rows.push_back(std::move(row));
        }
    }
    if (m_rows.empty()) {
        m_rows.push_back(defaultCourseRow());
    }
    m_changed = false;
}

const std::string& CourseTable::cell(int row, int column) const {
    // at() throws std::out_of_range for a bad row or column instead of reading past the rows.
    return m_rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

void CourseTable::setName(int row, std::string name) {
    m_rows.at(static_cast<std::size_t>(row))[NameColumn] = std::move(name);
    m_changed = true;
}

bool CourseTable::enterName(int row, std::string name, common::UserDialogs& dialogs) {
    // A refused name leaves both the row and m_changed untouched.
    if (const auto refusal = document::characterRefusal(name, courseColumnTitles()[NameColumn])) {
        dialogs.message(common::MessageKind::Warning, *refusal);
        return false;
    }
    setName(row, std::move(name));
    return true;
}

// Only SetValue, SetColumn and InvertColumn set m_changed; ChooseExclusive and Cancel return
// first.
void CourseTable::applyMenuItem(int row, int column, const CourseMenuItem& item) {
    const auto c = static_cast<std::size_t>(column);
    switch (item.kind) {
    case Kind::SetValue:
        m_rows.at(static_cast<std::size_t>(row)).at(c) = item.value;
        break;
    case Kind::SetColumn:
        for (CourseRow& r : m_rows) {
            r.at(c) = item.value;
        }
        break;
    case Kind::InvertColumn:
        for (CourseRow& r : m_rows) {
            // For example, with value yes and other no, a cell holding yes becomes no, while no
            // and empty cells become yes.
            r.at(c) = r.at(c) != item.value ? item.value : item.other;
        }
        break;
    case Kind::ChooseExclusive:
    case Kind::Cancel:
        return;
    }
    m_changed = true;
}

int CourseTable::insertRow(int row) {
    // Any out-of-range row, such as -1 or rowCount()+5, appends at the end; the returned index is
    // where the new row went.
    if (row < 0 || row > rowCount()) {
        row = rowCount();
    }
    m_rows.insert(m_rows.begin() + row, defaultCourseRow());
    m_changed = true;
    return row;
}

int CourseTable::appendRow() { return insertRow(rowCount()); }

void CourseTable::removeRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    // Removing the only row resets it to the defaults, so the grid keeps one row.
    if (rowCount() == 1) {
        m_rows.front() = defaultCourseRow();
    } else {
        m_rows.erase(m_rows.begin() + row);
    }
    m_changed = true;
}

void CourseTable::clear() {
    m_rows.assign(1, defaultCourseRow());
    m_changed = true;
}

int CourseTable::rowAfterEnter(int row) {
    // Enter on the last row, or beyond it, appends a row and moves there; with 3 rows, row 2
    // returns 3 and row 1 returns 2.
    if (row >= rowCount() - 1) {
        return appendRow();
    }
    return row + 1;
}

bool CourseTable::deleteCourse(int row, common::UserDialogs& dialogs) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    // Only Yes deletes, and No or any other answer leaves the rows as they are.
    if (dialogs.ask("确实要删除“" + cell(row, NameColumn) + "”课程?", common::Buttons::YesNo) !=
        common::Answer::Yes) {
        return false;
    }
    removeRow(row);
    return true;
}

bool CourseTable::clearCourses(common::UserDialogs& dialogs) {
    if (dialogs.ask("确实要删除所有课程?", common::Buttons::YesNo) != common::Answer::Yes) {
        return false;
    }
    clear();
    return true;
}

std::string CourseTable::saveRefusal() const {
    const std::string title(courseColumnTitles()[NameColumn]);
    // The reserved words are checked in every row first, so they are reported ahead of any
    // repeated name.
    for (const CourseRow& r : m_rows) {
        if (r[NameColumn] == kReservedBegin || r[NameColumn] == kReservedEnd) {
            return title + "中出现了排课系统的保留字：“course_begin或course_end”\n，请换个" +
                   title + "再点击确定！";
        }
    }
    // Each name is compared exactly, untrimmed, with all earlier rows, so two empty names count as
    // repeated, while "数学" and "数学 " do not.
    for (std::size_t i = 1; i < m_rows.size(); ++i) {
        const std::string& name = m_rows[i][NameColumn];
        for (std::size_t j = 0; j < i; ++j) {
            if (m_rows[j][NameColumn] == name) {
                return "“" + name + "”课出现重复记录，将影响排课。请删除重复的课程";
            }
        }
    }
    return {};
}

std::vector<std::string> CourseTable::sectionLines() const {
    std::vector<std::string> lines;
    for (const CourseRow& r : m_rows) {
        // Rows whose trimmed name is empty are left out. Each kept row becomes its eight texts,
        // each followed by "|", so texts A to H give "A|B|C|D|E|F|G|H|".
        if (common::trim(r[NameColumn]).empty()) {
            continue;
        }
        std::string line;
        for (const std::string& text : r) {
            line += text;
            line += '|';
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool CourseTable::save(document::ConditionDocument& document, common::UserDialogs& dialogs) {
    if (const std::string refusal = saveRefusal(); !refusal.empty()) {
        dialogs.message(common::MessageKind::Warning, refusal);
        return false;
    }
    // The whole section is replaced by the current rows and not merged with what was there.
    document.replaceSection(document::singletonSection(document::section::course), sectionLines());
    m_changed = false;
    return true;
}

bool CourseTable::chooseExclusive(int row, const document::ConditionDocument& document,
                                  common::UserDialogs& dialogs) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    common::ChoiceRequest request;
    request.title = "请选择“" + cell(row, NameColumn) + "”课程的互斥课程";
    request.multiple = true;
    // The names offered come from the saved course section, not from the rows being edited, so
    // courses added since the last save are not offered.
    for (const std::string& line :
         document.sectionLines(document::singletonSection(document::section::course))) {
        request.items.push_back(document::CourseRecord::parse(line).name());
    }
    const std::vector<std::string> chosen = dialogs.choose(request);
    // An empty choice leaves the row alone; the menu's empty SetValue item is what empties the
    // column.
    if (chosen.empty()) {
        return false;
    }
    applyExclusive(row, chosen);
    return true;
}

void CourseTable::applyExclusive(int row, const std::vector<std::string>& chosen) {
    CourseRow& current = m_rows.at(static_cast<std::size_t>(row));
    // This text stays only when the row's own name is not in the group, as with a blank name;
    // otherwise the loop below overwrites it with the group minus its own name.
    current[ExclusiveColumn] = document::listText(chosen);
    std::vector<std::string> group;
    for (const std::string& name : chosen) {
        if (std::find(group.begin(), group.end(), name) == group.end()) {
            group.push_back(name);
        }
    }
    // A row without a name is no course and joins no group.
    const std::string own = current[NameColumn];
    if (!common::trim(own).empty() && std::find(group.begin(), group.end(), own) == group.end()) {
        group.push_back(own);
    }
    // Every row whose name is in the group, duplicates included, gets the group without its own
    // name. For example, row 数学 choosing 语文 and 英语 gives 数学 the list 语文, 英语; 语文 gets 英语, 数学; and
    // 英语 gets 语文, 数学.
    for (CourseRow& r : m_rows) {
        const std::string& name = r[NameColumn];
        if (std::find(group.begin(), group.end(), name) == group.end()) {
            continue;
        }
        std::vector<std::string> others;
        std::copy_if(group.begin(), group.end(), std::back_inserter(others),
                     [&name](const std::string& g) { return g != name; });
        r[ExclusiveColumn] = document::listText(others);
    }
    m_changed = true;
}

bool CourseTable::hasName(std::string_view name) const {
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [name](const CourseRow& r) { return r[NameColumn] == name; });
}

bool CourseTable::addName(const std::string& name) {
    if (hasName(name)) {
        return false;
    }
    // The last row is reused only when its name is exactly empty; a name made of spaces is kept
    // and a new row is added.
    if (!m_rows.back()[NameColumn].empty()) {
        appendRow();
    }
    m_rows.back()[NameColumn] = name;
    m_changed = true;
    return true;
}

void CourseTable::insertCourses(const std::vector<std::string>& selected,
                                common::UserDialogs& dialogs) {
    for (const std::string& name : selected) {
        // Top headings are skipped silently. A name already in the grid gets an information
        // message, and the rest are still added.
        if (isCourseTreeHeading(name)) {
            continue;
        }
        if (!addName(name)) {
            dialogs.message(common::MessageKind::Information,
                            "    “" + name + "”课程已经被添加到\n了课程特征表中！");
        }
    }
}

int CourseTable::importNames(const std::vector<std::string>& lines, common::UserDialogs& dialogs) {
    int added = 0;
    std::vector<std::string> refused;
    for (std::string line : lines) {
        // A trailing "\r" from CRLF files is dropped before the empty check, so a line holding
        // only "\r" counts as empty.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        // Refused names are gathered and shown in one warning after the loop; names already
        // present are skipped silently and not counted.
        if (refusedName(line)) {
            refused.push_back(line);
            continue;
        }
        if (addName(line)) {
            ++added;
        }
    }
    if (!refused.empty()) {
        std::string text = "以下课程名称含有不能使用的字符或是系统保留字，未能导入：";
        for (const std::string& name : refused) {
            text += "\n" + name;
        }
        dialogs.message(common::MessageKind::Warning, text);
    }
    return added;
}

int CourseTable::importFile(common::UserDialogs& dialogs) {
    const auto lines = chooseNameFile(
        dialogs, "请选择要导入  课程名称  的文件（每门课程名称占一行）", "文本文件(*.txt)|*.txt");
    // A cancelled file choice adds nothing and returns 0.
    return lines ? importNames(*lines, dialogs) : 0;
}

std::vector<std::string> CourseTable::previewLines() const {
    std::vector<std::string> lines{"全校课程名称及特征值"};
    // The list goes column by column: the title as row 1, then each row's cell numbered r+2, so
    // the first course's distribution cell ends in "|2.2|".
    for (int c = 0; c < kCourseColumns; ++c) {
        const std::string column = std::to_string(c + 1);
        lines.push_back(std::string(courseColumnTitles()[static_cast<std::size_t>(c)]) + "|" +
                        column + ".1|");
        for (int r = 0; r < rowCount(); ++r) {
            lines.push_back(cell(r, c) + "|" + column + "." + std::to_string(r + 2) + "|");
        }
    }
    return lines;
}

bool saveCourses(shell::Session& session, CourseTable& table, common::UserDialogs& dialogs) {
    // The modified flag is set before saving and stays set even when the save is refused.
    session.setModified(true);
    return table.save(session.document(), dialogs);
}

CourseCloseStep confirmCourseClose(shell::Session& session, CourseTable& table,
                                   common::UserDialogs& dialogs) {
    // An unchanged table closes without asking.
    if (!table.changed()) {
        return CourseCloseStep::Close;
    }
    // Cancel, or a Yes whose save is refused, keeps the window open.
    switch (dialogs.ask("是否保存对课程特征所作的修改特征?", common::Buttons::YesNoCancel)) {
    case common::Answer::Yes:
        return saveCourses(session, table, dialogs) ? CourseCloseStep::Close
                                                    : CourseCloseStep::Stay;
    case common::Answer::No:
        return CourseCloseStep::Close;
    case common::Answer::Cancel:
        break;
    }
    return CourseCloseStep::Stay;
}

} // namespace tabwright::conditions
