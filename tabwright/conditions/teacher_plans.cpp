/*
 * Builds the teacher plan window's data. teacherPlans parses the engine's teacher assignment list,
 * which is made of name blocks holding "|"-separated entries, and then reorders the result by the
 * teacher section. TeacherPlans keeps those plans together with one shown flag per teacher and a
 * cached row list; every change to a flag rebuilds the cache through rowsOf, so rows() always
 * matches m_shown. printBuffer lays the cached rows out as a table, and openTeacherPlans requires
 * the engine to initialise before any of this is built. teacherWeek works apart from the rest: it
 * reads an initialised engine to label each slot with a teacher's classes.
 */
#include "tabwright/conditions/teacher_plans.h"

#include "common/fields.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/shell/session.h"

#include <cmath>
#include <set>

namespace tabwright::conditions {

namespace {

// The suffix that marks a block's opening line; it is stripped to leave the teacher's name.
constexpr std::string_view kBegin = "_begin";

// A count field of the list ("6节", "0.5节", "0 节"); no digits count 0.
double countOf(std::string_view text) {
    // Any negative result from firstdecimal is clamped to 0, so a count can never pull a teacher's
    // sums below zero.
    const double value = common::firstdecimal(text);
    return value < 0 ? 0 : value;
}

// Fields 1 and 2 of the entry give the class text and the course, and fields 3 to 5 give the
// regular, early and evening counts in that order. The entry's other fields are not read.
TeacherAssignment assignmentOf(const std::string& entry) {
    using common::field;
    return {field(entry, '|', 1),
            field(entry, '|', 2),
            {countOf(field(entry, '|', 3)), countOf(field(entry, '|', 4)),
             countOf(field(entry, '|', 5))}};
}

// The three text cells come first, then the counts as decimalText renders them, in the same order
// as teacherPlanColumnTitles.
std::array<std::string, kTeacherPlanColumns>
countCells(std::string first, std::string second, std::string third, const PeriodCounts& counts) {
    return {std::move(first),
            std::move(second),
            std::move(third),
            common::decimalText(counts.regular),
            common::decimalText(counts.early),
            common::decimalText(counts.evening)};
}

// Assignment -1 makes summary() true. For example, one course taught in "A,B," and in "C" gives
// the cells "3个班" and "1门课".
TeacherPlanRow summaryRow(const std::vector<TeacherPlan>& teachers, int t) {
    const TeacherPlan& plan = teachers[static_cast<std::size_t>(t)];
    return {t, -1,
            countCells(plan.teacher, std::to_string(plan.classCount()) + "个班",
                       std::to_string(plan.courseCount()) + "门课", plan.totals())};
}

// The name cell stays empty, so a detail row reads as belonging to the summary row above it.
TeacherPlanRow detailRow(const std::vector<TeacherPlan>& teachers, int t, int a) {
    const TeacherAssignment& assignment =
        teachers[static_cast<std::size_t>(t)].assignments[static_cast<std::size_t>(a)];
    return {t, a, countCells({}, assignment.classText, assignment.course, assignment.periods)};
}

// Each teacher's summary row, followed by its detail rows when shown.
std::vector<TeacherPlanRow> rowsOf(const std::vector<TeacherPlan>& teachers,
                                   const std::vector<bool>& shown) {
    // shown is indexed without a bounds check, so it must hold at least one flag per teacher.
    std::vector<TeacherPlanRow> rows;
    for (int t = 0; t < static_cast<int>(teachers.size()); ++t) {
        rows.push_back(summaryRow(teachers, t));
        if (!shown[static_cast<std::size_t>(t)]) {
            continue;
        }
        const auto count =
            static_cast<int>(teachers[static_cast<std::size_t>(t)].assignments.size());
        for (int a = 0; a < count; ++a) {
            rows.push_back(detailRow(teachers, t, a));
        }
    }
    return rows;
}

} // namespace

// Built once on first use. Its order must match the cells that countCells produces.
const std::array<std::string_view, kTeacherPlanColumns>& teacherPlanColumnTitles() {
    static const std::array<std::string_view, kTeacherPlanColumns> titles = {
        "教师姓名", "任教班级", "任教课程", "上下午课时数", "早自习课时数", "晚自习课时数"};
    return titles;
}

int TeacherPlan::classCount() const {
    std::set<std::string> classes;
    for (const TeacherAssignment& assignment : assignments) {
        // A merged lesson's text is "A,B," and a plain class has no comma.
        for (const std::string& name : common::split(assignment.classText + ",", ',')) {
            if (!name.empty()) {
                classes.insert(name);
            }
        }
    }
    return static_cast<int>(classes.size());
}

// Duplicates collapse in the set, so two classes of 数学 and one of 语文 count as 2.
int TeacherPlan::courseCount() const {
    std::set<std::string> courses;
    for (const TeacherAssignment& assignment : assignments) {
        courses.insert(assignment.course);
    }
    return static_cast<int>(courses.size());
}

// Each total is rounded to four decimals. For example, 0.1 + 0.2 = 0.30000000000000004, times
// 10000 rounds to 3000, which gives 0.3.
PeriodCounts TeacherPlan::totals() const {
    PeriodCounts sum;
    for (const TeacherAssignment& assignment : assignments) {
        sum.regular += assignment.periods.regular;
        sum.early += assignment.periods.early;
        sum.evening += assignment.periods.evening;
    }
    // Sums of decimal fractions carry binary noise (0.1 + 0.2); no count has more than a few
    // decimals.
    for (double* total : {&sum.regular, &sum.early, &sum.evening}) {
        *total = std::round(*total * 10000) / 10000;
    }
    return sum;
}

std::vector<TeacherPlan> teacherPlans(const document::ConditionDocument& document) {
    // The list holds blocks of name + "_begin", entries (which always hold "|") and name + "_end";
    // names never hold "|".
    std::vector<TeacherPlan> plans;
    // A line without "|" opens a block when outside one and closes it when inside. Entries seen
    // outside any block are dropped, and plans.back() is only reached after a push.
    bool inBlock = false;
    for (const std::string& line : engine::teacherAssignmentList(document)) {
        if (line.find('|') != std::string::npos) {
            if (inBlock) {
                plans.back().assignments.push_back(assignmentOf(line));
            }
        } else if (!inBlock) {
            // "张三_begin" becomes "张三"; an opening line without the suffix is kept whole as the
            // name.
            const std::string_view text = line;
            const std::string name(
                text.ends_with(kBegin) ? text.substr(0, text.size() - kBegin.size()) : text);
            plans.push_back({name, {}});
            inBlock = true;
        } else {
            // The closing line's text is not checked: any line without "|" inside a block ends it.
            inBlock = false;
        }
    }
    // Every teacher of the teacher section, in its order, with or without assignments; a name
    // that only a plan line knows is no teacher of the school.
    std::vector<TeacherPlan> ordered;
    // The result follows the teacher section's order. Teachers with no plan block get an empty
    // plan, and blocks whose name is not in that section are dropped.
    for (const std::string& line :
         document.sectionLines(document::singletonSection(document::section::teacher))) {
        const std::string name = common::field(line, '|', 1);
        if (name.empty()) {
            continue;
        }
        const auto found = std::find_if(plans.begin(), plans.end(), [&](const TeacherPlan& plan) {
            return plan.teacher == name;
        });
        // The match is moved out because the parsed list is discarded after this loop.
        ordered.push_back(found != plans.end() ? std::move(*found) : TeacherPlan{name, {}});
    }
    return ordered;
}

// The member declaration order initialises m_teachers before m_shown sizes itself from it, and
// rebuildRows needs both.
TeacherPlans::TeacherPlans(const document::ConditionDocument& document)
    : m_teachers(teacherPlans(document)), m_shown(m_teachers.size(), false) {
    rebuildRows();
}

// An out-of-range index answers false rather than indexing past the flags.
bool TeacherPlans::detailsShown(int teacher) const {
    return teacher >= 0 && teacher < static_cast<int>(m_shown.size()) &&
           m_shown[static_cast<std::size_t>(teacher)];
}

// row indexes the rows shown now, so the same index can name a different row after a toggle.
bool TeacherPlans::click(int row) {
    if (row < 0 || row >= static_cast<int>(m_rows.size())) {
        return false;
    }
    const TeacherPlanRow& clicked = m_rows[static_cast<std::size_t>(row)];
    if (!clicked.summary()) {
        return false;
    }
    // With rows [teacher 0 summary, teacher 0 detail, teacher 1 summary], clicking row 2 toggles
    // teacher 1.
    const auto t = static_cast<std::size_t>(clicked.teacher);
    m_shown[t] = !m_shown[t];
    rebuildRows();
    return true;
}

void TeacherPlans::showAllDetails() {
    // assign also resizes, so the flags stay one per teacher.
    m_shown.assign(m_teachers.size(), true);
    rebuildRows();
}

void TeacherPlans::hideAllDetails() {
    m_shown.assign(m_teachers.size(), false);
    rebuildRows();
}

std::vector<TeacherPlanRow> TeacherPlans::allRows() const {
    // Uses its own all-true flags, leaving m_shown and the cached rows unchanged.
    return rowsOf(m_teachers, std::vector<bool>(m_teachers.size(), true));
}

void TeacherPlans::rebuildRows() { m_rows = rowsOf(m_teachers, m_shown); }

// Cells are addressed column first, then row, both 1-based. The header is row 1, so shown row r
// lands in row r + 2.
reports::ReportBuffer TeacherPlans::printBuffer() const {
    reports::ReportBuffer buffer = reports::ReportBuffer::ofKind(reports::ReportKind::Table);
    buffer.lines.emplace_back(kTeacherPlansReportTitle);
    for (int c = 0; c < kTeacherPlanColumns; ++c) {
        const auto column = static_cast<std::size_t>(c);
        buffer.appendCell(std::string(teacherPlanColumnTitles()[column]), c + 1, 1);
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            buffer.appendCell(m_rows[r].cells[column], c + 1, static_cast<int>(r) + 2);
        }
    }
    return buffer;
}

