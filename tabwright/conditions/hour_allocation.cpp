/*
 * Edits the per-day period allocation of an hour-allocation group. The group list comes from the
 * group section, and a selected group's classes come from its line there. One row is built per
 * distinct course of the first class's plan and filled from the group's stored allocation section.
 * Menu items change amount and half-day cells and set the unsaved flag. confirm writes the rows
 * back as allocation records and marks the session modified, and selecting another group or
 * closing offers to save first. chooseClasses and deleteGroup change the document at once.
 * openHourAllocation needs the engine initialised to know the day count.
 */
#include "tabwright/conditions/hour_allocation.h"

#include "common/fields.h"
#include "common/user_dialogs.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/name_check.h"
#include "tabwright/document/sections/hour_allocation_records.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/shell/session.h"

#include <algorithm>
#include <utility>

namespace tabwright::conditions {

namespace {

using document::HourAllocationRecord;
using document::HourGroupRecord;

document::Marker groupSection() { return document::singletonSection(document::section::hourGroup); }

// Each group's allocation lives in its own section, named by the prefix and the group name.
document::Marker allocationSection(std::string_view group) {
    return document::entitySection(document::prefix::hourAllocation, group);
}

// The periods a cell reads, or nothing when it reads below 0 (empty, "自动").
std::optional<double> periodsOf(const std::string& cell) {
    const double periods = common::firstdecimal(cell);
    if (periods < 0) {
        return std::nullopt;
    }
    return periods;
}

// Deletes the group's lines of "keshifenpeizhu"; only lines inside the section are looked at, so
// an equal line elsewhere in the document stays.
void removeGroupLines(document::ConditionDocument& doc, const std::string& group) {
    const std::optional<document::LineRange> range = doc.sectionRange(groupSection());
    if (!range) {
        return;
    }
    const std::vector<std::string>& lines = std::as_const(doc).lines();
    // Walks backwards so deleting a line does not shift the lines still to be visited; the lines
    // at range->first and range->last themselves are never examined.
    for (int i = range->last - 1; i > range->first; --i) {
        if (HourGroupRecord::parse(lines[static_cast<std::size_t>(i)]).name() == group) {
            doc.deleteRange(i, i);
        }
    }
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

const std::vector<HourMenuItem>& hourCellMenu(HourCell cell) {
    // Built once. The captions take entry i to stand for i/2 periods: index 3 reads "该天安排 1.5  节"
    // and index 4 "该天安排 2    节". The automatic value is appended as the last item.
    static const std::vector<HourMenuItem> amounts = [] {
        std::vector<HourMenuItem> items;
        const auto& values = document::values::hourAmount().values;
        for (std::size_t halves = 0; halves < values.size(); ++halves) {
            const std::string whole = std::to_string(halves / 2);
            items.push_back(
                {halves % 2 ? "该天安排 " + whole + ".5  节" : "该天安排 " + whole + "    节",
                 values[halves]});
        }
        items.push_back(
            {std::string(document::values::automatic), std::string(document::values::automatic)});
        return items;
    }();
    static const std::vector<HourMenuItem> halfDays = [] {
        const auto& values = document::values::hourHalfDay().values;
        // Only the first three half-day values are offered; the first two get the "安排在 " prefix
        // and the third is shown bare.
        return std::vector<HourMenuItem>{
            {"安排在 " + values[0], values[0]},
            {"安排在 " + values[1], values[1]},
            {values[2], values[2]},
        };
    }();
    return cell == HourCell::Amount ? amounts : halfDays;
}

std::string hourTotalText(double periods) { return common::decimalText(periods) + " 节"; }

HourAllocation::HourAllocation(shell::Session& session, int dayCount)
    : m_session(&session), m_dayCount(std::max(dayCount, 0)) {
    for (const std::string& line : session.document().sectionLines(groupSection())) {
        const std::string name = HourGroupRecord::parse(line).name();
        // Blank names and repeated group lines are skipped, so groups keep the order of their
        // first appearance.
        if (!name.empty() && !contains(m_groups, name)) {
            m_groups.push_back(name);
        }
    }
}

bool HourAllocation::addGroup(std::string_view typed) {
    const std::string name = common::trim(typed);
    // Empty or already listed names are refused without a message.
    if (name.empty() || contains(m_groups, name)) {
        return false;
    }
    if (const std::optional<std::string> refusal = document::nameRefusal(name, "课时分配组名称")) {
        m_session->dialogs().message(common::MessageKind::Warning, *refusal);
        return false;
    }
    // The group is only listed here; the document learns of it when chooseClasses writes its line.
    m_groups.push_back(name);
    return true;
}

std::optional<std::string> HourAllocation::groupLine(const std::string& group) const {
    for (const std::string& line : m_session->document().sectionLines(groupSection())) {
        if (HourGroupRecord::parse(line).name() == group) {
            return line;
        }
    }
    return std::nullopt;
}

void HourAllocation::offerToSave() {
    // Offers only when there are unsaved edits and a group is selected. The flag is cleared either
    // way, so answering No drops the edits.
    if (!m_changed || m_group.empty()) {
        return;
    }
    const common::Answer answer = m_session->dialogs().ask(
        "是否保存对课时组<" + m_group + ">的修改？", common::Buttons::YesNo);
    if (answer == common::Answer::Yes) {
        confirm();
    }
    m_changed = false;
}

bool HourAllocation::selectGroup(const std::string& group) {
    if (!contains(m_groups, group)) {
        return false;
    }
    // The offer must come before switching, because rebuildRows replaces the current rows.
    offerToSave();
    m_group = group;
    const std::optional<std::string> line = groupLine(group);
    // A group without a line in the section has no classes, and therefore no rows.
    m_classes = line ? HourGroupRecord::parse(*line).classes() : std::vector<std::string>{};
    // Nothing is kept, so every cell comes from the stored allocation.
    rebuildRows({});
    m_changed = false;
    return true;
}

HourAllocationRow HourAllocation::emptyRow(std::string course) const {
    const auto days = static_cast<std::size_t>(m_dayCount);
    return {std::move(course), std::vector<std::string>(days), std::vector<std::string>(days)};
}

void HourAllocation::rebuildRows(const std::vector<HourAllocationRow>& kept) {
    m_rows.clear();
    const document::ConditionDocument& doc = m_session->document();
    // Courses come from the first chosen class's plan only: distinct, non-empty, in plan order.
    if (!m_classes.empty()) {
        for (const std::string& line : doc.sectionLines(
                 document::entitySection(document::prefix::classPlan, m_classes.front()))) {
            std::string course = document::PlanRecord::parse(line).course();
            const bool listed = std::any_of(m_rows.begin(), m_rows.end(),
                                            [&](const auto& row) { return row.course == course; });
            if (!course.empty() && !listed) {
                m_rows.push_back(emptyRow(std::move(course)));
            }
        }
    }
    // Rows whose course was shown before keep their edited cells and are skipped when the stored
    // allocation is read. chooseClasses relies on this so that unsaved edits survive a change of
    // classes for courses still present.
    std::vector<bool> fromKept(m_rows.size(), false);
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const auto old = std::find_if(kept.begin(), kept.end(), [&](const HourAllocationRow& row) {
            return row.course == m_rows[r].course;
        });
        if (old != kept.end()) {
            m_rows[r] = *old;
            fromKept[r] = true;
        }
    }
    // The stored allocation, read as the engine reads it: items outside the week or without
    // periods are left out.
    for (const std::string& line : doc.sectionLines(allocationSection(m_group))) {
        const HourAllocationRecord record = HourAllocationRecord::parse(line);
        const auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const auto& candidate) {
            return candidate.course == record.course();
        });
        // A stored line for a course that has no row is ignored.
        if (row == m_rows.end() || fromKept[static_cast<std::size_t>(row - m_rows.begin())]) {
            continue;
        }
        for (const HourAllocationRecord::Item& item : record.items()) {
            if (item.amount < 0 || item.day < 1 || item.day > m_dayCount) {
                continue;
            }
            const auto d = static_cast<std::size_t>(item.day - 1);
            // When two items name the same day, the later one wins.
            row->amounts[d] = HourAllocationRecord::amountText(item.amount);
            // The stored half-day enum value is used as an index into the half-day values.
            row->halfDays[d] =
                document::values::hourHalfDay().values[static_cast<std::size_t>(item.halfDay)];
        }
    }
}

