#pragma once

// Walking classes: the students ("student@begin") and the student groups ("student_zhu@begin").

#include "tabwright/document/sections/field_record.h"

#include <string>
#include <vector>

namespace tabwright::document {

// One student: number and name.
class StudentRecord : public FieldRecord {
public:
    enum Field { Number = 1, Name, FieldCount = Name };

    static StudentRecord parse(std::string_view line);
    static StudentRecord make(std::string number, std::string name);

    const std::string& number() const { return text(Number); }
    const std::string& name() const { return text(Name); }

private:
    StudentRecord() = default;
};

// One student group, in either of the two shapes the import writes: from the student list,
// name and members; from the pasted group table, name, teacher, weekly periods, two further pasted
// columns and members. Only the number of fields tells them apart.
class StudentGroupRecord : public FieldRecord {
public:
    enum Field {
        Name = 1,
        ListMembers = 2, // the student-list shape
        Teacher = 2,     // the group-table shape from here on
        WeeklyPeriods,
        ColumnD,
        ColumnE,
        TableMembers,
        FieldCount = TableMembers
    };

    enum class Shape { List, Table };

    static StudentGroupRecord parse(std::string_view line);
    static StudentGroupRecord make(std::string name, const std::vector<std::string>& members);
    static StudentGroupRecord makeTable(std::string name, std::string teacher,
                                        std::string weeklyPeriods, std::string columnD,
                                        std::string columnE,
                                        const std::vector<std::string>& members);

    // A line of six fields or more is a table row; anything shorter is read as the list shape.
    Shape shape() const;

    const std::string& name() const { return text(Name); }
    // Student numbers, from field 2 or field 6 by shape.
    std::vector<std::string> members() const;
    // Empty for the list shape.
    const std::string& teacher() const;
    // -1 for the list shape and for a periods cell without a number.
    int weeklyPeriods() const;

private:
    StudentGroupRecord() = default;
};

} // namespace tabwright::document
