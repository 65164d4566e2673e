/*
 * Holds the weekly counts line: make writes five integers as text in field order, each getter
 * reads one field back checked against Week's shared limits, and isValid asks Week itself to parse
 * the formatted line.
 */
#include "tabwright/document/sections/week_record.h"

#include "common/fields.h"
#include "tabwright/document/week.h"

namespace tabwright::document {

namespace {

int countOf(const FieldRecord& record, int field) {
    // Fields count from 1 and kLimits from 0, so Days reads kLimits[0].
    const WeekLimit& range = Week::kLimits[static_cast<std::size_t>(field - 1)];
    return common::integerInRange(record.text(field), range.low, range.high, range.fallback);
}

} // namespace

WeekRecord WeekRecord::parse(std::string_view line) {
    WeekRecord record;
    record.assign(line);
    return record;
}

WeekRecord WeekRecord::defaults() { return make(5, 0, 5, 3, 0); }

WeekRecord WeekRecord::make(int days, int early, int morning, int afternoon, int evening) {
    WeekRecord record;
    for (int value : {days, early, morning, afternoon, evening}) {
        record.set(record.fieldCount() + 1, std::to_string(value));
    }
    return record;
}

// Validity goes through Week::parse, so the range rules are kept in Week alone.
bool WeekRecord::isValid() const { return Week::parse(format()).has_value(); }

int WeekRecord::days() const { return countOf(*this, Days); }
int WeekRecord::early() const { return countOf(*this, Early); }
int WeekRecord::morning() const { return countOf(*this, Morning); }
int WeekRecord::afternoon() const { return countOf(*this, Afternoon); }
int WeekRecord::evening() const { return countOf(*this, Evening); }

} // namespace tabwright::document
