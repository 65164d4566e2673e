#include "tabwright/cli/cli.h"

#include "common/non_interactive_dialogs.h"
#include "tabwright/cli/school_summary.h"
#include "tabwright/document/password.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/initialisation.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <sstream>

namespace tabwright::cli {

using nlohmann::ordered_json;
using namespace tabwright::document;

namespace {

constexpr int kOk = 0;
constexpr int kUsage = 2;

constexpr int kPassword = 3;

constexpr const char* kUsageText =
    "用法:\n"
    "  tabwright-cli info FILE.tz [--json] [--password TEXT]\n"
    "      显示课表文件的概况和排课条件检查结果\n"
    "  tabwright-cli resave IN.tz OUT.tz [--json] [--password TEXT]\n"
    "      读入并按标准格式重新保存\n";

struct Arguments {
    std::vector<std::string> positional;
    bool json = false;
    std::optional<std::string> password;
    std::string error;
};

Arguments parseArguments(const std::vector<std::string>& args) {
    Arguments parsed;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            parsed.json = true;
        } else if (args[i] == "--password") {
            if (i + 1 == args.size()) {
                parsed.error = "--password 后面缺少密码";
                break;
            }
            parsed.password = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            parsed.error = "未知选项 " + args[i];
            break;
        } else {
            parsed.positional.push_back(args[i]);
        }
    }
    return parsed;
}

std::string decimalText(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

ordered_json summaryJson(const SchoolSummary& s) {
    ordered_json json;
    if (s.week) {
        json["week"] = {{"days", s.week->days},
                        {"early", s.week->early},
                        {"morning", s.week->morning},
                        {"afternoon", s.week->afternoon},
                        {"evening", s.week->evening}};
    } else {
        json["week"] = nullptr;
    }
    json["counts"] = {{"courses", s.courses},
                      {"classes", s.classes},
                      {"teachers", s.teachers},
                      {"venues", s.venues},
                      {"teaching_groups", s.teachingGroups},
                      {"plan_lines", s.planLines}};
    json["weekly_lessons"] = {
        {"regular", s.regularLessons}, {"early", s.earlyLessons}, {"evening", s.eveningLessons}};
    json["sections"] = s.sections;
    json["timetable_cells"] = ordered_json::object();
    for (const auto& [name, cells] : s.timetableCells) {
        json["timetable_cells"][name] = cells;
    }
    json["messages"] = s.messages;
    return json;
}

void printSummary(const SchoolSummary& s, std::ostream& out) {
    if (s.week) {
        const WeekSummary& w = *s.week;
        out << "每周 " << w.days << " 天，每天早自习 " << w.early << " 节、上午 " << w.morning
            << " 节、下午 " << w.afternoon << " 节、晚自习 " << w.evening << " 节\n";
    }
    out << "课程 " << s.courses << "，班级 " << s.classes << "，教师 " << s.teachers << "，场地 "
        << s.venues << "，教研组 " << s.teachingGroups << "，教学计划 " << s.planLines << " 行\n";
    out << "每周课时：上下午 " << decimalText(s.regularLessons) << " 节，早自习 " << s.earlyLessons
        << " 节，晚自习 " << s.eveningLessons << " 节\n";
    out << "条件段：";
    for (std::size_t i = 0; i < s.sections.size(); ++i) {
        out << (i ? "、" : "") << s.sections[i];
    }
    out << "\n";
    if (s.timetableCells.empty()) {
        out << "课表：无\n";
    } else {
        out << "课表（每班已存单元格）：";
        for (std::size_t i = 0; i < s.timetableCells.size(); ++i) {
            out << (i ? "，" : "") << s.timetableCells[i].first << " "
                << s.timetableCells[i].second;
        }
        out << "\n";
    }
    for (const std::string& message : s.messages) {
        out << "提示：" << message << "\n";
    }
}

int fail(std::ostream& err, const std::string& message, int code) {
    err << "tabwright-cli: " << message << "\n";
    return code;
}

// Reads a .tz file and, when it is protected, checks the password given with --password.
// On failure the exit code is set and the reason printed.
std::optional<TzContent> openFile(const std::string& path, const Arguments& a, std::ostream& err,
                                  int& code) {
    TzReadResult read = readTzFile(path);
    if (!read.content) {
        code = fail(err, path + "：" + read.error, kUsage);
        return std::nullopt;
    }
    const ConditionDocument document(read.content->conditionLines);
    if (hasPassword(document)) {
        if (!a.password) {
            code = fail(err, path + "：课表文件设有密码，请用 --password 给出密码。", kPassword);
            return std::nullopt;
        }
        if (!checkPassword(document, *a.password)) {
            code = fail(err, path + "：密码不正确。", kPassword);
            return std::nullopt;
        }
    }
    return std::move(read.content);
}

int infoCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1) {
        return fail(err, std::string("info 需要一个课表文件\n") + kUsageText, kUsage);
    }
    int code = kOk;
    const std::optional<TzContent> content = openFile(a.positional[0], a, err, code);
    if (!content) {
        return code;
    }
    const ConditionDocument document(content->conditionLines);
    SchoolSummary summary = summarize(document, content->timetableLines);
    engine::Engine engine;
    common::NonInteractiveDialogs dialogs;
    summary.messages = engine::initialise(engine, document, dialogs).messages;
    if (a.json) {
        out << summaryJson(summary).dump(2) << "\n";
    } else {
        out << a.positional[0] << "\n";
        printSummary(summary, out);
    }
    return kOk;
}

int resaveCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 2) {
        return fail(err, std::string("resave 需要输入和输出两个课表文件\n") + kUsageText, kUsage);
    }
    int code = kOk;
    const std::optional<TzContent> read = openFile(a.positional[0], a, err, code);
    if (!read) {
        return code;
    }
    // As every save does, the adjustment record is not kept.
    ConditionDocument document(read->conditionLines);
    document.removeSection(singletonSection(section::adjustmentRecord));
    TzContent content{document.lines(), read->timetableLines};
    const common::FileResult written = writeTzFile(a.positional[1], content);
    if (!written.ok) {
        return fail(err, written.error, 1);
    }
    if (a.json) {
        out << ordered_json{{"written", a.positional[1]},
                            {"condition_lines", content.conditionLines.size()}}
                   .dump(2)
            << "\n";
    } else {
        out << "已保存到 " << a.positional[1] << "\n";
    }
    return kOk;
}

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? err : out) << kUsageText;
        return args.empty() ? kUsage : kOk;
    }
    const Arguments parsed = parseArguments(args);
    if (!parsed.error.empty()) {
        return fail(err, parsed.error + "\n" + kUsageText, kUsage);
    }
    if (args[0] == "info") {
        return infoCommand(parsed, out, err);
    }
    if (args[0] == "resave") {
        return resaveCommand(parsed, out, err);
    }
    return fail(err, "未知命令 " + args[0] + "\n" + kUsageText, kUsage);
}

} // namespace tabwright::cli
