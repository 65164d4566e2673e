// The consecutive and spread double-lesson passes of one teacher.
#include "tabwright/engine/passes/double_lessons.h"

#include "tabwright/document/sections/values.h"
#include "tabwright/engine/passes/shuffle.h"

#include <algorithm>
#include <cmath>

namespace tabwright::engine {

using common::Position;

namespace {

// Nearest integer under the current floating-point rounding mode, which by default sends halves to
// the even neighbour.
double roundEven(double value) { return std::nearbyint(value); }

// True for the two placements that put a teacher's blocks on separate days; when it is false,
// consecutivePass moves even-numbered days to the front of its clear-day list.
bool onDifferentDays(DoublePlacement placement) {
    return placement == DoublePlacement::DifferentDayMornings ||
           placement == DoublePlacement::DifferentDayAfternoons;
}

// True for the placements whose blocks belong in the afternoon; consecutivePass uses it to pick
// which half-day it tries first in its second round.
bool inAfternoons(DoublePlacement placement) {
    return placement == DoublePlacement::SameDayAfternoons ||
           placement == DoublePlacement::DifferentDayAfternoons;
}

// A substring search for the day's name from values::dayNames, so the text may list several days
// in any layout; days outside 1..7 are never named.
bool dayNamed(const std::string& text, int day) {
    return day >= 1 && day <= 7 &&
           text.find(document::values::dayNames[static_cast<std::size_t>(day - 1)]) !=
               std::string::npos;
}

} // namespace

// Reports whether any class the teacher teaches already has the same non-empty course in two
// neighbouring periods of one half-day on this day, whoever teaches it. Pairs that span from
// morning into afternoon are skipped, and p stops one short of lastAfternoon so p + 1 stays in
// range.
bool DoubleLessons::hasAdjacentSameCourse(int teacher, int day) const {
    const weekstructure& week = m_engine.week;
    for (const teacherrenke& a :
         m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments) {
        for (int p = week.firstMorning(); p < week.lastAfternoon(); ++p) {
            if (week.isMorning(p) != week.isMorning(p + 1)) {
                continue;
            }
            const classsheetinfm* x = m_engine.cell(a.classIndex, {day, p});
            const classsheetinfm* y = m_engine.cell(a.classIndex, {day, p + 1});
            if (x && y && x->occupied() && y->occupied() && !x->course.empty() &&
                x->course == y->course) {
                return true;
            }
        }
    }
    return false;
}

// Places the teacher's consecutive blocks in two rounds: first on the half-days that quotas and
// afternoon link days demand, then, if fewer blocks than the lines' linkCount total were placed,
// on a ranked list of days. Each day that yields a block is recorded in used, so the second round
// does not use it again.
void DoubleLessons::consecutivePass(int teacher) {
    const weekstructure& week = m_engine.week;
    teacherinfm& info = m_engine.teachertable[static_cast<std::size_t>(teacher)];
    const auto& assignments =
        m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments;

    std::vector<std::pair<int, DayPart>> plan;
    // Collects (day, part) pairs once each, in the order found, so a day with two quota lines asks
    // for its half-day only once.
    auto addEntry = [&plan](int d, DayPart part) {
        if (std::find(plan.begin(), plan.end(), std::pair{d, part}) == plan.end()) {
            plan.emplace_back(d, part);
        }
    };
    for (int d = 1; d <= week.daycount; ++d) {
        for (const teacherrenke& a : assignments) {
            const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
            // A line with a quota of two or more periods on this day needs a block; an afternoon
            // quota part picks the afternoon, and any other part or no part picks the morning.
            if (line && quotaOf(*line, d) >= 2) {
                addEntry(d, quotaPartOf(*line, d) == DayPart::Afternoon ? DayPart::Afternoon
                                                                        : DayPart::Morning);
            }
        }
        // A day that is both an afternoon day and a link day for the teacher gets an afternoon
        // block even without a quota.
        if (dayNamed(info.afternoonDays, d) && dayNamed(info.linkDays, d)) {
            addEntry(d, DayPart::Afternoon);
        }
    }
    // The target is the total linkCount over the teacher's lines; lines not found in the plan add
    // nothing.
    int wanted = 0;
    for (const teacherrenke& a : assignments) {
        const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
        wanted += line ? line->linkCount : 0;
    }
    int placed = 0;
    std::vector<int> used;
    auto other = [](DayPart part) {
        return part == DayPart::Morning ? DayPart::Afternoon : DayPart::Morning;
    };
    for (const auto& [day, part] : plan) {
        for (teacherrenke& a :
             m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments) {
            // Remaining counts are recomputed before each attempt because the previous entry may
            // have placed lessons: weekly minus the class's lessons of that course over the whole
            // week.
            a.remaining =
                a.weekly - m_engine.countLessons(a.classIndex, a.course, 1, week.daycount,
                                                 week.firstMorning(), week.lastAfternoon());
        }
        BlockCandidates found = blockCandidates(teacher, part, day);
        int got = tryCandidates(found.candidates);
        // otherDayPart asks for a second try in the other half of the same day, and blocks from
        // both halves add to the count.
        if (found.otherDayPart) {
            got += tryCandidates(blockCandidates(teacher, other(part), day).candidates);
        }
        if (got > 0) {
            placed += got;
            used.push_back(day);
        }
    }
    if (placed >= wanted) {
        return;
    }
    // A limit of -1 means none, so only a set limit of three periods or fewer makes the teacher
    // tight.
    const bool tight = (info.maxPerMorning != -1 && info.maxPerMorning <= 3) ||
                       (info.maxPerDay != -1 && info.maxPerDay <= 3);
    // A teacher with few periods a day cannot take two blocks on one: they go to different days.
    if (tight && info.linkType == DoublePlacement::SameDayMornings) {
        info.linkType = DoublePlacement::DifferentDayMornings;
    } else if (tight && info.linkType == DoublePlacement::SameDayAfternoons) {
        info.linkType = DoublePlacement::DifferentDayAfternoons;
    }
    // Days are ranked first-add-wins: named link days, then days with no adjacent same-course pair
    // yet, then every other day in order.
    std::vector<int> days;
    auto add = [&days](int d) {
        if (std::find(days.begin(), days.end(), d) == days.end()) {
            days.push_back(d);
        }
    };
    for (int d = 1; d <= week.daycount; ++d) {
        if (dayNamed(info.linkDays, d)) {
            add(d);
        }
    }
    std::vector<int> clear;
    for (int d = 1; d <= week.daycount; ++d) {
        if (!hasAdjacentSameCourse(teacher, d)) {
            clear.push_back(d);
        }
    }
    // Unless blocks go on different days, clear days are reordered with even days first, keeping
    // relative order: clear days 1, 2, 3, 4 become 2, 4, 1, 3.
    if (!onDifferentDays(info.linkType)) {
        std::stable_partition(clear.begin(), clear.end(), [](int d) { return d % 2 == 0; });
    }
    for (int d : clear) {
        add(d);
    }
    for (int d = 1; d <= week.daycount; ++d) {
        add(d);
    }
    for (int day : days) {
        if (placed >= wanted) {
            break;
        }
        // Used days are skipped, and a same-day-mornings teacher also skips afternoon days that
        // are not link days.
        if (std::find(used.begin(), used.end(), day) != used.end() ||
            (info.linkType == DoublePlacement::SameDayMornings &&
             dayNamed(info.afternoonDays, day) && !dayNamed(info.linkDays, day))) {
            continue;
        }
        // The snapshot lets a morning-and-afternoon attempt be undone as a whole if its second
        // half places nothing.
        const DayPart first = inAfternoons(info.linkType) ? DayPart::Afternoon : DayPart::Morning;
        const std::vector<classschedule> before = m_engine.timetable;
        BlockCandidates found = blockCandidates(teacher, first, day);
        const int got = tryCandidates(found.candidates);
        // Without an otherDayPart request, a successful first half finishes the day and a failed
        // one moves on to the next day.
        if (got > 0 && !found.otherDayPart) {
            placed += got;
            used.push_back(day);
            continue;
        }
        if (!found.otherDayPart) {
            continue;
        }
        // For morning-and-afternoon, the second half is tried only after the first half placed
        // something.
        if (info.linkType == DoublePlacement::MorningAndAfternoon && got == 0) {
            continue;
        }
        const int more = tryCandidates(blockCandidates(teacher, other(first), day).candidates);
        if (more == 0 && got > 0 && info.linkType == DoublePlacement::MorningAndAfternoon) {
            // Morning and afternoon blocks go together or not at all.
            m_engine.timetable = before;
            continue;
        }
        if (got + more > 0) {
            placed += got + more;
            used.push_back(day);
        }
    }
}

// Places lessons of lines with a non-consecutive link type and a Blocks limit: on each chosen day
// it places one group in the morning, pairing each open line with a period, and then one group in
// the afternoon. A day with an empty half-day, or with nothing left to place, ends the whole pass
// rather than just that day.
void DoubleLessons::spreadPass(int teacher) {
    const weekstructure& week = m_engine.week;
    const auto& assignments =
        m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments;
    std::vector<CandidateLine> lines;
    double weeklySum = 0;
    for (const teacherrenke& a : assignments) {
        const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
        if (line && line->linkType != DoubleType::Consecutive &&
            line->linkLimit == DoubleLimit::Blocks) {
            lines.push_back({a.classIndex, a.lineIndex});
            weeklySum += line->weekly;
        }
    }
    // Days where any line has a quota of two or more come first, in ascending order, followed by
    // days on which the teacher has no lessons yet, in random order.
    std::vector<int> days;
    for (int d = 1; d <= week.daycount; ++d) {
        for (const teacherrenke& a : assignments) {
            const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
            if (line && quotaOf(*line, d) >= 2 &&
                std::find(days.begin(), days.end(), d) == days.end()) {
                days.push_back(d);
            }
        }
    }
    std::vector<int> free;
    for (int d = 1; d <= week.daycount; ++d) {
        const auto [morning, afternoon] = m_placement.rules().teacherDayLessons(teacher, d);
        if (morning + afternoon == 0 && std::find(days.begin(), days.end(), d) == days.end()) {
            free.push_back(d);
        }
    }
    for (int d : shuffled(free, m_random)) {
        days.push_back(d);
    }
    for (int day : days) {
        std::vector<CandidateLine> open;
        // A line stays open while fewer days than its linkCount split it across both halves and
        // more than one of its weekly lessons is still unplaced; with weekly 4 it is open at 0, 1
        // or 2 placed lessons.
        for (const CandidateLine& entry : lines) {
            const classplaninfm& line = *m_engine.planLineOf(entry.classIndex, entry.lineIndex);
            const double lessons =
                m_engine.countLessons(entry.classIndex, line.course, 1, week.daycount,
                                      week.firstMorning(), week.lastAfternoon());
            if (counters(entry.classIndex, entry.lineIndex).splitDays < line.linkCount &&
                line.weekly - 1 > lessons) {
                open.push_back(entry);
            }
        }
        const AvailablePeriods available = m_placement.availablePeriods(teacher, day);
        std::vector<int> morning;
        std::vector<int> afternoon;
        for (int p : available.periods) {
            (week.isMorning(p) ? morning : afternoon).push_back(p);
        }
        if (morning.empty() || afternoon.empty()) {
            return;
        }
        // Width is how many lines can get a lesson in both halves; when it is below the open count
        // it is capped by half the average weekly load per day. With weeklySum 20 over 5 days, s =
        // 4, a = 4 and b = 2, so at most two lines are served.
        int width = static_cast<int>(std::min(morning.size(), afternoon.size()));
        if (width < static_cast<int>(open.size())) {
            const double s = week.daycount > 0 ? weeklySum / week.daycount : 0;
            const double a = s == std::floor(s) ? s : roundEven(s) + 1;
            const double b = a / 2 == std::floor(a / 2) ? a / 2 : roundEven(a / 2) + 1;
            width = std::min(width, static_cast<int>(b));
            // Odd days keep the last open lines and even days the first ones, so different lines
            // are served on alternating days.
            if (width < static_cast<int>(open.size())) {
                const std::size_t keep = static_cast<std::size_t>(std::max(width, 0));
                if (day % 2 == 1) {
                    open.erase(open.begin(), open.end() - static_cast<long>(keep));
                } else {
                    open.resize(keep);
                }
            }
        }
        if (open.empty() || width < 1) {
            return;
        }
        // Each combination is width periods of one half-day; the i-th open line takes the
        // combination's i-th period, and reassign may yield other arrangements of the group, tried
        // in random order.
        const std::vector<std::vector<int>> morningCombos = m_placement.orderCombinations(
            periodCombinations(morning, width), day, teacher, DayPart::Morning);
        const std::vector<std::vector<int>> afternoonCombos = m_placement.orderCombinations(
            periodCombinations(afternoon, width), day, teacher, DayPart::Morning);
        // Stops at the first arrangement that placeGroup accepts with its companions, so each
        // half-day receives at most one group.
        auto placeSome = [&](const std::vector<std::vector<int>>& combos) {
            for (const std::vector<int>& combination : combos) {
                PlacementGroup group;
                for (std::size_t i = 0; i < open.size() && i < combination.size(); ++i) {
                    group.push_back({open[i].classIndex, open[i].lineIndex, {day, combination[i]}});
                }
                for (const PlacementGroup& arranged :
                     shuffled(m_placement.reassign(group), m_random)) {
                    if (placeGroup(m_placement.rules(), withCompanions(m_engine, arranged), true)) {
                        return true;
                    }
                }
            }
            return false;
        };
        // Taken before the morning group so that a failed afternoon undoes it; if no morning group
        // fits at all, the pass ends.
        const std::vector<classschedule> before = m_engine.timetable;
        if (!placeSome(morningCombos)) {
            return;
        }
        if (!placeSome(afternoonCombos)) {
            m_engine.timetable = before; // the morning lessons of this day go again
        }
    }
}

// The first line asking for double lessons decides the pass: a consecutive link type on that line
// runs consecutivePass over all the teacher's lines, and any other type runs spreadPass. Teachers
// without such a line are left untouched.
void DoubleLessons::run(int teacher) {
    const std::optional<CandidateLine> line = doubleLessonLine(teacher);
    if (!line) {
        return;
    }
    if (m_engine.planLineOf(line->classIndex, line->lineIndex)->linkType ==
        DoubleType::Consecutive) {
        consecutivePass(teacher);
    } else {
        spreadPass(teacher);
    }
}

} // namespace tabwright::engine
