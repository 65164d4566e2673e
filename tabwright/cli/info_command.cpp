/*
 * Two commands that open a school file through openSchool, which writes its own error and sets the
 * exit code. info summarises the school: the week, the counts, weekly lessons, condition sections,
 * stored timetable cells per class and the messages from initialisation, printed as text or JSON.
 * resave writes the opened school to a second path, taking the content from contentToSave. Each
 * command returns kOk only when every step succeeds, and a failed write returns kFailed.
 */
#include "tabwright/cli/command_support.h"

#include "common/non_interactive_dialogs.h"
#include "tabwright/cli/school_summary.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/school_file.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <sstream>

namespace tabwright::cli {

using nlohmann::ordered_json;
using namespace tabwright::document;

namespace {

// Uses a stream's default formatting, so a whole value carries no decimals: 30.0 prints "30" and
// 30.5 prints "30.5".
std::string decimalText(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// week becomes JSON null when the summary has none. timetable_cells is always an object, empty
// when no class has stored cells, keyed by class name.
ordered_json summaryJson(const SchoolSummary& s) {
    ordered_json json;
    if (s.week) {
        json["week"] = {{"days", s.week->daycount},
                        {"early", s.week->earlycount},
                        {"morning", s.week->morningcount},
                        {"afternoon", s.week->afternooncount},
                        {"evening", s.week->eveningcount}};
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

// Text form. The week line is left out when there is no week, and only the regular lesson count
// goes through decimalText.
void printSummary(const SchoolSummary& s, std::ostream& out) {
    if (s.week) {
        const Week& w = *s.week;
        out << "每周 " << w.daycount << " 天，每天早自习 " << w.earlycount << " 节、上午 "
            << w.morningcount << " 节、下午 " << w.afternooncount << " 节、晚自习 "
            << w.eveningcount << " 节\n";
    }
    out << "课程 " << s.courses << "，班级 " << s.classes << "，教师 " << s.teachers << "，场地 "
        << s.venues << "，教研组 " << s.teachingGroups << "，教学计划 " << s.planLines << " 行\n";
    out << "每周课时：上下午 " << decimalText(s.regularLessons) << " 节，早自习 " << s.earlyLessons
        << " 节，晚自习 " << s.eveningLessons << " 节\n";
    out << "条件段：";
    // A separator is written before every item but the first, so the list has no leading or
    // trailing mark.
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

} // namespace

int infoCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 1) {
        return fail(err, std::string("info 需要一个课表文件\n") + kUsageText, kUsage);
    }
    int code = kOk;
    const std::optional<OpenSchool> school = openSchool(a.positional[0], a, err, code);
    if (!school) {
        return code;
    }
    // The messages from initialisation at open time replace whatever summarize put in messages.
    SchoolSummary summary = summarize(school->document, school->content.timetableLines);
    summary.messages = school->init.messages;
    if (a.json()) {
        out << summaryJson(summary).dump(2) << "\n";
    } else {
        out << a.positional[0] << "\n";
        printSummary(summary, out);
    }
    return kOk;
}

// Reads the first positional and writes the second. The JSON form reports the written path and the
// number of condition lines saved.
int resaveCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    if (a.positional.size() != 2) {
        return fail(err, std::string("resave 需要输入和输出两个课表文件\n") + kUsageText, kUsage);
    }
    int code = kOk;
    std::optional<OpenSchool> school = openSchool(a.positional[0], a, err, code);
    if (!school) {
        return code;
    }
    const TzContent content = engine::contentToSave(school->document, school->engine);
    const common::FileResult written = writeTzFile(a.positional[1], content);
    if (!written.ok) {
        return fail(err, written.error, kFailed);
    }
    if (a.json()) {
        out << ordered_json{{"written", a.positional[1]},
                            {"condition_lines", content.conditionLines.size()}}
                   .dump(2)
            << "\n";
    } else {
        out << "已保存到 " << a.positional[1] << "\n";
    }
    return kOk;
}

} // namespace tabwright::cli
