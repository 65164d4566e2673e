/*
 * Fills lessons the passes left missing by a randomized local search over lesson groups. A group
 * is a plan line together with its merged partners, and it is checked, placed and displaced as one
 * unit. Each step picks a random open (group, day part) pair and first tries an ejection chain,
 * which must put back every lesson it displaces. If no chain works, it makes the cheapest single
 * move and records tabu marks and displacement counts for what it pushed out. Every cell write and
 * open-count change is logged, so mark and rollback can undo it. run keeps the timetable with the
 * fewest open lessons.
 */
#include "tabwright/engine/search/lesson_search.h"

#include "common/fields.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

namespace tabwright::engine {

using common::Position;

namespace {

// A lesson a scheduling run put there (by the passes or by the search), which the search may move;
// fixed lessons, blocked cells and kept lessons of other classes stay.
bool placedByRun(const classsheetinfm& cell) {
    // Only these two statuses can move. Fixed, blocked and every other status stay where they are.
    return cell.status == cellstatus::placed || cell.status == cellstatus::filled;
}

// A course counts whether it is the cell's first or its second course. An empty cell never counts.
bool holds(const classsheetinfm& cell, const std::string& course) {
    return cell.occupied() && (cell.course == course || cell.secondCourse == course);
}

// The day parts the search fills: regular periods first in its bookkeeping, then self-study.
constexpr std::array<DayPart, 3> kParts = {DayPart::Regular, DayPart::Early, DayPart::Evening};

// A chain displaces lessons to this depth, trying this many periods for each displaced lesson,
// and gives up after this many attempts in all.
constexpr int kChainDepth = 5;
constexpr std::size_t kChainWidth = 3;
constexpr int kChainBudget = 200;
// What one displaced class costs a move, before the times its lesson was displaced are added.
constexpr std::size_t kDisplacedWeight = 4;

} // namespace

// Builds the report line for a relaxed wish: the class, the course, the week's name for the slot
// and the rule that was relaxed.
std::string RelaxedWish::text(const document::Week& week) const {
    return "为排入" + className + "“" + course + "”（" + week.slotName(position) + "），放宽了“" +
           std::string(ruleName(rule)) + "”";
}

LessonSearch::LessonSearch(PlacementRules& rules, common::RandomSource& random,
                           SearchOptions options)
    : m_rules(rules), m_engine(rules.engine()), m_random(random), m_options(std::move(options)) {
    // With no classes listed, every class is in scope. Otherwise only the listed ones are, and
    // indices outside the class table are ignored.
    m_scope.assign(m_engine.classtable.size(), m_options.classes.empty());
    for (int c : m_options.classes) {
        if (c >= 0 && c < static_cast<int>(m_scope.size())) {
            m_scope[static_cast<std::size_t>(c)] = true;
        }
    }
    // buildGroups must run first, because buildLookups reads m_groupOf and m_groups.
    buildGroups();
    buildLookups();
}

// The grid is day-major. With 8 periods a day, day 2 period 3 maps to (2-1)*8 + 3-1 = 10. Any
// index beyond the grid reads as open.
bool LessonSearch::closed(int classIndex, Position p) const {
    const std::size_t at =
        static_cast<std::size_t>((p.day - 1) * m_engine.week.periodcount() + p.period - 1);
    const auto& cells = m_closed[static_cast<std::size_t>(classIndex)];
    return at < cells.size() && cells[at];
}

bool LessonSearch::inScope(int classIndex) const {
    return classIndex >= 0 && classIndex < static_cast<int>(m_scope.size()) &&
           m_scope[static_cast<std::size_t>(classIndex)];
}

void LessonSearch::buildGroups() {
    // Half-period lines, sync courses, student-group lines and lines without a course index are
    // not searchable, so the search never moves them.
    auto searchable = [&](const classplaninfm& line) {
        return (line.weekly > 0 || line.earlyWeekly > 0 || line.eveningWeekly > 0) &&
               !line.hasHalf && line.syncCourse.empty() && line.studentGroupIndex < 0 &&
               line.courseIndex >= 0;
    };
    auto frozen = [&](int c, int l) {
        return std::find(m_options.frozenLines.begin(), m_options.frozenLines.end(),
                         std::pair{c, l}) != m_options.frozenLines.end();
    };
    for (std::size_t c = 0; c < m_engine.classplantable.size(); ++c) {
        const auto& lines = m_engine.classplantable[c].lines;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const int ci = static_cast<int>(c);
            const int li = static_cast<int>(l);
            // A line already taken in as another class's merged partner keeps that group, so each
            // line belongs to exactly one group.
            if (m_groupOf.contains({ci, li})) {
                continue;
            }
            const classplaninfm& line = lines[l];
            Group group{line.course, {{ci, li}}};
            bool ok = searchable(line) && !frozen(ci, li);
            // Partners are found by class name and course. Unknown classes, classes without this
            // course and the class itself are skipped.
            for (const std::string& name : line.mergedClasses) {
                const int k = m_engine.classIndex(name);
                const int lk = k >= 0 ? m_engine.planLine(k, line.course) : -1;
                if (k < 0 || lk < 0 || k == ci) {
                    continue;
                }
                const classplaninfm* theirs = m_engine.planLineOf(k, lk);
                // A single unsearchable or frozen partner makes the whole merged lesson
                // unsearchable. The partner is still added below so that its line is not revisited
                // later.
                ok = ok && theirs && searchable(*theirs) && !frozen(k, lk);
                if (std::find(group.members.begin(), group.members.end(), std::pair{k, lk}) ==
                    group.members.end()) {
                    group.members.emplace_back(k, lk);
                }
            }
            // Sorting fixes the order: the lowest class index comes first and stands for the group
            // in eject and in reports, and tryPlace checks the members in this order.
            std::sort(group.members.begin(), group.members.end());
            // Members of an unsearchable group map to -1. Their cells then count as immovable in
            // movableGroup.
            const int index = ok ? static_cast<int>(m_groups.size()) : -1;
            for (const auto& member : group.members) {
                m_groupOf.emplace(member, index);
            }
            if (ok) {
                m_groups.push_back(std::move(group));
            }
        }
    }
    // One flag per group and part, at index g*3+k. This is the same layout m_open uses.
    m_impossible.assign(m_groups.size() * kParts.size(), false);
}

