#pragma once

// The window "设置班级课时分配情况表": hour-allocation groups ("keshifenpeizhu"), each with its
// classes, and per group a grid of the first class's plan courses by teaching day, where each
// day has a periods cell and a half-day cell chosen from menus. "确认该组课时分配" writes the
// grid as the group's "keshifenpei@" section in the layout the engine's initialisation reads.

#include "tabwright/document/condition_document.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {
class Session;
}

namespace tabwright::conditions {

inline constexpr std::string_view kHourAllocationCaption = "设置班级课时分配情况表";
inline constexpr std::string_view kHourAllocationNote = "注：非主科最好不要设置时间分配";
// Said when the conditions do not initialise and initialisation gives no reason of its own (a
// damaged teaching plan section).
inline constexpr std::string_view kHourAllocationUnavailable =
    "排课条件不完整，无法设置班级课时分配情况表。";

// The two cells a day has in a course row.
enum class HourCell { Amount, HalfDay };

// One item of a cell menu: its caption and the text the cell takes.
struct HourMenuItem {
    std::string caption;
    std::string value;
};

// "该天安排 0    节" .. "该天安排 4    节" in half steps and "自动" for a periods cell; "安排在
// 上午", "安排在 下午" and "自动" for a half-day cell.
const std::vector<HourMenuItem>& hourCellMenu(HourCell cell);

// One course row of the grid: per teaching day (index 0 = day 1) the two cells' texts.
struct HourAllocationRow {
    std::string course;
    std::vector<std::string> amounts;
    std::vector<std::string> halfDays;

    friend bool operator==(const HourAllocationRow&, const HourAllocationRow&) = default;
};

// A sum of periods cells as shown in "总计" and "合计": the number then " 节".
std::string hourTotalText(double periods);

class HourAllocation {
public:
    // The groups of the session's "keshifenpeizhu" section, none selected; dayCount teaching days.
    HourAllocation(shell::Session& session, int dayCount);

    int dayCount() const { return m_dayCount; }
    const std::vector<std::string>& groups() const { return m_groups; }
    // The selected group; empty when none is.
    const std::string& group() const { return m_group; }
    const std::vector<std::string>& classes() const { return m_classes; }
    const std::vector<HourAllocationRow>& rows() const { return m_rows; }
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    // Set by a menu choice in the grid; cleared when the grid is confirmed or another group shown.
    bool changed() const { return m_changed; }

    // "添加": the trimmed name joins the group list unless it is empty or listed already; a name
    // the document cannot hold is refused with its message. True when it was added.
    bool addGroup(std::string_view name);

    // Shows the group: first the save question for the group shown when the grid changed, then
    // its classes, the rows of its first class's plan and the cells from its "keshifenpei@"
    // section. False when the group is not listed.
    bool selectGroup(const std::string& group);

    // "添加该组对应的班级": the class chooser; the chosen classes become the group's line in
    // "keshifenpeizhu" and the rows follow the first of them (cells of courses still shown are
    // kept, new courses are filled from the group's section). False when no group is selected or
    // nothing was chosen.
    bool chooseClasses();

    // Sets the periods (HourCell::Amount) or half-day cell of a course row's day (1-based) to the
    // value of the cell menu's item at index and sets the changed flag. False when out of range.
    bool applyMenuItem(int row, int day, HourCell cell, int index);
    const std::string& cell(int row, int day, HourCell cell) const;

    // The sum of the row's periods cells that read 0 or more, over its days / of one day over the
    // rows / of all.
    double rowTotal(int row) const;
    double dayTotal(int day) const;
    double total() const;

    // The "keshifenpei@" lines of the grid: one per course with a periods cell reading 0 or
    // more, listing those days in order.
    std::vector<std::string> sectionLines() const;

    // "确认该组课时分配": replaces the group's "keshifenpei@" section with sectionLines (no section
    // when there are none) and clears the changed flag. False when no group is selected.
    bool confirm();

    // "删除该课时分配组": asks, then deletes the group's section and its line in "keshifenpeizhu";
    // without a selected group says to choose one. True when the group was deleted.
    bool deleteGroup();

    // Closing: when the grid changed, asks whether to save it and confirms on Yes.
    void close();

private:
    // Asks the save question when the grid changed and confirms on Yes.
    void offerToSave();
    // The rows of the first class's plan; cells of courses in kept, the others from the group's
    // section.
    void rebuildRows(const std::vector<HourAllocationRow>& kept);
    HourAllocationRow emptyRow(std::string course) const;
    std::optional<std::string> groupLine(const std::string& group) const;

    shell::Session* m_session;
    int m_dayCount;
    std::vector<std::string> m_groups;
    std::string m_group;
    std::vector<std::string> m_classes;
    std::vector<HourAllocationRow> m_rows;
    bool m_changed = false;
};

// Opening the window: the engine is initialised from the session's conditions first; when that
// fails, its failure message (or kHourAllocationUnavailable when it gives none) is shown through
// the session's dialogs as an error and nothing is opened.
std::optional<HourAllocation> openHourAllocation(shell::Session& session);

} // namespace tabwright::conditions
