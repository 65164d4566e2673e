#pragma once

// Teacher-centred lesson placement: lessons placed teacher by teacher so that each teacher's week
// takes the shape its features ask for (mornings on few days, afternoons on designated days, a
// planned number of lessons a day, first and last periods shared fairly). Also the building blocks
// the double-lesson and repair passes share.

#include "tabwright/engine/passes/placement_group.h"
#include "tabwright/engine/rules/placement_rules.h"

#include <vector>

namespace tabwright::engine {

struct AvailablePeriods {
    std::vector<int> periods; // regular periods, in order
    int morning = 0;          // Mp
    int afternoon = 0;        // Ap
    bool any() const { return !periods.empty(); }
};

struct CandidateLine {
    int classIndex = -1;
    int lineIndex = -1;
    friend bool operator==(const CandidateLine&, const CandidateLine&) = default;
};

struct DayCandidates {
    std::vector<int> periods; // K: available periods of the day part
    std::vector<CandidateLine> must;
    std::vector<CandidateLine> optional;
};

// Subsets of positions 1..count with k members, in trial order: those holding 1..k-1 first, then
// those holding 1..k-2, ... then those holding 1, then the rest; within each group by largest
// member, then the next largest, ascending.
std::vector<std::vector<int>> orderedSubsets(int count, int k);

// The k-element subsets of the periods as ascending lists, the largest member at its highest
// value first.
std::vector<std::vector<int>> periodCombinations(const std::vector<int>& periods, int k);

class TeacherPlacement {
public:
    explicit TeacherPlacement(PlacementRules& rules);

    AvailablePeriods availablePeriods(int teacher, int day) const;
    // Fills every teacher's afternoon day list and open day list.
    void dayPrePass();
    void dayPrePass(int teacher);
    // The teacher's assignments with periods left, as (class, line), in trial order.
    std::vector<CandidateLine> assignmentOrder(int teacher);
    DayCandidates candidateLines(int teacher, DayPart part, int day);
    // Line sets to try for n lessons; n is lowered when every line is needed.
    std::vector<std::vector<CandidateLine>> lineSets(const std::vector<CandidateLine>& must,
                                                     const std::vector<CandidateLine>& optional,
                                                     int& n) const;
    // The combinations in the order they are tried for the teacher in the day part.
    std::vector<std::vector<int>> orderCombinations(std::vector<std::vector<int>> combinations,
                                                    int day, int teacher, DayPart part) const;
    // The groups a line set gives at a combination of positions, in trial order.
    std::vector<PlacementGroup> reassign(const PlacementGroup& group) const;
    // Tries a line set on a day; true when a group was placed (and kept).
    bool tryLineSet(std::vector<CandidateLine> set, int day, int teacher, DayPart part,
                    const std::vector<int>& periods);
    // The teacher lesson pass for the afternoon or the morning.
    void teacherLessonPass(int teacher, DayPart part);

    // Lessons the teacher wants a day: the weekly total spread over the concentrate days, or over
    // the week.
    int lessonsWanted(int teacher) const;
    PlacementRules& rules() { return m_rules; }
    Engine& engine() { return m_engine; }
    // The teacher's lessons in a day part of a day.
    double lessonsIn(int teacher, int day, DayPart part) const;
    bool isMainTeacher(int teacher) const;

private:
    std::vector<int> dayOrder(int teacher, DayPart part);
    void refreshRemaining(int teacher);
    double progressBefore(const CandidateLine& line, int day) const;

    PlacementRules& m_rules;
    Engine& m_engine;
};

} // namespace tabwright::engine
