/*
 * Answers, for one class and one course in its plan, at which timetable positions a lesson could
 * go and why it cannot go elsewhere, printing the verdicts as text or JSON. The file is opened
 * with incomplete conditions refused, and the class and plan line are resolved in the engine. The
 * command then prepares the timetable state the check runs against and asks explainLesson for the
 * verdicts under the chosen checking chain.
 */
#include "tabwright/cli/command_support.h"

#include "common/non_interactive_dialogs.h"
#include "tabwright/engine/explain.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/timetable_block.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace tabwright::cli {

using nlohmann::ordered_json;
using namespace tabwright::document;

namespace {

// This is the inverse of the --chain parsing below, so the JSON echoes the same value the user
// would pass.
std::string_view chainName(engine::ExplainChain chain) {
    return chain == engine::ExplainChain::SlotFilling ? "slot" : "move";
}

} // namespace

int explainCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 3) {
        return fail(err, std::string("explain 需要课表文件、班级和课程\n") + kUsageText, kUsage);
    }
    // --chain defaults to slot; any value other than slot or move is a usage error, reported
    // before the file is opened.
    const std::string chainText = a.option("--chain").value_or("slot");
    if (chainText != "slot" && chainText != "move") {
        return fail(err, "--chain 只能是 slot 或 move", kUsage);
    }
    const engine::ExplainChain chain =
        chainText == "slot" ? engine::ExplainChain::SlotFilling : engine::ExplainChain::ManualMove;
    int code = kOk;
    std::optional<OpenSchool> school =
        openSchool(a.positional[0], a, err, code, "排课条件不完整，无法说明。");
    if (!school) {
        return code;
    }
    engine::Engine& engine = school->engine;
    const ConditionDocument& document = school->document;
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
    // The timetable stored in the file (loaded on opening), or, without one, the class
    // restrictions and the lessons fixed in advance that a run starts from.
    const auto& block = school->content.timetableLines;
    // With no stored timetable, or an empty one, the class restrictions are applied to every class
    // index over periods 1 to periodcount. The verdicts are therefore judged against that starting
    // state rather than a blank grid.
    if (!block || block->empty()) {
        std::vector<int> all(engine.classtable.size());
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = static_cast<int>(i);
        }
        engine::applyClassRestrictions(engine, document, all, 1, engine.week.periodcount(), true);
    }
    const std::vector<engine::PositionVerdict> verdicts =
        engine::explainLesson(engine, document, c, l, chain);
    if (a.json()) {
        ordered_json positions = ordered_json::array();
        for (const engine::PositionVerdict& v : verdicts) {
            positions.push_back(
                {{"position", common::positionText(v.position)},
                 {"name", engine.week.slotName(v.position)},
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
        out << common::positionText(v.position) << " " << engine.week.slotName(v.position)
            << (v.occupied ? "（已有课）" : "") << "  ";
        // An allowed position may still carry a note; a refused one shows its message, or the
        // bracketed rule name when the message is empty.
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
    // The exit code is kOk whatever the verdicts say, because refused positions are output, not a
    // failure.
    return kOk;
}

} // namespace tabwright::cli
