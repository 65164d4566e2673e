// tabwright-cli report: a print command's report laid out as the report editor lays it (with
// fixed text metrics), saved as a workbook or written as tab-separated text.
#include "tabwright/cli/command_support.h"

#include "common/fields.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/reports/print_commands.h"
#include "tabwright/reports/report_grid.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <ostream>

namespace tabwright::cli {

namespace {

using reports::PrintCommand;

// Local date as YYYY-MM-DD through POSIX localtime_r. The 16-byte buffer holds the 10 characters
// and the terminator. This is the date passed to buildReport.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// "--items course,venue": the items the command's group prints; the others are left out.
bool applyItems(PrintCommand command, const std::string& list, reports::PrintSettings& settings,
                std::string& error) {
    bool course = false, teacher = false, venue = false, className = false;
    // The appended ',' and the skipped empty items let doubled or trailing commas pass.
    // "course,venue" sets course and venue; every item not listed becomes false.
    for (const std::string& item : common::split(list + ",", ',')) {
        if (item.empty()) {
            continue;
        }
        if (item == "course") {
            course = true;
        } else if (item == "teacher") {
            teacher = true;
        } else if (item == "venue") {
            venue = true;
        } else if (item == "class") {
            className = true;
        } else {
            error = "--items 不认识 " + item + "（可用：course、teacher、venue、class）";
            return false;
        }
    }
    // Each group takes three flags in its own order. A flag outside the group is accepted but
    // ignored, for example class for the whole-school commands. Other commands refuse --items.
    switch (command) {
    case PrintCommand::VerticalSchool:
    case PrintCommand::HorizontalSchool:
        settings.wholeSchool = {course, teacher, venue};
        break;
    case PrintCommand::VerticalClasses:
    case PrintCommand::HorizontalClasses:
        settings.classes = {course, teacher, venue};
        break;
    case PrintCommand::VerticalTeachers:
    case PrintCommand::HorizontalTeachers:
    case PrintCommand::VerticalTeachersByCourse:
    case PrintCommand::HorizontalTeachersByCourse:
        settings.teachers = {course, className, venue};
        break;
    case PrintCommand::Venues:
    case PrintCommand::HorizontalVenues:
        settings.venues = {course, className, teacher};
        break;
    default:
        error = "这个打印命令没有可选的打印项目";
        return false;
    }
    return true;
}

// What the menu's chooser offers for a command: the option that lists it on the command line and
// the names in the chooser's order.
struct Choice {
    const char* option = nullptr;
    std::vector<std::string> names;
};

// Works on any range whose rows have a name member.
template <typename Table> std::vector<std::string> namesOf(const Table& table) {
    std::vector<std::string> names;
    for (const auto& row : table) {
        names.push_back(row.name);
    }
    return names;
}

// Maps each command to its option and to the names in the matching engine table: classtable,
// teachertable, groundtable or coursetable.
std::optional<Choice> choiceOf(PrintCommand command, const engine::Engine& e) {
    switch (command) {
    case PrintCommand::VerticalClasses:
    case PrintCommand::HorizontalClasses:
        return Choice{"--classes", namesOf(e.classtable)};
    case PrintCommand::VerticalTeachers:
    case PrintCommand::HorizontalTeachers:
        return Choice{"--teachers", namesOf(e.teachertable)};
    case PrintCommand::Venues:
    case PrintCommand::HorizontalVenues:
        return Choice{"--venues", namesOf(e.groundtable)};
    case PrintCommand::VerticalTeachersByCourse:
    case PrintCommand::HorizontalTeachersByCourse:
        return Choice{"--course", namesOf(e.coursetable)};
    default:
        return std::nullopt;
    }
}

// The names the command prints: the listed ones (each must be the school's), all of them when
// none are listed; the by-course commands need their course. A list the command does not take
// is refused.
bool selectionOf(PrintCommand command, const Arguments& a, const engine::Engine& e,
                 reports::PrintSelection& selection, std::string& error) {
    // Any of the four options given to a command that takes a different one, or none, is refused
    // before any name is checked.
    const std::optional<Choice> choice = choiceOf(command, e);
    for (const char* option : {"--classes", "--teachers", "--venues", "--course"}) {
        if (a.option(option) && (!choice || std::string(choice->option) != option)) {
            error = std::string("这个打印命令不用 ") + option;
            return false;
        }
    }
    if (!choice) {
        return true;
    }
    const std::optional<std::string> listed = a.option(choice->option);
    // When the option is absent, every name is selected in table order.
    std::vector<std::string> names = listed ? nameList(*listed) : choice->names;
    std::vector<std::string> unknown;
    // Unknown names are collected so that all of them are reported together, joined by spaces.
    for (const std::string& name : names) {
        if (std::find(choice->names.begin(), choice->names.end(), name) == choice->names.end()) {
            unknown.push_back(name);
        }
    }
    if (!unknown.empty()) {
        error = "学校中没有这些名称：" + common::join(unknown, ' ');
        return false;
    }
    // By-course commands need exactly one name. Without --course, names is the whole course table,
    // so the command passes only when the school has a single course.
    if (std::string(choice->option) == "--course") {
        if (names.size() != 1) {
            error = "这个打印命令需要 --course 和一门课程";
            return false;
        }
        selection.course = names.front();
    } else {
        selection.names = std::move(names);
    }
    return true;
}

} // namespace

int reportCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    const std::optional<std::string> name = a.option("--command");
    const std::optional<std::string> xlsx = a.option("--xlsx");
    // Exactly one of --xlsx and --tsv is allowed. The equality is true when both are given or
    // neither is.
    if (a.positional.size() != 1 || !name || (xlsx.has_value() == a.has("--tsv"))) {
        return fail(err,
                    "report 需要一个课表文件、--command 和 --xlsx、--tsv 之一\n" +
                        commandUsage("report"),
                    kUsage);
    }
    // Only the exact extensions .xlsx and .XLSX pass; ".Xlsx" is refused.
    if (xlsx && std::filesystem::path(*xlsx).extension() != ".xlsx" &&
        std::filesystem::path(*xlsx).extension() != ".XLSX") {
        return fail(err, "--xlsx 的文件名要以 .xlsx 结尾：" + *xlsx, kUsage);
    }
    const std::optional<PrintCommand> command = reports::printCommandNamed(*name);
    // Student commands are refused as though they did not exist.
    if (!command || *command == PrintCommand::VerticalStudents ||
        *command == PrintCommand::HorizontalStudents) {
        return fail(err, "没有这个打印命令：" + *name + "\n" + commandUsage("report"), kUsage);
    }
    reports::PrintSettings settings;
    settings.emptyRowAfterTimetables = a.has("--empty-row");
    if (const auto items = a.option("--items")) {
        std::string error;
        if (!applyItems(*command, *items, settings, error)) {
            return fail(err, error, kUsage);
        }
    }
    int code = kOk;
    std::optional<OpenSchool> school = openSchool(a.positional[0], a, err, code, std::string());
    if (!school) {
        return code;
    }
    // --against opens a second school and copies its timetable into this engine's
    // timetablesnapshot before the report is built.
    if (const auto against = a.option("--against")) {
        std::optional<OpenSchool> old = openSchool(*against, a, err, code);
        if (!old) {
            return code;
        }
        school->engine.timetablesnapshot = old->engine.timetable;
    }
    reports::PrintSelection selection;
    std::string error;
    if (!selectionOf(*command, a, school->engine, selection, error)) {
        return fail(err, error, kUsage);
    }
    const reports::BuiltReport built =
        reports::buildReport(school->engine, *command, selection, settings, today());
    // When there is no buffer, the builder's message is shown, or a fixed one if it is empty, and
    // the command returns kFailed.
    if (!built.buffer) {
        return fail(err, built.message.empty() ? "没有可以打印的内容" : oneLine(built.message),
                    kFailed);
    }
    // Layout uses the engine's week, the empty-row setting and the fixed text metrics.
    const reports::ReportGrid grid = reports::layoutReport(
        *built.buffer, {school->engine.week, settings.emptyRowAfterTimetables},
        reports::FixedMetrics{});
    // With --xlsx nothing is printed on success.
    if (xlsx) {
        const common::FileResult written =
            spreadsheet::writeXlsx(reports::toWorkbook(grid, "课表"), *xlsx);
        if (!written.ok) {
            return fail(err, written.error, kFailed);
        }
        return kOk;
    }
    // With --tsv the grid's text goes to standard output.
    out << reports::copyText(grid, std::nullopt);
    return kOk;
}

} // namespace tabwright::cli
