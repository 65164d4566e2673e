/*
 * Places each teacher's regular lessons one day and one half-day at a time. dayPrePass fills each
 * teacher's afternoon-day and open-day lists on the shared load record. dayOrder reads those
 * lists, so the pre-pass has to run before teacherLessonPass. For each day in that order,
 * refreshRemaining updates the counts that assignmentOrder ranks by, and candidateLines splits the
 * ranked lines into must and optional. lineSets then builds the groups to try, and tryLineSet maps
 * a group onto period combinations, committing the first arrangement that placeGroup accepts.
 * orderedSubsets and periodCombinations also supply the combination orders for the evening pass.
 */
#include "tabwright/engine/passes/teacher_placement.h"

#include "tabwright/document/sections/values.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tabwright::engine {

using common::Position;

namespace {

// In the default rounding mode, std::nearbyint sends halves to the even neighbour, so 2.5 gives 2
// and 3.5 gives 4.
double roundEven(double value) { return std::nearbyint(value); }

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

void appendOnce(std::vector<int>& list, int value) {
    if (!contains(list, value)) {
        list.push_back(value);
    }
}

} // namespace

// Builds every k-subset of the 1-based positions 1..count and returns nothing when k is below 1 or
// above count. The subsets are first generated in lexicographic order.
std::vector<std::vector<int>> orderedSubsets(int count, int k) {
    std::vector<std::vector<int>> subsets;
    if (k < 1 || k > count) {
        return subsets;
    }
    std::vector<int> current(static_cast<std::size_t>(k));
    std::iota(current.begin(), current.end(), 1);
    for (;;) {
        subsets.push_back(current);
        int i = k - 1;
        while (i >= 0 && current[static_cast<std::size_t>(i)] == count - (k - 1 - i)) {
            --i;
        }
        if (i < 0) {
            break;
        }
        ++current[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < k; ++j) {
            current[static_cast<std::size_t>(j)] = current[static_cast<std::size_t>(j - 1)] + 1;
        }
    }
    // Gives the length of the leading run 1,2,3… in a subset, capped at k-1. Subsets that keep
    // more of the first positions sort earlier; this favours the items a caller listed first.
    auto prefix = [k](const std::vector<int>& s) {
        int n = 0;
        while (n < k && s[static_cast<std::size_t>(n)] == n + 1) {
            ++n;
        }
        return std::min(n, k - 1);
    };
    // Ties are compared from the last member backwards, which gives colex order. For count 5 and k
    // 2 the result is {1,2},{1,3},{1,4},{1,5},{2,3},{2,4},{3,4},{2,5},{3,5},{4,5}.
    std::stable_sort(subsets.begin(), subsets.end(), [&](const auto& a, const auto& b) {
        const int pa = prefix(a);
        const int pb = prefix(b);
        if (pa != pb) {
            return pa > pb;
        }
        return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    });
    return subsets;
}

// Builds every k-element combination of the given periods, each kept in list order. The result is
// empty when k is below 1 or above the list size.
std::vector<std::vector<int>> periodCombinations(const std::vector<int>& periods, int k) {
    std::vector<std::vector<int>> result;
    const int n = static_cast<int>(periods.size());
    if (k < 1 || k > n) {
        return result;
    }
    // Colex order, reversed: the largest member at its highest value first.
    std::vector<int> index(static_cast<std::size_t>(k));
    std::iota(index.begin(), index.end(), 0);
    for (;;) {
        std::vector<int> combination;
        for (int i : index) {
            combination.push_back(periods[static_cast<std::size_t>(i)]);
        }
        result.push_back(std::move(combination));
        // Colex successor: every leading index that runs straight into the next one is reset to
        // its lowest value, then the first index with a gap is raised. The loop stops after the
        // combination that holds the last k periods.
        int i = 0;
        while (i < k - 1 &&
               index[static_cast<std::size_t>(i)] + 1 == index[static_cast<std::size_t>(i + 1)]) {
            index[static_cast<std::size_t>(i)] = i;
            ++i;
        }
        if (i == k - 1 && index[static_cast<std::size_t>(i)] + 1 == n) {
            break;
        }
        ++index[static_cast<std::size_t>(i)];
    }
    // For periods 9,10,11 and k 2, the colex sequence {9,10},{9,11},{10,11} is returned as
    // {10,11},{9,11},{9,10}.
    std::reverse(result.begin(), result.end());
    return result;
}

