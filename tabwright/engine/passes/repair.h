#pragma once

// Repair passes: the displacement chain moves the one lesson standing in the way of a placement,
// recursively; re-scheduling exchanges a missing lesson with a placed one; class and teacher
// completion run the chain for every missing lesson; the teacher evening self-study pass places
// evening lessons teacher by teacher with the chain as its fallback.

#include "common/random_source.h"
#include "common/user_dialogs.h"
#include "tabwright/engine/passes/teacher_placement.h"
#include "tabwright/engine/scheduler/slot_filling.h"

#include <vector>

namespace tabwright::engine {

struct ChainFlags {
    bool moveFixed = false;  // fixed lessons may be moved
    bool useBlocked = false; // "不排" cells may be used
};

struct ExchangeCandidate {
    int lineIndex = -1; // the lesson at the cell, -1 for an empty cell
    common::Position position;
    friend bool operator==(const ExchangeCandidate&, const ExchangeCandidate&) = default;
};

class Repair {
public:
    static constexpr int kMaxDisplacements = 200;

    Repair(PlacementRules& rules, SlotFilling& slots, ManualMoves& moves,
           common::RandomSource& random, common::UserDialogs& dialogs);

    // A top-level attempt: places line l of class c at p, moving what stands in the way. On
    // failure nothing is changed.
    // With an outer record, the moves of a success are handed to it so the caller can undo them.
    bool displace(int c, int l, common::Position p, ChainFlags flags, cellstatus status,
                  CellUndo* outer = nullptr);
    std::vector<ExchangeCandidate> exchangeCandidates(int x, int y, common::Position p,
                                                      ChainFlags flags) const;

    void reschedule(int c);
    void classCompletion(int c);
    void teacherCompletion(int teacher);
    void teacherEveningPass(int teacher);
    // The lessons still missing after the passes: free regular cells first under the
    // slot-filling chain, then through the displacement chain.
    void finalCompletion(int c);

    // Where a line may still get a lesson on a day.
    enum class DayPlan { Closed, Either, MorningOnly, AfternoonOnly };
    DayPlan dayPlan(int c, int l, int day) const;

private:
    bool chain(int c, int l, common::Position p, ChainFlags flags, cellstatus status,
               CellUndo& moves);
    void completeLines(int c, const std::vector<int>& lines);
    double missingOf(int c, const classplaninfm& line) const;

    PlacementRules& m_rules;
    SlotFilling& m_slots;
    ManualMoves& m_moves;
    Engine& m_engine;
    common::RandomSource& m_random;
    common::UserDialogs& m_dialogs;
    std::vector<std::pair<int, common::Position>> m_tabu;
    int m_displacements = 0;
};

} // namespace tabwright::engine
