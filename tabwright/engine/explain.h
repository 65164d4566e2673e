#pragma once

// "Why can this lesson not go there?": every position of the week with the verdict of the rules
// for one plan line — the chain the scheduler's slot filling runs, or the manual move check.

#include "tabwright/document/condition_document.h"
#include "tabwright/engine/rules/placement_rules.h"

#include <string>
#include <vector>

namespace tabwright::engine {

enum class ExplainChain { SlotFilling, ManualMove };

struct PositionVerdict {
    common::Position position;
    bool allowed = false;
    bool occupied = false; // the cell already holds a lesson or is blocked (slot filling skips it)
    Rule rule = Rule::None;
    std::string message; // the refusal, or the notices of an allowed move
};

// Regular periods go through the slot-filling chain (or the move check), self-study periods
// through the self-study chain. The line's score and candidate flag are restored afterwards.
std::vector<PositionVerdict> explainLesson(Engine& engine,
                                           const document::ConditionDocument& document, int c,
                                           int l, ExplainChain chain);

} // namespace tabwright::engine
