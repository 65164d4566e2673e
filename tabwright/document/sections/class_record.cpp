#include "tabwright/document/sections/class_record.h"

#include "tabwright/document/sections/values.h"

namespace tabwright::document {

ClassRecord ClassRecord::parse(std::string_view line) {
    ClassRecord record;
    record.assign(line);
    return record;
}

ClassRecord ClassRecord::newRow(std::string name) {
    ClassRecord record;
    record.set(Name, std::move(name));
    record.set(Priority, values::priority().defaultValue());
    record.set(Grade, values::classGrade().defaultValue());
    return record;
}

bool ClassRecord::scheduledFirst() const { return text(Priority) == values::scheduleFirst; }

// The grade set starts with the empty text, so a value's index is its grade.
int ClassRecord::grade() const {
    return static_cast<int>(values::classGrade().indexOf(text(Grade)));
}

} // namespace tabwright::document
