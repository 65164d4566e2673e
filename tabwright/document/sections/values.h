#pragma once

// Every fixed value set of the document's fields and the values new rows get. Stored texts are
// exact: blanks inside them ("0  节", "8.5  节", "0   节") are part of the value.

#include "tabwright/document/sections/value_set.h"

#include <array>
#include <string_view>

namespace tabwright::document::values {

inline constexpr std::array<std::string_view, 7> dayNames{"星期一", "星期二", "星期三", "星期四",
                                                          "星期五", "星期六", "星期天"};

inline constexpr std::string_view automatic = "自动";
inline constexpr std::string_view yes = "是";
inline constexpr std::string_view no = "不是";
inline constexpr std::string_view indifferent = "无所谓";
inline constexpr std::string_view scheduleFirst = "优先安排";

// Shared by courses, classes, teachers and venues: "正常" (default), "优先安排".
const ValueSet& priority();

// Courses.
const ValueSet& courseWeeklyDistribution(); // 自动 上午多 下午多 一样多
const ValueSet& courseTimeArrangement();    // 自动 尽量早些 尽量晚些
const ValueSet& courseMainSubject();        // 是 (new rows) 不是
const ValueSet& courseScience();            // 是 不是 (new rows)
const ValueSet& courseProgress();           // 无所谓 进度一致

// Classes: "" (default), "1 年级" .. "12 年级".
const ValueSet& classGrade();

// Teachers.
const ValueSet& teacherWeekSpread();    // 较均匀, "1 天".."6 天"
const ValueSet& teacherDaySpread();     // 较连续 较分散
const ValueSet& teacherDailyMaximum();  // 自动, "1节".."13节" (fields 4 and 5)
const ValueSet& teacherMorningDays();   // 自动, "0 天".."7 天"
const ValueSet& teacherDaySeparation(); // 无所谓 尽量不同天 不能同天 (fields 9 and 10)
const ValueSet& teacherUnwanted();      // 无所谓 平均分配, "0 节".."10 节"
const ValueSet& teacherNoonAdjacency(); // 无所谓 不能连排 尽量不连
const ValueSet& teacherMorningAfternoon(); // 无所谓 尽量不同时出现 不能同时出现
const ValueSet& teacherDoubleKind(); // 同天上午 (default) 同天下午 上、下午 不同天的上午 ...
inline constexpr std::string_view unlocked = "0";
inline constexpr std::string_view locked = "1";

// Venues: 无限制, "1个班".."15个班".
const ValueSet& venueCapacity();

// Class teaching plans.
const ValueSet& planWeekly(); // "0  节", "0.5节", "1节" .. "8节", "8.5  节", "9节" .. "16节"
const ValueSet& planDoubleType();   // 连课连上 连课分散 分在上下午
const ValueSet& planDoubleCount();  // 自动 无限制 不连课, "1次连课".."7次连课"
const ValueSet& planDoubleLength(); // "", "2节连上".."5节连上"
const ValueSet& planMorning();      // 自动 全部在上午, "0节".."12节"
const ValueSet& planSelfStudy();    // "0 节" (default), "0节".."10节" (fields 11 and 12)
const ValueSet& planMinDaysApart(); // 无所谓 1天 2天 3天
const ValueSet& planMainSubject();  // "" 是 不是
inline constexpr std::string_view notCombined = "不是合班课";
inline constexpr std::string_view noSyncCourse = "无同步课";
inline constexpr std::string_view unlimitedDoubles = "无限制";
inline constexpr std::string_view noDoubles = "不连课";
inline constexpr std::string_view allInMorning = "全部在上午";

// Position constraints: 不排 尽量不排 最佳位置.
const ValueSet& positionLimit();
inline constexpr std::string_view forbidden = "不排";
inline constexpr std::string_view ratherNot = "尽量不排";
inline constexpr std::string_view bestPosition = "最佳位置";

// Linked group members: "不连排" or a number followed by " 节连排".
inline constexpr std::string_view linkedNoDoubles = "不连排";
inline constexpr std::string_view linkedDoublesUnit = " 节连排";

// Hour allocation.
const ValueSet& hourAmount();  // "0   节", "0.5 节", "1 节" .. "4 节"
const ValueSet& hourHalfDay(); // 上午 下午 自动 (default)

// Scheduling settings importance: stored "1" "3" "5" "7", shown 正常 重要 非常重要 最重要.
const ValueSet& importanceStored();
const ValueSet& importanceShown();

// Manual-adjustment switches: "1" on, "0" off.
inline constexpr std::string_view on = "1";
inline constexpr std::string_view off = "0";

} // namespace tabwright::document::values
