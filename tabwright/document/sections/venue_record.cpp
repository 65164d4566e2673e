/*
 * Reads and creates venue lines and interprets two fields: the priority against the schedule-first
 * text, and the capacity by its position in the venueCapacity menu.
 */
#include "tabwright/document/sections/venue_record.h"

#include "tabwright/document/sections/values.h"

namespace tabwright::document {

VenueRecord VenueRecord::parse(std::string_view line) {
    VenueRecord record;
    record.assign(line);
    return record;
}

VenueRecord VenueRecord::newRow(std::string name) {
    VenueRecord record;
    record.set(Name, std::move(name));
    record.set(Priority, values::priority().defaultValue());
    record.set(Capacity, values::venueCapacity().defaultValue());
    return record;
}

bool VenueRecord::scheduledFirst() const { return text(Priority) == values::scheduleFirst; }

// "无限制" comes first, so "N个班" sits at index N.
int VenueRecord::capacity() const {
    // "3个班" gives index 3 and capacity 3; "无限制" and any unknown text both come back as the default
    // index 0, hence -1.
    const std::size_t index = values::venueCapacity().indexOf(text(Capacity));
    return index == 0 ? -1 : static_cast<int>(index);
}

} // namespace tabwright::document
