/*
 * Writes a document's class restrictions into the engine's timetable cells and builds a
 * per-teacher list of plan entries. For each chosen class, the limit section first marks empty
 * cells blocked. The fixed section then places lessons from the class plan, skipping any slot
 * whose status is blocked. Items are read as value:position pairs. Positions outside the week or
 * outside lowest..highest are skipped quietly; unreadable ones mark the result failed but do not
 * stop the rest.
 */
#include "tabwright/engine/initialisation.h"

#include "common/fields.h"
#include "common/position.h"

#include <algorithm>
#include <optional>

namespace tabwright::engine {

using namespace tabwright::document;

namespace {

// The single message set whenever any item's position cannot be read.
const std::string kUnreadable = "初始化班级排课限制或预排课程错误！";

struct Item {
    std::string value;
    std::optional<common::Position> position;
};

// The items of a position section: value ":" position "|". An item without a readable position
// comes back without one.
std::vector<Item> itemsOf(const std::vector<std::string>& lines) {
    std::vector<Item> items;
    for (const std::string& line : lines) {
        for (const std::string& text : common::split(line, '|')) {
            // The last colon splits the item, so a value may itself contain colons; text with no
            // colon becomes an item without a position.
            const std::size_t colon = text.rfind(':');
            if (colon == std::string::npos) {
                items.push_back({text, std::nullopt});
            } else {
                items.push_back(
                    {text.substr(0, colon), common::parsePosition(text.substr(colon + 1))});
            }
        }
    }
    return items;
}

// A half-period lesson takes the first half of an empty cell and the second half of a cell whose
// first half is taken; a cell already holding the course is left as it is.
void putHalf(classsheetinfm& cell, const classplaninfm& line) {
    // Returning here leaves the cell's lessons as they are; the caller still marks the cell fixed.
    if (cell.course == line.course || cell.secondCourse == line.course) {
        return;
    }
    if (cell.course.empty()) {
        cell.course = line.course;
        cell.teacher = line.teacher;
        cell.venue = line.venue;
    } else {
        cell.secondCourse = line.course;
        cell.secondTeacher = line.teacher;
        cell.secondVenue = line.venue;
    }
    // In either branch the student group comes from the new lesson, replacing the cell's previous
    // one.
    cell.studentGroup = line.studentGroup;
}

} // namespace

ApplyResult applyClassRestrictions(Engine& engine, const ConditionDocument& document,
                                   const std::vector<int>& classIndexes, int lowest, int highest,
                                   bool overwrite) {
    ApplyResult result;
    const weekstructure& week = engine.week;
    // The item's position when it lies in the week and in the periods applied; an item without a
    // readable position is reported and skipped.
    auto positionOf = [&](const Item& item) -> std::optional<common::Position> {
        if (!item.position) {
            // Processing continues; the failure is reported only through result.
            result.ok = false;
            result.message = kUnreadable;
            return std::nullopt;
        }
        const common::Position p = *item.position;
        // Positions outside the week or outside the period range are dropped without touching
        // result.
        if (!week.contains(p.day, p.period) || p.period < lowest || p.period > highest) {
            return std::nullopt;
        }
        return p;
    };
    for (int c : classIndexes) {
        // Class indexes outside the class table are skipped.
        if (c < 0 || c >= static_cast<int>(engine.classtable.size())) {
            continue;
        }
        const std::string& name = engine.classtable[static_cast<std::size_t>(c)].name;
        for (const Item& item :
             itemsOf(document.sectionLines(entitySection(prefix::classLimit, name)))) {
            const auto position = positionOf(item);
            if (!position) {
                continue;
            }
            const common::Position p = *position;
            classsheetinfm* cell = engine.cell(c, p);
            // A lesson already there stays; only an empty cell is marked.
            if (cell && !cell->occupied()) {
                cell->status = cellstatus::blocked;
            }
        }
        for (const Item& item :
             itemsOf(document.sectionLines(entitySection(prefix::classFixed, name)))) {
            const auto position = positionOf(item);
            if (!position) {
                continue;
            }
            const common::Position p = *position;
            classsheetinfm* cell = engine.cell(c, p);
            const int lineIndex = engine.planLine(c, item.value);
            const classplaninfm* line = engine.planLineOf(c, lineIndex);
            // Skips the item when the cell is missing, no plan line matches the value, the line
            // has no course index, or the slot is blocked.
            if (!cell || !line || line->courseIndex < 0 || cell->status == cellstatus::blocked) {
                continue;
            }
            // Half lessons go through putHalf whatever overwrite says; a whole lesson replaces an
            // occupied cell only when overwrite is set.
            if (line->hasHalf) {
                putHalf(*cell, *line);
            } else if (overwrite || !cell->occupied()) {
                cell->course = line->course;
                cell->teacher = line->teacher;
                cell->venue = line->venue;
                cell->studentGroup = line->studentGroup;
            } else {
                continue;
            }
            cell->status = cellstatus::fixed;
            cell->position = common::positionText(p);
        }
    }
    return result;
}

// Groups plan entries by teacher. For each class in the class-name section and each of its plan
// lines, every name in field 2, plus field 16 when the line has at least 16 separators, receives
// the entry "class|f1|f3|f11|f12|". The class part gets the merged-class field appended after a
// comma when that field contains a comma.
std::vector<std::string> teacherAssignmentList(const ConditionDocument& document) {
    using common::field;
    std::vector<std::string> list;
    for (const std::string& classLine :
         document.sectionLines(singletonSection(section::className))) {
        const std::string className = field(classLine, '|', 1);
        for (const std::string& line :
             document.sectionLines(entitySection(prefix::classPlan, className))) {
            std::string names = field(line, '|', 2);
            if (!names.empty()) {
                names += '&';
            }
            if (common::count(line, '|') >= 16) {
                names += field(line, '|', 16);
            }
            const std::string merged = field(line, '|', 9);
            const std::string classText =
                merged.find(',') != std::string::npos ? className + "," + merged : className;
            const std::string entry = classText + "|" + field(line, '|', 1) + "|" +
                                      field(line, '|', 3) + "|" + field(line, '|', 11) + "|" +
                                      field(line, '|', 12) + "|";
            // Each name owns a run of name_begin, its entries, name_end. A later entry is inserted
            // before the existing name_end, so a teacher in two classes gives [A_begin, e1, e2,
            // A_end] in first-seen order.
            for (const std::string& name : common::split(names, '&')) {
                const auto end = std::find(list.begin(), list.end(), name + "_end");
                if (end == list.end()) {
                    list.push_back(name + "_begin");
                    list.push_back(entry);
                    list.push_back(name + "_end");
                } else {
                    list.insert(end, entry);
                }
            }
        }
    }
    return list;
}

} // namespace tabwright::engine
