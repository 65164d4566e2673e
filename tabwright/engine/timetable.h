#pragma once

// The live timetable: one grid of cells per class, daycount + 1 rows of periodcount cells; row
// d-1 holds day d and the last row is the staging row ("暂存区") for lessons set aside by hand.

#include "common/position.h"

#include <string>
#include <vector>

namespace tabwright::engine {

enum class cellstatus : int { empty = 0, filled = 1, fixed = 2, blocked = 3, placed = 4 };

// A period may be split between two half-period courses (odd and even weeks): the first half
// uses course, teacher and venue, the second half the second ones.
struct classsheetinfm {
    cellstatus status = cellstatus::empty;
    std::string position;
    std::string course;
    std::string teacher;
    std::string venue;
    std::string secondCourse;
    std::string secondTeacher;
    std::string secondVenue;
    std::string studentGroup;

    bool occupied() const { return status != cellstatus::empty; }
    bool isSplit() const { return !course.empty() && !secondCourse.empty(); }
    // A lesson a run or a person put here (not fixed in advance, not blocked): what clearing loses.
    bool isPlacedLesson() const {
        return (status == cellstatus::filled || status == cellstatus::placed) &&
               (!course.empty() || !secondCourse.empty());
    }
    // Empties the cell: status 0 and every text.
    void clear() { *this = classsheetinfm{}; }
    // A lone second half becomes the first half, so every reader sees one shape.
    void normaliseHalves();

    friend bool operator==(const classsheetinfm&, const classsheetinfm&) = default;
};

struct classschedule {
    std::string className;
    std::vector<std::vector<classsheetinfm>> cells; // [day - 1][period - 1]; last row staging

    friend bool operator==(const classschedule&, const classschedule&) = default;
};

// An empty grid for the week.
classschedule emptySchedule(const std::string& className, int daycount, int periodcount);

// The same class re-shaped to another week: cells whose day and period still exist are kept,
// the staging row stays the staging row.
classschedule reshapeSchedule(const classschedule& schedule, int daycount, int periodcount);

} // namespace tabwright::engine
