/*
 * Implements the Week value: parsing and formatting its weekly period line, checking the counts
 * against kLimits, and mapping period numbers to day parts and to the names used by grids and
 * messages. Periods are numbered 1..periodcount() through the day, early first, so each part's
 * range follows from the counts before it. partOf, numberInPart and the label functions all build
 * on firstPeriod and lastPeriod.
 */
#include "tabwright/document/week.h"

#include "common/fields.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/document/sections/week_record.h"

namespace tabwright::document {

// Record fields 1 to 5 hold the five counts. The fallback of -1 marks a missing or out-of-range
// count, since every limit's low is 0 or more. "5|0|5|3|0|" parses, while "5|0|9|3|0|" fails on
// the morning count, whose limit is 8.
std::optional<Week> Week::parse(std::string_view line) {
    const WeekRecord record = WeekRecord::parse(line);
    std::array<int, 5> counts{};
    for (std::size_t k = 0; k < counts.size(); ++k) {
        const WeekLimit& limit = kLimits[k];
        counts[k] =
            common::integerInRange(record.text(static_cast<int>(k) + 1), limit.low, limit.high, -1);
        if (counts[k] < 0) {
            return std::nullopt;
        }
    }
    return fromCounts(counts);
}

// Writes every count followed by '|', the last one included; the default week gives "5|0|5|3|0|".
std::string Week::format() const {
    std::string line;
    for (int count : counts()) {
        line += std::to_string(count) + "|";
    }
    return line;
}

bool Week::isValid() const {
    const std::array<int, 5> values = counts();
    for (std::size_t k = 0; k < values.size(); ++k) {
        if (values[k] < kLimits[k].low || values[k] > kLimits[k].high) {
            return false;
        }
    }
    return true;
}

// With earlycount 1 and morningcount 4, period 3 is in Morning, whose first period is 2, giving 3
// - 2 + 1 = 2.
int Week::numberInPart(int period) const {
    const std::optional<DayPart> part = partOf(period);
    return part ? period - firstPeriod(*part) + 1 : 0;
}

std::string_view dayPartName(DayPart part) {
    switch (part) {
    case DayPart::Early:
        return "早自习";
    case DayPart::Morning:
        return "上午";
    case DayPart::Afternoon:
        return "下午";
    case DayPart::Evening:
        return "晚自习";
    case DayPart::Regular:
        return "上下午";
    case DayPart::All:
        return "全天";
    }
    // Reached only for a value outside the enumerators.
    return {};
}

std::string Week::periodLabel(int period) const {
    const std::optional<DayPart> part = partOf(period);
    if (!part) {
        return std::to_string(period);
    }
    return std::string(dayPartName(*part)) + std::to_string(numberInPart(period));
}

std::string Week::periodName(int period) const {
    const std::optional<DayPart> part = partOf(period);
    if (!part) {
        return "第" + std::to_string(period) + "节";
    }
    return std::string(dayPartName(*part)) + "第" + std::to_string(numberInPart(period)) + "节";
}

// A day outside the known day names is written as its number, in front of periodName's text.
std::string Week::slotName(common::Position position) const {
    const std::string day =
        position.day >= 1 && position.day <= static_cast<int>(values::dayNames.size())
            ? std::string(values::dayNames[static_cast<std::size_t>(position.day - 1)])
            : std::to_string(position.day);
    return day + periodName(position.period);
}

// Regular starts with the morning and All with period 1. An empty part still has a first period,
// with its last period below it.
int Week::firstPeriod(DayPart part) const {
    switch (part) {
    case DayPart::Early:
    case DayPart::All:
        return 1;
    case DayPart::Morning:
    case DayPart::Regular:
        return firstMorning();
    case DayPart::Afternoon:
        return firstAfternoon();
    case DayPart::Evening:
        return firstEvening();
    }
    return 1;
}

// Regular ends with the afternoon; All, like Evening, ends with the day's last period.
int Week::lastPeriod(DayPart part) const {
    switch (part) {
    case DayPart::Early:
        return earlycount;
    case DayPart::Morning:
        return lastMorning();
    case DayPart::Afternoon:
    case DayPart::Regular:
        return lastAfternoon();
    case DayPart::Evening:
    case DayPart::All:
        return periodcount();
    }
    return periodcount();
}

// Only the four real parts are tried, in day order, so Regular and All are never returned. An
// empty part has last < first and matches nothing, and a period outside 1..periodcount() matches
// no part.
std::optional<DayPart> Week::partOf(int period) const {
    for (DayPart part : {DayPart::Early, DayPart::Morning, DayPart::Afternoon, DayPart::Evening}) {
        if (inPart(part, period)) {
            return part;
        }
    }
    return std::nullopt;
}

// Rejects columns outside 1..slotCount(), then hands the rest to the common layout with this
// week's periods per day.
std::optional<common::Position> Week::slotOfColumn(int column) const {
    if (column < 1 || column > slotCount()) {
        return std::nullopt;
    }
    return common::slotOfColumn(column, periodcount());
}

// A missing week line and an unparsable one get different messages, so callers can tell the two
// apart.
WeekRead readWeek(const ConditionDocument& document) {
    const std::optional<std::string> line = document.singleLine(singletonSection(section::week));
    if (!line) {
        return {std::nullopt, std::string(kNoWeekMessage)};
    }
    const std::optional<Week> week = Week::parse(*line);
    if (!week) {
        return {std::nullopt, std::string(kBadWeekMessage)};
    }
    return {week, {}};
}

} // namespace tabwright::document
