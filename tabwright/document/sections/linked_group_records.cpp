/*
 * Maps a class's line in a linked group to its class, course, period count, teacher, venue and
 * double-lesson length; the length is stored as a number followed by a unit text, or as a fixed
 * no-doubles text.
 */
#include "tabwright/document/sections/linked_group_records.h"

#include "common/fields.h"
#include "tabwright/document/sections/values.h"

namespace tabwright::document {

LinkedMemberRecord LinkedMemberRecord::parse(std::string_view line) {
    LinkedMemberRecord record;
    record.assign(line);
    return record;
}

LinkedMemberRecord LinkedMemberRecord::newRow(std::string className) {
    LinkedMemberRecord record;
    record.set(ClassName, std::move(className));
    // A new row sets only the class and the no-doubles text; set pads the fields between them with
    // empty texts.
    record.set(Doubles, std::string(values::linkedNoDoubles));
    return record;
}

LinkedMemberRecord LinkedMemberRecord::make(std::string className, std::string course, int periods,
                                            std::string teacher, std::string venue,
                                            int doubleLength) {
    LinkedMemberRecord record;
    record.set(ClassName, std::move(className));
    record.set(Course, std::move(course));
    record.set(Periods, std::to_string(periods));
    record.set(Teacher, std::move(teacher));
    record.set(Venue, std::move(venue));
    record.set(Doubles, doublesText(doubleLength));
    return record;
}

int LinkedMemberRecord::periods() const { return common::firstnumber(text(Periods)); }

int LinkedMemberRecord::doubleLength() const {
    const std::string_view doubles = text(Doubles);
    // Any text not ending in the unit, the no-doubles text included, means no doubles.
    if (!doubles.ends_with(values::linkedDoublesUnit)) {
        return 0;
    }
    const auto length =
        common::strictInteger(doubles.substr(0, doubles.size() - values::linkedDoublesUnit.size()));
    // Zero, negatives and text before the unit that is not a whole number all read as 0.
    return length && *length > 0 ? *length : 0;
}

std::string LinkedMemberRecord::doublesText(int length) {
    // Lengths below 2 are written as no doubles, so doublesText(1) reads back as 0, while
    // doublesText(3) is "3" plus the unit and reads back as 3.
    return length < 2 ? std::string(values::linkedNoDoubles)
                      : std::to_string(length) + std::string(values::linkedDoublesUnit);
}

} // namespace tabwright::document
