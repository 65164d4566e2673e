#pragma once

// A placement group: lessons placed together, all or nothing (a teacher's lessons of one day, the
// periods of a double lesson, one lesson in merged classes). Every tentative placement that fails
// is undone cell by cell, restoring status and texts exactly.

#include "common/position.h"
#include "tabwright/engine/rules/placement_rules.h"

#include <string>
#include <vector>

namespace tabwright::engine {

struct GroupItem {
    int classIndex = -1;
    int lineIndex = -1;
    common::Position position;

    friend bool operator==(const GroupItem&, const GroupItem&) = default;
};

using PlacementGroup = std::vector<GroupItem>;

// The text form: class index "|" line index "|" position "|" "@" per item.
std::string groupText(const PlacementGroup& group);

// Cells changed by a placement, to put back exactly as they were.
class CellUndo {
public:
    explicit CellUndo(Engine& engine) : m_engine(engine) {}
    // Remembers the cell before it is changed (once per cell).
    classsheetinfm* touch(int classIndex, common::Position position);
    void undo();
    void forget() { m_saved.clear(); }
    // Hands the remembered cells to an enclosing record, which keeps its own older states.
    void mergeInto(CellUndo& outer);
    bool empty() const { return m_saved.empty(); }

    struct Saved {
        int classIndex;
        common::Position position;
        classsheetinfm cell; // as it was before the first change
    };
    // The cells remembered, in the order they were first touched.
    const std::vector<Saved>& saved() const { return m_saved; }

private:
    Engine& m_engine;
    std::vector<Saved> m_saved;
};

// Puts a lesson of a line into a cell through the undo record. A half-period line joins an
// occupied cell only as the second half of another half-period line of the class whose second
// half is empty (keeping the cell's status); a whole-period line needs an empty cell. False when
// the cell cannot take it.
bool putLesson(Engine& engine, CellUndo& undo, int classIndex, int lineIndex,
               common::Position position, cellstatus status = cellstatus::placed);

// The companions of each item: the same lesson in every merged class, and for a half-period line
// whose shared period is still open, the partner line (or the first other half-period line whose
// count is whole) at the same position.
PlacementGroup withCompanions(const Engine& engine, const PlacementGroup& group);

// Places the group under the group placement check. With keep false the group is only tried:
// undone after a success too.
bool placeGroup(PlacementRules& rules, const PlacementGroup& group, bool keep);

} // namespace tabwright::engine
