#pragma once

// Section markers of the condition document. A section is a begin line, content lines and an end
// line; markers are whole lines. Three forms: singleton ("weekcount_begin"), entity
// ("classplan@" + class + "_begin") and the two student sections ("student@begin").

#include <string>
#include <string_view>
#include <vector>

namespace tabwright::document {

struct Marker {
    std::string begin;
    std::string end;
};

Marker singletonSection(std::string_view name);
Marker entitySection(std::string_view prefix, std::string_view entity);

// Singleton section names.
namespace section {
inline constexpr std::string_view week = "weekcount";
inline constexpr std::string_view course = "course";
inline constexpr std::string_view className = "classname";
inline constexpr std::string_view teacher = "teacher";
inline constexpr std::string_view venue = "ground";
inline constexpr std::string_view teachingGroup = "jiaoyanzhu";
inline constexpr std::string_view linkedGroup = "guanlian";
inline constexpr std::string_view linkedFixed = "guanlianyupai";
inline constexpr std::string_view hourGroup = "keshifenpeizhu";
inline constexpr std::string_view settings = "paikeset";
inline constexpr std::string_view exchange = "exchangeset";
inline constexpr std::string_view password = "password";
inline constexpr std::string_view adjustmentRecord = "tiaokejilu";
inline constexpr std::string_view examSheet = "jiankaosheet";
inline constexpr std::string_view examRoom = "jiankaoground";
inline constexpr std::string_view examTeacher = "kaoshiteacher";
inline constexpr std::string_view examDetail = "kaoshixiangxi";
inline constexpr std::string_view examSession = "jiankaoxiangxijieci";
inline constexpr std::string_view examOptions = "jiankaoxuanxiang";
} // namespace section

// Entity section prefixes; each ends in "@".
namespace prefix {
inline constexpr std::string_view classPlan = "classplan@";
inline constexpr std::string_view classLimit = "classlimit@";
inline constexpr std::string_view courseLimit = "courselimit@";
inline constexpr std::string_view teacherLimit = "teacherlimit@";
inline constexpr std::string_view venueLimit = "groundlimit@";
inline constexpr std::string_view teachingGroupLimit = "jiaoyanzhulimit@";
inline constexpr std::string_view classFixed = "classyupai@";
inline constexpr std::string_view linkedPlan = "guanlianplan@";
inline constexpr std::string_view hourAllocation = "keshifenpei@";
inline constexpr std::string_view sheet = "sheet@";
} // namespace prefix

const Marker& studentSection();      // "student@begin" / "student@end"
const Marker& studentGroupSection(); // "student_zhu@begin" / "student_zhu@end"

// Markers of the two blocks of a .tz file.
inline constexpr std::string_view conditionBegin = "condition_begin";
inline constexpr std::string_view conditionEnd = "condition_end";
inline constexpr std::string_view timetableBegin = "sheetinformation_begin";
inline constexpr std::string_view timetableEnd = "sheetinformation_end";

// Every singleton section name, in catalogue order.
const std::vector<std::string_view>& singletonSectionNames();

// Every entity prefix, in catalogue order.
const std::vector<std::string_view>& entityPrefixes();

// The section key a begin line opens ("weekcount", "classplan@初一1班", "student"), or the
// empty text when the line is no begin marker.
std::string sectionKeyOfBeginLine(std::string_view line);

} // namespace tabwright::document
