/*
 * Decides whether line l of class c's teaching plan may take week position p, one rule per method.
 * The constructor builds per-index tables from the engine and the condition document: class,
 * course, venue and teacher limits, exclusive periods and sorted merged-class indices. Those
 * tables follow the engine's table order at construction. Each rule reads the week's cells through
 * the engine, returns false to refuse, and many put a user-facing text in message. Two rules leave
 * state behind: teacherConflicts sets m_movable and positionLimits adds to the line's score, so
 * the order in which the chains call them matters.
 */
#include "tabwright/engine/rules/placement_rules.h"

#include "common/fields.h"
#include "tabwright/document/name_check.h"
#include "tabwright/document/sections/values.h"

#include <algorithm>
#include <cmath>

namespace tabwright::engine {

using common::decimalText;
using common::Position;
using namespace tabwright::document;

namespace {

// The items of limit lines: kind ":" position "|".
std::vector<std::pair<std::string, std::string>> limitItems(const std::vector<std::string>& lines) {
    // Splits each line at '|' and each item at its last colon into (kind, position). Items with no
    // colon are dropped, and an item such as "a:b:c" gives kind "a:b" and position "c".
    std::vector<std::pair<std::string, std::string>> items;
    for (const std::string& line : lines) {
        for (const std::string& item : common::split(line, '|')) {
            const std::size_t colon = item.rfind(':');
            if (colon != std::string::npos) {
                items.emplace_back(item.substr(0, colon), item.substr(colon + 1));
            }
        }
    }
    return items;
}

// Counts UTF-8 characters by skipping continuation bytes (top bits 10), so two three-byte
// characters give 2, not 6.
std::size_t characters(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// Keeps the positions whose kind is values::forbidden; all other kinds are ignored.
std::unordered_set<std::string> forbiddenItems(const std::vector<std::string>& lines) {
    std::unordered_set<std::string> items;
    for (const auto& [kind, position] : limitItems(lines)) {
        if (kind == values::forbidden) {
            items.insert(position);
        }
    }
    return items;
}

} // namespace

// The display name of each rule; None, and any value outside the listed cases, gives an empty
// name.
std::string_view ruleName(Rule rule) {
    switch (rule) {
    case Rule::None:
        return "";
    case Rule::VenueCapacity:
        return "场地容量";
    case Rule::TeacherConflicts:
        return "教师冲突";
    case Rule::WeeklyCount:
        return "周课时已满";
    case Rule::TeacherDayMaxima:
        return "教师每天课时上限";
    case Rule::MorningAfternoonQuota:
        return "上午课时数";
    case Rule::SameDayGradesAndSubjects:
        return "跨年级或不同学科同天";
    case Rule::PositionLimits:
        return "排课限制";
    case Rule::SpacingDays:
        return "间隔天数";
    case Rule::UnwantedPeriods:
        return "教师都不愿意上的节次";
    case Rule::NoonAdjacency:
        return "上下午末首节连排";
    case Rule::ConcentratedDays:
        return "教师周课时分布";
    case Rule::MorningOrAfternoonOnly:
        return "教师上下午课程分布";
    case Rule::HourAllocation:
        return "课时分配";
    case Rule::BlockShape:
        return "连课类型";
    case Rule::ClassBlocked:
        return "班级不排";
    case Rule::SelfStudyQuota:
        return "自习课时已满";
    }
    return "";
}

// Maps each position to its kinds in the order they appear. A position listed twice keeps both
// entries, and kinds other than the three known ones are dropped.
PlacementRules::Limits PlacementRules::limitsOf(const std::vector<std::string>& lines) {
    Limits limits;
    for (const auto& [kind, position] : limitItems(lines)) {
        if (kind == values::forbidden) {
            limits[position].push_back(LimitKind::Forbidden);
        } else if (kind == values::ratherNot) {
            limits[position].push_back(LimitKind::RatherNot);
        } else if (kind == values::bestPosition) {
            limits[position].push_back(LimitKind::Best);
        }
    }
    return limits;
}

// Each vector built here is indexed like the engine table it walks (class, course, venue, teacher,
// plan), so indices passed to the checks must come from the same engine. In the name-keyed maps,
// try_emplace keeps the first of two courses or teachers with the same name.
PlacementRules::PlacementRules(Engine& engine, const ConditionDocument& document)
    : m_engine(engine) {
    for (const classinfm& c : engine.classtable) {
        m_classForbidden.push_back(
            forbiddenItems(document.sectionLines(entitySection(prefix::classLimit, c.name))));
    }
    for (const courseinfm& course : engine.coursetable) {
        m_courseLimits.push_back(limitsOf(course.limits));
        m_courseForbidden.try_emplace(course.name, forbiddenItems(course.limits));
    }
    for (const groundinfm& venue : engine.groundtable) {
        m_venueLimits.push_back(limitsOf(venue.limits));
    }
    for (const teacherinfm& teacher : engine.teachertable) {
        m_teacherLimits.push_back(limitsOf(teacher.limits));
        m_teacherForbidden.try_emplace(teacher.name, forbiddenItems(teacher.limits));
        std::unordered_set<std::string> periods;
        // Exclusive positions are whole position texts separated by commas; empty pieces are
        // skipped.
        for (const std::string& position : common::split(teacher.exclusivePeriods + ",", ',')) {
            if (!position.empty()) {
                periods.insert(position);
            }
        }
        m_exclusivePeriods.push_back(std::move(periods));
    }
    for (std::size_t t = 0; t < engine.teacherloadtable.size(); ++t) {
        // Indexed by position in teacherloadtable.
        m_teacherLessons.push_back(distinctLessons(engine, static_cast<int>(t)));
    }
    for (const tclassplan& plan : engine.classplantable) {
        std::vector<std::vector<int>> lines;
        for (const classplaninfm& line : plan.lines) {
            std::vector<int> merged;
            for (const std::string& name : line.mergedClasses) {
                merged.push_back(engine.classIndex(name));
            }
            // Sorted so that mergedWith can binary-search it.
            std::sort(merged.begin(), merged.end());
            lines.push_back(std::move(merged));
        }
        m_mergedClasses.push_back(std::move(lines));
    }
}

// Inside the table built at construction it binary-searches the sorted indices. For a (c, l)
// outside that table it compares class names on the engine's plan line instead, and a null line or
// a negative other gives false.
bool PlacementRules::mergedWith(int c, int l, int other) const {
    if (c < 0 || l < 0 || static_cast<std::size_t>(c) >= m_mergedClasses.size() ||
        static_cast<std::size_t>(l) >= m_mergedClasses[static_cast<std::size_t>(c)].size()) {
        const classplaninfm* plan = m_engine.planLineOf(c, l);
        return plan && other >= 0 &&
               std::find(plan->mergedClasses.begin(), plan->mergedClasses.end(),
                         m_engine.classtable[static_cast<std::size_t>(other)].name) !=
                   plan->mergedClasses.end();
    }
    const std::vector<int>& merged =
        m_mergedClasses[static_cast<std::size_t>(c)][static_cast<std::size_t>(l)];
    return std::binary_search(merged.begin(), merged.end(), other);
}

classplaninfm* PlacementRules::line(int c, int l) {
    return const_cast<classplaninfm*>(m_engine.planLineOf(c, l));
}

const std::string& PlacementRules::className(int c) const {
    return m_engine.classtable[static_cast<std::size_t>(c)].name;
}

// A cell holds a course when it is occupied and the course is either its first or its second
// course.
bool PlacementRules::holdsCourse(const classsheetinfm& cell, std::string_view course) const {
    return cell.occupied() && (cell.course == course || cell.secondCourse == course);
}

// The line's own teacher comes first, then the group members. Negative indices are skipped but
// duplicates are kept, so a teacher listed in both places is checked twice.
std::vector<int> PlacementRules::teachersOf(const classplaninfm& plan) const {
    std::vector<int> teachers;
    if (plan.teacherIndex >= 0) {
        teachers.push_back(plan.teacherIndex);
    }
    for (int member : plan.teacherGroup) {
        if (member >= 0) {
            teachers.push_back(member);
        }
    }
    return teachers;
}

// ---- 1. Venue capacity ----------------------------------------------------------------------

bool PlacementRules::venueCapacity(int c, int l, Position p, std::string& message) {
    const classplaninfm* plan = line(c, l);
    // No venue, or a negative capacity, means no limit.
    if (!plan || plan->venueIndex < 0) {
        return true;
    }
    const groundinfm& venue = m_engine.groundtable[static_cast<std::size_t>(plan->venueIndex)];
    if (venue.capacity < 0) {
        return true;
    }
    // Counts classes, each once and class c included, whose cell at p uses the venue as first or
    // second venue. With capacity 2 and two classes already there, the count 2 reaches the
    // capacity and p is refused.
    int count = 0;
    for (std::size_t k = 0; k < m_engine.timetable.size(); ++k) {
        const classsheetinfm* cell = m_engine.weekCell(static_cast<int>(k), p);
        if (cell && cell->occupied() &&
            (cell->venue == venue.name ||
             (cell->venue != venue.name && cell->secondVenue == venue.name))) {
            ++count;
        }
    }
    if (count >= venue.capacity) {
        message = "“" + venue.name + "”在" + m_engine.week.slotName(p) + "课已有" +
                  std::to_string(count) + "个班安排了课程！";
        return false;
    }
    return true;
}

// ---- 2. Teacher conflicts -------------------------------------------------------------------

bool PlacementRules::teacherConflicts(int c, int l, Position p, std::string& message) {
    // Reset first, so a movable lesson is reported only by a refusal from part d of this call.
    m_movable = {};
    const classplaninfm* plan = line(c, l);
    if (!plan) {
        return true;
    }
    const weekstructure& week = m_engine.week;
    const std::string& self = className(c);

    // a. Exclusive courses may not share a day.
    if (week.isRegular(p.period) && plan->courseIndex >= 0) {
        const std::string& exclusive =
            m_engine.coursetable[static_cast<std::size_t>(plan->courseIndex)].exclusiveCourses;
        // An exclusive-course text of one character or fewer is ignored. Otherwise each
        // comma-separated name is looked for in class c's other regular periods of the same day.
        if (characters(exclusive) > 1) {
            for (const std::string& other : common::split(exclusive + ",", ',')) {
                if (other.empty()) {
                    continue;
                }
                for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
                    const classsheetinfm* cell = m_engine.weekCell(c, {p.day, q});
                    if (q != p.period && cell && holdsCourse(*cell, other)) {
                        message = "课程[" + plan->course + "]与[" + other +
                                  "]设置为了互斥课程，该天已安排了[" + other + "]故不能再安排[" +
                                  plan->course + "]。" +
                                  "若一定要安排该课程，请进入排课条件－》第2步 "
                                  "课程特征，取消该课程的互斥课程设置";
                        return false;
                    }
                }
            }
        }
    }

