#pragma once

// The engine's tables, rebuilt from the condition document at every initialisation. Tables are
// keyed by position: class i of `classtable` is entry i of `classplantable` and of `timetable`;
// teacher t of `teachertable` is entry t of `teacherloadtable`.

#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/sections/teacher_record.h"
#include "tabwright/document/week.h"

#include <optional>
#include <string>
#include <vector>

namespace tabwright::engine {

// The week of the document (days, periods of each part of the day, their arithmetic).
using weekstructure = document::Week;
using document::DayPart;

// The teacher and plan settings keep the types of the document records they are read from.
using SameDayRule = document::TeacherRecord::SameDayRule;
using UnwantedRule = document::TeacherRecord::UnwantedRule;
using NoonRule = document::TeacherRecord::NoonRule;
using HalfDayRule = document::TeacherRecord::HalfDayRule;
using DoublePlacement = document::TeacherRecord::DoublePlacement;
using document::DoubleType;

// How many double lessons a plan line asks for; the number of blocks is kept beside it.
enum class DoubleLimit { None, Blocks, Unlimited };

struct classinfm {
    std::string name;
    bool priority = false;
    int grade = -1;
};

struct courseinfm {
    std::string name;
    int ampmSplit = 0; // 1 more mornings, 2 more afternoons, 3 equal, 0 automatic
    int timing = 0;    // 1 as early as possible, 2 as late as possible, 0 indifferent
    bool mainSubject = false;
    bool science = false;
    bool priority = false;
    bool sameProgress = false;
    std::vector<std::string> limits; // lines of "courselimit@" + name
    std::string exclusiveCourses;    // "A,B,"
};

struct teacherinfm {
    std::string name;
    int concentrateDays = -1;
    bool continuous = true;
    int maxPerDay = -1;
    int maxPerMorning = -1;
    int morningDays = -1;
    bool priority = false;
    std::vector<std::string> exclusiveTeachers;
    std::string exclusivePeriods; // position texts "1.4,2.4,"
    std::vector<std::string> limits;
    SameDayRule crossGrade = SameDayRule::Indifferent;
    SameDayRule differentSubject = SameDayRule::Indifferent;
    UnwantedRule unwantedRule = UnwantedRule::Indifferent;
    // The most unwanted periods: the N of AtMost, worked out at initialisation for Evenly.
    int unwantedQuota = 0;
    NoonRule noonAdjacency = NoonRule::Never;
    bool locked = false;
    HalfDayRule ampmSplit = HalfDayRule::Indifferent;
    std::string afternoonDays;
    std::string eveningDays;
    DoublePlacement linkType = DoublePlacement::SameDayMornings;
    std::string linkDays;
};

struct groundinfm {
    std::string name;
    bool priority = false;
    int capacity = -1; // -1 unlimited
    std::vector<std::string> limits;
};

struct DayQuota {
    double periods = -1;            // -1 no limit
    std::optional<DayPart> dayPart; // Morning or Afternoon only; nothing: either
};

struct classplaninfm {
    std::string course;
    int courseIndex = -1;
    std::string teacher;
    int teacherIndex = -1;
    std::vector<int> teacherGroup;
    int weekly = 0;
    bool hasHalf = false;
    std::string partnerCourse;
    int partnerLine = -1;
    std::string venue;
    int venueIndex = -1;
    DoubleType linkType = DoubleType::Consecutive;
    DoubleLimit linkLimit = DoubleLimit::None;
    int linkCount = 0;  // the blocks of DoubleLimit::Blocks, at least 1; 0 otherwise
    int linkLength = 1; // periods per block
    int morningCount = -1;
    // "全部在上午": every lesson in the morning, also for a line of only a half period, whose
    // morning count is then 0.
    bool allMorning = false;
    std::vector<std::string> mergedClasses;
    std::string syncCourse;
    int earlyWeekly = 0;
    int eveningWeekly = 0;
    int spacingDays = -1;
    bool candidate = false;
    bool mainSubject = false;
    double score = 0;
    std::vector<DayQuota> dayQuota;
    std::string studentGroup;
    int studentGroupIndex = -1;
};

struct tclassplan {
    std::string className;
    int classIndex = -1;
    std::vector<classplaninfm> lines;
};

struct teacherrenke {
    std::string className;
    int classIndex = -1;
    std::string course;
    int courseIndex = -1;
    int lineIndex = -1;
    double weekly = 0;
    double remaining = 0;
    double ratio = 0;
};

struct teacherrenkeinfm {
    std::string name;
    std::vector<int> afternoonDayList; // days whose regular lessons go into the afternoon
    std::vector<int> openDayList;      // days with both day parts open and no lesson yet
    int teacherIndex = -1;
    double morningDays = -1;
    double total = 0;
    double unwantedQuota = 0;
    int timing = 2;
    std::vector<teacherrenke> assignments;
};

struct StudentZhu_HC {
    std::string name;
    std::vector<std::string> conflicts; // other groups sharing a student
};

struct schedulersettings {
    int weeklySplit = 1;
    int earlyLate = 3;
    int coursePriority = 1;
    int mixDifficulty = 1;
    int mixScience = 2;
    int evenSpread = 7;
    int teacherDaySpread = 1;
    int teacherPriority = 1;
    int venuePriority = 1;
    int earlyMorningPeriods = 3;
    int earlyAfternoonPeriods = 1;
    bool placeAll = true;
    int teacherWeekSpread = 9;
    int crossGrade = 10;
    int differentSubject = 10;
    int unwantedMorningFrom = 0;
    int unwantedMorningTo = 0;
    int unwantedAfternoonFrom = 0;
    int unwantedAfternoonTo = 0;

    friend bool operator==(const schedulersettings&, const schedulersettings&) = default;
};

} // namespace tabwright::engine
