#pragma once

// Initialisation turns the condition document into the engine tables. It runs before every
// command that needs them; the live timetable carries over for classes whose names still exist.

#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/engine/engine.h"

#include <string>
#include <vector>

namespace tabwright::engine {

struct InitResult {
    bool ok = false;
    // Why it failed (may be empty for a malformed plan section), or the last message of a step
    // that went on.
    std::string message;
    // Every message raised on the way, in order; the failure message last.
    std::vector<std::string> messages;
};

// Rebuilds the tables. A class renamed or removed since the last initialisation makes the
// person choose whether its timetable moves to another class.
InitResult initialise(Engine& engine, const document::ConditionDocument& document,
                      common::UserDialogs& dialogs);

struct ApplyResult {
    bool ok = true;
    std::string message; // set when an item could not be read
};

// Puts the classes' restrictions ("不排" blocks a cell) and pre-scheduled lessons into their
// timetables, for periods lowest..highest. With overwrite a pre-scheduled lesson replaces what
// the cell holds; without, it goes only into an empty cell. Unreadable items are skipped and
// reported; everything else is applied.
ApplyResult applyClassRestrictions(Engine& engine, const document::ConditionDocument& document,
                                   const std::vector<int>& classIndexes, int lowest, int highest,
                                   bool overwrite);

// One block per teacher, in the order of their first plan line: name + "_begin", one entry per
// assignment (class, course, weekly, early and evening periods), name + "_end". Read from the
// document directly; no initialisation needed.
std::vector<std::string> teacherAssignmentList(const document::ConditionDocument& document);

} // namespace tabwright::engine
