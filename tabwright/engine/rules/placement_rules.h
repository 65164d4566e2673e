#pragma once

// The placement rules: may one lesson of a class's plan line go into one cell, given everything
// already in the timetable? Each rule answers allow (true) or refuse (false) and writes the
// refusal's message (nothing for a silent refusal); soft rules move the line's score instead.
// The chains run rules in fixed orders; the first refusal wins.

#include "common/position.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/engine/engine.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tabwright::engine {

enum class Rule {
    None = 0,
    VenueCapacity = 1,
    TeacherConflicts = 2,
    WeeklyCount = 3,
    TeacherDayMaxima = 4,
    MorningAfternoonQuota = 5,
    SameDayGradesAndSubjects = 6,
    PositionLimits = 7,
    SpacingDays = 8,
    UnwantedPeriods = 9,
    NoonAdjacency = 10,
    ConcentratedDays = 11,
    MorningOrAfternoonOnly = 12,
    HourAllocation = 13,
    BlockShape = 14,
    ClassBlocked = 15,
    SelfStudyQuota = 16,
};

// A short name of each rule, for reports of silent refusals.
std::string_view ruleName(Rule rule);

struct Verdict {
    bool allowed = true;
    Rule rule = Rule::None; // the refusing rule
    std::string message;    // empty for a silent refusal
};

// The one lesson standing in the way of a teacher-centred placement, when moving it would do.
struct MovableConflict {
    bool found = false;
    int classIndex = -1;
    int lineIndex = -1;
};

// Answer of the day evaluation of the class hour allocation.
struct DayAnswer {
    bool lesson = false;            // false: no lesson of the line that day
    std::optional<DayPart> dayPart; // Morning or Afternoon only; nothing: either
    bool positiveQuota = false;
};

enum class LimitKind { Forbidden, RatherNot, Best };

class PlacementRules {
public:
    // The rules read the engine's tables and timetable and, for class restrictions, the document.
    // Build them after every initialisation.
    PlacementRules(Engine& engine, const document::ConditionDocument& document);

    // The rules (c = class index, l = plan line index, p = the cell).
    bool venueCapacity(int c, int l, common::Position p, std::string& message);
    bool teacherConflicts(int c, int l, common::Position p, std::string& message);
    bool weeklyCount(int c, int l, common::Position p, std::string& message);
    // For one teacher of the line (the line's teacher unless given).
    bool teacherDayMaxima(int c, int l, common::Position p, std::string& message, int teacher = -2);
    bool morningAfternoonQuota(int c, int l, common::Position p, std::string& message);
    bool sameDayGradesAndSubjects(int c, int l, common::Position p, std::string& message);
    bool positionLimits(int c, int l, common::Position p, std::string& message);
    bool spacingDays(int c, int l, common::Position p, std::string& message);
    bool unwantedPeriods(int c, int l, common::Position p, std::string& message);
    bool noonAdjacency(int c, int l, common::Position p, std::string& message);
    bool concentratedDays(int c, int l, common::Position p, std::string& message);
    bool morningOrAfternoonOnly(int c, int l, common::Position p, std::string& message);
    bool hourAllocation(int c, int l, common::Position p, std::string& message);
    // Whether the line's teacher already teaches in the other day part of the day, whatever its
    // setting (the text of rule 12 in the message).
    bool morningAfternoonClash(int c, int l, common::Position p, std::string& message) const;
    bool blockShape(int c, int l, common::Position p, std::string& message);
    bool classBlocked(int c, int l, common::Position p, std::string& message);
    bool selfStudyQuota(int c, int l, common::Position p, std::string& message);

