#pragma once

// Linked groups: lessons of several classes that must take place at the same time. The section
// "guanlian_begin" / "guanlian_end" lists the group names one per line as bare text, without a
// separator, so it needs no record; each group's members are the lines of "guanlianplan@" + group.

#include "tabwright/document/sections/field_record.h"

#include <string>

namespace tabwright::document {

// One member class of a linked group.
class LinkedMemberRecord : public FieldRecord {
public:
    enum Field { ClassName = 1, Course, Periods, Teacher, Venue, Doubles, FieldCount = Doubles };

    static LinkedMemberRecord parse(std::string_view line);
    // A class just chosen for the group: no course yet, "不连排".
    static LinkedMemberRecord newRow(std::string className);
    static LinkedMemberRecord make(std::string className, std::string course, int periods,
                                   std::string teacher, std::string venue, int doubleLength);

    const std::string& className() const { return text(ClassName); }
    const std::string& course() const { return text(Course); }
    const std::string& teacher() const { return text(Teacher); }
    const std::string& venue() const { return text(Venue); }

    // The group's weekly periods (the same on every line); -1 when the field has no number.
    int periods() const;
    // N for "N 节连排"; 0 for "不连排" and any other text.
    int doubleLength() const;
    // "不连排" below 2, else N + " 节连排".
    static std::string doublesText(int length);

private:
    LinkedMemberRecord() = default;
};

} // namespace tabwright::document
