#pragma once

// The document's week: its one weekly period line, and the day-major column mapping that needs it.

#include "common/position.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/sections/week_record.h"

#include <optional>

namespace tabwright::document {

// The week line; nothing when the section is missing or does not hold exactly one line.
std::optional<WeekRecord> weekOf(const ConditionDocument& document);

// The slot of a column (1-based) of a grid laying the week out in one row; nothing when the
// week is missing or the column is out of range.
std::optional<common::Position> slotOfColumn(const ConditionDocument& document, int column);

} // namespace tabwright::document