    // The chains. The slot-filling, re-scheduling, group placement and linked group chains clear
    // the line's candidate flag on a refusal.
    Verdict slotFillingCheck(int c, int l, common::Position p);
    Verdict reschedulingCheck(int c, int l, common::Position p);
    // Teacher-centred: the rules for a regular or a self-study period, teacher conflicts last;
    // the single movable conflict is left in movableConflict().
    Verdict teacherCentredCheck(int c, int l, common::Position p);
    Verdict groupPlacementCheck(int c, int l, common::Position p);
    Verdict linkedGroupCheck(int c, int l, common::Position p);
    // The search stage: the slot-filling rules and, for a line of doubles or blocks, the block
    // shape; with the wishes (the automatic day maxima and the unwanted-period quota) or without
    // them. Leaves the candidate flag alone.
    Verdict searchCheck(int c, int l, common::Position p, bool keepWishes);
    Verdict selfStudyCheck(int c, int l, common::Position p);

    const MovableConflict& movableConflict() const { return m_movable; }

    // Name lookups: is the position "不排" for a course, a class, or a teacher text of names
    // joined by "&" (their own limits and their teaching groups')?
    bool courseForbidden(std::string_view course, common::Position p) const;
    bool classForbidden(std::string_view className, common::Position p) const;
    bool teacherForbidden(std::string_view teachers, common::Position p) const;

    // The day evaluation of the class hour allocation for line l of class c on day d, with m
    // available morning and a available afternoon periods.
    DayAnswer evaluateDay(int c, int l, int day, int m, int a) const;

    // For a line asking for blocks ("连课连上" with a block count): the course's lessons of the day
    // around p still fit in one block, across the noon too. The repair passes keep blocks with it.
    bool keepsBlock(int c, int l, common::Position p) const;

    // The teachers of a line: its teacher, then its teacher group's known members.
    std::vector<int> teachersOf(const classplaninfm& line) const;
    // A teacher's lessons on a day, morning and afternoon, counted over the distinct lessons of
    // its assignments (a merged class is the same lesson); period leaveOut of the day, if any, not
    // counted.
    std::pair<double, double> teacherDayLessons(int teacher, int day, int leaveOut = 0) const;
    // A teacher's morning and day maxima: the ones set, else the automatic ones from the load.
    std::pair<double, double> dayLimits(int teacher) const;
    // Whether the periods open to the teacher, within those maxima day by day, hold the load.
    bool automaticDayMaximaHold(int teacher) const;

    Engine& engine() { return m_engine; }

private:
    using Limits = std::unordered_map<std::string, std::vector<LimitKind>>;
    static Limits limitsOf(const std::vector<std::string>& lines);
    // Scans the limits at a position: false on "不排"; the soft kinds move the score.
    bool scanLimits(const Limits& limits, const std::string& position, classplaninfm& line) const;

    classplaninfm* line(int c, int l);
    const std::string& className(int c) const;
    bool holdsCourse(const classsheetinfm& cell, std::string_view course) const;
    int lastMorningPeriod() const { return m_engine.week.lastMorning(); }

    Engine& m_engine;
    std::vector<std::unordered_set<std::string>> m_classForbidden; // per class: "不排:" items
    std::unordered_map<std::string, std::unordered_set<std::string>> m_courseForbidden;
    std::unordered_map<std::string, std::unordered_set<std::string>> m_teacherForbidden;
    std::vector<Limits> m_courseLimits;
    std::vector<Limits> m_venueLimits;
    std::vector<Limits> m_teacherLimits;
    std::vector<std::unordered_set<std::string>> m_exclusivePeriods; // per teacher
    // Per teacher: the distinct lessons (class, course) of its assignments, a merged lesson once.
    static std::vector<std::pair<int, std::string>> distinctLessons(const Engine& engine,
                                                                    int teacher);
    std::vector<std::vector<std::pair<int, std::string>>> m_teacherLessons;
    // Per class and plan line: the indices of its merged classes, sorted.
    std::vector<std::vector<std::vector<int>>> m_mergedClasses;
    bool mergedWith(int c, int l, int other) const;
    MovableConflict m_movable;
};

} // namespace tabwright::engine
