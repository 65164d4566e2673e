#pragma once

// A school from the open-source peer timetabler's XML files (.fet) as a new condition document.
//
// What becomes what:
// - days and hours: the week (no early or evening self-study). Hours that are a break on every
//   day are left out of the week; the remaining hours are split into morning and afternoon by
//   FetImportOptions::morningPeriods, else at the break hour that splits the day most evenly,
//   else half and half with the morning taking the odd hour. A week beyond the document's limits
//   (7 days, 8 morning and 6 afternoon periods) refuses the file. A break on some days only is
//   "不排" for every class at that position.
// - subjects: courses with the default features; teachers: teachers; rooms: venues holding one
//   class (as many as the largest merged lesson held in it).
// - students: a year's groups are its classes, a year without groups is one class. A year whose
//   subgroups are named by an activity, or whose groups share subgroups, is split into its
//   subgroups instead, since only then every set of students keeps one timetable. An activity of
//   a year or of a split group is a merged lesson ("合班课") of the classes it covers.
// - activities: one plan line per class and (subject, teachers, classes). Its weekly periods are
//   the total duration; activities longer than one period are its double lessons or blocks. The
//   first teacher is the line's teacher, further teachers its teacher group. When a class has one
//   subject with different teachers or class sets, the further lines get their own course,
//   subject + "（2）", listed in courseVariants.
// - constraints at 100 %: not-available times are "不排" of the teacher, class or venue (below
//   100 % "尽量不排" for teachers and venues); an activity's preferred starting time is a fixed
//   lesson ("预排") of each of its classes; preferred rooms (one room) are the line's venue;
//   teachers' max days per week and max hours daily are the teacher features.
// Everything else is counted per kind in notSupported, never dropped without a word.

#include "tabwright/document/tz_codec.h"
#include "tabwright/document/week.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabwright::document {

struct FetImportOptions {
    // Morning periods of the imported week (break hours not counted); the afternoon gets the
    // rest. Nothing: decided from the file.
    std::optional<int> morningPeriods;
};

// How the day was split into morning and afternoon.
enum class MorningSplit { Given, Break, Half };

struct FetImportCounts {
    int courses = 0; // subjects and their variants
    int teachers = 0;
    int venues = 0;
    int classes = 0;
    int activities = 0;   // activities imported
    int lessons = 0;      // their periods per week, a merged lesson counted once
    int planLines = 0;    // over all classes
    int fixedLessons = 0; // fixed positions over all classes
    int limits = 0; // "不排" and "尽量不排" positions over all teachers, classes and venues
};

struct FetImport {
    // The condition document (no timetable); nothing when the file is refused.
    std::optional<TzContent> content;
    // Why the file was refused: a clear message naming what is wrong.
    std::string error;
    Week week;
    MorningSplit split = MorningSplit::Half;
    FetImportCounts counts;
    // "kind: count", one line per kind, in the order first met: a constraint's element name
    // (with "（权重低于100%）" when only its wish form is missing) or a description.
    std::vector<std::string> notSupported;
    // Names the document cannot hold as they are: (original, new).
    std::vector<std::pair<std::string, std::string>> renamed;
    // (subject, course) for every course made for a further line of one subject in one class.
    std::vector<std::pair<std::string, std::string>> courseVariants;
};

FetImport importFet(std::string_view xmlText, const FetImportOptions& options = {});
FetImport importFetFile(const std::filesystem::path& path, const FetImportOptions& options = {});

// What an import brought and left out, line by line, for the person who imported it: the week
// and how it was split, the counts, what could not be imported, renamed names, extra courses.
std::vector<std::string> importSummary(const FetImport& import);

} // namespace tabwright::document
