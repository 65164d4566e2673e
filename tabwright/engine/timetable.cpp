/*
 * Builds and re-shapes the per-class timetable grids, and brings split cells into one shape.
 * emptySchedule makes daycount day rows plus one trailing staging row. reshapeSchedule starts from
 * such an empty grid and copies in only the old cells whose day and period still fit, always
 * copying the staging row into the new staging row.
 */
#include "tabwright/engine/timetable.h"

#include <algorithm>

namespace tabwright::engine {

void classsheetinfm::normaliseHalves() {
    // Only a cell whose first half is empty and whose second half is not changes: course, teacher
    // and venue move up, and status, position and studentGroup stay as they were.
    if (course.empty() && !secondCourse.empty()) {
        course = std::move(secondCourse);
        teacher = std::move(secondTeacher);
        venue = std::move(secondVenue);
        secondCourse.clear();
        secondTeacher.clear();
        secondVenue.clear();
    }
}

classschedule emptySchedule(const std::string& className, int daycount, int periodcount) {
    classschedule schedule;
    schedule.className = className;
    // Negative counts clamp to zero, so daycount -1 still gives one row, the staging row.
    schedule.cells.assign(
        static_cast<std::size_t>(std::max(daycount, 0) + 1),
        std::vector<classsheetinfm>(static_cast<std::size_t>(std::max(periodcount, 0))));
    return schedule;
}

classschedule reshapeSchedule(const classschedule& schedule, int daycount, int periodcount) {
    classschedule shaped = emptySchedule(schedule.className, daycount, periodcount);
    if (schedule.cells.empty()) {
        return shaped;
    }
    // The old day rows, without the staging row.
    const std::size_t oldDays = schedule.cells.size() - 1;
    auto copyRow = [periodcount](const std::vector<classsheetinfm>& from,
                                 std::vector<classsheetinfm>& to) {
        const std::size_t n = std::min(from.size(), static_cast<std::size_t>(periodcount));
        std::copy_n(from.begin(), n, to.begin());
    };
    // Stops at the smaller day count: 6 old days into a 5-day week keeps days 1 to 5 and drops day
    // 6.
    for (std::size_t day = 0; day < oldDays && day < static_cast<std::size_t>(daycount); ++day) {
        copyRow(schedule.cells[day], shaped.cells[day]);
    }
    // The staging row is copied last-to-last, so a change in day count never turns it into a day
    // row.
    copyRow(schedule.cells.back(), shaped.cells.back());
    return shaped;
}

} // namespace tabwright::engine
