// tabwright-cli invigilate: arranges the invigilation sheet from the stored rooms, exams and
// invigilators, as "排设监考表" does, and writes it into a copy of the file.
#include "tabwright/cli/command_support.h"

#include "common/non_interactive_dialogs.h"
#include "common/progress.h"
#include "common/random_source.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/school_file.h"
#include "tabwright/invigilation/arrangement.h"
#include "tabwright/invigilation/invigilation_store.h"
#include "tabwright/invigilation/result_views.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <ostream>

namespace tabwright::cli {

using invigilation::ArrangementOptions;
using nlohmann::ordered_json;

namespace {

// The command-line names of the arrangement options.
const std::map<std::string, bool ArrangementOptions::*>& optionNames() {
    // Built once, on first use, from kOptionFields. A field with an empty cliName cannot be set
    // from the command line. For a repeated name, emplace keeps the first field.
    static const std::map<std::string, bool ArrangementOptions::*> names = [] {
        std::map<std::string, bool ArrangementOptions::*> byName;
        for (const invigilation::OptionField& option : invigilation::kOptionFields) {
            if (!option.cliName.empty()) {
                byName.emplace(option.cliName, option.field);
            }
        }
        return byName;
    }();
    return names;
}

// The exam time on one line: "2024-01-10 (08:00--10:00)".
std::string timeOnOneLine(std::string text) {
    // Only newlines are replaced; every other character is kept.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// A sheet cell that needs invigilators but got none, kept for the report at the end.
struct EmptyCell {
    std::string examTime;
    std::string room;
    int needed = 0;
};

} // namespace

// Order of work: seed, options, conflict check, open, engine check, load tables, arrange, save a
// copy, report. Argument errors return kUsage; failures after the school opens return kFailed.
int invigilateCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    const std::string usage = "\n" + commandUsage("invigilate");
    if (a.positional.size() != 1 || !a.option("-o")) {
        return fail(err, "invigilate 需要一个课表文件和 -o 输出文件" + usage, kUsage);
    }
    std::uint64_t seed = 0;
    // stoull accepts a leading minus and wraps the value, so '-' is refused here by hand. used !=
    // size catches trailing text such as "12x". Out-of-range values throw and are caught alike.
    if (const auto text = a.option("--seed")) {
        try {
            std::size_t used = 0;
            seed = std::stoull(*text, &used);
            if (used != text->size() || text->front() == '-') {
                throw std::invalid_argument("seed");
            }
        } catch (const std::exception&) {
            return fail(err, "--seed 应为非负整数", kUsage);
        }
    } else {
        // Without --seed the clock gives the seed. Both outputs print it, so a run can be repeated
        // with --seed.
        seed = common::RandomSource::fromClock().seed();
    }
    ArrangementOptions options;
    if (const auto text = a.option("--options")) {
        // Each known name sets its flag through the member pointer, and a repeated name does no
        // harm. An unknown name ends the command.
        for (const std::string& name : nameList(*text)) {
            const auto found = optionNames().find(name);
            if (found == optionNames().end()) {
                return fail(err, "未知的监考选项：" + name + usage, kUsage);
            }
            options.*(found->second) = true;
        }
    }
    // As the tick boxes untick each other: the later of two opposite options wins there; here
    // naming both is a mistake.
    if ((options.subjectFirst && options.subjectAvoid) ||
        (options.gradeFirst && options.gradeAvoid) || (options.sameRoom && options.avoidSameRoom)) {
        return fail(
            err,
            "--options 中有相互排斥的选项（…-first 与 …-avoid，same-room 与 avoid-same-room）" +
                usage,
            kUsage);
    }