    // b. Student groups sharing students.
    if (plan->studentGroupIndex >= 0) {
        const StudentZhu_HC& group =
            m_engine.studentzhutable[static_cast<std::size_t>(plan->studentGroupIndex)];
        for (std::size_t k = 0; k < m_engine.timetable.size(); ++k) {
            if (static_cast<int>(k) == c) {
                continue;
            }
            const classsheetinfm* cell = m_engine.weekCell(static_cast<int>(k), p);
            if (cell && cell->occupied() && !cell->studentGroup.empty() &&
                std::find(group.conflicts.begin(), group.conflicts.end(), cell->studentGroup) !=
                    group.conflicts.end()) {
                message = "与 " + group.name + " 相斥的学生组：“" + cell->studentGroup + "”已在" +
                          week.slotName(p) + "课" + className(static_cast<int>(k)) + "”排设“" +
                          cell->course + "”课程";
                return false;
            }
        }
    }

    const std::vector<int> teachers = teachersOf(*plan);
    // The whole position text, matched exactly against each teacher's exclusive positions.
    const std::string position = common::positionText(p);

    // c. Exclusive teachers at the teacher's exclusive positions (whole position texts).
    for (int t : teachers) {
        const teacherinfm& teacher = m_engine.teachertable[static_cast<std::size_t>(t)];
        if (!m_exclusivePeriods[static_cast<std::size_t>(t)].contains(position)) {
            continue;
        }
        for (const std::string& name : teacher.exclusiveTeachers) {
            const int other = m_engine.teacherIndex(name);
            if (other < 0) {
                continue;
            }
            // Every class, c included, is scanned for the excluded teacher's lessons at p.
            for (const teacherrenke& a :
                 m_engine.teacherloadtable[static_cast<std::size_t>(other)].assignments) {
                const classsheetinfm* cell = m_engine.weekCell(a.classIndex, p);
                if (cell && holdsCourse(*cell, a.course)) {
                    message = "互斥教师：“" + name + "”教师已在" + week.slotName(p) + "课" +
                              document::classPhrase(a.className) + "”任教“" + a.course + "”课程";
                    return false;
                }
            }
        }
    }

