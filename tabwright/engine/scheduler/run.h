#pragma once

// The passes of one scheduling run, shared by the command files.

#include "tabwright/engine/moves/manual_moves.h"
#include "tabwright/engine/passes/double_lessons.h"
#include "tabwright/engine/passes/linked_groups.h"
#include "tabwright/engine/passes/repair.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/engine/scheduler/slot_filling.h"

#include <cmath>
#include <cstddef>

namespace tabwright::engine {

// The progress after item k of n of a phase running from F to T: F + round(k / n x (T - F)),
// halves to even.
inline int phaseValue(int from, int to, std::size_t k, std::size_t n) {
    if (n == 0) {
        return to;
    }
    return from + static_cast<int>(std::nearbyint(static_cast<double>(k) / static_cast<double>(n) *
                                                  (to - from)));
}

// The passes of one run, built on the tables of the initialisation that starts it.
struct SchedulingCommands::Run {
    Run(Engine& engine, const document::ConditionDocument& document, common::UserDialogs& dialogs,
        common::RandomSource& random, RunOptions options)
        : active(engine), rules(engine, document), moves(rules, document), placement(rules),
          doubles(placement, random, options), slots(rules, moves, random, options),
          repair(rules, slots, moves, random, dialogs), groups(readLinkedGroups(engine, document)) {
    }

    // Marks the engine busy for as long as the run lives.
    struct Active {
        explicit Active(Engine& e) : engine(e) { engine.runActive = true; }
        ~Active() { engine.runActive = false; }
        Active(const Active&) = delete;
        Active& operator=(const Active&) = delete;
        Engine& engine;
    } active;
    PlacementRules rules;
    ManualMoves moves;
    TeacherPlacement placement;
    DoubleLessons doubles;
    SlotFilling slots;
    Repair repair;
    std::vector<LinkedGroup> groups;
};

} // namespace tabwright::engine
