// tabwright-cli check: one anomaly report of the timetable stored in a file.
#include "tabwright/cli/command_support.h"

#include "common/fields.h"
#include "common/non_interactive_dialogs.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/reports/anomaly_reports.h"
#include "tabwright/engine/timetable_block.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace tabwright::cli {

using nlohmann::ordered_json;
using namespace tabwright::document;

int checkCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    const auto report = common::strictInteger(a.option("--report").value_or(""));
    if (a.positional.size() != 1 || !report || *report < 1 || *report > 9) {
        return fail(err, std::string("check 需要一个课表文件和 --report 1..9\n") + kUsageText,
                    kUsage);
    }
    const std::string part = a.option("--part").value_or("morning");
    if (part != "morning" && part != "afternoon") {
        return fail(err, "--part 只能是 morning 或 afternoon", kUsage);
    }
    // Thresholds are read like the check window reads them: an answer without digits is -1.
    const std::string xText = a.option("--x").value_or(*report == 1   ? "4"
                                                       : *report == 5 ? "3"
                                                                      : "2");
    const double x = common::firstdecimal(xText);
    const int period = common::firstnumber(a.option("--period").value_or("1"));
    int code = kOk;
    std::optional<OpenSchool> school =
        openSchool(a.positional[0], a, err, code, "排课条件不完整，无法检查。");
    if (!school) {
        return code;
    }
    const engine::Engine& engine = school->engine;
    engine::ReportResult result;
    switch (*report) {
    case 1:
        engine::dayPartLoadReport(
            engine, part == "morning" ? engine::DayPart::Morning : engine::DayPart::Afternoon,
            static_cast<int>(x), result);
        break;
    case 2:
        engine::venueAvoidReport(engine, result);
        break;
    case 3:
        engine::teacherAvoidReport(engine, result);
        break;
    case 4:
        engine::noonAdjacencyReport(engine, result);
        break;
    case 5:
        engine::periodOverloadReport(engine, period - 1, x, result);
        break;
    case 6:
        engine::sameProgressReport(engine, result);
        break;
    case 7:
        engine::unevenLoadReport(engine, x, result);
        break;
    case 8:
        engine::teacherUnplacedReport(engine, result);
        break;
    default:
        engine::classUnplacedReport(engine, result);
        break;
    }
    // Blocks follow the names in order: name@begin@, lines, name@end@.
    std::vector<std::pair<std::string, std::vector<std::string>>> objects;
    for (const std::string& line : result.details) {
        if (!objects.empty() && line == objects.back().first + "@end@") {
            continue;
        }
        if (line.size() > 7 && line.compare(line.size() - 7, 7, "@begin@") == 0) {
            objects.emplace_back(line.substr(0, line.size() - 7), std::vector<std::string>{});
        } else if (!objects.empty()) {
            objects.back().second.push_back(line);
        }
    }
    if (a.json()) {
        ordered_json json{{"report", *report}, {"objects", ordered_json::array()}};
        for (const auto& [name, lines] : objects) {
            json["objects"].push_back({{"name", name}, {"lines", lines}});
        }
        out << json.dump(2) << "\n";
        return kOk;
    }
    if (objects.empty()) {
        out << "没有发现问题。\n";
    }
    for (const auto& [name, lines] : objects) {
        out << name << "\n";
        for (const std::string& line : lines) {
            out << "  " << oneLine(line) << "\n";
        }
    }
    return kOk;
}

} // namespace tabwright::cli