TeacherPlacement::TeacherPlacement(PlacementRules& rules)
    : m_rules(rules), m_engine(rules.engine()) {}

// A regular period counts as available when at least one assignment's class is not forbidden
// there, at least one assignment's course is not forbidden there (not necessarily the same
// assignment), and the teacher is not forbidden there. A teacher with no assignments gets no
// periods.
AvailablePeriods TeacherPlacement::availablePeriods(int teacher, int day) const {
    AvailablePeriods available;
    const weekstructure& week = m_engine.week;
    const teacherrenkeinfm& load = m_engine.teacherloadtable[static_cast<std::size_t>(teacher)];
    const std::string& name = m_engine.teachertable[static_cast<std::size_t>(teacher)].name;
    for (int p = week.firstMorning(); p <= week.lastAfternoon(); ++p) {
        const Position position{day, p};
        bool classOpen = false;
        bool courseOpen = false;
        for (const teacherrenke& a : load.assignments) {
            classOpen = classOpen || !m_rules.classForbidden(a.className, position);
            courseOpen = courseOpen || !m_rules.courseForbidden(a.course, position);
        }
        if (classOpen && courseOpen && !m_rules.teacherForbidden(name, position)) {
            available.periods.push_back(p);
            (week.isMorning(p) ? available.morning : available.afternoon) += 1;
        }
    }
    return available;
}

double TeacherPlacement::lessonsIn(int teacher, int day, DayPart part) const {
    const auto [morning, afternoon] = m_rules.teacherDayLessons(teacher, day);
    return part == DayPart::Morning ? morning : afternoon;
}

int TeacherPlacement::lessonsWanted(int teacher) const {
    const teacherinfm& info = m_engine.teachertable[static_cast<std::size_t>(teacher)];
    // Spreads the teacher's total over the concentrated days when that setting is at least 1, and
    // over the whole week otherwise. For example, a total of 13 over 5 days gives ceil(2.6) = 3
    // lessons a day.
    const int spread = info.concentrateDays >= 1 ? info.concentrateDays : m_engine.week.daycount;
    const double total = m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].total;
    return spread > 0 ? static_cast<int>(std::ceil(total / spread)) : 0;
}

bool TeacherPlacement::isMainTeacher(int teacher) const {
    for (const teacherrenke& a :
         m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments) {
        const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
        if (line && line->mainSubject) {
            return true;
        }
    }
    return false;
}

void TeacherPlacement::dayPrePass() {
    for (std::size_t t = 0; t < m_engine.teacherloadtable.size(); ++t) {
        dayPrePass(static_cast<int>(t));
    }
}

// Rebuilds both day lists from scratch. Days named in the teacher's afternoon setting go straight
// onto the afternoon list and are not evaluated further.
void TeacherPlacement::dayPrePass(int teacher) {
    teacherrenkeinfm& load = m_engine.teacherloadtable[static_cast<std::size_t>(teacher)];
    const teacherinfm& info = m_engine.teachertable[static_cast<std::size_t>(teacher)];
    load.afternoonDayList.clear();
    load.openDayList.clear();
    const int days = m_engine.week.daycount;
    for (int d = 1; d <= days && d <= 7; ++d) {
        if (info.afternoonDays.find(document::values::dayNames[static_cast<std::size_t>(d - 1)]) !=
            std::string::npos) {
            appendOnce(load.afternoonDayList, d);
        }
    }
    for (int d = 1; d <= days; ++d) {
        if (contains(load.afternoonDayList, d)) {
            continue;
        }
        const AvailablePeriods available = availablePeriods(teacher, d);
        const int m = available.morning;
        const int a = available.afternoon;
        for (const teacherrenke& assignment : load.assignments) {
            const DayAnswer answer =
                m_rules.evaluateDay(assignment.classIndex, assignment.lineIndex, d, m, a);
            // Assignments that get no lesson that day are skipped. A morning answer stops the scan
            // for the day, but days already added by earlier assignments stay on their lists.
            if (!answer.lesson) {
                continue;
            }
            if (answer.dayPart == DayPart::Afternoon) {
                appendOnce(load.afternoonDayList, d);
            } else if (answer.dayPart == DayPart::Morning) {
                break;
            } else if (m < 1 && a > 0) {
                appendOnce(load.afternoonDayList, d);
            } else if (a > 0) {
                if (lessonsIn(teacher, d, DayPart::Afternoon) > 0) {
                    appendOnce(load.afternoonDayList, d);
                } else if (lessonsIn(teacher, d, DayPart::Morning) == 0) {
                    appendOnce(load.openDayList, d);
                }
            }
        }
    }
}

