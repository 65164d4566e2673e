/*
 * Imports walking-class data, pasted from a spreadsheet as tab-separated text, into the condition
 * document, and reads that data back for the grids. pastedRows turns the text into trimmed cells.
 * Each import first checks that both sections are intact, then checks the header row and the '|'
 * separator, validates every row, and builds its record lines. Only after all of that does it
 * rewrite a section through mergedLines, so a refusal leaves the document untouched. A
 * ProgressWindow covers each import, and refuse closes it before showing a warning. The Session
 * overloads forward to the document versions and set the modified flag only when something
 * changed.
 */
#include "tabwright/conditions/walking_classes.h"

#include "common/fields.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/name_check.h"
#include "tabwright/document/sections/student_records.h"
#include "tabwright/shell/session.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tabwright::conditions {

namespace {

using document::StudentGroupRecord;
using document::StudentRecord;
using Rows = std::vector<std::vector<std::string>>;

// Fixed warning texts that refuse passes to the user; kIllegalMessage is a prefix that illegal()
// completes with a detail.
constexpr std::string_view kStudentHeaderMessage =
    "复制的内容必须包含标题：学号、姓名，并按模板顺序进行!";
constexpr std::string_view kGroupHeaderMessage =
    "复制的内容必须包含标题：学生分组名称、任课教师，并按模板顺序进行!";
constexpr std::string_view kIllegalMessage =
    "您的数据中可能含有非法字符”| “或其它未知错误，导入未能成功，具体如下：\r";
constexpr std::string_view kDuplicateGroupInList =
    "导入信息失败！学生分组重复（学生组必须唯一）：!";
constexpr std::string_view kHeaderOnlyMessage =
    "复制的内容中只有标题，没有可导入的数据，请连同数据一起复制后重新粘贴！";
constexpr std::string_view kImported = "导入成功！";

// Column indexes of the two tables.
constexpr std::size_t kNumberCell = 0;
// The first three indexes address the student list and the last four the group table; the number
// and the group name both sit in the first column.
constexpr std::size_t kNameCell = 1;
constexpr std::size_t kFirstListGroupCell = 2;
constexpr std::size_t kGroupCell = 0;
constexpr std::size_t kTeacherCell = 1;
constexpr std::size_t kPeriodsCell = 2;
constexpr std::size_t kFirstMemberCell = 3; // column D, as the template's note says

// Returns a reference to a static empty string for a column past the row's end, so short rows read
// as empty cells and the reference stays valid.
const std::string& cellOf(const std::vector<std::string>& row, std::size_t column) {
    static const std::string none;
    return column < row.size() ? row[column] : none;
}

// Splits at LF, CR LF or CR, with a CR directly followed by LF counted once; the last piece is
// always pushed, so "a\n" gives {"a", ""} and empty text gives {""}, and pastedRows later drops
// such empty rows.
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(current));
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            current += c;
        }
    }
    lines.push_back(std::move(current));
    return lines;
}

// The first cell holding the separator of the document's lines, as the message's detail.
std::optional<std::string> separatorInCells(const Rows& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].find('|') != std::string::npos) {
                // Row and column are reported one-based, and rows count only non-blank pasted
                // lines: rows[2][0] is reported as row 3, column 1.
                return "第" + std::to_string(r + 1) + "行第" + std::to_string(c + 1) + "列的内容“" +
                       rows[r][c] + "”中含有“|”";
            }
        }
    }
    return std::nullopt;
}

// Appends the detail to the fixed illegal-content prefix.
std::string illegal(std::string_view detail) {
    std::string text(kIllegalMessage);
    text += detail;
    return text;
}

// The first number, name or group of the paste that the document cannot hold, as a message.
std::optional<std::string> refusedName(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        // The first name that nameRefusal rejects stops the scan, and its reason becomes the
        // message.
        if (auto refusal = document::nameRefusal(name)) {
            return illegal(*refusal);
        }
    }
    return std::nullopt;
}

// The key of a line is its field 1 split at '|'; mergedLines matches it against the number or
// group name of incoming lines.
std::vector<std::string> sectionKeys(const std::vector<std::string>& lines) {
    std::vector<std::string> keys;
    keys.reserve(lines.size());
    for (const std::string& line : lines) {
        keys.push_back(common::field(line, '|', 1));
    }
    return keys;
}

