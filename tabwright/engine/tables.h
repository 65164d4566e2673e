#pragma once

// The engine's tables, rebuilt from the condition document at every initialisation. Tables are
// keyed by position: class i of `classtable` is entry i of `classplantable` and of `timetable`;
// teacher t of `teachertable` is entry t of `teacherloadtable`.

#include "tabwright/document/week.h"

#include <optional>
#include <string>
#include <vector>

namespace tabwright::engine {

// The week of the document (days, periods of each part of the day, their arithmetic).
using weekstructure = document::Week;
using document::DayPart;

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
    int crossGrade = -1;       // 1 rather not the same day, 2 never, -1 indifferent
    int differentSubject = -1; // same coding
    int unwantedQuota = -2;    // N, -1 share evenly, -2 indifferent
    int noonAdjacency = 0;     // 0 never, 1 rather not, 2 indifferent
    bool locked = false;
    int ampmSplit = 0; // 1 rather not both day parts, 2 never both, 0 indifferent
    std::string afternoonDays;
    std::string eveningDays;
    int linkType = 1; // 1 same day mornings .. 6 afternoons of different days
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
    int linkType = 0;   // 1 spread, 2 split between morning and afternoon, 0 together
    int linkCount = 0;  // -2 no limit, 0 none, N blocks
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
