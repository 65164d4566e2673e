/*
 * Writes the engine's timetable out as text lines and reads it back in. timetableBlockLines gives,
 * per class, a begin marker, one '|'-separated line per occupied cell and an end marker.
 * loadTimetableBlock finds each class's section through the same entitySection marker and writes
 * the parsed fields into the engine's cells. hasLessons scans for any occupied cell.
 */
#include "tabwright/engine/timetable_block.h"

#include "common/fields.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/section_index.h"
#include "tabwright/document/sections/cell_line.h"

namespace tabwright::engine {

using namespace tabwright::document;

std::vector<std::string> timetableBlockLines(const Engine& engine) {
    std::vector<std::string> lines;
    for (const classschedule& schedule : engine.timetable) {
        const Marker marker = entitySection(prefix::sheet, schedule.className);
        lines.push_back(marker.begin);
        // Walks every row, the staging row included; its position text gets day daycount + 1.
        for (std::size_t d = 0; d < schedule.cells.size(); ++d) {
            for (std::size_t p = 0; p < schedule.cells[d].size(); ++p) {
                const classsheetinfm& c = schedule.cells[d][p];
                if (!c.occupied()) {
                    continue;
                }
                // The position is the cell's place in the grid, whatever text it carries.
                const std::string fields[] = {
                    common::positionText(static_cast<int>(d) + 1, static_cast<int>(p) + 1),
                    std::to_string(static_cast<int>(c.status)),
                    c.course,
                    c.teacher,
                    c.venue,
                    c.secondCourse,
                    c.secondTeacher,
                    c.secondVenue,
                    c.studentGroup};
                // Every field, the last included, is followed by '|'. So each written line has
                // nine separators, well above the six that loadTimetableBlock needs to read the
                // second half and the group.
                std::string line;
                for (const std::string& f : fields) {
                    line += f;
                    line += '|';
                }
                lines.push_back(std::move(line));
            }
        }
        lines.push_back(marker.end);
    }
    return lines;
}

void loadTimetableBlock(Engine& engine, const std::vector<std::string>& blockLines,
                        const std::function<void(std::size_t, std::size_t)>& progress) {
    // The lines are wrapped as a document so that SectionIndex can find each class's begin/end
    // pair.
    const ConditionDocument lines(blockLines);
    const SectionIndex block(lines);
    // Sections are looked up by the names of the engine's classes, so a section for a class the
    // engine lacks is never read. Cells that no line names keep whatever they already held.
    for (std::size_t c = 0; c < engine.timetable.size(); ++c) {
        const Marker marker = entitySection(prefix::sheet, engine.timetable[c].className);
        for (const std::string& text : block.sectionLines(marker)) {
            if (text.empty()) {
                continue;
            }
            const CellLine line = CellLine::parse(text);
            const std::optional<common::Position> position = line.position();
            const int status = line.status();
            // Status 0 (empty) is skipped. This loses nothing, since empty cells are never
            // written.
            if (!position || !engine.week.contains(position->day, position->period) ||
                status <= 0) {
                continue;
            }
            // engine.cell may return null; such a line is dropped like an unreadable one.
            classsheetinfm* cell = engine.cell(static_cast<int>(c), *position);
            if (!cell) {
                continue;
            }
            cell->status = static_cast<cellstatus>(status);
            cell->position = common::positionText(*position);
            cell->course = line.text(CellLine::Course);
            cell->teacher = line.text(CellLine::Teacher);
            cell->venue = line.text(CellLine::Venue);
            // A line with fewer than six '|' is taken as carrying only the first half: its
            // second-half and group fields are cleared, not read.
            const bool full = common::count(text, '|') >= 6;
            cell->secondCourse = full ? line.text(CellLine::SecondCourse) : std::string();
            cell->secondTeacher = full ? line.text(CellLine::SecondTeacher) : std::string();
            cell->secondVenue = full ? line.text(CellLine::SecondVenue) : std::string();
            cell->studentGroup = full ? line.text(CellLine::StudentGroup) : std::string();
            // Normalising last means a line that filled only the second half loads as a first-half
            // lesson.
            cell->normaliseHalves();
        }
        // Called once per class, after its lines, with (classes done, total classes).
        if (progress) {
            progress(c + 1, engine.timetable.size());
        }
    }
}

// Any status other than empty counts, blocked or staged cells too.
bool hasLessons(const Engine& engine) {
    for (const classschedule& schedule : engine.timetable) {
        for (const auto& row : schedule.cells) {
            for (const classsheetinfm& cell : row) {
                if (cell.occupied()) {
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace tabwright::engine
