#pragma once

// The nine anomaly reports of a finished timetable: missing lessons and badly shaped teacher
// weeks. Each appends the names of the objects with findings and, per object, a block of detail
// lines: name + "@begin@", the lines, name + "@end@". They show nothing and never fail.

#include "tabwright/document/condition_document.h"
#include "tabwright/engine/engine.h"

#include <string>
#include <vector>

namespace tabwright::engine {

struct ReportResult {
    std::vector<std::string> names;
    std::vector<std::string> details;
};

enum class ReportDayPart { Morning, Afternoon };

void dayPartLoadReport(const Engine& engine, ReportDayPart part, int threshold, ReportResult& out);
void venueAvoidReport(const Engine& engine, ReportResult& out);
void teacherAvoidReport(const Engine& engine, ReportResult& out);
void noonAdjacencyReport(const Engine& engine, ReportResult& out);
// k: the period's index within the day, from 0 over all day parts.
void periodOverloadReport(const Engine& engine, int k, double threshold, ReportResult& out);
void sameProgressReport(const Engine& engine, ReportResult& out);
void unevenLoadReport(const Engine& engine, double threshold, ReportResult& out);
void teacherUnplacedReport(const Engine& engine, ReportResult& out);
void classUnplacedReport(const Engine& engine, ReportResult& out);

// A missing lesson count of a class's line, for the unplaced-lesson lists.
struct MissingLessons {
    int lineIndex = -1;
    double missing = 0;
};

struct ClassMissing {
    std::vector<MissingLessons> early;
    std::vector<MissingLessons> regular;
    std::vector<MissingLessons> evening;
};

ClassMissing missingLessons(const Engine& engine, int c);

} // namespace tabwright::engine