// The document is only read after a successful initialisation. An empty failure message falls back
// to the fixed text.
std::optional<TeacherPlans> openTeacherPlans(shell::Session& session) {
    const engine::InitResult init = session.initialiseEngine();
    if (!init.ok) {
        session.dialogs().message(common::MessageKind::Error,
                                  init.message.empty() ? std::string(kTeacherPlansUnavailable)
                                                       : init.message);
        return std::nullopt;
    }
    return TeacherPlans(session.document());
}

// Returns an empty map for an out-of-range teacher. Keys are (day, period), both counted from 1.
std::map<std::pair<int, int>, std::string> teacherWeek(const engine::Engine& engine, int t) {
    std::map<std::pair<int, int>, std::string> week;
    if (t < 0 || t >= static_cast<int>(engine.teacherloadtable.size())) {
        return week;
    }
    for (const engine::teacherrenke& a :
         engine.teacherloadtable[static_cast<std::size_t>(t)].assignments) {
        for (int d = 1; d <= engine.week.daycount; ++d) {
            for (int p = 1; p <= engine.week.periodcount(); ++p) {
                // A slot counts only when the class's cell exists and holds the assignment's
                // non-empty course as its first or second course.
                const engine::classsheetinfm* cell = engine.cell(a.classIndex, {d, p});
                if (!cell || a.course.empty() ||
                    (cell->course != a.course && cell->secondCourse != a.course)) {
                    continue;
                }
                std::string& text = week[{d, p}];
                // Each matching assignment appends its class name with "&&" between names. Two
                // assignments of the same class at one slot therefore show that name twice.
                text += (text.empty() ? "" : "&&") + a.className;
            }
        }
    }
    return week;
}

} // namespace tabwright::conditions
