#pragma once

// Linked groups: (class, course) pairs taught at the same positions. They are placed before any
// other lesson of a run, as fixed lessons, so the later passes build around them.

#include "common/random_source.h"
#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/engine/rules/placement_rules.h"

#include <string>
#include <vector>

namespace tabwright::engine {

struct LinkedMember {
    int classIndex = -1;
    int lineIndex = -1; // -1: the course is not in the class's plan (the member is skipped)
};

struct LinkedGroup {
    std::string name;
    std::vector<LinkedMember> members; // valid members, in section order
    int periods = 0;                   // weekly periods of the group (first member line)
    int blockLength = -1;              // periods back to back, -1 for "不连排"
    std::vector<common::Position> fixedPositions;
};

std::vector<LinkedGroup> readLinkedGroups(const Engine& engine,
                                          const document::ConditionDocument& document);

// Puts the groups' fixed positions into the members' cells (status fixed). Without overwrite only
// empty cells are filled.
void applyLinkedFixedPositions(Engine& engine, const std::vector<LinkedGroup>& groups,
                               bool overwrite);

// Positions at which every member holds its lesson, fixed: the group's lessons in place.
std::vector<common::Position> heldPositions(const Engine& engine, const LinkedGroup& group);

// The positions each group holds now (see heldPositions), taken before a partial command clears
// classes or teachers.
std::vector<std::vector<common::Position>> linkedSnapshot(const Engine& engine,
                                                          const std::vector<LinkedGroup>& groups);

// Puts back the groups' lessons, cleared by a partial command, at the positions the whole group
// held before (the snapshot), in every member cell that is empty now.
void restoreLinkedLessons(Engine& engine, const std::vector<LinkedGroup>& groups,
                          const std::vector<std::vector<common::Position>>& before);

// Schedules the groups' remaining lessons; a group that cannot be placed is reported and left.
void scheduleLinkedGroups(PlacementRules& rules, const std::vector<LinkedGroup>& groups,
                          common::RandomSource& random, common::UserDialogs& dialogs);

// Whether a period is an early position of the settings (the first N morning or afternoon
// periods, or early self-study), where "尽量早些" courses belong.
bool isEarlyPosition(const Engine& engine, int period);

} // namespace tabwright::engine
