#include "tabwright/document/week.h"

namespace tabwright::document {

std::optional<WeekRecord> weekOf(const ConditionDocument& document) {
    const std::optional<std::string> line = document.singleLine(singletonSection(section::week));
    if (!line) {
        return std::nullopt;
    }
    return WeekRecord::parse(*line);
}

std::optional<common::Position> slotOfColumn(const ConditionDocument& document, int column) {
    const std::optional<WeekRecord> week = weekOf(document);
    if (!week || column > week->days() * week->periodsPerDay()) {
        return std::nullopt;
    }
    return common::slotOfColumn(column, week->periodsPerDay());
}

} // namespace tabwright::document
