/*
 * Implements the Engine's lookups and cell edits over its tables. Names resolve to table indexes
 * by a linear first-match scan, with a lazily rebuilt map for classes. Cells are addressed by
 * class index and a 1-based day and period. The accessors answer out-of-range input with null, -1
 * or 0 rather than failing. clearCell and putLine go through cell and share its bounds checks.
 */
#include "tabwright/engine/engine.h"

#include <algorithm>
#include <utility>

namespace tabwright::engine {

namespace {

// The first entry with the name wins; -1 when there is none.
template <typename Table> int indexByName(const Table& table, std::string_view name) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

// Assigns a default Engine, clearing every table and cache, but carries initialisations over so
// the count survives.
void Engine::reset() {
    const std::uint64_t count = initialisations; // a count of the program run, kept for tests
    *this = Engine{};
    initialisations = count;
}

int Engine::classIndex(std::string_view name) const {
    // Rules look classes up by name in their inner loops: a map answers, checked against the
    // table, which anyone may change; a miss or a stale answer falls back to the table itself.
    if (m_classNamesFor != classtable.size()) {
        m_classNames.clear();
        for (std::size_t i = 0; i < classtable.size(); ++i) {
            m_classNames.emplace(classtable[i].name, static_cast<int>(i));
        }
        m_classNamesFor = classtable.size();
    }
    const auto found = m_classNames.find(name);
    // A hit counts only if it is in range and the table still holds that name at that index, which
    // catches renames that left the size unchanged.
    if (found != m_classNames.end() && found->second < static_cast<int>(classtable.size()) &&
        classtable[static_cast<std::size_t>(found->second)].name == name) {
        return found->second;
    }
    // A miss or a stale hit forces a rebuild on the next call; this call answers from the table.
    m_classNamesFor = static_cast<std::size_t>(-1);
    return indexByName(classtable, name);
}
int Engine::courseIndex(std::string_view name) const { return indexByName(coursetable, name); }
int Engine::teacherIndex(std::string_view name) const { return indexByName(teachertable, name); }
int Engine::venueIndex(std::string_view name) const { return indexByName(groundtable, name); }

int Engine::studentGroupIndex(std::string_view name) const {
    // An empty name is never looked up.
    return name.empty() ? -1 : indexByName(studentzhutable, name);
}

// Returns the index of the class's first plan line for the course; -1 for a bad class index, an
// empty course or no match.
int Engine::planLine(int classIndex, std::string_view course) const {
    if (classIndex < 0 || classIndex >= static_cast<int>(classplantable.size()) || course.empty()) {
        return -1;
    }
    const auto& lines = classplantable[static_cast<std::size_t>(classIndex)].lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].course == course) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const classplaninfm* Engine::planLineOf(int classIndex, int lineIndex) const {
    if (classIndex < 0 || classIndex >= static_cast<int>(classplantable.size())) {
        return nullptr;
    }
    const auto& lines = classplantable[static_cast<std::size_t>(classIndex)].lines;
    if (lineIndex < 0 || lineIndex >= static_cast<int>(lines.size())) {
        return nullptr;
    }
    return &lines[static_cast<std::size_t>(lineIndex)];
}

classsheetinfm* Engine::cell(int classIndex, common::Position position) {
    // Reuses the const overload's bounds checks and casts the result back, since this object is
    // non-const here.
    return const_cast<classsheetinfm*>(std::as_const(*this).cell(classIndex, position));
}

const classsheetinfm* Engine::cell(int classIndex, common::Position position) const {
    if (classIndex < 0 || classIndex >= static_cast<int>(timetable.size())) {
        return nullptr;
    }
    const auto& rows = timetable[static_cast<std::size_t>(classIndex)].cells;
    // Bounds come from the stored rows, not from week, so rows beyond daycount are reachable.
    if (position.day < 1 || position.day > static_cast<int>(rows.size())) {
        return nullptr;
    }
    const auto& row = rows[static_cast<std::size_t>(position.day - 1)];
    if (position.period < 1 || position.period > static_cast<int>(row.size())) {
        return nullptr;
    }
    return &row[static_cast<std::size_t>(position.period - 1)];
}

void Engine::clearCell(int classIndex, common::Position position) {
    if (classsheetinfm* target = cell(classIndex, position)) {
        target->clear();
    }
}

void Engine::putLine(int classIndex, int lineIndex, common::Position position, cellstatus status) {
    classsheetinfm* target = cell(classIndex, position);
    if (!target) {
        return;
    }
    const classplaninfm* line = planLineOf(classIndex, lineIndex);
    // An invalid line index clears the cell instead of leaving its old content.
    if (lineIndex < 0 || !line) {
        target->clear();
        return;
    }
    target->status = status;
    target->position = common::positionText(position);
    target->course = line->course;
    target->teacher = line->teacher;
    target->venue = line->venue;
    target->studentGroup = line->studentGroup;
    // A whole lesson replaces both halves, so any second half is cleared.
    target->secondCourse.clear();
    target->secondTeacher.clear();
    target->secondVenue.clear();
}

// Counts lessons of the course over the inclusive day and period ranges. A split cell gives half a
// lesson per matching half, so one holding the course in both halves counts 1. An unsplit cell
// counts 1 when its course matches, or when its first course is empty and its second matches.
double Engine::countLessons(int classIndex, std::string_view course, int firstDay, int lastDay,
                            int firstPeriod, int lastPeriod) const {
    double count = 0;
    for (int day = firstDay; day <= lastDay; ++day) {
        for (int period = firstPeriod; period <= lastPeriod; ++period) {
            const classsheetinfm* c = cell(classIndex, {day, period});
            if (!c || !c->occupied()) {
                continue;
            }
            if (c->isSplit()) {
                count += (c->course == course ? 0.5 : 0) + (c->secondCourse == course ? 0.5 : 0);
            } else if (c->course == course || (c->course.empty() && c->secondCourse == course)) {
                count += 1;
            }
        }
    }
    return count;
}

void Engine::clearClass(int classIndex) {
    if (classIndex < 0 || classIndex >= static_cast<int>(timetable.size())) {
        return;
    }
    for (auto& row : timetable[static_cast<std::size_t>(classIndex)].cells) {
        for (classsheetinfm& c : row) {
            c.clear();
        }
    }
}

void Engine::clearDayPart(int classIndex, DayPart part) {
    // All clears every row, including staging rows beyond daycount; other parts touch only days
    // 1..daycount.
    if (part == DayPart::All) {
        clearClass(classIndex);
        return;
    }
    for (int day = 1; day <= week.daycount; ++day) {
        for (int period = week.firstPeriod(part); period <= week.lastPeriod(part); ++period) {
            clearCell(classIndex, {day, period});
        }
    }
}

int Engine::placedLessons(int classIndex, DayPart part) const {
    if (classIndex < 0 || classIndex >= static_cast<int>(timetable.size())) {
        return 0;
    }
    const auto& rows = timetable[static_cast<std::size_t>(classIndex)].cells;
    int lessons = 0;
    for (std::size_t d = 0; d < rows.size(); ++d) {
        // Rows past daycount are staging rows; they count only for All, since the week's parts say
        // nothing about them.
        const bool staging = static_cast<int>(d) >= week.daycount;
        for (std::size_t p = 0; p < rows[d].size(); ++p) {
            const bool placed = rows[d][p].isPlacedLesson();
            const bool inPart =
                part == DayPart::All || (!staging && week.inPart(part, static_cast<int>(p) + 1));
            lessons += placed && inPart ? 1 : 0;
        }
    }
    return lessons;
}

// Returns true as soon as any class has a lesson counted by placedLessons with its default part.
bool Engine::hasPlacedLessons() const {
    for (std::size_t c = 0; c < timetable.size(); ++c) {
        if (placedLessons(static_cast<int>(c)) > 0) {
            return true;
        }
    }
    return false;
}

} // namespace tabwright::engine
