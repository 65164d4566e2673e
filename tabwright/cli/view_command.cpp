// tabwright-cli view: one class's, teacher's or venue's week as the timetable view shows it, with
// its status text and the "未排课程" message.
#include "tabwright/cli/command_support.h"

#include "common/fields.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/views/adjustment.h"
#include "tabwright/views/view_lines.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>

namespace tabwright::cli {

using nlohmann::ordered_json;
using views::DisplayOptions;
using views::ViewMode;

namespace {

// The one message for every failure after the arguments are checked: a school that cannot be
// opened, and a class, teacher or venue name that is not found.
constexpr const char* kCannotView = "没有自动排课，不能查看！";

// "--hide course,venue": the display options the view's check boxes would clear. The second and
// third box name different things in each mode.
std::optional<DisplayOptions> displayOptions(ViewMode mode, const Arguments& a,
                                             std::string& error) {
    // Every part starts shown, and --groups alone turns the student groups on.
    DisplayOptions options;
    options.studentGroups = a.has("--groups");
    // In Class mode the second box is the venue, otherwise the class; the third is the venue in
    // Teacher mode, otherwise the teacher. For example, in Venue mode "--hide class,teacher"
    // clears the second and third boxes.
    const std::string second = mode == ViewMode::Class ? "venue" : "class";
    const std::string third = mode == ViewMode::Teacher ? "venue" : "teacher";
    for (const std::string& item : common::split(a.option("--hide").value_or("") + ",", ',')) {
        // Empty items are skipped, so a missing --hide, which leaves only the appended comma,
        // hides nothing.
        if (item.empty()) {
            continue;
        }
        if (item == "course") {
            options.course = false;
        } else if (item == second) {
            options.second = false;
        } else if (item == third) {
            options.third = false;
        } else {
            // An unknown name stops the whole parse, and the error lists the three names that are
            // valid in this mode.
            error = "--hide 不能隐藏 " + item + "（可用：course、" + second + "、" + third + "）";
            return std::nullopt;
        }
    }
    return options;
}

// The cell text on one line: its line breaks become " / ".
std::string cellOnOneLine(std::string text) {
    // The search resumes past the inserted " / " (at += 3), so "a\nb\nc" becomes "a / b / c" and
    // no break is visited twice.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
        text.replace(at, 1, " / ");
        at += 3;
    }
    return text;
}

// Carriage returns become newlines, so a message that separates its lines with "\r" prints them as
// separate lines; "a\rb" becomes "a\nb".
std::string messageLines(std::string text) {
    std::replace(text.begin(), text.end(), '\r', '\n');
    return text;
}

} // namespace

int viewCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    // Collects whichever of --class, --teacher and --venue were given; none, or more than one, is
    // a usage error below.
    std::vector<std::pair<ViewMode, std::string>> asked;
    for (const auto& [option, mode] :
         {std::pair{"--class", ViewMode::Class}, std::pair{"--teacher", ViewMode::Teacher},
          std::pair{"--venue", ViewMode::Venue}}) {
        if (const auto name = a.option(option)) {
            asked.emplace_back(mode, *name);
        }
    }
    if (a.positional.size() != 1 || asked.size() != 1) {
        return fail(err,
                    std::string("view 需要一个课表文件和 --class、--teacher、--venue 之一\n") +
                        commandUsage("view"),
                    kUsage);
    }
    const auto [mode, name] = asked.front();
    std::string error;
    const std::optional<DisplayOptions> options = displayOptions(mode, a, error);
    if (!options) {
        return fail(err, error, kUsage);
    }
    int code = kOk;
    std::optional<OpenSchool> school =
        openSchool(a.positional[0], a, err, code, std::string(kCannotView));
    if (!school) {
        return code;
    }
    engine::Engine& e = school->engine;
    std::vector<views::ViewLine> lines;
    std::string title;
    std::string status;
    std::string unplaced;
    // There is one column per day; the class view adds one more for the holding area, which
    // header() names "暂存区".
    int columns = e.week.daycount;
    switch (mode) {
    case ViewMode::Class: {
        // A negative index (unknown name) or one past the timetable's size fails with the same
        // message as an unscheduled school.
        const int c = e.classIndex(name);
        if (c < 0 || c >= static_cast<int>(e.timetable.size())) {
            return fail(err, kCannotView, kFailed);
        }
        // The holding area as the view fills it on opening; halves pair the same way every time.
        common::RandomSource random(1);
        // The holding area is filled before classLines reads the engine, so its cells appear in
        // the extra column.
        views::fillHoldingArea(e, c, random);
        lines = views::classLines(e, c, *options);
        title = "[" + name + "]课程表";
        status = views::classStatus(e, c);
        unplaced = views::classUnplacedMessage(e, c);
        columns += 1;
        break;
    }
    case ViewMode::Teacher: {
        const int t = e.teacherIndex(name);
        if (t < 0) {
            return fail(err, kCannotView, kFailed);
        }
        lines = views::teacherLines(e, t, *options);
        title = "[" + name + "]任课表";
        status = views::teacherStatus(e, t);
        unplaced = views::teacherUnplacedMessage(e, t);
        break;
    }
    case ViewMode::Venue: {
        if (e.venueIndex(name) < 0) {
            return fail(err, kCannotView, kFailed);
        }
        // The venue's planned lines come from the document, not the engine, and feed both its
        // status and its unplaced message.
        const auto planned = views::venuePlanLines(school->document, name);
        lines = views::venueLines(e, name, *options);
        title = "[" + name + "] 使用详情";
        status = views::venueStatus(e, name, planned);
        unplaced = views::venueUnplacedMessage(e, name, planned);
        break;
    }
    }
    const auto texts = views::cellTexts(lines);
    // A column past daycount, or past the seventh day since dayNames is indexed by day-1, gets
    // "暂存区"; for example, with 5 days, column 6 is the holding area.
    auto header = [&](int day) {
        return day <= e.week.daycount && day <= 7
                   ? std::string(document::values::dayNames[static_cast<std::size_t>(day - 1)])
                   : std::string("暂存区");
    };
    // A (day, period) that has no text gives an empty cell.
    auto textAt = [&](int day, int period) {
        const auto it = texts.find({day, period});
        return it == texts.end() ? std::string() : it->second;
    };
    // JSON output holds one grid row per period, each with one text per column and the cell line
    // breaks kept, plus every view line's text.
    if (a.json()) {
        ordered_json json{{"title", title},
                          {"columns", ordered_json::array()},
                          {"grid", ordered_json::array()},
                          {"lines", ordered_json::array()},
                          {"status", status},
                          {"unplaced", messageLines(unplaced)}};
        for (int d = 1; d <= columns; ++d) {
            json["columns"].push_back(header(d));
        }
        for (int p = 1; p <= e.week.periodcount(); ++p) {
            ordered_json row = ordered_json::array();
            for (int d = 1; d <= columns; ++d) {
                row.push_back(textAt(d, p));
            }
            json["grid"].push_back(std::move(row));
        }
        for (const views::ViewLine& line : lines) {
            json["lines"].push_back(line.text());
        }
        out << json.dump(2) << "\n";
        return kOk;
    }
    // Text output is tab-separated: the title, a header line that starts with a tab, then each
    // period's label and its cells flattened to one line.
    out << title << "\n";
    for (int d = 1; d <= columns; ++d) {
        out << "\t" << header(d);
    }
    out << "\n";
    for (int p = 1; p <= e.week.periodcount(); ++p) {
        out << e.week.periodLabel(p);
        for (int d = 1; d <= columns; ++d) {
            out << "\t" << cellOnOneLine(textAt(d, p));
        }
        out << "\n";
    }
    out << "\n" << status << "\n\n" << messageLines(unplaced) << "\n";
    return kOk;
}

} // namespace tabwright::cli
