#include "tabwright/document/sections/week_record.h"

#include "common/fields.h"

namespace tabwright::document {

namespace {

struct Range {
    int low;
    int high;
    int fallback;
};

constexpr Range kRanges[] = {{1, 7, 5}, {0, 4, 0}, {1, 8, 5}, {0, 6, 3}, {0, 6, 0}};

int countOf(const FieldRecord& record, int field) {
    const Range& range = kRanges[field - 1];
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

bool WeekRecord::isValid() const {
    for (int field = Days; field <= Evening; ++field) {
        const Range& range = kRanges[field - 1];
        if (common::integerInRange(text(field), range.low, range.high, -1) < 0) {
            return false;
        }
    }
    return true;
}

int WeekRecord::days() const { return countOf(*this, Days); }
int WeekRecord::early() const { return countOf(*this, Early); }
int WeekRecord::morning() const { return countOf(*this, Morning); }
int WeekRecord::afternoon() const { return countOf(*this, Afternoon); }
int WeekRecord::evening() const { return countOf(*this, Evening); }

} // namespace tabwright::document
