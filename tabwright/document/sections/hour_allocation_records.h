#pragma once

// Hour-allocation groups prescribe, for classes sharing a plan, how many periods of a course fall
// on each day and in which half of it.

#include "tabwright/document/sections/field_record.h"

#include <string>
#include <vector>

namespace tabwright::document {

// One line of "keshifenpeizhu": the group name and its classes as "A,B,".
class HourGroupRecord : public FieldRecord {
public:
    enum Field { Name = 1, Classes, FieldCount = Classes };

    static HourGroupRecord parse(std::string_view line);
    static HourGroupRecord make(std::string name, const std::vector<std::string>& classes);

    const std::string& name() const { return text(Name); }
    std::vector<std::string> classes() const;

private:
    HourGroupRecord() = default;
};

// One line of "keshifenpei@" + group: the course "@" then its day items "@", each item
// day ":" amount "&" half-day "|", e.g. 语文@1:1 节&上午|3:0.5 节&自动|@
class HourAllocationRecord : public FieldRecord {
public:
    enum Field { Course = 1, Days, FieldCount = Days };

    // In the order of the value set; any other text is automatic.
    enum class HalfDay { Morning, Afternoon, Automatic };

    struct Item {
        // Day number (1 = Monday); -1 when the item has no number before ":".
        int day = -1;
        // Periods that day; -1 when the item holds no number there.
        double amount = -1;
        HalfDay halfDay = HalfDay::Automatic;

        friend bool operator==(const Item&, const Item&) = default;
    };

    static HourAllocationRecord parse(std::string_view line);
    static HourAllocationRecord make(std::string course, const std::vector<Item>& items);

    const std::string& course() const { return text(Course); }
    std::vector<Item> items() const;

    // The period cell's text for an amount: "0   节", "0.5 节" .. "4 节".
    static std::string amountText(double amount);

private:
    HourAllocationRecord() : FieldRecord('@') {}
};

} // namespace tabwright::document
