/*
 * Turns a file's days, hours and break slots into a WeekPlan, or an error message. planWeek drops
 * each hour that is a break on every day, numbers the remaining hours as periods, then splits them
 * into morning and afternoon within the ranges of Week::kLimits: as given, at a whole-break hour,
 * or by halves. WeekPlan::position later maps a slot of the file to position text through
 * periodOfHour.
 */
#include "tabwright/document/fet/fet_week.h"

#include "common/position.h"

#include <algorithm>
#include <cstdlib>

namespace tabwright::document::fet {

std::string WeekPlan::position(const FetSlot& slot) const {
    // The day is not range-checked; an hour outside the file or dropped gives empty text.
    if (slot.hour < 0 || slot.hour >= static_cast<int>(periodOfHour.size()) ||
        periodOfHour[static_cast<std::size_t>(slot.hour)] == 0) {
        return {};
    }
    // Day is 0-based in the file and 1-based in the position.
    return common::positionText(slot.day + 1, periodOfHour[static_cast<std::size_t>(slot.hour)]);
}

WeekPlanResult planWeek(int days, int hours, const std::set<std::pair<int, int>>& breaks,
                        std::optional<int> morningPeriods) {
    constexpr const WeekLimit& dayLimit = Week::kLimits[0];
    constexpr const WeekLimit& morningLimit = Week::kLimits[2];
    constexpr const WeekLimit& afternoonLimit = Week::kLimits[3];
    // Only the upper bound of days is checked here.
    if (days > dayLimit.high) {
        return {std::nullopt, "FET文件每周有 " + std::to_string(days) + " 天，本软件每周最多 " +
                                  std::to_string(dayLimit.high) + " 天，无法导入"};
    }

    // An hour that is a break on every day is no lesson period at all: it is left out.
    WeekPlan plan;
    // For 5 hours with hour 2 a break on every day, periodOfHour becomes {1,2,0,3,4} and teaching
    // 4.
    plan.periodOfHour.assign(static_cast<std::size_t>(hours), 0);
    std::vector<bool> wholeBreak(static_cast<std::size_t>(hours), false);
    int teaching = 0;
    for (int h = 0; h < hours; ++h) {
        bool every = true;
        for (int d = 0; d < days && every; ++d) {
            // With days 0 every hour counts as a whole break, so teaching stays 0 and the plan is
            // refused below.
            every = breaks.contains({d, h});
        }
        wholeBreak[static_cast<std::size_t>(h)] = every;
        if (!every) {
            plan.periodOfHour[static_cast<std::size_t>(h)] = ++teaching;
        }
    }
    if (teaching == 0) {
        return {std::nullopt, "FET文件中每一节都是休息时间，没有可以上课的节次"};
    }
    if (teaching > morningLimit.high + afternoonLimit.high) {
        return {std::nullopt, "FET文件每天有 " + std::to_string(teaching) +
                                  " 节课（不算每天都休息的节次），本软件每天最多上午 " +
                                  std::to_string(morningLimit.high) + " 节、下午 " +
                                  std::to_string(afternoonLimit.high) + " 节，无法导入"};
    }
    // True when both halves lie in their ranges for this many morning periods.
    const auto fits = [&](int morning) {
        return morning >= morningLimit.low && morning <= morningLimit.high &&
               teaching - morning >= afternoonLimit.low &&
               teaching - morning <= afternoonLimit.high;
    };

    int morning = 0;
    if (morningPeriods) {
        if (!fits(*morningPeriods)) {
            return {std::nullopt, "上午节数 " + std::to_string(*morningPeriods) +
                                      " 不合适：每天有 " + std::to_string(teaching) +
                                      " 节课，上午应为 1–8 节，下午 0–6 节"};
        }
        morning = *morningPeriods;
        plan.split = MorningSplit::Given;
    } else {
        // A break hour with lessons on both sides splits the day; with several (a short break
        // and lunch), the most even split wins, the morning taking the odd period.
        int before = 0;
        for (int h = 0; h < hours; ++h) {
            if (!wholeBreak[static_cast<std::size_t>(h)]) {
                ++before;
                continue;
            }
            // A break before the first lesson or after the last splits nothing.
            if (before == 0 || before == teaching || !fits(before)) {
                continue;
            }
            const int unevenness = std::abs(teaching - 2 * before);
            const int best = std::abs(teaching - 2 * morning);
            // The first fitting split is taken while morning is 0; on a tie the later one wins:
            // with 8 periods and whole breaks after 3 and after 5, both are off by 2, so morning
            // becomes 5.
            if (morning == 0 || unevenness < best || (unevenness == best && before > morning)) {
                morning = before;
            }
        }
        plan.split = MorningSplit::Break;
        if (morning == 0) {
            // With no fitting break, 7 periods give a morning of 7 − 3 = 4; the afternoon is
            // capped at its upper limit and the rest goes to the morning.
            morning = teaching - std::min(teaching / 2, afternoonLimit.high);
            plan.split = MorningSplit::Half;
        }
    }
    plan.week = Week{days, 0, morning, teaching - morning, 0};

    // breaks is ordered by (day, hour), so partialBreaks is too; slots outside the file and those
    // of dropped hours are left out.
    for (const auto& [d, h] : breaks) {
        if (d >= 0 && d < days && h >= 0 && h < hours && !wholeBreak[static_cast<std::size_t>(h)]) {
            plan.partialBreaks.push_back({d, h});
        }
    }
    return {std::move(plan), {}};
}

} // namespace tabwright::document::fet
