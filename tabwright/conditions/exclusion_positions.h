#pragma once

// The week grid of the window "互斥位置设置", where the slots in which a teacher and the chosen
// teachers must not both teach are ticked: one column per day, one row per period of the day
// (numbered from 1 again in each part of the day), the ticked cells read back in grid order.

#include "tabwright/conditions/week_change.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabwright::conditions {

inline constexpr std::string_view kExclusionMark = "互斥";

class ExclusionPositions {
public:
    // The grid of the week, with every preset position text inside it ticked.
    ExclusionPositions(const document::Week& week, const std::vector<std::string>& preset);

    int rows() const { return m_periods; }
    int columns() const { return m_week.daycount; }
    // The day name over a column.
    std::string columnLabel(int column) const;
    // A row's period named by its part of the day: "早自习1" .. "上午1" .. "晚自习V".
    std::string rowLabel(int row) const;
    // A red line below the last row of the early, morning and afternoon periods.
    bool partEndsAt(int row) const;

    bool ticked(int row, int column) const;
    // Shows "互斥" in a ticked cell and nothing in the others.
    std::string text(int row, int column) const;
    void toggle(int row, int column);

    // Every ticked cell, row by row and within a row day by day, as day "." period.
    std::vector<std::string> positions() const;

private:
    bool inside(int row, int column) const;

    document::Week m_week;
    int m_periods = 0;
    std::vector<bool> m_ticked; // row-major
};

// The window's title for a teacher and the teachers chosen to exclude him.
std::string exclusionTitle(const std::string& teacher, const std::vector<std::string>& chosen);
// The position texts stored after ":" in a teacher's exclusive-teachers cell.
std::vector<std::string> exclusionPreset(std::string_view cell);
// The document's week, or the default week when it has none that can be read.
document::Week documentWeek(const document::ConditionDocument& document);

} // namespace tabwright::conditions
