#pragma once

// The class-centred passes of a run: slot filling of the regular periods with scored candidates,
// placing a lesson with its companions (merged classes, sync course, half-period partner, the
// rest of a double lesson), and the early and evening self-study filling and exchanges.

#include "common/random_source.h"
#include "tabwright/engine/moves/manual_moves.h"
#include "tabwright/engine/passes/placement_group.h"
#include "tabwright/engine/rules/placement_rules.h"
#include "tabwright/engine/run_options.h"

#include <vector>

namespace tabwright::engine {

class SlotFilling {
public:
    SlotFilling(PlacementRules& rules, ManualMoves& moves, common::RandomSource& random,
                RunOptions options);

    // Fills the empty regular cells of a class.
    void fill(int c);
    // The scoring terms for line l at the position, added to the line's score.
    void score(int c, int l, common::Position p);
    // Puts line l at p (status given) with its merged classes, its sync course and the rest of
    // its double lesson; everything is undone on a failure.
    bool placeWithCompanions(int c, int l, common::Position p, cellstatus status, CellUndo& undo);

    void fillEarly(int c);
    void fillEvening(int c);
    void exchangeEarly(int c);
    void exchangeEvening(int c);

private:
    // Picks among the candidate lines by score groups and places one; true when placed.
    bool selectAndPlace(int c, common::Position p, cellstatus status, bool selfStudy);
    bool placeHalfPartner(int c, int l, common::Position p, bool halfOpen, CellUndo& undo);
    bool doubleLessonStays(int c, int l, common::Position p, CellUndo& undo);
    bool syncCourse(int c, int l, common::Position p, CellUndo& undo);
    void fillSelfStudy(int c, DayPart part);
    void exchangeSelfStudy(int c, DayPart part);
    void scoreSelfStudy(int c, int l, common::Position p, DayPart part);
    double lessonsOnDay(int c, const std::string& course, int day) const;
    double regularLessons(int c, const std::string& course) const;

    PlacementRules& m_rules;
    ManualMoves& m_moves;
    Engine& m_engine;
    common::RandomSource& m_random;
    RunOptions m_options;
};

} // namespace tabwright::engine
