/*
 * Stores eight on/off switches as the texts of fields one to eight, falling back to a per-switch
 * default table when a field holds anything else.
 */
#include "tabwright/document/sections/exchange_record.h"

#include "tabwright/document/sections/values.h"

namespace tabwright::document {

namespace {

// Indexed by switch number minus one: switches 3, 4, 5 and 8 default to on.
constexpr bool kDefaults[] = {false, false, true, true, true, false, false, true};

} // namespace

ExchangeRecord ExchangeRecord::parse(std::string_view line) {
    ExchangeRecord record;
    record.assign(line);
    return record;
}

ExchangeRecord ExchangeRecord::defaults() {
    ExchangeRecord record;
    for (int n = 1; n <= FieldCount; ++n) {
        record.set(static_cast<Switch>(n), kDefaults[n - 1]);
    }
    return record;
}

bool ExchangeRecord::isOn(Switch which) const {
    const std::string& value = text(which);
    if (value == values::on || value == values::off) {
        return value == values::on;
    }
    // A number outside 1..FieldCount has no default and reads as off.
    return which >= 1 && which <= FieldCount && kDefaults[which - 1];
}

void ExchangeRecord::set(Switch which, bool on) {
    FieldRecord::set(which, std::string(on ? values::on : values::off));
}

} // namespace tabwright::document