// Ranks the lines that still have lessons left by the share of their weekly count still missing. A
// half lesson adds 0.5 to the weekly count, so 2 left of 4.5 gives ratio 444. The ratio is stored
// on the shared assignment record.
std::vector<CandidateLine> TeacherPlacement::assignmentOrder(int teacher) {
    auto& assignments = m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments;
    std::vector<std::size_t> valid;
    for (std::size_t i = 0; i < assignments.size(); ++i) {
        teacherrenke& a = assignments[i];
        const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
        if (a.remaining <= 0 || !line) {
            continue;
        }
        const double weekly = line->weekly + (line->hasHalf ? 0.5 : 0.0);
        a.ratio = weekly > 0 ? roundEven(a.remaining / weekly * 1000) : 0;
        valid.push_back(i);
    }
    if (valid.empty()) {
        return {};
    }
    const teacherrenke& first = assignments[valid.front()];
    // The rotation start is the number of lessons the first ranked assignment already has, wrapped
    // into the assignment count. For example, 5 placed with 4 assignments starts at index 1.
    const long offset = std::lround(roundEven(first.weekly - first.remaining));
    const std::size_t total = assignments.size();
    const std::size_t start =
        static_cast<std::size_t>(((offset % static_cast<long>(total)) + static_cast<long>(total)) %
                                 static_cast<long>(total));
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < total; ++k) {
        const std::size_t i = (start + k) % total;
        if (contains(std::vector<int>(valid.begin(), valid.end()), static_cast<int>(i))) {
            order.push_back(i);
        }
    }
    // Stable sort: lines with equal ratios keep the rotated order, so the start offset decides
    // ties.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return assignments[a].ratio > assignments[b].ratio;
    });
    std::vector<CandidateLine> lines;
    for (std::size_t i : order) {
        lines.push_back({assignments[i].classIndex, assignments[i].lineIndex});
    }
    return lines;
}

DayCandidates TeacherPlacement::candidateLines(int teacher, DayPart part, int day) {
    DayCandidates result;
    const weekstructure& week = m_engine.week;
    const AvailablePeriods available = availablePeriods(teacher, day);
    for (int p : available.periods) {
        if ((part == DayPart::Morning) == week.isMorning(p)) {
            result.periods.push_back(p);
        }
    }
    const int first = week.firstPeriod(part);
    const int last = week.lastPeriod(part);
    for (const CandidateLine& entry : assignmentOrder(teacher)) {
        const DayAnswer answer = m_rules.evaluateDay(entry.classIndex, entry.lineIndex, day,
                                                     available.morning, available.afternoon);
        // Skipped when the line gets no lesson that day, or when it is tied to the other half of
        // the day.
        if (!answer.lesson || (answer.dayPart && answer.dayPart != part)) {
            continue;
        }
        // assignmentOrder returns only lines whose plan line exists, so this dereference has a
        // target.
        const classplaninfm& line = *m_engine.planLineOf(entry.classIndex, entry.lineIndex);
        // A line with a positive day quota is never optional. It becomes a must only while it has
        // no lesson in this half of the day.
        if (answer.positiveQuota) {
            if (m_engine.countLessons(entry.classIndex, line.course, day, day, first, last) == 0) {
                result.must.push_back(entry);
            }
            continue;
        }
        if (m_engine.countLessons(entry.classIndex, line.course, day, day, week.firstMorning(),
                                  week.lastAfternoon()) > 0) {
            continue;
        }
        // A line whose blocks and one lesson on each other day fill the week needs this day. An
        // unlimited line counts as -2 blocks here, as it always has: timetables stay as they were.
        const int blocks = line.linkLimit == DoubleLimit::Unlimited ? -2 : line.linkCount;
        // Example: 6 lessons a week, 1 block of 2 and 5 days gives 1*2 + 5 - 1 = 6, so the line is
        // a must. With the unlimited count, block length 2 and 5 days, the bound is -4 + 5 + 2 =
        // 3.
        const bool nearlyDaily = line.weekly >= blocks * line.linkLength + week.daycount - blocks;
        (nearlyDaily ? result.must : result.optional).push_back(entry);
    }
    return result;
}

