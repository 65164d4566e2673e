/*
 * Provides all-or-nothing placement of lesson groups. CellUndo stores the state of a cell the
 * first time it is touched and puts the stored states back on undo. putLesson writes a lesson
 * through such a record, either into an empty cell or as the second half of a half-period lesson.
 * withCompanions adds merged-class copies and half-period partners to a group. placeGroup checks
 * and places the items in order and undoes everything on the first failure. Callers touch a cell
 * before they change it, which is what makes undo exact.
 */
#include "tabwright/engine/passes/placement_group.h"

#include <algorithm>
#include <cmath>

namespace tabwright::engine {

using common::Position;

std::string groupText(const PlacementGroup& group) {
    std::string text;
    for (const GroupItem& item : group) {
        text += std::to_string(item.classIndex) + "|" + std::to_string(item.lineIndex) + "|" +
                common::positionText(item.position) + "|@";
    }
    return text;
}

// Returns null and records nothing when the engine has no such cell. Only the first touch of a
// cell saves it, so later changes to the same cell are still undone back to its state from before
// the first change.
classsheetinfm* CellUndo::touch(int classIndex, Position position) {
    classsheetinfm* cell = m_engine.cell(classIndex, position);
    if (!cell) {
        return nullptr;
    }
    const bool known = std::any_of(m_saved.begin(), m_saved.end(), [&](const Saved& s) {
        return s.classIndex == classIndex && s.position == position;
    });
    if (!known) {
        m_saved.push_back({classIndex, position, *cell});
    }
    return cell;
}

// When the outer record already knows a cell it keeps its own entry, which is the older state;
// only new cells are appended. This record is emptied afterwards, so a later undo on it does
// nothing.
void CellUndo::mergeInto(CellUndo& outer) {
    for (const Saved& saved : m_saved) {
        const bool known =
            std::any_of(outer.m_saved.begin(), outer.m_saved.end(), [&](const Saved& s) {
                return s.classIndex == saved.classIndex && s.position == saved.position;
            });
        if (!known) {
            outer.m_saved.push_back(saved);
        }
    }
    m_saved.clear();
}

// Restores the cells in reverse order of first touch and then clears the record, so a second undo
// changes nothing. Cells the engine no longer returns are skipped.
void CellUndo::undo() {
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        if (classsheetinfm* cell = m_engine.cell(it->classIndex, it->position)) {
            *cell = it->cell;
        }
    }
    m_saved.clear();
}

// An empty cell is touched and then written with the given status. An occupied cell is accepted
// only for a half-period line joining a cell whose course differs from the line's, whose second
// half is empty, whose status is filled, fixed or placed, and whose own course is also a
// half-period line of this class.
bool putLesson(Engine& engine, CellUndo& undo, int classIndex, int lineIndex, Position position,
               cellstatus status) {
    const classplaninfm* line = engine.planLineOf(classIndex, lineIndex);
    const classsheetinfm* current = engine.cell(classIndex, position);
    if (!line || !current) {
        return false;
    }
    if (!current->occupied()) {
        undo.touch(classIndex, position);
        engine.putLine(classIndex, lineIndex, position, status);
        return true;
    }
    // Only the second half of a half-period lesson of this class is open to a half-period line.
    if (!line->hasHalf || !current->secondCourse.empty() || current->course.empty() ||
        current->course == line->course ||
        (current->status != cellstatus::filled && current->status != cellstatus::fixed &&
         current->status != cellstatus::placed)) {
        return false;
    }
    const int first = engine.planLine(classIndex, current->course);
    const classplaninfm* firstLine = engine.planLineOf(classIndex, first);
    if (!firstLine || !firstLine->hasHalf) {
        return false;
    }
    // Only the second-half fields are written; the cell's status and first course stay as they
    // were.
    classsheetinfm* cell = undo.touch(classIndex, position);
    cell->secondCourse = line->course;
    cell->secondTeacher = line->teacher;
    cell->secondVenue = line->venue;
    return true;
}

// Each item is added once, by GroupItem equality. Only the items of the input group are expanded;
// the companions added here are not searched for companions of their own.
PlacementGroup withCompanions(const Engine& engine, const PlacementGroup& group) {
    PlacementGroup result;
    const weekstructure& week = engine.week;
    auto add = [&result](const GroupItem& item) {
        if (std::find(result.begin(), result.end(), item) == result.end()) {
            result.push_back(item);
        }
    };
    auto wholeCount = [&](int c, const classplaninfm& line) {
        const double n = engine.countLessons(c, line.course, 1, week.daycount, week.firstMorning(),
                                             week.lastAfternoon());
        // A whole count means the shared half period is still open. For example, 3.0 counts as
        // whole, while 2.5 does not, because its half is already placed.
        return n == std::floor(n);
    };
    for (const GroupItem& item : group) {
        add(item);
        const classplaninfm* line = engine.planLineOf(item.classIndex, item.lineIndex);
        if (!line) {
            continue;
        }
        for (const std::string& merged : line->mergedClasses) {
            const int c = engine.classIndex(merged);
            const int l = engine.planLine(c, line->course);
            if (l >= 0) {
                add({c, l, item.position});
            }
        }
        if (line->hasHalf && wholeCount(item.classIndex, *line)) {
            int partner = line->partnerLine;
            if (partner < 0) {
                const auto& lines =
                    engine.classplantable[static_cast<std::size_t>(item.classIndex)].lines;
                for (std::size_t k = 0; k < lines.size(); ++k) {
                    if (static_cast<int>(k) != item.lineIndex && lines[k].hasHalf &&
                        wholeCount(item.classIndex, lines[k])) {
                        partner = static_cast<int>(k);
                        break;
                    }
                }
            }
            if (partner >= 0) {
                add({item.classIndex, partner, item.position});
            }
        }
    }
    return result;
}

// A whole-period line needs an empty cell, while a half-period line goes on to putLesson, which
// decides. Each item is checked and then placed before the next is checked, so later checks see
// the earlier items. With keep false the group is undone after a success too, so the call only
// reports whether the group fits.
bool placeGroup(PlacementRules& rules, const PlacementGroup& group, bool keep) {
    Engine& engine = rules.engine();
    CellUndo undo(engine);
    for (const GroupItem& item : group) {
        const classplaninfm* line = engine.planLineOf(item.classIndex, item.lineIndex);
        const classsheetinfm* cell = engine.cell(item.classIndex, item.position);
        if (!line || !cell || !engine.week.contains(item.position.day, item.position.period) ||
            (!line->hasHalf && cell->occupied())) {
            undo.undo();
            return false;
        }
        if (!rules.groupPlacementCheck(item.classIndex, item.lineIndex, item.position).allowed ||
            !putLesson(engine, undo, item.classIndex, item.lineIndex, item.position)) {
            undo.undo();
            return false;
        }
    }
    if (!keep) {
        undo.undo();
    }
    return true;
}

} // namespace tabwright::engine