    // d. The teacher is busy in another class. A merged class is the same lesson only for this
    // course: the teacher's other lessons there still count.
    for (int t : teachers) {
        const teacherinfm& teacher = m_engine.teachertable[static_cast<std::size_t>(t)];
        for (const teacherrenke& a :
             m_engine.teacherloadtable[static_cast<std::size_t>(t)].assignments) {
            // The teacher's lessons in class c itself are not checked here.
            if (a.classIndex == c) {
                continue;
            }
            const classsheetinfm* cell = m_engine.weekCell(a.classIndex, p);
            if (!cell || !holdsCourse(*cell, a.course)) {
                continue;
            }
            // Only the same course in a class merged with this line counts as the same lesson.
            const bool merged = a.course == plan->course && mergedWith(c, l, a.classIndex);
            if (merged) {
                continue;
            }
            message = "“" + teacher.name + "”教师已在" + week.slotName(p) +
                      document::classPhrase(a.className) + "任教“" + a.course + "”课程!";
            const classplaninfm* conflicting = m_engine.planLineOf(a.classIndex, a.lineIndex);
            // The blocking lesson is reported as movable only when its cell is not split, its line
            // has no merged classes and this line has exactly one teacher.
            if (!cell->isSplit() && conflicting && conflicting->mergedClasses.empty() &&
                teachers.size() == 1) {
                m_movable = {true, a.classIndex, a.lineIndex};
            }
            return false;
        }
    }
    (void)self;
    return true;
}

// ---- 3. Weekly count ------------------------------------------------------------------------

bool PlacementRules::weeklyCount(int c, int l, Position, std::string& message) {
    // The position is unused: the count covers the whole week's regular periods.
    const classplaninfm* plan = line(c, l);
    if (!plan) {
        return true;
    }
    const weekstructure& week = m_engine.week;
    std::string reached;
    // With a half period the weekly need is weekly + 0.5. For weekly 3, three placed lessons leave
    // 0.5 and pass, while 3.5 placed refuses.
    if (plan->hasHalf) {
        const double lessons = m_engine.countLessons(c, plan->course, 1, week.daycount,
                                                     week.firstMorning(), week.lastAfternoon());
        if (plan->weekly + 0.5 - lessons > 0) {
            return true;
        }
        reached = decimalText(plan->weekly + 0.5);
    } else {
        // Otherwise cells whose first course matches are counted; weekly 4 with 4 such cells
        // refuses and reports 4.
        int count = 0;
        for (int d = 1; d <= week.daycount; ++d) {
            for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
                const classsheetinfm* cell = m_engine.weekCell(c, {d, q});
                count += cell && cell->occupied() && cell->course == plan->course ? 1 : 0;
            }
        }
        if (count < plan->weekly) {
            return true;
        }
        reached = std::to_string(count);
    }
    message = "“" + document::classPhrase(className(c)) + "：" + plan->course +
              "”课程本周课时数已达到教学计划的" + reached + "节！";
    return false;
}

