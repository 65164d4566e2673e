#pragma once

// The classes of an imported school and the classes each students set of the file covers.
//
// A year's groups are its classes; a year without groups is one class. A year is split into its
// subgroups (a group without subgroups stays whole) when an active activity names one of its
// subgroups, or when two of its groups share a subgroup: the document keeps one timetable per
// class, so a set of students that meets on its own, or sits in two groups, must be a class of
// its own. A group or subgroup that also belongs to another year splits that year too.

#include "tabwright/document/fet/fet_reader.h"

#include <map>
#include <string>
#include <vector>

namespace tabwright::document::fet {

struct ClassMap {
    // Names of the file's students sets that are classes, in the order of the students list.
    std::vector<std::string> classes;
    // Every students set name: the indexes of the classes it covers, ascending.
    std::map<std::string, std::vector<int>> classesOf;
};

ClassMap mapClasses(const FetSchool& school);

} // namespace tabwright::document::fet