void LessonSearch::buildLookups() {
    // The group of each class's course, as a cell names it (the class's first line of it).
    m_courseGroup.assign(m_engine.classplantable.size(), {});
    // Maps course name to group for each class. Because emplace keeps the first entry, a course
    // with several lines uses its first line's group.
    for (std::size_t c = 0; c < m_engine.classplantable.size(); ++c) {
        const auto& lines = m_engine.classplantable[c].lines;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            const auto found = m_groupOf.find({static_cast<int>(c), static_cast<int>(l)});
            m_courseGroup[c].emplace(lines[l].course,
                                     found != m_groupOf.end() ? found->second : -1);
        }
    }
    // Starts at zero. A group's count rises each time a committed move displaces it, which makes
    // later candidates that would displace it again more expensive.
    m_displaced.assign(m_groups.size(), 0);
    const weekstructure& week = m_engine.week;
    m_closed.assign(m_engine.classtable.size(), {});
    for (std::size_t c = 0; c < m_engine.classtable.size(); ++c) {
        // Precomputes classForbidden for every class and cell, so closed() costs only a lookup
        // during the search.
        m_closed[c].assign(static_cast<std::size_t>(week.daycount * week.periodcount()), false);
        for (int d = 1; d <= week.daycount; ++d) {
            for (int q = 1; q <= week.periodcount(); ++q) {
                m_closed[c][static_cast<std::size_t>((d - 1) * week.periodcount() + q - 1)] =
                    m_rules.classForbidden(m_engine.classtable[c].name, {d, q});
            }
        }
    }
    // Where to look for each teacher's lessons: one class of a lesson the search moves (the
    // others move with it), every class of the rest.
    m_teacherCells.assign(m_engine.teacherloadtable.size(), {});
    // Every assignment outside a group is kept, duplicates included. A searched group is kept only
    // on its first assignment for this teacher.
    for (std::size_t t = 0; t < m_engine.teacherloadtable.size(); ++t) {
        std::vector<int> seen;
        for (const teacherrenke& a : m_engine.teacherloadtable[t].assignments) {
            const auto found = m_groupOf.find({a.classIndex, a.lineIndex});
            const int h = found != m_groupOf.end() ? found->second : -1;
            if (h >= 0 && std::find(seen.begin(), seen.end(), h) != seen.end()) {
                continue;
            }
            if (h >= 0) {
                seen.push_back(h);
            }
            m_teacherCells[t].emplace_back(a.classIndex, a.course);
        }
    }
    // The classes whose lessons can stand in a venue: those with a plan line there.
    m_venueClasses.assign(m_engine.groundtable.size(), {});
    for (std::size_t c = 0; c < m_engine.classplantable.size(); ++c) {
        for (const classplaninfm& line : m_engine.classplantable[c].lines) {
            if (line.venueIndex >= 0 &&
                static_cast<std::size_t>(line.venueIndex) < m_venueClasses.size()) {
                std::vector<int>& classes =
                    m_venueClasses[static_cast<std::size_t>(line.venueIndex)];
                // Classes are visited in order, so checking the last entry is enough to add a
                // class only once, even when several of its lines use the venue.
                if (classes.empty() || classes.back() != static_cast<int>(c)) {
                    classes.push_back(static_cast<int>(c));
                }
            }
        }
    }
    // The union of the teachers of all member lines, each teacher listed once.
    m_groupTeachers.assign(m_groups.size(), {});
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        for (const auto& [c, l] : m_groups[g].members) {
            for (int t : m_rules.teachersOf(*m_engine.planLineOf(c, l))) {
                std::vector<int>& teachers = m_groupTeachers[g];
                if (std::find(teachers.begin(), teachers.end(), t) == teachers.end()) {
                    teachers.push_back(t);
                }
            }
        }
    }
    // A teacher whose open periods, within the automatic day maxima, cannot hold the load: those
    // maxima are wishes the group's lessons cannot keep, so the search does not try to.
    m_loose.assign(m_groups.size(), false);
    // Under strict wishes m_loose stays all false, so no group ever drops its wishes.
    if (m_options.strictWishes) {
        return;
    }
    // Caches automaticDayMaximaHold per teacher. A group is loose as soon as any of its teachers
    // fails it.
    std::vector<int> loose(m_engine.teachertable.size(), -1); // per teacher: unknown, 0, 1
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        for (int t : m_groupTeachers[g]) {
            int& known = loose[static_cast<std::size_t>(t)];
            if (known < 0) {
                known = m_rules.automaticDayMaximaHold(t) ? 0 : 1;
            }
            m_loose[g] = m_loose[g] || known == 1;
        }
    }
}