// ---- 5. Morning and afternoon quota ---------------------------------------------------------

bool PlacementRules::morningAfternoonQuota(int c, int l, Position p, std::string& message) {
    const classplaninfm* plan = line(c, l);
    if (!plan) {
        return true;
    }
    const weekstructure& week = m_engine.week;
    const bool morning = week.isMorning(p.period);
    const bool afternoon = week.isAfternoon(p.period);
    const int m = plan->morningCount;
    // A morningCount of -1 without allMorning means no morning quota.
    if (m == -1 && !plan->allMorning) {
        return true;
    }
    const std::string& course = plan->course;
    const std::string noAfternoon = "“" + course + "”课程不能安排在下午，" +
                                    "若要在下午安排该课程" + "\r" +
                                    "请在教学计划中重新设置‘上午课时数’！";
    // allMorning, m == 0 and m == weekly are the hard cases. They refuse afternoons, mornings and
    // afternoons respectively, and periods that are neither morning nor afternoon pass all three.
    if (plan->allMorning) {
        message = afternoon ? noAfternoon : std::string();
        return !afternoon;
    }
    if (m == 0) {
        if (morning) {
            message = "“" + course + "”课程不能安排在上午，" + "若要在上午安排该课程" + "\r" +
                      "请在教学计划中重新设置‘上午课时数’！";
            return false;
        }
        return true;
    }
    if (m == plan->weekly) {
        message = afternoon ? noAfternoon : std::string();
        return !afternoon;
    }
    // Other negative quotas, and periods outside both halves of the day, pass.
    if (m < 1 || (!morning && !afternoon)) {
        return true;
    }
    // Counts this course's cells over the week by half-day, matching the first course without
    // checking that the cell is occupied.
    int mornings = 0;
    int afternoons = 0;
    for (int d = 1; d <= week.daycount; ++d) {
        for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
            const classsheetinfm* cell = m_engine.weekCell(c, {d, q});
            if (cell && cell->course == course) {
                (week.isMorning(q) ? mornings : afternoons) += 1;
            }
        }
    }
    // With weekly 5 and m 2, a third morning lesson is refused, and so is a fourth afternoon
    // lesson once 3 are placed.
    if (morning && mornings >= m) {
        message = "“" + course + "”课程上午只能安排" + std::to_string(m) +
                  "节，若要在上午安排更多课程" + "\r" + "请在教学计划中重新设置上午课时数！";
        return false;
    }
    if (afternoon && afternoons >= plan->weekly - m) {
        message = "“" + course + "”课程下午只能安排" + std::to_string(plan->weekly - m) +
                  "节，若要在下午安排更多课程" + "\r" + "请在教学计划中重新设置上午课时数！";
        return false;
    }
    return true;
}

