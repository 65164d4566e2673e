#pragma once

// The plan lines of an imported school: activities grouped by subject, teachers and classes,
// the course each group is written under, and the double lessons their durations make.

#include "tabwright/document/fet/fet_classes.h"
#include "tabwright/document/fet/fet_names.h"
#include "tabwright/document/fet/fet_reader.h"
#include "tabwright/document/fet/fet_unsupported.h"

#include <string>
#include <utility>
#include <vector>

namespace tabwright::document::fet {

// The activities of one plan line in each of its classes: one subject taught by the same
// teachers to the same classes, in one split activity or in activities that are not split.
struct Line {
    std::string subject;               // as in the file
    std::vector<std::string> teachers; // as in the file, in the first activity's order
    std::vector<int> classes;          // ascending; more than one: a merged lesson
    std::vector<std::size_t> activities;
    std::string course; // the document's course
    std::string room;   // as in the file; empty for none
};

struct Lessons {
    std::vector<Line> lines;
    std::vector<int> lineOfActivity; // per activity of the file; -1 when not imported
    int activities = 0;              // imported
    int periods = 0;                 // their durations
};

// Every active activity with students, in file order of first appearance; inactive activities
// and those without students are counted as not imported.
Lessons groupActivities(const FetSchool& school, const ClassMap& classes, Unsupported& unsupported);

// Gives each line its course. A class takes one line per course, so a further line of a subject
// in a class is written under a course made for it, subject + "（2）", which the lines of other
// classes needing a further course share. The made courses are added to variants as
// (subject, course).
void nameCourses(std::vector<Line>& lines, NameTable& courses,
                 std::vector<std::pair<std::string, std::string>>& variants);

// A line's periods as the plan writes them: weekly periods, and blocks of one length. The
// longest duration that fits the longest day part (at most five periods) is the block length;
// other durations over one period are taught as single periods and counted.
struct Blocks {
    int weekly = 0;
    int length = 1; // 1: no double lessons
    int count = 0;  // blocks of that length
    int tooLong = 0;
    int shorter = 0;
};

Blocks blocksOf(const std::vector<int>& durations, int longestBlock);

} // namespace tabwright::document::fet
