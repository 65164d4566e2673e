#pragma once

// One line of the class section: name, priority and grade.

#include "tabwright/document/sections/field_record.h"

#include <string>

namespace tabwright::document {

class ClassRecord : public FieldRecord {
public:
    enum Field { Name = 1, Priority, Grade, FieldCount = Grade };

    static ClassRecord parse(std::string_view line);
    // A new row of the class grid: "正常", no grade.
    static ClassRecord newRow(std::string name);

    const std::string& name() const { return text(Name); }
    bool scheduledFirst() const;
    // 1..12 for "1 年级" .. "12 年级"; 0 for no grade and for any other text.
    int grade() const;

private:
    ClassRecord() = default;
};

} // namespace tabwright::document
