/*
 * Reads and writes the invigilation sections of the condition document and backs the window's
 * entry grids: the room grid, the exam-plan tree, the invigilator grid, the occupied-period lines,
 * the sheet and the options. Sections are read through readSection, which also accepts a begin
 * marker without its end, and written through writeSection, which drops the old section and
 * appends a fresh one. saveEntry checks room and teacher names for duplicates and separators
 * before any section is written, so a refused save leaves the document as it was. loadTables then
 * joins the stored room and teacher sections with the plan tree and the reconciled occupied lines
 * into the Tables the arrangement works on.
 */
#include "tabwright/invigilation/invigilation_store.h"

#include "common/fields.h"
#include "tabwright/conditions/name_file.h"
#include "tabwright/document/markers.h"

#include <algorithm>
#include <cstddef>

namespace tabwright::invigilation {

namespace {

// The row commands both entry grids share. `added` is the row an inserted or appended row starts
// as, `empty` what stays when the last row is deleted.
template <typename Row> int appendRowTo(std::vector<Row>& rows, Row added) {
    // The new row goes last, and its index is returned so the caller can move to it.
    rows.push_back(std::move(added));
    return static_cast<int>(rows.size()) - 1;
}

// On the last row (or past it) Enter appends a fresh row; otherwise it moves one row down. With 3
// rows, row 1 gives 2 and row 2 appends and gives 3; a negative row such as -5 gives 0 through the
// max.
template <typename Row> int nextRowAfterEnter(std::vector<Row>& rows, int row, Row added) {
    if (row >= static_cast<int>(rows.size()) - 1) {
        return appendRowTo(rows, std::move(added));
    }
    return std::max(row + 1, 0);
}

template <typename Row> void insertRowAt(std::vector<Row>& rows, int row, Row added) {
    // Clamping turns an out-of-range row into an insert at the front or at the end instead of an
    // invalid iterator.
    row = std::clamp(row, 0, static_cast<int>(rows.size()));
    rows.insert(rows.begin() + row, std::move(added));
}

template <typename Row> void deleteRowAt(std::vector<Row>& rows, int row, Row empty) {
    // Out-of-range rows are ignored; a grid that had rows keeps at least one, the `empty` row,
    // after its last row is deleted.
    if (row < 0 || row >= static_cast<int>(rows.size())) {
        return;
    }
    rows.erase(rows.begin() + row);
    if (rows.empty()) {
        rows.push_back(std::move(empty));
    }
}

using common::MessageKind;

// The count text every new or generated room starts with; loadTables reads its first number, 2.
constexpr std::string_view kTwoInvigilators = "2 位";
constexpr std::string_view kUnlimited = "不限制";
constexpr std::string_view kNotChief = "不是";
constexpr std::string_view kChief = "是";
// "生成" and the numbering edit stop at this many rooms.
constexpr int kMostGeneratedRooms = 999;
// A sheet larger than this is no sheet read from a document but a damaged first line.
constexpr long long kMostSheetCells = 4'000'000;

// Every invigilation section is a singleton section, so its markers come from its name alone.
document::Marker marker(std::string_view name) { return document::singletonSection(name); }

bool contains(const std::vector<std::string>& items, std::string_view item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Keeps the first occurrence and the order of first appearance; empty items are never added.
void addOnce(std::vector<std::string>& items, std::string item) {
    if (!item.empty() && !contains(items, item)) {
        items.push_back(std::move(item));
    }
}

// Drops one trailing '\r', so name files with CRLF line ends give the same names as LF files.
std::string withoutCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return std::string(line);
}

// Removes every '\r' and '\n', not just trailing ones; used to show multi-line texts on one line
// and to cut the date out of an exam time.
std::string withoutLineFeeds(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != '\n' && c != '\r') {
            out += c;
        }
    }
    return out;
}

// Replaces the section, writing its markers even without content lines.
void writeSection(document::ConditionDocument& document, std::string_view name,
                  const std::vector<std::string>& content) {
    // Because the old section is removed and the new one appended, a rewritten section moves to
    // the end of the document.
    const document::Marker m = marker(name);
    document.removeSection(m);
    document.appendLine(m.begin);
    document.appendLines(content);
    document.appendLine(m.end);
}

// A begin marker with its end: the lines between; a begin without its end: the lines up to the
// next begin marker or the end of the document, so a damaged section is read as far as it goes.
std::optional<std::vector<std::string>> readSection(const document::ConditionDocument& document,
                                                    std::string_view name) {
    // Nothing when the begin marker is absent, so callers can tell a missing section from an empty
    // one.
    const document::Marker m = marker(name);
    const int first = document.findLine(m.begin);
    if (first < 0) {
        return std::nullopt;
    }
    // With both markers present the normal section reader is used.
    if (document.sectionRange(m)) {
        return document.sectionLines(m);
    }
    std::vector<std::string> lines;
    const auto& all = document.lines();
    for (std::size_t i = static_cast<std::size_t>(first) + 1; i < all.size(); ++i) {
        // Reading stops at the first line that is a begin marker of any section, so a damaged
        // section never swallows the next one.
        if (!document::sectionKeyOfBeginLine(all[i]).empty()) {
            break;
        }
        lines.push_back(all[i]);
    }
    return lines;
}

// Bounds-checked lookup: null for any index outside the node list, which lets node() walk a path
// without checking it first.
const PlanNode* child(const std::vector<PlanNode>& nodes, int index) {
    return index >= 0 && index < static_cast<int>(nodes.size())
               ? &nodes[static_cast<std::size_t>(index)]
               : nullptr;
}

// Matches on text alone, whatever the node's kind.
PlanNode* findChild(std::vector<PlanNode>& nodes, std::string_view text) {
    for (PlanNode& n : nodes) {
        if (n.text == text) {
            return &n;
        }
    }
    return nullptr;
}

// Only grade nodes match, so a room-list node whose text equals the grade is not taken for it.
PlanNode* findGrade(std::vector<PlanNode>& nodes, std::string_view grade) {
    for (PlanNode& n : nodes) {
        if (n.kind == PlanNode::Kind::Grade && n.text == grade) {
            return &n;
        }
    }
    return nullptr;
}

// The subject node with its room list below (under a grade node when there is a grade).
PlanNode subjectNode(const PlanEntry& entry) {
    // The tree shape: exam time → subject → room list, or exam time → subject → grade → room list
    // when the entry has a grade.
    PlanNode subject{PlanNode::Kind::Subject, entry.subject, {}};
    PlanNode rooms{PlanNode::Kind::RoomList, entry.roomList, {}};
    if (entry.grade.empty()) {
        subject.children.push_back(std::move(rooms));
    } else {
        subject.children.push_back(
            PlanNode{PlanNode::Kind::Grade, entry.grade, {std::move(rooms)}});
    }
    return subject;
}