bool HourAllocation::chooseClasses() {
    common::UserDialogs& dialogs = m_session->dialogs();
    if (m_group.empty()) {
        dialogs.message(common::MessageKind::Warning, "请选择要添加班级的课时组!");
        return false;
    }
    common::ChoiceRequest request;
    request.title = "请选择课时组 " + m_group + " 的班级：";
    request.multiple = true;
    for (const std::string& line : m_session->document().sectionLines(
             document::singletonSection(document::section::className))) {
        // The class names are field 1 of each line of the class-name section.
        request.items.push_back(document::FieldRecord::parse(line).text(1));
    }
    std::vector<std::string> chosen = dialogs.choose(request);
    // An empty choice leaves the document and the rows unchanged.
    if (chosen.empty()) {
        return false;
    }
    m_session->setModified(true);
    document::ConditionDocument& doc = m_session->document();
    // The group's line is replaced by deleting every old line for it and appending a fresh one.
    removeGroupLines(doc, m_group);
    doc.addLineToListSection(groupSection(), HourGroupRecord::make(m_group, chosen).format());
    m_classes = std::move(chosen);
    // A copy is needed because rebuildRows clears m_rows before it reads the kept rows.
    const std::vector<HourAllocationRow> shown = m_rows;
    rebuildRows(shown);
    return true;
}

