#pragma once

// The lines a timetable view is filled from: one per shown cell of a class, of every class a
// teacher teaches, or of every class using a venue, each "first|second|position|fourth|". The
// status texts and unplaced-lesson messages of the three modes come from the same tables.

#include "common/position.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/engine/engine.h"

#include <map>
#include <string>
#include <vector>

namespace tabwright::views {

enum class ViewMode { Class = 1, Teacher = 2, Venue = 3 };

// The view's four check boxes. Their captions change with the mode: the second is the venue in
// class mode and the class otherwise, the third the teacher in class and venue mode and the venue
// in teacher mode.
struct DisplayOptions {
    bool course = true;
    bool second = true;
    bool third = true;
    bool studentGroups = false;

    friend bool operator==(const DisplayOptions&, const DisplayOptions&) = default;
};

struct ViewLine {
    std::string first;
    std::string second;
    common::Position position;
    std::string fourth;

    // The stored form, each field followed by "|".
    std::string text() const;
    friend bool operator==(const ViewLine&, const ViewLine&) = default;
};

// Class mode: the shown cells of the week day by day, then the holding area (day daycount + 1),
// whose second field ends in ":" and the course's unplaced periods.
std::vector<ViewLine> classLines(const engine::Engine& engine, int c,
                                 const DisplayOptions& options);
// Teacher mode: the assigned classes' cells holding the assigned course, assignment by assignment.
std::vector<ViewLine> teacherLines(const engine::Engine& engine, int t,
                                   const DisplayOptions& options);
// Venue mode: every class's cells whose venue or second venue is the venue, class by class.
std::vector<ViewLine> venueLines(const engine::Engine& engine, const std::string& venue,
                                 const DisplayOptions& options);

// The grid text per position: field 1, a line break, fields 2 and 4; lines at one position are
// stacked with a line break between them.
std::map<std::pair<int, int>, std::string> cellTexts(const std::vector<ViewLine>& lines);

// A line's unplaced periods per day part (halves 0.5; the regular part includes the half period).
struct Unplaced {
    double early = 0;
    double regular = 0;
    double evening = 0;
    double total() const { return early + regular + evening; }
};
Unplaced unplacedOf(const engine::Engine& engine, int c, int l);

// The status bar and the "未排课程" message of each mode. The venue texts read the venue's plan
// lines from the document's classes (their venue field), given as (class, course) pairs.
std::string classStatus(const engine::Engine& engine, int c);
std::string classUnplacedMessage(const engine::Engine& engine, int c);
std::string teacherStatus(const engine::Engine& engine, int t);
std::string teacherUnplacedMessage(const engine::Engine& engine, int t);
std::string venueStatus(const engine::Engine& engine, const std::string& venue,
                        const std::vector<std::pair<std::string, std::string>>& plannedLines);
std::string
venueUnplacedMessage(const engine::Engine& engine, const std::string& venue,
                     const std::vector<std::pair<std::string, std::string>>& plannedLines);

// The plan lines of every class whose venue field names the venue, as (class, course), read from
// the document (the venue view's status texts).
std::vector<std::pair<std::string, std::string>>
venuePlanLines(const document::ConditionDocument& document, const std::string& venue);

// The teacher text of a cell's lesson in class c: the cell's teacher and, for each further
// teacher of the course's plan line, "&" and the name; a second lesson's after "/".
std::string cellTeacherText(const engine::Engine& engine, int c,
                            const engine::classsheetinfm& cell);

} // namespace tabwright::views
