/*
 * Backs the three entity grids (classes, teachers, venues) that edit the condition document's
 * entity sections, plus the teaching-group list stored in its own section. EntityGrid holds rows
 * of string cells. load fills them from a section. setCell, applyMenuItem and the row and dialog
 * methods edit them. saveRefusal vets them, and sectionLines turns them back into '|'-joined
 * lines. EntityTables owns one grid per kind and snapshots the class names at load, so save can
 * offer to drop class-plan and sheet sections of renamed or removed classes. TeachingGroups keeps
 * a list of group names in memory, while its member edits write straight into the document.
 */
#include "tabwright/conditions/entity_tables.h"

#include "common/fields.h"
#include "tabwright/conditions/name_file.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/name_check.h"
#include "tabwright/document/sections/class_record.h"
#include "tabwright/document/sections/course_record.h"
#include "tabwright/document/sections/field_record.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/sections/teacher_record.h"
#include "tabwright/document/sections/teaching_group_record.h"
#include "tabwright/document/sections/venue_record.h"
#include "tabwright/reports/report_buffer.h"
#include "tabwright/shell/session.h"

#include <algorithm>
#include <array>

namespace tabwright::conditions {

namespace {

using Item = EntityMenuItem;
using Kind = EntityMenuItem::Kind;

// The per-kind tables below are laid out in Classes, Teachers, Venues order, so they rely on these
// enumerators converting to 0, 1 and 2.
std::size_t index(EntityKind kind) { return static_cast<std::size_t>(kind); }

bool contains(const std::vector<std::string>& list, std::string_view text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// A SetValue item writes value into the clicked cell, while caption is only what the menu shows.
Item set(std::string caption, std::string value) {
    return {std::move(caption), Kind::SetValue, std::move(value), "", {}};
}
// Action items carry no value; applyMenuItem does nothing for them and leaves the grid unchanged.
Item action(std::string caption, Kind kind) { return {std::move(caption), kind, "", "", {}}; }
// A CycleColumn item steps every cell of the column to the next entry of values.
Item cycle(std::string caption, std::vector<std::string> values) {
    return {std::move(caption), Kind::CycleColumn, "", "", std::move(values)};
}
const Item kCancel = action("取消", Kind::Cancel);

// The invert item flips each row of the column. A cell equal to 优先安排 becomes 正常, and any other
// cell, including an empty one, becomes 优先安排.
std::vector<Item> priorityMenu() {
    return {set("正    常", "正常"),
            set("优先安排", "优先安排"),
            {"将该列值取反", Kind::InvertColumn, "优先安排", "正常", {}},
            kCancel};
}

std::vector<Item> sameDayMenu(const std::string& what) {
    return {set("无所谓", "无所谓"), set(what + "尽量不在同一天上", "尽量不同天"),
            set(what + "不能在同一天上", "不能同天")};
}

std::vector<Item> daysMenu() {
    return {set("自动", "自动"), action("指定某些天", Kind::ChooseDays)};
}

// Builds the popup menu for one grid column, and an empty vector means the column has no menu.
// Classes and Venues use column 1 for priority, as their titles show. Teachers fall through to the
// second switch, which keys on the teacher column constants. Columns with no case there, such as
// the name column, get an empty menu.
std::vector<Item> buildMenu(EntityKind kind, int column) {
    // Teachers are excluded here because their column 1 is the weekly spread column, not priority.
    if (column == 1) {
        if (kind != EntityKind::Teachers) {
            return priorityMenu();
        }
    }
    std::vector<Item> menu;
    switch (kind) {
    case EntityKind::Classes:
        if (column == ClassGradeColumn) {
            for (int g = 1; g <= 12; ++g) {
                const std::string n = std::to_string(g);
                // The caption gets two spaces before the text for single-digit grades and one for
                // 10 to 12, so the items line up. The stored value always has one space, for
                // example "7 年级".
                menu.push_back(set(n + (g < 10 ? "  年级" : " 年级"), n + " 年级"));
            }
        }
        return menu;
    case EntityKind::Venues:
        if (column == VenueCapacityColumn) {
            menu.push_back(set("无班级数量限制", "无限制"));
            for (int c = 1; c <= 15; ++c) {
                const std::string n = std::to_string(c);
                menu.push_back(set("可容纳 " + n + "个班同时上课", n + "个班"));
            }
            menu.push_back(kCancel);
        }
        return menu;
    case EntityKind::Teachers:
        break;
    }
    // Only the Teachers grid reaches this switch, because the Classes and Venues cases above
    // return directly.
    switch (column) {
    case WeekSpreadColumn:
        menu.push_back(set("一周课时较均匀(默认值)", "较均匀"));
        for (int d = 1; d <= 6; ++d) {
            const std::string n = std::to_string(d);
            menu.push_back(set("正课集中在 " + n + " 天之内完成", n + " 天"));
        }
        menu.push_back(kCancel);
        return menu;
    case DaySpreadColumn:
        return {set("一天内课时较连续", "较连续"),
                set("一天内课时较分散", "较分散"),
                {"该列值均取反", Kind::InvertColumn, "较分散", "较连续", {}},
                kCancel};
    case DailyMaximumColumn:
    case MorningMaximumColumn:
        menu.push_back(set("自动(默认)　", "自动"));
        for (int p = 1; p <= 13; ++p) {
            const std::string n = std::to_string(p);
            menu.push_back(set("最多允许上 " + n + "节课", n + "节"));
        }
        menu.push_back(action("按科目设置最多课时数", Kind::BySubject));
        return menu;
    case MorningDaysColumn:
        for (int d = 0; d <= 7; ++d) {
            const std::string n = std::to_string(d);
            menu.push_back(set(n + " 天上午", n + " 天"));
        }
        menu.push_back(action("按任教科目设置", Kind::BySubject));
        menu.push_back(set("自动", "自动"));
        return menu;
    case TeacherPriorityColumn:
        return priorityMenu();
    case ExclusiveTeachersColumn:
        // The second item stores an empty string, which clears the column's exclusion list.
        return {action("选择互斥教师", Kind::ChooseExclusive), set("不设互斥教师", "")};
    case CrossGradeColumn:
        return sameDayMenu("跨年级课程");
    case CrossSubjectColumn:
        return sameDayMenu("不同学科课程");
    case UnwantedColumn:
        menu = {set("无所谓", "无所谓"), set("平均分配", "平均分配")};
        for (int p = 0; p <= 10; ++p) {
            const std::string n = std::to_string(p);
            // As with the grades, only the caption's spacing changes at 10, and the value stays "n
            // 节".
            menu.push_back(set("最多安排 " + n + (p < 10 ? " 节" : "节"), n + " 节"));
        }
        menu.push_back(action("该列值均与第一位教师相同", Kind::CopyFirstRow));
        return menu;
    case NoonAdjacencyColumn:
        return {set("无所谓", "无所谓"), set("不能连排", "不能连排"), set("尽量不连", "尽量不连"),
                cycle("该列值循环取反", {"无所谓", "不能连排", "尽量不连"})};
    case MorningAfternoonColumn:
        return {set("无所谓", "无所谓"),
                set("该教师课程尽量不同时出现在某天上午或下午", "尽量不同时出现"),
                set("该教师课程不能同时出现在某天上午或下午", "不能同时出现"),
                cycle("该列值循环取反", {"无所谓", "尽量不同时出现", "不能同时出现"})};
    case AfternoonDaysColumn:
    case EveningDaysColumn:
    case DoubleDaysColumn:
        return daysMenu();
    case DoubleKindColumn:
        return {set("该教师各班连课均在同一天上午", "同天上午"),
                set("该老师各班连课均在同一天下午", "同天下午"),
                set("该教师连课同天上下午各一班级", "上、下午"),
                set("该教师各班连课尽量排在不同天的上午", "不同天的上午"),
                set("该教师各班连课尽量排在不同天的下午", "不同天的下午"),
                set("该教师各班连课可以排任意位置", "无所谓"),
                cycle("该列值取反", {"同天上午", "同天下午", "上、下午", "不同天的上午",
                                     "不同天的下午", "无所谓"})};
    default:
        return {};
    }
}

// Keys each grid refuses in a name, list separators included.
std::string_view refusedKeys(EntityKind kind) {
    // The teacher grid also refuses a backslash, on top of the separators that every grid refuses.
    return kind == EntityKind::Teachers ? std::string_view("| \\,:") : std::string_view("| ,:");
}

std::string_view entityNoun(EntityKind kind) {
    switch (kind) {
    case EntityKind::Classes:
        return "班级";
    case EntityKind::Teachers:
        return "教师";
    case EntityKind::Venues:
        return "教学场地";
    }
    return {};
}

// Collects field 1 of every line in the named singleton section, which the callers use as that
// section's entity names.
std::vector<std::string> sectionNames(const document::ConditionDocument& document,
                                      std::string_view section) {
    std::vector<std::string> names;
    for (const std::string& line : document.sectionLines(document::singletonSection(section))) {
        names.push_back(document::FieldRecord::parse(line).text(1));
    }
    return names;
}

// Drops one trailing carriage return, so names from files with CRLF line endings match names typed
// in the grid.
std::string withoutCarriageReturn(std::string line) {
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

} // namespace

// The column count is derived from the title tables: 3 for classes and venues, and 17 for
// teachers.
int entityColumnCount(EntityKind kind) { return static_cast<int>(entityColumnTitles(kind).size()); }

const std::vector<std::string_view>& entityColumnTitles(EntityKind kind) {
    // The position of each title is its column index, so the order must agree with the column
    // constants and the record field layout used elsewhere.
    static const std::array<std::vector<std::string_view>, 3> titles{{
        {"班级名称", "优先安排", "所属年级"},
        {"教师姓名", "周课时分布", "日课时分布", "每天最多课时", "每天上午最多课时", "多少天上午",
         "优先安排", "互斥教师", "跨年级课程", "不同学科课程", "不愿意上的节次", "上下午末首节连排",
         "上下午课程分布", "指定下午位置", "指定晚自习位置", "连课类型", "连课天数"},
        {"场地名称", "优先安排", "场地容量"},
    }};
    return titles[index(kind)];
}

std::string_view entityTabCaption(EntityKind kind) {
    static const std::array<std::string_view, 3> captions{"班级特征输入", "教师特征输入",
                                                          "教学场地特征输入"};
    return captions[index(kind)];
}

document::Marker entitySectionMarker(EntityKind kind) {
    static const std::array<std::string_view, 3> sections{
        document::section::className, document::section::teacher, document::section::venue};
    // Each kind's rows live in a singleton section named by its document section constant.
    return document::singletonSection(sections[index(kind)]);
}

// Starts from the record type's own new-row fields, then resizes to the grid's column count,
// padding with empty cells or cutting extra fields.
EntityRow defaultEntityRow(EntityKind kind, std::string name) {
    EntityRow row;
    switch (kind) {
    case EntityKind::Classes:
        row = document::ClassRecord::newRow(std::move(name)).fields();
        break;
    case EntityKind::Teachers:
        row = document::TeacherRecord::newRow(std::move(name)).fields();
        break;
    case EntityKind::Venues:
        row = document::VenueRecord::newRow(std::move(name)).fields();
        break;
    }
    row.resize(static_cast<std::size_t>(entityColumnCount(kind)));
    return row;
}

const std::vector<EntityMenuItem>& entityColumnMenu(EntityKind kind, int column) {
    // All menus are built once, on the first call, and indexed by kind and then by column, so the
    // returned references stay valid for the rest of the program.
    static const std::array<std::vector<std::vector<Item>>, 3> menus = [] {
        std::array<std::vector<std::vector<Item>>, 3> all;
        for (EntityKind k : {EntityKind::Classes, EntityKind::Teachers, EntityKind::Venues}) {
            for (int c = 0; c < entityColumnCount(k); ++c) {
                all[index(k)].push_back(buildMenu(k, c));
            }
        }
        return all;
    }();
    static const std::vector<Item> none;
    // A column outside the grid gets a shared empty menu instead of an out-of-range access.
    if (column < 0 || column >= entityColumnCount(kind)) {
        return none;
    }
    return menus[index(kind)][static_cast<std::size_t>(column)];
}

// ---- EntityGrid

EntityGrid::EntityGrid(EntityKind kind) : m_kind(kind), m_rows{defaultEntityRow(kind)} {}

// Replaces all rows with the section's lines. A line whose field count differs is resized to the
// column count, except a teacher line that already has enough fields.
void EntityGrid::load(const document::ConditionDocument& document) {
    const auto columns = static_cast<std::size_t>(entityColumnCount(m_kind));
    m_rows.clear();
    for (const std::string& line : document.sectionLines(entitySectionMarker(m_kind))) {
        EntityRow row = document::FieldRecord::parse(line).fields();
        // The teacher line's lock flag (and whatever follows) rides along unseen.
        if (m_kind != EntityKind::Teachers || row.size() < columns) {
            row.resize(columns);
        }
        m_rows.push_back(std::move(row));
    }
    // An empty or absent section still yields one default row, so row 0 always exists and methods
    // like front() and back() stay valid.
    if (m_rows.empty()) {
        m_rows.push_back(defaultEntityRow(m_kind));
    }
    // A fresh load counts as unchanged, even though resizing may have altered rows compared with
    // the document.
    m_changed = false;
}

const std::string& EntityGrid::cell(int row, int column) const {
    // at() throws std::out_of_range for a bad row or column, rather than reading past the row.
    return m_rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

void EntityGrid::setCell(int row, int column, std::string text) {
    m_rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = std::move(text);
    m_changed = true;
}

bool EntityGrid::enterName(int row, std::string name, common::UserDialogs& dialogs) {
    // The name column's title is passed as the label for the refusal text. On refusal the cell
    // keeps its old value.
    if (const auto refusal = document::characterRefusal(name, entityColumnTitles(m_kind)[0])) {
        dialogs.message(common::MessageKind::Warning, *refusal);
        return false;
    }
    setCell(row, 0, std::move(name));
    return true;
}

// Returns one entry per row, in row order, including empty names from blank rows.
std::vector<std::string> EntityGrid::names() const {
    std::vector<std::string> result;
    for (const EntityRow& r : m_rows) {
        result.push_back(r[0]);
    }
    return result;
}

// SetValue touches only the given row. InvertColumn, CycleColumn and CopyFirstRow rewrite the
// whole column and ignore row.
void EntityGrid::applyMenuItem(int row, int column, const EntityMenuItem& item) {
    const auto c = static_cast<std::size_t>(column);
    switch (item.kind) {
    case Kind::SetValue:
        m_rows.at(static_cast<std::size_t>(row)).at(c) = item.value;
        break;
    case Kind::InvertColumn:
        for (EntityRow& r : m_rows) {
            r.at(c) = r.at(c) != item.value ? item.value : item.other;
        }
        break;
    case Kind::CycleColumn:
        for (EntityRow& r : m_rows) {
            const auto it = std::find(item.cycle.begin(), item.cycle.end(), r.at(c));
            // Example with the cycle {无所谓, 不能连排, 尽量不连}: 无所谓 becomes 不能连排, and the last entry 尽量不连
            // wraps to 无所谓. A value not in the list, such as an empty cell, also becomes the first
            // entry.
            r.at(c) = it == item.cycle.end() || it + 1 == item.cycle.end() ? item.cycle.front()
                                                                           : *(it + 1);
        }
        break;
    case Kind::CopyFirstRow: {
        // The first row's value is copied before the loop, because the loop overwrites row 0 too.
        const std::string first = m_rows.front().at(c);
        for (EntityRow& r : m_rows) {
            r.at(c) = first;
        }
        break;
    }
    case Kind::ChooseExclusive:
    case Kind::ChooseDays:
    case Kind::BySubject:
    case Kind::Cancel:
        // These kinds need a dialog and change nothing here, so m_changed is not set.
        return;
    }
    m_changed = true;
}

int EntityGrid::insertRow(int row) {
    // A negative or too-large index is clamped to appending. The return value tells the caller
    // where the new row actually went.
    if (row < 0 || row > rowCount()) {
        row = rowCount();
    }
    m_rows.insert(m_rows.begin() + row, defaultEntityRow(m_kind));
    m_changed = true;
    return row;
}

int EntityGrid::appendRow() { return insertRow(rowCount()); }

void EntityGrid::removeRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    // The grid keeps at least one row, so deleting the only row resets it to defaults instead of
    // erasing it.
    if (rowCount() == 1) {
        m_rows.front() = defaultEntityRow(m_kind);
    } else {
        m_rows.erase(m_rows.begin() + row);
    }
    m_changed = true;
}

void EntityGrid::clear() {
    m_rows.assign(1, defaultEntityRow(m_kind));
    m_changed = true;
}

// On the last row (or any index past it) a new row is appended and its index returned. For
// example, with 3 rows, row 2 gives 3 and the grid grows to 4 rows.
int EntityGrid::rowAfterEnter(int row) { return row >= rowCount() - 1 ? appendRow() : row + 1; }

bool EntityGrid::deleteRow(int row, common::UserDialogs& dialogs) {
    if (row < 0 || row >= rowCount()) {
        return false;
    }
    const std::string question =
        "确实要删除“" + cell(row, 0) + "”" +
        std::string(m_kind == EntityKind::Venues ? "场地" : entityNoun(m_kind)) + "?";
    if (dialogs.ask(question, common::Buttons::YesNo) != common::Answer::Yes) {
        return false;
    }
    removeRow(row);
    return true;
}

bool EntityGrid::clearRows(common::UserDialogs& dialogs) {
    if (dialogs.ask("确实要删除所有" + std::string(entityNoun(m_kind)) + "?",
                    common::Buttons::YesNo) != common::Answer::Yes) {
        return false;
    }
    clear();
    return true;
}

// Returns the first problem as a message ready to show, or an empty string if the rows may be
// saved. Names equal to the section's begin or end marker are checked first, because sectionLines
// writes names into the section bounded by those markers.
std::string EntityGrid::saveRefusal() const {
    const document::Marker marker = entitySectionMarker(m_kind);
    const std::string caption(entityTabCaption(m_kind));
    const std::string header(entityColumnTitles(m_kind).front());
    for (const EntityRow& r : m_rows) {
        if (r[0] == marker.begin || r[0] == marker.end) {
            return "“" + caption + "”选项卡中出现了排课系统的保留字：“\n" + r[0] + "”请换一个" +
                   header + "再点击确定！";
        }
    }
    // Each row is compared with every earlier row, so the message names the first row whose name
    // repeats an earlier one.
    for (std::size_t i = 1; i < m_rows.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (m_rows[j][0] == m_rows[i][0]) {
                return "    " + caption + "选项卡中，" + header + ":“" + m_rows[i][0] +
                       "”出现重复记\n录，将影响排课。请删除重复的部分!";
            }
        }
    }
    return {};
}

// Rows whose name is empty after trimming are left out, so blank rows never reach the document.
// All fields of a row, including extra teacher fields, are joined with '|'.
std::vector<std::string> EntityGrid::sectionLines() const {
    std::vector<std::string> lines;
    for (const EntityRow& r : m_rows) {
        if (!common::trim(r[0]).empty()) {
            lines.push_back(document::listText(r, '|'));
        }
    }
    return lines;
}

// A name is refused if it holds any of the grid's refused keys, or if the shared name check
// rejects it.
bool EntityGrid::refusesName(std::string_view name) const {
    return name.find_first_of(refusedKeys(m_kind)) != std::string_view::npos ||
           document::nameRefusal(name).has_value();
}

bool EntityGrid::ignoresKey(std::string_view character) const {
    // A typed '|' is never ignored at key level, although a name containing it is still refused by
    // refusesName.
    return character != "|" && refusesName(character);
}

// Returns the first row whose name matches exactly, or -1 if none does.
int EntityGrid::rowOf(std::string_view name) const {
    for (int r = 0; r < rowCount(); ++r) {
        if (cell(r, 0) == name) {
            return r;
        }
    }
    return -1;
}

// An existing name is not added twice. A trailing row with an empty name is filled in place, so a
// fresh single-row grid takes its first name without growing.
bool EntityGrid::addName(const std::string& name) {
    if (rowOf(name) >= 0) {
        return false;
    }
    if (!m_rows.back()[0].empty()) {
        appendRow();
    }
    m_rows.back()[0] = name;
    m_changed = true;
    return true;
}

// Empty lines are skipped. Refused names are gathered into one warning, and duplicates are
// silently skipped. The return value counts only names actually added.
int EntityGrid::importNames(const std::vector<std::string>& lines, common::UserDialogs& dialogs) {
    int added = 0;
    std::vector<std::string> refused;
    for (const std::string& raw : lines) {
        const std::string line = withoutCarriageReturn(raw);
        if (line.empty()) {
            continue;
        }
        if (refusesName(line)) {
            refused.push_back(line);
        } else if (addName(line)) {
            ++added;
        }
    }
    if (!refused.empty()) {
        std::string text = "以下" + std::string(entityNoun(m_kind)) +
                           "名称含有不能使用的字符或是系统保留字，未能导入：";
        for (const std::string& name : refused) {
            text += "\n" + name;
        }
        dialogs.message(common::MessageKind::Warning, text);
    }
    return added;
}

int EntityGrid::importFile(common::UserDialogs& dialogs) {
    // A cancelled file choice yields no lines and imports nothing.
    const auto lines =
        chooseNameFile(dialogs, "从文件中导入" + std::string(entityNoun(m_kind)) + "名单",
                       "文本文件（*.txt）|*.txt");
    return lines ? importNames(*lines, dialogs) : 0;
}

// Only for a valid teacher row. It offers every grid name, including unsaved ones. Choosing the
// row's own teacher shows a warning and returns nothing, just like choosing nothing.
std::vector<std::string> EntityGrid::chooseExclusive(int row, common::UserDialogs& dialogs) const {
    if (m_kind != EntityKind::Teachers || row < 0 || row >= rowCount()) {
        return {};
    }
    common::ChoiceRequest request;
    request.title = "请选择教师姓名";
    request.multiple = true;
    request.teachers = true;
    request.items = names();
    std::vector<std::string> chosen = dialogs.choose(request);
    const std::string& own = cell(row, TeacherNameColumn);
    if (contains(chosen, own)) {
        dialogs.message(common::MessageKind::Warning, "“" + own + "”教师不能与自己互斥!");
        return {};
    }
    return chosen;
}

// Writes the exclusion text for row from chosen and positions. Unless propagation is None, each
// chosen teacher found in the grid gets their cell overwritten. Example: A picks {B, C}. With
// AllMutual, B gets {A, C} and C gets {B, A}. With other modes, B and C each get {A}.
void EntityGrid::applyExclusive(int row, const std::vector<std::string>& chosen,
                                const std::vector<std::string>& positions,
                                ExclusivePropagation propagation) {
    // An empty positions list leaves everything unchanged, including the row's own cell.
    if (m_kind != EntityKind::Teachers || positions.empty() || row < 0 || row >= rowCount()) {
        return;
    }
    const std::string own = cell(row, TeacherNameColumn);
    setCell(row, ExclusiveTeachersColumn,
            document::TeacherRecord::exclusionText(chosen, positions));
    if (propagation == ExclusivePropagation::None) {
        return;
    }
    for (const std::string& name : chosen) {
        const int other = rowOf(name);
        if (other < 0) {
            continue;
        }
        std::vector<std::string> teachers{own};
        if (propagation == ExclusivePropagation::AllMutual) {
            teachers = chosen;
            std::replace(teachers.begin(), teachers.end(), name, own);
        }
        setCell(other, ExclusiveTeachersColumn,
                document::TeacherRecord::exclusionText(teachers, positions));
    }
}

// Only the three teacher day columns are accepted. The double-days column does not set
// m_daysTitle, so its dialog reuses whatever title the last afternoon or evening call left there.
bool EntityGrid::chooseDays(int row, int column, common::UserDialogs& dialogs) {
    if (m_kind != EntityKind::Teachers || row < 0 || row >= rowCount()) {
        return false;
    }
    const std::string& teacher = cell(row, TeacherNameColumn);
    if (column == AfternoonDaysColumn) {
        m_daysTitle = "请选择“" + teacher + "”老师指定下午课程在哪些天";
    } else if (column == EveningDaysColumn) {
        m_daysTitle = "请选择“" + teacher + "”老师指定晚自习课程在哪些天";
    } else if (column != DoubleDaysColumn) {
        return false;
    }
    common::ChoiceRequest request;
    request.title = m_daysTitle;
    request.multiple = true;
    // Items are the seven weekdays, Monday to Sunday.
    request.items = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期天"};
    const std::vector<std::string> chosen = dialogs.choose(request);
    if (chosen.empty()) {
        return false;
    }
    // The last character of listText's output is dropped before storing. Choosing nothing leaves
    // the cell untouched and returns false.
    std::string text = document::listText(chosen);
    text.pop_back();
    setCell(row, column, std::move(text));
    return true;
}

// Sets one of three teacher columns for every teacher who teaches a chosen course. Courses and
// class plans are read from the saved document, not from unsaved grid rows. Only the first chosen
// course is used. If the subject, the number or the input is cancelled or invalid, nothing is
// changed.
bool EntityGrid::setBySubject(int column, const document::ConditionDocument& document,
                              common::UserDialogs& dialogs, common::Progress& progress) {
    const bool mornings = column == MorningDaysColumn;
    if (m_kind != EntityKind::Teachers ||
        (!mornings && column != DailyMaximumColumn && column != MorningMaximumColumn)) {
        return false;
    }
    common::ChoiceRequest request;
    request.title = "请选择相应科目(切记:只有完成‘第4步教学计划录入’后，才能按科目设置)";
    request.items = sectionNames(document, document::section::course);
    const std::vector<std::string> chosen = dialogs.choose(request);
    if (chosen.empty()) {
        return false;
    }
    const std::string& course = chosen.front();
    common::TextRequest input;
    input.title = "设置 " + course + (mornings ? " 教师上午行课天数" : " 教师最多课时数");
    input.prompt =
        mornings ? "请输入上午行课天数(阿拉伯数字)：" : "请输入每天最多课时数(阿拉伯数字)：";
    const std::optional<std::string> answer = dialogs.inputText(input);
    if (!answer) {
        return false;
    }
    // Arabic digits only ("3"; spaces around them allowed): "abc", "3节" and "-1" set nothing.
    const std::string typed = common::trim(*answer);
    const bool digits = !typed.empty() && std::all_of(typed.begin(), typed.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    // With the digit-only check, signs are excluded. -1 stands for either check failing, because a
    // valid result is never negative.
    const std::optional<int> parsed = digits ? common::strictInteger(typed) : std::nullopt;
    const int number = parsed.value_or(-1);
    if (number == -1) {
        dialogs.message(common::MessageKind::Warning, "您没有输入正确的阿拉伯数字，设置没有成功！");
        return false;
    }
    progress.open("教师特征设置进度");
    std::vector<std::string> teachers;
    const std::vector<std::string> classes = sectionNames(document, document::section::className);
    // Every plan line of every saved class is scanned for the course. A teacher may be collected
    // more than once, which is harmless for the contains test below.
    for (std::size_t k = 0; k < classes.size(); ++k) {
        for (const std::string& line : document.sectionLines(
                 document::entitySection(document::prefix::classPlan, classes[k]))) {
            const document::PlanRecord plan = document::PlanRecord::parse(line);
            if (plan.course() == course) {
                teachers.push_back(plan.teacher());
            }
        }
        // Progress rises to 90 across the classes with integer division. For example, 4 classes
        // give 22, 45, 67 and 90. If there are no classes, the loop never runs, so there is no
        // division by zero.
        progress.setValue(static_cast<int>(90 * (k + 1) / classes.size()), {});
    }
    const std::string value = std::to_string(number) + (mornings ? " 天" : " 节");
    for (int r = 0; r < rowCount(); ++r) {
        // Matching is by exact name, so a grid teacher written differently from the plan's teacher
        // name is not updated.
        if (contains(teachers, cell(r, TeacherNameColumn))) {
            setCell(r, column, value);
        }
    }
    progress.setValue(100, {});
    progress.close();
    return true;
}

// ---- EntityTables

EntityTables::EntityTables() = default;

void EntityTables::load(const document::ConditionDocument& document) {
    m_classes.load(document);
    m_teachers.load(document);
    m_venues.load(document);
    // This snapshot of the class names as loaded is what save compares against, to find classes
    // renamed or removed since.
    m_shownClassNames = m_classes.names();
}

// Venues, and any value not listed, map to the venue grid.
EntityGrid& EntityTables::grid(EntityKind kind) {
    switch (kind) {
    case EntityKind::Classes:
        return m_classes;
    case EntityKind::Teachers:
        return m_teachers;
    case EntityKind::Venues:
        break;
    }
    return m_venues;
}

const EntityGrid& EntityTables::grid(EntityKind kind) const {
    // Reuses the non-const overload, which only selects a member and modifies nothing.
    return const_cast<EntityTables*>(this)->grid(kind);
}

bool EntityTables::changed() const {
    return m_classes.changed() || m_teachers.changed() || m_venues.changed();
}

// Runs in three phases. First, every grid must pass saveRefusal, and the first refusal stops the
// save before anything is written. Then the user is asked about orphaned class plans, and Cancel
// there also returns before any document change. Finally all three sections are rewritten and the
// grids reloaded.
bool EntityTables::save(document::ConditionDocument& document, common::UserDialogs& dialogs) {
    for (const EntityGrid* g : {&m_classes, &m_teachers, &m_venues}) {
        if (const std::string refusal = g->saveRefusal(); !refusal.empty()) {
            dialogs.message(common::MessageKind::Warning, refusal);
            return false;
        }
    }
    const std::vector<std::string> current = m_classes.names();
    std::vector<std::string> plansToDelete;
    for (const std::string& name : m_shownClassNames) {
        // A class is asked about only once, only if it had a name, no longer appears in the grid,
        // and still has a class-plan section.
        if (name.empty() || contains(current, name) || contains(plansToDelete, name) ||
            !document.hasSection(document::entitySection(document::prefix::classPlan, name))) {
            continue;
        }
        const common::Answer answer =
            dialogs.ask("班级：“" + name +
                            "”已删除或名称已修改，您是否删除相应的班级教学计划和课程表？\n"
                            "（1）点击“YES”删除其班级教学计划和课程表并保存当前修改的内容\n"
                            "（2）点击“NO”不删除其班级教学计划和课程表并保存当前修改的内容\n"
                            "（3）点击“Cancel”取消当前操作，返回到本窗口",
                        common::Buttons::YesNoCancel);
        if (answer == common::Answer::Cancel) {
            return false;
        }
        if (answer == common::Answer::Yes) {
            plansToDelete.push_back(name);
        }
    }
    // Yes removes both the class's plan section and its sheet section. No keeps them but still
    // saves.
    for (const std::string& name : plansToDelete) {
        document.removeSection(document::entitySection(document::prefix::classPlan, name));
        document.removeSection(document::entitySection(document::prefix::sheet, name));
    }
    for (EntityGrid* g : {&m_classes, &m_teachers, &m_venues}) {
        document.replaceSection(entitySectionMarker(g->kind()), g->sectionLines());
        // Reloading makes each grid match what was written, drops blank rows and clears the
        // changed flag.
        g->load(document);
    }
    m_shownClassNames = m_classes.names();
    return true;
}

// Lays the three grids out one below another. Each block has a title row at top, the column titles
// at top+1 and the data rows after them, with columns numbered from 1. Example: with top 1 and 3
// class rows, the rows land at 3 to 5 and the teacher block starts at top 7.
std::vector<std::string> EntityTables::previewLines() const {
    static constexpr std::array<std::string_view, 3> kTitles{"班级特征值", "教师特征值",
                                                             "教学场地特征值"};
    reports::ReportBuffer report;
    report.lines.emplace_back("全校班级、教师、场地特征值");
    int top = 1; // the table row of the grid's title
    for (const EntityGrid* g : {&m_classes, &m_teachers, &m_venues}) {
        const EntityKind kind = g->kind();
        report.appendCell(std::string(kTitles[index(kind)]), 1, top);
        const auto& titles = entityColumnTitles(kind);
        for (int c = 0; c < entityColumnCount(kind); ++c) {
            report.appendCell(std::string(titles[static_cast<std::size_t>(c)]), c + 1, top + 1);
            for (int r = 0; r < g->rowCount(); ++r) {
                report.appendCell(g->cell(r, c), c + 1, top + 2 + r);
            }
        }
        top += 2 + g->rowCount() + 1; // title, header, rows, one empty row
    }
    return std::move(report.lines);
}

bool saveEntities(shell::Session& session, EntityTables& tables, common::UserDialogs& dialogs) {
    // The session is marked modified before saving, so it stays marked even when the save is
    // refused or cancelled.
    session.setModified(true);
    return tables.save(session.document(), dialogs);
}

// With no edits the window closes at once. Yes closes only if the save succeeds, No discards the
// edits, and Cancel stays.
EntityCloseStep confirmEntityClose(shell::Session& session, EntityTables& tables,
                                   common::UserDialogs& dialogs) {
    if (!tables.changed()) {
        return EntityCloseStep::Close;
    }
    switch (
        dialogs.ask("是否保存对班级、教师、场地特征所作的修改?", common::Buttons::YesNoCancel)) {
    case common::Answer::Yes:
        return saveEntities(session, tables, dialogs) ? EntityCloseStep::Close
                                                      : EntityCloseStep::Stay;
    case common::Answer::No:
        return EntityCloseStep::Close;
    case common::Answer::Cancel:
        break;
    }
    return EntityCloseStep::Stay;
}

// ---- TeachingGroups

namespace {

// The marker is built once and shared by every teaching-group function below.
const document::Marker& groupSection() {
    static const document::Marker marker =
        document::singletonSection(document::section::teachingGroup);
    return marker;
}

std::vector<document::TeachingGroupRecord>
groupRecords(const document::ConditionDocument& document) {
    std::vector<document::TeachingGroupRecord> records;
    for (const std::string& line : document.sectionLines(groupSection())) {
        records.push_back(document::TeachingGroupRecord::parse(line));
    }
    return records;
}

} // namespace

// Keeps each group name once, in first-seen order, even if the section lists a group on several
// lines.
void TeachingGroups::load(const document::ConditionDocument& document) {
    m_groups.clear();
    for (const auto& record : groupRecords(document)) {
        if (!contains(m_groups, record.name())) {
            m_groups.push_back(record.name());
        }
    }
}

// Only adds to the in-memory list, and the document gains no line for the group here. An empty
// name is rejected without a message, and a name already listed still returns true.
bool TeachingGroups::add(const std::string& name, common::UserDialogs& dialogs) {
    if (name.empty()) {
        return false;
    }
    if (const auto refusal = document::nameRefusal(name, "教研组名称")) {
        dialogs.message(common::MessageKind::Warning, *refusal);
        return false;
    }
    if (!contains(m_groups, name)) {
        m_groups.push_back(name);
    }
    return true;
}

// Returns the members of the first line carrying that group name, or an empty list if the group
// has no line.
std::vector<std::string> TeachingGroups::members(const document::ConditionDocument& document,
                                                 std::string_view group) {
    for (const auto& record : groupRecords(document)) {
        if (record.name() == group) {
            return record.members();
        }
    }
    return {};
}

// Merges names into the group's current members without duplicates, removes every line of that
// group, then appends a single merged line.
void TeachingGroups::addMembers(document::ConditionDocument& document, const std::string& group,
                                const std::vector<std::string>& names) {
    std::vector<std::string> list = members(document, group);
    for (const std::string& name : names) {
        if (!contains(list, name)) {
            list.push_back(name);
        }
    }
    std::vector<std::string>& lines = document.lines();
    if (const auto range = document.sectionRange(groupSection())) {
        // Walking backward means each erase shifts only lines already visited. The lines at first
        // and last are never parsed.
        for (int i = range->last - 1; i > range->first; --i) {
            if (document::TeachingGroupRecord::parse(lines[static_cast<std::size_t>(i)]).name() ==
                group) {
                lines.erase(lines.begin() + i);
            }
        }
    }
    document.addLineToListSection(groupSection(),
                                  document::TeachingGroupRecord::make(group, list).format());
}

// Candidates come from the saved teacher section, not the unsaved grid. Existing groups and their
// members are passed along with the request. Choosing nothing leaves the document and list
// unchanged.
bool TeachingGroups::chooseMembers(document::ConditionDocument& document, const std::string& group,
                                   common::UserDialogs& dialogs) {
    common::ChoiceRequest request;
    request.title = "请选择 " + group + " 的成员：";
    request.multiple = true;
    request.teachers = true;
    request.items = sectionNames(document, document::section::teacher);
    for (const auto& record : groupRecords(document)) {
        request.teachingGroups.push_back({record.name(), record.members()});
    }
    const std::vector<std::string> chosen = dialogs.choose(request);
    if (chosen.empty()) {
        return false;
    }
    addMembers(document, group, chosen);
    if (!contains(m_groups, group)) {
        m_groups.push_back(group);
    }
    return true;
}

// Each non-empty line must match a saved teacher name exactly, and unmatched names are listed in
// one warning. The returned count includes names that were already members.
int TeachingGroups::importMembers(document::ConditionDocument& document, const std::string& group,
                                  const std::vector<std::string>& lines,
                                  common::UserDialogs& dialogs) {
    const std::vector<std::string> teachers = sectionNames(document, document::section::teacher);
    std::vector<std::string> found;
    std::vector<std::string> missing;
    for (const std::string& raw : lines) {
        const std::string name = withoutCarriageReturn(raw);
        if (name.empty()) {
            continue;
        }
        (contains(teachers, name) ? found : missing).push_back(name);
    }
    if (!found.empty()) {
        addMembers(document, group, found);
        if (!contains(m_groups, group)) {
            m_groups.push_back(group);
        }
    }
    if (!missing.empty()) {
        std::string text = "警告！在软件中没有找到下列教师，这些教师没能成功导入（可能是因为姓名的"
                           "写法，也可能是姓名中的空格等导致）：";
        for (const std::string& name : missing) {
            text += "\n" + name;
        }
        dialogs.message(common::MessageKind::Warning, text);
    }
    return static_cast<int>(found.size());
}

// Rewrites the section without that group's lines. If there is no section, the document is left
// alone, but the name is still dropped from the list.
void TeachingGroups::remove(document::ConditionDocument& document, const std::string& group) {
    std::vector<std::string> kept;
    for (const auto& record : groupRecords(document)) {
        if (record.name() != group) {
            kept.push_back(record.format());
        }
    }
    if (document.hasSection(groupSection())) {
        document.replaceSection(groupSection(), kept);
    }
    std::erase(m_groups, group);
}

void TeachingGroups::removeAll(document::ConditionDocument& document) {
    document.removeSection(groupSection());
    m_groups.clear();
}

// Rebuilds the group section from the existing groups and the class plans. For each course, every
// class plan line with that course and a non-blank teacher adds the teacher to a group named from
// the course, prefixed by the class's grade text when perGrade is set. Existing groups keep their
// members, and new groups follow in course order.
void TeachingGroups::generate(document::ConditionDocument& document, bool perGrade,
                              common::UserDialogs& dialogs) {
    std::vector<document::ClassRecord> classes;
    for (const std::string& line :
         document.sectionLines(document::singletonSection(document::section::className))) {
        classes.push_back(document::ClassRecord::parse(line));
    }
    // This is only a notice: generation continues, and the grade field text is still used as the
    // prefix.
    if (perGrade &&
        std::none_of(classes.begin(), classes.end(), [](const auto& c) { return c.grade() > 0; })) {
        dialogs.message(common::MessageKind::Information,
                        "只有在“班级特征输入”选项卡中选择相应班级的所属年级并保存后，\r才会产生"
                        "分年级的教研组!");
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const auto& record : groupRecords(document)) {
        groups.emplace_back(record.name(), record.members());
    }
    for (const std::string& course : sectionNames(document, document::section::course)) {
        for (const document::ClassRecord& cls : classes) {
            for (const std::string& line : document.sectionLines(
                     document::entitySection(document::prefix::classPlan, cls.name()))) {
                const document::PlanRecord plan = document::PlanRecord::parse(line);
                if (plan.course() != course || common::trim(plan.teacher()).empty()) {
                    continue;
                }
                // Example: a class whose grade field holds "7 年级", with course 数学, gives "7 年级数学组"
                // when perGrade is set, and "数学组" otherwise.
                const std::string name =
                    (perGrade ? cls.text(document::ClassRecord::Grade) : "") + course + "组";
                auto it = std::find_if(groups.begin(), groups.end(),
                                       [&](const auto& g) { return g.first == name; });
                if (it == groups.end()) {
                    groups.emplace_back(name, std::vector<std::string>{});
                    it = groups.end() - 1;
                }
                if (!contains(it->second, plan.teacher())) {
                    it->second.push_back(plan.teacher());
                }
            }
        }
    }
    std::vector<std::string> lines;
    for (const auto& [name, list] : groups) {
        lines.push_back(document::TeachingGroupRecord::make(name, list).format());
    }
    document.replaceSection(groupSection(), lines);
    // Reloading brings the in-memory name list in line with the rewritten section.
    load(document);
}

// Lists every group line with a non-empty name, for choice dialogs. Unlike TeachingGroups::load,
// it does not merge repeated names.
std::vector<common::TeachingGroup>
teachingGroupChoices(const document::ConditionDocument& document) {
    std::vector<common::TeachingGroup> groups;
    for (const std::string& line :
         document.sectionLines(document::singletonSection(document::section::teachingGroup))) {
        const auto group = document::TeachingGroupRecord::parse(line);
        if (!group.name().empty()) {
            groups.push_back({group.name(), group.members()});
        }
    }
    return groups;
}

} // namespace tabwright::conditions
