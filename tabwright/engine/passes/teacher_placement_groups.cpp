// Ordering the period combinations of a day and reassigning lines to positions.
#include "tabwright/engine/passes/teacher_placement.h"

#include <algorithm>
#include <numeric>

namespace tabwright::engine {

namespace {

// Permutations of one group's lines are tried up to this many; a day holds few lessons of one
// teacher, so the limit only cuts off hopeless searches.
constexpr std::size_t kMaxPermutations = 5040;

} // namespace

// Sorts the combinations into two halves, preferred shapes first and the rest after. Within each
// half they are ordered by groupOf rank 0, 1, 2, and combinations that share a rank keep their
// input order.
std::vector<std::vector<int>>
TeacherPlacement::orderCombinations(std::vector<std::vector<int>> combinations, int day,
                                    int teacher, DayPart part) const {
    // Returning at once on empty input lets the next lines read combinations.front() safely.
    if (combinations.empty()) {
        return combinations;
    }
    const weekstructure& week = m_engine.week;
    const teacherinfm& info = m_engine.teachertable[static_cast<std::size_t>(teacher)];
    const teacherrenkeinfm& load = m_engine.teacherloadtable[static_cast<std::size_t>(teacher)];
    // The shape test reads the length of the first combination only, so every combination is
    // expected to have the same length, as the k-element subsets from periodCombinations do.
    const std::size_t size = combinations.front().size();
    // Checks that c[from] through c[to] rise one by one; for example {3,4,5} with from 0 and to 2
    // is true, and {3,5,6} is false.
    auto consecutive = [](const std::vector<int>& c, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (c[i + 1] != c[i] + 1) {
                return false;
            }
        }
        return true;
    };
    // Preferred shapes by size. Two periods must be adjacent. Three periods must be one run for a
    // continuous teacher, and otherwise a pair plus one gap, such as {1,2,4} or {1,3,4}. Four
    // periods must be two pairs split by a gap, so {1,2,4,5} passes and {1,2,3,4} fails. Any other
    // size counts as preferred.
    auto preferred = [&](const std::vector<int>& c) {
        switch (size) {
        case 2:
            return c[1] == c[0] + 1;
        case 3:
            if (info.continuous) {
                return consecutive(c, 0, 2);
            }
            return (c[1] == c[0] + 1 && c[2] == c[1] + 2) || (c[1] == c[0] + 2 && c[2] == c[1] + 1);
        case 4:
            return c[1] == c[0] + 1 && c[3] == c[2] + 1 && c[2] > c[1] + 1;
        default:
            return true;
        }
    };
    // 0 first, 1 middle, 2 last.
    auto groupOf = [&](const std::vector<int>& c) -> int {
        // In the morning with timing 1, the rank depends on how the teacher's first-period lessons
        // compare with a fair share. Without timing 1, only combinations that end on the last
        // morning period go first.
        if (part == DayPart::Morning) {
            if (load.timing == 1) {
                // fair adds daycount divided by the class's count of main-subject timing-1 lines,
                // once for each main-subject assignment. For example, 5 days with 2 such lines in
                // the class adds 2.5.
                double fair = 0;
                for (const teacherrenke& a : load.assignments) {
                    const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
                    if (!line || !line->mainSubject) {
                        continue;
                    }
                    int early = 0;
                    for (const classplaninfm& other :
                         m_engine.classplantable[static_cast<std::size_t>(a.classIndex)].lines) {
                        early += other.mainSubject && other.courseIndex >= 0 &&
                                         m_engine.coursetable[static_cast<std::size_t>(
                                                                  other.courseIndex)]
                                                 .timing == 1
                                     ? 1
                                     : 0;
                    }
                    if (early > 0) {
                        fair += static_cast<double>(week.daycount) / early;
                    }
                }
                // Counts the teacher's lessons in the first morning period across the week. A
                // class that appears in two assignments is counted once per assignment.
                int first = 0;
                for (const teacherrenke& a : load.assignments) {
                    for (int d = 1; d <= week.daycount; ++d) {
                        const classsheetinfm* cell =
                            m_engine.cell(a.classIndex, {d, week.firstMorning()});
                        first += cell && cell->occupied() && cell->teacher == info.name ? 1 : 0;
                    }
                }
                // A start on the first morning period ranks first while the teacher is below the
                // fair share, and last once it is reached. A start on the second morning period
                // ranks middle, and any other start ranks last.
                if (c.front() == week.firstMorning()) {
                    return first < fair ? 0 : 2;
                }
                return c.front() == week.firstMorning() + 1 ? 1 : 2;
            }
            return c.back() == week.lastMorning() ? 0 : 2;
        }
        // A combination as long as the whole afternoon ranks first.
        if (static_cast<int>(c.size()) >= week.afternooncount) {
            return 0;
        }
        // For each assignment and day, these count cells at the first and last afternoon period
        // that hold the assignment's course in either course slot.
        int firstCount = 0;
        int lastCount = 0;
        for (const teacherrenke& a : load.assignments) {
            for (int d = 1; d <= week.daycount; ++d) {
                const classsheetinfm* f = m_engine.cell(a.classIndex, {d, week.firstAfternoon()});
                const classsheetinfm* l = m_engine.cell(a.classIndex, {d, week.lastAfternoon()});
                firstCount +=
                    f && f->occupied() && (f->course == a.course || f->secondCourse == a.course);
                lastCount +=
                    l && l->occupied() && (l->course == a.course || l->secondCourse == a.course);
            }
        }
        const bool startsFirst = c.front() == week.firstAfternoon();
        const bool endsLast = c.back() == week.lastAfternoon();
        const bool odd = c.size() % 2 == 1;
        // When morningDays is set (not -1), first and last afternoon periods each get half of the
        // remaining days. For example, 5 days with h = 1 gives a share of 2. An end of the
        // combination still below its share ranks first.
        const double h = load.morningDays;
        if (h != -1) {
            const double share = (week.daycount - h) / 2;
            if (startsFirst && firstCount < share) {
                return 0;
            }
            if (endsLast && lastCount < share) {
                return 0;
            }
            return 2;
        }
        // Otherwise each end gets half the week, 2.5 for 5 days. When both ends are still below
        // half, odd-length combinations that start first rank first and even-length ones rank
        // last, and the reverse holds for combinations that end last. For example, {5,6,7}
        // starting the afternoon ranks 0.
        const double half = week.daycount / 2.0;
        if (startsFirst && firstCount < half) {
            return lastCount < half ? (odd ? 0 : 2) : 0;
        }
        if (endsLast && lastCount < half) {
            return firstCount < half ? (odd ? 2 : 0) : 0;
        }
        return 2;
    };
    (void)day;
    std::vector<std::vector<int>> first;
    std::vector<std::vector<int>> after;
    // Moves each combination into its half; the input vector is left with moved-from entries and
    // is not read again.
    for (auto& c : combinations) {
        (preferred(c) ? first : after).push_back(std::move(c));
    }
    std::vector<std::vector<int>> ordered;
    for (auto* half : {&first, &after}) {
        for (int g = 0; g <= 2; ++g) {
            for (const auto& c : *half) {
                if (groupOf(c) == g) {
                    ordered.push_back(c);
                }
            }
        }
    }
    return ordered;
}