// Counts the lessons still needed in one part for each member, from its plan line against the
// course lessons in the timetable, and returns the least. For example, needs of 3 and 3 with 2 and
// 3 placed give min(1, 0) = 0.
double LessonSearch::missingOf(int group, DayPart part) const {
    const weekstructure& week = m_engine.week;
    const Group& g = m_groups[static_cast<std::size_t>(group)];
    double least = -1;
    for (const auto& [c, l] : g.members) {
        const classplaninfm* line = m_engine.planLineOf(c, l);
        const int needed = part == DayPart::Regular ? line->weekly
                           : part == DayPart::Early ? line->earlyWeekly
                                                    : line->eveningWeekly;
        const double placed = m_engine.countLessons(c, g.course, 1, week.daycount,
                                                    week.firstPeriod(part), week.lastPeriod(part));
        const double missing = std::max(0.0, needed - placed);
        least = least < 0 ? missing : std::min(least, missing);
    }
    return std::max(0.0, least);
}

// Sums over every group and all three parts, whatever the scope or selfStudy option, so it can
// exceed what step ever tries to fill.
double LessonSearch::missing() const {
    double total = 0;
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        for (DayPart part : kParts) {
            total += missingOf(static_cast<int>(g), part);
        }
    }
    return total;
}

// Without a deadline the search never times out.
bool LessonSearch::pastDeadline() const {
    return m_deadline && std::chrono::steady_clock::now() >= *m_deadline;
}

// Takes a snapshot of missingOf for every (group, part). After this, addOpen keeps m_open and
// m_total current, so no recount is needed.
void LessonSearch::countOpen() {
    m_open.assign(m_groups.size() * kParts.size(), 0);
    m_total = 0;
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        for (std::size_t k = 0; k < kParts.size(); ++k) {
            const double open = missingOf(static_cast<int>(g), kParts[k]);
            m_open[g * kParts.size() + k] = open;
            m_total += open;
        }
    }
}

// Index 0 is regular, 1 is early and 2 is evening, which matches kParts. Any non-regular period up
// to earlycount counts as early.
std::size_t LessonSearch::partIndex(int period) const {
    const weekstructure& week = m_engine.week;
    return week.isRegular(period) ? 0 : period <= week.earlycount ? 1 : 2;
}

// Returns -1 when the lesson here must stay: the class is out of scope, the cell was not placed by
// the run, it is split or empty, or its course has no searchable group.
int LessonSearch::movableGroup(int classIndex, Position p) const {
    const classsheetinfm* cell = m_engine.weekCell(classIndex, p);
    if (!inScope(classIndex) || !cell || !placedByRun(*cell) || cell->isSplit() ||
        cell->course.empty()) {
        return -1;
    }
    const auto& courses = m_courseGroup[static_cast<std::size_t>(classIndex)];
    const auto found = courses.find(cell->course);
    if (found == courses.end() || found->second < 0) {
        return -1;
    }
    // A merged lesson moves only when all its classes have it here.
    for (const auto& [k, lk] : m_groups[static_cast<std::size_t>(found->second)].members) {
        const classsheetinfm* theirs = k == classIndex ? cell : m_engine.weekCell(k, p);
        if (!inScope(k) || !theirs || !placedByRun(*theirs) || theirs->isSplit() ||
            theirs->course != cell->course) {
            return -1;
        }
    }
    return found->second;
}

