#pragma once

// One line of the venue section: a teaching ground that holds a limited number of classes.

#include "tabwright/document/sections/field_record.h"

#include <string>

namespace tabwright::document {

class VenueRecord : public FieldRecord {
public:
    enum Field { Name = 1, Priority, Capacity, FieldCount = Capacity };

    static VenueRecord parse(std::string_view line);
    // A new row of the venue grid: "正常", "无限制".
    static VenueRecord newRow(std::string name);

    const std::string& name() const { return text(Name); }
    bool scheduledFirst() const;
    // Classes the venue holds at the same time (1..15); -1 for unlimited and for any other text.
    int capacity() const;

private:
    VenueRecord() = default;
};

} // namespace tabwright::document