// The old lines with each incoming line in place of the first line of its key (later lines of
// that key dropped), incoming lines of new keys after them in their order.
std::vector<std::string>
mergedLines(const std::vector<std::string>& old,
            const std::vector<std::pair<std::string, std::string>>& incoming) {
    // Example: old keys [A, B, A, C] and incoming [(A, a2), (D, d)] give [a2, B, C, d]: a2 takes
    // the first A, the second A is dropped and d is appended. With empty old lines, as in replace
    // mode, every incoming line is appended in its order.
    const std::vector<std::string> keys = sectionKeys(old);
    std::unordered_map<std::string, std::vector<std::size_t>> byKey;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        byKey[keys[i]].push_back(i);
    }
    std::vector<std::string> result = old;
    std::vector<bool> dropped(old.size(), false);
    std::vector<std::string> added;
    for (const auto& [key, line] : incoming) {
        const auto found = byKey.find(key);
        if (found == byKey.end()) {
            added.push_back(line);
            continue;
        }
        result[found->second.front()] = line;
        for (std::size_t k = 1; k < found->second.size(); ++k) {
            dropped[found->second[k]] = true;
        }
    }
    std::vector<std::string> merged;
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (!dropped[i]) {
            merged.push_back(std::move(result[i]));
        }
    }
    merged.insert(merged.end(), added.begin(), added.end());
    return merged;
}

// Opens the progress window for one paste and closes it before any message.
class ProgressWindow {
public:
    // Opens the window at 0 on construction, and the destructor closes it, so every return path of
    // an import closes the window.
    ProgressWindow(common::Progress& progress, const std::string& caption) : m_progress(progress) {
        m_progress.open(caption);
        m_progress.setValue(0);
    }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    ~ProgressWindow() { close(); }

    void step(std::size_t done, std::size_t total) {
        // Percent of the bar: done 3 of total 12 gives 25; a zero total shows 100 rather than
        // dividing by zero.
        m_progress.setValue(total == 0 ? 100 : static_cast<int>(done * 100 / total));
        m_progress.keepAlive();
    }
    // m_open makes close idempotent, so after refuse closes the window early the destructor does
    // nothing.
    void close() {
        if (m_open) {
            m_progress.setValue(100);
            m_progress.close();
            m_open = false;
        }
    }

private:
    common::Progress& m_progress;
    bool m_open = true;
};

// Always returns false so an import can end with return refuse(...).
bool refuse(ProgressWindow& window, common::UserDialogs& dialogs, std::string_view message) {
    window.close();
    dialogs.message(common::MessageKind::Warning, std::string(message));
    return false;
}

// The first two cells must match exactly after trimming; further header cells are allowed.
bool headedBy(const Rows& rows, std::string_view first, std::string_view second) {
    return !rows.empty() && cellOf(rows.front(), 0) == first && cellOf(rows.front(), 1) == second;
}

std::string brokenSection(const document::ConditionDocument& document,
                          const document::Marker& marker, std::string_view what) {
    // A section whose begin marker is present but which has no complete range (no end marker) gets
    // the message; an absent or intact section gives the empty string.
    if (document.hasSection(marker) && !document.sectionRange(marker)) {
        return "文件中的" + std::string(what) + "缺少结束标记“" + marker.end +
               "”，数据可能已损坏，未作任何修改！";
    }
    return {};
}

} // namespace

// Each line is cut at every tab and empty cells are kept so columns stay aligned: "a\t\tb" gives
// ["a", "", "b"]. A line of tabs and spaces alone, such as "\t \t", gives only empty cells and is
// left out.
std::vector<std::vector<std::string>> pastedRows(std::string_view text) {
    Rows rows;
    for (const std::string& line : splitLines(text)) {
        std::vector<std::string> cells;
        bool any = false;
        std::size_t from = 0;
        while (true) {
            const std::size_t tab = line.find('\t', from);
            const std::string_view raw =
                std::string_view(line).substr(from, tab == std::string::npos ? tab : tab - from);
            cells.push_back(common::trim(raw));
            any = any || !cells.back().empty();
            if (tab == std::string::npos) {
                break;
            }
            from = tab + 1;
        }
        if (any) {
            rows.push_back(std::move(cells));
        }
    }
    return rows;
}