// The room lists of a subject node: (grade, room list) per level 2 node that has one.
std::vector<std::pair<std::string, std::string>> roomListsOf(const PlanNode& subject) {
    // A grade node contributes only its first child's text, and a grade node without children
    // contributes nothing.
    std::vector<std::pair<std::string, std::string>> lists;
    for (const PlanNode& n : subject.children) {
        if (n.kind == PlanNode::Kind::RoomList) {
            lists.emplace_back(std::string(), n.text);
        } else if (!n.children.empty()) {
            lists.emplace_back(n.text, n.children.front().text);
        }
    }
    return lists;
}

} // namespace

// ---- names and lists

bool holdsSeparator(std::string_view name) {
    // These characters would break the '|'-separated document lines and the ','-separated lists,
    // so names holding them are refused.
    return name.find_first_of(",|\n\r") != std::string_view::npos;
}

std::string separatorMessage(std::string_view noun, const std::vector<std::string>& names) {
    // Each refused name goes on its own line, with its own line feeds removed so one name cannot
    // split across lines.
    std::string text = "以下" + std::string(noun) + "名称含有“,”“|”或换行符，不能使用：";
    for (const std::string& name : names) {
        text += "\n" + withoutLineFeeds(name);
    }
    return text;
}

// listItems reads this back: items are split on ',', trimmed, and empty items dropped, so " a, ,b"
// gives {"a", "b"}.
std::string listText(const std::vector<std::string>& items) { return common::join(items, ','); }

std::vector<std::string> listItems(std::string_view text) {
    std::vector<std::string> items;
    for (const std::string& item : common::split(text, ',')) {
        std::string trimmed = common::trim(item);
        if (!trimmed.empty()) {
            items.push_back(std::move(trimmed));
        }
    }
    return items;
}

// Built once on first use: "1 年级" to "12 年级", in order.
const std::vector<std::string>& gradeChoices() {
    static const std::vector<std::string> grades = [] {
        std::vector<std::string> g;
        for (int k = 1; k <= 12; ++k) {
            g.push_back(std::to_string(k) + " 年级");
        }
        return g;
    }();
    return grades;
}

// The distinct non-empty first fields of the course section, in document order, offered as subject
// choices.
std::vector<std::string> subjectChoices(const document::ConditionDocument& document) {
    std::vector<std::string> subjects;
    for (const std::string& line : document.sectionLines(marker(document::section::course))) {
        addOnce(subjects, common::field(line, '|', 1));
    }
    return subjects;
}

// ---- exam plan

std::optional<PlanEntry> parsePlanLine(std::string_view line) {
    // Fields are taken by position: exam time, subject, then either the room list or the grade and
    // the room list.
    PlanEntry entry;
    entry.examTime = common::field(line, '|', 1);
    entry.subject = common::field(line, '|', 2);
    // With fewer than four '|' the line has no grade field, so its third field is the room list.
    if (common::count(line, '|') < 4) {
        entry.roomList = common::field(line, '|', 3);
    } else {
        entry.grade = common::field(line, '|', 3);
        entry.roomList = common::field(line, '|', 4);
    }
    // An entry missing its exam time, subject or room list is dropped rather than merged into the
    // tree.
    if (entry.examTime.empty() || entry.subject.empty() || entry.roomList.empty()) {
        return std::nullopt;
    }
    return entry;
}

std::string planLine(const PlanEntry& entry) {
    return common::join({entry.examTime, entry.subject, entry.grade, entry.roomList}, '|');
}

// Empty unless the trimmed date is non-empty and the time holds at least one digit; date "D1" and
// time "08:00--10:00" give "D1\n(08:00--10:00)".
std::string examTimeText(std::string_view date, std::string_view time) {
    const std::string d = common::trim(date);
    const bool timeFilled =
        std::any_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (d.empty() || !timeFilled) {
        return {};
    }
    return d + "\n(" + std::string(time) + ")";
}

std::string examDate(std::string_view examTime) {
    // The text before the first '(' with line feeds removed, or the whole text without '(';
    // "D1\n(08:00--10:00)" gives "D1".
    return withoutLineFeeds(examTime.substr(0, std::min(examTime.find('('), examTime.size())));
}

std::string examClock(std::string_view examTime) {
    // The text between the first '(' and the last ')'; "D1\n(08:00--10:00)" gives "08:00--10:00",
    // and a missing or reversed bracket gives empty.
    const std::size_t open = examTime.find('(');
    const std::size_t close = examTime.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return {};
    }
    return std::string(examTime.substr(open + 1, close - open - 1));
}

void PlanTree::load(const document::ConditionDocument& document) {
    // The tree is cleared first; a missing plan section leaves it empty, and lines repeating an
    // exam time or subject fold into the existing nodes through merge.
    clear();
    for (const std::string& line :
         readSection(document, kPlanSection).value_or(std::vector<std::string>{})) {
        if (const auto entry = parsePlanLine(line)) {
            merge(*entry);
        }
    }
}

// A new exam time or a new subject under an existing one takes the whole subject subtree;
// otherwise the room list is added under the existing subject.
void PlanTree::merge(const PlanEntry& entry) {
    PlanNode* time = findChild(m_examTimes, entry.examTime);
    if (time == nullptr) {
        m_examTimes.push_back(PlanNode{PlanNode::Kind::ExamTime, entry.examTime, {}});
        m_examTimes.back().children.push_back(subjectNode(entry));
        return;
    }
    PlanNode* subject = findChild(time->children, entry.subject);
    if (subject == nullptr) {
        time->children.push_back(subjectNode(entry));
        return;
    }
    PlanNode rooms{PlanNode::Kind::RoomList, entry.roomList, {}};
    // Without a grade each entry adds another room-list node under the subject, even one with the
    // same rooms.
    if (entry.grade.empty()) {
        subject->children.push_back(std::move(rooms));
        return;
    }
    // With a grade, a grade node keeps a single room list: a new grade node is made, an empty one
    // gets the list, or its first list is overwritten.
    PlanNode* grade = findGrade(subject->children, entry.grade);
    if (grade == nullptr) {
        subject->children.push_back(
            PlanNode{PlanNode::Kind::Grade, entry.grade, {std::move(rooms)}});
    } else if (grade->children.empty()) {
        grade->children.push_back(std::move(rooms));
    } else {
        grade->children.front().text = entry.roomList;
    }
}

// The rooms chosen in the window are joined into one list text and the grade is trimmed before the
// same checks parsePlanLine makes.
bool PlanTree::insert(const EntryFields& fields, common::UserDialogs& dialogs) {
    PlanEntry entry{examTimeText(fields.date, fields.time), fields.subject,
                    common::trim(fields.grade), listText(fields.rooms)};
    if (entry.examTime.empty() || entry.subject.empty() || entry.roomList.empty()) {
        dialogs.message(MessageKind::Warning, "考试时间、考试科目、考室设置，不能为空！");
        return false;
    }
    merge(entry);
    return true;
}

