// tabwright-cli schedule: runs a scheduling command headless and writes the result.
#include "tabwright/cli/command_support.h"

#include "common/fields.h"
#include "common/non_interactive_dialogs.h"
#include "common/progress.h"
#include "common/random_source.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/reports/anomaly_reports.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/engine/school_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <thread>

namespace tabwright::cli {

using nlohmann::ordered_json;
using namespace tabwright::document;
using engine::RunSummary;
using engine::SchedulingCommands;

namespace {

using Handler = RunSummary (SchedulingCommands::*)();

// Pairs a SchedulingCommands member to call with the option whose comma-separated names answer
// that command's chooser. When list is nullptr the command takes no list, and scheduleCommand
// neither demands nor checks one.
struct CommandInfo {
    Handler handler;
    const char* list; // the option that answers its chooser, or nullptr
};

// The table is built once on first use as a function-local static. Its keys are the exact,
// case-sensitive values accepted by --command, and "N22" is used when the option is absent. Each
// list entry names --classes, --teachers or --courses; runOnce resolves these with classIndex,
// teacherIndex and courseIndex respectively.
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
    // A reference to the single static map is returned, so the find and end calls in
    // scheduleCommand compare iterators of the same container.
    return table;
}

// Lines of the reports on the shape of teachers' weeks, used to tell equally full runs apart.
std::size_t anomalyLines(const engine::Engine& e) {
    // All four reports append to one ReportResult, so the returned count is the total of their
    // detail lines.
    engine::ReportResult result;
    engine::venueAvoidReport(e, result);
    engine::teacherAvoidReport(e, result);
    engine::noonAdjacencyReport(e, result);
    engine::sameProgressReport(e, result);
    return result.details.size();
}

// The result of one run. The outcomes vector default-constructs one per run and the workers assign
// over them, so a slot that returns early keeps the defaults here: anomalies at 0 and an empty
// summary.
struct Outcome {
    engine::Engine engine;
    RunSummary summary;
    std::size_t anomalies = 0;
    bool initialised = false;
    std::string initMessage;
    // Filled only when initialisation succeeded and the command takes a list; any entry stops the
    // run before scheduling.
    std::vector<std::string> unknownNames; // names in the list that the school does not have
};

// Runs one attempt with its own seed. The run gets its own engine, non-interactive dialogs and
// random source. Names on the list are checked against the school first, then the run options are
// built from the flags and the chosen handler is called. Worker threads call this concurrently
// with the same school and arguments, which it only reads.
Outcome runOnce(const OpenSchool& school, const CommandInfo& info, const Arguments& a,
                std::uint64_t seed, double seconds) {
    Outcome outcome;
    const ConditionDocument& document = school.document;
    // With --yes every dialog question is answered Yes, otherwise No.
    common::NonInteractiveDialogs dialogs(a.has("--yes") ? common::Answer::Yes
                                                         : common::Answer::No);
    if (info.list) {
        // The list's names become the chooser's answers. The same option is parsed again below to
        // check each name.
        dialogs.setChoices(nameList(a.option(info.list).value_or("")));
    }
    // The timetable of the file, as opened, is the starting point of partial and
    // remaining-lesson runs.
    outcome.engine = school.engine;
    const engine::InitResult& init = school.init;
    // The initialisation result comes from opening the file, so every run records the same flag
    // and message.
    outcome.initialised = init.ok;
    outcome.initMessage = init.message;
    // Every name is checked, not just the first, so the refusal can list all the unknown names at
    // once.
    if (init.ok && info.list) {
        const std::string kind = info.list;
        for (const std::string& listed : nameList(a.option(info.list).value_or(""))) {
            // "--classes" selects classIndex and "--teachers" selects teacherIndex. Any other list
            // option, which in the table is only "--courses", selects courseIndex. A negative
            // index marks a name the school lacks.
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
    // Run i is seeded with the base seed plus i, so a given seed and run count reproduce the same
    // runs.
    common::RandomSource random(seed);
    engine::RunOptions options;
    // --pairs, --early-first and --strict-wishes switch their options on. Final completion and
    // search are on unless --no-completion or --no-search is given. The search time comes from
    // --time-limit.
    options.doublesInFixedPairs = a.has("--pairs");
    options.earlyNextToFirstPeriod = a.has("--early-first");
    options.finalCompletion = !a.has("--no-completion");
    options.search = !a.has("--no-search");
    options.strictWishes = a.has("--strict-wishes");
    options.searchSeconds = seconds;
    // The dialogs, progress and random source live in this frame and are declared before commands,
    // so they outlive it. The handler changes outcome.engine in place.
    SchedulingCommands commands(outcome.engine, document, dialogs, progress, random, options);
    outcome.summary = (commands.*info.handler)();
    // Anomalies are counted on the timetable the handler left, so better() can compare finished
    // runs.
    outcome.anomalies = anomalyLines(outcome.engine);
    return outcome;
}

// The run that placed the most lessons; fewer relaxed wishes, then fewer shape anomalies break
// ties.
bool better(const Outcome& a, const Outcome& b) {
    // The comparison is strict: most lessons placed, then fewest relaxed wishes, then fewest
    // anomaly lines. For example, with 40 placed in both runs, 2 relaxed beats 3. Fully equal runs
    // return false, so the earlier run stays best.
    if (a.summary.lessons.placed() != b.summary.lessons.placed()) {
        return a.summary.lessons.placed() > b.summary.lessons.placed();
    }
    if (a.summary.relaxed.size() != b.summary.relaxed.size()) {
        return a.summary.relaxed.size() < b.summary.relaxed.size();
    }
    return a.anomalies < b.anomalies;
}

// Gives the "part" value of an unplaced record. Any value other than Early and Evening yields
// "regular".
const char* partName(engine::DayPart part) {
    switch (part) {
    case engine::DayPart::Early:
        return "early";
    case engine::DayPart::Evening:
        return "evening";
    default:
        return "regular";
    }
}

ordered_json partJson(const engine::PartLessons& part) {
    return {{"needed", part.needed}, {"placed", part.placed}};
}

} // namespace

// Every option is checked before the file is opened, so usage errors exit with kUsage without
// reading anything. The school is opened once and the requested number of runs are spread over
// threads. The best outcome is kept; runs that failed initialisation, hit unknown names or stopped
// for course features are refused. Otherwise the timetable is written to -o, then a JSON or text
// summary is printed. Exit codes are kUsage, kFailed, kOk, or the code openSchool set.
int scheduleCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    // Exactly one input file and an -o output are required.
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
    // A list command whose option yields no names is refused here, before the file is opened.
    if (info.list && nameList(a.option(info.list).value_or("")).empty()) {
        return fail(err, name + " 需要用 " + std::string(info.list) + " 给出名单（以逗号分隔）",
                    kUsage);
    }
    int runs = 1;
    if (const auto text = a.option("--runs")) {
        const auto value = common::strictInteger(*text);
        // --runs must be a whole number from 1 to 1000, as judged by strictInteger.
        if (!value || *value < 1 || *value > 1000) {
            return fail(err, "--runs 应为 1 到 1000 之间的整数", kUsage);
        }
        runs = *value;
    }
    // The time limit defaults to 60 seconds; a given limit must be 1 to 86400 whole seconds.
    double seconds = 60;
    if (const auto text = a.option("--time-limit")) {
        const auto value = common::strictInteger(*text);
        if (!value || *value < 1 || *value > 86400) {
            return fail(err, "--time-limit 应为 1 到 86400 之间的秒数", kUsage);
        }
        seconds = *value;
    }
    std::uint64_t seed = 0;
    if (const auto text = a.option("--seed")) {
        try {
            std::size_t used = 0;
            seed = std::stoull(*text, &used);
            // A seed with trailing text, such as "12x" where 2 characters are used of 3, is
            // refused like one stoull rejects outright.
            if (used != text->size()) {
                throw std::invalid_argument("seed");
            }
        } catch (const std::exception&) {
            return fail(err, "--seed 应为非负整数", kUsage);
        }
    } else {
        // Without --seed the base seed comes from the clock. The kept run's seed is printed, so a
        // result can be replayed with --seed.
        seed = common::RandomSource::fromClock().seed();
    }
    int code = kOk;
    // Opened once to read and check it; each run starts from the file's own content.
    const std::optional<OpenSchool> school = openSchool(a.positional[0], a, err, code);
    if (!school) {
        return code;
    }
    const ConditionDocument& document = school->document;

    const auto start = std::chrono::steady_clock::now();
    // One default Outcome per run. Each worker assigns only its own indices, so no locking is
    // needed.
    std::vector<Outcome> outcomes(static_cast<std::size_t>(runs));
    // Independent runs on every core; each has its own engine and generator.
    const unsigned workers =
        std::max(1u, std::min(static_cast<unsigned>(runs), std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        // Worker w takes runs w, w + workers and so on; with 10 runs and 4 workers, worker 1 does
        // runs 1, 5 and 9. Everything else is captured by reference and must stay alive until the
        // joins below.
        threads.emplace_back([&, w] {
            for (std::size_t i = w; i < outcomes.size(); i += workers) {
                outcomes[i] = runOnce(*school, info, a, seed + i, seconds);
            }
        });
    }
    // All workers are joined before outcomes is read or this frame's captured locals go away.
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The elapsed time covers the runs only, not argument checks or writing the file.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::size_t best = 0;
    // Only a strictly better run replaces the current best, so ties keep the lowest index and
    // hence the lowest seed.
    for (std::size_t i = 1; i < outcomes.size(); ++i) {
        if (better(outcomes[i], outcomes[best])) {
            best = i;
        }
    }
    const Outcome& kept = outcomes[best];
    // Every run shares the same initialisation result, so refusing the kept run refuses them all.
    // Nothing has been written at this point.
    if (!kept.initialised) {
        return fail(err, kept.initMessage.empty() ? "排课条件不完整，不能排课。" : kept.initMessage,
                    kFailed);
    }
    // Every run checks the same list, so unknown names in the kept run mean no run scheduled. The
    // refusal names each one and writes no file.
    if (!kept.unknownNames.empty()) {
        return fail(err, "学校中没有这些名称：" + common::join(kept.unknownNames, ' '), kUsage);
    }
    // When a handler reports openCourseFeatures, the run stopped so that course features could be
    // set first (the choice --yes gives). Nothing was scheduled, so nothing is written.
    if (kept.summary.openCourseFeatures) {
        return fail(err, "已按 --yes 选择先设置课程特征，没有排课。", kFailed);
    }
    // contentToSave works on a local copy of the document, so the opened document is left as it
    // was read.
    ConditionDocument saved = document;
    const TzContent result = engine::contentToSave(saved, kept.engine);
    // The file is written before any output, so a write failure exits with kFailed and nothing
    // printed on out.
    const common::FileResult written = writeTzFile(*a.option("-o"), result);
    if (!written.ok) {
        return fail(err, written.error, kFailed);
    }
    const RunSummary& summary = kept.summary;
    const engine::LessonCounts& t = summary.lessons;
    // ordered_json keeps the keys in insertion order in the output. "seed" is the kept run's own
    // seed, not the base seed.
    if (a.json()) {
        ordered_json json;
        json["command"] = name;
        json["seed"] = summary.seed;
        json["runs"] = runs;
        json["lessons"] = {{"regular", partJson(t.regular)},
                           {"early", partJson(t.early)},
                           {"evening", partJson(t.evening)}};
        // "unplaced" starts as an empty array, so it is [] rather than null when every lesson was
        // placed.
        json["unplaced"] = ordered_json::array();
        for (const engine::MissingLesson& m : summary.missing) {
            json["unplaced"].push_back({{"class", m.className},
                                        {"part", partName(m.part)},
                                        {"course", m.course},
                                        {"count", m.count}});
        }
        json["messages"] = summary.messages;
        json["relaxed"] = summary.relaxed;
        json["impossible"] = summary.impossible;
        json["search"] = {{"steps", summary.searchSteps}, {"stopped", summary.searchStopped}};
        json["changed"] = summary.changed;
        json["milliseconds"] = ms;
        json["written"] = *a.option("-o");
        out << json.dump(2) << "\n";
        return kOk;
    }
    // The title notes the number of runs only when there was more than one.
    out << "排课命令 " << name << "，种子 " << summary.seed
        << (runs > 1 ? "（" + std::to_string(runs) + " 次中最好的一次）" : "") << "\n";
    const std::pair<const char*, const engine::PartLessons*> parts[] = {
        {"上下午", &t.regular}, {"早自习", &t.early}, {"晚自习", &t.evening}};
    for (const auto& [title, part] : parts) {
        out << title << "：需排 " << common::decimalText(part->needed) << " 节，已排 "
            << common::decimalText(part->placed) << " 节\n";
    }
    // Consecutive records with the same class are printed on one line. A class whose records are
    // not adjacent would print on several lines. For example, [一班, 一班, 二班] gives two lines.
    for (auto first = summary.missing.begin(); first != summary.missing.end();) {
        const auto last =
            std::find_if(first, summary.missing.end(), [&](const engine::MissingLesson& m) {
                return m.className != first->className;
            });
        out << "未排：" << first->className << oneLine(engine::classMissingText({first, last}))
            << "\n";
        first = last;
    }
    for (const std::string& lesson : summary.impossible) {
        out << "无法排入：" << lesson << "\n";
    }
    for (const std::string& wish : summary.relaxed) {
        out << wish << "\n";
    }
    if (summary.searchStopped) {
        out << "搜索在时间限制内没有排完所有课程（--time-limit 可放宽）\n";
    }
    for (const std::string& message : summary.messages) {
        out << "提示：" << oneLine(message) << "\n";
    }
    // The elapsed milliseconds are truncated to a whole number for the text report.
    out << "计算用时 " << static_cast<long>(ms) << " 毫秒，已保存到 " << *a.option("-o") << "\n";
    return kOk;
}

} // namespace tabwright::cli
