#pragma once

// Double lessons are placed before single ones, teacher by teacher, because blocks are hard to
// fit once the week fills up: blocks of consecutive periods ("连课连上"), and two lessons on a day
// split between morning and afternoon ("连课分散", "分在上下午").

#include "common/random_source.h"
#include "tabwright/engine/passes/teacher_placement.h"
#include "tabwright/engine/run_options.h"

#include <vector>

namespace tabwright::engine {

struct BlockCounters {
    int blocksDone = 0;    // days with a run of the block length (the first run of a day)
    int blockStartSum = 0; // sum of the periods those runs start at
    int splitDays = 0;     // days with a lesson in the morning and one in the afternoon
};

struct BlockCandidates {
    std::vector<PlacementGroup> candidates;
    bool otherDayPart = false; // try the other day part of the same day as well
};

class DoubleLessons {
public:
    DoubleLessons(TeacherPlacement& placement, common::RandomSource& random, RunOptions options);

    // The teacher's first assignment asking for double lessons, as (class, line); nothing when
    // the teacher has none.
    std::optional<CandidateLine> doubleLessonLine(int teacher) const;
    BlockCounters counters(int c, int l) const;
    // Blocks of the given length in ascending free periods, for a class and teacher.
    std::vector<std::vector<int>> consecutivePeriods(const std::vector<int>& periods, int length,
                                                     int c, int teacher) const;
    BlockCandidates blockCandidates(int teacher, DayPart part, int day);
    // Tries the candidates; the number of blocks placed (0 when none was).
    int tryCandidates(const std::vector<PlacementGroup>& candidates);

    void consecutivePass(int teacher);
    void spreadPass(int teacher);
    // The pass the teacher's double-lesson line asks for, if any.
    void run(int teacher);

private:
    // The line's day quota (periods, halves kept), -1 without one.
    double quotaOf(const classplaninfm& line, int day) const;
    std::optional<DayPart> quotaPartOf(const classplaninfm& line, int day) const;
    bool blockFree(int c, int l, int day, const std::vector<int>& periods) const;
    PlacementGroup blockGroup(int c, int l, int day, const std::vector<int>& periods) const;
    bool hasAdjacentSameCourse(int teacher, int day) const;

    TeacherPlacement& m_placement;
    Engine& m_engine;
    common::RandomSource& m_random;
    RunOptions m_options;
};

} // namespace tabwright::engine
