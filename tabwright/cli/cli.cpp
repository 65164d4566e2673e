#include "tabwright/cli/cli.h"

#include "common/non_interactive_dialogs.h"
#include "tabwright/cli/school_summary.h"
#include "tabwright/document/password.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/explain.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/timetable_block.h"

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
    "      读入并按标准格式重新保存\n"
    "  tabwright-cli explain FILE.tz CLASS COURSE [--chain slot|move] [--json] [--password TEXT]\n"
    "      逐个位置说明该班这门课能否排在那里，不能时给出原因\n";

struct Arguments {
    std::vector<std::string> positional;
    bool json = false;
    std::optional<std::string> password;
    std::string chain = "slot";
    std::string error;
};

Arguments parseArguments(const std::vector<std::string>& args) {
    Arguments parsed;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json") {
            parsed.json = true;
        } else if (args[i] == "--password" || args[i] == "--chain") {
            if (i + 1 == args.size()) {
                parsed.error = args[i] + " 后面缺少参数";
                break;
            }
            if (args[i] == "--password") {
                parsed.password = args[i + 1];
            } else {
                parsed.chain = args[i + 1];
            }
            ++i;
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

// Message boxes break lines at "\r"; a terminal line does not.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

std::string_view chainName(engine::ExplainChain chain) {
    return chain == engine::ExplainChain::SlotFilling ? "slot" : "move";
}

int explainCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 3) {
        return fail(err, std::string("explain 需要课表文件、班级和课程\n") + kUsageText, kUsage);
    }
    if (a.chain != "slot" && a.chain != "move") {
        return fail(err, "--chain 只能是 slot 或 move", kUsage);
    }
    const engine::ExplainChain chain =
        a.chain == "slot" ? engine::ExplainChain::SlotFilling : engine::ExplainChain::ManualMove;
    int code = kOk;
    const std::optional<TzContent> content = openFile(a.positional[0], a, err, code);
    if (!content) {
        return code;
    }
    const ConditionDocument document(content->conditionLines);
    engine::Engine engine;
    common::NonInteractiveDialogs dialogs;
    const engine::InitResult init = engine::initialise(engine, document, dialogs);
    if (!init.ok) {
        return fail(err, init.message.empty() ? "排课条件不完整，无法说明。" : init.message, 1);
    }
    const std::string& className = a.positional[1];
    const std::string& course = a.positional[2];
    const int c = engine.classIndex(className);
    if (c < 0) {
        return fail(err, "没有名为“" + className + "”的班级。", kUsage);
    }
    const int l = engine.planLine(c, course);
    if (l < 0) {
        return fail(err, "“" + className + "”的教学计划中没有“" + course + "”课程。", kUsage);
    }
    // The timetable stored in the file, or, without one, the class restrictions and the
    // lessons fixed in advance that a run starts from.
    if (content->timetableLines && !content->timetableLines->empty()) {
        engine::loadTimetableBlock(engine, *content->timetableLines);
    } else {
        std::vector<int> all(engine.classtable.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = static_cast<int>(i);
        }
        engine::applyClassRestrictions(engine, document, all, 1, engine.week.periodcount(), true);
    }
    const std::vector<engine::PositionVerdict> verdicts =
        engine::explainLesson(engine, document, c, l, chain);
    if (a.json) {
        ordered_json positions = ordered_json::array();
        for (const engine::PositionVerdict& v : verdicts) {
            positions.push_back(
                {{"position", common::positionText(v.position)},
                 {"allowed", v.allowed},
                 {"occupied", v.occupied},
                 {"rule", v.rule == engine::Rule::None
                              ? ordered_json(nullptr)
                              : ordered_json(std::string(engine::ruleName(v.rule)))},
                 {"message", v.message}});
        }
        out << ordered_json{{"class", className},
                            {"course", course},
                            {"chain", chainName(chain)},
                            {"positions", positions}}
                   .dump(2)
            << "\n";
        return kOk;
    }
    out << className << " " << course << "（"
        << (chain == engine::ExplainChain::SlotFilling ? "自动排课检查" : "手动调课检查") << "）\n";
    for (const engine::PositionVerdict& v : verdicts) {
        out << common::positionText(v.position) << (v.occupied ? "（已有课）" : "") << "  ";
        if (v.allowed) {
            out << "可以";
            if (!v.message.empty()) {
                out << "；" << oneLine(v.message);
            }
        } else if (!v.message.empty()) {
            out << "不可以：" << oneLine(v.message);
        } else {
            out << "不可以：[" << engine::ruleName(v.rule) << "]";
        }
        out << "\n";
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
    if (args[0] == "explain") {
        return explainCommand(parsed, out, err);
    }
    return fail(err, "未知命令 " + args[0] + "\n" + kUsageText, kUsage);
}

} // namespace tabwright::cli