// Lists the groups that must leave p for this group to stand there, or nullopt when something
// immovable is in the way. The three sources are the group's own cells, its teachers' other
// lessons at p, and venue capacity.
std::optional<std::vector<int>> LessonSearch::blockers(int group, Position p) const {
    const Group& g = m_groups[static_cast<std::size_t>(group)];
    std::vector<int> out;
    // add refuses -1 (an immovable lesson) and the group itself, so a position the group already
    // holds is never a candidate.
    auto add = [&](int h) {
        if (h < 0 || h == group) {
            return false;
        }
        if (std::find(out.begin(), out.end(), h) == out.end()) {
            out.push_back(h);
        }
        return true;
    };
    auto member = [&](int k) {
        return std::any_of(g.members.begin(), g.members.end(),
                           [k](const auto& m) { return m.first == k; });
    };
    for (const auto& [c, l] : g.members) {
        const classsheetinfm* cell = m_engine.weekCell(c, p);
        if (!cell || cell->status == cellstatus::blocked || cell->status == cellstatus::fixed ||
            closed(c, p)) {
            return std::nullopt;
        }
        // A fixed, blocked or closed cell, or an occupied cell that cannot move, rules p out.
        if (cell->occupied() && !add(movableGroup(c, p))) {
            return std::nullopt;
        }
    }
    // The teachers' lessons elsewhere at the same time.
    for (int t : m_groupTeachers[static_cast<std::size_t>(group)]) {
        // Members are skipped because their cells were already handled above.
        for (const auto& [k, course] : m_teacherCells[static_cast<std::size_t>(t)]) {
            if (member(k)) {
                continue;
            }
            const classsheetinfm* cell = m_engine.weekCell(k, p);
            if (cell && holds(*cell, course) && !add(movableGroup(k, p))) {
                return std::nullopt;
            }
        }
    }
    // A venue that would be over its capacity: its other lessons go, whole merged lessons at a
    // time, until the group fits.
    const classplaninfm* first = m_engine.planLineOf(g.members[0].first, g.members[0].second);
    if (first->venueIndex >= 0) {
        const groundinfm& venue = m_engine.groundtable[static_cast<std::size_t>(first->venueIndex)];
        if (venue.capacity >= 0) {
            // Classes using the venue, one entry per cell, with the lesson that could move.
            std::vector<std::pair<int, int>> users;
            for (int k : m_venueClasses[static_cast<std::size_t>(first->venueIndex)]) {
                const classsheetinfm* cell = m_engine.weekCell(k, p);
                if (!member(k) && cell && cell->occupied() &&
                    (cell->venue == venue.name || cell->secondVenue == venue.name)) {
                    users.emplace_back(k, movableGroup(k, p));
                }
            }
            // Counts user cells whose lesson is already on the list, whichever check put it there.
            // A merged lesson therefore frees all of its cells at once.
            auto freed = [&] {
                int count = 0;
                for (const auto& [k, h] : users) {
                    count += h >= 0 && std::find(out.begin(), out.end(), h) != out.end() ? 1 : 0;
                }
                return count;
            };
            // The number of cells beyond capacity. For example, capacity 3, two other classes in
            // the venue and a two-class group give 2 + 2 - 3 = 1, so one cell must be freed.
            const int over = static_cast<int>(users.size() + g.members.size()) - venue.capacity;
            if (over > 0) {
                int now = freed();
                // A random starting user, wrapping once around the list, spreads across calls
                // which venue lessons get displaced.
                const std::size_t start =
                    users.empty()
                        ? 0
                        : static_cast<std::size_t>(m_random.below(static_cast<int>(users.size())));
                for (std::size_t i = 0; i < users.size() && now < over; ++i) {
                    const int h = users[(start + i) % users.size()].second;
                    if (h >= 0 && std::find(out.begin(), out.end(), h) == out.end()) {
                        add(h);
                        now = freed();
                    }
                }
                // Users that cannot move keep the venue over capacity, so p is not possible.
                if (now < over) {
                    return std::nullopt;
                }
            }
        }
    }
    return out;
}

// Clears the group's lesson at p in every member and saves each old cell into saved. Returns the
// number of periods removed; a double lesson at morning periods 3 and 4 hit at period 4 returns 2.
int LessonSearch::eject(int group, Position p, std::vector<Cell>& saved) {
    const Group& g = m_groups[static_cast<std::size_t>(group)];
    const weekstructure& week = m_engine.week;
    const auto& [c0, l0] = g.members.front();
    const classplaninfm* line = m_engine.planLineOf(c0, l0);
    // A double lesson or a block goes whole: the run of its periods in this part of the day.
    const bool block = line->linkLimit != DoubleLimit::None && week.isRegular(p.period);
    const int partFirst = !block                     ? p.period
                          : week.isMorning(p.period) ? week.firstMorning()
                                                     : week.firstAfternoon();
    const int partLast = !block                     ? p.period
                         : week.isMorning(p.period) ? week.lastMorning()
                                                    : week.lastAfternoon();
    auto holds = [&](int k, int q) {
        const classsheetinfm* cell = m_engine.weekCell(k, {p.day, q});
        return cell && placedByRun(*cell) && !cell->isSplit() && cell->course == g.course;
    };
    if (!holds(c0, p.period)) {
        return 0; // taken out already, with the rest of its double lesson or block
    }
    int first = p.period;
    int last = p.period;
    // The run is measured on the first member. Other members are cleared only where they hold the
    // course within that range.
    while (first - 1 >= partFirst && holds(c0, first - 1)) {
        --first;
    }
    while (last + 1 <= partLast && holds(c0, last + 1)) {
        ++last;
    }
    for (const auto& [k, lk] : g.members) {
        for (int q = first; q <= last; ++q) {
            if (holds(k, q)) {
                classsheetinfm* cell = m_engine.cell(k, {p.day, q});
                saved.push_back({k, {p.day, q}, *cell});
                cell->clear();
            }
        }
    }
    return last - first + 1;
}

// A mark is the current length of the two logs. Rolling back to it undoes everything recorded
// after it.
LessonSearch::Mark LessonSearch::mark() const { return {m_cells.size(), m_counts.size()}; }

