/*
 * Builds and tries candidate groups of consecutive periods for a teacher's double lessons on one
 * day and half-day. blockCandidates takes candidate lines and free periods from TeacherPlacement,
 * ranks the lines by day quota and progress, trims them to one or two blocks according to the
 * teacher's placement type, and turns runs found by consecutivePeriods into groups that blockGroup
 * extends with companions. tryCandidates then commits the first group placeGroup accepts. counters
 * rereads the shared Engine timetable on each call, so it reflects blocks placed earlier in the
 * same pass.
 */
#include "tabwright/engine/passes/double_lessons.h"

#include "tabwright/document/sections/values.h"
#include "tabwright/engine/passes/shuffle.h"

#include <algorithm>
#include <cmath>

namespace tabwright::engine {

using common::Position;

namespace {

double roundEven(double value) { return std::nearbyint(value); }

// One line considered for a block on the day: length is the block length in periods, and quota is
// the rounded day quota.
struct BlockItem {
    CandidateLine line;
    int length = 2;
    int quota = -1;                   // the line's quota that day, -1 without one
    std::optional<DayPart> quotaPart; // nothing: either day part
};

} // namespace

DoubleLessons::DoubleLessons(TeacherPlacement& placement, common::RandomSource& random,
                             RunOptions options)
    : m_placement(placement), m_engine(placement.engine()), m_random(random), m_options(options) {}

// Reads the quota for the 1-based day from dayQuota; an empty list, a day outside it or a negative
// entry all give -1.
double DoubleLessons::quotaOf(const classplaninfm& line, int day) const {
    if (line.dayQuota.empty() || day < 1 || day > static_cast<int>(line.dayQuota.size())) {
        return -1;
    }
    const double q = line.dayQuota[static_cast<std::size_t>(day - 1)].periods;
    return q < 0 ? -1 : q;
}

// Reads the half-day the day's quota names; nullopt when the list has no entry for the day,
// otherwise whatever the entry holds, which may itself be empty.
std::optional<DayPart> DoubleLessons::quotaPartOf(const classplaninfm& line, int day) const {
    if (line.dayQuota.empty() || day < 1 || day > static_cast<int>(line.dayQuota.size())) {
        return std::nullopt;
    }
    return line.dayQuota[static_cast<std::size_t>(day - 1)].dayPart;
}

// A line qualifies with a quota of two or more on any day, or with a Blocks link limit; lines not
// found in the plan are skipped, and the first qualifying assignment in load-table order wins.
std::optional<CandidateLine> DoubleLessons::doubleLessonLine(int teacher) const {
    for (const teacherrenke& a :
         m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments) {
        const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
        if (!line) {
            continue;
        }
        bool quota = false;
        for (int d = 1; d <= m_engine.week.daycount; ++d) {
            quota = quota || quotaOf(*line, d) >= 2;
        }
        if (quota || line->linkLimit == DoubleLimit::Blocks) {
            return CandidateLine{a.classIndex, a.lineIndex};
        }
    }
    return std::nullopt;
}

// For each day, counts the first run of exactly the block length (at least 2) of periods holding
// the line's course as first or second course, and notes whether the course appears in both
// halves. For example, with length 2 and the course at periods 3, 4 and 5, one block starting at 3
// is counted. A line not found in the plan gives all zeros.
BlockCounters DoubleLessons::counters(int c, int l) const {
    BlockCounters counters;
    const classplaninfm* line = m_engine.planLineOf(c, l);
    if (!line) {
        return counters;
    }
    const weekstructure& week = m_engine.week;
    const int length = std::max(line->linkLength, 2);
    for (int d = 1; d <= week.daycount; ++d) {
        int run = 0;
        bool morning = false;
        bool afternoon = false;
        bool counted = false;
        for (int p = week.firstMorning(); p <= week.lastAfternoon(); ++p) {
            const classsheetinfm* cell = m_engine.cell(c, {d, p});
            const bool holds = cell && cell->occupied() &&
                               (cell->course == line->course || cell->secondCourse == line->course);
            run = holds ? run + 1 : 0;
            morning = morning || (holds && week.isMorning(p));
            afternoon = afternoon || (holds && week.isAfternoon(p));
            if (!counted && run == length) {
                ++counters.blocksDone;
                counters.blockStartSum += p - length + 1;
                counted = true;
            }
        }
        counters.splitDays += morning && afternoon ? 1 : 0;
    }
    return counters;
}

// Slides a window over the ascending free periods and keeps windows whose periods step by exactly
// one: free periods 1, 2, 4, 5 with length 2 give [1,2] and [4,5] but not [2,4]. A length below 1,
// or fewer periods than the length, gives nothing.
std::vector<std::vector<int>> DoubleLessons::consecutivePeriods(const std::vector<int>& periods,
                                                                int length, int c,
                                                                int teacher) const {
    std::vector<std::vector<int>> blocks;
    const weekstructure& week = m_engine.week;
    if (length < 1 || static_cast<int>(periods.size()) < length) {
        return blocks;
    }
    // linkCount is summed over all of the class's plan lines; seven or more forces fixed pairs, as
    // the run option does, unless the teacher places blocks morning-and-afternoon.
    int links = 0;
    if (c >= 0 && c < static_cast<int>(m_engine.classplantable.size())) {
        for (const classplaninfm& line :
             m_engine.classplantable[static_cast<std::size_t>(c)].lines) {
            links += line.linkCount;
        }
    }
    const bool fixedPairs = m_options.doublesInFixedPairs ||
                            (links >= 7 && teacher >= 0 &&
                             m_engine.teachertable[static_cast<std::size_t>(teacher)].linkType !=
                                 DoublePlacement::MorningAndAfternoon);
    // Pairs start at the first or third period of a day part: a start at the second is skipped.
    auto skipped = [&](int start) {
        if (!fixedPairs || length != 2) {
            return false;
        }
        const bool morningPairs = week.morningcount >= 4 && week.morningcount <= 6;
        const bool afternoonPairs = week.afternooncount >= 4 && week.afternooncount <= 6;
        return (morningPairs && start == week.firstMorning() + 1) ||
               (afternoonPairs && start == week.firstAfternoon() + 1);
    };
    for (std::size_t i = 0; i + static_cast<std::size_t>(length) <= periods.size(); ++i) {
        bool consecutive = true;
        for (int k = 1; k < length && consecutive; ++k) {
            consecutive = periods[i + static_cast<std::size_t>(k)] == periods[i] + k;
        }
        if (consecutive && !skipped(periods[i])) {
            blocks.emplace_back(periods.begin() + static_cast<long>(i),
                                periods.begin() + static_cast<long>(i) + length);
        }
    }
    return blocks;
}

// A block is free only if every cell it and its companions would take exists and is empty.
bool DoubleLessons::blockFree(int c, int l, int day, const std::vector<int>& periods) const {
    for (const GroupItem& item : blockGroup(c, l, day, periods)) {
        const classsheetinfm* cell = m_engine.cell(item.classIndex, item.position);
        if (!cell || cell->occupied()) {
            return false;
        }
    }
    return true;
}

// One item per period for the class and line on this day, extended by withCompanions.
PlacementGroup DoubleLessons::blockGroup(int c, int l, int day,
                                         const std::vector<int>& periods) const {
    PlacementGroup group;
    for (int p : periods) {
        group.push_back({c, l, {day, p}});
    }
    return withCompanions(m_engine, group);
}

// Returns the groups to try for the teacher on this day and half-day, each holding one or two
// blocks, and whether the other half should be tried as well. An empty candidate list means
// nothing fits.
BlockCandidates DoubleLessons::blockCandidates(int teacher, DayPart part, int day) {
    BlockCandidates result;
    const weekstructure& week = m_engine.week;
    const DayCandidates lines = m_placement.candidateLines(teacher, part, day);
    // Lines that must be placed come before optional ones; a line listed twice is kept only once.
    std::vector<CandidateLine> considered = lines.must;
    considered.insert(considered.end(), lines.optional.begin(), lines.optional.end());

    std::vector<BlockItem> items;
    for (const CandidateLine& entry : considered) {
        if (std::any_of(items.begin(), items.end(),
                        [&](const BlockItem& item) { return item.line == entry; })) {
            continue;
        }
        const classplaninfm& line = *m_engine.planLineOf(entry.classIndex, entry.lineIndex);
        const double quota = quotaOf(line, day);
        // Quotas of two or more are rounded to whole periods, a quota of exactly one makes the
        // line skipped, and anything else counts as no quota (-1).
        const int q = quota >= 2 ? static_cast<int>(roundEven(quota)) : quota == 1 ? 1 : -1;
        const std::optional<DayPart> qPart = quotaPartOf(line, day);
        // A quota line enters with its quota as the block length when its half-day matches or is
        // unset; a line whose quota names the other half can still enter as a Blocks line while it
        // has blocks left, carrying that quota.
        if (q >= 2 && (qPart == part || !qPart)) {
            items.push_back({entry, q, q, qPart});
        } else if (q == 1) {
            continue;
        } else if (line.linkLimit == DoubleLimit::Blocks &&
                   counters(entry.classIndex, entry.lineIndex).blocksDone < line.linkCount) {
            items.push_back({entry, std::max(line.linkLength, 2), q, qPart});
        }
    }
    if (items.size() > 1) {
        std::vector<BlockItem> ordered;
        std::vector<BlockItem> others;
        for (const BlockItem& item : items) {
            (item.quota >= 2 ? ordered : others).push_back(item);
        }
        // The two least advanced lines (the first found on ties); of two equally advanced, the
        // one whose blocks start later goes first.
        const std::size_t firstPicked = ordered.size();
        // Each pick takes the first of the remaining non-quota lines with the fewest blocksDone,
        // for at most two picks; the lines not picked follow afterwards in their original order.
        for (int pick = 0; pick < 2 && !others.empty(); ++pick) {
            std::size_t best = 0;
            for (std::size_t k = 1; k < others.size(); ++k) {
                if (counters(others[k].line.classIndex, others[k].line.lineIndex).blocksDone <
                    counters(others[best].line.classIndex, others[best].line.lineIndex)
                        .blocksDone) {
                    best = k;
                }
            }
            ordered.push_back(others[best]);
            others.erase(others.begin() + static_cast<long>(best));
        }
        if (ordered.size() == firstPicked + 2) {
            const BlockItem& a = ordered[firstPicked];
            const BlockItem& b = ordered[firstPicked + 1];
            const BlockCounters ca = counters(a.line.classIndex, a.line.lineIndex);
            const BlockCounters cb = counters(b.line.classIndex, b.line.lineIndex);
            if (ca.blocksDone == cb.blocksDone && cb.blockStartSum > ca.blockStartSum) {
                std::swap(ordered[firstPicked], ordered[firstPicked + 1]);
            }
        }
        ordered.insert(ordered.end(), others.begin(), others.end());
        // A merged class gets its lesson with the line that names it.
        items.clear();
        // An item is dropped when an earlier kept line lists its class name among its merged
        // classes.
        for (const BlockItem& item : ordered) {
            const std::string& name =
                m_engine.classtable[static_cast<std::size_t>(item.line.classIndex)].name;
            const bool merged =
                std::any_of(items.begin(), items.end(), [&](const BlockItem& earlier) {
                    const classplaninfm* line =
                        m_engine.planLineOf(earlier.line.classIndex, earlier.line.lineIndex);
                    return std::find(line->mergedClasses.begin(), line->mergedClasses.end(),
                                     name) != line->mergedClasses.end();
                });
            if (!merged) {
                items.push_back(item);
            }
        }
        // Items beyond the first two only affect otherDayPart: any of them without a quota part
        // asks for the other half as well.
        if (items.size() > 2) {
            for (std::size_t k = 2; k < items.size(); ++k) {
                result.otherDayPart = result.otherDayPart || !items[k].quotaPart;
            }
        }
    }
    if (items.empty()) {
        return result;
    }

    const teacherinfm& info = m_engine.teachertable[static_cast<std::size_t>(teacher)];
    // The teacher's placement type decides how many blocks one group may hold and whether the
    // other half is also tried.
    switch (info.linkType) {
    case DoublePlacement::SameDayMornings:
    case DoublePlacement::SameDayAfternoons:
        // Same-day types keep two blocks only if their lengths fit the half-day, the morning limit
        // (mornings only) and the daily limit, where -1 means no limit; lengths 2 and 3 in a
        // four-period morning leave one block.
        if (items.size() > 1) {
            const int both = items[0].length + items[1].length;
            const int partSize = part == DayPart::Morning ? week.morningcount : week.afternooncount;
            if (both > partSize ||
                (part == DayPart::Morning && info.maxPerMorning != -1 &&
                 both > info.maxPerMorning) ||
                (info.maxPerDay != -1 && both > info.maxPerDay)) {
                items.resize(1);
            }
        }
        items.resize(std::min<std::size_t>(items.size(), 2));
        break;
    case DoublePlacement::MorningAndAfternoon:
        items.resize(1);
        result.otherDayPart = true;
        break;
    case DoublePlacement::DifferentDayMornings:
    case DoublePlacement::DifferentDayAfternoons:
        items.resize(1);
        break;
    // Anywhere keeps two blocks only if their lengths together fit within the free periods
    // offered.
    case DoublePlacement::Anywhere:
        if (items.size() > 1 &&
            items[0].length + items[1].length > static_cast<int>(lines.periods.size())) {
            items.resize(1);
        }
        items.resize(std::min<std::size_t>(items.size(), 2));
        result.otherDayPart = true;
        break;
    }

    const std::vector<int>& periods = lines.periods;
    // Each iteration either returns or removes one of at most two items before continuing, so the
    // loop runs at most twice.
    for (;;) {
        const BlockItem& first = items[0];
        const int c1 = first.line.classIndex;
        const int l1 = first.line.lineIndex;
        const classplaninfm& line1 = *m_engine.planLineOf(c1, l1);
        const std::vector<std::vector<int>> blocks1 =
            consecutivePeriods(periods, first.length, c1, line1.teacherIndex);
        if (items.size() == 1) {
            // When the only line has no run of free periods, a quota line asks for the other half.
            if (blocks1.empty()) {
                result.otherDayPart = result.otherDayPart || first.quota >= 2;
                return result;
            }
            // For a course with timing 1, the first block is the start half the time; otherwise
            // the start is a random block. The other blocks follow in ascending order, and only
            // blocks with free cells become candidates.
            const bool early =
                line1.courseIndex >= 0 &&
                m_engine.coursetable[static_cast<std::size_t>(line1.courseIndex)].timing == 1;
            const std::size_t start =
                early && m_random.below(2) == 0
                    ? 0
                    : static_cast<std::size_t>(m_random.below(static_cast<int>(blocks1.size())));
            std::vector<std::size_t> order{start};
            for (std::size_t k = 0; k < blocks1.size(); ++k) {
                if (k != start) {
                    order.push_back(k);
                }
            }
            for (std::size_t k : order) {
                if (blockFree(c1, l1, day, blocks1[k])) {
                    result.candidates.push_back(blockGroup(c1, l1, day, blocks1[k]));
                }
            }
            if (result.candidates.empty()) {
                result.otherDayPart = result.otherDayPart || first.quota >= 2;
            }
            return result;
        }
        const BlockItem& second = items[1];
        const int c2 = second.line.classIndex;
        const int l2 = second.line.lineIndex;
        bool anyFree = false;
        // The teacher's lessons around noon against its share of unwanted periods.
        const int t1 = line1.teacherIndex;
        // noon counts the teacher's lessons across the week in the last morning and first
        // afternoon periods; allowed is zero under the Indifferent rule and the unwanted quota
        // otherwise, so under Indifferent any first block touching those periods is skipped.
        double noon = 0;
        double allowed = 0;
        if (t1 >= 0) {
            for (const teacherrenke& a :
                 m_engine.teacherloadtable[static_cast<std::size_t>(t1)].assignments) {
                for (int p : {week.lastMorning(), week.firstAfternoon()}) {
                    noon += m_engine.countLessons(a.classIndex, a.course, 1, week.daycount, p, p);
                }
            }
            const UnwantedRule rule =
                m_engine.teachertable[static_cast<std::size_t>(t1)].unwantedRule;
            allowed = rule == UnwantedRule::Indifferent
                          ? 0
                          : m_engine.teacherloadtable[static_cast<std::size_t>(t1)].unwantedQuota;
        }
        for (const std::vector<int>& b1 : blocks1) {
            if (!blockFree(c1, l1, day, b1)) {
                continue;
            }
            anyFree = true;
            const bool nearNoon =
                std::find(b1.begin(), b1.end(), week.lastMorning()) != b1.end() ||
                std::find(b1.begin(), b1.end(), week.firstAfternoon()) != b1.end();
            if (nearNoon && noon >= allowed) {
                continue;
            }
            // The second block is sought among the periods the first leaves free, latest runs
            // first, and each free pair becomes one combined group.
            std::vector<int> rest;
            for (int p : periods) {
                if (std::find(b1.begin(), b1.end(), p) == b1.end()) {
                    rest.push_back(p);
                }
            }
            const classplaninfm& line2 = *m_engine.planLineOf(c2, l2);
            const std::vector<std::vector<int>> blocks2 =
                consecutivePeriods(rest, second.length, c2, line2.teacherIndex);
            for (auto it = blocks2.rbegin(); it != blocks2.rend(); ++it) {
                if (blockFree(c2, l2, day, *it)) {
                    PlacementGroup both = blockGroup(c1, l1, day, b1);
                    const PlacementGroup more = blockGroup(c2, l2, day, *it);
                    both.insert(both.end(), more.begin(), more.end());
                    result.candidates.push_back(std::move(both));
                }
            }
        }
        // If no pair is found and the first line has a quota, it is retried alone when some of its
        // blocks were free; otherwise the other half is requested, and a second line with a quota
        // is tried alone instead. A first line without a quota gives way to a second line with
        // one; any other case returns no candidates.
        if (!result.candidates.empty()) {
            return result;
        }
        if (first.quota >= 2) {
            if (anyFree) {
                result.otherDayPart = result.otherDayPart || second.quota >= 2;
                items.erase(items.begin() + 1);
                continue;
            }
            result.otherDayPart = true;
            if (second.quota >= 2) {
                items.erase(items.begin());
                continue;
            }
            return result;
        }
        if (first.quota == -1 && second.quota >= 2) {
            items.erase(items.begin());
            continue;
        }
        return result;
    }
}

// Returns how many distinct class and line pairs the placed group holds, companions included, or 0
// when no candidate was placed.
int DoubleLessons::tryCandidates(const std::vector<PlacementGroup>& candidates) {
    if (candidates.empty()) {
        return 0;
    }
    PlacementRules& rules = m_placement.rules();
    auto blocksIn = [](const PlacementGroup& group) {
        std::vector<CandidateLine> pairs;
        for (const GroupItem& item : group) {
            const CandidateLine pair{item.classIndex, item.lineIndex};
            if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) {
                pairs.push_back(pair);
            }
        }
        return static_cast<int>(pairs.size());
    };
    // A simple double lesson of one class (at most two items) starts with a random candidate.
    if (candidates.front().size() <= 2) {
        const PlacementGroup& chosen = candidates[static_cast<std::size_t>(
            m_random.below(static_cast<int>(candidates.size())))];
        if (placeGroup(rules, chosen, true)) {
            return blocksIn(chosen);
        }
    }
    // If the random pick fails, every candidate is tried in list order, including the random one.
    for (const PlacementGroup& candidate : candidates) {
        if (placeGroup(rules, candidate, true)) {
            return blocksIn(candidate);
        }
    }
    return 0;
}

} // namespace tabwright::engine
