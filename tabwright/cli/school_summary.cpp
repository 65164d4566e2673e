#include "tabwright/cli/school_summary.h"

#include "common/fields.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/week.h"

#include <algorithm>

namespace tabwright::cli {

using namespace tabwright::document;

namespace {

int contentCount(const ConditionDocument& document, std::string_view name) {
    const std::vector<std::string> lines = document.sectionLines(singletonSection(name));
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); }));
}

} // namespace

SchoolSummary summarize(const ConditionDocument& document,
                        const std::optional<std::vector<std::string>>& timetableLines) {
    SchoolSummary summary;
    if (const std::optional<WeekRecord> week = weekOf(document)) {
        summary.week = WeekSummary{week->days(), week->early(), week->morning(), week->afternoon(),
                                   week->evening()};
    } else {
        summary.messages.push_back("没有输入周课时特征，不能完成排课!");
    }
    summary.courses = contentCount(document, section::course);
    summary.classes = contentCount(document, section::className);
    summary.teachers = contentCount(document, section::teacher);
    summary.venues = contentCount(document, section::venue);
    summary.teachingGroups = contentCount(document, section::teachingGroup);

    for (const std::string& classLine :
         document.sectionLines(singletonSection(section::className))) {
        const std::string name = common::field(classLine, '|', 1);
        if (name.empty()) {
            continue;
        }
        const Marker plan = entitySection(prefix::classPlan, name);
        if (document.hasSection(plan) && !document.sectionRange(plan)) {
            summary.messages.push_back("班级“" + name + "”的教学计划缺少结束标记。");
        }
        for (const std::string& line : document.sectionLines(plan)) {
            if (line.empty()) {
                continue;
            }
            const PlanRecord record = PlanRecord::parse(line);
            ++summary.planLines;
            summary.regularLessons += std::max(0.0, record.weekly());
            summary.earlyLessons += record.earlyWeekly();
            summary.eveningLessons += record.eveningWeekly();
        }
    }

    for (const std::string& line : document.lines()) {
        std::string key = sectionKeyOfBeginLine(line);
        if (!key.empty() && std::find(summary.sections.begin(), summary.sections.end(), key) ==
                                summary.sections.end()) {
            summary.sections.push_back(std::move(key));
        }
    }
    if (timetableLines) {
        summary.timetableCells = timetableCellCounts(*timetableLines);
    }
    return summary;
}

} // namespace tabwright::cli