bool PlanTree::remove(const NodePath& path) {
    // node() has checked every index of the path, so the descent below can index without bounds
    // checks; removing an exam time removes its whole subtree.
    if (path.empty() || node(path) == nullptr) {
        return false;
    }
    std::vector<PlanNode>* siblings = &m_examTimes;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        siblings = &(*siblings)[static_cast<std::size_t>(path[i])].children;
    }
    siblings->erase(siblings->begin() + path.back());
    return true;
}

const PlanNode* PlanTree::node(const NodePath& path) const {
    // An empty path returns null, since `found` is only set inside the loop.
    const std::vector<PlanNode>* siblings = &m_examTimes;
    const PlanNode* found = nullptr;
    for (int index : path) {
        found = child(*siblings, index);
        if (found == nullptr) {
            return nullptr;
        }
        siblings = &found->children;
    }
    return found;
}

std::optional<EntryFields> PlanTree::fieldsOf(const NodePath& path) const {
    // Only a path naming a real node gives fields; the first index then names a valid exam time.
    const PlanNode* clicked = node(path);
    if (clicked == nullptr) {
        return std::nullopt;
    }
    EntryFields fields;
    const PlanNode& time = m_examTimes[static_cast<std::size_t>(path.front())];
    // Date and time always come from the exam-time node, the subject from the level-two node when
    // the path reaches it.
    fields.date = examDate(time.text);
    fields.time = examClock(time.text);
    if (path.size() >= 2) {
        fields.subject = node({path[0], path[1]})->text;
    }
    // A clicked grade node gives the grade; a clicked room list gives the rooms and, at depth
    // four, the grade above it. A room list at depth three has no grade.
    if (clicked->kind == PlanNode::Kind::Grade) {
        fields.grade = clicked->text;
    } else if (clicked->kind == PlanNode::Kind::RoomList) {
        fields.rooms = listItems(clicked->text);
        if (path.size() == 4) {
            fields.grade = node({path[0], path[1], path[2]})->text;
        }
    }
    return fields;
}

// One entry per room list, in exam-time, subject and child order; this is what saveEntry writes
// back as plan lines.
std::vector<PlanEntry> PlanTree::entries() const {
    std::vector<PlanEntry> entries;
    for (const PlanNode& time : m_examTimes) {
        for (const PlanNode& subject : time.children) {
            for (auto& [grade, rooms] : roomListsOf(subject)) {
                entries.push_back(PlanEntry{time.text, subject.text, grade, rooms});
            }
        }
    }
    return entries;
}

// The same walk as entries(), with each room list split into room names; `occupied` stays empty
// here and is filled by loadTables.
std::vector<ExamTime> PlanTree::plan() const {
    std::vector<ExamTime> plan;
    for (const PlanNode& time : m_examTimes) {
        ExamTime exam{time.text, {}, {}};
        for (const PlanNode& subject : time.children) {
            ExamSubject s{subject.text, {}};
            for (auto& [grade, rooms] : roomListsOf(subject)) {
                s.grades.push_back(GradeRooms{grade, listItems(rooms)});
            }
            exam.subjects.push_back(std::move(s));
        }
        plan.push_back(std::move(exam));
    }
    return plan;
}

// Untrimmed and with duplicates kept, in the order of plan(), so index i lines up with plan()[i]
// in loadTables.
std::vector<std::string> PlanTree::examTimeTexts() const {
    std::vector<std::string> texts;
    for (const PlanNode& time : m_examTimes) {
        texts.push_back(time.text);
    }
    return texts;
}

// Trimmed and distinct, for the time-restriction choice dialog.
std::vector<std::string> PlanTree::distinctExamTimes() const {
    std::vector<std::string> texts;
    for (const PlanNode& time : m_examTimes) {
        addOnce(texts, common::trim(time.text));
    }
    return texts;
}

std::vector<std::string> PlanTree::distinctSubjects() const {
    std::vector<std::string> texts;
    for (const PlanNode& time : m_examTimes) {
        for (const PlanNode& subject : time.children) {
            addOnce(texts, common::trim(subject.text));
        }
    }
    return texts;
}

// ---- rooms

const std::array<std::string_view, RoomGrid::kColumns>& RoomGrid::columnTitles() {
    // The grid shows groups of name, count and reference grades side by side.
    static const std::array<std::string_view, kColumns> titles{
        "考室名称", "监考教师数量", "参考年级",     "考室名称", "监考教师数量",
        "参考年级", "考室名称",     "监考教师数量", "参考年级"};
    return titles;
}

const std::vector<MenuItem>& RoomGrid::columnMenu(int column) {
    static const std::vector<MenuItem> none;
    // Count texts "1 位" to "6 位", whose first number loadTables reads as the room's invigilator
    // count.
    static const std::vector<MenuItem> counts = [] {
        std::vector<MenuItem> items;
        for (int k = 1; k <= 6; ++k) {
            items.push_back({"安排 " + std::to_string(k) + " 位监考教师", MenuAction::SetText,
                             std::to_string(k) + " 位"});
        }
        return items;
    }();
    static const std::vector<MenuItem> grades{
        {"无所谓", MenuAction::SetText, "无所谓"},
        {"选择参考年级", MenuAction::ChooseGrades, {}},
    };
    // fieldOf is only reached for columns inside the grid; any other column has no menu.
    if (column < 0 || column >= kColumns) {
        return none;
    }
    switch (fieldOf(column)) {
    case Count:
        return counts;
    case Grades:
        return grades;
    case Name:
        break;
    }
    return none;
}

RoomGrid::Row RoomGrid::newRow() {
    // Only the count cells are preset; names and reference grades start empty.
    Row row;
    for (int g = 0; g < kGroups; ++g) {
        row[static_cast<std::size_t>(g * 3 + Count)] = std::string(kTwoInvigilators);
    }
    return row;
}

// Out-of-range reads return one shared empty string instead of failing.
const std::string& RoomGrid::cell(int row, int column) const {
    static const std::string empty;
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns) {
        return empty;
    }
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void RoomGrid::setCell(int row, int column, std::string text) {
    if (row >= 0 && row < rowCount() && column >= 0 && column < kColumns) {
        m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
    }
}

// Each room line gives name, count and grade fields; a missing section lays out an empty grid of
// one row.
void RoomGrid::load(const document::ConditionDocument& document) {
    std::vector<RoomCells> rooms;
    for (const std::string& line :
         readSection(document, kRoomSection).value_or(std::vector<std::string>{})) {
        rooms.push_back({common::field(line, '|', 1), common::field(line, '|', 2),
                         common::field(line, '|', 3)});
    }
    layOut(rooms);
}

