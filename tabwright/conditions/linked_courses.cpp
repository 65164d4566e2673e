/*
 * Keeps the linked-group window in step with the condition document. reload reads the group names,
 * and select reads the chosen group's member lines into LinkedMemberRecord rows. Each command
 * builds a changed copy of those rows and hands it to write, which replaces the member section,
 * sets the session's modified flag and only then adopts the copy as m_rows. Course choices go
 * through chooseCourseOf, which fills course, teacher and venue from the class's plan, and then
 * through finishCourses, which sets one period count for the group and may stop on a teacher
 * clash. A command that is refused or cancelled leaves both the document and m_rows unchanged.
 */
#include "tabwright/conditions/linked_courses.h"

#include "common/fields.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/name_check.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/shell/session.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tabwright::conditions {

namespace {

using document::LinkedMemberRecord;
using document::PlanRecord;
using Members = std::vector<LinkedMemberRecord>;

// Start value of the minimum taken in finishCourses. A group where no member has a plan line with
// a non-negative weekly count gets this many periods.
constexpr int kMostPeriods = 30;

// Warnings shared by several commands. needGroup and needMember show the first two; setPeriods and
// setDoubles show the third when the typed text is not a count.
const char* const kNoGroup = "您没有选择关联组，请相应的关联组！";
const char* const kNoMember = "您没有当前关联组的关联班级！";
const char* const kBadNumber = "输入了非法数字，没有设置成功！";

document::Marker nameSection() {
    return document::singletonSection(document::section::linkedGroup);
}

document::Marker memberSection(std::string_view group) {
    return document::entitySection(document::prefix::linkedPlan, group);
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Class names are field 1 of the class section's lines. Lines with an empty name field are left
// out, so the chooser never offers a blank item.
std::vector<std::string> classNames(const document::ConditionDocument& document) {
    std::vector<std::string> names;
    for (const std::string& line :
         document.sectionLines(document::singletonSection(document::section::className))) {
        std::string name = common::field(line, '|', 1);
        if (!name.empty()) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

// Only lines that parse to a course count. An empty or missing plan section gives an empty plan,
// which chooseCourseOf reports through planned as a class without a plan.
std::vector<PlanRecord> planOf(const document::ConditionDocument& document,
                               std::string_view className) {
    std::vector<PlanRecord> plan;
    for (const std::string& line :
         document.sectionLines(document::entitySection(document::prefix::classPlan, className))) {
        PlanRecord record = PlanRecord::parse(line);
        if (!record.course().empty()) {
            plan.push_back(std::move(record));
        }
    }
    return plan;
}

// The member's plan line: the first line of its class's plan with its course.
std::optional<PlanRecord> planLineOf(const document::ConditionDocument& document,
                                     const LinkedMemberRecord& member) {
    // A member without a course yet has no plan line, so finishCourses and setPeriods leave it out
    // of their period checks.
    if (member.course().empty()) {
        return std::nullopt;
    }
    for (PlanRecord& record : planOf(document, member.className())) {
        if (record.course() == member.course()) {
            return std::move(record);
        }
    }
    return std::nullopt;
}

// The whole text is a count written in Arabic digits (spaces around it allowed).
std::optional<int> digits(std::string_view text) {
    // Only digits are accepted after trimming: "-1", "+2", "1.5" and "" give nothing, while " 12 "
    // gives 12. The digit test runs first, so common::strictInteger only ever sees plain digit
    // strings.
    const std::string trimmed = common::trim(text);
    if (trimmed.empty() ||
        !std::all_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return common::strictInteger(trimmed);
}

// Every number prompt starts with "1" filled in. Nothing comes back when the user cancels, and the
// callers then end the command without a message.
std::optional<std::string> askNumber(common::UserDialogs& dialogs, std::string prompt) {
    common::TextRequest request;
    request.title = "请输入阿拉伯数字";
    request.prompt = std::move(prompt);
    request.initial = "1";
    return dialogs.inputText(request);
}

} // namespace

const std::array<std::string_view, kLinkedColumns>& linkedColumnTitles() {
    static const std::array<std::string_view, kLinkedColumns> titles{
        "班级名称", "课程名称", "该组课程节次", "任课教师", "教学场地", "连课设置"};
    return titles;
}

std::string_view linkedCoursesHelpText() {
    return "所谓关联课，是指：要求在同一时间进行的2个或以上班级的课程（可以是相同或不同的任课教师"
           "）！\r这些要求在同一时间进行的课程，我们设置为一个组，即是关联组（关联组的名称可任取！"
           "）\r在设置时，请先添加关联组，再为关联组选择班级及课程，特别注意：除非是合班课，否则，"
           "\r请确保，在同一时间行课的教师，在时间上不产生冲突！\r注：利用这一功能也可实现选修课的"
           "排设！！";
}

LinkedCourses::LinkedCourses(shell::Session& session) : m_session(session) { reload(); }

// Names are taken in file order, with duplicates and empty lines dropped. select(m_selected) then
// re-reads the selected group's members, or clears the selection when its name is gone.
void LinkedCourses::reload() {
    m_groups.clear();
    for (const std::string& name : m_session.document().sectionLines(nameSection())) {
        if (!name.empty() && !contains(m_groups, name)) {
            m_groups.push_back(name);
        }
    }
    select(m_selected);
}

void LinkedCourses::select(const std::string& group) {
    // The rows are cleared before the check, so an unknown or empty name leaves both the selection
    // and the grid empty.
    m_rows.clear();
    if (group.empty() || !contains(m_groups, group)) {
        m_selected.clear();
        return;
    }
    m_selected = group;
    for (const std::string& line : m_session.document().sectionLines(memberSection(group))) {
        m_rows.push_back(LinkedMemberRecord::parse(line));
    }
}

const std::string& LinkedCourses::cell(int row, int column) const {
    // Grid column 0 is field 1 of the member line. at() throws for a row outside the grid instead
    // of reading past it.
    return m_rows.at(static_cast<std::size_t>(row)).text(column + 1);
}

bool LinkedCourses::addGroup(const std::string& name) {
    // An empty name and a name already listed are both refused without a message; only a name the
    // document check rejects gets a warning.
    if (name.empty()) {
        return false;
    }
    if (const auto refusal = document::nameRefusal(name, "关联组名称")) {
        m_session.dialogs().message(common::MessageKind::Warning, *refusal);
        return false;
    }
    if (contains(m_groups, name)) {
        return false;
    }
    m_session.document().addLineToListSection(nameSection(), name);
    m_session.setModified(true);
    // reload puts the new name in the list and keeps the current selection and its rows.
    reload();
    return true;
}

bool LinkedCourses::needGroup() {
    if (m_selected.empty()) {
        m_session.dialogs().message(common::MessageKind::Warning, kNoGroup);
        return false;
    }
    return true;
}

bool LinkedCourses::needMember(int row) {
    if (row < 0 || row >= rowCount()) {
        m_session.dialogs().message(common::MessageKind::Warning, kNoMember);
        return false;
    }
    return true;
}

// The lines are written before m_rows takes the new rows, and every caller passes a copy it built
// from m_rows. An early return in a caller therefore leaves m_rows matching the document.
void LinkedCourses::write(Members rows) {
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const LinkedMemberRecord& row : rows) {
        lines.push_back(row.format());
    }
    m_session.document().replaceSection(memberSection(m_selected), lines);
    m_session.setModified(true);
    m_rows = std::move(rows);
}

bool LinkedCourses::deleteGroup() {
    if (!needGroup()) {
        return false;
    }
    document::ConditionDocument& document = m_session.document();
    // Only the name section's lines: a line of the same text elsewhere is someone else's.
    if (const auto range = document.sectionRange(nameSection())) {
        // Visits only the lines strictly between range->first and range->last, going backwards so
        // that deleting a line does not shift the indices still to be visited. Every line in that
        // span equal to the group name is removed.
        for (int i = range->last - 1; i > range->first; --i) {
            if (std::as_const(document).lines()[static_cast<std::size_t>(i)] == m_selected) {
                document.deleteRange(i, i);
            }
        }
    }
    document.removeSection(memberSection(m_selected));
    m_session.setModified(true);
    // The selection is cleared before reload, so reload's select call selects nothing instead of
    // re-reading a deleted group.
    m_selected.clear();
    reload();
    return true;
}

bool LinkedCourses::chooseClasses() {
    if (!needGroup()) {
        return false;
    }
    common::ChoiceRequest request;
    request.title = "请选择<" + m_selected + ">关联组的所属班级";
    request.items = classNames(m_session.document());
    request.multiple = true;
    const std::vector<std::string> chosen = m_session.dialogs().choose(request);
    // An empty choice means the user cancelled. A single class is refused with a warning because a
    // group needs at least two members.
    if (chosen.empty()) {
        return false;
    }
    if (chosen.size() < 2) {
        m_session.dialogs().message(common::MessageKind::Warning,
                                    "您关联组班级个数小于2，无需设置关联组！");
        return false;
    }
    // The new members replace all earlier ones, so courses, periods and double lessons chosen
    // before are dropped. Each row starts from newRow with only its class set.
    Members rows;
    for (const std::string& name : chosen) {
        rows.push_back(LinkedMemberRecord::newRow(name));
    }
    write(std::move(rows));
    return true;
}

bool LinkedCourses::chooseCourseOf(Members& rows, int row, bool& planned) {
    // Works on the caller's copy, so nothing is written until finishCourses accepts all rows.
    // planned tells the caller whether a false result meant a class without a plan, which is
    // skipped, or a cancelled or unmatched choice, which ends the command.
    LinkedMemberRecord& member = rows[static_cast<std::size_t>(row)];
    const std::vector<PlanRecord> plan = planOf(m_session.document(), member.className());
    planned = !plan.empty();
    if (!planned) {
        return false;
    }
    common::ChoiceRequest request;
    request.title = "请选择当前关联组<" + m_selected + ":" + member.className() + ">的关联课程";
    for (const PlanRecord& record : plan) {
        request.items.push_back(record.course());
    }
    const std::vector<std::string> chosen = m_session.dialogs().choose(request);
    if (chosen.empty()) {
        return false;
    }
    // The chosen course is looked up by name. When a plan has two lines for one course, the first
    // supplies the teacher and the venue.
    const auto line = std::find_if(plan.begin(), plan.end(), [&](const PlanRecord& record) {
        return record.course() == chosen.front();
    });
    if (line == plan.end()) {
        return false;
    }
    member.set(LinkedMemberRecord::Course, line->course());
    member.set(LinkedMemberRecord::Teacher, line->teacher());
    member.set(LinkedMemberRecord::Venue, line->venue());
    return true;
}

bool LinkedCourses::finishCourses(Members rows) {
    const document::ConditionDocument& document = m_session.document();
    std::vector<std::optional<PlanRecord>> lines;
    // Every member gets the smallest weekly count among the members' plan lines. For example, plan
    // lines reading "4节" and "3节" give 3 for all rows; a negative firstnumber result does not
    // lower the value.
    int periods = kMostPeriods;
    for (const LinkedMemberRecord& row : rows) {
        lines.push_back(planLineOf(document, row));
        if (lines.back()) {
            const int weekly = common::firstnumber(lines.back()->text(PlanRecord::Weekly));
            if (weekly >= 0) {
                periods = std::min(periods, weekly);
            }
        }
    }
    for (LinkedMemberRecord& row : rows) {
        row.set(LinkedMemberRecord::Periods, std::to_string(periods));
    }

    // One teacher in two rows that are not one combined lesson teaches both at the same time.
    auto combined = [&](std::size_t i, std::size_t j) {
        return (lines[i] && contains(lines[i]->combinedClasses(), rows[j].className())) ||
               (lines[j] && contains(lines[j]->combinedClasses(), rows[i].className()));
    };
    bool conflict = false;
    // Both loops stop at the first clashing pair, so the question is asked only once however many
    // pairs clash.
    for (std::size_t i = 0; i < rows.size() && !conflict; ++i) {
        for (std::size_t j = i + 1; j < rows.size() && !conflict; ++j) {
            conflict = !rows[i].teacher().empty() && rows[i].teacher() == rows[j].teacher() &&
                       !combined(i, j);
        }
    }
    if (conflict &&
        m_session.dialogs().ask(
            "您选择的关联组课程内出现了同一个教师，且这个教师任教的这些班\r级课程，在教学计划中并"
            "不是合班课，将产生冲突！是否继续？\r按 Yes 继续并允许冲突，按 No 取消当前操作！",
            common::Buttons::YesNo) != common::Answer::Yes) {
        return false;
    }
    write(std::move(rows));
    return true;
}

bool LinkedCourses::chooseCoursesByClass() {
    if (!needGroup()) {
        return false;
    }
    if (m_rows.empty()) {
        m_session.dialogs().message(common::MessageKind::Warning, kNoMember);
        return false;
    }
    Members rows = m_rows;
    bool anyChosen = false;
    // Classes without a plan are skipped silently. The first chooser the user cancels ends the
    // whole command with nothing written.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        bool planned = false;
        if (chooseCourseOf(rows, r, planned)) {
            anyChosen = true;
        } else if (planned) {
            return false; // a cancelled chooser ends the command
        }
    }
    // When no member got a course, for example because no member class has a plan, nothing is
    // written and the result is false.
    return anyChosen && finishCourses(std::move(rows));
}

bool LinkedCourses::chooseCourse(int row) {
    if (!needGroup() || !needMember(row)) {
        return false;
    }
    Members rows = m_rows;
    bool planned = false;
    // Any false result of chooseCourseOf, a class without a plan included, returns false with no
    // message.
    return chooseCourseOf(rows, row, planned) && finishCourses(std::move(rows));
}

bool LinkedCourses::addClass() {
    if (!needGroup()) {
        return false;
    }
    common::ChoiceRequest request;
    request.title = "请选择要增加到<" + m_selected + ">关联组的班级名称";
    request.items = classNames(m_session.document());
    const std::vector<std::string> chosen = m_session.dialogs().choose(request);
    if (chosen.empty()) {
        return false;
    }
    const std::string& name = chosen.front();
    // A class may be a member only once; the check runs against the rows already written.
    if (std::any_of(m_rows.begin(), m_rows.end(),
                    [&](const LinkedMemberRecord& row) { return row.className() == name; })) {
        m_session.dialogs().message(common::MessageKind::Warning,
                                    "当前关联组已有＜" + name + "＞班级，不能再增加");
        return false;
    }
    LinkedMemberRecord added = LinkedMemberRecord::newRow(name);
    // When the group has no members yet, the new row keeps newRow's periods and double lessons.
    if (!m_rows.empty()) {
        // Every member line carries the group's periods and double lessons.
        added.set(LinkedMemberRecord::Periods, m_rows.front().text(LinkedMemberRecord::Periods));
        added.set(LinkedMemberRecord::Doubles, m_rows.front().text(LinkedMemberRecord::Doubles));
    }
    Members rows = m_rows;
    rows.push_back(std::move(added));
    write(std::move(rows));
    return true;
}

bool LinkedCourses::removeClass(int row) {
    if (!needGroup() || !needMember(row)) {
        return false;
    }
    Members rows = m_rows;
    // needMember has already checked row, so the erase stays inside the vector.
    rows.erase(rows.begin() + row);
    write(std::move(rows));
    return true;
}

bool LinkedCourses::setPeriods() {
    if (!needGroup()) {
        return false;
    }
    if (m_rows.empty()) {
        m_session.dialogs().message(common::MessageKind::Warning, kNoMember);
        return false;
    }
    common::UserDialogs& dialogs = m_session.dialogs();
    const std::optional<std::string> text = askNumber(dialogs, "请输入课程节次：");
    if (!text) {
        return false;
    }
    const std::optional<int> periods = digits(*text);
    if (!periods) {
        dialogs.message(common::MessageKind::Warning, kBadNumber);
        return false;
    }
    // Every member that has a plan line is checked before anything is written. One member whose
    // plan weekly count is below the input refuses the whole command; for example, 5 against a
    // plan line reading "4节" is refused.
    for (const LinkedMemberRecord& row : m_rows) {
        const std::optional<PlanRecord> line = planLineOf(m_session.document(), row);
        if (!line) {
            continue;
        }
        const int weekly = common::firstnumber(line->text(PlanRecord::Weekly));
        if (weekly >= 0 && *periods > weekly) {
            dialogs.message(common::MessageKind::Warning,
                            "<" + row.className() + "：" + row.course() +
                                ">在教学计划中，周课时为：" + std::to_string(weekly) +
                                " 节，您输入的节次大于了\r" + "该组的最大节次，设置未能成功！");
            return false;
        }
    }
    Members rows = m_rows;
    for (LinkedMemberRecord& row : rows) {
        row.set(LinkedMemberRecord::Periods, std::to_string(*periods));
    }
    write(std::move(rows));
    return true;
}

bool LinkedCourses::setDoubles() {
    if (!needGroup()) {
        return false;
    }
    if (m_rows.empty()) {
        m_session.dialogs().message(common::MessageKind::Warning, kNoMember);
        return false;
    }
    common::UserDialogs& dialogs = m_session.dialogs();
    // The engine reads the group's periods from the first member line.
    const int periods = m_rows.front().periods();
    // Length 1 is written as the double-lesson text meaning "not consecutive". It is used without
    // asking when the group has fewer than two periods.
    int length = 1;
    if (periods < 2) {
        dialogs.message(common::MessageKind::Warning,
                        "该组课程节次少于2节，将自动被设置为：不连排！");
    } else {
        const std::optional<std::string> text = askNumber(dialogs, "连排节数(1表示不连排)：");
        if (!text) {
            return false;
        }
        const std::optional<int> chosen = digits(*text);
        // The length must lie between 1 and the group's periods. With 4 periods, for example, 0
        // and 5 are both refused.
        if (!chosen || *chosen < 1 || *chosen > periods) {
            dialogs.message(common::MessageKind::Warning, kBadNumber);
            return false;
        }
        length = *chosen;
    }
    Members rows = m_rows;
    for (LinkedMemberRecord& row : rows) {
        row.set(LinkedMemberRecord::Doubles, LinkedMemberRecord::doublesText(length));
    }
    write(std::move(rows));
    return true;
}

void LinkedCourses::showHelp() {
    m_session.dialogs().message(common::MessageKind::Information,
                                std::string(linkedCoursesHelpText()));
}

} // namespace tabwright::conditions
