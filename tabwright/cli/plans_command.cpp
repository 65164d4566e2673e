// tabwright-cli plans: every teacher's assignments as the window "查看全校教师任课计划" shows them
// with all details open.
#include "tabwright/cli/command_support.h"

#include "tabwright/conditions/teacher_plans.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace tabwright::cli {

using nlohmann::ordered_json;

namespace {

// Regular, early and evening period counts under fixed keys.
ordered_json countsJson(const conditions::PeriodCounts& counts) {
    return {{"regular", counts.regular}, {"early", counts.early}, {"evening", counts.evening}};
}

} // namespace

// Takes exactly one school file. Output is JSON per teacher, or the grid as tab-separated text.
int plansCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1) {
        return fail(err, std::string("plans 需要一个课表文件\n") + kUsageText, kUsage);
    }
    int code = kOk;
    // The window opens only over conditions that initialise; so does the command.
    const std::optional<OpenSchool> school = openSchool(
        a.positional[0], a, err, code, std::string(conditions::kTeacherPlansUnavailable));
    if (!school) {
        return code;
    }
    // The plans are built from the document alone, not from the engine.
    const conditions::TeacherPlans plans(school->document);
    if (a.json()) {
        ordered_json json{{"teachers", ordered_json::array()}};
        // Each teacher carries class and course counts, period totals, and one entry per
        // assignment with its class text, course and periods.
        for (const conditions::TeacherPlan& plan : plans.teachers()) {
            ordered_json teacher{{"name", plan.teacher},
                                 {"classes", plan.classCount()},
                                 {"courses", plan.courseCount()},
                                 {"periods", countsJson(plan.totals())},
                                 {"assignments", ordered_json::array()}};
            for (const conditions::TeacherAssignment& assignment : plan.assignments) {
                teacher["assignments"].push_back({{"class", assignment.classText},
                                                  {"course", assignment.course},
                                                  {"periods", countsJson(assignment.periods)}});
            }
            json["teachers"].push_back(std::move(teacher));
        }
        out << json.dump(2) << "\n";
        return kOk;
    }
    // The grid's columns, separated by tabs; a detail row leaves the teacher's column empty.
    auto printRow = [&out](const auto& cells) {
        // No tab goes before the first cell. Empty cells still add their tab, so columns stay
        // aligned.
        bool first = true;
        for (std::string_view cell : cells) {
            out << (first ? "" : "\t") << cell;
            first = false;
        }
        out << "\n";
    };
    // The title row comes first, then every row of allRows in order.
    printRow(conditions::teacherPlanColumnTitles());
    for (const conditions::TeacherPlanRow& row : plans.allRows()) {
        printRow(row.cells);
    }
    return kOk;
}

} // namespace tabwright::cli
