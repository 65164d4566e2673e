/*
 * Counts each teacher's lessons in the chosen classes inside a day-and-period window and lays them
 * out as table rows whose key depends on the mode. refusal validates the request before anything
 * is counted. countedLessons decides which class each assignment is counted under, folding
 * combined classes into one. countInWindow splits the window into days, and addDay splits each day
 * into early, regular and evening counts. teachingLoadReport turns the finished grid into report
 * cells, column by column.
 */
#include "tabwright/views/teaching_load.h"

#include "common/fields.h"
#include "tabwright/shell/session.h"

#include <algorithm>
#include <set>
#include <utility>

namespace tabwright::views {

using engine::Engine;

namespace {

// kModes lists the modes in caption order, and modeOfCaption searches it.
constexpr std::array<LoadMode, 5> kModes = {LoadMode::GradeAndCourse, LoadMode::Course,
                                            LoadMode::Detail, LoadMode::Totals,
                                            LoadMode::LessonPlans};
// modeCaption indexes this array by the LoadMode value, so its order must follow the enum's
// numeric values.
constexpr std::array<std::string_view, 5> kCaptions = {
    "按年级科目分类", "按科目分类统计", "统计明细课时表", "仅统计总课时数", "统计教案份数"};

// Doubles, since countLessons results are summed as fractional lesson counts and printed with
// decimalText.
struct Counts {
    double early = 0;
    double regular = 0;
    double evening = 0;
};

// One result row of a teacher: its key (the grade, the class or nothing, and the course) and
// what was counted for it.
struct Row {
    int grade = -1;
    std::string className;
    std::string course;
    Counts counts;
};

// A teacher is named either as the line's main teacher or in its teacher group.
bool namesTeacher(const engine::classplaninfm& line, int teacher) {
    return line.teacherIndex == teacher ||
           std::find(line.teacherGroup.begin(), line.teacherGroup.end(), teacher) !=
               line.teacherGroup.end();
}

// The lessons of the course in the class on one day, periods first..last, by part of the day.
void addDay(const Engine& engine, int c, const std::string& course, int day, int first, int last,
            Counts& counts) {
    const engine::weekstructure& week = engine.week;
    // Each part's bounds are clamped to the requested first..last, so only periods inside both the
    // window and the part are counted.
    auto span = [&](int low, int high) {
        return engine.countLessons(c, course, day, day, std::max(first, low), std::min(last, high));
    };
    // Regular lessons are all morning and afternoon periods together; early and evening each get
    // their own column.
    counts.early += span(1, week.earlycount);
    counts.regular += span(week.firstMorning(), week.lastAfternoon());
    counts.evening += span(week.firstEvening(), week.periodcount());
}

Counts countInWindow(const Engine& engine, int c, const std::string& course,
                     const LoadRequest& request) {
    Counts counts;
    const int periods = engine.week.periodcount();
    const auto [fromDay, fromPeriod] = request.from;
    const auto [toDay, toPeriod] = request.to;
    // A one-day window counts just fromPeriod..toPeriod of that day.
    if (fromDay == toDay) {
        addDay(engine, c, course, fromDay, fromPeriod, toPeriod, counts);
        return counts;
    }
    // A longer window counts from fromPeriod to the end of the first day, then whole middle days,
    // then 1..toPeriod of the last day. From (2,5) to (4,3) gives day 2 periods 5..P, day 3 all
    // periods, and day 4 periods 1..3.
    addDay(engine, c, course, fromDay, fromPeriod, periods, counts);
    for (int day = fromDay + 1; day < toDay; ++day) {
        addDay(engine, c, course, day, 1, periods, counts);
    }
    addDay(engine, c, course, toDay, 1, toPeriod, counts);
    return counts;
}

// The (class, course) pairs a teacher's lessons are counted under, in assignment order.
std::vector<std::pair<int, std::string>> countedLessons(const Engine& engine,
                                                        const engine::teacherrenkeinfm& load,
                                                        const std::vector<bool>& chosen) {
    std::vector<std::pair<int, std::string>> lessons;
    // The classes of combined groups already met, per course.
    std::set<std::pair<int, std::string>> met;
    const int classes = static_cast<int>(engine.classtable.size());
    for (const engine::teacherrenke& a : load.assignments) {
        // Assignments with an out-of-range class or no course are dropped before any plan line is
        // looked up.
        if (a.classIndex < 0 || a.classIndex >= classes || a.course.empty()) {
            continue;
        }
        const engine::classplaninfm* line = engine.planLineOf(a.classIndex, a.lineIndex);
        int counted = a.classIndex;
        // For a combined line, the first assignment met represents the whole group. Its own class
        // and every resolvable partner class are marked met for this course, so the teacher's
        // later assignments of that course in any of them are skipped and the group is counted
        // once.
        if (line && !line->mergedClasses.empty()) {
            if (met.contains({a.classIndex, a.course})) {
                continue;
            }
            met.insert({a.classIndex, a.course});
            for (const std::string& partner : line->mergedClasses) {
                const int p = engine.classIndex(partner);
                if (p < 0) {
                    continue;
                }
                met.insert({p, a.course});
                const engine::classplaninfm* partnerLine =
                    engine.planLineOf(p, engine.planLine(p, a.course));
                // The group is counted under the last partner whose own plan line names this
                // teacher. If there is none, it is counted under the assignment's class.
                if (partnerLine && namesTeacher(*partnerLine, load.teacherIndex)) {
                    counted = p;
                }
            }
        }
        // The choice of classes is applied to the counted class, not the assignment's, so a group
        // is included or left out as a whole.
        if (chosen[static_cast<std::size_t>(counted)]) {
            lessons.emplace_back(counted, a.course);
        }
    }
    return lessons;
}

bool sameKey(LoadMode mode, const Row& row, int grade, const std::string& className,
             const std::string& course) {
    switch (mode) {
    case LoadMode::GradeAndCourse:
    case LoadMode::LessonPlans:
        // Lesson plans share the grade-and-course key, so classes of one grade and course merge
        // into a single row.
        return row.grade == grade && row.course == course;
    case LoadMode::Course:
        return row.course == course;
    case LoadMode::Detail:
        return row.className == className && row.course == course;
    case LoadMode::Totals:
        // Totals matches any row, so all of a teacher's lessons fold into one row.
        return true;
    }
    return false;
}

std::vector<std::string> rowCells(LoadMode mode, const std::string& teacher, const Row& row) {
    using common::decimalText;
    const Counts& n = row.counts;
    switch (mode) {
    case LoadMode::GradeAndCourse:
        return {teacher,
                gradeText(row.grade),
                row.course,
                decimalText(n.early),
                decimalText(n.regular),
                decimalText(n.evening)};
    case LoadMode::Course:
        return {teacher, row.course, decimalText(n.early), decimalText(n.regular),
                decimalText(n.evening)};
    case LoadMode::Detail:
        return {teacher,
                row.className,
                row.course,
                decimalText(n.early),
                decimalText(n.regular),
                decimalText(n.evening)};
    case LoadMode::Totals:
        return {teacher, decimalText(n.early), decimalText(n.regular), decimalText(n.evening)};
    case LoadMode::LessonPlans:
        // Lesson plans show only the regular count, which countTeachingLoad fills with a maximum
        // rather than a sum.
        return {teacher, gradeText(row.grade), row.course, decimalText(n.regular)};
    }
    return {};
}

std::optional<std::string> refusal(const Engine& engine, const LoadRequest& request) {
    // Checks run in order: no classes, out-of-range day or period, reversed window, beyond the
    // week's days, then the grade warning. Only the first failure is reported.
    if (request.classes.empty()) {
        return std::string(kNoClassChosen);
    }
    const int periods = engine.week.periodcount();
    for (const common::Position& point : {request.from, request.to}) {
        // Periods are checked against the whole day, early and evening included. Days above the
        // week's count are reported separately below.
        if (point.day < 1 || point.period < 1 || point.period > periods) {
            return badTimeMessage(periods);
        }
    }
    if (request.to.day < request.from.day ||
        (request.to.day == request.from.day && request.to.period < request.from.period)) {
        return std::string(kReversedWindow);
    }
    if (request.from.day > engine.week.daycount || request.to.day > engine.week.daycount) {
        return std::string(kBeyondWeek);
    }
    return gradeWarning(engine, request.mode);
}

} // namespace

const std::array<LoadMode, 5>& loadModes() { return kModes; }

std::string_view modeCaption(LoadMode mode) { return kCaptions[static_cast<std::size_t>(mode)]; }

std::optional<LoadMode> modeOfCaption(std::string_view caption) {
    for (LoadMode mode : kModes) {
        if (modeCaption(mode) == caption) {
            return mode;
        }
    }
    return std::nullopt;
}

std::vector<std::string> modeColumns(LoadMode mode) {
    switch (mode) {
    case LoadMode::GradeAndCourse:
        return {"教师姓名", "任教年级", "科目", "早自习课时", "正课课时", "晚自习课时"};
    case LoadMode::Course:
        return {"教师姓名", "科目", "早自习课时", "正课课时", "晚自习课时"};
    case LoadMode::Detail:
        return {"教师姓名", "任教班级", "科目", "早自习课时", "正课课时", "晚自习课时"};
    case LoadMode::Totals:
        return {"教师姓名", "早自习课时", "正课课时", "晚自习课时"};
    case LoadMode::LessonPlans:
        return {"教师姓名", "任教年级", "科目", "教案份数"};
    }
    return {};
}

bool groupsByGrade(LoadMode mode) {
    return mode == LoadMode::GradeAndCourse || mode == LoadMode::LessonPlans;
}

std::optional<std::string> gradeWarning(const Engine& engine, LoadMode mode) {
    // Only grade-grouped modes need grades, and one class with a grade above 0 is enough to
    // proceed.
    if (!groupsByGrade(mode) ||
        std::any_of(engine.classtable.begin(), engine.classtable.end(),
                    [](const engine::classinfm& c) { return c.grade > 0; })) {
        return std::nullopt;
    }
    return std::string(kNoGrades);
}

std::string gradeText(int grade) {
    // Negative grades, such as a row with no key, print empty; 0 still prints as "0年级".
    return grade < 0 ? std::string() : std::to_string(grade) + "年级";
}

std::string badTimeMessage(int periodsPerDay) {
    return "你设置的时间不对哦，星期应为星期一到星期日，节次应为第1到第" +
           std::to_string(periodsPerDay) + "节（包括早晚自习） ^_^";
}

const std::array<std::string_view, 7>& dayNames() {
    static constexpr std::array<std::string_view, 7> names = {
        "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    return names;
}

LoadRequest openingRequest(const Engine& engine) {
    LoadRequest request;
    request.from = {1, 1};
    // The opening window spans the whole week, from the first period of Monday to the last period
    // of the last day.
    request.to = {engine.week.daycount, engine.week.periodcount()};
    return request;
}

std::vector<std::vector<std::string>> LoadTable::grid() const {
    // The column captions form the first row, followed by the data rows.
    std::vector<std::vector<std::string>> grid{columns};
    grid.insert(grid.end(), rows.begin(), rows.end());
    return grid;
}

LoadOutcome countTeachingLoad(const Engine& engine, const LoadRequest& request) {
    LoadOutcome outcome;
    if (const std::optional<std::string> refused = refusal(engine, request)) {
        outcome.message = *refused;
        return outcome;
    }
    outcome.ok = true;
    outcome.table.columns = modeColumns(request.mode);
    // Out-of-range class indices in the request are ignored rather than refused.
    std::vector<bool> chosen(engine.classtable.size(), false);
    for (int c : request.classes) {
        if (c >= 0 && c < static_cast<int>(chosen.size())) {
            chosen[static_cast<std::size_t>(c)] = true;
        }
    }
    for (const engine::teacherrenkeinfm& load : engine.teacherloadtable) {
        std::vector<Row> rows;
        // Totals seeds one empty row, so every teacher appears even with nothing counted. In other
        // modes a teacher with no counted lessons gets no row.
        if (request.mode == LoadMode::Totals) {
            rows.emplace_back();
        }
        for (const auto& [c, course] : countedLessons(engine, load, chosen)) {
            const int grade = engine.classtable[static_cast<std::size_t>(c)].grade;
            const std::string& className = engine.classtable[static_cast<std::size_t>(c)].name;
            auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) {
                return sameKey(request.mode, r, grade, className, course);
            });
            if (row == rows.end()) {
                // Rows keep the order their keys are first met in the assignments.
                rows.push_back({grade, className, course, {}});
                row = rows.end() - 1;
            }
            const Counts counts = countInWindow(engine, c, course, request);
            if (request.mode == LoadMode::LessonPlans) {
                // Lesson plans keep the largest regular count among classes sharing a grade and
                // course. Classes with 5 and 6 regular lessons give 6, not 11.
                row->counts.regular = std::max(row->counts.regular, counts.regular);
            } else {
                row->counts.early += counts.early;
                row->counts.regular += counts.regular;
                row->counts.evening += counts.evening;
            }
        }
        for (const Row& row : rows) {
            outcome.table.rows.push_back(rowCells(request.mode, load.name, row));
        }
    }
    return outcome;
}

