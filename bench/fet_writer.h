#pragma once

// The school of an initialised engine as a file of the open-source peer timetabler (its .fet
// format), carrying the hard conditions the peer can hold, and the lessons a scheduled timetable
// placed counted in the same units: the regular periods of each plan line, a merged lesson once.
//
// What the file carries:
// - the week's regular periods, with a break hour between morning and afternoon on every day so
//   that no double lesson or block crosses the noon, as none does here;
// - classes as years, teachers, courses as subjects; a line as one activity, or, with blocks
//   ("N次连课", "L节连上"), as a split activity of N subactivities of L periods and single ones;
//   every teacher of a teaching group on the activity;
// - a venue of capacity k as k rooms ("NAME#1".."NAME#k"), each holding one class: a line of one
//   class prefers all k, a merged lesson of m classes a virtual room of m sets of them; a venue
//   no two lessons can ever share is one room;
// - "不排" of classes, teachers, venues and courses as not-available times of the students set,
//   teacher and rooms, and as preferred time slots of the course's activities; fixed lessons as
//   locked starting times; a teacher's days per week and explicit day maximum;
// - a line of only mornings or only afternoons as preferred time slots of its activities.
// Everything else is counted in notCarried.

#include "tabwright/document/condition_document.h"
#include "tabwright/engine/engine.h"

#include <string>
#include <vector>

namespace tabwright::bench {

struct PeerFile {
    std::string xml;
    int activities = 0; // the subactivities of a split activity each count
    int periods = 0;    // periods of all activities
    // What the file leaves out, one "kind: count" per kind in the order first met.
    std::vector<std::string> notCarried;
};

PeerFile writePeerFile(const engine::Engine& engine, const document::ConditionDocument& document);

struct PeerCount {
    int placed = 0;
    int periods = 0; // the periods the file of writePeerFile holds
};

// The periods of the exported lessons the engine's timetable holds: a period of a merged lesson
// counts once, when every class of it has the course there; a line counts at most its periods.
PeerCount placedPeriods(const engine::Engine& engine);

} // namespace tabwright::bench
