#pragma once

// Rules for moving and exchanging lessons by hand: which positions a lesson may go to, the
// notices worth seeing even when a move is allowed, and merged-class lessons moving together.
// The adjustment switches ("课程互换设置") come from the document.

#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/sections/exchange_record.h"
#include "tabwright/engine/passes/placement_group.h"
#include "tabwright/engine/rules/placement_rules.h"

#include <string>
#include <vector>

namespace tabwright::engine {

// The switches stored in the document, or their defaults.
document::ExchangeRecord adjustmentSwitches(const document::ConditionDocument& document);

// An exchange keeps early self-study, regular and evening periods apart.
bool dayPartsCompatible(const weekstructure& week, common::Position a, common::Position b,
                        std::string& message);

// What an exchange of two cells did and what the person should read.
struct SwapResult {
    bool swapped = false;
    std::string refusal; // why nothing changed (a warning); empty when there is nothing to say
    std::string notices; // allowed, but worth seeing (lines joined by "\r"; information)
    // A merged class that could not follow its lesson; set only while the switch "warn about
    // combined classes" is on, and worth showing when there are no notices.
    std::string warning;
    std::vector<std::string> records; // merged-class moves, class "|" position "|"
};

class ManualMoves {
public:
    ManualMoves(PlacementRules& rules, const document::ConditionDocument& document);

    // May line l of class c go to the target? The message holds the refusal, or the notices of
    // an allowed move (lines joined by "\r"); the refusing rule, when one of the placement rules
    // refused, goes to refusedBy.
    bool moveCheck(int c, int l, common::Position target, std::string& message,
                   Rule* refusedBy = nullptr);

    // Puts the lesson of a merged line into every merged class at the position (status placed).
    // On a refusal every move is undone. Each move is recorded as class "|" position "|".
    bool mergedClassMove(int c, int l, common::Position position, std::string& message,
                         std::vector<std::string>& records);
    // The same, with the cells it changed handed to the caller's undo record on success.
    bool mergedClassMove(int c, int l, common::Position position, std::string& message,
                         std::vector<std::string>& records, CellUndo& outer);

    // The positions of the same day-part kind to which the lesson at the selected position may
    // go, in exchange for whatever is there. A second half without a half-period line is offered
    // for clearing first.
    std::vector<std::string> targets(const std::string& className, common::Position selected,
                                     common::UserDialogs& dialogs);

    // Exchanges the lessons of class c at two positions of the same kind of day part (a lesson
    // and an empty cell exchange too), each half of a split cell under the move check; merged
    // classes follow their lesson. Refused, nothing changes.
    SwapResult swap(int c, common::Position from, common::Position to);

    // The exchange itself, without checks: the lessons of the two cells change places, each
    // taking the status of the cell it came from (keepStatus) or placed; merged classes follow a
    // lesson put into the week. Every cell changed, partner classes' too, goes to the record.
    // Answers the merged-class warning, if any.
    std::string exchange(int c, common::Position from, common::Position to, bool keepStatus,
                         CellUndo& record, std::vector<std::string>& records);

    const document::ExchangeRecord& switches() const { return m_switches; }

private:
    bool syncCourseFits(int c, int l, common::Position position);

    PlacementRules& m_rules;
    Engine& m_engine;
    document::ExchangeRecord m_switches;
};

} // namespace tabwright::engine
