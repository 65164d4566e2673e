#pragma once

// What the import reads of a .fet file, as plain records. Reading checks what the import relies
// on: the root element, the days and hours, that every name an activity or an imported constraint
// uses is defined, and that numbers are numbers. Anything else in the file is kept only as far as
// it is needed to be counted (a constraint's element name and whether it is active).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::document::fet {

struct FetGroup {
    std::string name;
    std::vector<std::string> subgroups;
};

struct FetYear {
    std::string name;
    std::vector<FetGroup> groups;
};

struct FetRoom {
    std::string name;
    bool isVirtual = false;
};

struct FetActivity {
    int id = 0;
    std::vector<std::string> teachers;
    std::string subject;
    std::vector<std::string> students;
    int duration = 1;
    bool active = true;
    int group = 0; // the split activity it is a part of; 0: none
};

// A slot of the file's week: indexes into its days and hours.
struct FetSlot {
    int day = 0;
    int hour = 0;
};

struct FetConstraint {
    std::string tag; // the element name, e.g. "ConstraintTeacherNotAvailableTimes"
    double weight = 100;
    bool active = true;
    // Read for the kinds the import maps (see isImportedKind); empty or unset otherwise.
    std::string teacher;
    std::string students;
    std::string room;
    std::string subject;
    int activityId = -1;
    std::vector<std::string> rooms;
    std::vector<FetSlot> slots;
    std::optional<FetSlot> start;
    int number = -1; // max days per week, max hours daily
};

struct FetSchool {
    std::vector<std::string> days;
    std::vector<std::string> hours;
    std::vector<std::string> subjects;
    std::vector<std::string> teachers;
    std::vector<FetRoom> rooms;
    std::vector<FetYear> years;
    std::vector<FetActivity> activities;
    // Time constraints, then space constraints, each in file order.
    std::vector<FetConstraint> constraints;
};

struct FetRead {
    std::optional<FetSchool> school;
    std::string error;
};

// Whether the import maps constraints of this element name (at least at 100 %).
bool isImportedKind(std::string_view tag);

FetRead readFet(std::string_view xmlText);

} // namespace tabwright::document::fet
