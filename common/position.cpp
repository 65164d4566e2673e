/*
 * Turns a lesson slot into "day.period" text and back, and maps a 1-based grid column to its slot.
 * Parsing splits at the first full stop and passes each side through strictNumber, so a sign, a
 * space, trailing text or a second full stop makes the whole text fail.
 */
#include "common/position.h"

#include <charconv>

namespace common {

namespace {

// Accepts only 1 to 6 plain digits. The length cap keeps the value well inside int range. The
// first-character check rejects both signs, including the leading minus that from_chars would read
// for an int.
std::optional<int> strictNumber(std::string_view text) {
    if (text.empty() || text.size() > 6) {
        return std::nullopt;
    }
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || text[0] == '-' ||
        text[0] == '+') {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::string positionText(int day, int period) {
    return std::to_string(day) + "." + std::to_string(period);
}

std::string positionText(Position position) { return positionText(position.day, position.period); }

std::optional<Position> parsePosition(std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) {
        return std::nullopt;
    }
    const auto day = strictNumber(text.substr(0, dot));
    // Everything after the first full stop, so "1.2.3" hands "2.3" to strictNumber, which fails on
    // the second full stop.
    const auto period = strictNumber(text.substr(dot + 1));
    if (!day || !period) {
        return std::nullopt;
    }
    return Position{*day, *period};
}

std::optional<Position> slotOfColumn(int column, int periodsPerDay) {
    if (periodsPerDay < 1 || column < 1) {
        return std::nullopt;
    }
    // Example with 7 periods per day: column 8 gives 7/7+1 = day 2 and 7%7+1 = period 1; column 7
    // gives 6/7+1 = day 1 and 6%7+1 = period 7.
    return Position{(column - 1) / periodsPerDay + 1, (column - 1) % periodsPerDay + 1};
}

} // namespace common