// n is the number of lines wanted. It can come back smaller when fewer candidates exist, and the
// caller reads it back.
std::vector<std::vector<CandidateLine>>
TeacherPlacement::lineSets(const std::vector<CandidateLine>& must,
                           const std::vector<CandidateLine>& optional, int& n) const {
    std::vector<std::vector<CandidateLine>> sets;
    const int m = static_cast<int>(must.size());
    if (m == n) {
        sets.push_back(must);
    } else if (m > n) {
        for (const std::vector<int>& subset : orderedSubsets(m, n)) {
            std::vector<CandidateLine> set;
            for (int position : subset) {
                set.push_back(must[static_cast<std::size_t>(position - 1)]);
            }
            sets.push_back(std::move(set));
        }
    } else {
        const int k = n - m;
        // Only the first ten optional lines are combined, which bounds the subset count.
        const int f = std::min(static_cast<int>(optional.size()), 10);
        if (k < f) {
            for (const std::vector<int>& subset : orderedSubsets(f, k)) {
                std::vector<CandidateLine> set = must;
                for (int position : subset) {
                    set.push_back(optional[static_cast<std::size_t>(position - 1)]);
                }
                sets.push_back(std::move(set));
            }
        } else {
            std::vector<CandidateLine> set = must;
            set.insert(set.end(), optional.begin(), optional.end());
            n = static_cast<int>(set.size());
            sets.push_back(std::move(set));
        }
    }
    return sets;
}

bool TeacherPlacement::tryLineSet(std::vector<CandidateLine> set, int day, int teacher,
                                  DayPart part, const std::vector<int>& periods) {
    // A merged class gets its lesson as a companion of the line that names it.
    // Merged classes name each other, so only a class merged with an earlier item goes.
    std::vector<CandidateLine> kept;
    for (std::size_t i = 0; i < set.size(); ++i) {
        const CandidateLine& item = set[i];
        const std::string& name =
            m_engine.classtable[static_cast<std::size_t>(item.classIndex)].name;
        const auto earlier = set.begin() + static_cast<long>(i);
        const bool companion = std::any_of(set.begin(), earlier, [&](const CandidateLine& other) {
            const classplaninfm* line = m_engine.planLineOf(other.classIndex, other.lineIndex);
            return line && std::find(line->mergedClasses.begin(), line->mergedClasses.end(),
                                     name) != line->mergedClasses.end();
        });
        if (!companion) {
            kept.push_back(item);
        }
    }
    // An empty kept list or more lines than periods yields no combinations, so the method returns
    // false.
    const int n = static_cast<int>(kept.size());
    const classplaninfm* firstLine =
        kept.empty() ? nullptr : m_engine.planLineOf(kept[0].classIndex, kept[0].lineIndex);
    // Combinations are ordered for the first kept line's own teacher when it has one, and for the
    // passed teacher otherwise.
    const int orderTeacher =
        firstLine && firstLine->teacherIndex >= 0 ? firstLine->teacherIndex : teacher;
    for (const std::vector<int>& combination :
         orderCombinations(periodCombinations(periods, n), day, orderTeacher, part)) {
        PlacementGroup group;
        for (int i = 0; i < n; ++i) {
            group.push_back({kept[static_cast<std::size_t>(i)].classIndex,
                             kept[static_cast<std::size_t>(i)].lineIndex,
                             {day, combination[static_cast<std::size_t>(i)]}});
        }
        // Each group is placed together with its merged companions, and the first arrangement that
        // placeGroup accepts ends the search.
        for (const PlacementGroup& arranged : reassign(group)) {
            if (placeGroup(m_rules, withCompanions(m_engine, arranged), true)) {
                return true;
            }
        }
    }
    return false;
}