void RoomGrid::layOut(const std::vector<RoomCells>& rooms) {
    // Rooms fill the groups column by column: rows is n/kGroups rounded up, at least 1, and room k
    // goes to group k/rows, row k%rows. With 7 rooms over three groups, rows is 3 and room 6 lands
    // in group 2, row 0.
    const int n = static_cast<int>(rooms.size());
    const int rows = std::max(1, (n + kGroups - 1) / kGroups);
    m_rows.assign(static_cast<std::size_t>(rows), Row{});
    for (int k = 0; k < n; ++k) {
        const int group = k / rows;
        const int row = k % rows;
        Row& r = m_rows[static_cast<std::size_t>(row)];
        const RoomCells& room = rooms[static_cast<std::size_t>(k)];
        r[static_cast<std::size_t>(group * 3 + Name)] = room.name;
        r[static_cast<std::size_t>(group * 3 + Count)] = room.count;
        r[static_cast<std::size_t>(group * 3 + Grades)] = room.grades;
    }
}

std::vector<RoomGrid::Placed> RoomGrid::placedRooms() const {
    // Reads back group by group, then row by row, the same order layOut filled, skipping blank
    // names; the row and the group's first column are kept for pointing at a cell.
    std::vector<Placed> rooms;
    for (int g = 0; g < kGroups; ++g) {
        for (int r = 0; r < rowCount(); ++r) {
            const Row& row = m_rows[static_cast<std::size_t>(r)];
            const int column = g * 3;
            const std::string& name = row[static_cast<std::size_t>(column + Name)];
            if (common::trim(name).empty()) {
                continue;
            }
            rooms.push_back({{name, row[static_cast<std::size_t>(column + Count)],
                              row[static_cast<std::size_t>(column + Grades)]},
                             r,
                             column});
        }
    }
    return rooms;
}

std::vector<std::string> RoomGrid::distinctNames() const {
    std::vector<std::string> names;
    for (const Placed& room : placedRooms()) {
        addOnce(names, common::trim(room.cells.name));
    }
    return names;
}

bool RoomGrid::generate(std::string_view countText, common::UserDialogs& dialogs) {
    // A negative first number means the count text gives no usable count; counts above
    // kMostGeneratedRooms are cut down to it, and 0 leaves one empty row.
    const int n = common::firstnumber(countText);
    if (n < 0) {
        dialogs.message(MessageKind::Warning, "请输入自动产生编号的个数。");
        return false;
    }
    std::vector<RoomCells> rooms;
    for (int k = 1; k <= std::min(n, kMostGeneratedRooms); ++k) {
        // Generated names are "第k考室" for k from 1, each with the two-invigilator count and no
        // reference grades.
        rooms.push_back({"第" + std::to_string(k) + "考室", std::string(kTwoInvigilators), {}});
    }
    layOut(rooms);
    return true;
}

bool RoomGrid::loadClassNames(const std::vector<std::string>& classNames,
                              common::UserDialogs& dialogs) {
    // Without class names there is nothing to load, so the grid is left as it was.
    if (classNames.empty()) {
        dialogs.message(MessageKind::Warning,
                        "打开课表后，才能自动载入课表中的班级名称！打开方法：退回到软件主界面，"
                        "点击“课表文件”-》“打开课表”-》双击相应课表文件，即可！");
        return false;
    }
    std::vector<std::string> names;
    for (const std::string& c : classNames) {
        // Each class name becomes a room name with " 班教室" added, then goes through the same import
        // path as a name file, replacing the whole grid.
        names.push_back(c + " 班教室");
    }
    return importNames(names, dialogs);
}

// New room rows carry the preset counts, but deleting the last row leaves a Row with every cell
// empty.
int RoomGrid::rowAfterEnter(int row) { return nextRowAfterEnter(m_rows, row, newRow()); }

void RoomGrid::insertRow(int row) { insertRowAt(m_rows, row, newRow()); }

int RoomGrid::appendRow() { return appendRowTo(m_rows, newRow()); }

void RoomGrid::deleteRow(int row) { deleteRowAt(m_rows, row, Row{}); }

void RoomGrid::clearRows() { m_rows.assign(1, Row{}); }

bool RoomGrid::importFile(common::UserDialogs& dialogs) {
    dialogs.message(MessageKind::Information,
                    "提示：导入的文件应为文本文件，且每个考室名称占一行！");
    // Nothing when no file was chosen, and the grid is then unchanged.
    const auto lines =
        conditions::chooseNameFile(dialogs, "请选择要导入名称的文件", "文本文件|*.txt");
    return lines && importNames(*lines, dialogs);
}

// Replaces the whole grid; names with separators are reported but the other names are still
// imported, so this always returns true.
bool RoomGrid::importNames(const std::vector<std::string>& lines, common::UserDialogs& dialogs) {
    std::vector<RoomCells> rooms;
    std::vector<std::string> refused;
    for (const std::string& line : lines) {
        const std::string name = common::trim(withoutCarriageReturn(line));
        if (name.empty()) {
            continue;
        }
        if (holdsSeparator(name)) {
            refused.push_back(name);
        } else {
            rooms.push_back({name, std::string(kTwoInvigilators), {}});
        }
    }
    if (!refused.empty()) {
        dialogs.message(MessageKind::Warning, separatorMessage("考室", refused));
    }
    layOut(rooms);
    return true;
}

bool RoomGrid::applyMenuItem(int row, int column, int index, common::UserDialogs& dialogs) {
    // The row and menu index are checked here; the column is checked by columnMenu, which returns
    // no items outside the grid.
    const auto& items = columnMenu(column);
    if (row < 0 || row >= rowCount() || index < 0 || index >= static_cast<int>(items.size())) {
        return false;
    }
    const MenuItem& item = items[static_cast<std::size_t>(index)];
    if (item.action == MenuAction::SetText) {
        setCell(row, column, item.text);
        return true;
    }
    // Any room menu item other than SetText is the grade choice; the title uses the name cell of
    // the same group, column - Grades + Name.
    common::ChoiceRequest request;
    request.title =
        "请选择 " + cell(row, column - Grades + Name) + " 考室的参考年级（按住Ctrl键可多选）";
    request.items = gradeChoices();
    request.multiple = true;
    const std::vector<std::string> chosen = dialogs.choose(request);
    // An empty choice, such as a cancelled dialog, leaves the cell unchanged.
    if (chosen.empty()) {
        return false;
    }
    setCell(row, column, listText(chosen));
    return true;
}

// ---- invigilators

const std::array<std::string_view, InvigilatorGrid::kColumns>& InvigilatorGrid::columnTitles() {
    // Column order matches the field order of the stored invigilator lines: name, count, chief,
    // grade, subject, time, exclusive.
    static const std::array<std::string_view, kColumns> titles{
        "监考教师", "监考节数", "监考员甲", "年级限制", "科目限制", "时间限制", "互斥教师"};
    return titles;
}