const std::array<std::string_view, kStudentColumns>& studentColumnTitles() {
    static const std::array<std::string_view, kStudentColumns> titles{"学号", "姓名"};
    return titles;
}

// One grid row per student line, in the order of the section.
std::vector<StudentRow> studentRows(const document::ConditionDocument& document) {
    std::vector<StudentRow> rows;
    for (const std::string& line : document.sectionLines(document::studentSection())) {
        const StudentRecord student = StudentRecord::parse(line);
        rows.push_back({student.number(), student.name()});
    }
    return rows;
}

const std::array<std::string_view, kStudentGroupColumns>& studentGroupColumnTitles() {
    static const std::array<std::string_view, kStudentGroupColumns> titles{
        "学生分组名称", "任课教师", "周课时数", "学生人数"};
    return titles;
}

std::vector<StudentGroupRow> studentGroupRows(const document::ConditionDocument& document) {
    std::vector<StudentGroupRow> rows;
    for (const std::string& line : document.sectionLines(document::studentGroupSection())) {
        const StudentGroupRecord group = StudentGroupRecord::parse(line);
        // Only table-shaped groups, those from the group paste, show their weekly periods; groups
        // made from the student list show an empty cell, and every group shows its member count.
        const bool table = group.shape() == StudentGroupRecord::Shape::Table;
        rows.push_back({group.name(), group.teacher(),
                        table ? group.text(StudentGroupRecord::WeeklyPeriods) : std::string(),
                        std::to_string(group.members().size())});
    }
    return rows;
}

// row indexes the group section's lines, the same order studentGroupRows uses; a negative row or
// one past the end yields an empty list.
std::vector<std::string> groupMemberTexts(const document::ConditionDocument& document, int row) {
    const std::vector<std::string> lines = document.sectionLines(document::studentGroupSection());
    if (row < 0 || row >= static_cast<int>(lines.size())) {
        return {};
    }
    std::unordered_map<std::string, std::string> names;
    for (const std::string& line : document.sectionLines(document::studentSection())) {
        const StudentRecord student = StudentRecord::parse(line);
        // emplace keeps the first name when a number appears twice in the student section.
        names.emplace(student.number(), student.name());
    }
    std::vector<std::string> texts;
    for (const std::string& number :
         StudentGroupRecord::parse(lines[static_cast<std::size_t>(row)]).members()) {
        const auto found = names.find(number);
        texts.push_back(found == names.end() ? number : number + " " + found->second);
    }
    return texts;
}

std::string walkingSectionsRefusal(const document::ConditionDocument& document) {
    // The group section is checked only when the student section is intact, so at most one message
    // comes back.
    std::string refusal = brokenSection(document, document::studentSection(), "学生名单");
    if (refusal.empty()) {
        refusal = brokenSection(document, document::studentGroupSection(), "学生分组");
    }
    return refusal;
}

