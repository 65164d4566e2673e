// tabwright-cli free-teachers: the teachers without a lesson at every one of the given times, as
// the window "空课教师查看" lists them, from the same condition store and query.
#include "tabwright/cli/command_support.h"

#include "common/fields.h"
#include "tabwright/views/free_teachers.h"

#include <algorithm>
#include <ostream>
#include <set>

namespace tabwright::cli {

using views::FreePart;

namespace {

struct AtItem {
    std::string text;
    int day = 0;
    FreePart part = FreePart::Morning;
    int from = 0;
    int to = 0;
};

// Digits only: no sign, no blanks.
std::optional<int> digits(const std::string& text) {
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return std::stoi(text);
}

std::optional<FreePart> partNamed(const std::string& name) {
    const std::pair<const char*, FreePart> names[] = {{"early", FreePart::Early},
                                                      {"morning", FreePart::Morning},
                                                      {"afternoon", FreePart::Afternoon},
                                                      {"evening", FreePart::Evening}};
    for (const auto& [text, part] : names) {
        if (name == text) {
            return part;
        }
    }
    return std::nullopt;
}

// "1.morning.3-4": day, part and the periods within the part.
std::optional<AtItem> parseAt(const std::string& text, std::string& error) {
    error = "--at 的每个条件应为 DAY.PART.FROM-TO（如 1.morning.3-4）：" + text;
    const std::vector<std::string> pieces = common::split(text + ".", '.');
    if (pieces.size() != 3) {
        return std::nullopt;
    }
    const std::vector<std::string> range = common::split(pieces[2] + "-", '-');
    if (range.size() != 2) {
        return std::nullopt;
    }
    AtItem item;
    item.text = text;
    for (const auto& [piece, value] :
         {std::pair{&pieces[0], &item.day}, std::pair{&range[0], &item.from},
          std::pair{&range[1], &item.to}}) {
        const std::optional<int> number = digits(*piece);
        if (!number) {
            return std::nullopt;
        }
        *value = *number;
    }
    const std::optional<FreePart> part = partNamed(pieces[1]);
    if (!part) {
        error = "未知的时段 " + pieces[1] + "（可用：early、morning、afternoon、evening）：" + text;
        return std::nullopt;
    }
    item.part = *part;
    if (item.day < 1 || item.day > 7) {
        error = "星期应为 1 到 7：" + text;
        return std::nullopt;
    }
    error.clear();
    return item;
}

std::optional<std::set<int>> parseGrades(const std::string& text, std::string& error) {
    std::set<int> grades;
    for (const std::string& name : nameList(text)) {
        const auto grade = digits(name);
        if (!grade || *grade < 1 || *grade > 12) {
            error = "--grades 应为 1 到 12 的年级，以逗号分隔：" + text;
            return std::nullopt;
        }
        grades.insert(*grade);
    }
    if (grades.empty()) {
        error = "--grades 没有给出年级：" + text;
        return std::nullopt;
    }
    return grades;
}

} // namespace

int freeTeachersCommand(const Arguments& a, std::ostream& out, std::ostream& err) {
    const std::optional<std::string> at = a.option("--at");
    if (a.positional.size() != 1 || !at) {
        return fail(err,
                    std::string("free-teachers 需要一个课表文件和 --at\n") +
                        commandUsage("free-teachers"),
                    kUsage);
    }
    std::string error;
    std::vector<AtItem> items;
    for (const std::string& text : nameList(*at)) {
        const std::optional<AtItem> item = parseAt(text, error);
        if (!item) {
            return fail(err, error, kUsage);
        }
        items.push_back(*item);
    }
    if (items.empty()) {
        return fail(err, "--at 没有给出条件\n" + commandUsage("free-teachers"), kUsage);
    }
    views::GradeFilter filter;
    filter.strict = a.has("--strict");
    if (const auto text = a.option("--grades")) {
        const auto grades = parseGrades(*text, error);
        if (!grades) {
            return fail(err, error, kUsage);
        }
        filter.grades = *grades;
    }

    int code = kOk;
    std::optional<OpenSchool> school =
        openSchool(a.positional[0], a, err, code, std::string(views::kFreeCannotOpen));
    if (!school) {
        return code;
    }
    const engine::Engine& e = school->engine;
    // The window silently leaves out a range it cannot store; here it is refused, so the answer
    // never rests on fewer times than were asked for. The store holds one range per day and part:
    // a second item for the same day and part is refused, not merged.
    views::FreeTeacherState state;
    std::set<std::pair<int, views::FreePart>> seen;
    for (const AtItem& item : items) {
        if (item.day > e.week.daycount) {
            return fail(err, item.text + "：" + std::string(views::kFreeNoSuchDay), kFailed);
        }
        const int periods = views::freePartPeriods(e.week, item.part);
        const std::string caption(views::freePartCaption(item.part));
        if (periods <= 0) {
            return fail(err, item.text + "：该课表没有" + caption + "的课程！", kFailed);
        }
        if (!seen.emplace(item.day, item.part).second) {
            return fail(err,
                        item.text + "：同一天的" + caption +
                            "只能给出一个节次范围（如 1.morning.1-3），请合并后再查询",
                        kUsage);
        }
        if (item.from < 1 || item.to > periods || item.from > item.to) {
            return fail(err,
                        item.text + "：" + caption + "仅有 " + std::to_string(periods) +
                            " 节课，节次应为 1 到 " + std::to_string(periods) + " 且由小到大！",
                        kUsage);
        }
        views::FreeDayEntry entry;
        entry[static_cast<std::size_t>(item.part)] = {true, item.from, item.to};
        views::storeFreeCondition(state, e.week, item.day, entry);
    }
    // The window asks about each class without a grade whether to set it first; here the answer
    // is "no": the query goes on, and such a class adds no grade to its teachers.
    out << views::freeTeacherText(views::freeTeachers(e, state, filter)) << "\n";
    return kOk;
}

} // namespace tabwright::cli