const std::vector<MenuItem>& InvigilatorGrid::columnMenu(int column) {
    static const std::vector<MenuItem> none;
    static const std::vector<MenuItem> counts = [] {
        // Index 0 is "不限制" and index 1 sets every row at once; "监考 0 次" to "监考 11 次" follow from
        // index 2.
        std::vector<MenuItem> items{
            {"不限制", MenuAction::SetText, std::string(kUnlimited)},
            {"设置所有教师监考次数", MenuAction::SetAllCounts, {}},
        };
        for (int k = 0; k <= 11; ++k) {
            items.push_back({"监考 " + std::to_string(k) + " 次", MenuAction::SetText,
                             std::to_string(k) + " 次"});
        }
        return items;
    }();
    static const std::vector<MenuItem> chief{
        {"是主监考员", MenuAction::SetText, std::string(kChief)},
        {"不是主监考员", MenuAction::SetText, std::string(kNotChief)},
    };
    static const std::vector<MenuItem> grades{
        {"不限制", MenuAction::SetText, std::string(kUnlimited)},
        {"选择不监考哪些年级", MenuAction::ChooseGrades, {}},
    };
    static const std::vector<MenuItem> subjects{
        {"不限制", MenuAction::SetText, std::string(kUnlimited)},
        {"请选择不监考的科目", MenuAction::ChooseSubjects, {}},
    };
    static const std::vector<MenuItem> times{
        {"不限制", MenuAction::SetText, std::string(kUnlimited)},
        {"选择不在哪些时间监考", MenuAction::ChooseTimes, {}},
    };
    static const std::vector<MenuItem> exclusive{
        {"不限制", MenuAction::SetText, std::string(kUnlimited)},
        {"选择互斥教师", MenuAction::ChooseExclusive, {}},
    };
    switch (column) {
    case Count:
        return counts;
    case Chief:
        return chief;
    case GradeLimit:
        return grades;
    case SubjectLimit:
        return subjects;
    case TimeLimit:
        return times;
    case Exclusive:
        return exclusive;
    default:
        return none;
    }
}

InvigilatorGrid::Row InvigilatorGrid::defaultRow(std::string name) {
    // Every restriction starts as "不限制", which listItems reads back as an empty list, and the
    // chief cell as "不是".
    return {std::move(name),         std::string(kUnlimited), std::string(kNotChief),
            std::string(kUnlimited), std::string(kUnlimited), std::string(kUnlimited),
            std::string(kUnlimited)};
}