void TeacherPlacement::refreshRemaining(int teacher) {
    const weekstructure& week = m_engine.week;
    for (teacherrenke& a :
         m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments) {
        // Counts only regular periods (first morning to last afternoon), so evening lessons do not
        // reduce the remainder.
        a.remaining = a.weekly - m_engine.countLessons(a.classIndex, a.course, 1, week.daycount,
                                                       week.firstMorning(), week.lastAfternoon());
    }
}

double TeacherPlacement::progressBefore(const CandidateLine& entry, int day) const {
    const classplaninfm* line = m_engine.planLineOf(entry.classIndex, entry.lineIndex);
    if (!line || line->weekly <= 0 || day <= 1) {
        return 0;
    }
    const weekstructure& week = m_engine.week;
    // Share of the weekly count placed on earlier days. For example, 2 of 4 lessons by Tuesday
    // gives 0.5 on day 3.
    return m_engine.countLessons(entry.classIndex, line->course, 1, day - 1, week.firstMorning(),
                                 week.lastAfternoon()) /
           line->weekly;
}

std::vector<int> TeacherPlacement::dayOrder(int teacher, DayPart part) {
    teacherrenkeinfm& load = m_engine.teacherloadtable[static_cast<std::size_t>(teacher)];
    const int days = m_engine.week.daycount;
    std::vector<int> order;
    // Afternoon order: designated afternoon days first, then open days that already have afternoon
    // lessons. Open days with no lessons follow only as described below, and days on neither list
    // are never visited.
    if (part == DayPart::Afternoon) {
        order = load.afternoonDayList;
        const double left = days - static_cast<double>(load.afternoonDayList.size());
        // Caps the stored morning-day count on the shared load at the days not reserved for
        // afternoons. For example, 5 days with 2 afternoon days allows at most 3.
        if (left < load.morningDays) {
            load.morningDays = left;
        }
        for (int d : load.openDayList) {
            if (lessonsIn(teacher, d, DayPart::Afternoon) > 0) {
                appendOnce(order, d);
            }
        }
        if (load.morningDays > 0) {
            // Open days with no morning lessons are taken at even list positions first, then at
            // odd ones.
            for (std::size_t start : {std::size_t{0}, std::size_t{1}}) {
                for (std::size_t i = start; i < load.openDayList.size(); i += 2) {
                    const int d = load.openDayList[i];
                    if (lessonsIn(teacher, d, DayPart::Morning) == 0) {
                        appendOnce(order, d);
                    }
                }
            }
        } else {
            for (int d : load.openDayList) {
                appendOnce(order, d);
            }
        }
        return order;
    }
    // Morning order: a day that already has afternoon lessons comes first only when the
    // morning-day count is -1, or when some line's quota asks for morning lessons there. A quota
    // without a day part counts only while that course has no afternoon lesson that day. Other
    // days with afternoon lessons are left out.
    for (int d = 1; d <= days; ++d) {
        if (lessonsIn(teacher, d, DayPart::Afternoon) <= 0) {
            continue;
        }
        if (load.morningDays == -1) {
            order.push_back(d);
            continue;
        }
        const weekstructure& week = m_engine.week;
        for (const teacherrenke& a : load.assignments) {
            const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
            if (!line || line->dayQuota.empty() || d > static_cast<int>(line->dayQuota.size())) {
                continue;
            }
            const DayQuota& q = line->dayQuota[static_cast<std::size_t>(d - 1)];
            if (q.periods > 0 &&
                (q.dayPart == DayPart::Morning ||
                 (!q.dayPart &&
                  m_engine.countLessons(a.classIndex, a.course, d, d, week.firstAfternoon(),
                                        week.lastAfternoon()) == 0))) {
                order.push_back(d);
            }
        }
    }
    // Days with no afternoon lessons follow in calendar order.
    for (int d = 1; d <= days; ++d) {
        if (lessonsIn(teacher, d, DayPart::Afternoon) <= 0) {
            appendOnce(order, d);
        }
    }
    return order;
}

