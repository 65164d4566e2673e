#pragma once

// The free-teacher finder ("空课教师查看") as logic: the condition store of days and day-part
// period ranges, its list text, the grade filter, the busy test and the query. The store and the
// ticks of grades 10 to 12 live for the program run (FreeTeacherState, kept by the caller); the
// window only shows what this says. Nothing here changes the timetable.

#include "common/position.h"
#include "tabwright/document/week.h"
#include "tabwright/engine/engine.h"
#include "tabwright/shell/session.h"

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::views {

// The four part rows of the window, in day order.
enum class FreePart { Early = 0, Morning = 1, Afternoon = 2, Evening = 3 };
inline constexpr std::array<FreePart, 4> kFreeParts = {FreePart::Early, FreePart::Morning,
                                                       FreePart::Afternoon, FreePart::Evening};

inline constexpr std::string_view kFreeCannotOpen =
    "课表文件没有打开，或没有生成可供查询的课表，不能查询！";
inline constexpr std::string_view kFreeCannotStore = "不能生成条件库！";
inline constexpr std::string_view kFreeNoDayChosen = "您还没有选择该查询条件的天数！";
inline constexpr std::string_view kFreeNoSuchDay = "该课表没有该天的课程！";
inline constexpr std::string_view kFreeCannotQuery = "查询不能完成！";
inline constexpr std::string_view kFreeStoreEmpty =
    "请点击“加入条件库”按钮，把查询条件加入条件库方能查询！";
inline constexpr std::string_view kFreeNothingFound = "没有符合查询条件的空课教师！";
// Asked for each class without a grade when grades are ticked; its lines break at "\r".
inline constexpr std::string_view kFreeGradeQuestion =
    "1、如果查询所有教师，请不要勾选所属年级;只需选择相应的天数及节次，就可以查询了；\r"
    "2、如果您要分年级查询，只有所有的班级都设置了“所属年级”特征，软件才能知道教师所属的年级。"
    "设置班级的\"所属年级\"请点击“排课条件-》第3步 输入班级、教师、场地特征”。现在要设置该特征码？";

// One stored part of a day: its rows are periods of the whole day counted from 1, as the
// timetable grid's rows are (early n is row n, morning n row E + n, and so on).
struct FreePartCondition {
    bool enabled = false;
    int firstRow = 0;
    int lastRow = 0;

    friend bool operator==(const FreePartCondition&, const FreePartCondition&) = default;
};

struct FreeDayCondition {
    bool active = false;
    std::array<FreePartCondition, 4> parts{};

    bool hasParts() const;
    friend bool operator==(const FreeDayCondition&, const FreeDayCondition&) = default;
};

// What the finder keeps for the program run: the condition store, Monday to Sunday, and the
// ticks of the grade boxes 10, 11 and 12 (boxes 1 to 9 start unticked at every opening).
struct FreeTeacherState {
    std::array<FreeDayCondition, 7> days{};
    std::array<bool, 3> upperGrades{};

    // True when no day takes part in a query.
    bool empty() const;
};

// A part row as entered: its box and its two number fields, periods counted from 1 within the
// part; nothing for an empty field.
struct FreePartEntry {
    bool ticked = false;
    std::optional<int> from;
    std::optional<int> to;

    friend bool operator==(const FreePartEntry&, const FreePartEntry&) = default;
};
using FreeDayEntry = std::array<FreePartEntry, 4>;

// "早自习", "上午", "下午", "晚自习".
std::string_view freePartCaption(FreePart part);
// The part's number of periods in the week (the upper limit of its number fields).
int freePartPeriods(const document::Week& week, FreePart part);
// The grid row of the part's n-th period: early n, morning E + n, afternoon E + M + n, evening
// E + M + A + n.
int freeGridRow(const document::Week& week, FreePart part, int n);

// "加入条件库" without the engine: the day (1 = Monday; 0 when none is chosen) and its part rows.
// Returns the message to show, empty when the entry went through. A ticked part whose numbers
// are missing, 0, beyond the part's periods or reversed is silently not stored; unticked parts
// keep what was stored before.
std::string storeFreeCondition(FreeTeacherState& state, const document::Week& week, int day,
                               const FreeDayEntry& entry);

// One line of the list "查询条件库：" and the day it stands for.
struct FreeStoreLine {
    int day = 0;
    std::string text; // "星期一（上午3--4；）": the part and its periods as the headers name them
};
// One line per active day with at least one stored part, Monday first.
std::vector<FreeStoreLine> freeStoreLines(const FreeTeacherState& state,
                                          const document::Week& week);
// "删除该条件": the day is no longer active and its parts are cleared.
void deleteFreeCondition(FreeTeacherState& state, int day);
// "清空所有条件".
void clearFreeConditions(FreeTeacherState& state);
// Choosing a day: its stored parts as part rows (periods within the part); parts not stored are
// unticked with 1 and 1.
FreeDayEntry storedFreeEntry(const FreeTeacherState& state, const document::Week& week, int day);

// The ticked grades (1 to 12) and "严格的年级条件". One to eleven ticked grades filter; none or all
// twelve do not.
struct GradeFilter {
    std::set<int> grades;
    bool strict = false;

    bool filters() const { return !grades.empty() && grades.size() < 12; }
};

// The distinct grades of the classes of the teacher's assignments; a class without a grade (none
// from 1 to 12) adds 0, which no ticked grade matches, so its teacher never passes the strict
// filter.
std::set<int> teacherGrades(const engine::Engine& engine, int teacher);
// Strict: the teacher's grades are exactly the ticked ones; otherwise at least one is ticked.
bool passesGradeFilter(const engine::Engine& engine, int teacher, const GradeFilter& filter);
// Whether the teacher has a lesson at the position in any class: a cell with a non-zero status
// whose teacher or second teacher is the teacher's name, or whose first or second course's plan
// line has the teacher in its teacher group (co-taught lessons often leave the cell's teacher
// empty).
bool busyAt(const engine::Engine& engine, int teacher, common::Position position);
// The teachers, in engine order, who pass the filter and are busy at no row of any stored part
// of an active day.
std::vector<std::string> freeTeachers(const engine::Engine& engine, const FreeTeacherState& state,
                                      const GradeFilter& filter);
// The result box: one name a line, or "没有符合查询条件的空课教师！".
std::string freeTeacherText(const std::vector<std::string>& teachers);

// The window's opening: initialises the engine; on failure says why with
// "课表文件没有打开，或没有生成可供查询的课表，不能查询！" and returns false.
bool prepareFreeTeachers(shell::Session& session);
// "加入条件库": initialises the engine (failure: its message and "不能生成条件库！"), then stores
// as storeFreeCondition, showing its message. True when the entry went through.
bool addFreeCondition(shell::Session& session, FreeTeacherState& state, int day,
                      const FreeDayEntry& entry);
// "查询同时符合上述时间条件的空课教师": prepares the engine, refuses an empty store, asks about
// each class without a grade while the grades filter (Yes calls setGrades, meant to open
// "班级教师场地特征输入", and goes on; No goes on; Cancel ends the query), and returns the result
// box's text; nothing when the query did not complete. Grades set through setGrades count at
// once: a class graded meanwhile is not asked about, and the filter reads the new grades.
std::optional<std::string> queryFreeTeachers(shell::Session& session, const FreeTeacherState& state,
                                             const GradeFilter& filter,
                                             const std::function<void()>& setGrades);

} // namespace tabwright::views
