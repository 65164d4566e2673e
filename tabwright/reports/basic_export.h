#pragma once

// "将排课基本数据导出到Excel ": the teaching plans of chosen classes as two side-by-side tables of
// one worksheet, which teacher teaches each course in each class and how many
// morning-and-afternoon periods a week each course has there. Only the class plans of the
// condition document are read; nothing is changed.
//
// Layout (rows and columns 1-based, A = 1): A1 "B3", A2 "B" + R, A3 "C2", A4 the column name of W
// + "2", where rows 3..R hold the classes (names in column B, as text) and columns 3..W the courses
// in the order they are first met. B1..W1 is the merged title "各班教师任课计划" over the teachers;
// (W+1)1..(2W-2)1 the merged title "各班各课程上下午周课时" over the periods, whose columns repeat
// the course headers.

#include "common/progress.h"
#include "spreadsheet/workbook.h"
#include "tabwright/document/condition_document.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {
class Session;
}

namespace tabwright::reports {

inline constexpr std::string_view kBasicExportChooserTitle = "请选择要导出哪些班级的排课基本条件";
inline constexpr std::string_view kBasicExportProgressCaption = "排课条件导出进度";
inline constexpr std::string_view kTeacherTableTitle = "各班教师任课计划";
inline constexpr std::string_view kPeriodTableTitle = "各班各课程上下午周课时";
inline constexpr std::string_view kTooManyCourses =
    "课程数量大于了Excel 工作表的最大列数：256，将丢失一部分任课计划！";
inline constexpr std::string_view kBasicExportFilter = "Excel文件(*.xlsx)|*.xlsx";
// The last column a course may take (IT): at most 252 courses, columns C..IT.
inline constexpr int kLastCourseColumn = 254;

// The A1-style name of a 1-based column: 1 "A", 26 "Z", 27 "AA", 28 "AB"; empty below 1.
std::string columnName(int column);

// The class names of the class section in section order; nothing when there is no class section.
std::optional<std::vector<std::string>> exportableClasses(const document::ConditionDocument& doc);

struct BasicExport {
    spreadsheet::Workbook workbook; // one sheet, "Sheet1"
    // One kTooManyCourses for every plan line dropped for want of a column, in reading order.
    std::vector<std::string> messages;
    int lastClassRow = 2;     // R
    int lastCourseColumn = 2; // W
};

// The workbook for these classes, in this order. A class without a plan section gives only its
// name. Progress, when given, moves from 1 to 35 over the teachers and from 37 to 97 over the
// periods, class by class; opening and closing stay with the caller.
BasicExport buildBasicExport(const document::ConditionDocument& doc,
                             const std::vector<std::string>& classes,
                             common::Progress* progress = nullptr);

// The menu command over the session: the chooser of classes (no class section or nothing chosen:
// nothing happens), the save dialog (".xlsx" added when missing), the progress window from 0 to
// 100, the column-limit messages, then the workbook written. A failed write is said with the
// file's name. The written file, or nothing when cancelled or failed.
std::optional<std::filesystem::path> runBasicExport(shell::Session& session,
                                                    common::Progress& progress);

} // namespace tabwright::reports