const std::string& InvigilatorGrid::cell(int row, int column) const {
    static const std::string empty;
    if (row < 0 || row >= rowCount() || column < 0 || column >= kColumns) {
        return empty;
    }
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void InvigilatorGrid::setCell(int row, int column, std::string text) {
    if (row >= 0 && row < rowCount() && column >= 0 && column < kColumns) {
        m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
    }
}

void InvigilatorGrid::load(const document::ConditionDocument& document) {
    // A stored invigilator section gives one row per line with all seven fields; without it the
    // names of the teacher section are taken with default rows.
    m_rows.clear();
    if (const auto lines = readSection(document, kInvigilatorSection)) {
        for (const std::string& line : *lines) {
            Row row;
            for (int c = 0; c < kColumns; ++c) {
                row[static_cast<std::size_t>(c)] = common::field(line, '|', c + 1);
            }
            m_rows.push_back(std::move(row));
        }
    } else {
        for (const std::string& line : document.sectionLines(marker(document::section::teacher))) {
            m_rows.push_back(defaultRow(common::field(line, '|', 1)));
        }
    }
    // An empty section or teacher list still leaves one default row to edit.
    if (m_rows.empty()) {
        m_rows.push_back(defaultRow());
    }
}

std::vector<std::string> InvigilatorGrid::names() const {
    // Trimmed, distinct and non-empty, offered as the exclusive-teacher choices.
    std::vector<std::string> names;
    for (const Row& row : m_rows) {
        addOnce(names, common::trim(row[Name]));
    }
    return names;
}

int InvigilatorGrid::rowAfterEnter(int row) { return nextRowAfterEnter(m_rows, row, defaultRow()); }

void InvigilatorGrid::insertRow(int row) { insertRowAt(m_rows, row, defaultRow()); }

int InvigilatorGrid::appendRow() { return appendRowTo(m_rows, defaultRow()); }

// Unlike the room grid, the last row deleted is replaced by a default row.
void InvigilatorGrid::deleteRow(int row) { deleteRowAt(m_rows, row, defaultRow()); }

void InvigilatorGrid::clearRows() { m_rows.assign(1, defaultRow()); }

bool InvigilatorGrid::importFile(common::UserDialogs& dialogs) {
    dialogs.message(MessageKind::Information,
                    "提示：导入的文件应为文本文件，且每个监考教师名称占一行！");
    const auto lines =
        conditions::chooseNameFile(dialogs, "请选择要导入名称的文件", "文本文件|*.txt");
    return lines && importNames(*lines, dialogs);
}

// Replaces the whole grid with default rows for the accepted names, leaving one default row when
// none were accepted.
bool InvigilatorGrid::importNames(const std::vector<std::string>& lines,
                                  common::UserDialogs& dialogs) {
    std::vector<Row> rows;
    std::vector<std::string> refused;
    for (const std::string& line : lines) {
        const std::string name = common::trim(withoutCarriageReturn(line));
        if (name.empty()) {
            continue;
        }
        if (holdsSeparator(name)) {
            refused.push_back(name);
        } else {
            rows.push_back(defaultRow(name));
        }
    }
    if (!refused.empty()) {
        dialogs.message(MessageKind::Warning, separatorMessage("监考教师", refused));
    }
    m_rows = std::move(rows);
    if (m_rows.empty()) {
        m_rows.push_back(defaultRow());
    }
    return true;
}

bool InvigilatorGrid::applyMenuItem(int row, int column, int index, const PlanTree& plan,
                                    common::UserDialogs& dialogs) {
    const auto& items = columnMenu(column);
    if (row < 0 || row >= rowCount() || index < 0 || index >= static_cast<int>(items.size())) {
        return false;
    }
    const MenuItem& item = items[static_cast<std::size_t>(index)];
    // The teacher's name is read before the switch because every choice title names the row's
    // teacher.
    const std::string& teacher = cell(row, Name);
    common::ChoiceRequest request;
    request.multiple = true;
    switch (item.action) {
    case MenuAction::SetText:
        setCell(row, column, item.text);
        return true;
    case MenuAction::SetAllCounts: {
        common::TextRequest input;
        input.title = "设置所有教师的监考次数";
        input.prompt = "请输入大于或等于 0 的数字：";
        input.initial = "5";
        const std::optional<std::string> text = dialogs.inputText(input);
        if (!text) {
            return false;
        }
        // A negative first number means the text held no count; otherwise every row, blank-named
        // ones included, is set to "n 次".
        const int n = common::firstnumber(*text);
        if (n < 0) {
            dialogs.message(MessageKind::Warning, "请输入大于或等于 0 以上的阿拉佰数字！");
            return false;
        }
        for (Row& r : m_rows) {
            r[Count] = std::to_string(n) + " 次";
        }
        return true;
    }
    case MenuAction::ChooseGrades:
        request.title = "请选择 " + teacher + " 监考教师，不监考哪些年级？";
        request.items = gradeChoices();
        break;
    case MenuAction::ChooseSubjects:
        request.title = "请选择 " + teacher + " 监考教师，不监考哪些科目？";
        request.items = plan.distinctSubjects();
        break;
    case MenuAction::ChooseTimes:
        request.title = "请选择 " + teacher + " 监考教师，不在哪些时间监考？";
        // The choices are the trimmed, distinct exam times of the plan tree, so a chosen time is
        // stored in trimmed form.
        request.items = plan.distinctExamTimes();
        break;
    case MenuAction::ChooseExclusive:
        request.title = "请选择与 " + teacher + " 互斥的监考教师（不同在一个考室监考）";
        request.items = names();
        // Only the exclusive choice marks the request as a teacher list.
        request.teachers = true;
        break;
    }
    const std::vector<std::string> chosen = dialogs.choose(request);
    // A cancelled or empty choice leaves the cell unchanged.
    if (chosen.empty()) {
        return false;
    }
    setCell(row, column, listText(chosen));
    return true;
}

// ---- occupied periods

std::string_view dayName(int day) {
    // Days 1 to 7 name Monday to Sunday; any other day gives an empty name.
    static constexpr std::array<std::string_view, 7> names{"星期一", "星期二", "星期三", "星期四",
                                                           "星期五", "星期六", "星期天"};
    return day >= 1 && day <= 7 ? names[static_cast<std::size_t>(day - 1)] : std::string_view();
}

// Evening falls out of the switch to the evening-study name.
std::string_view partName(ExamDayPart part) {
    switch (part) {
    case ExamDayPart::Morning:
        return "上午";
    case ExamDayPart::Afternoon:
        return "下午";
    case ExamDayPart::Evening:
        break;
    }
    return "晚自习";
}

// The same three-way choice picks the week's period count for that part of the day.
int periodsInPart(const document::Week& week, ExamDayPart part) {
    switch (part) {
    case ExamDayPart::Morning:
        return week.morningcount;
    case ExamDayPart::Afternoon:
        return week.afternooncount;
    case ExamDayPart::Evening:
        break;
    }
    return week.eveningcount;
}

std::optional<OccupiedPeriods> parseOccupied(std::string_view text) {
    // The dash is searched only after '@'; "3@2-4" gives day 3, periods 2 to 4, and any part that
    // is not a strict integer gives nothing.
    const std::size_t at = text.find('@');
    const std::size_t dash = text.find('-', at == std::string_view::npos ? 0 : at);
    if (at == std::string_view::npos || dash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto day = common::strictInteger(text.substr(0, at));
    const auto first = common::strictInteger(text.substr(at + 1, dash - at - 1));
    const auto last = common::strictInteger(text.substr(dash + 1));
    if (!day || !first || !last) {
        return std::nullopt;
    }
    return OccupiedPeriods{*day, *first, *last};
}

// Writes the form parseOccupied reads: day, '@', first, '-', last.
std::string occupiedText(const OccupiedPeriods& periods) {
    return std::to_string(periods.day) + "@" + std::to_string(periods.first) + "-" +
           std::to_string(periods.last);
}

OccupiedPeriods encodeOccupied(const OccupiedSetting& setting, const document::Week& week) {
    // The in-part period is turned into a period of the whole day by adding the periods before
    // that part. With 1 early, 4 morning and 3 afternoon periods, afternoon periods 1–2 get offset
    // 5 and become 6–7.
    int offset = week.earlycount;
    if (setting.part != ExamDayPart::Morning) {
        offset += week.morningcount;
    }
    if (setting.part == ExamDayPart::Evening) {
        offset += week.afternooncount;
    }
    const int a = offset + setting.first;
    const int b = offset + setting.last;
    // first and last are put in ascending order, whichever way the setting gave them.
    return {setting.day, std::min(a, b), std::max(a, b)};
}

OccupiedSetting decodeOccupied(const OccupiedPeriods& periods, const document::Week& week) {
    // The reverse of encodeOccupied: with e=1, em=5 and ema=8, periods 6–7 lie after em, so the
    // part is afternoon and they become 1–2.
    const int e = week.earlycount;
    const int em = e + week.morningcount;
    const int ema = em + week.afternooncount;
    auto inPart = [&](int q) { return q <= em ? q - e : q <= ema ? q - em : q - ema; };
    OccupiedSetting setting;
    setting.day = periods.day;
    // The part is chosen from the first period alone; the last period is converted by its own
    // part.
    setting.part = periods.first <= em   ? ExamDayPart::Morning
                   : periods.first > ema ? ExamDayPart::Evening
                                         : ExamDayPart::Afternoon;
    setting.first = inPart(periods.first);
    setting.last = inPart(periods.last);
    return setting;
}

std::string occupiedDetail(std::string_view examTime, const OccupiedSetting& setting) {
    // The one-line description of an exam time's occupied periods: day, part and the range of
    // periods.
    return "“" + std::string(examTime) + "”占用的课程时间是：" + std::string(dayName(setting.day)) +
           std::string(partName(setting.part)) + ":第" + std::to_string(setting.first) + "节至第" +
           std::to_string(setting.last) + "节";
}

std::vector<std::string> occupiedLinesOf(const document::ConditionDocument& document) {
    // A missing section gives no lines.
    return readSection(document, kOccupiedSection).value_or(std::vector<std::string>{});
}

std::string occupiedLineTime(std::string_view line) { return common::field(line, '|', 1); }

std::optional<OccupiedPeriods> occupiedOfLine(std::string_view line) {
    // A line "time|" holds one '|', so it has no periods; the set form "time|d@a-b|" holds two.
    if (common::count(line, '|') < 2) {
        return std::nullopt;
    }
    return parseOccupied(common::field(line, '|', 2));
}

std::vector<std::string> reconcileOccupied(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& examTimes) {
    std::vector<std::string> result;
    for (const std::string& time : examTimes) {
        const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return occupiedLineTime(line) == time;
        });
        result.push_back(it != lines.end() ? *it : time + "|");
    }
    return result;
}

void setOccupied(std::vector<std::string>& lines, std::string_view examTime,
                 const OccupiedPeriods& periods) {
    const std::string line = std::string(examTime) + "|" + occupiedText(periods) + "|";
    for (std::string& l : lines) {
        if (occupiedLineTime(l) == examTime) {
            l = line;
            return;
        }
    }
    lines.push_back(line);
}

