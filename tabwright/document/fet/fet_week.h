#pragma once

// The week of an imported school: the file's days, and its hours without those that are a break
// on every day, split into morning and afternoon.

#include "tabwright/document/fet/fet_import.h"
#include "tabwright/document/fet/fet_reader.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tabwright::document::fet {

struct WeekPlan {
    Week week;
    MorningSplit split = MorningSplit::Half;
    // The period (1-based) of each hour of the file; 0 for an hour that is a break every day.
    std::vector<int> periodOfHour;
    // Slots that are a break on some days only, as (day, hour) indexes.
    std::vector<FetSlot> partialBreaks;

    // The position text of a slot; empty for a break hour left out of the week.
    std::string position(const FetSlot& slot) const;
};

struct WeekPlanResult {
    std::optional<WeekPlan> plan;
    std::string error;
};

// breaks: the slots of the active break constraints.
WeekPlanResult planWeek(int days, int hours, const std::set<std::pair<int, int>>& breaks,
                        std::optional<int> morningPeriods);

} // namespace tabwright::document::fet
