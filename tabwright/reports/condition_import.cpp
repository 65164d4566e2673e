/*
 * Turns a table of class rows under course headers into records of the condition document; the
 * table can come from a worksheet, a workbook file or pasted tab-separated text. Every reader ends
 * in readTable, which strips blanks and gives each row one cell per header. importConditions runs
 * all the checks in conditionRefusal, which also ties each course to its period and group columns.
 * Only then does it write courses, default restrictions, classes, class plans and teachers, in
 * that order. importVenues checks cells, then adds venues and puts them into matching plan lines.
 * runImport wraps either import in the progress window, the modified flag and the closing message.
 */
#include "tabwright/reports/condition_import.h"

#include "common/fields.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/name_check.h"
#include "tabwright/document/sections/field_record.h"
#include "tabwright/document/sections/student_records.h"
#include "tabwright/document/week.h"
#include "tabwright/shell/session.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace tabwright::reports {

using document::ConditionDocument;
using document::Marker;

namespace {

// withoutBlanks removes this anywhere in a cell, just like the ASCII space.
constexpr std::string_view kIdeographicSpace = "\u3000";

// ---- Reading ---------------------------------------------------------------------------------

// The table from any grid of texts: cell(row, column), both 0-based.
template <typename CellText> ConditionTable readTable(const CellText& cell) {
    ConditionTable table;
    // Headers come from row 0, starting at column 1 because column 0 holds the classes. They run
    // up to the first empty header or kLastImportColumn, so a gap ends the header list even if
    // later columns have text.
    for (int column = 1; column < kLastImportColumn; ++column) {
        std::string header = withoutBlanks(cell(0, column));
        if (header.empty()) {
            break;
        }
        table.headers.push_back(std::move(header));
    }
    // Rows start at row 1 and end at the first empty class name or at kLastImportRow. Each row
    // gets exactly one cell per header, so cells[k] is valid for every header index k; cellText,
    // cellNumber and importVenues rely on this.
    for (int row = 1; row < kLastImportRow; ++row) {
        ConditionTable::Row entry{withoutBlanks(cell(row, 0)), {}};
        if (entry.className.empty()) {
            break;
        }
        entry.cells.reserve(table.headers.size());
        for (std::size_t k = 0; k < table.headers.size(); ++k) {
            entry.cells.push_back(withoutBlanks(cell(row, static_cast<int>(k) + 1)));
        }
        table.rows.push_back(std::move(entry));
    }
    return table;
}

// ---- Headers ---------------------------------------------------------------------------------

enum class ColumnKind { Course, Early, Day, Evening, Group };

struct Column {
    // The kind, and the course name left after any prefix.
    ColumnKind kind = ColumnKind::Course;
    std::string course;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares the first prefix.size() bytes with ASCII capitals folded to lower case. The prefix must
// already be lower case, so "S+" matches "s+".
bool startsWithFolded(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// Strips the first matching prefix: "S+Math" gives Day and "Math", and "fz+Math" gives Group and
// "Math". A header without a prefix is a Course column under its full text.
Column columnOf(const std::string& header) {
    struct Prefix {
        std::string_view text;
        ColumnKind kind;
    };
    // "fz+" first: the others are one letter shorter.
    constexpr std::array<Prefix, 4> kPrefixes = {{{"fz+", ColumnKind::Group},
                                                  {"s+", ColumnKind::Day},
                                                  {"z+", ColumnKind::Early},
                                                  {"w+", ColumnKind::Evening}}};
    for (const Prefix& prefix : kPrefixes) {
        if (startsWithFolded(header, prefix.text)) {
            return {prefix.kind, header.substr(prefix.text.size())};
        }
    }
    return {ColumnKind::Course, header};
}

// The wording used in the duplicate-column refusal, by kind.
const char* duplicateWording(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Early:
        return "早自习 课时列";
    case ColumnKind::Day:
        return "正课 课时列";
    case ColumnKind::Evening:
        return "晚自习 课时列";
    case ColumnKind::Group:
        return "学生分组 列";
    case ColumnKind::Course:
        break;
    }
    return "课程列";
}

// A course column and the columns of its periods and groups (indexes into the headers).
struct CourseColumns {
    std::string name;
    // Indexes into headers and therefore into each row's cells; -1 means the course has no such
    // column.
    int column = -1;
    int early = -1;
    int day = -1;
    int evening = -1;
    int group = -1;

