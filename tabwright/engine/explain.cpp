/*
 * Runs the placement rules or the manual move check for one plan line of one class against every
 * day and period of the week, and reports one verdict per position. The plan line is changed
 * through a const_cast while the checks run and is then restored from a copy, so the engine's plan
 * table is the same after the call as before it.
 */
#include "tabwright/engine/explain.h"

#include "tabwright/engine/moves/manual_moves.h"

namespace tabwright::engine {

std::vector<PositionVerdict> explainLesson(Engine& engine,
                                           const document::ConditionDocument& document, int c,
                                           int l, ExplainChain chain) {
    std::vector<PositionVerdict> verdicts;
    classplaninfm* line = const_cast<classplaninfm*>(engine.planLineOf(c, l));
    // An unknown class or line index gives an empty list, not an error.
    if (!line) {
        return verdicts;
    }
    const classplaninfm saved = *line;
    PlacementRules rules(engine, document);
    ManualMoves moves(rules, document);
    const weekstructure& week = engine.week;
    for (int d = 1; d <= week.daycount; ++d) {
        for (int p = 1; p <= week.periodcount(); ++p) {
            PositionVerdict verdict;
            verdict.position = {d, p};
            const classsheetinfm* cell = engine.cell(c, verdict.position);
            verdict.occupied = cell && cell->occupied();
            if (chain == ExplainChain::ManualMove) {
                verdict.allowed = moves.moveCheck(c, l, verdict.position, verdict.message);
            } else {
                // Candidate and score are set again before each position, so every slot-filling
                // check starts from the same line state whatever the previous check left.
                line->candidate = true;
                line->score = 0;
                const Verdict v = week.isRegular(p) ? rules.slotFillingCheck(c, l, verdict.position)
                                                    : rules.selfStudyCheck(c, l, verdict.position);
                verdict.allowed = v.allowed;
                verdict.rule = v.rule;
                verdict.message = v.message;
            }
            verdicts.push_back(std::move(verdict));
        }
    }
    *line = saved;
    return verdicts;
}

} // namespace tabwright::engine