// Collects the distinct (class, line) pairs of the group. When every position has its own line, a
// greedy first arrangement is built. The arrangements are then walked with next_permutation,
// keeping those whose cells accept the lines.
std::vector<PlacementGroup> TeacherPlacement::reassign(const PlacementGroup& group) const {
    std::vector<CandidateLine> pairs;
    for (const GroupItem& item : group) {
        const CandidateLine pair{item.classIndex, item.lineIndex};
        if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) {
            pairs.push_back(pair);
        }
    }
    std::vector<CandidateLine> order;
    if (pairs.size() == group.size()) {
        // Each position takes the line whose course stands least often at that period number.
        std::vector<bool> chosen(pairs.size(), false);
        for (const GroupItem& item : group) {
            int best = -1;
            double fewest = 0;
            for (std::size_t k = 0; k < pairs.size(); ++k) {
                if (chosen[k]) {
                    continue;
                }
                const classplaninfm* line =
                    m_engine.planLineOf(pairs[k].classIndex, pairs[k].lineIndex);
                // A line without a plan entry counts as 0, so it wins against any line that
                // already has lessons there.
                const double n =
                    line ? m_engine.countLessons(pairs[k].classIndex, line->course, 1,
                                                 m_engine.week.daycount, item.position.period,
                                                 item.position.period)
                         : 0;
                if (best < 0 || n < fewest) {
                    best = static_cast<int>(k);
                    fewest = n;
                }
            }
            // best is always set here, because pairs and positions are equal in number and one
            // pair stays unchosen for each position.
            chosen[static_cast<std::size_t>(best)] = true;
            order.push_back(pairs[static_cast<std::size_t>(best)]);
        }
    } else {
        for (const GroupItem& item : group) {
            order.push_back({item.classIndex, item.lineIndex});
        }
    }
    // Every arrangement of the lines over the positions, starting with the preferred one; an
    // arrangement that puts a line on an occupied cell is dropped.
    std::vector<std::size_t> index(order.size());
    std::iota(index.begin(), index.end(), 0);
    // With repeated lines, each position is mapped to the index of its pair and order becomes the
    // pair list. For example, lines A,A,B give ids {0,0,1}, whose distinct arrangements are 001,
    // 010 and 100.
    if (pairs.size() != group.size()) {
        // Repeated lines: arrangements of the multiset, each line as often as it occurs.
        std::vector<std::size_t> ids;
        for (const CandidateLine& line : order) {
            ids.push_back(static_cast<std::size_t>(std::find(pairs.begin(), pairs.end(), line) -
                                                   pairs.begin()));
        }
        index = ids;
        order = pairs;
        // Arrangements of a multiset run from its first (sorted) one.
        std::sort(index.begin(), index.end());
    }
    std::vector<PlacementGroup> groups;
    std::size_t tried = 0;
    std::vector<std::size_t> current = index;
    // Position i takes order[current[i]]. A cell must exist and be empty, unless the line has a
    // half lesson, in which case an occupied cell is accepted. The first blocked position ends the
    // check, and that arrangement is dropped.
    do {
        PlacementGroup arranged;
        bool free = true;
        for (std::size_t i = 0; i < group.size() && free; ++i) {
            const CandidateLine& line = order[current[i]];
            const classsheetinfm* cell = m_engine.cell(line.classIndex, group[i].position);
            const classplaninfm* plan = m_engine.planLineOf(line.classIndex, line.lineIndex);
            free = cell && (!cell->occupied() || (plan && plan->hasHalf));
            arranged.push_back({line.classIndex, line.lineIndex, group[i].position});
        }
        if (free) {
            groups.push_back(std::move(arranged));
        }
    } while (++tried < kMaxPermutations && std::next_permutation(current.begin(), current.end()));
    return groups;
}

} // namespace tabwright::engine