    bool hasPeriods() const { return early >= 0 || day >= 0 || evening >= 0; }
    // Returns the slot itself, so conditionRefusal can test it for a duplicate and then assign it;
    // Course maps to column.
    int& of(ColumnKind kind) {
        switch (kind) {
        case ColumnKind::Early:
            return early;
        case ColumnKind::Day:
            return day;
        case ColumnKind::Evening:
            return evening;
        case ColumnKind::Group:
            return group;
        case ColumnKind::Course:
            break;
        }
        return column;
    }
};

// ---- Messages --------------------------------------------------------------------------------

// Positions as the sheet shows them: row 1 the headers, column 1 the classes.
std::string cellPlace(int row, int column) {
    // Callers pass sheet positions: header k is at row 1, column k + 2; table row r is at sheet
    // row r + 2; the class column is 1.
    return "表格第" + std::to_string(row) + "行第" + std::to_string(column) + "列";
}

ConditionImportResult refused(std::string message) {
    ConditionImportResult result;
    result.message = std::move(message);
    return result;
}

std::optional<std::string> illegalCharacter(const std::string& text, int row, int column) {
    // '|' separates fields in document lines and a line break would split one line in two. The
    // checks run in this order: '|', then CR/LF, then any other byte below 0x20 such as a tab. The
    // unsigned cast keeps the bytes of multi-byte UTF-8 text (0x80 and up) from counting as
    // control bytes.
    if (text.find('|') != std::string::npos) {
        return cellPlace(row, column) + "的内容“" + text +
               "”可能含有非法字符 \"|\" ，请在表格中删除后再试！";
    }
    if (text.find_first_of("\r\n") != std::string::npos) {
        return cellPlace(row, column) + "的内容可能含有非法字符（换行），请在表格中删除后再试！";
    }
    if (std::any_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
        return cellPlace(row, column) +
               "的内容可能含有非法字符（制表符等控制字符），请在表格中删除后再试！";
    }
    return std::nullopt;
}

// The first cell of the table holding "|" or a line break.
std::optional<std::string> illegalCell(const ConditionTable& table) {
    // Headers are checked before rows, and each row's class name before its cells; only the first
    // offending cell is reported.
    for (std::size_t k = 0; k < table.headers.size(); ++k) {
        if (auto message = illegalCharacter(table.headers[k], 1, static_cast<int>(k) + 2)) {
            return message;
        }
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const ConditionTable::Row& row = table.rows[r];
        const int sheetRow = static_cast<int>(r) + 2;
        if (auto message = illegalCharacter(row.className, sheetRow, 1)) {
            return message;
        }
        for (std::size_t k = 0; k < row.cells.size(); ++k) {
            if (auto message = illegalCharacter(row.cells[k], sheetRow, static_cast<int>(k) + 2)) {
                return message;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> nameRefused(const std::string& name, int row, int column) {
    // Puts the cell place in front of the document's own refusal text.
    if (const std::optional<std::string> refusal = document::nameRefusal(name)) {
        return cellPlace(row, column) + "：" + *refusal;
    }
    return std::nullopt;
}

// ---- Document helpers ------------------------------------------------------------------------

std::set<std::string> firstFields(const std::vector<std::string>& lines) {
    // The first field of a record line is its name; the set lets imports skip names the section
    // already holds.
    std::set<std::string> names;
    for (const std::string& line : lines) {
        names.insert(common::field(line, '|', 1));
    }
    return names;
}

std::vector<std::string> teacherNames(const std::string& cell) {
    std::vector<std::string> names;
    // The appended '&' makes the split return the last name too. Empty pieces, as from "A&&B", are
    // dropped, and an empty cell gives no names.
    for (std::string& name : common::split(cell + "&", '&')) {
        if (!name.empty()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// ---- Default features ------------------------------------------------------------------------

const std::vector<std::string>& mainCourses() {
    // Built once on first call and shared by isMain and courseFeatures.
    static const std::vector<std::string> list = {"语文", "数学", "英语", "物理", "化学",
                                                  "生物", "政治", "历史", "地理"};
    return list;
}

const std::vector<std::string>& minorCourses() {
    static const std::vector<std::string> list = {"体育", "自习", "劳技", "美术", "音乐"};
    return list;
}

bool among(const std::string& name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isMain(const std::string& name) {
    return std::find(mainCourses().begin(), mainCourses().end(), name) != mainCourses().end();
}

bool isMinor(const std::string& name) {
    return std::find(minorCourses().begin(), minorCourses().end(), name) != minorCourses().end();
}

std::string courseFeatures(SchoolType type, const std::string& course) {
    // Each string is the tail of a course line after its name, starting with '|'.
    constexpr const char* kFirstEarly = "|自动|尽量早些|是|不是|优先安排|无所谓||";
    constexpr const char* kMainEarly = "|自动|尽量早些|是|不是|正常|无所谓||";
    constexpr const char* kMainCourse = "|自动|自动|是|不是|正常|无所谓||";
    constexpr const char* kOther = "|自动|自动|不是|不是|正常|无所谓||";
    // Vocational schools give every course kMainCourse. The other types give two named courses an
    // early variant and a few more kMainCourse; for Senior that is the rest of mainCourses. Every
    // other course gets kOther.
    switch (type) {
    case SchoolType::Vocational:
        return kMainCourse;
    case SchoolType::Primary:
        if (among(course, {"语文", "数学"})) {
            return kFirstEarly;
        }
        return course == "英语" ? kMainCourse : kOther;
    case SchoolType::Junior:
        if (among(course, {"语文", "英语"})) {
            return kMainEarly;
        }
        return among(course, {"数学", "物理", "化学"}) ? kMainCourse : kOther;
    case SchoolType::Senior:
        if (among(course, {"语文", "英语"})) {
            return kMainEarly;
        }
        return isMain(course) ? kMainCourse : kOther;
    }
    // Reached only for a value outside the enumerators.
    return kOther;
}

std::string teacherFeatures(SchoolType type, const std::string& course) {
    // All four teacher tails share kHead and kMiddle; they differ only in the two fields after
    // kHead and the field after kMiddle.
    constexpr const char* kHead = "|较均匀|较连续|自动|自动|";
    constexpr const char* kMiddle = "||无所谓|无所谓|无所谓|无所谓|无所谓|自动|自动|";
    switch (type) {
    case SchoolType::Primary:
        if (among(course, {"语文", "数学"})) {
            return std::string(kHead) + "5 天|优先安排" + kMiddle + "不同天的上午|自动|";
        }
        // Other primary courses get the junior features.
        [[fallthrough]];
    case SchoolType::Junior:
        return std::string(kHead) + "自动|正常" + kMiddle + "不同天的上午|自动|";
    case SchoolType::Vocational:
        return std::string(kHead) + "自动|正常" + kMiddle + "无所谓|自动|";
    case SchoolType::Senior:
        break;
    }
    return std::string(kHead) + "自动|正常" + kMiddle + "同天上午|自动|";
}

// The default "不排" lines of a course: one line per period row, every day of the week.
std::vector<std::string> defaultRestrictions(SchoolType type, const std::string& course,
                                             const document::Week& week) {
    // first 0 and last -1 form an empty range, so most courses get no restriction lines.
    int first = 0;
    int last = -1;
    if (type == SchoolType::Primary && among(course, {"语文", "数学"})) {
        first = week.firstAfternoon();
        last = week.lastAfternoon();
    } else if (type != SchoolType::Vocational && isMinor(course)) {
        first = week.firstMorning();
        // The first two morning rows, or only one when the morning has a single row, since min
        // caps the range at lastMorning.
        last = std::min(week.firstMorning() + 1, week.lastMorning());
    }
    std::vector<std::string> lines;
    for (int row = first; row <= last; ++row) {
        std::string line;
        // One entry per day for this row: with daycount 5 and row 3, the entries cover days 1 to 5
        // at row 3, each ending in '|'.
        for (int day = 1; day <= week.daycount; ++day) {
            line += "不排:" + std::to_string(day) + "." + std::to_string(row) + "|";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string classLine(const std::string& name) {
    static const std::array<std::string_view, 6> kGrades = {"一", "二", "三", "四", "五", "六"};
    // Grades are tried in kGrades order, so the first listed grade found anywhere in the name wins
    // and gives grade g + 1. A name with none gets an empty grade field.
    for (std::size_t g = 0; g < kGrades.size(); ++g) {
        if (name.find(kGrades[g]) != std::string::npos) {
            return name + "|正常|" + std::to_string(g + 1) + " 年级|";
        }
    }
    return name + "|正常||";
}

std::string periods(double value) { return common::decimalText(value) + " 节"; }

// The number of a cell: the first run of digits and points; nothing without a digit.
std::optional<double> cellNumber(const ConditionTable::Row& row, int column) {
    if (column < 0) {
        return std::nullopt;
    }
    // firstdecimal gives a negative value when the cell has no number, and that becomes nothing
    // here.
    const double value = common::firstdecimal(row.cells[static_cast<std::size_t>(column)]);
    return value < 0 ? std::nullopt : std::optional<double>(value);
}

const std::string& cellText(const ConditionTable::Row& row, int column) {
    // Static, so a reference can be returned for a missing column.
    static const std::string kEmpty;
    return column < 0 ? kEmpty : row.cells[static_cast<std::size_t>(column)];
}

std::optional<std::string> planLine(const ConditionTable::Row& row, const CourseColumns& course) {
    const std::optional<double> day = cellNumber(row, course.day);
    const double early = cellNumber(row, course.early).value_or(0);
    const double evening = cellNumber(row, course.evening).value_or(0);
    // A line is written only when the day cell holds a number or the early or evening periods are
    // positive; otherwise the course is left out of this class's plan.
    if (!day && early <= 0 && evening <= 0) {
        return std::nullopt;
    }
    const std::string& teachers = cellText(row, course.column);
    std::string teacher = teachers;
    std::string teacherGroup;
    // Several names joined by '&' leave the teacher field empty and go into field 16, each
    // followed by '&': "A&B" gives "" and "A&B&". A single name stays in field 2.
    if (teachers.find('&') != std::string::npos) {
        teacher.clear();
        for (const std::string& name : teacherNames(teachers)) {
            teacherGroup += name + "&";
        }
    }
    // Field 1 is the course, 2 the teacher, 3 the day periods (the field basic_export reads back)
    // and 4 is empty until importVenues fills it. Fields 11 and 12 are the early and evening
    // periods, 16 the teacher group and 17 the student group cell. A missing day number is written
    // as 0 periods.
    return common::join({course.name, teacher, periods(day.value_or(0)), "", "连课连上", "自动", "",
                         "自动", "不是合班课", "无同步课", periods(early), periods(evening),
                         "无所谓", "", "", teacherGroup, cellText(row, course.group)},
                        '|');
}

// Why the table cannot be imported into the document, in the order the checks are made: the
// cells, the classes, the columns, the student groups, the names. Nothing when it can; courses then
// holds the course columns in sheet order, each with its own period and group columns.
std::optional<std::string> conditionRefusal(const ConditionDocument& document,
                                            const ConditionTable& table,
                                            std::vector<CourseColumns>& courses) {
    // Only a table with neither headers nor rows is refused here. Rows without headers pass on,
    // find no course, and are refused later for having no period column.
    if (table.rows.empty() && table.headers.empty()) {
        return std::string(
            "表格中没有可导入的数据：A列从第2行起应为班级名称，第1行从B列起应为课程名称，"
            "没有导入任何数据！");
    }
    if (std::optional<std::string> message = illegalCell(table)) {
        return message;
    }
    std::set<std::string> classes;
    for (const ConditionTable::Row& row : table.rows) {
        // set::insert reports a repeat, so the second row with a class name is refused under that
        // name.
        if (!classes.insert(row.className).second) {
            return "您复制的数据中包含多个相同的班级名称：" + row.className +
                   "，请删除多余班级后，再试！";
        }
    }

    std::vector<Column> columns;
    for (const std::string& header : table.headers) {
        columns.push_back(columnOf(header));
    }
    courses.clear();
    // The first pass collects course columns in sheet order and refuses a name given twice; the
    // second pass attaches each prefixed column to the course of the same name.
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (columns[k].kind != ColumnKind::Course) {
            continue;
        }
        for (const CourseColumns& course : courses) {
            if (course.name == columns[k].course) {
                return "您的表格中出现了多个相同的课程列: " + course.name + " 请删除掉多余列再试！";
            }
        }
        courses.push_back({columns[k].course, static_cast<int>(k)});
    }
    for (CourseColumns& course : courses) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            // A prefixed column whose name matches no course column is never attached and is
            // ignored.
            if (columns[k].kind == ColumnKind::Course || columns[k].course != course.name) {
                continue;
            }
            int& slot = course.of(columns[k].kind);
            // A second column of the same kind for one course, such as two "s+Math" columns, is
            // refused.
            if (slot >= 0) {
                return std::string("您的表格中出现了多个相同的 ") +
                       duplicateWording(columns[k].kind) + ": " + table.headers[k] +
                       " 请删除掉多余列再试！";
            }
            slot = static_cast<int>(k);
        }
    }

    // A conditions sheet gives every course its periods: without a single "s+", "z+" or "w+"
    // column this is some other table (a template, an export, a list) and nothing is imported.
    if (std::none_of(courses.begin(), courses.end(),
                     [](const CourseColumns& course) { return course.hasPeriods(); })) {
        return std::string("表格中没有课时列（第1行中以 s+、z+ 或 w+ 加课程名称开头的列），"
                           "这不是排课条件数据表，没有导入任何数据！");
    }

    // Student groups must be those of the walking classes.
    std::set<std::string> groups;
    // Group names come from the document's student group section; when that section is empty,
    // every non-empty group cell is refused.
    for (const std::string& line : document.sectionLines(document::studentGroupSection())) {
        groups.insert(document::StudentGroupRecord::parse(line).name());
    }
    for (const CourseColumns& course : courses) {
        if (course.group < 0) {
            continue;
        }
        for (const ConditionTable::Row& row : table.rows) {
            const std::string& group = cellText(row, course.group);
            if (!group.empty() && !groups.contains(group)) {
                return "导入失败！您如果是高中类型的走班制学校，需要先导入学生分组：" + group +
                       " ，如果不是走班制学校，请先在Excel中删除该列: " +
                       table.headers[static_cast<std::size_t>(course.group)];
            }
        }
    }

    // Every name written must be one the document can hold.
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        if (auto message = nameRefused(table.rows[r].className, static_cast<int>(r) + 2, 1)) {
            return message;
        }
    }
    for (const CourseColumns& course : courses) {
        // Only course names with period columns are checked, since only those are written to the
        // course section. Teacher names are checked for every course column.
        if (course.hasPeriods()) {
            if (auto message = nameRefused(course.name, 1, course.column + 2)) {
                return message;
            }
        }
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            for (const std::string& name : teacherNames(cellText(table.rows[r], course.column))) {
                if (auto message = nameRefused(name, static_cast<int>(r) + 2, course.column + 2)) {
                    return message;
                }
            }
        }
    }

    return std::nullopt;
}

} // namespace

// ---- Public ----------------------------------------------------------------------------------

SchoolType schoolTypeOf(std::optional<int> weekWindowBox) {
    // A missing box counts as 2, so no window, and any value other than 0, 1 or 3, mean Senior.
    switch (weekWindowBox.value_or(2)) {
    case 0:
        return SchoolType::Primary;
    case 1:
        return SchoolType::Junior;
    case 3:
        return SchoolType::Vocational;
    default:
        return SchoolType::Senior;
    }
}

std::optional<SchoolType> schoolTypeNamed(std::string_view name) {
    // Only these exact lower-case names are matched; anything else gives nothing.
    if (name == "primary") {
        return SchoolType::Primary;
    }
    if (name == "junior") {
        return SchoolType::Junior;
    }
    if (name == "senior") {
        return SchoolType::Senior;
    }
    if (name == "vocational") {
        return SchoolType::Vocational;
    }
    return std::nullopt;
}

std::string withoutBlanks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    // Removes ASCII and ideographic spaces anywhere, not only at the ends: "Class 1" becomes
    // "Class1". Other whitespace, such as tabs, stays.
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
        } else if (text.substr(i, kIdeographicSpace.size()) == kIdeographicSpace) {
            i += kIdeographicSpace.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

TableRead tableFromSheet(const spreadsheet::Sheet& sheet) {
    // Both positions go to the sheet unchanged and 0-based.
    return {readTable([&](int row, int column) { return sheet.text(row, column); }), {}};
}

TableRead tableFromWorkbook(const spreadsheet::Workbook& workbook) {
    // Only the active sheet is read; a workbook without one is refused with a message.
    const spreadsheet::Sheet* sheet = workbook.sheet(workbook.activeSheet());
    if (!sheet) {
        return {std::nullopt, "工作簿中没有工作表，没有导入任何数据！"};
    }
    return tableFromSheet(*sheet);
}

TableRead readTableFile(const std::string& path) {
    const spreadsheet::ReadResult read = spreadsheet::readWorkbook(path);
    if (!read.workbook) {
        // Falls back to the path with a fixed text when the reader gives no error text.
        return {std::nullopt, read.error.empty() ? path + " 无法读取" : read.error};
    }
    return tableFromWorkbook(*read.workbook);
}

TableRead tableFromText(std::string_view text, TableUse use) {
    std::string clean(text);
    // Carriage returns are dropped so CRLF text splits like LF text. The appended "\n" makes the
    // last line count even without a final newline, and trailing empty lines are then removed.
    std::erase(clean, '\r');
    std::vector<std::string> lines = common::split(clean + "\n", '\n');
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    std::vector<std::vector<std::string>> cells;
    cells.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Every line must have as many tabs as the first; the first mismatch refuses the whole
        // text and names its 1-based line. For conditions, that line is shown with its tabs turned
        // into '|' and one '|' added. Empty text gives no lines and an empty table.
        if (common::count(lines[i], '\t') != common::count(lines.front(), '\t')) {
            std::string message = "您复制的数据中第 " + std::to_string(i + 1) +
                                  " 行，可能含有非法字符 \"|\" ，或其它未知错误。请可以尝试用方式"
                                  "一导入！";
            if (use == TableUse::Conditions) {
                std::string shown = lines[i] + "|";
                std::replace(shown.begin(), shown.end(), '\t', '|');
                message += "如下：\r" + shown;
            }
            return {std::nullopt, message};
        }
        // The appended "\t" keeps a last empty cell.
        cells.push_back(common::split(lines[i] + "\t", '\t'));
    }
    return {readTable([&](int row, int column) -> std::string {
                const auto r = static_cast<std::size_t>(row);
                const auto c = static_cast<std::size_t>(column);
                // Positions outside the text read as empty, which ends readTable's header and row
                // loops.
                return r < cells.size() && c < cells[r].size() ? cells[r][c] : std::string();
            }),
            {}};
}

ConditionImportResult importConditions(ConditionDocument& document, const ConditionTable& table,
                                       SchoolType type, common::Progress* progress) {
    std::vector<CourseColumns> courses;
    // Every check runs before anything is written, so a refused table leaves the document
    // untouched.
    if (std::optional<std::string> refusal = conditionRefusal(document, table, courses)) {
        return refused(std::move(*refusal));
    }

    // Checked: from here on everything is written.
    ConditionImportResult result;
    result.ok = true;
    result.message = kConditionsImported;

    const Marker courseMarker = document::singletonSection(document::section::course);
    std::vector<std::string> courseLines = document.sectionLines(courseMarker);
    std::set<std::string> knownCourses = firstFields(courseLines);
    for (const CourseColumns& course : courses) {
        // A course is added only if it has period columns and the course section lacks its name;
        // the section is replaced only when something was added.
        if (course.hasPeriods() && knownCourses.insert(course.name).second) {
            courseLines.push_back(course.name + courseFeatures(type, course.name));
            ++result.coursesAdded;
        }
    }
    if (result.coursesAdded > 0) {
        document.replaceSection(courseMarker, courseLines);
    }

    // A document without week settings uses a default Week.
    const document::Week week = document::weekOf(document).value_or(document::Week{});
    // Every course line is visited, including courses already in the document that are not in the
    // table.
    for (const std::string& line : courseLines) {
        const std::string name = common::field(line, '|', 1);
        const std::vector<std::string> lines = defaultRestrictions(type, name, week);
        // A course that already has a restriction section keeps it: it may be the defaults of an
        // earlier import or what the school set by hand.
        const Marker limit = document::entitySection(document::prefix::courseLimit, name);
        if (!name.empty() && !lines.empty() && !document.hasSection(limit)) {
            document.replaceSection(limit, lines);
        }
    }

    const Marker classMarker = document::singletonSection(document::section::className);
    std::vector<std::string> classLines = document.sectionLines(classMarker);
    const std::set<std::string> knownClasses = firstFields(classLines);
    for (const ConditionTable::Row& row : table.rows) {
        // Classes already listed keep their line; new ones are appended in table order by
        // classLine.
        if (!knownClasses.contains(row.className)) {
            classLines.push_back(classLine(row.className));
            ++result.classesAdded;
        }
    }
    if (result.classesAdded > 0) {
        document.replaceSection(classMarker, classLines);
    }

    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const ConditionTable::Row& row = table.rows[r];
        std::vector<std::string> plan;
        for (const CourseColumns& course : courses) {
            if (std::optional<std::string> line = planLine(row, course)) {
                plan.push_back(std::move(*line));
            }
        }
        // Every row rewrites its class plan section, even when no course gave a line, so the table
        // replaces that class's whole earlier plan.
        document.replaceSection(document::entitySection(document::prefix::classPlan, row.className),
                                plan);
        ++result.plansWritten;
        if (progress) {
            // Progress runs up to 90 over the rows, e.g. 30, 60, 90 for three rows, and runImport
            // then sets 100. With no rows this loop does not run.
            progress->setValue(static_cast<int>((r + 1) * 90 / table.rows.size()));
        }
    }

    const Marker teacherMarker = document::singletonSection(document::section::teacher);
    std::vector<std::string> teacherLines = document.sectionLines(teacherMarker);
    std::set<std::string> knownTeachers = firstFields(teacherLines);
    // Teachers are visited course by course, then row by row, so the first course a new teacher is
    // met with decides the features on their line.
    for (const CourseColumns& course : courses) {
        for (const ConditionTable::Row& row : table.rows) {
            for (const std::string& name : teacherNames(cellText(row, course.column))) {
                if (knownTeachers.insert(name).second) {
                    teacherLines.push_back(name + teacherFeatures(type, course.name));
                    ++result.teachersAdded;
                }
            }
        }
    }
    if (result.teachersAdded > 0) {
        document.replaceSection(teacherMarker, teacherLines);
    }
    return result;
}

ConditionImportResult importVenues(ConditionDocument& document, const ConditionTable& table) {
    // Venue tables skip conditionRefusal: only the character and name checks apply, and the header
    // texts are used as course names as they stand, without prefix parsing.
    if (std::optional<std::string> message = illegalCell(table)) {
        return refused(std::move(*message));
    }
    bool anyVenue = false;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t k = 0; k < table.headers.size(); ++k) {
            const std::string& venue = table.rows[r].cells[k];
            if (venue.empty()) {
                continue;
            }
            anyVenue = true;
            if (auto message =
                    nameRefused(venue, static_cast<int>(r) + 2, static_cast<int>(k) + 2)) {
                return refused(std::move(*message));
            }
        }
    }
    // A table without any venue is refused with kNoVenueImported, which runImport shows as
    // information rather than a warning.
    if (!anyVenue) {
        return refused(std::string(kNoVenueImported));
    }

    ConditionImportResult result;
    result.ok = true;
    result.message = kVenuesImported;
    const Marker venueMarker = document::singletonSection(document::section::venue);
    std::vector<std::string> venueLines = document.sectionLines(venueMarker);
    std::set<std::string> knownVenues = firstFields(venueLines);
    for (const ConditionTable::Row& row : table.rows) {
        // A class without a plan section still adds its venues but changes no plan line.
        const std::optional<document::LineRange> range = document.sectionRange(
            document::entitySection(document::prefix::classPlan, row.className));
        for (std::size_t k = 0; k < table.headers.size(); ++k) {
            const std::string& venue = row.cells[k];
            if (venue.empty()) {
                continue;
            }
            if (knownVenues.insert(venue).second) {
                venueLines.push_back(venue + "|正常||");
                ++result.venuesAdded;
            }
            if (!range) {
                continue;
            }
            // Only lines strictly between range->first and range->last are visited. A plan line
            // whose first field equals this column's header gets its field 4 set to the venue.
            for (int i = range->first + 1; i < range->last; ++i) {
                // as_const reads through the read-only lines(); the write below goes through the
                // mutable one.
                const std::string& line =
                    std::as_const(document).lines()[static_cast<std::size_t>(i)];
                if (common::field(line, '|', 1) != table.headers[k]) {
                    continue;
                }
                document::FieldRecord record = document::FieldRecord::parse(line);
                record.set(4, venue);
                // Each edit replaces one line in place and keeps the line count, so every range
                // read from the document stays valid. The venue section is replaced only after all
                // such edits.
                document.lines()[static_cast<std::size_t>(i)] = record.format();
                ++result.planLinesGivenVenue;
            }
        }
    }
    if (result.venuesAdded > 0) {
        document.replaceSection(venueMarker, venueLines);
    }
    return result;
}

bool wantsWeekWindowFirst(shell::Session& session) {
    // A known school type skips the question; otherwise only Yes returns true, so No and Cancel
    // both give false.
    if (session.schoolType()) {
        return false;
    }
    return session.dialogs().ask(std::string(kSchoolTypeQuestion), common::Buttons::YesNoCancel) ==
           common::Answer::Yes;
}

std::optional<std::string> chooseConditionWorkbook(shell::Session& session) {
    return session.dialogs().chooseFile(
        {common::FileMode::Open, std::string(kConditionWorkbookTitle),
         std::string(kConditionWorkbookFilter), "xlsx", session.startFolder().string()});
}

namespace {

template <typename Import>
ConditionImportResult runImport(shell::Session& session, const TableRead& read,
                                const Import& import) {
    // A failed read is shown as a warning and returned as a refusal, without opening the progress
    // window.
    if (!read.table) {
        session.dialogs().message(common::MessageKind::Warning, read.error);
        return refused(read.error);
    }
    common::Progress& progress = session.progress();
    progress.open(std::string(kConditionImportProgress));
    progress.setValue(0);
    const ConditionImportResult result = import(*read.table, progress);
    progress.setValue(100);
    progress.close();
    if (result.ok) {
        // The session is marked modified only on success; a refused table has written nothing.
        session.setModified(true);
    }
    // Success and the no-venue refusal are shown as information, every other refusal as a warning.
    session.dialogs().message(result.ok || result.message == kNoVenueImported
                                  ? common::MessageKind::Information
                                  : common::MessageKind::Warning,
                              result.message);
    return result;
}

} // namespace

ConditionImportResult runConditionImport(shell::Session& session, const TableRead& read) {
    return runImport(session, read, [&](const ConditionTable& table, common::Progress& progress) {
        // With no school type set in the session, schoolTypeOf gives Senior.
        return importConditions(session.document(), table, schoolTypeOf(session.schoolType()),
                                &progress);
    });
}

ConditionImportResult runVenueImport(shell::Session& session, const TableRead& read) {
    // The venue import reports no progress of its own; runImport still moves the window from 0 to
    // 100.
    return runImport(session, read, [&](const ConditionTable& table, common::Progress&) {
        return importVenues(session.document(), table);
    });
}

} // namespace tabwright::reports
