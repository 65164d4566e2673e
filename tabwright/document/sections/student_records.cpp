/*
 * Reads and builds student and student-group lines. A group line carries no shape marker, so
 * shape() decides from the field count alone. members, teacher and weeklyPeriods each check the
 * shape before picking a field, because field 2 holds the members in one shape and the teacher in
 * the other.
 */
#include "tabwright/document/sections/student_records.h"

#include "common/fields.h"

namespace tabwright::document {

StudentRecord StudentRecord::parse(std::string_view line) {
    StudentRecord record;
    record.assign(line);
    return record;
}

StudentRecord StudentRecord::make(std::string number, std::string name) {
    StudentRecord record;
    record.set(Number, std::move(number));
    record.set(Name, std::move(name));
    return record;
}

StudentGroupRecord StudentGroupRecord::parse(std::string_view line) {
    StudentGroupRecord record;
    record.assign(line);
    return record;
}

StudentGroupRecord StudentGroupRecord::make(std::string name,
                                            const std::vector<std::string>& members) {
    StudentGroupRecord record;
    record.set(Name, std::move(name));
    // All members are joined into one field with listText; members() splits them back with
    // listItems.
    record.set(ListMembers, listText(members));
    return record;
}

StudentGroupRecord StudentGroupRecord::makeTable(std::string name, std::string teacher,
                                                 std::string weeklyPeriods, std::string columnD,
                                                 std::string columnE,
                                                 const std::vector<std::string>& members) {
    StudentGroupRecord record;
    record.set(Name, std::move(name));
    record.set(Teacher, std::move(teacher));
    record.set(WeeklyPeriods, std::move(weeklyPeriods));
    record.set(ColumnD, std::move(columnD));
    record.set(ColumnE, std::move(columnE));
    // The members go to field 6, which gives the line the six fields that mark it as a table row.
    record.set(TableMembers, listText(members));
    return record;
}

StudentGroupRecord::Shape StudentGroupRecord::shape() const {
    // A list row has two fields and a table row six, so any line of six or more fields is read as
    // a table.
    return fieldCount() >= TableMembers ? Shape::Table : Shape::List;
}

std::vector<std::string> StudentGroupRecord::members() const {
    return listItems(text(shape() == Shape::Table ? TableMembers : ListMembers));
}

const std::string& StudentGroupRecord::teacher() const {
    // Returning a static empty string keeps the returned reference valid for the list shape.
    static const std::string none;
    return shape() == Shape::Table ? text(Teacher) : none;
}

int StudentGroupRecord::weeklyPeriods() const {
    // A cell without a number gives -1, the same value the list shape returns.
    return shape() == Shape::Table ? common::firstnumber(text(WeeklyPeriods)) : -1;
}

} // namespace tabwright::document
