#pragma once

// The weekly period line: days per week and periods per part of the day ("5|0|5|3|0|").

#include "tabwright/document/sections/field_record.h"

namespace tabwright::document {

class WeekRecord : public FieldRecord {
public:
    enum Field { Days = 1, Early, Morning, Afternoon, Evening, FieldCount = Evening };

    static WeekRecord parse(std::string_view line);
    // The defaults: 5 days, no early, 5 morning, 3 afternoon, no evening periods.
    static WeekRecord defaults();
    static WeekRecord make(int days, int early, int morning, int afternoon, int evening);

    // Each count as a strict integer within the week's limits (Week::kLimits); otherwise the
    // default.
    int days() const;
    int early() const;
    int morning() const;
    int afternoon() const;
    int evening() const;
    // Whether all five counts are whole numbers within their ranges.
    bool isValid() const;
    int periodsPerDay() const { return early() + morning() + afternoon() + evening(); }

private:
    WeekRecord() = default;
};

} // namespace tabwright::document