// ---- 7. Position limits ---------------------------------------------------------------------

bool PlacementRules::scanLimits(const Limits& limits, const std::string& position,
                                classplaninfm& plan) const {
    // Positions with no limit pass. Kinds run in listed order: Best adds 20 and RatherNot
    // subtracts 20 from the line's score, and a Forbidden entry refuses at once but keeps the
    // changes made by the entries before it.
    const auto found = limits.find(position);
    if (found == limits.end()) {
        return true;
    }
    for (LimitKind kind : found->second) {
        if (kind == LimitKind::Forbidden) {
            return false;
        }
        plan.score += kind == LimitKind::Best ? 20 : -20;
    }
    return true;
}

bool PlacementRules::positionLimits(int c, int l, Position p, std::string& message) {
    classplaninfm* plan = line(c, l);
    if (!plan) {
        return true;
    }
    const std::string position = common::positionText(p);
    const std::string closing = std::string("，") + "\r" + "必须取消设置后，才能排在该位置！";
    // The tables are checked in order: course, venue, then the line's own teacher, while group
    // teachers are not checked. The first forbidden table stops the rest, so their score changes
    // are not made, and every call that reaches a table adds to the score again.
    if (plan->courseIndex >= 0 &&
        !scanLimits(m_courseLimits[static_cast<std::size_t>(plan->courseIndex)], position, *plan)) {
        message = "“" + plan->course + "”课程已在‘排课限制’中设置了‘不排’" + closing;
        return false;
    }
    if (plan->venueIndex >= 0 &&
        !scanLimits(m_venueLimits[static_cast<std::size_t>(plan->venueIndex)], position, *plan)) {
        message = "“" + plan->venue + "”教学场地已在‘排课限制’中设置了‘不排’" + closing;
        return false;
    }
    if (plan->teacherIndex >= 0 &&
        !scanLimits(m_teacherLimits[static_cast<std::size_t>(plan->teacherIndex)], position,
                    *plan)) {
        message = "“" + plan->teacher + "”教师或所在教研组已在‘排课限制’中设置了‘不排’" + closing;
        return false;
    }
    return true;
}