void TeacherPlacement::teacherLessonPass(int teacher, DayPart part) {
    const weekstructure& week = m_engine.week;
    const teacherinfm& info = m_engine.teachertable[static_cast<std::size_t>(teacher)];
    teacherrenkeinfm& load = m_engine.teacherloadtable[static_cast<std::size_t>(teacher)];
    const bool afternoon = part == DayPart::Afternoon;
    // A teacher whose morning days cover the whole week gets no afternoon pass.
    if (afternoon && info.morningDays == week.daycount) {
        return;
    }
    const std::vector<int> days = dayOrder(teacher, part);
    const bool main = isMainTeacher(teacher);
    const double perDay = week.daycount > 0 ? roundEven(load.total / week.daycount) : 0;
    int afternoonDays = 0;
    for (int d : days) {
        // Refreshed before every day, because assignmentOrder ranks lines by the remaining counts
        // that earlier days have changed.
        refreshRemaining(teacher);
        int n = lessonsWanted(teacher);
        DayCandidates candidates = candidateLines(teacher, part, d);
        if (candidates.must.empty() && candidates.optional.empty()) {
            continue;
        }
        const int k = static_cast<int>(candidates.periods.size());
        if (k < n) {
            // When fewer periods are open than wanted, a main teacher's afternoon is skipped if it
            // has fewer than the rounded daily share. Otherwise the target shrinks to the open
            // periods.
            if (afternoon && k < perDay && main) {
                continue;
            }
            n = k;
        }
        if (d > 1) {
            for (auto* list : {&candidates.must, &candidates.optional}) {
                // Stable sort by progress before this day, so lines lagging behind their weekly
                // count are tried first and the ranking breaks ties.
                std::stable_sort(list->begin(), list->end(), [&](const auto& a, const auto& b) {
                    return progressBefore(a, d) < progressBefore(b, d);
                });
            }
        }
        const bool designated = contains(load.afternoonDayList, d);
        for (;;) {
            if (n < 1) {
                break;
            }
            int size = n;
            bool placed = false;
            for (const auto& set : lineSets(candidates.must, candidates.optional, size)) {
                if (tryLineSet(set, d, teacher, part, candidates.periods)) {
                    placed = true;
                    break;
                }
            }
            // lineSets may have shrunk the target, so later decrements start from the reduced
            // size.
            n = size;
            if (placed) {
                break;
            }
            // After a failed try the group shrinks by one. Mornings stop below 2, designated
            // afternoons stop at 1, main teachers stop at the rounded daily share, and others go
            // on until n drops below 1.
            if (!afternoon) {
                if (n < 2) {
                    break;
                }
                --n;
            } else if (designated) {
                if (n <= 1) {
                    break;
                }
                --n;
            } else if (main) {
                if (n <= perDay) {
                    break;
                }
                --n;
            } else {
                --n;
            }
        }
        if (afternoon && lessonsIn(teacher, d, DayPart::Afternoon) > 0) {
            ++afternoonDays;
            // Stops once the afternoons used reach the days left after the morning days. For
            // example, 5 days with 2 morning days ends after 3 afternoons.
            if (afternoonDays >= week.daycount - load.morningDays) {
                break;
            }
        }
    }
}

} // namespace tabwright::engine
