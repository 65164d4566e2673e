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

const char* splitText(MorningSplit split) {
    switch (split) {
    case MorningSplit::Given:
        return "按 --morning 划分上下午";
    case MorningSplit::Break:
        return "按FET文件中的休息时间划分上下午";
    case MorningSplit::Half:
        return "上下午各半，节数为单数时上午多一节";
    }
    return "";
}

ordered_json pairsJson(const std::vector<std::pair<std::string, std::string>>& pairs,
                       const char* first, const char* second) {
    ordered_json list = ordered_json::array();
    for (const auto& [a, b] : pairs) {
        list.push_back({{first, a}, {second, b}});
    }
    return list;
}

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

void printImport(const FetImport& import, const std::string& from, const std::string& to,
                 const std::vector<std::string>& messages, std::ostream& out) {
    const FetImportCounts& c = import.counts;
    const Week& w = import.week;
    out << "已将 " << from << " 导入 " << to << "\n";
    out << "每周 " << w.daycount << " 天，每天上午 " << w.morningcount << " 节、下午 "
        << w.afternooncount << " 节（" << splitText(import.split) << "）\n";
    out << "课程 " << c.courses << "，教师 " << c.teachers << "，场地 " << c.venues << "，班级 "
        << c.classes << "\n";
    out << "活动 " << c.activities << " 个，每周 " << c.lessons << " 节课，教学计划 " << c.planLines
        << " 行，预排 " << c.fixedLessons << " 节，不排或尽量不排 " << c.limits << " 处\n";
    if (!import.notSupported.empty()) {
        out << "未能导入（" << import.notSupported.size() << " 类）：\n";
        for (const std::string& line : import.notSupported) {
            out << "  " << line << "\n";
        }
    }
    if (!import.renamed.empty()) {
        out << "改名（" << import.renamed.size() << " 个）：\n";
        for (const auto& [original, name] : import.renamed) {
            out << "  " << original << " → " << name << "\n";
        }
    }
    if (!import.courseVariants.empty()) {
        out << "同一班级同一科目有不同教师或合班，另建课程（" << import.courseVariants.size()
            << " 门）：\n";
        for (const auto& [subject, course] : import.courseVariants) {
            out << "  " << subject << " → " << course << "\n";
        }
    }
    for (const std::string& message : messages) {
        out << "提示：" << oneLine(message) << "\n";
    }
}

} // namespace

int importFetCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1 || !a.option("-o")) {
        return fail(err, std::string("import-fet 需要一个FET文件和 -o 输出文件\n") + kUsageText,
                    kUsage);
    }
    FetImportOptions options;
    if (const auto text = a.option("--morning")) {
        options.morningPeriods = common::strictInteger(*text);
        if (!options.morningPeriods) {
            return fail(err, "--morning 应为整数（上午节数）", kUsage);
        }
    }
    const std::string& from = a.positional[0];
    const std::string to = *a.option("-o");
    const FetImport import = importFetFile(from, options);
    if (!import.content) {
        return fail(err, from + "：" + import.error, kUsage);
    }
    // What initialisation says of the new school is worth knowing before it is opened.
    const ConditionDocument document(import.content->conditionLines);
    engine::Engine engine;
    common::NonInteractiveDialogs dialogs;
    const engine::InitResult init = engine::initialise(engine, document, dialogs);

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
