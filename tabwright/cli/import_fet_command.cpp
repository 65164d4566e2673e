// tabwright-cli import-fet: a school from the peer timetabler's .fet file as a new .tz file.
#include "tabwright/cli/command_support.h"

#include "common/fields.h"
#include "common/non_interactive_dialogs.h"
#include "tabwright/document/fet/fet_import.h"
#include "tabwright/document/tz_file.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace tabwright::cli {

using nlohmann::ordered_json;
using namespace tabwright::document;

namespace {

// The fallback after the switch gives "half" for a value outside the three named cases.
const char* splitName(MorningSplit split) {
    switch (split) {
    case MorningSplit::Given:
        return "given";
    case MorningSplit::Break:
        return "break";
    case MorningSplit::Half:
        return "half";
    }
    return "half";
}

// Turns pairs into an array of two-key objects whose keys are first and second. For example,
// {("a","b")} with "from" and "to" gives [{"from":"a","to":"b"}]. Empty input gives an empty
// array, not null.
ordered_json pairsJson(const std::vector<std::pair<std::string, std::string>>& pairs,
                       const char* first, const char* second) {
    ordered_json list = ordered_json::array();
    for (const auto& [a, b] : pairs) {
        list.push_back({{first, a}, {second, b}});
    }
    return list;
}

// Builds the --json report. ordered_json keeps insertion order, so the keys come out in the order
// they are set here.
ordered_json importJson(const FetImport& import, const std::string& written,
                        const std::vector<std::string>& messages) {
    const FetImportCounts& c = import.counts;
    ordered_json json;
    json["written"] = written;
    json["week"] = {{"days", import.week.daycount},
                    {"morning", import.week.morningcount},
                    {"afternoon", import.week.afternooncount}};
    json["morning_split"] = splitName(import.split);
    json["counts"] = {
        {"courses", c.courses},      {"teachers", c.teachers},          {"venues", c.venues},
        {"classes", c.classes},      {"activities", c.activities},      {"lessons", c.lessons},
        {"plan_lines", c.planLines}, {"fixed_lessons", c.fixedLessons}, {"limits", c.limits}};
    json["not_supported"] = import.notSupported;
    json["renamed"] = pairsJson(import.renamed, "from", "to");
    json["course_variants"] = pairsJson(import.courseVariants, "subject", "course");
    json["messages"] = messages;
    return json;
}

// Text report: the source and target, then importSummary's lines, then each initialisation message
// flattened to one line after a prompt prefix.
void printImport(const FetImport& import, const std::string& from, const std::string& to,
                 const std::vector<std::string>& messages, std::ostream& out) {
    out << "已将 " << from << " 导入 " << to << "\n";
    for (const std::string& line : importSummary(import)) {
        out << line << "\n";
    }
    for (const std::string& message : messages) {
        out << "提示：" << oneLine(message) << "\n";
    }
}

} // namespace

// Takes exactly one .fet path and an -o output. Anything else is refused with kUsage.
int importFetCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1 || !a.option("-o")) {
        return fail(err, std::string("import-fet 需要一个FET文件和 -o 输出文件\n") + kUsageText,
                    kUsage);
    }
    FetImportOptions options;
    // --morning must parse as a strict integer. When it is absent, morningPeriods keeps the
    // options' default.
    if (const auto text = a.option("--morning")) {
        options.morningPeriods = common::strictInteger(*text);
        if (!options.morningPeriods) {
            return fail(err, "--morning 应为整数（上午节数）", kUsage);
        }
    }
    const std::string& from = a.positional[0];
    const std::string to = *a.option("-o");
    const FetImport import = importFetFile(from, options);
    // An empty content means the import failed, and nothing is written.
    if (!import.content) {
        return fail(err, from + "：" + import.error, kUsage);
    }
    // What initialisation says of the new school is worth knowing before it is opened.
    const ConditionDocument document(import.content->conditionLines);
    engine::Engine engine;
    common::NonInteractiveDialogs dialogs;
    // Only init.messages is used later. Whatever initialisation concludes, the imported school is
    // still written.
    const engine::InitResult init = engine::initialise(engine, document, dialogs);

    // The imported content is written as it came, not through contentToSave, so the engine built
    // above has no effect on the file.
    const common::FileResult written = writeTzFile(to, *import.content);
    if (!written.ok) {
        return fail(err, written.error, kFailed);
    }
    if (a.json()) {
        out << importJson(import, to, init.messages).dump(2) << "\n";
    } else {
        printImport(import, from, to, init.messages, out);
    }
    return kOk;
}

} // namespace tabwright::cli
