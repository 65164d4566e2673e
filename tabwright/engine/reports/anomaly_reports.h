#pragma once

// The nine anomaly reports of a finished timetable: missing lessons and badly shaped teacher
// weeks. Each appends the names of the objects with findings and, per object, a block of detail
// lines: name + "@begin@", the lines, name + "@end@". They show nothing and never fail.

#include "tabwright/document/condition_document.h"
#include "tabwright/engine/engine.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabwright::engine {

struct ReportResult {
    std::vector<std::string> names;
    std::vector<std::string> details;
};

// part: DayPart::Morning or DayPart::Afternoon.
void dayPartLoadReport(const Engine& engine, DayPart part, int threshold, ReportResult& out);
void venueAvoidReport(const Engine& engine, ReportResult& out);
void teacherAvoidReport(const Engine& engine, ReportResult& out);
void noonAdjacencyReport(const Engine& engine, ReportResult& out);
// k: the period's index within the day, from 0 over all day parts.
void periodOverloadReport(const Engine& engine, int k, double threshold, ReportResult& out);
void sameProgressReport(const Engine& engine, ReportResult& out);
void unevenLoadReport(const Engine& engine, double threshold, ReportResult& out);
void teacherUnplacedReport(const Engine& engine, ReportResult& out);
// Missing lessons class by class, then a block of the wishes the last run relaxed (if any).
void classUnplacedReport(const Engine& engine, ReportResult& out);
inline constexpr std::string_view kRelaxedWishesTitle = "放宽的'尽量'条件";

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

// One missing lesson record: the class, the day part (Early, Regular or Evening), the course and
// how many periods are missing (halves 0.5).
struct MissingLesson {
    std::string className;
    DayPart part = DayPart::Regular;
    std::string course;
    double count = 0;

    friend bool operator==(const MissingLesson&, const MissingLesson&) = default;
};

// Every class's missing lessons: classes in timetable order, each early, regular, evening, lines
// in plan order. The unplaced reports, the run summary and the command line read these.
std::vector<MissingLesson> missingLessonRecords(const Engine& engine);

// The text of one class's records in the class unplaced report: " 早自习: " + course + " " + n +
// "节; " ... "\r", " 上下午: " ... "\r", " 晚自习: " ...
std::string classMissingText(const std::vector<MissingLesson>& records);

// Lessons needed by the plans and placed, per day part; placed never counts more than a line
// needs.
struct PartLessons {
    double needed = 0;
    double placed = 0;
    friend bool operator==(const PartLessons&, const PartLessons&) = default;
};

struct LessonCounts {
    PartLessons regular;
    PartLessons early;
    PartLessons evening;

    double needed() const { return regular.needed + early.needed + evening.needed; }
    double placed() const { return regular.placed + early.placed + evening.placed; }
    friend bool operator==(const LessonCounts&, const LessonCounts&) = default;
};

LessonCounts lessonCounts(const Engine& engine);

} // namespace tabwright::engine
