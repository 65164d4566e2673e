#pragma once

// "课表检查": the thirteen check items over the anomaly reports, the parameters they collect (a
// field in the item, an input box at the start), the list of objects found, the texts shown for
// the whole result and for one object, and the view the popup opens.

#include "common/user_dialogs.h"
#include "tabwright/document/week.h"
#include "tabwright/engine/engine.h"
#include "tabwright/views/view_lines.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tabwright::views {

// In the window's order, top to bottom.
enum class CheckItem {
    ClassUnplaced,   // "全校各班未排课检查"
    TeacherUnplaced, // "教师未排完课程检查"
    Uneven,          // "教师任课不均匀检查"
    Progress,        // "教师各班进度一致性检查"
    EarlyPeriod,     // "教师早自习第" n "节次任课过多检查"
    MorningPeriod,   // "教师上午第" n "节次任课过多检查"
    AfternoonPeriod, // "教师下午第" n "节次任课过多检查"
    EveningPeriod,   // "教师晚自习第" n "节次任课过多检查"
    MorningLoad,     // "上午任课超过" n "节的教师检查"
    AfternoonLoad,   // "下午任课超过" n "节的教师检查"
    Noon,            // "教师上午末节、下午首节连排检查"
    TeacherAvoid,    // "教师尽量不排的位置安排了课程检查"
    VenueAvoid,      // "场地尽量不排的位置安排了课程检查"
};

struct CheckItemInfo {
    CheckItem item;
    std::string caption;      // the caption, or its part before the field
    std::string captionAfter; // the part after the field (items with a field)
    bool hasField = false;
    std::string fieldDefault; // the field's text when the window opens
    std::string hint;         // shown beside the item, may be empty
    std::string nothingFound; // the text when the check finds nothing
    ViewMode opens = ViewMode::Teacher;
};

// The thirteen items in the window's order.
const std::vector<CheckItemInfo>& checkItems();
const CheckItemInfo& checkItemInfo(CheckItem item);
// Whether the week lets the item be chosen: the early, afternoon and evening period items need
// periods in their part of the day.
bool checkItemEnabled(CheckItem item, const document::Week& week);

// One run of a check and what the window shows of it.
class TimetableCheck {
public:
    // Runs the item over the engine. fieldText is the item's field (period or lesson count);
    // the uneven and period items ask their threshold through dialogs. Fields and answers take
    // Arabic digits only. False, with nothing run, when the period is outside its part of the day
    // or a field or an answer is no number (the input error shown), or an input box was
    // cancelled.
    bool run(const engine::Engine& engine, CheckItem item, const std::string& fieldText,
             common::UserDialogs& dialogs);
    void clear();

    CheckItem item() const { return m_item; }
    // The result list: "整体情况", then every object name found, in result order.
    const std::vector<std::string>& listItems() const { return m_list; }
    bool hasObjects() const { return m_list.size() > 1; }
    // What the text box shows for a list row: row 0 the whole result (or the nothing-found text),
    // another row that object's heading and its first group of lines. Lines end with "\n".
    std::string text(int row) const;
    std::string overallText() const { return text(0); }
    // The popup's caption and the view it opens, for a list row (row 0: the first object);
    // empty and nothing when there is no object to open.
    std::string popupCaption(int row) const;
    std::optional<std::pair<ViewMode, std::string>> target(int row) const;

private:
    const std::string* objectAt(int row) const;
    std::string heading(const std::string& name, bool alone) const;
    const std::vector<std::string>* linesOf(const std::string& name) const;

    CheckItem m_item = CheckItem::ClassUnplaced;
    bool m_ran = false;
    std::vector<std::string> m_list;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_groups;
};

} // namespace tabwright::views