bool HourAllocation::applyMenuItem(int row, int day, HourCell cell, int index) {
    const std::vector<HourMenuItem>& menu = hourCellMenu(cell);
    // Out-of-range rows, days or menu indices change nothing and return false; days are 1-based.
    if (row < 0 || row >= rowCount() || day < 1 || day > m_dayCount || index < 0 ||
        index >= static_cast<int>(menu.size())) {
        return false;
    }
    HourAllocationRow& target = m_rows[static_cast<std::size_t>(row)];
    std::vector<std::string>& cells = cell == HourCell::Amount ? target.amounts : target.halfDays;
    cells[static_cast<std::size_t>(day - 1)] = menu[static_cast<std::size_t>(index)].value;
    m_changed = true;
    return true;
}

const std::string& HourAllocation::cell(int row, int day, HourCell cell) const {
    // Out-of-range requests get a static empty string, so a reference can always be returned.
    static const std::string none;
    if (row < 0 || row >= rowCount() || day < 1 || day > m_dayCount) {
        return none;
    }
    const HourAllocationRow& target = m_rows[static_cast<std::size_t>(row)];
    return (cell == HourCell::Amount ? target.amounts
                                     : target.halfDays)[static_cast<std::size_t>(day - 1)];
}

double HourAllocation::rowTotal(int row) const {
    double sum = 0;
    for (int day = 1; day <= m_dayCount; ++day) {
        // Empty and "自动" cells count as 0, so cells "2", "自动" and "1.5" give 3.5.
        sum += periodsOf(cell(row, day, HourCell::Amount)).value_or(0);
    }
    return sum;
}

double HourAllocation::dayTotal(int day) const {
    double sum = 0;
    for (int row = 0; row < rowCount(); ++row) {
        sum += periodsOf(cell(row, day, HourCell::Amount)).value_or(0);
    }
    return sum;
}

double HourAllocation::total() const {
    double sum = 0;
    for (int row = 0; row < rowCount(); ++row) {
        sum += rowTotal(row);
    }
    return sum;
}

std::vector<std::string> HourAllocation::sectionLines() const {
    std::vector<std::string> lines;
    const auto& halfDays = document::values::hourHalfDay();
    for (const HourAllocationRow& row : m_rows) {
        std::vector<HourAllocationRecord::Item> items;
        for (int day = 1; day <= m_dayCount; ++day) {
            const auto d = static_cast<std::size_t>(day - 1);
            // Only cells that read a number become items; a row without any writes no line, so its
            // course drops out of the section.
            if (const std::optional<double> periods = periodsOf(row.amounts[d])) {
                items.push_back({day, *periods,
                                 static_cast<HourAllocationRecord::HalfDay>(
                                     halfDays.indexOf(row.halfDays[d]))});
            }
        }
        if (!items.empty()) {
            lines.push_back(HourAllocationRecord::make(row.course, items).format());
        }
    }
    return lines;
}

bool HourAllocation::confirm() {
    if (m_group.empty()) {
        return false;
    }
    m_session->setModified(true);
    // The whole section is rewritten from all the rows, not only the edited ones.
    m_session->document().replaceSection(allocationSection(m_group), sectionLines());
    m_changed = false;
    return true;
}

bool HourAllocation::deleteGroup() {
    common::UserDialogs& dialogs = m_session->dialogs();
    if (m_group.empty()) {
        dialogs.message(common::MessageKind::Warning, "请选择要删除的课时组!");
        return false;
    }
    // Any answer but Yes keeps the group.
    if (dialogs.ask("确实要删除当前课时组？", common::Buttons::YesNo) != common::Answer::Yes) {
        return false;
    }
    m_session->setModified(true);
    document::ConditionDocument& doc = m_session->document();
    // Removes both the allocation section and the group line, then drops the group from the list
    // and clears the selection and rows.
    doc.removeSection(allocationSection(m_group));
    removeGroupLines(doc, m_group);
    std::erase(m_groups, m_group);
    m_group.clear();
    m_classes.clear();
    m_rows.clear();
    m_changed = false;
    return true;
}

void HourAllocation::close() { offerToSave(); }

std::optional<HourAllocation> openHourAllocation(shell::Session& session) {
    const engine::InitResult init = session.initialiseEngine();
    // The day count comes from the initialised engine's week; when the engine gives no message, a
    // fixed one is shown instead.
    if (!init.ok) {
        session.dialogs().message(common::MessageKind::Error,
                                  init.message.empty() ? std::string(kHourAllocationUnavailable)
                                                       : init.message);
        return std::nullopt;
    }
    return HourAllocation(session, session.engine().week.daycount);
}

} // namespace tabwright::conditions
