#pragma once

// Position texts name a lesson slot as day "." period, both 1-based; periods run across the whole
// school day: early self-study, morning, afternoon, evening self-study.

#include <optional>
#include <string>
#include <string_view>

namespace common {

struct Position {
    int day = 0;
    int period = 0;

    friend bool operator==(const Position&, const Position&) = default;
};

std::string positionText(int day, int period);
std::string positionText(Position position);

// Strict form: digits, one full stop, digits ("2.10"). Anything else gives nothing.
std::optional<Position> parsePosition(std::string_view text);

// The slot of a day-major column (1-based) of a grid that lays the week out in one row:
// day = ceil(column / P), period = ((column - 1) mod P) + 1. Nothing when P or column < 1.
std::optional<Position> slotOfColumn(int column, int periodsPerDay);

} // namespace common