reports::ReportBuffer teachingLoadReport(const std::vector<std::vector<std::string>>& grid) {
    reports::ReportBuffer buffer = reports::ReportBuffer::ofKind(reports::ReportKind::Table);
    buffer.lines.emplace_back(kTeachingLoadReportTitle);
    std::size_t columns = 0;
    for (const auto& row : grid) {
        columns = std::max(columns, row.size());
    }
    // The grid is written column by column with 1-based column and row numbers. Rows shorter than
    // the widest are padded with empty cells.
    for (std::size_t c = 0; c < columns; ++c) {
        for (std::size_t r = 0; r < grid.size(); ++r) {
            const std::string text = c < grid[r].size() ? grid[r][c] : std::string();
            buffer.appendCell(text, static_cast<int>(c) + 1, static_cast<int>(r) + 1);
        }
    }
    return buffer;
}

bool initialiseForTeachingLoad(shell::Session& session) {
    const engine::InitResult init = session.initialiseEngine();
    if (!init.ok) {
        // Shows the fixed unavailability message when initialisation fails without giving its own
        // reason.
        session.dialogs().message(common::MessageKind::Error,
                                  init.message.empty() ? std::string(kTeachingLoadUnavailable)
                                                       : init.message);
        return false;
    }
    return true;
}

} // namespace tabwright::views