std::optional<std::string> firstUnsetExamTime(const std::vector<std::string>& lines) {
    // The first line with fewer than two '|' has no periods set, and its exam time is returned.
    for (const std::string& line : lines) {
        if (common::count(line, '|') < 2) {
            return occupiedLineTime(line);
        }
    }
    return std::nullopt;
}

std::string unsetWarning(std::string_view examTime) {
    // The exam time is shown on one line, and the question follows after a '\r'.
    return "您还没有设置：“" + withoutLineFeeds(examTime) + "”所占用的上课时间！" + "\r" +
           "这样，跨年级教师无法避开上课时间！要返回设置吗？";
}

// ---- save

SaveOutcome saveEntry(document::ConditionDocument& document, const RoomGrid& rooms,
                      const PlanTree& plan, const InvigilatorGrid& invigilators,
                      const std::vector<std::string>& occupiedLines, common::UserDialogs& dialogs) {
    // A default outcome is returned only after every section has been written.
    SaveOutcome outcome;
    std::vector<std::string> refusedRooms;
    std::vector<std::string> seen;
    std::vector<std::string> roomLines;
    // placedRooms has already skipped blank names, and it gives the rooms in layOut's column-major
    // order, so that is the order they are written in.
    for (const RoomGrid::Placed& room : rooms.placedRooms()) {
        const std::string name = common::trim(room.cells.name);
        // Duplicates are checked on the trimmed name and stop the save at once, pointing at the
        // cell of the second occurrence.
        if (contains(seen, name)) {
            dialogs.message(MessageKind::Warning, "考室名称<" + name + ">重复！！");
            return {false, SaveOutcome::Grid::Rooms, room.row, room.column};
        }
        seen.push_back(name);
        if (holdsSeparator(name)) {
            refusedRooms.push_back(name);
        }
        roomLines.push_back(common::join({name, room.cells.count, room.cells.grades}, '|'));
    }

    std::vector<std::string> refusedTeachers;
    std::vector<std::string> teacherLines;
    // `seen` is reused so teacher names are checked only against teacher names.
    seen.clear();
    for (int r = 0; r < invigilators.rowCount(); ++r) {
        const std::string name = common::trim(invigilators.cell(r, InvigilatorGrid::Name));
        if (name.empty()) {
            continue;
        }
        if (contains(seen, name)) {
            dialogs.message(MessageKind::Warning, "教师姓名：" + name + " 重复！请修改！");
            return {false, SaveOutcome::Grid::Invigilators, r, InvigilatorGrid::Name};
        }
        seen.push_back(name);
        if (holdsSeparator(name)) {
            refusedTeachers.push_back(name);
        }
        // The row is written with its trimmed name and its other six cells as they stand.
        InvigilatorGrid::Row row = invigilators.row(r);
        row[InvigilatorGrid::Name] = name;
        teacherLines.push_back(common::join({row.begin(), row.end()}, '|'));
    }

    // Names with separators are reported all at once; when any room name is refused, rooms are
    // named as the grid to return to, and no cell is given.
    if (!refusedRooms.empty() || !refusedTeachers.empty()) {
        std::string text;
        if (!refusedRooms.empty()) {
            text = separatorMessage("考室", refusedRooms);
        }
        if (!refusedTeachers.empty()) {
            text += (text.empty() ? "" : "\n") + separatorMessage("监考教师", refusedTeachers);
        }
        dialogs.message(MessageKind::Warning, text);
        return {false,
                refusedRooms.empty() ? SaveOutcome::Grid::Invigilators : SaveOutcome::Grid::Rooms,
                -1, -1};
    }

    // Only after every check has passed are the sections written, so a refused save writes
    // nothing.
    std::vector<std::string> planLines;
    for (const PlanEntry& entry : plan.entries()) {
        planLines.push_back(planLine(entry));
    }
    writeSection(document, kRoomSection, roomLines);
    writeSection(document, kPlanSection, planLines);
    writeSection(document, kInvigilatorSection, teacherLines);
    // The occupied lines go through replaceSection rather than writeSection.
    document.replaceSection(marker(kOccupiedSection), occupiedLines);
    outcome.saved = true;
    return outcome;
}

// ---- sheet

std::optional<Sheet> readSheet(const document::ConditionDocument& document) {
    // A missing or empty section means no sheet.
    const auto lines = readSection(document, kSheetSection);
    if (!lines || lines->empty()) {
        return std::nullopt;
    }
    // The first line holds the exam count and the room count as its first two fields.
    const auto exams = common::strictInteger(common::trim(common::field(lines->front(), '|', 1)));
    const auto roomCount =
        common::strictInteger(common::trim(common::field(lines->front(), '|', 2)));
    if (!exams || !roomCount || *exams < 0 || *roomCount < 0) {
        return std::nullopt;
    }
    // A sheet holds one line per cell: a truncated one is read as far as it goes, but dimensions
    // far beyond the lines present are damage, not a sheet to build (a first line "2000|2000|"
    // alone would ask for four million cells).
    const long long cells = static_cast<long long>(*exams) * *roomCount;
    // Besides the fixed cap, a sheet may ask for at most 10,000 cells more than it has lines; a
    // header "3|4|" with 13 lines passes, with 12 cells.
    if (cells > kMostSheetCells || cells > static_cast<long long>(lines->size()) + 10'000) {
        return std::nullopt;
    }
    Sheet sheet;
    sheet.examCount = *exams;
    sheet.roomCount = *roomCount;
    sheet.cells.resize(static_cast<std::size_t>(*exams) * static_cast<std::size_t>(*roomCount));
    // Every cell gets its indices first, so cells whose lines are missing are still placed,
    // inactive and empty.
    for (int e = 0; e < sheet.examCount; ++e) {
        for (int r = 0; r < sheet.roomCount; ++r) {
            sheet.at(e, r).examIndex = e;
            sheet.at(e, r).roomIndex = r;
        }
    }
    for (std::size_t i = 1; i < lines->size(); ++i) {
        const std::string& line = (*lines)[i];
        // Each cell line is placed by its own exam and room fields, not by its position; lines
        // that fail to parse or fall outside the sheet are skipped, and a later line for the same
        // cell overwrites an earlier one.
        const auto e = common::strictInteger(common::field(line, '|', 2));
        const auto r = common::strictInteger(common::field(line, '|', 4));
        if (!e || !r || !sheet.contains(*e, *r)) {
            continue;
        }
        SheetCell& cell = sheet.at(*e, *r);
        cell.active = common::field(line, '|', 1) == "1";
        cell.examTime = common::field(line, '|', 3);
        cell.roomName = common::field(line, '|', 5);
        cell.invigilators = listItems(common::field(line, '|', 6));
        cell.subjects = common::field(line, '|', 7);
    }
    return sheet;
}

