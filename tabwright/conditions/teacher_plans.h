#pragma once

// The window "查看全校教师任课计划": every teacher's assignments as the class plans give them (as
// teacher or as a member of a line's teacher group), one summary row per teacher (classes, courses
// and the sums of the three period counts) above one detail row per assignment, each teacher's
// details shown or hidden, and the print list "教师任课情况".

#include "tabwright/document/condition_document.h"
#include "tabwright/engine/engine.h"
#include "tabwright/reports/report_buffer.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {
class Session;
}

namespace tabwright::conditions {

inline constexpr int kTeacherPlanColumns = 6;
inline constexpr std::string_view kTeacherPlansCaption = "查看全校教师任课计划";
inline constexpr std::string_view kTeacherPlansReportTitle = "教师任课情况";
// Said when the conditions do not initialise and initialisation gives no reason of its own (a
// damaged teaching plan section).
inline constexpr std::string_view kTeacherPlansUnavailable =
    "排课条件不完整，无法查看教师任课计划。";

// "教师姓名", "任教班级", "任教课程", "上下午课时数", "早自习课时数", "晚自习课时数".
const std::array<std::string_view, kTeacherPlanColumns>& teacherPlanColumnTitles();

struct PeriodCounts {
    double regular = 0; // morning and afternoon periods a week
    double early = 0;   // early self-study
    double evening = 0; // evening self-study

    friend bool operator==(const PeriodCounts&, const PeriodCounts&) = default;
};

// One plan line the teacher teaches.
struct TeacherAssignment {
    // The class, or for a merged lesson the class and its merged classes as "A,B,".
    std::string classText;
    std::string course;
    // The line's counts as numbers; a field without digits counts 0.
    PeriodCounts periods;

    friend bool operator==(const TeacherAssignment&, const TeacherAssignment&) = default;
};

struct TeacherPlan {
    std::string teacher;
    std::vector<TeacherAssignment> assignments;

    // Distinct class names over the assignments, the merged classes of a line included.
    int classCount() const;
    // Distinct course names over the assignments.
    int courseCount() const;
    // The sums of the assignments' counts. The grid writes counts as decimals without trailing
    // zeros (common::decimalText).
    PeriodCounts totals() const;
};

// The teachers in the order of their first plan line (classes in the class section's order, each
// class's plan in line order), each with its assignments in that order. A plan line without a
// teacher is nobody's assignment.
std::vector<TeacherPlan> teacherPlans(const document::ConditionDocument& document);

struct TeacherPlanRow {
    int teacher = 0;     // index into TeacherPlans::teachers()
    int assignment = -1; // index into the teacher's assignments; -1 for the summary row
    std::array<std::string, kTeacherPlanColumns> cells;

    bool summary() const { return assignment < 0; }
    friend bool operator==(const TeacherPlanRow&, const TeacherPlanRow&) = default;
};

class TeacherPlans {
public:
    // Every teacher with its details hidden.
    explicit TeacherPlans(const document::ConditionDocument& document);

    const std::vector<TeacherPlan>& teachers() const { return m_teachers; }
    bool detailsShown(int teacher) const;

    // The rows the grid shows: each teacher's summary row, followed by its detail rows when they
    // are shown.
    const std::vector<TeacherPlanRow>& rows() const { return m_rows; }
    // A click on a shown row: a summary row shows or hides its teacher's details; true when it
    // did. A detail row or a row outside the grid changes nothing.
    bool click(int row);
    // "显示教师任课明细表" and "隐藏教师任课明细表".
    void showAllDetails();
    void hideAllDetails();

    // Every summary and detail row, whatever is shown.
    std::vector<TeacherPlanRow> allRows() const;

    // The print list of the rows shown: a plain table titled "教师任课情况", column by column the
    // header cell (row 1) and the shown rows below it.
    reports::ReportBuffer printBuffer() const;

private:
    void rebuildRows();

    std::vector<TeacherPlan> m_teachers;
    std::vector<bool> m_shown;
    std::vector<TeacherPlanRow> m_rows;
};

// Opening the window: the engine is initialised from the session's conditions first; when that
// fails, its failure message (or kTeacherPlansUnavailable when it gives none) is shown through the
// session's dialogs as an error and nothing is opened.
std::optional<TeacherPlans> openTeacherPlans(shell::Session& session);

// The floating teacher timetable ("教师任课表"): at each position the classes the teacher teaches
// there, "&&" between two or more (a clash, or a merged lesson).
std::map<std::pair<int, int>, std::string> teacherWeek(const engine::Engine& engine, int t);

} // namespace tabwright::conditions