// Undoing in reverse order means a cell written twice ends in its earliest saved state. Each
// open-count delta is subtracted again.
void LessonSearch::rollback(Mark to) {
    while (m_cells.size() > to.cells) {
        const Cell& cell = m_cells.back();
        *m_engine.cell(cell.classIndex, cell.position) = cell.before;
        m_cells.pop_back();
    }
    while (m_counts.size() > to.counts) {
        const auto& [index, delta] = m_counts.back();
        m_open[index] -= delta;
        m_total -= delta;
        m_counts.pop_back();
    }
}

// Every change is logged, so rollback can reverse it.
void LessonSearch::addOpen(std::size_t index, double delta) {
    m_open[index] += delta;
    m_total += delta;
    m_counts.emplace_back(index, delta);
}

// Returns the lessons to clear so that a refusal by one of the two day rules may pass on another
// try. Any other rule gives nothing.
std::vector<std::pair<int, Position>> LessonSearch::dayBlockers(int group, Position p,
                                                                Rule rule) const {
    if (rule != Rule::TeacherDayMaxima && rule != Rule::ConcentratedDays) {
        return {};
    }
    const weekstructure& week = m_engine.week;
    const Group& g = m_groups[static_cast<std::size_t>(group)];
    // The movable regular lessons of teacher t on day d, each once.
    auto lessonsOn = [&](int t, int d) {
        // Scans only regular periods. A lesson that cannot move, or one of this group itself,
        // makes the day yield nothing.
        std::vector<std::pair<int, Position>> found;
        for (const auto& [k, course] : m_teacherCells[static_cast<std::size_t>(t)]) {
            for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
                const Position at{d, q};
                const classsheetinfm* cell = m_engine.weekCell(k, at);
                if (!cell || !holds(*cell, course)) {
                    continue;
                }
                const int h = movableGroup(k, at);
                if (h < 0 || h == group) {
                    return std::vector<std::pair<int, Position>>{}; // something there stays
                }
                if (std::find(found.begin(), found.end(), std::pair{h, at}) == found.end()) {
                    found.emplace_back(h, at);
                }
            }
        }
        return found;
    };
    for (const auto& [c, l] : g.members) {
        const classplaninfm* line = m_engine.planLineOf(c, l);
        if (rule == Rule::TeacherDayMaxima) {
            // One lesson of the teacher that day makes room under the maximum.
            for (int t : m_rules.teachersOf(*line)) {
                // Picks one random lesson from the first teacher, over all members, who has
                // movable lessons that day.
                auto found = lessonsOn(t, p.day);
                if (!found.empty()) {
                    return {found[static_cast<std::size_t>(
                        m_random.below(static_cast<int>(found.size())))]};
                }
            }
        } else if (line->teacherIndex >= 0) {
            // The teacher's fewest-lesson other day is cleared, so this day may take its place.
            std::vector<std::pair<int, Position>> best;
            // Picks the teacher's other day with the fewest movable lessons, skipping p's own day.
            // Ties go to a coin flip, and the whole day's lessons are returned.
            for (int d = 1; d <= week.daycount; ++d) {
                auto found =
                    d == p.day ? decltype(lessonsOn(0, 0)){} : lessonsOn(line->teacherIndex, d);
                if (!found.empty() && (best.empty() || found.size() < best.size() ||
                                       (found.size() == best.size() && m_random.below(2) == 0))) {
                    best = std::move(found);
                }
            }
            if (!best.empty()) {
                return best;
            }
        }
    }
    return {};
}

