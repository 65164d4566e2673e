/*
 * Reads and writes two record kinds: a group line naming its classes as a comma list, and an
 * '@'-separated allocation line whose second field packs per-day items separated by '|'. make
 * writes each item as day, amount text and half-day text, and items parses them back piece by
 * piece, so a missing part becomes -1 or automatic.
 */
#include "tabwright/document/sections/hour_allocation_records.h"

#include "common/fields.h"
#include "tabwright/document/sections/values.h"

#include <cmath>

namespace tabwright::document {

HourGroupRecord HourGroupRecord::parse(std::string_view line) {
    HourGroupRecord record;
    record.assign(line);
    return record;
}

HourGroupRecord HourGroupRecord::make(std::string name, const std::vector<std::string>& classes) {
    HourGroupRecord record;
    record.set(Name, std::move(name));
    // listText ends each class with a comma, so classes A and B are stored as "A,B,".
    record.set(Classes, listText(classes));
    return record;
}

std::vector<std::string> HourGroupRecord::classes() const { return listItems(text(Classes)); }

HourAllocationRecord HourAllocationRecord::parse(std::string_view line) {
    HourAllocationRecord record;
    record.assign(line);
    return record;
}

HourAllocationRecord HourAllocationRecord::make(std::string course,
                                                const std::vector<Item>& items) {
    std::string days;
    for (const Item& item : items) {
        // HalfDay's enumerators follow the value set, so the enumerator's number indexes its text
        // directly.
        const auto halfDay = static_cast<std::size_t>(item.halfDay);
        days += std::to_string(item.day) + ":" + amountText(item.amount) + "&" +
                values::hourHalfDay().values[halfDay] + "|";
    }
    HourAllocationRecord record;
    record.set(Course, std::move(course));
    record.set(Days, std::move(days));
    return record;
}

std::vector<HourAllocationRecord::Item> HourAllocationRecord::items() const {
    std::vector<Item> items;
    // The '|' list sits inside an '@' field, so the two separators never clash; a last item
    // without its '|' still counts.
    for (const std::string& entry : listItems(text(Days), '|')) {
        const std::string_view item = entry;
        const std::size_t colon = item.find(':');
        const std::string_view before = item.substr(0, colon);
        const std::string_view after =
            colon == std::string_view::npos ? std::string_view{} : item.substr(colon + 1);
        const std::size_t amp = after.find('&');
        const std::string_view amount = after.substr(0, amp);
        const std::string_view halfDay =
            amp == std::string_view::npos ? std::string_view{} : after.substr(amp + 1);
        items.push_back({common::firstnumber(before), common::firstdecimal(amount),
                         static_cast<HalfDay>(values::hourHalfDay().indexOf(halfDay))});
    }
    return items;
}

// The menu's texts for the half steps 0..4 (with their odd blanks); other amounts in the same
// shape, number then " 节".
std::string HourAllocationRecord::amountText(double amount) {
    // Amounts are looked up in half steps: 1.5 gives halves 3 and the set's fourth text.
    const double halves = amount * 2;
    const auto& set = values::hourAmount().values;
    if (halves >= 0 && halves < static_cast<double>(set.size()) && halves == std::floor(halves)) {
        return set[static_cast<std::size_t>(halves)];
    }
    std::string number = std::to_string(amount);
    // Trims the trailing zeros of the six-decimal text, then a bare point: 2.25 goes "2.250000",
    // "2.25", "2.25 节", and an amount beyond the set such as 5 goes "5.000000", "5.", "5 节".
    number.erase(number.find_last_not_of('0') + 1);
    if (number.ends_with('.')) {
        number.pop_back();
    }
    return number + " 节";
}

} // namespace tabwright::document