    int code = kOk;
    const std::optional<OpenSchool> school = openSchool(a.positional[0], a, err, code);
    if (!school) {
        return code;
    }
    // unexaminedGradesOff needs an initialised engine. The refusal is joined to init's message
    // with "\r", or stands alone when there is none, then flattened by oneLine.
    if (options.unexaminedGradesOff && !school->init.ok) {
        const std::string refusal(invigilation::kEngineRefusal);
        return fail(
            err,
            oneLine(school->init.message.empty() ? refusal : school->init.message + "\r" + refusal),
            kFailed);
    }
    common::NonInteractiveDialogs dialogs;
    // Loading fails when avoidLessons meets an exam time with no lesson periods set. The last
    // dialog message then explains why, or a fixed message does when none was recorded.
    const std::optional<invigilation::Tables> tables =
        invigilation::loadStoredTables(school->document, options.avoidLessons, dialogs);
    if (!tables) {
        return fail(err,
                    dialogs.messages().empty()
                        ? "有考试时间没有设置占用的课程节次，无法避开跨年级教师的上课时间。"
                        : oneLine(dialogs.messages().back()),
                    kFailed);
    }
    common::RandomSource random(seed);
    common::SilentProgress progress;
    const invigilation::Arrangement arranged =
        invigilation::arrangeTables(*tables, options, school->engine, random, progress);
    if (!arranged.sheet) {
        return fail(err, oneLine(arranged.refusal), kFailed);
    }
    const invigilation::Sheet& sheet = *arranged.sheet;

    // The sheet is saved into a copy, so school->document stays as it was read.
    document::ConditionDocument saved = school->document;
    invigilation::saveSheet(saved, sheet);
    const document::TzContent content = engine::contentToSave(saved, school->engine);
    const common::FileResult written = document::writeTzFile(*a.option("-o"), content);
    if (!written.ok) {
        return fail(err, written.error, kFailed);
    }

    std::vector<EmptyCell> empty;
    for (const invigilation::SheetCell& cell : sheet.cells) {
        // roomIndex indexes tables->rooms. Only active cells with no invigilators whose room needs
        // at least one are reported.
        const int needed = tables->rooms[static_cast<std::size_t>(cell.roomIndex)].invigilators;
        if (cell.active && cell.invigilators.empty() && needed > 0) {
            empty.push_back({cell.examTime, cell.roomName, needed});
        }
    }
    // counts may be empty; the text output then skips the grid.
    const std::optional<invigilation::ViewGrid> counts = invigilation::countsView(sheet);
    if (a.json()) {
        ordered_json json;
        // The JSON form returns before any text is printed.
        json["seed"] = seed;
        json["examTimes"] = sheet.examCount;
        json["rooms"] = sheet.roomCount;
        json["counts"] = ordered_json::array();
        for (const auto& [name, n] : invigilation::invigilationCounts(sheet)) {
            json["counts"].push_back({{"name", name}, {"count", n}});
        }
        json["empty"] = ordered_json::array();
        for (const EmptyCell& cell : empty) {
            json["empty"].push_back(
                {{"examTime", cell.examTime}, {"room", cell.room}, {"needed", cell.needed}});
        }
        json["written"] = *a.option("-o");
        out << json.dump(2) << "\n";
        return kOk;
    }
    out << "监考表已排设，种子 " << seed << "：" << sheet.examCount << " 个考试时间，"
        << sheet.roomCount << " 个考室，已保存到 " << *a.option("-o") << "\n";
    if (counts) {
        for (int r = 0; r < counts->rowCount(); ++r) {
            std::string line;
            for (int c = 0; c < counts->columnCount(); ++c) {
                line += (c ? "\t" : "") + counts->text(r, c);
            }
            // Trailing tabs from empty right-hand cells are trimmed: "a\tb\t\t" becomes "a\tb".
            while (!line.empty() && line.back() == '\t') {
                line.pop_back();
            }
            out << line << "\n";
        }
    }
    if (empty.empty()) {
        out << "所有考室都已安排监考教师。\n";
    }
    for (const EmptyCell& cell : empty) {
        out << "未排满：" << timeOnOneLine(cell.examTime) << " " << cell.room << "（需要 "
            << cell.needed << " 位监考教师）\n";
    }
    return kOk;
}

} // namespace tabwright::cli