bool importStudentList(document::ConditionDocument& document, std::string_view text, PasteMode mode,
                       common::UserDialogs& dialogs, common::Progress& progress) {
    // The window opens before any check so that every refusal, including a damaged section, closes
    // it.
    ProgressWindow window(progress, "正在导入学生名单……");
    if (const std::string refusal = walkingSectionsRefusal(document); !refusal.empty()) {
        return refuse(window, dialogs, refusal);
    }
    const Rows rows = pastedRows(text);
    if (!headedBy(rows, "学号", "姓名")) {
        return refuse(window, dialogs, kStudentHeaderMessage);
    }
    if (const auto detail = separatorInCells(rows)) {
        return refuse(window, dialogs, illegal(*detail));
    }

    // The students: every row with a number and a name.
    std::vector<const std::vector<std::string>*> students;
    std::vector<std::string> numbers;
    std::unordered_set<std::string> seen;
    // Row 0 is the header. This loop fills the first half of the bar: with 11 rows, r = 5 gives 5
    // * 100 / 22 = 22%.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        window.step(r, rows.size() * 2);
        const std::string& number = cellOf(rows[r], kNumberCell);
        // A row lacking a number or a name is skipped without a message, and any group marks in it
        // are ignored too.
        if (number.empty() || cellOf(rows[r], kNameCell).empty()) {
            continue;
        }
        // Only repeats within the paste are refused here; a number already in the document is
        // replaced later by mergedLines.
        if (!seen.insert(number).second) {
            return refuse(window, dialogs,
                          "导入信息失败！学号重复（学号必须唯一）：" + number +
                              "，请修改后重新粘贴！");
        }
        students.push_back(&rows[r]);
        numbers.push_back(number);
    }
    // Data rows that all lack a number or a name also end with the header-only message.
    if (students.empty()) {
        return refuse(window, dialogs, kHeaderOnlyMessage);
    }

    // The groups: every further column with a header.
    const std::vector<std::string>& header = rows.front();
    std::vector<std::size_t> groupColumns;
    std::vector<std::string> groupNames;
    // Group columns start at the third column; a column with an empty header is ignored together
    // with its marks, and a repeated header refuses the whole paste.
    for (std::size_t c = kFirstListGroupCell; c < header.size(); ++c) {
        if (header[c].empty()) {
            continue;
        }
        if (std::find(groupNames.begin(), groupNames.end(), header[c]) != groupNames.end()) {
            return refuse(window, dialogs, kDuplicateGroupInList);
        }
        groupColumns.push_back(c);
        groupNames.push_back(header[c]);
    }
    // Names are checked only after the structure has passed, numbers first and then group names.
    if (auto refusal = refusedName(numbers)) {
        return refuse(window, dialogs, *refusal);
    }
    if (auto refusal = refusedName(groupNames)) {
        return refuse(window, dialogs, *refusal);
    }

    std::vector<std::pair<std::string, std::string>> studentLines;
    for (const std::vector<std::string>* row : students) {
        const StudentRecord student =
            StudentRecord::make(cellOf(*row, kNumberCell), cellOf(*row, kNameCell));
        studentLines.emplace_back(student.number(), student.format());
    }
    std::vector<std::pair<std::string, std::string>> groupLines;
    for (std::size_t g = 0; g < groupColumns.size(); ++g) {
        // Second half of the bar: with 10 rows and 4 groups, g = 2 gives 10 + 2 * 10 / 4 = 15 of
        // 20, which is 75%.
        window.step(rows.size() + g * rows.size() / groupColumns.size(), rows.size() * 2);
        std::vector<std::string> members;
        for (const std::vector<std::string>* row : students) {
            // Any non-empty text in a student's cell of the column makes that student a member;
            // members follow the order of the student rows.
            if (!cellOf(*row, groupColumns[g]).empty()) {
                members.push_back(cellOf(*row, kNumberCell));
            }
        }
        groupLines.emplace_back(groupNames[g],
                                StudentGroupRecord::make(groupNames[g], members).format());
    }

    // In replace mode the old lines are empty, so only the pasted lines remain. With no group
    // columns, the group section is rewritten from the old groups alone, or from none in replace
    // mode.
    const bool append = mode == PasteMode::Append;
    const std::vector<std::string> oldStudents =
        append ? document.sectionLines(document::studentSection()) : std::vector<std::string>{};
    const std::vector<std::string> oldGroups =
        append ? document.sectionLines(document::studentGroupSection())
               : std::vector<std::string>{};
    document.replaceSection(document::studentSection(), mergedLines(oldStudents, studentLines));
    document.replaceSection(document::studentGroupSection(), mergedLines(oldGroups, groupLines));
    return true;
}

