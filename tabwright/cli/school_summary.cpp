/*
 * Builds the summary printed by `info` from a condition document. It counts the non-empty lines of
 * the course, class, teacher, venue and teaching-group sections. It walks each named class's plan
 * section to total plan lines and weekly lessons, and collects the distinct section keys in the
 * order their begin lines appear. When timetable lines are supplied, it also counts the stored
 * cells of each class's timetable block. The messages field is left empty for the caller, which
 * fills it from the engine's initialisation.
 */
#include "tabwright/cli/school_summary.h"

#include "common/fields.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/week.h"

#include <algorithm>

namespace tabwright::cli {

using namespace tabwright::document;

namespace {

// Blank lines are skipped, so a section's count is the number of lines that actually hold text.
int contentCount(const ConditionDocument& document, std::string_view name) {
    const std::vector<std::string> lines = document.sectionLines(singletonSection(name));
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); }));
}

} // namespace

std::vector<std::pair<std::string, int>>
timetableCellCounts(const std::vector<std::string>& lines) {
    // A line opens a class block only if it starts with the sheet prefix, ends with "_begin" and
    // is longer than both together, so the class name between them is never empty. For the tests'
    // line "sheet@初一1班_begin" the name is 初一1班 and the block closes at "sheet@初一1班_end".
    constexpr std::string_view begin = "_begin";
    const std::string_view sheet = prefix::sheet;
    std::vector<std::pair<std::string, int>> counts;
    std::optional<std::size_t> current;
    std::string endMarker;
    for (const std::string& line : lines) {
        const bool opens = line.size() > sheet.size() + begin.size() &&
                           line.compare(0, sheet.size(), sheet) == 0 &&
                           line.compare(line.size() - begin.size(), begin.size(), begin) == 0;
        if (opens) {
            // A section that lost its end stops at the next class's begin.
            const std::string name =
                line.substr(sheet.size(), line.size() - sheet.size() - begin.size());
            // A class opened a second time reuses its entry, so its cells add up. A new class is
            // appended in first-seen order and starts at 0, so an empty block still appears with a
            // count of 0.
            auto same = std::find_if(counts.begin(), counts.end(),
                                     [&name](const auto& c) { return c.first == name; });
            if (same == counts.end()) {
                counts.emplace_back(name, 0);
                same = counts.end() - 1;
            }
            current = static_cast<std::size_t>(same - counts.begin());
            endMarker = std::string(sheet) + name + "_end";
        } else if (current && line == endMarker) {
            current.reset();
        } else if (current && !line.empty()) {
            ++counts[*current].second;
        }
    }
    return counts;
}

SchoolSummary summarize(const ConditionDocument& document,
                        const std::optional<std::vector<std::string>>& timetableLines) {
    SchoolSummary summary;
    summary.week = weekOf(document);
    summary.courses = contentCount(document, section::course);
    summary.classes = contentCount(document, section::className);
    summary.teachers = contentCount(document, section::teacher);
    summary.venues = contentCount(document, section::venue);
    summary.teachingGroups = contentCount(document, section::teachingGroup);

    for (const std::string& classLine :
         document.sectionLines(singletonSection(section::className))) {
        // Class lines whose name field is empty have no plan section to read and are skipped.
        const std::string name = common::field(classLine, '|', 1);
        if (name.empty()) {
            continue;
        }
        const Marker plan = entitySection(prefix::classPlan, name);
        for (const std::string& line : document.sectionLines(plan)) {
            if (line.empty()) {
                continue;
            }
            // Every non-empty plan line counts as a plan line, whatever its weekly values parse
            // to.
            const PlanRecord record = PlanRecord::parse(line);
            ++summary.planLines;
            // The regular weekly value is clamped at zero, so a negative value cannot lower the
            // total. Halves are kept: the tests' 5 + 0.5 + 6 gives 11.5, while early and evening
            // totals stay whole numbers.
            summary.regularLessons += std::max(0.0, record.weekly());
            summary.earlyLessons += record.earlyWeekly();
            summary.eveningLessons += record.eveningWeekly();
        }
    }

    // Every document line is offered to sectionKeyOfBeginLine. An empty key means the line was not
    // taken as a begin line, and each key is kept once, at its first position.
    for (const std::string& line : document.lines()) {
        std::string key = sectionKeyOfBeginLine(line);
        if (!key.empty() && std::find(summary.sections.begin(), summary.sections.end(), key) ==
                                summary.sections.end()) {
            summary.sections.push_back(std::move(key));
        }
    }
    // Cell counts are filled only when timetable lines were supplied; otherwise timetableCells
    // stays empty.
    if (timetableLines) {
        summary.timetableCells = timetableCellCounts(*timetableLines);
    }
    return summary;
}

} // namespace tabwright::cli
