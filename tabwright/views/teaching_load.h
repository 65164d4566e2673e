#pragma once

// "教师课时、教案份数统计": for every teacher, the lessons placed in the timetable within a time
// window and a set of classes, grouped in one of five ways, and the table printed as a plain
// report. Counting only reads the engine; the timetable is never touched.
//
// Periods are numbered through the whole day: early study first, then the regular periods, then
// evening study. A lesson counts 1, each half of a split cell 0.5, and only cells with a status
// count. A combined-class lesson counts once per group, under the partner class whose plan line
// names the teacher (the last such partner), else under the assignment's own class, and only when
// that class is chosen.

#include "common/position.h"
#include "tabwright/engine/engine.h"
#include "tabwright/reports/report_buffer.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {
class Session;
}

namespace tabwright::views {

inline constexpr std::string_view kTeachingLoadCaption = "教师课时、教案份数统计";
inline constexpr std::string_view kTeachingLoadReportTitle = "教师课时统计情况表";
inline constexpr std::string_view kTeachingLoadHint =
    "注：早晚自习数也包含在内，如：晚上第3节应该是：早自习数+正课节数+3";
// Said when the conditions do not initialise and give no reason of their own.
inline constexpr std::string_view kTeachingLoadUnavailable = "排课条件不完整，无法统计教师课时。";

inline constexpr std::string_view kNoClassChosen = "您好像忘了选择要统计的哪些班级哦 ^_^";
inline constexpr std::string_view kReversedWindow = "你设置的截止时间的小于起始时间哦 ^_^";
inline constexpr std::string_view kBeyondWeek = "你设置的时间大于了行课的时间 ^_^";
inline constexpr std::string_view kNoGrades =
    "你还没有在排课条件－》第3步班级特征中设置相应班级为哪些年级哦 ^_^";

// The grouping modes in the window's order.
enum class LoadMode {
    GradeAndCourse, // "按年级科目分类"
    Course,         // "按科目分类统计"
    Detail,         // "统计明细课时表"
    Totals,         // "仅统计总课时数"
    LessonPlans,    // "统计教案份数"
};
inline constexpr LoadMode kDefaultLoadMode = LoadMode::Course;

const std::array<LoadMode, 5>& loadModes();
std::string_view modeCaption(LoadMode mode);
// The mode of a caption; nothing for any other text.
std::optional<LoadMode> modeOfCaption(std::string_view caption);
// The header row of the mode's table.
std::vector<std::string> modeColumns(LoadMode mode);
// Whether the mode groups by class grade ("按年级科目分类", "统计教案份数").
bool groupsByGrade(LoadMode mode);

// kNoGrades when the mode groups by grade and no class has a grade above 0; nothing otherwise.
std::optional<std::string> gradeWarning(const engine::Engine& engine, LoadMode mode);

// "7年级"; empty for a negative grade.
std::string gradeText(int grade);

// The refusal of a day below 1 or a period outside 1..periodsPerDay (the window's fields cannot
// give them; the command line can).
std::string badTimeMessage(int periodsPerDay);

// The day lists' entries, "星期一" … "星期日".
const std::array<std::string_view, 7>& dayNames();

struct LoadRequest {
    std::vector<int> classes; // chosen classes, engine indices
    common::Position from{1, 1};
    common::Position to{1, 1};
    LoadMode mode = kDefaultLoadMode;
};

// What the window starts with: no class, Monday period 1 to the last day's last period, the
// default mode.
LoadRequest openingRequest(const engine::Engine& engine);

struct LoadTable {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;

    // The grid as shown: the header row, then the rows.
    std::vector<std::vector<std::string>> grid() const;
    friend bool operator==(const LoadTable&, const LoadTable&) = default;
};

struct LoadOutcome {
    bool ok = false;
    std::string message; // why nothing was counted
    LoadTable table;
};

// Checks the request (no class, a bad day or period, a reversed window, a day beyond the week, a
// grade mode without grades, in that order) and counts.
LoadOutcome countTeachingLoad(const engine::Engine& engine, const LoadRequest& request);

// The plain-table report of a grid: line 0 the title, then one line per cell, column by column,
// columns and rows counted from 1 (the header row is row 1).
reports::ReportBuffer teachingLoadReport(const std::vector<std::vector<std::string>>& grid);

// Opening the window: initialises the engine from the session's conditions; when that fails its
// message (or kTeachingLoadUnavailable) is shown as an error and false returned.
bool initialiseForTeachingLoad(shell::Session& session);

} // namespace tabwright::views