std::vector<std::string> sheetLines(const Sheet& sheet) {
    // The header is followed by one line per cell, exam-major, whose fields are at the positions
    // readSheet reads: active, exam index, exam time, room index, room name, invigilators,
    // subjects.
    std::vector<std::string> lines{std::to_string(sheet.examCount) + "|" +
                                   std::to_string(sheet.roomCount) + "|"};
    for (int e = 0; e < sheet.examCount; ++e) {
        for (int r = 0; r < sheet.roomCount; ++r) {
            const SheetCell& cell = sheet.at(e, r);
            lines.push_back(common::join({cell.active ? "1" : "0", std::to_string(e), cell.examTime,
                                          std::to_string(r), cell.roomName,
                                          listText(cell.invigilators), cell.subjects},
                                         '|'));
        }
    }
    return lines;
}

void saveSheet(document::ConditionDocument& document, const std::optional<Sheet>& sheet) {
    // No sheet removes the section, so a reload will not bring back an old sheet.
    if (!sheet) {
        document.removeSection(marker(kSheetSection));
        return;
    }
    writeSection(document, kSheetSection, sheetLines(*sheet));
}

void reloadSheet(const document::ConditionDocument& document, InvigilationState& state) {
    // Without the section the session's sheet is kept; a section that does not read as a sheet
    // clears it.
    if (document.hasSection(marker(kSheetSection))) {
        state.sheet = readSheet(document);
    }
}

// ---- options

std::vector<std::string> optionLines(const ArrangementOptions& options) {
    // One line per option in kOptionFields order, its caption and "1" or "0".
    std::vector<std::string> lines;
    for (const OptionField& f : kOptionFields) {
        lines.push_back(
            common::join({std::string(f.caption), options.*(f.field) ? "1" : "0"}, '|'));
    }
    return lines;
}

std::optional<ArrangementOptions> readOptions(const document::ConditionDocument& document) {
    const auto lines = readSection(document, kOptionSection);
    // A missing section gives nothing, and reloadOptions then keeps the session's options.
    if (!lines) {
        return std::nullopt;
    }
    // Starting from all-off, an unknown caption or a value other than "1" or "0" is ignored, so
    // that option stays off.
    ArrangementOptions options;
    for (const std::string& line : *lines) {
        const std::string caption = common::field(line, '|', 1);
        const std::string value = common::trim(common::field(line, '|', 2));
        for (const OptionField& f : kOptionFields) {
            if (caption == f.caption && (value == "1" || value == "0")) {
                options.*(f.field) = value == "1";
            }
        }
    }
    return options;
}

void saveOptions(document::ConditionDocument& document, const ArrangementOptions& options) {
    writeSection(document, kOptionSection, optionLines(options));
}

void reloadOptions(const document::ConditionDocument& document, InvigilationState& state) {
    // Only a present options section replaces the session's options.
    if (std::optional<ArrangementOptions> stored = readOptions(document)) {
        state.options = *stored;
    }
}

// ---- tables

std::optional<Tables> loadTables(const document::ConditionDocument& document, const PlanTree& plan,
                                 std::vector<std::string>& occupiedLines, const TableLoad& load,
                                 common::UserDialogs& dialogs) {
    Tables tables;
    // Rooms and invigilators come from the saved sections, not from the grids, so the tables
    // reflect the last save.
    const auto roomLines = readSection(document, kRoomSection);
    if (!roomLines) {
        dialogs.message(MessageKind::Warning, "监考场地初始化失败！");
        return std::nullopt;
    }
    for (const std::string& line : *roomLines) {
        Room room;
        room.name = common::trim(common::field(line, '|', 1));
        if (room.name.empty()) {
            continue;
        }
        // The count is the first number of the count text, never below 0; "2 位" gives 2.
        room.invigilators = std::max(0, common::firstnumber(common::field(line, '|', 2)));
        room.referenceGrades = common::field(line, '|', 3);
        tables.rooms.push_back(std::move(room));
    }

    const auto teacherLines = readSection(document, kInvigilatorSection);
    if (!teacherLines) {
        dialogs.message(MessageKind::Warning, "监考教师初始化失败！");
        return std::nullopt;
    }
    for (const std::string& line : *teacherLines) {
        Invigilator t;
        t.name = common::trim(common::field(line, '|', 1));
        if (t.name.empty()) {
            continue;
        }
        const std::string count = common::field(line, '|', 2);
        // "不限制" gives the quota -1; any other text gives its first number.
        t.quota = count == kUnlimited ? -1 : common::firstnumber(count);
        t.chief = common::field(line, '|', 3) == kChief;
        t.gradeRestriction = listItems(common::field(line, '|', 4));
        t.subjectRestriction = listItems(common::field(line, '|', 5));
        t.timeRestriction = listItems(common::field(line, '|', 6));
        t.exclusive = listItems(common::field(line, '|', 7));
        tables.invigilators.push_back(std::move(t));
    }

    // The plan comes from the tree as it stands in the window, so it may differ from the saved
    // plan section.
    tables.plan = plan.plan();
    if (tables.plan.empty()) {
        dialogs.message(MessageKind::Warning, "考试祥细计划初始化失败！");
        return std::nullopt;
    }

    // The caller's lines are replaced by the reconciled ones, one per exam time, in the same order
    // as tables.plan.
    occupiedLines = reconcileOccupied(occupiedLines, plan.examTimeTexts());
    // Only when every exam time has periods are they copied into the plan by index, which holds
    // because both lists follow the tree's exam-time order.
    if (!firstUnsetExamTime(occupiedLines)) {
        for (std::size_t i = 0; i < tables.plan.size(); ++i) {
            tables.plan[i].occupied = common::field(occupiedLines[i], '|', 2);
        }
    } else if (load.avoidLessons) {
        if (load.ask &&
            dialogs.ask(
                "您没有设置考试时间占用课程节次，无法避开跨年级教师的上课时间！\r现在要设置吗？",
                common::Buttons::YesNoCancel) == common::Answer::Yes &&
            load.openOccupiedPeriods) {
            load.openOccupiedPeriods();
        }
        return std::nullopt;
    }
    tables.occupiedLines = occupiedLines;
    return tables;
}

std::optional<Tables> loadStoredTables(const document::ConditionDocument& document,
                                       bool avoidLessons, common::UserDialogs& dialogs) {
    // A plan tree is built from the saved plan section instead of the window's tree.
    PlanTree plan;
    plan.load(document);
    std::vector<std::string> occupied = occupiedLinesOf(document);
    // The stored load never asks and has no period setting to open, so unset periods with
    // avoidLessons simply refuse.
    return loadTables(document, plan, occupied, TableLoad{false, avoidLessons, {}}, dialogs);
}

} // namespace tabwright::invigilation
