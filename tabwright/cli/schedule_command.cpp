// tabwright-cli schedule: runs a scheduling command headless and writes the result.
#include "tabwright/cli/command_support.h"

#include "common/fields.h"
#include "common/non_interactive_dialogs.h"
#include "common/progress.h"
#include "common/random_source.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/reports/anomaly_reports.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/engine/timetable_block.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <thread>

namespace tabwright::cli {

using nlohmann::ordered_json;
using namespace tabwright::document;
using engine::CommandResult;
using engine::SchedulingCommands;

namespace {

using Handler = CommandResult (SchedulingCommands::*)();

struct CommandInfo {
    Handler handler;
    const char* list; // the option that answers its chooser, or nullptr
};

const std::map<std::string, CommandInfo>& commands() {
    static const std::map<std::string, CommandInfo> table = {
        {"N22", {&SchedulingCommands::N22Click, nullptr}},
        {"N23", {&SchedulingCommands::N23Click, "--classes"}},
        {"N60", {&SchedulingCommands::N60Click, nullptr}},
        {"N61", {&SchedulingCommands::N61Click, "--classes"}},
        {"N52", {&SchedulingCommands::N52Click, nullptr}},
        {"N53", {&SchedulingCommands::N53Click, "--classes"}},
        {"N54", {&SchedulingCommands::N54Click, nullptr}},
        {"N55", {&SchedulingCommands::N55Click, "--classes"}},
        {"jiaoshi", {&SchedulingCommands::jiaoshiClick, nullptr}},
        {"FKYX", {&SchedulingCommands::FKYXClick, nullptr}},
        {"XZBFJS", {&SchedulingCommands::XZBFJSClick, "--teachers"}},
        {"XueKeZhu", {&SchedulingCommands::XueKeZhuClick, "--courses"}},
        {"congpaiteach", {&SchedulingCommands::congpaiteachClick, nullptr}},
        {"congpai", {&SchedulingCommands::congpaiClick, nullptr}},
        {"N62", {&SchedulingCommands::N62Click, nullptr}},
        {"N63", {&SchedulingCommands::N63Click, "--classes"}},
        {"N71", {&SchedulingCommands::N71Click, nullptr}},
        {"N72", {&SchedulingCommands::N72Click, "--classes"}},
        {"N65", {&SchedulingCommands::N65Click, nullptr}},
        {"N66", {&SchedulingCommands::N66Click, "--classes"}},
        {"N68", {&SchedulingCommands::N68Click, nullptr}},
        {"N69", {&SchedulingCommands::N69Click, "--classes"}},
    };
    return table;
}

struct Totals {
    double needed[3] = {0, 0, 0}; // regular, early, evening
    double placed[3] = {0, 0, 0};
    double placedAll() const { return placed[0] + placed[1] + placed[2]; }
};

Totals totalsOf(const engine::Engine& e) {
    Totals totals;
    const engine::weekstructure& w = e.week;
    for (std::size_t c = 0; c < e.classplantable.size(); ++c) {
        for (const engine::classplaninfm& line : e.classplantable[c].lines) {
            if (line.courseIndex < 0) {
                continue;
            }
            const int k = static_cast<int>(c);
            totals.needed[0] += line.weekly + (line.hasHalf ? 0.5 : 0.0);
            totals.needed[1] += line.earlyWeekly;
            totals.needed[2] += line.eveningWeekly;
            totals.placed[0] += std::min<double>(
                line.weekly + (line.hasHalf ? 0.5 : 0.0),
                e.countLessons(k, line.course, 1, w.daycount, w.firstMorning(), w.lastAfternoon()));
            totals.placed[1] += std::min<double>(
                line.earlyWeekly, e.countLessons(k, line.course, 1, w.daycount, 1, w.earlycount));
            totals.placed[2] += std::min<double>(
                line.eveningWeekly,
                e.countLessons(k, line.course, 1, w.daycount, w.firstEvening(), w.periodcount()));
        }
    }
    return totals;
}

// Lines of the reports on the shape of teachers' weeks, used to tell equally full runs apart.
std::size_t anomalyLines(const engine::Engine& e) {
    engine::ReportResult result;
    engine::venueAvoidReport(e, result);
    engine::teacherAvoidReport(e, result);
    engine::noonAdjacencyReport(e, result);
    engine::sameProgressReport(e, result);
    return result.details.size();
}

struct Outcome {
    std::uint64_t seed = 0;
    engine::Engine engine;
    CommandResult result;
    std::vector<std::string> messages;
    Totals totals;
    std::size_t anomalies = 0;
    bool initialised = false;
    std::string initMessage;
    std::vector<std::string> unknownNames; // names in the list that the school does not have
};

Outcome runOnce(const ConditionDocument& document,
                const std::optional<std::vector<std::string>>& block, const CommandInfo& info,
                const Arguments& a, std::uint64_t seed) {
    Outcome outcome;
    outcome.seed = seed;
    common::NonInteractiveDialogs dialogs(a.has("--yes") ? common::Answer::Yes
                                                         : common::Answer::No);
    if (info.list) {
        dialogs.setChoices(nameList(a.option(info.list).value_or("")));
    }
    // The timetable of the file is the starting point of partial and remaining-lesson runs.
    const engine::InitResult init = engine::initialise(outcome.engine, document, dialogs);
    outcome.initialised = init.ok;
    outcome.initMessage = init.message;
    if (init.ok && block && !block->empty()) {
        engine::loadTimetableBlock(outcome.engine, *block);
    }
    if (init.ok && info.list) {
        const std::string kind = info.list;
        for (const std::string& listed : nameList(a.option(info.list).value_or(""))) {
            const int index = kind == "--classes"    ? outcome.engine.classIndex(listed)
                              : kind == "--teachers" ? outcome.engine.teacherIndex(listed)
                                                     : outcome.engine.courseIndex(listed);
            if (index < 0) {
                outcome.unknownNames.push_back(listed);
            }
        }
        if (!outcome.unknownNames.empty()) {
            return outcome; // nothing runs on a list with a name the school does not have
        }
    }
    common::SilentProgress progress;
    common::RandomSource random(seed);
    engine::RunOptions options;
    options.doublesInFixedPairs = a.has("--pairs");
    options.earlyNextToFirstPeriod = a.has("--early-first");
    options.finalCompletion = !a.has("--no-completion");
    SchedulingCommands commands(outcome.engine, document, dialogs, progress, random, options);
    outcome.result = (commands.*info.handler)();
    outcome.messages = dialogs.messages();
    outcome.totals = totalsOf(outcome.engine);
    outcome.anomalies = anomalyLines(outcome.engine);
    return outcome;
}

bool better(const Outcome& a, const Outcome& b) {
    if (a.totals.placedAll() != b.totals.placedAll()) {
        return a.totals.placedAll() > b.totals.placedAll();
    }
    return a.anomalies < b.anomalies;
}

} // namespace

int scheduleCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1 || !a.option("-o")) {
        return fail(err, std::string("schedule 需要一个课表文件和 -o 输出文件\n") + kUsageText,
                    kUsage);
    }
    const std::string name = a.option("--command").value_or("N22");
    const auto found = commands().find(name);
    if (found == commands().end()) {
        return fail(err, "未知的排课命令 " + name, kUsage);
    }
    const CommandInfo& info = found->second;
    if (info.list && nameList(a.option(info.list).value_or("")).empty()) {
        return fail(err, name + " 需要用 " + std::string(info.list) + " 给出名单（以逗号分隔）",
                    kUsage);
    }
    int runs = 1;
    if (const auto text = a.option("--runs")) {
        const auto value = common::strictInteger(*text);
        if (!value || *value < 1 || *value > 1000) {
            return fail(err, "--runs 应为 1 到 1000 之间的整数", kUsage);
        }
        runs = *value;
    }
    std::uint64_t seed = 0;
    if (const auto text = a.option("--seed")) {
        try {
            std::size_t used = 0;
            seed = std::stoull(*text, &used);
            if (used != text->size()) {
                throw std::invalid_argument("seed");
            }
        } catch (const std::exception&) {
            return fail(err, "--seed 应为非负整数", kUsage);
        }
    } else {
        seed = common::RandomSource::fromClock().seed();
    }
    int code = kOk;
    const std::optional<TzContent> content = openFile(a.positional[0], a, err, code);
    if (!content) {
        return code;
    }
    const ConditionDocument document(content->conditionLines);

    const auto start = std::chrono::steady_clock::now();
    std::vector<Outcome> outcomes(static_cast<std::size_t>(runs));
    // Independent runs on both cores; each has its own engine and generator.
    const unsigned workers = std::max(1u, std::min(2u, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            for (std::size_t i = w; i < outcomes.size(); i += workers) {
                outcomes[i] = runOnce(document, content->timetableLines, info, a, seed + i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::size_t best = 0;
    for (std::size_t i = 1; i < outcomes.size(); ++i) {
        if (better(outcomes[i], outcomes[best])) {
            best = i;
        }
    }
    const Outcome& kept = outcomes[best];
    if (!kept.initialised) {
        return fail(err, kept.initMessage.empty() ? "排课条件不完整，不能排课。" : kept.initMessage,
                    kFailed);
    }
    if (!kept.unknownNames.empty()) {
        return fail(err, "学校中没有这些名称：" + common::join(kept.unknownNames, ' '), kUsage);
    }
    if (kept.result.openCourseFeatures) {
        return fail(err, "已按 --yes 选择先设置课程特征，没有排课。", kFailed);
    }
    const TzContent result{document.lines(), engine::timetableBlockLines(kept.engine)};
    const common::FileResult written = writeTzFile(*a.option("-o"), result);
    if (!written.ok) {
        return fail(err, written.error, kFailed);
    }
    engine::ReportResult unplaced;
    engine::classUnplacedReport(kept.engine, unplaced);
    std::vector<std::pair<std::string, std::string>> missing;
    for (std::size_t i = 0; i + 2 < unplaced.details.size(); i += 3) {
        missing.emplace_back(unplaced.names[i / 3], unplaced.details[i + 1]);
    }
    const Totals& t = kept.totals;
    if (a.json()) {
        ordered_json json;
        json["command"] = name;
        json["seed"] = kept.seed;
        json["runs"] = runs;
        json["lessons"] = {{"regular", {{"needed", t.needed[0]}, {"placed", t.placed[0]}}},
                           {"early", {{"needed", t.needed[1]}, {"placed", t.placed[1]}}},
                           {"evening", {{"needed", t.needed[2]}, {"placed", t.placed[2]}}}};
        json["unplaced"] = ordered_json::object();
        for (const auto& [className, text] : missing) {
            json["unplaced"][className] = text;
        }
        json["messages"] = kept.messages;
        json["milliseconds"] = ms;
        json["written"] = *a.option("-o");
        out << json.dump(2) << "\n";
        return kOk;
    }
    out << "排课命令 " << name << "，种子 " << kept.seed
        << (runs > 1 ? "（" + std::to_string(runs) + " 次中最好的一次）" : "") << "\n";
    out << "上下午：需排 " << common::decimalText(t.needed[0]) << " 节，已排 "
        << common::decimalText(t.placed[0]) << " 节\n";
    out << "早自习：需排 " << common::decimalText(t.needed[1]) << " 节，已排 "
        << common::decimalText(t.placed[1]) << " 节\n";
    out << "晚自习：需排 " << common::decimalText(t.needed[2]) << " 节，已排 "
        << common::decimalText(t.placed[2]) << " 节\n";
    for (const auto& [className, text] : missing) {
        out << "未排：" << className << oneLine(text) << "\n";
    }
    for (const std::string& message : kept.messages) {
        out << "提示：" << oneLine(message) << "\n";
    }
    out << "计算用时 " << static_cast<long>(ms) << " 毫秒，已保存到 " << *a.option("-o") << "\n";
    return kOk;
}

} // namespace tabwright::cli
