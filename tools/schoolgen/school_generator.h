#pragma once

// Synthetic schools for tests and benchmarks: a primary, junior or senior secondary school of any
// size, with the courses and weekly hours such a school plans, teachers who each teach one course
// in several classes, venues of limited capacity, forbidden and avoided positions, fixed class
// meetings, double lessons, merged classes, a linked elective group per grade and early and
// evening self-study. Everything goes through the document's record classes, so the school
// always matches the section layouts.
//
// The defaults are demanding on purpose, since a lenient school proves nothing about the
// scheduler: at least 90% of every class's regular cells are planned, teachers teach 10-18
// regular periods, the sports ground is at least 80% used, about a quarter of the teachers have
// an afternoon off. Yet every school stays feasible in principle: no class, teacher or venue is
// asked for more periods than it has.
//
// Small schools cannot always reach the load band: a course with fewer than 10 periods in the
// whole school has one teacher with what there is, and a school whose sports lessons cannot
// fill 80% of one class's week gets a ground of capacity 1 that stays below it.

#include "tabwright/document/condition_document.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace tabwright::tools {

struct SchoolSpec {
    enum class Level { Primary, Junior, Senior };

    Level level = Level::Junior;
    int grades = 3;          // 1-6 for primary, 1-3 for junior and senior
    int classesPerGrade = 4; // 1-30
    // The week: days (5-7), then periods per day of early self-study (0-4), morning (3-8),
    // afternoon (0-6) and evening self-study (0-6).
    int days = 5;
    int early = 1;
    int morning = 4;
    int afternoon = 3;
    int evening = 2;
    std::uint64_t seed = 1;

    // The level's grades and week: primary 6 grades of 1 early + 4 morning + 3 afternoon
    // periods; junior 3 grades of 1 + 4 + 3 + 2 evening; senior 3 grades of 1 + 5 + 4 + 3.
    static SchoolSpec forLevel(Level level, int classesPerGrade = 4, std::uint64_t seed = 1);
};

// "primary", "junior" or "senior".
std::optional<SchoolSpec::Level> parseLevel(std::string_view text);

// The school asked for; the same parameters give the same document line for line. Throws
// std::invalid_argument naming the value when one is out of range.
document::ConditionDocument generateSchool(const SchoolSpec& params);

} // namespace tabwright::tools