bool importStudentGroups(document::ConditionDocument& document, std::string_view text,
                         PasteMode mode, common::UserDialogs& dialogs, common::Progress& progress) {
    ProgressWindow window(progress, "正在导入学生分组……");
    if (const std::string refusal = walkingSectionsRefusal(document); !refusal.empty()) {
        return refuse(window, dialogs, refusal);
    }
    const Rows rows = pastedRows(text);
    if (!headedBy(rows, "学生分组名称", "任课教师")) {
        return refuse(window, dialogs, kGroupHeaderMessage);
    }
    if (const auto detail = separatorInCells(rows)) {
        return refuse(window, dialogs, illegal(*detail));
    }

    // Members are checked against the document's student section, not the paste, so step 1 must
    // have been imported first.
    std::unordered_set<std::string> known;
    for (const std::string& line : document.sectionLines(document::studentSection())) {
        known.insert(StudentRecord::parse(line).number());
    }

    std::unordered_set<std::string> seen;
    std::vector<std::string> names;
    std::vector<std::string> numbers;
    std::vector<std::pair<std::string, std::string>> groupLines;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        window.step(r, rows.size());
        const std::vector<std::string>& row = rows[r];
        const std::string& name = cellOf(row, kGroupCell);
        if (name.empty()) {
            continue;
        }
        // The repeat check runs before the periods check, so a repeated name is refused even when
        // one of its rows has no periods.
        if (!seen.insert(name).second) {
            return refuse(window, dialogs,
                          "重复的学生分组名称（必须唯一）：" + name + "，请修改后重新粘贴！");
        }
        // A named row with an empty periods cell is skipped silently; its name is neither kept nor
        // checked by refusedName.
        if (cellOf(row, kPeriodsCell).empty()) {
            continue;
        }
        std::vector<std::string> members;
        // Member cells start at column D; empty cells and numbers repeated within the row are
        // skipped, and a number missing from the student list refuses the paste.
        for (std::size_t c = kFirstMemberCell; c < row.size(); ++c) {
            const std::string& number = row[c];
            if (number.empty() ||
                std::find(members.begin(), members.end(), number) != members.end()) {
                continue;
            }
            if (!known.contains(number)) {
                return refuse(window, dialogs,
                              "学号:" + number +
                                  " 在学生名单中没有找到，请核实是否导入学生名单。请核实修改后重新"
                                  "导入!!");
            }
            members.push_back(number);
        }
        names.push_back(name);
        groupLines.emplace_back(name, StudentGroupRecord::makeTable(name, cellOf(row, kTeacherCell),
                                                                    cellOf(row, kPeriodsCell), {},
                                                                    {}, members)
                                          .format());
    }
    // Also reached when every data row lacked a name or periods.
    if (groupLines.empty()) {
        return refuse(window, dialogs, kHeaderOnlyMessage);
    }
    // The document is still untouched here, so this refusal also changes nothing.
    if (auto refusal = refusedName(names)) {
        return refuse(window, dialogs, *refusal);
    }

    // Append replaces an old group of the same name, including one made by step 1, and keeps the
    // others.
    const std::vector<std::string> oldGroups =
        mode == PasteMode::Append ? document.sectionLines(document::studentGroupSection())
                                  : std::vector<std::string>{};
    document.replaceSection(document::studentGroupSection(), mergedLines(oldGroups, groupLines));
    // The window closes before the success message, as refuse does for warnings.
    window.close();
    dialogs.message(common::MessageKind::Information, std::string(kImported));
    return true;
}

bool clearStudentList(document::ConditionDocument& document, common::UserDialogs& dialogs) {
    if (const std::string refusal = walkingSectionsRefusal(document); !refusal.empty()) {
        dialogs.message(common::MessageKind::Warning, refusal);
        return false;
    }
    // Both sections are removed whatever their state; the result only reports whether either
    // existed before.
    const bool any = document.hasSection(document::studentSection()) ||
                     document.hasSection(document::studentGroupSection());
    document.removeSection(document::studentSection());
    document.removeSection(document::studentGroupSection());
    return any;
}

// The Session overloads set the modified flag only on a true result, so a refusal leaves the flag
// as it was.
bool importStudentList(shell::Session& session, std::string_view text, PasteMode mode) {
    const bool changed =
        importStudentList(session.document(), text, mode, session.dialogs(), session.progress());
    if (changed) {
        session.setModified(true);
    }
    return changed;
}

bool importStudentGroups(shell::Session& session, std::string_view text, PasteMode mode) {
    const bool changed =
        importStudentGroups(session.document(), text, mode, session.dialogs(), session.progress());
    if (changed) {
        session.setModified(true);
    }
    return changed;
}

bool clearStudentList(shell::Session& session) {
    const bool changed = clearStudentList(session.document(), session.dialogs());
    if (changed) {
        session.setModified(true);
    }
    return changed;
}

} // namespace tabwright::conditions