// Tries to put the group at p, first displacing what blockers names. Groups in locked, which the
// current chain placed, may not be displaced. Every change is logged so a caller can roll it back;
// on failure this method has already rolled back to its own start.
LessonSearch::Attempt LessonSearch::tryPlace(int group, Position p, bool keepWishes,
                                             const std::vector<int>& locked, bool clearDay) {
    const std::optional<std::vector<int>> inTheWay = blockers(group, p);
    if (!inTheWay) {
        return {};
    }
    auto isLocked = [&](int h) {
        return std::find(locked.begin(), locked.end(), h) != locked.end();
    };
    if (std::any_of(inTheWay->begin(), inTheWay->end(), isLocked)) {
        return {};
    }
    const Mark before = mark();
    Attempt attempt;
    for (int h : *inTheWay) {
        attempt.freed.push_back({h, p, eject(h, p, m_cells)});
    }
    // A loose group never keeps wishes, even when asked to.
    keepWishes = keepWishes && !m_loose[static_cast<std::size_t>(group)];
    const bool regular = m_engine.week.isRegular(p.period);
    const auto& members = m_groups[static_cast<std::size_t>(group)].members;
    // Each class of the group is checked with the ones before it already in place. A refusal by
    // a rule that looks at the rest of the day or week takes out the lessons it names and the
    // group tries again, a few times at most.
    for (int round = 0;; ++round) {
        // Marked after this round's ejections, so a refusal undoes only the round's placements and
        // the displaced lessons stay out.
        const Mark ejected = mark();
        Verdict refused;
        for (const auto& [c, l] : members) {
            const Verdict verdict = regular ? m_rules.searchCheck(c, l, p, keepWishes)
                                            : m_rules.selfStudyCheck(c, l, p);
            if (!verdict.allowed) {
                refused = verdict;
                break;
            }
            // Records the first wish rule that placing with wishes would have broken. This is
            // checked only for regular periods when wishes are off.
            if (regular && !keepWishes && attempt.relaxedRule == Rule::None) {
                const Verdict wish = m_rules.searchCheck(c, l, p, true);
                attempt.relaxedRule = wish.allowed ? Rule::None : wish.rule;
            }
            // The old cell is logged before putLine overwrites it, so rollback can restore it.
            m_cells.push_back({c, p, *m_engine.cell(c, p)});
            m_engine.putLine(c, l, p, cellstatus::placed);
        }
        // refused is overwritten only on a refusal. Its default-constructed state marks a round in
        // which every member passed.
        if (refused.allowed) {
            break;
        }
        rollback(ejected);
        attempt.relaxedRule = Rule::None;
        // Extra clearing happens only with clearDay in regular periods. It runs in rounds 0 to 2,
        // so there are four rounds at most.
        const auto more = clearDay && round < 3 && regular
                              ? dayBlockers(group, p, refused.rule)
                              : std::vector<std::pair<int, Position>>{};
        // When no lesson can be cleared, or one is locked, the whole attempt is undone, ejections
        // included.
        if (more.empty() || std::any_of(more.begin(), more.end(),
                                        [&](const auto& m) { return isLocked(m.first); })) {
            rollback(before);
            return {};
        }
        for (const auto& [h, at] : more) {
            attempt.freed.push_back({h, at, eject(h, at, m_cells)});
        }
    }
    attempt.placed = true;
    // A displaced lesson no longer stands where a wish was relaxed for it.
    for (const Freed& freed : attempt.freed) {
        m_relaxed.erase({freed.group, common::positionText(freed.at)});
        addOpen(static_cast<std::size_t>(freed.group) * kParts.size() + partIndex(freed.at.period),
                freed.periods);
    }
    const std::size_t index = static_cast<std::size_t>(group) * kParts.size() + partIndex(p.period);
    if (m_open[index] > 0) {
        addOpen(index, -1);
    }
    return attempt;
}

// Returns every position in the part that blockers allows. With useTabu, positions that would
// displace something are hidden while their tabu lasts; positions that displace nothing always
// stay.
std::vector<LessonSearch::Candidate> LessonSearch::candidates(int group, DayPart part,
                                                              bool useTabu) {
    std::vector<Candidate> found;
    const weekstructure& week = m_engine.week;
    for (int d = 1; d <= week.daycount; ++d) {
        for (int q = week.firstPeriod(part); q <= week.lastPeriod(part); ++q) {
            const Position p{d, q};
            const std::optional<std::vector<int>> inTheWay = blockers(group, p);
            if (!inTheWay) {
                continue;
            }
            if (useTabu && !inTheWay->empty()) {
                const auto tabu = m_tabu.find({group, common::positionText(p)});
                if (tabu != m_tabu.end() && tabu->second > m_steps) {
                    continue;
                }
            }
            // Each class displaced counts, the more so the more often its lesson was displaced
            // before: the walk learns which lessons are hard to put back.
            std::size_t cost = 0;
            // For example, displacing one two-class group that was displaced 3 times before costs
            // 2 * (4 + 3) = 14.
            for (int h : *inTheWay) {
                cost += m_groups[static_cast<std::size_t>(h)].members.size() *
                        (kDisplacedWeight + m_displaced[static_cast<std::size_t>(h)]);
            }
            // The random tie key orders equal-cost positions differently on each call.
            found.push_back({p, cost, m_random.below(1 << 20)});
        }
    }
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
        return a.cost != b.cost ? a.cost < b.cost : a.tie < b.tie;
    });
    return found;
}

// A depth-first ejection chain. A lesson displaced by one placement must be placed again further
// down the chain, one placement per period it lost. The budget is shared by the whole chain and
// drops by one with each tried position.
bool LessonSearch::placeChain(int group, DayPart part, int depth, int& budget,
                              std::vector<int>& locked) {
    if (depth > kChainDepth || pastDeadline()) {
        return false;
    }
    const std::vector<Candidate> options = candidates(group, part, false);
    // The top level tries every position, while deeper levels try only the three cheapest.
    const std::size_t tries = depth == 0 ? options.size() : kChainWidth;
    for (std::size_t i = 0; i < options.size() && i < tries; ++i) {
        if (--budget < 0) {
            return false;
        }
        const Mark before = mark();
        const Attempt attempt = tryPlace(group, options[i].position, true, locked, true);
        if (!attempt.placed) {
            continue;
        }
        // The group stays locked while its displaced lessons are put back, so they cannot displace
        // it in turn.
        locked.push_back(group);
        bool done = true;
        for (const Freed& freed : attempt.freed) {
            for (int k = 0; k < freed.periods && done; ++k) {
                done = placeChain(freed.group, part, depth + 1, budget, locked);
            }
            if (!done) {
                break;
            }
        }
        locked.pop_back();
        if (done) {
            return true;
        }
        // A displaced lesson that cannot be put back undoes this whole try, including the deeper
        // placements already made.
        rollback(before);
    }
    return false;
}

