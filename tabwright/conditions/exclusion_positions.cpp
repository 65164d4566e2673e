/*
 * Keeps the tick state of a week grid in one flat row-major vector of periods times days. The
 * constructor sizes it from the week and ticks the parsed preset texts, toggle flips single cells,
 * and positions reads the ticks back as position texts. Row labels, column labels and part-end
 * lines come from the week and the day-name list. The free helpers build the window title, take
 * the preset texts from after the colon of a teacher's cell, and fetch the document's week,
 * falling back to a default week.
 */
#include "tabwright/conditions/exclusion_positions.h"

#include "common/fields.h"
#include "common/position.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/sections/values.h"

namespace tabwright::conditions {

ExclusionPositions::ExclusionPositions(const document::Week& week,
                                       const std::vector<std::string>& preset)
    : m_week(week),
      m_periods(week.earlycount + week.morningcount + week.afternooncount + week.eveningcount) {
    // Negative counts are clamped to 0 so the size product below cannot wrap; with zero periods or
    // days the grid is empty and every preset falls outside it.
    m_week.daycount = std::max(m_week.daycount, 0);
    m_periods = std::max(m_periods, 0);
    m_ticked.assign(static_cast<std::size_t>(m_periods) * static_cast<std::size_t>(m_week.daycount),
                    false);
    for (const std::string& text : preset) {
        const auto position = common::parsePosition(common::trim(text));
        // A text that does not parse or lies outside the week is dropped. Period 3 of day 2 in a
        // 5-day week sets index (3-1)*5 + (2-1) = 11.
        if (position && inside(position->period - 1, position->day - 1)) {
            m_ticked[static_cast<std::size_t>((position->period - 1) * m_week.daycount +
                                              position->day - 1)] = true;
        }
    }
}

bool ExclusionPositions::inside(int row, int column) const {
    return row >= 0 && row < m_periods && column >= 0 && column < m_week.daycount;
}

std::string ExclusionPositions::columnLabel(int column) const {
    const auto& names = document::values::dayNames;
    // A column past the end of the day-name list gets an empty label instead of an out-of-range
    // read.
    if (column < 0 || column >= static_cast<int>(names.size())) {
        return {};
    }
    return std::string(names[static_cast<std::size_t>(column)]);
}

std::string ExclusionPositions::rowLabel(int row) const {
    if (row < 0 || row >= m_periods) {
        return {};
    }
    // Rows are 0-based here, while the week numbers periods from 1.
    return m_week.periodLabel(row + 1);
}

bool ExclusionPositions::partEndsAt(int row) const {
    // No line under the grid's last row: the grid ends there anyway.
    return row >= 0 && row + 1 < m_periods && m_week.endsPart(row + 1);
}

bool ExclusionPositions::ticked(int row, int column) const {
    // The bounds check comes first so the vector is never indexed outside the grid.
    return inside(row, column) &&
           m_ticked[static_cast<std::size_t>(row * m_week.daycount + column)];
}

std::string ExclusionPositions::text(int row, int column) const {
    return ticked(row, column) ? std::string(kExclusionMark) : std::string();
}

void ExclusionPositions::toggle(int row, int column) {
    // Cells outside the grid are ignored.
    if (inside(row, column)) {
        const auto k = static_cast<std::size_t>(row * m_week.daycount + column);
        m_ticked[k] = !m_ticked[k];
    }
}

std::vector<std::string> ExclusionPositions::positions() const {
    std::vector<std::string> result;
    for (int row = 0; row < m_periods; ++row) {
        for (int column = 0; column < m_week.daycount; ++column) {
            if (ticked(row, column)) {
                // column + 1 is the day and row + 1 the period, the order in which the constructor
                // reads preset texts back.
                result.push_back(common::positionText(column + 1, row + 1));
            }
        }
    }
    return result;
}

std::string exclusionTitle(const std::string& teacher, const std::vector<std::string>& chosen) {
    std::string names;
    for (const std::string& name : chosen) {
        names += name + ",";
    }
    return "请选择:" + teacher + "与:" + names + "互斥的节次";
}

std::vector<std::string> exclusionPreset(std::string_view cell) {
    const auto colon = cell.find(':');
    // Without a colon the cell holds no positions.
    if (colon == std::string_view::npos) {
        return {};
    }
    std::vector<std::string> result;
    for (std::string& text : common::split(cell.substr(colon + 1), ',')) {
        // Blank items between commas are skipped but the kept items are not trimmed; the
        // constructor trims each one before parsing.
        if (!common::trim(text).empty()) {
            result.push_back(std::move(text));
        }
    }
    return result;
}

document::Week documentWeek(const document::ConditionDocument& document) {
    // Falls back to a default-constructed Week when the document's week cannot be read.
    return document::weekOf(document).value_or(document::Week{});
}

} // namespace tabwright::conditions
