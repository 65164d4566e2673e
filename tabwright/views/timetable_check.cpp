/*
 * Runs one of the timetable checks: it asks the user for a period or threshold where the item
 * needs one, calls the matching anomaly report over the engine, and splits the report into a list
 * of objects and per-object detail lines. run must come first; text, objectAt, popupCaption and
 * target read only what its last successful run left. Row 0 of the list is the overall entry
 * covering every object, and rows from 1 are the objects the report named. The checkItems table
 * supplies each item's wording, its nothing-found text and the view an object opens.
 */
#include "tabwright/views/timetable_check.h"

#include "common/fields.h"
#include "tabwright/engine/reports/anomaly_reports.h"

#include <algorithm>

namespace tabwright::views {

namespace {

using engine::DayPart;

// The indent that starts the headings of the three unplaced and unevenness items and of the
// relaxed-wishes group.
const std::string kBlanks = "      ";

constexpr std::string_view kBegin = "@begin@";
constexpr std::string_view kEnd = "@end@";

bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A line of a report may hold "\r" where the text breaks; the text box shows a line break.
std::string shown(const std::string& line) {
    // "a\rb\r" becomes "a\nb": each break is kept, trailing breaks are dropped.
    std::string text = line;
    std::replace(text.begin(), text.end(), '\r', '\n');
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

// For week 5|1|4|3|1, the afternoon part has count 3 and firstRow 1 + 4 = 5.
struct PeriodPart {
    const char* word;
    int count;
    int firstRow; // the grid row before the part's first period
};

// Yields a part only for the four period items; run calls it only for those, so its dereference
// there always has a value.
std::optional<PeriodPart> periodPartOf(CheckItem item, const document::Week& w) {
    switch (item) {
    case CheckItem::EarlyPeriod:
        return PeriodPart{"早自习", w.earlycount, 0};
    case CheckItem::MorningPeriod:
        return PeriodPart{"上午", w.morningcount, w.earlycount};
    case CheckItem::AfternoonPeriod:
        return PeriodPart{"下午", w.afternooncount, w.earlycount + w.morningcount};
    case CheckItem::EveningPeriod:
        return PeriodPart{"晚自习", w.eveningcount,
                          w.earlycount + w.morningcount + w.afternooncount};
    default:
        return std::nullopt;
    }
}

constexpr const char* kNotANumber = "输入错误！请输入阿拉伯数字！";

// A count as the fields and input boxes take it: Arabic digits only, spaces around them allowed.
// Nothing for any other text ("abc", "3节", "-1", "") or a number too large to hold.
std::optional<int> countOf(std::string_view text) {
    // Checking every character for a digit before converting rejects signs, suffixes and inner
    // spaces that a number parser might accept.
    const std::string trimmed = common::trim(text);
    if (trimmed.empty() ||
        !std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return common::strictInteger(trimmed);
}

// An input box's answer; nothing when it was cancelled or is no number (which is said).
std::optional<int> askNumber(common::UserDialogs& dialogs, const char* title, const char* prompt,
                             const char* initial) {
    // A cancelled box returns quietly; only an answer that is not a count raises the warning.
    const std::optional<std::string> answer = dialogs.inputText({title, prompt, false, 0, initial});
    if (!answer) {
        return std::nullopt;
    }
    const std::optional<int> number = countOf(*answer);
    if (!number) {
        dialogs.message(common::MessageKind::Warning, kNotANumber);
    }
    return number;
}

} // namespace

// Entries must stay in CheckItem's order, because checkItemInfo indexes this vector by the enum's
// value. nothingFound heads the overall text when nothing was found, and opens picks the view an
// object's row leads to.
const std::vector<CheckItemInfo>& checkItems() {
    static const std::vector<CheckItemInfo> items = {
        {CheckItem::ClassUnplaced, "全校各班未排课检查", "", false, "", "", "全校所有课程已排完！",
         ViewMode::Class},
        {CheckItem::TeacherUnplaced, "教师未排完课程检查", "", false, "", "",
         "全校所有教师的课程已排完！", ViewMode::Teacher},
        {CheckItem::Uneven, "教师任课不均匀检查", "", false, "", "", "所有教师的课程安排较均匀！",
         ViewMode::Teacher},
        {CheckItem::Progress, "教师各班进度一致性检查", "", false, "", "仅检查设置了进度一致的课程",
         "所有教师的进度均一致！", ViewMode::Teacher},
        {CheckItem::EarlyPeriod, "教师早自习第", "节次任课过多检查", true, "1", "",
         "所有教师在该位置课时数均正常！", ViewMode::Teacher},
        {CheckItem::MorningPeriod, "教师上午第", "节次任课过多检查", true, "1", "",
         "所有教师在该位置课时数均正常！", ViewMode::Teacher},
        {CheckItem::AfternoonPeriod, "教师下午第", "节次任课过多检查", true, "1", "",
         "所有教师在该位置课时数均正常！", ViewMode::Teacher},
        {CheckItem::EveningPeriod, "教师晚自习第", "节次任课过多检查", true, "1", "",
         "所有教师在该位置课时数均正常！", ViewMode::Teacher},
        {CheckItem::MorningLoad, "上午任课超过", "节的教师检查", true, "4", "",
         "所有教师在上午的任课数，均没有超过检测数！", ViewMode::Teacher},
        {CheckItem::AfternoonLoad, "下午任课超过", "节的教师检查", true, "3", "",
         "所有教师在下午的任课数，均没有超过检测数！", ViewMode::Teacher},
        {CheckItem::Noon, "教师上午末节、下午首节连排检查", "", false, "", "",
         "所有教师均没有上午末节、下午首节连排的情况！", ViewMode::Teacher},
        {CheckItem::TeacherAvoid, "教师尽量不排的位置安排了课程检查", "", false, "", "",
         "所有教师在其相应 尽量不排 的位置均无课程！", ViewMode::Teacher},
        {CheckItem::VenueAvoid, "场地尽量不排的位置安排了课程检查", "", false, "", "",
         "所有场地在其相应 尽量不排 的位置均无课程！", ViewMode::Venue},
    };
    return items;
}

const CheckItemInfo& checkItemInfo(CheckItem item) {
    return checkItems()[static_cast<std::size_t>(item)];
}

// Items for a part of the day the week lacks are disabled; the morning period item is always
// enabled.
bool checkItemEnabled(CheckItem item, const document::Week& week) {
    switch (item) {
    case CheckItem::EarlyPeriod:
        return week.earlycount > 0;
    case CheckItem::AfternoonPeriod:
        return week.afternooncount > 0;
    case CheckItem::EveningPeriod:
        return week.eveningcount > 0;
    default:
        return true;
    }
}

void TimetableCheck::clear() {
    m_ran = false;
    m_list.clear();
    m_groups.clear();
}

// Returns false when an input box is cancelled or an entry is refused. The check is then left
// cleared, since clear runs first, though m_item already names the new item.
bool TimetableCheck::run(const engine::Engine& engine, CheckItem item, const std::string& fieldText,
                         common::UserDialogs& dialogs) {
    clear();
    m_item = item;
    engine::ReportResult result;
    switch (item) {
    case CheckItem::ClassUnplaced:
        engine::classUnplacedReport(engine, result);
        break;
    case CheckItem::TeacherUnplaced:
        engine::teacherUnplacedReport(engine, result);
        break;
    case CheckItem::Uneven: {
        // The threshold is how many periods above a teacher's average count as uneven, proposed as
        // 2.
        const std::optional<int> x = askNumber(dialogs, "请输入阿拉伯数字",
                                               "比相应教师平均课时大多少节，为不均匀分布？", "2");
        if (!x) {
            return false;
        }
        engine::unevenLoadReport(engine, *x, result);
        break;
    }
    case CheckItem::Progress:
        engine::sameProgressReport(engine, result);
        break;
    case CheckItem::EarlyPeriod:
    case CheckItem::MorningPeriod:
    case CheckItem::AfternoonPeriod:
    case CheckItem::EveningPeriod: {
        const PeriodPart part = *periodPartOf(item, engine.week);
        // A period of 0 or an empty field is refused like one beyond the part; letters are no
        // period at all.
        const std::optional<int> n =
            common::trim(fieldText).empty() ? std::optional<int>(0) : countOf(fieldText);
        if (!n) {
            dialogs.message(common::MessageKind::Warning, kNotANumber);
            return false;
        }
        // With 4 morning periods, entering 5 or 0 is refused with a warning naming 4 periods.
        if (*n < 1 || *n > part.count) {
            dialogs.message(common::MessageKind::Warning, std::string("输入错误！") + part.word +
                                                              "仅有 " + std::to_string(part.count) +
                                                              " 节课！");
            return false;
        }
        const std::optional<int> x =
            askNumber(dialogs, "教师在该位置，上多少节课属于过多？", "请输入课时数：", "3");
        if (!x) {
            return false;
        }
        // The report takes a grid row. Afternoon period 2 in the fixture-style week is row 5 + 2 −
        // 1 = 6.
        engine::periodOverloadReport(engine, part.firstRow + *n - 1, *x, result);
        break;
    }
    case CheckItem::MorningLoad:
    case CheckItem::AfternoonLoad: {
        // Unlike the period items, an empty field here is not a number, and the count has no upper
        // bound.
        const std::optional<int> n = countOf(fieldText);
        if (!n) {
            dialogs.message(common::MessageKind::Warning, kNotANumber);
            return false;
        }
        engine::dayPartLoadReport(
            engine, item == CheckItem::MorningLoad ? DayPart::Morning : DayPart::Afternoon, *n,
            result);
        break;
    }
    case CheckItem::Noon:
        engine::noonAdjacencyReport(engine, result);
        break;
    case CheckItem::TeacherAvoid:
        engine::teacherAvoidReport(engine, result);
        break;
    case CheckItem::VenueAvoid:
        engine::venueAvoidReport(engine, result);
        break;
    }
    m_ran = true;
    // Row 0 is always the overall entry; empty report names are skipped, so rows from 1 are named
    // objects.
    m_list.push_back("整体情况");
    for (const std::string& name : result.names) {
        if (!name.empty()) {
            m_list.push_back(name);
        }
    }
    // A line ending in @begin@ opens a group named by the rest of the line, and the matching
    // name@end@ line is dropped. Other lines join the latest group, even after its end marker, and
    // lines before any group are dropped.
    for (const std::string& line : result.details) {
        if (endsWith(line, kBegin)) {
            m_groups.emplace_back(line.substr(0, line.size() - kBegin.size()),
                                  std::vector<std::string>{});
        } else if (!m_groups.empty() && line == m_groups.back().first + std::string(kEnd)) {
            continue;
        } else if (!m_groups.empty()) {
            m_groups.back().second.push_back(line);
        }
    }
    return true;
}

// Returns the first group with that name, or null when the report gave the object no details.
const std::vector<std::string>* TimetableCheck::linesOf(const std::string& name) const {
    for (const auto& [group, lines] : m_groups) {
        if (group == name) {
            return &lines;
        }
    }
    return nullptr;
}

// alone is true when one object's row is shown and false inside the overall text; the
// relaxed-wishes group gets the same heading under every item.
std::string TimetableCheck::heading(const std::string& name, bool alone) const {
    if (name == engine::kRelaxedWishesTitle) {
        return kBlanks + name + "：";
    }
    switch (m_item) {
    case CheckItem::ClassUnplaced:
        return kBlanks + "<" + name + ">班未排课程：";
    case CheckItem::TeacherUnplaced:
        return kBlanks + "<" + name + ">教师未排课程：";
    case CheckItem::Uneven:
        return kBlanks + "<" + name + ">教师课程不均匀情况：";
    case CheckItem::Progress:
        return "<" + name + (alone ? ">教师进度不一致情况：" : ">教师任课进度不一致情况：");
    case CheckItem::EarlyPeriod:
    case CheckItem::MorningPeriod:
    case CheckItem::AfternoonPeriod:
    case CheckItem::EveningPeriod:
        return "<" + name + ">：";
    case CheckItem::MorningLoad:
        return "<" + name + ">教师上午任课数：";
    case CheckItem::AfternoonLoad:
        return "<" + name + ">教师下午任课数：";
    case CheckItem::Noon:
        return "<" + name + (alone ? ">教师连排情况：" : ">连排情况：");
    case CheckItem::TeacherAvoid:
        return "<" + name + ">教师，其 尽量不排 的位置安排了如下课程：";
    case CheckItem::VenueAvoid:
        return "<" + name + ">场地，其 尽量不排 的位置安排了如下课程：";
    }
    return name;
}

std::string TimetableCheck::text(int row) const {
    // Nothing is shown before a successful run or for a row outside the list.
    if (!m_ran || row < 0 || static_cast<std::size_t>(row) >= m_list.size()) {
        return {};
    }
    const auto objectText = [&](const std::string& name, bool alone) {
        std::string text = heading(name, alone) + "\n";
        if (const auto* lines = linesOf(name)) {
            for (const std::string& line : *lines) {
                text += shown(line) + "\n";
            }
        }
        return text;
    };
    if (row > 0) {
        return objectText(m_list[static_cast<std::size_t>(row)], true);
    }
    // The wishes the last run relaxed are no finding of their own: without another object the
    // text says nothing was found, and shows them after it.
    const bool onlyRelaxed =
        std::all_of(m_list.begin() + 1, m_list.end(),
                    [](const std::string& n) { return n == engine::kRelaxedWishesTitle; });
    std::string text = onlyRelaxed ? checkItemInfo(m_item).nothingFound + "\n" : std::string();
    for (std::size_t i = 1; i < m_list.size(); ++i) {
        text += objectText(m_list[i], false);
    }
    return text;
}

const std::string* TimetableCheck::objectAt(int row) const {
    if (!hasObjects() || row < 0 || static_cast<std::size_t>(row) >= m_list.size()) {
        return nullptr;
    }
    // Row 0 leads to the first object, row 1. The relaxed-wishes group is no object, so it gets no
    // caption and no target.
    const std::string& name = m_list[static_cast<std::size_t>(std::max(row, 1))];
    return name == engine::kRelaxedWishesTitle ? nullptr : &name;
}

// An empty caption means the row offers no popup.
std::string TimetableCheck::popupCaption(int row) const {
    const std::string* name = objectAt(row);
    if (!name) {
        return {};
    }
    switch (checkItemInfo(m_item).opens) {
    case ViewMode::Class:
        return "进入<" + *name + ">班调整完未排课程";
    case ViewMode::Venue:
        return "查看<" + *name + ">场地使用情况表";
    case ViewMode::Teacher:
        break;
    }
    return "查看<" + *name + ">教师课程表";
}

// The view to open and the object's name, or nothing for rows objectAt refuses.
std::optional<std::pair<ViewMode, std::string>> TimetableCheck::target(int row) const {
    const std::string* name = objectAt(row);
    if (!name) {
        return std::nullopt;
    }
    return std::make_pair(checkItemInfo(m_item).opens, *name);
}

} // namespace tabwright::views
