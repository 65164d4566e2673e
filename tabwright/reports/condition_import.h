#pragma once

// "从excel导入排课条件": the courses, classes, teachers and every class's teaching plan from one
// table, with default features chosen by the school type; a second import of another table puts
// the venues into the plans.
//
// The table is the active sheet of a workbook (way one) or text copied from a spreadsheet, one
// line per row and a tab between cells (way two). Column A from row 2 holds the class names, up to
// the first empty one; row 1 from column B the headers, up to the first empty one. A header is a
// course column (its cells name the course's teachers, several joined by "&"), or a course name
// after one of the prefixes "s+" (weekly periods in the day), "z+" (early self-study), "w+"
// (evening self-study) and "FZ+" (the walking-class student group), in either case. Every cell is
// read with all blanks removed, also inside the text.
//
// Everything is read and checked before anything is written: a refused table leaves the document
// line for line as it was.

#include "common/progress.h"
#include "spreadsheet/workbook.h"
#include "tabwright/document/condition_document.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {
class Session;
}

namespace tabwright::reports {

inline constexpr std::string_view kConditionImportTitle = "从excel导入排课条件";
inline constexpr std::string_view kConditionImportProgress = "导入进度";
inline constexpr std::string_view kConditionWorkbookTitle = "请选择excel数据表";
inline constexpr std::string_view kConditionWorkbookFilter =
    "Excel 文件(*.xlsx *.xls)|*.xlsx;*.xls";
inline constexpr std::string_view kConditionsImported =
    "第2、3、4步排课条件的基本数据导入成功！请关闭当前窗口，依次进入第2、3、4步进行详细设置！";
inline constexpr std::string_view kNoVenueImported = "没有教学场地导入！";
inline constexpr std::string_view kVenuesImported =
    "教学场地导入成功！请进入排课条件-》第3步，设置教学场地的班级容量！";
inline constexpr std::string_view kSchoolTypeQuestion =
    "您还没有设置：排课条件->第１步周课时节数！设置后排课效果更佳，现在要设置吗？\r"
    "点击‘是’进行设置，点击‘否’继续导入!";
inline constexpr std::string_view kConditionImportHints =
    "数据导入提示：\r"
    "1、请按窗口中“excel数据样表图例”的格式准备数据表：A列从第2行起为班级名称；第1行从B列起"
    "为课程名称，其下为各班该课程的任课教师（多位教师用“&”连接）；“s+课程名”列为该课程上下午的"
    "周课时，“z+课程名”列为早自习周课时，“w+课程名”列为晚自习周课时，“FZ+课程名”列为走班的"
    "学生分组。\r"
    "2、导入的是排课条件第2、3、4步的基本数据（课程、班级、教师及各班教学计划），不含教学场地"
    "（教学场地可在下方另行导入）。导入后可依次进入第2、3、4步逐项细化设置，也可以直接排课。\r"
    "3、也可以不导入，直接在第2、3、4步中手工录入这些数据，只是要慢得多。";

// The last sheet row that holds a class and the last column that holds a header (1-based).
inline constexpr int kLastImportRow = 25560;
inline constexpr int kLastImportColumn = 255;

enum class SchoolType { Primary, Junior, Senior, Vocational };

// The school type of the week window's boxes (0 小学, 1 初级中学, 2 高级中学, 3 大学、中职); senior
// high when none is chosen.
SchoolType schoolTypeOf(std::optional<int> weekWindowBox);
// "primary", "junior", "senior", "vocational"; nothing for any other name.
std::optional<SchoolType> schoolTypeNamed(std::string_view name);

// The text with every " " and "　" taken out.
std::string withoutBlanks(std::string_view text);

// The table as read, blanks removed. Row k of rows is sheet row k + 2, header k sheet column k + 2.
struct ConditionTable {
    struct Row {
        std::string className;
        std::vector<std::string> cells; // one per header
    };
    std::vector<std::string> headers;
    std::vector<Row> rows;
};

struct TableRead {
    std::optional<ConditionTable> table;
    std::string error; // why there is none
};

// What the text lines say, for the venue import or the other.
enum class TableUse { Conditions, Venues };

TableRead tableFromSheet(const spreadsheet::Sheet& sheet);
// The workbook's active sheet.
TableRead tableFromWorkbook(const spreadsheet::Workbook& workbook);
// A .xlsx or .xls file's active sheet; a file that cannot be read is refused naming it.
TableRead readTableFile(const std::string& path);
// Copied text: lines, tabs between cells. Trailing empty lines and every "\r" are dropped; then
// every line must have as many cells as line 1.
TableRead tableFromText(std::string_view text, TableUse use);

struct ConditionImportResult {
    bool ok = false;     // the document took the table
    std::string message; // the refusal, or what to say after the import
    int coursesAdded = 0;
    int classesAdded = 0;
    int teachersAdded = 0;
    int plansWritten = 0; // classes whose plan section was replaced
    int venuesAdded = 0;
    int planLinesGivenVenue = 0;
};

// Courses, default course restrictions, classes, plans and teachers from the table. The default
// restrictions are placed by the document's week (the default week when it has none); a
// restriction section of the same name is replaced. Progress, when given, runs over the classes.
ConditionImportResult importConditions(document::ConditionDocument& document,
                                       const ConditionTable& table, SchoolType type,
                                       common::Progress* progress = nullptr);

// Each non-empty cell is the venue of that class's plan lines of the header's course; venues not
// yet in the venue section are added to it.
ConditionImportResult importVenues(document::ConditionDocument& document,
                                   const ConditionTable& table);

// The question asked before every import when no school type is chosen. True when the person
// answered "是": the week window opens instead of the import.
bool wantsWeekWindowFirst(shell::Session& session);

// Way one: the open dialog (.xlsx and .xls); nothing when cancelled.
std::optional<std::string> chooseConditionWorkbook(shell::Session& session);

// The import over the session, with the progress window kConditionImportProgress from 0 to 100: a
// read failure or a refusal is said as a warning and changes nothing; on success the message is
// said and the modified flag set.
ConditionImportResult runConditionImport(shell::Session& session, const TableRead& read);
ConditionImportResult runVenueImport(shell::Session& session, const TableRead& read);

} // namespace tabwright::reports
