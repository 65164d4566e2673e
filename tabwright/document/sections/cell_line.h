#pragma once

// One cell of a class timetable as stored in the timetable block of the file (and in the older
// "sheet@" sections of the document): position, cell status and the texts of the cell.

#include "common/position.h"
#include "tabwright/document/sections/field_record.h"

#include <optional>
#include <string>

namespace tabwright::document {

class CellLine : public FieldRecord {
public:
    enum Field {
        Position = 1,
        Status,
        Course,
        Teacher,
        Venue,
        SecondCourse, // the odd/even-week partner sharing the slot
        SecondTeacher,
        SecondVenue,
        StudentGroup,
        FieldCount = StudentGroup
    };

    static CellLine parse(std::string_view line);
    static CellLine make(common::Position position, int status, std::string course,
                         std::string teacher, std::string venue, std::string secondCourse = {},
                         std::string secondTeacher = {}, std::string secondVenue = {},
                         std::string studentGroup = {});

    const std::string& positionText() const { return text(Position); }
    // Nothing when field 1 is not a position text.
    std::optional<common::Position> position() const;
    // 0 empty, 1 filled, 2 fixed, 3 blocked, 4 placed; -1 for anything else.
    int status() const;

    // Lines of only five fields, from older files, read the second lesson and group as empty.
    const std::string& course() const { return text(Course); }
    const std::string& teacher() const { return text(Teacher); }
    const std::string& venue() const { return text(Venue); }
    const std::string& secondCourse() const { return text(SecondCourse); }
    const std::string& secondTeacher() const { return text(SecondTeacher); }
    const std::string& secondVenue() const { return text(SecondVenue); }
    const std::string& studentGroup() const { return text(StudentGroup); }

private:
    CellLine() = default;
};

} // namespace tabwright::document
