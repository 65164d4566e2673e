#pragma once

// The school week: days per week and periods of each part of the day. One value type for every
// reader (the engine's table, the grid, the week window, the week change, the command line), with
// one set of limits, so a week is either accepted and shown the same everywhere or refused
// everywhere with the same message.

#include "common/position.h"
#include "tabwright/document/condition_document.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tabwright::document {

// The parts of a school day. Regular is morning and afternoon together ("上下午"); All is the
// whole day. Periods run early, morning, afternoon, evening.
enum class DayPart { Early, Morning, Afternoon, Evening, Regular, All };

struct WeekLimit {
    int low;
    int high;
    int fallback;
};

// "早自习", "上午", "下午", "晚自习"; "上下午" for Regular and "全天" for All.
std::string_view dayPartName(DayPart part);

struct Week {
    int daycount = 5;
    int earlycount = 0;
    int morningcount = 5;
    int afternooncount = 3;
    int eveningcount = 0;

    // Days 1-7, early 0-4, morning 1-8, afternoon 0-6, evening 0-6; the fallback is the default.
    static constexpr std::array<WeekLimit, 5> kLimits = {
        {{1, 7, 5}, {0, 4, 0}, {1, 8, 5}, {0, 6, 3}, {0, 6, 0}}};

    // The week of a weekly period line ("5|0|5|3|0|"); nothing unless all five counts are whole
    // numbers within the limits.
    static std::optional<Week> parse(std::string_view line);
    // The weekly period line.
    std::string format() const;
    // Whether all five counts lie within the limits.
    bool isValid() const;
    // The five counts in line order.
    std::array<int, 5> counts() const {
        return {daycount, earlycount, morningcount, afternooncount, eveningcount};
    }
    static Week fromCounts(const std::array<int, 5>& counts) {
        return {counts[0], counts[1], counts[2], counts[3], counts[4]};
    }

    int periodcount() const { return earlycount + morningcount + afternooncount + eveningcount; }
    // First and last period number (1-based) of each day part; last < first when it is empty.
    int firstMorning() const { return earlycount + 1; }
    int lastMorning() const { return earlycount + morningcount; }
    int firstAfternoon() const { return earlycount + morningcount + 1; }
    int lastAfternoon() const { return earlycount + morningcount + afternooncount; }
    int firstEvening() const { return lastAfternoon() + 1; }
    int firstPeriod(DayPart part) const;
    int lastPeriod(DayPart part) const;
    bool inPart(DayPart part, int period) const {
        return period >= firstPeriod(part) && period <= lastPeriod(part);
    }
    // Early, Morning, Afternoon or Evening; nothing outside the day.
    std::optional<DayPart> partOf(int period) const;
    bool isRegular(int period) const {
        return period >= firstMorning() && period <= lastAfternoon();
    }
    bool isMorning(int period) const { return period >= firstMorning() && period <= lastMorning(); }
    bool isAfternoon(int period) const {
        return period >= firstAfternoon() && period <= lastAfternoon();
    }
    bool contains(int day, int period) const {
        return day >= 1 && day <= daycount && period >= 1 && period <= periodcount();
    }
    // The period's number within its day part, counted from 1 in each part; 0 outside the day.
    int numberInPart(int period) const;
    // A period of the day (counted through the day from 1) as the grid headers name it: the
    // part and the number within it, "早自习1", "上午3", "下午1", "晚自习2"; the plain number
    // outside the day.
    std::string periodLabel(int period) const;
    // The same period as messages name it: "上午第3节"; "第n节" outside the day.
    std::string periodName(int period) const;
    // A place in the week as messages name it: "星期一上午第3节".
    std::string slotName(common::Position position) const;
    // Whether the early, morning or afternoon part ends with the period (grids draw a red line
    // under it).
    bool endsPart(int period) const {
        return (earlycount > 0 && period == earlycount) ||
               (morningcount > 0 && period == lastMorning()) ||
               (afternooncount > 0 && period == lastAfternoon());
    }

    // A grid laying the week out in one row, day by day: its number of slot columns, the slot of
    // a column (1-based; nothing outside the week) and the column of a slot.
    int slotCount() const { return daycount * periodcount(); }
    std::optional<common::Position> slotOfColumn(int column) const;
    int columnOf(common::Position position) const {
        return (position.day - 1) * periodcount() + position.period;
    }

    friend bool operator==(const Week&, const Week&) = default;
};

// What every reader says of a document without a usable week.
inline constexpr std::string_view kNoWeekMessage = "没有输入周课时特征，不能完成排课!";
inline constexpr std::string_view kBadWeekMessage =
    "周课时特征初始化错误！将不能正常排课！\r请重新输入排课条件！";

struct WeekRead {
    std::optional<Week> week;
    std::string message; // why there is none: no week line, or a line outside the limits
};

// The document's week: its one weekly period line, read and checked.
WeekRead readWeek(const ConditionDocument& document);

// The week, or nothing when it is missing or refused.
inline std::optional<Week> weekOf(const ConditionDocument& document) {
    return readWeek(document).week;
}

} // namespace tabwright::document