// ---- 8. Spacing days ------------------------------------------------------------------------

bool PlacementRules::spacingDays(int c, int l, Position p, std::string& message) {
    const classplaninfm* plan = line(c, l);
    // A spacing of zero or less means no rule.
    if (!plan || plan->spacingDays <= 0) {
        return true;
    }
    const weekstructure& week = m_engine.week;
    const int s = plan->spacingDays;
    // Looks s days either side of p, clipped to the week, in regular periods. For example, s = 2
    // on day 3 checks days 1, 2, 4 and 5 and refuses on any lesson of the course there.
    for (int d = std::max(1, p.day - s); d <= std::min(week.daycount, p.day + s); ++d) {
        if (d == p.day) {
            continue;
        }
        for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
            const classsheetinfm* cell = m_engine.weekCell(c, {d, q});
            if (cell && cell->occupied() && cell->course == plan->course) {
                message = document::classPhrase(className(c)) + "已在" + week.slotName({d, q}) +
                          "安排了“" + plan->course + "”课程" + "，若在" + week.slotName(p) +
                          "也安排这门课程，" + "则这门课程之间的间隔天数将小于教学计划中规定的" +
                          std::to_string(s) + " 天！　若确实要这样安排，请将该班教学计划中“ " +
                          plan->course + "” 课程的间隔天数设置为“无所谓”！";
                return false;
            }
        }
    }
    return true;
}

// ---- 13. Class hour allocation --------------------------------------------------------------

DayAnswer PlacementRules::evaluateDay(int c, int l, int day, int m, int a) const {
    // Decides whether the line may have a lesson on the given day and in which half, given m
    // morning and a afternoon periods; the default answer means no lesson.
    const classplaninfm* plan = m_engine.planLineOf(c, l);
    DayAnswer answer;
    if (!plan) {
        return answer;
    }
    // A day quota of 0 forbids the day, and a positive one allows it in the quota's part. A
    // negative one marks a free day, which is refused once the fixed quotas already cover the
    // week: weekly 4 with quotas 2, -1, 2, -1, -1 sums to 4, so every free day is refused.
    if (!plan->dayQuota.empty() && day >= 1 && day <= static_cast<int>(plan->dayQuota.size())) {
        const DayQuota& quota = plan->dayQuota[static_cast<std::size_t>(day - 1)];
        if (quota.periods == 0) {
            return answer;
        }
        if (quota.periods > 0) {
            return {true, quota.dayPart, true};
        }
        double others = 0;
        for (const DayQuota& q : plan->dayQuota) {
            others += q.periods >= 0 ? q.periods : 0;
        }
        if (others >= plan->weekly + (plan->hasHalf ? 0.5 : 0.0)) {
            return answer;
        }
    }
    // The fixed quotas that the class's other lines set for this day are subtracted from the day's
    // periods; lines with no quota list, or one too short, are skipped.
    double total = 0;
    double morningShare = 0;
    double afternoonShare = 0;
    const auto& lines = m_engine.classplantable[static_cast<std::size_t>(c)].lines;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (static_cast<int>(k) == l || lines[k].dayQuota.empty() || day < 1 ||
            day > static_cast<int>(lines[k].dayQuota.size())) {
            continue;
        }
        const DayQuota& q = lines[k].dayQuota[static_cast<std::size_t>(day - 1)];
        if (q.periods > 0) {
            total += q.periods;
            morningShare += q.dayPart == DayPart::Morning ? q.periods : 0;
            afternoonShare += q.dayPart == DayPart::Afternoon ? q.periods : 0;
        }
    }
    // Example: m 4 and a 3, with other lines fixing 4 morning periods, gives a total of 4, which
    // is under 7. The morning is then closed and the afternoon open, so the answer is afternoon
    // only.
    if (a + m <= total) {
        return answer;
    }
    const bool morningOpen = m > morningShare;
    const bool afternoonOpen = a > afternoonShare;
    if (!morningOpen && !afternoonOpen) {
        return answer;
    }
    answer.lesson = true;
    if (!(morningOpen && afternoonOpen)) {
        answer.dayPart = morningOpen ? DayPart::Morning : DayPart::Afternoon;
    }
    return answer;
}

