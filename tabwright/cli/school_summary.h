#pragma once

// What `tabwright-cli info` tells about a .tz file: its week, how much it describes and which
// sections it holds.

#include "tabwright/document/condition_document.h"
#include "tabwright/document/tz_codec.h"
#include "tabwright/document/week.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tabwright::cli {

struct SchoolSummary {
    std::optional<document::Week> week; // nothing when missing or refused (see messages)
    int courses = 0;
    int classes = 0;
    int teachers = 0;
    int venues = 0;
    int teachingGroups = 0;
    int planLines = 0;
    double regularLessons = 0; // weekly morning and afternoon periods, halves included
    int earlyLessons = 0;
    int eveningLessons = 0;
    std::vector<std::string> sections;                       // keys in document order
    std::vector<std::pair<std::string, int>> timetableCells; // class, cells stored
    std::vector<std::string> messages; // what the engine's initialisation said
};

// Cells stored per class in a timetable block, in block order; a class named twice adds up.
std::vector<std::pair<std::string, int>> timetableCellCounts(const std::vector<std::string>& lines);

// Everything but the messages, which come from initialising an engine on the document.
SchoolSummary summarize(const document::ConditionDocument& document,
                        const std::optional<std::vector<std::string>>& timetableLines);

} // namespace tabwright::cli