// Returns false only when no in-scope (group, part) is open. A step that places nothing still
// returns true.
bool LessonSearch::step() {
    ++m_steps;
    std::vector<std::pair<int, std::size_t>> open; // (group, part)
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const int gi = static_cast<int>(g);
        // A group with any member out of scope is never picked.
        const bool scoped = std::all_of(m_groups[g].members.begin(), m_groups[g].members.end(),
                                        [&](const auto& m) { return inScope(m.first); });
        // Without selfStudy only the regular part, k = 0, is looked at.
        const std::size_t parts = m_options.selfStudy ? kParts.size() : 1;
        for (std::size_t k = 0; k < parts && scoped; ++k) {
            if (!m_impossible[g * kParts.size() + k] && m_open[g * kParts.size() + k] > 0) {
                open.emplace_back(gi, k);
            }
        }
    }
    if (open.empty()) {
        return false;
    }
    // Any missing lesson: always taking the one of the most classes first kept the walk circling
    // around the same few on schools packed to the last period.
    const std::size_t pick =
        static_cast<std::size_t>(m_random.below(static_cast<int>(open.size())));
    const auto [group, partIndex] = open[pick];
    const DayPart part = kParts[partIndex];
    const Group& g = m_groups[static_cast<std::size_t>(group)];

    // First a chain that puts back everything it moves; then, when no chain is found within its
    // budget, the move that displaces least, leaving what it displaced for the next steps.
    m_cells.clear();
    // Clearing the logs commits the previous steps, so rollback reaches back only to the start of
    // this step.
    m_counts.clear();
    // Saved because the failed chain's tryPlace calls may have erased relaxed entries of lessons
    // they displaced.
    const auto relaxedBefore = m_relaxed;
    int budget = kChainBudget;
    std::vector<int> locked;
    if (placeChain(group, part, 0, budget, locked)) {
        return true;
    }
    // Restores the cells and counts as they were at the step's start, whatever the chain left
    // behind.
    rollback({0, 0});
    m_relaxed = relaxedBefore;
    std::vector<Candidate> moves = candidates(group, part, true);
    // Now and then a random period first, so the search does not circle between the same few.
    if (moves.size() > 1 && m_random.below(5) == 0) {
        std::swap(moves.front(),
                  moves[static_cast<std::size_t>(m_random.below(static_cast<int>(moves.size())))]);
    }
    // Wishes kept; then, where they allow, relaxed; last, the teacher's other lessons that day or
    // another day of the teacher's taken out as well.
    for (const auto& [keepWishes, clearDay] :
         {std::pair{true, false}, std::pair{false, false}, std::pair{true, true}}) {
        // Relaxing wishes is never tried under strict wishes or outside regular periods.
        if (!keepWishes && (m_options.strictWishes || part != DayPart::Regular)) {
            continue;
        }
        for (const Candidate& candidate : moves) {
            const Attempt attempt = tryPlace(group, candidate.position, keepWishes, {}, clearDay);
            if (!attempt.placed) {
                continue;
            }
            const std::string key = common::positionText(candidate.position);
            // Each displaced lesson now costs more in later candidates. Its old position becomes
            // tabu for it for 7 steps plus m_random.below(10) more, so it is not put straight back
            // there by displacing others.
            for (const Freed& freed : attempt.freed) {
                ++m_displaced[static_cast<std::size_t>(freed.group)];
                m_tabu[{freed.group, common::positionText(freed.at)}] =
                    m_steps + 7 + static_cast<std::uint64_t>(m_random.below(10));
            }
            // The relaxed wish is stored under the group and position and named after the first
            // member's class.
            if (attempt.relaxedRule != Rule::None) {
                const auto& [c, l] = g.members.front();
                m_relaxed[{group, key}] = {m_engine.classtable[static_cast<std::size_t>(c)].name,
                                           g.course, candidate.position, attempt.relaxedRule};
            }
            return true;
        }
    }
    // Failing to place still counts as a step, so run keeps going until one of its limits ends it.
    return true;
}