bool PlacementRules::hourAllocation(int c, int l, Position p, std::string& message) {
    const weekstructure& week = m_engine.week;
    // Only regular periods are checked, against the week's morning and afternoon counts.
    if (!week.isRegular(p.period)) {
        return true;
    }
    const DayAnswer answer = evaluateDay(c, l, p.day, week.morningcount, week.afternooncount);
    if (!answer.lesson) {
        // A day with no lesson refuses without setting message.
        return false;
    }
    if ((week.isMorning(p.period) && answer.dayPart == DayPart::Afternoon) ||
        (week.isAfternoon(p.period) && answer.dayPart == DayPart::Morning)) {
        message = "课程：" + line(c, l)->course + " 在课时分配计划中，不属于该位置!";
        return false;
    }
    return true;
}

// ---- 14. Block shape ------------------------------------------------------------------------

bool PlacementRules::blockShape(int c, int l, Position p, std::string&) {
    // Only other lessons of the course in the same half-day as p count; with none the shape
    // passes, and message is never set.
    const classplaninfm* plan = line(c, l);
    const weekstructure& week = m_engine.week;
    if (!plan || !week.isRegular(p.period)) {
        return true;
    }
    const bool morning = week.isMorning(p.period);
    const int first = morning ? week.firstMorning() : week.firstAfternoon();
    const int last = morning ? week.lastMorning() : week.lastAfternoon();
    int found = -1;
    int lowest = p.period;
    int highest = p.period;
    for (int q = first; q <= last; ++q) {
        const classsheetinfm* cell = m_engine.weekCell(c, {p.day, q});
        if (q != p.period && cell && cell->occupied() && cell->course == plan->course) {
            found = q;
            lowest = std::min(lowest, q);
            highest = std::max(highest, q);
        }
    }
    if (found < 0) {
        return true;
    }
    // Consecutive example: with linkLength 2, a lesson at period 2 lets p = 3 pass (span 2) and
    // refuses p = 4 (span 3).
    if (plan->linkType == DoubleType::Consecutive) {
        // Every lesson of the course in this part of the day, with this one, within one block.
        return highest - lowest + 1 <= plan->linkLength;
    }
    // found is the last matching period scanned, and span counts p and found inclusively. MaySplit
    // passes only when the span exceeds linkLength: with linkLength 2 and found 2, p = 3 (span 2)
    // refuses and p = 5 (span 4) passes. Other link types always pass.
    const int span = std::abs(p.period - found) + 1;
    if (plan->linkType == DoubleType::MaySplit) {
        return plan->linkLength < span;
    }
    return true;
}

// ---- 15. Class blocked position -------------------------------------------------------------

