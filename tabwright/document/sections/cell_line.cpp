/*
 * Reads and writes one stored timetable cell as a field record whose field numbers follow the
 * Field enumeration, turning the position and status fields into typed values on demand.
 */
#include "tabwright/document/sections/cell_line.h"

#include "common/fields.h"

namespace tabwright::document {

CellLine CellLine::parse(std::string_view line) {
    CellLine record;
    record.assign(line);
    return record;
}

CellLine CellLine::make(common::Position position, int status, std::string course,
                        std::string teacher, std::string venue, std::string secondCourse,
                        std::string secondTeacher, std::string secondVenue,
                        std::string studentGroup) {
    CellLine record;
    // All nine fields are set in stored order, so a line made here always has nine fields, empty
    // texts included.
    record.set(Position, common::positionText(position));
    record.set(Status, std::to_string(status));
    record.set(Course, std::move(course));
    record.set(Teacher, std::move(teacher));
    record.set(Venue, std::move(venue));
    record.set(SecondCourse, std::move(secondCourse));
    record.set(SecondTeacher, std::move(secondTeacher));
    record.set(SecondVenue, std::move(secondVenue));
    record.set(StudentGroup, std::move(studentGroup));
    return record;
}

std::optional<common::Position> CellLine::position() const {
    return common::parsePosition(text(Position));
}

int CellLine::status() const {
    const auto value = common::strictInteger(text(Status));
    // Only an integer from 0 to 4 passes; "5" gives -1, so callers can tell an unreadable status
    // from status 0.
    return value && *value >= 0 && *value <= 4 ? *value : -1;
}

} // namespace tabwright::document