// Marks (group, part) pairs that cannot be completed, and step then never picks them. Returns one
// entry per newly marked pair, so a second call reports only new ones.
std::vector<ImpossibleLesson> LessonSearch::findImpossible() {
    std::vector<ImpossibleLesson> found;
    const weekstructure& week = m_engine.week;
    auto className = [&](int c) { return m_engine.classtable[static_cast<std::size_t>(c)].name; };
    auto mark = [&](int g, std::size_t k, const std::string& reason) {
        const std::size_t index = static_cast<std::size_t>(g) * kParts.size() + k;
        if (m_impossible[index]) {
            return;
        }
        m_impossible[index] = true;
        const Group& group = m_groups[static_cast<std::size_t>(g)];
        found.push_back({className(group.members.front().first), group.course, reason});
    };
    // No period of the day part in the week where every class of the lesson may have it.
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
        const Group& group = m_groups[g];
        for (std::size_t k = 0; k < kParts.size(); ++k) {
            const DayPart part = kParts[k];
            if (missingOf(static_cast<int>(g), part) <= 0) {
                continue;
            }
            bool anywhere = false;
            for (int d = 1; d <= week.daycount && !anywhere; ++d) {
                for (int q = week.firstPeriod(part); q <= week.lastPeriod(part) && !anywhere; ++q) {
                    const Position p{d, q};
                    // A position counts only when every member's cell there is not blocked, not
                    // fixed to another course, not closed and allowed by positionLimits.
                    anywhere = std::all_of(group.members.begin(), group.members.end(), [&](auto m) {
                        const classsheetinfm* cell = m_engine.weekCell(m.first, p);
                        std::string message;
                        return cell && cell->status != cellstatus::blocked &&
                               (cell->status != cellstatus::fixed ||
                                cell->course == group.course) &&
                               !closed(m.first, p) &&
                               m_rules.positionLimits(m.first, m.second, p, message);
                    });
                }
            }
            if (!anywhere) {
                mark(static_cast<int>(g), k,
                     "一周中没有可以排这门课的节次（不排、固定课或排课限制）");
            }
        }
    }
    // A teacher with more lessons than the periods left open to the teacher.
    for (std::size_t t = 0; t < m_engine.teachertable.size(); ++t) {
        const std::string& name = m_engine.teachertable[t].name;
        // A merged lesson is counted once through its group's first member. Lines outside the
        // search, half periods included, still add to the load.
        std::vector<std::pair<int, int>> lessons; // distinct: a merged lesson once
        double load = 0;
        for (const teacherrenke& a : m_engine.teacherloadtable[t].assignments) {
            const auto entry = m_groupOf.find({a.classIndex, a.lineIndex});
            const std::pair key =
                entry != m_groupOf.end() && entry->second >= 0
                    ? m_groups[static_cast<std::size_t>(entry->second)].members.front()
                    : std::pair{a.classIndex, a.lineIndex};
            if (std::find(lessons.begin(), lessons.end(), key) != lessons.end()) {
                continue;
            }
            lessons.push_back(key);
            const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
            // A half-period line adds 0.5. For example, a weekly 4 with a half gives 4.5.
            load += line ? line->weekly + (line->hasHalf ? 0.5 : 0.0) : 0.0;
        }
        int open = 0;
        for (int d = 1; d <= week.daycount; ++d) {
            for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
                open += m_rules.teacherForbidden(name, {d, q}) ? 0 : 1;
            }
        }
        // For example, a load of 20.5 against 20 open regular periods marks the regular part of
        // every searched group of the teacher that still misses lessons.
        if (load <= open) {
            continue;
        }
        const std::string reason = "“" + name + "”教师每周" + common::decimalText(load) +
                                   "节课，但只有" + std::to_string(open) + "个可以上课的节次";
        for (const auto& key : lessons) {
            const auto entry = m_groupOf.find(key);
            if (entry != m_groupOf.end() && entry->second >= 0 &&
                missingOf(entry->second, DayPart::Regular) > 0) {
                mark(entry->second, 0, reason);
            }
        }
    }
    return found;
}

// Does nothing when nothing is missing. Otherwise findImpossible must run before the loop so that
// step skips hopeless pairs, and countOpen must run so that m_total is valid.
SearchOutcome LessonSearch::run(common::Progress& progress, const std::function<bool()>& stop) {
    SearchOutcome outcome;
    outcome.missingBefore = missing();
    if (outcome.missingBefore <= 0) {
        return outcome;
    }
    outcome.impossible = findImpossible();
    countOpen();
    if (m_options.timeLimitSeconds > 0) {
        m_deadline = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(m_options.timeLimitSeconds));
    }
    // best starts at the passes' count. Only a strictly lower total replaces the kept timetable,
    // so the first timetable reaching a value is the one kept.
    double best = m_total;
    std::vector<classschedule> bestTimetable = m_engine.timetable;
    auto bestRelaxed = m_relaxed;
    double shown = -1;
    std::uint64_t improved = 0;
    while (best > 0) {
        // stallSteps counts steps since the last improvement. Both limits are off when zero.
        if ((m_options.maxSteps > 0 && m_steps >= m_options.maxSteps) ||
            (m_options.stallSteps > 0 && m_steps - improved >= m_options.stallSteps)) {
            break;
        }
        if (pastDeadline()) {
            outcome.timedOut = true;
            break;
        }
        if (stop && stop()) {
            outcome.stopped = true;
            break;
        }
        // Progress text changes only when best changes, while keepAlive runs every step.
        if (best != shown) {
            shown = best;
            progress.setValue(99, "仍有 " + common::decimalText(best) + " 节未排");
        }
        progress.keepAlive();
        if (!step()) {
            break;
        }
        const double now = m_total;
        if (now < best) {
            best = now;
            improved = m_steps;
            bestTimetable = m_engine.timetable;
            bestRelaxed = m_relaxed;
        }
    }
    // The first of the best timetables: a search that found nothing better leaves the passes'
    // timetable as it was.
    m_engine.timetable = std::move(bestTimetable);
    // The relaxed wishes go back to the ones matching the kept timetable.
    m_relaxed = std::move(bestRelaxed);
    outcome.steps = m_steps;
    // Recounted from the kept timetable rather than taken from m_total.
    outcome.missingAfter = missing();
    // Reported in the map's key order.
    for (const auto& [key, wish] : m_relaxed) {
        outcome.relaxed.push_back(wish);
    }
    return outcome;
}

} // namespace tabwright::engine