bool PlacementRules::classBlocked(int c, int, Position p, std::string&) {
    // Classes outside the table pass. Otherwise a position that the class's limit section marks as
    // forbidden refuses, without a message.
    if (c < 0 || c >= static_cast<int>(m_classForbidden.size())) {
        return true;
    }
    return !m_classForbidden[static_cast<std::size_t>(c)].contains(common::positionText(p));
}

// ---- 16. Self-study quotas ------------------------------------------------------------------

bool PlacementRules::selfStudyQuota(int c, int l, Position p, std::string& message) {
    const classplaninfm* plan = line(c, l);
    const weekstructure& week = m_engine.week;
    if (!plan) {
        return true;
    }
    // Early periods are 1 to earlycount and evening periods are firstEvening to periodcount;
    // regular periods pass.
    const bool early = p.period >= 1 && p.period <= week.earlycount;
    const bool evening = p.period >= week.firstEvening() && p.period <= week.periodcount();
    if (!early && !evening) {
        return true;
    }
    const int quota = early ? plan->earlyWeekly : plan->eveningWeekly;
    const int first = early ? 1 : week.firstEvening();
    const int last = early ? week.earlycount : week.periodcount();
    int count = 0;
    for (int d = 1; d <= week.daycount; ++d) {
        for (int q = first; q <= last; ++q) {
            const classsheetinfm* cell = m_engine.weekCell(c, {d, q});
            count += cell && cell->occupied() && cell->course == plan->course ? 1 : 0;
        }
    }
    // A quota below 1 refuses every such period. With eveningWeekly 2 and two evening lessons
    // already placed, a third is refused.
    if (quota < 1 || count >= quota) {
        message = className(c) + (early ? "　早自习课程已满！" : " 晚自习课程已满！");
        return false;
    }
    return true;
}

// Like blockShape's consecutive case, but it spans the whole regular day and applies only to
// Blocks lines. With linkLength 3, lessons at 2 and 4 allow p = 3 (span 3) and refuse p = 5 (span
// 4); a linkLength below 1 counts as 1.
bool PlacementRules::keepsBlock(int c, int l, Position p) const {
    const classplaninfm* plan = m_engine.planLineOf(c, l);
    const weekstructure& week = m_engine.week;
    if (!plan || plan->linkLimit != DoubleLimit::Blocks ||
        plan->linkType != DoubleType::Consecutive || !week.isRegular(p.period)) {
        return true;
    }
    int first = p.period;
    int last = p.period;
    for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
        const classsheetinfm* cell = m_engine.weekCell(c, {p.day, q});
        if (q != p.period && cell && cell->occupied() && cell->course == plan->course) {
            first = std::min(first, q);
            last = std::max(last, q);
        }
    }
    return last - first + 1 <= std::max(plan->linkLength, 1);
}

// ---- Name lookups ---------------------------------------------------------------------------

bool PlacementRules::courseForbidden(std::string_view course, Position p) const {
    // The name lookups use the tables built at construction, and an unknown name is never
    // forbidden.
    const auto found = m_courseForbidden.find(std::string(course));
    return found != m_courseForbidden.end() && found->second.contains(common::positionText(p));
}

bool PlacementRules::classForbidden(std::string_view name, Position p) const {
    const int c = m_engine.classIndex(name);
    return c >= 0 && c < static_cast<int>(m_classForbidden.size()) &&
           m_classForbidden[static_cast<std::size_t>(c)].contains(common::positionText(p));
}

bool PlacementRules::teacherForbidden(std::string_view teachers, Position p) const {
    const std::string position = common::positionText(p);
    // The text holds teacher names joined by '&', and the position is forbidden when any one of
    // them forbids it.
    for (const std::string& name : common::split(std::string(teachers) + "&", '&')) {
        const auto found = m_teacherForbidden.find(name);
        if (found != m_teacherForbidden.end() && found->second.contains(position)) {
            return true;
        }
    }
    return false;
}

} // namespace tabwright::engine
