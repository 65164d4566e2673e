// tabwright-cli teaching-load: the table of the window "教师课时、教案份数统计" for the chosen
// classes, time window and grouping.
#include "tabwright/cli/command_support.h"

#include "tabwright/views/teaching_load.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace tabwright::cli {

using nlohmann::ordered_json;

namespace {

// Joins every mode's caption with "、" in loadModes order; it is used to list the valid values when
// --mode is unknown.
std::string modeList() {
    std::string list;
    for (views::LoadMode mode : views::loadModes()) {
        list += (list.empty() ? "" : "、") + std::string(views::modeCaption(mode));
    }
    return list;
}

} // namespace

// All four options must be present before anything else is checked. --mode must match a caption,
// and --from and --to must parse as day.period positions. The school is then opened, each listed
// class resolved to an index, and the load counted. The table is printed either as JSON columns
// and rows or as tab-separated grid lines. Exit codes are kUsage for bad input, kFailed when
// counting fails, and kOk otherwise.
int teachingLoadCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    const std::string usage = "\n" + commandUsage("teaching-load");
    if (a.positional.size() != 1) {
        return fail(err, "teaching-load 需要一个课表文件" + usage, kUsage);
    }
    for (const char* option : {"--mode", "--classes", "--from", "--to"}) {
        if (!a.option(option)) {
            return fail(err, std::string("teaching-load 需要 ") + option + usage, kUsage);
        }
    }
    const std::string modeName = *a.option("--mode");
    const std::optional<views::LoadMode> mode = views::modeOfCaption(modeName);
    if (!mode) {
        return fail(err, "未知的统计方式 " + modeName + "（可用：" + modeList() + "）", kUsage);
    }
    views::LoadRequest request;
    request.mode = *mode;
    // Each pair holds an option name and the request field it fills, so both positions share one
    // parse-and-refuse path.
    for (const auto& [option, point] :
         {std::pair{"--from", &request.from}, std::pair{"--to", &request.to}}) {
        const std::string text = *a.option(option);
        const std::optional<common::Position> position = common::parsePosition(text);
        if (!position) {
            return fail(
                err, std::string(option) + " 应为 星期.节次（节次包括早晚自习，如 1.3）：" + text,
                kUsage);
        }
        *point = *position;
    }

    int code = kOk;
    const std::optional<OpenSchool> school =
        openSchool(a.positional[0], a, err, code, std::string(views::kTeachingLoadUnavailable));
    if (!school) {
        return code;
    }
    // Classes keep the order given. The first unknown name stops the command with kUsage, and a
    // name listed twice is added twice.
    for (const std::string& name : nameList(*a.option("--classes"))) {
        const int c = school->engine.classIndex(name);
        if (c < 0) {
            return fail(err, "未知班级 " + name, kUsage);
        }
        request.classes.push_back(c);
    }

    const views::LoadOutcome outcome = views::countTeachingLoad(school->engine, request);
    // A failed count exits with kFailed, its message flattened to one line.
    if (!outcome.ok) {
        return fail(err, oneLine(outcome.message), kFailed);
    }
    if (a.json()) {
        ordered_json json{{"columns", outcome.table.columns}, {"rows", outcome.table.rows}};
        out << json.dump(2) << "\n";
        return kOk;
    }
    // Each grid row is printed as tab-separated cells with no leading tab, then a line break.
    for (const std::vector<std::string>& row : outcome.table.grid()) {
        bool first = true;
        for (const std::string& cell : row) {
            out << (first ? "" : "\t") << cell;
            first = false;
        }
        out << "\n";
    }
    return kOk;
}

} // namespace tabwright::cli
