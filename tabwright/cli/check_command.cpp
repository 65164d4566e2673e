// tabwright-cli check: one anomaly report of the timetable stored in a file.
#include "tabwright/cli/command_support.h"

#include "common/fields.h"
#include "common/non_interactive_dialogs.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/reports/anomaly_reports.h"
#include "tabwright/engine/timetable_block.h"
#include "tabwright/views/timetable_check.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>

namespace tabwright::cli {

using nlohmann::ordered_json;
using namespace tabwright::document;

namespace {

// --item: one item of the check window, in the window's order; prints the window's overall text.
// The item's field is --period for the period items and --x for the morning and afternoon counts;
// the input box the uneven and period items ask is answered with --x (default as in the window).
int checkItemCommand(const Arguments& a, int number, std::ostream& out, std::ostream& err) {
    // checkCommand has already limited number to 1..13, so the index runs from 0 to 12.
    const views::CheckItemInfo& info = views::checkItems()[static_cast<std::size_t>(number - 1)];
    // A period item is the one field item whose caption is the period overload check; it alone
    // reads --period as its field.
    const bool periodItem = info.hasField && info.captionAfter == "节次任课过多检查";
    std::string field;
    common::NonInteractiveDialogs dialogs;
    if (periodItem) {
        field = a.option("--period").value_or(info.fieldDefault);
        // For a period item, --x answers the input box instead of filling the field, with "3" when
        // it is not given.
        dialogs.setTextAnswer(a.option("--x").value_or("3"));
    } else if (info.hasField) {
        field = a.option("--x").value_or(info.fieldDefault);
    }
    // The window's fields take digits only; an input box's answer is read like the window reads
    // it: digits only, anything else refused with the window's message.
    if (info.hasField && (field.empty() || !std::all_of(field.begin(), field.end(), [](char c) {
                              return c >= '0' && c <= '9';
                          }))) {
        return fail(err, std::string(periodItem ? "--period" : "--x") + " 只能是数字：" + field,
                    kUsage);
    }
    // The uneven item's input box is answered with --x, or "2" when it is not given. This is set
    // after the field check, so for this item --x must also pass that check.
    if (info.item == views::CheckItem::Uneven) {
        dialogs.setTextAnswer(a.option("--x").value_or("2"));
    }
    int code = kOk;
    std::optional<OpenSchool> school =
        openSchool(a.positional[0], a, err, code, "排课条件不完整，无法检查。");
    if (!school) {
        return code;
    }
    // Items for a day part the week lacks are refused. The message names the early, afternoon or
    // evening session by item, with the evening one for any other disabled item.
    if (!views::checkItemEnabled(info.item, school->engine.week)) {
        const std::string part = info.item == views::CheckItem::EarlyPeriod       ? "早自习"
                                 : info.item == views::CheckItem::AfternoonPeriod ? "下午"
                                                                                  : "晚自习";
        return fail(err, "这个课表没有" + part + "，不能做这项检查", kFailed);
    }
    views::TimetableCheck check;
    if (!check.run(school->engine, info.item, field, dialogs)) {
        // The last message the check showed explains the refusal; without one, a generic text is
        // used.
        return fail(err, dialogs.messages().empty() ? "检查没有进行" : dialogs.messages().back(),
                    kFailed);
    }
    out << check.overallText();
    return kOk;
}

} // namespace

int checkCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.option("--item")) {
        const auto item = common::strictInteger(*a.option("--item"));
        // --item and --report together are a usage error, as is an item outside 1..13.
        if (a.positional.size() != 1 || !item || *item < 1 || *item > 13 || a.option("--report")) {
            return fail(err,
                        std::string("check 需要一个课表文件和 --item 1..13（或 --report 1..9）\n") +
                            commandUsage("check"),
                        kUsage);
        }
        return checkItemCommand(a, *item, out, err);
    }
    // A missing --report becomes an empty text, which strictInteger refuses, so the usage message
    // is printed.
    const auto report = common::strictInteger(a.option("--report").value_or(""));
    if (a.positional.size() != 1 || !report || *report < 1 || *report > 9) {
        return fail(err, std::string("check 需要一个课表文件和 --report 1..9\n") + kUsageText,
                    kUsage);
    }
    const std::string part = a.option("--part").value_or("morning");
    if (part != "morning" && part != "afternoon") {
        return fail(err, "--part 只能是 morning 或 afternoon", kUsage);
    }
    // Thresholds are read like the check window reads them: digits only.
    const std::string xText = a.option("--x").value_or(*report == 1   ? "4"
                                                       : *report == 5 ? "3"
                                                                      : "2");
    const double x = common::firstdecimal(xText);
    // --period is one-based here; report 5 receives period - 1.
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
    // Report 9, since the range check allows only 1..9.
    default:
        engine::classUnplacedReport(engine, result);
        break;
    }
    // Blocks follow the names in order: name@begin@, lines, name@end@.
    std::vector<std::pair<std::string, std::vector<std::string>>> objects;
    for (const std::string& line : result.details) {
        // A block's closing "name@end@" line is dropped. For example, "Class 1@begin@", "x",
        // "Class 1@end@" gives the object ("Class 1", ["x"]).
        if (!objects.empty() && line == objects.back().first + "@end@") {
            continue;
        }
        // The line must be longer than seven characters so the name is not empty. Lines before any
        // begin line are ignored.
        if (line.size() > 7 && line.compare(line.size() - 7, 7, "@begin@") == 0) {
            objects.emplace_back(line.substr(0, line.size() - 7), std::vector<std::string>{});
        } else if (!objects.empty()) {
            objects.back().second.push_back(line);
        }
    }
    if (a.json()) {
        // ordered_json keeps "report" before "objects" in the output.
        ordered_json json{{"report", *report}, {"objects", ordered_json::array()}};
        for (const auto& [name, lines] : objects) {
            json["objects"].push_back({{"name", name}, {"lines", lines}});
        }
        out << json.dump(2) << "\n";
        return kOk;
    }
    // An empty report prints a single no-problems line; otherwise each object's name is followed
    // by its indented lines.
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
