/*
 * Checks and carries out hand moves of lessons in one class's timetable, using the adjustment
 * switches read once from the document. moveCheck runs a fixed sequence of gates: cell status
 * against the switches, position limits, the half-day restriction, the teacher lock, five
 * placement rules, then unevenness notices. The first refusal ends the sequence, and the notices
 * from an allowed move come back joined by "\r". swap checks the day-part kind and runs moveCheck
 * on every lesson half going to the other cell. exchange then writes both cells and lets merged
 * classes follow through mergedClassMove, collecting every changed cell in a CellUndo. targets
 * scans the week for positions that pass moveCheck in both directions.
 */
#include "tabwright/engine/moves/manual_moves.h"

#include "tabwright/document/sections/values.h"
#include "tabwright/engine/passes/placement_group.h"

#include <cmath>

namespace tabwright::engine {

using common::Position;
using document::ExchangeRecord;
using Switch = document::ExchangeRecord::Switch;

namespace {

// Days 1 to 7 index dayNames at day - 1, so day 3 reads dayNames[2]; any other day comes back as
// its number in text.
std::string dayName(int day) {
    return day >= 1 && day <= 7
               ? std::string(document::values::dayNames[static_cast<std::size_t>(day - 1)])
               : std::to_string(day);
}

// Empty notices are dropped, and "\r" goes only between two notices, so the joined text never has
// a stray separator.
void addNotice(std::string& notices, const std::string& notice) {
    if (!notice.empty()) {
        notices += (notices.empty() ? "" : "\r") + notice;
    }
}

// The day part of a period; exchanges and targets pair only periods of the same kind.
enum class Kind { Early, Regular, Evening, Outside };

// The tests run in this order: early periods 1..earlycount first, then regular, then
// firstEvening..periodcount. Whatever is left is Outside.
Kind kindOf(const weekstructure& week, int period) {
    if (period >= 1 && period <= week.earlycount) {
        return Kind::Early;
    }
    if (week.isRegular(period)) {
        return Kind::Regular;
    }
    if (period >= week.firstEvening() && period <= week.periodcount()) {
        return Kind::Evening;
    }
    return Kind::Outside;
}

} // namespace

// Only the first line of the singleton exchange section is parsed; an empty section gives the
// defaults.
ExchangeRecord adjustmentSwitches(const document::ConditionDocument& document) {
    const std::vector<std::string> lines =
        document.sectionLines(document::singletonSection(document::section::exchange));
    return lines.empty() ? ExchangeRecord::defaults() : ExchangeRecord::parse(lines.front());
}

// Only the kind of a decides the refusal. An early, evening or regular a needs b of the same kind,
// while an Outside a passes against anything.
bool dayPartsCompatible(const weekstructure& week, Position a, Position b, std::string& message) {
    const Kind from = kindOf(week, a.period);
    const Kind to = kindOf(week, b.period);
    if (from == Kind::Early && to != Kind::Early) {
        message = "早自习课程不能与非早自习课程互换！";
        return false;
    }
    if (from == Kind::Evening && to != Kind::Evening) {
        message = "晚自习课程不能与非晚自习课程交换课程互换！";
        return false;
    }
    if (from == Kind::Regular && to != Kind::Regular) {
        message = "上、下午课程不能与非上下午课程交换课程互换！";
        return false;
    }
    return true;
}

// The switches are parsed once here, so later edits to the document take effect only in a new
// ManualMoves.
ManualMoves::ManualMoves(PlacementRules& rules, const document::ConditionDocument& document)
    : m_rules(rules), m_engine(rules.engine()), m_switches(adjustmentSwitches(document)) {}

bool ManualMoves::moveCheck(int c, int l, Position target, std::string& message, Rule* refusedBy) {
    message.clear();
    if (refusedBy) {
        *refusedBy = Rule::None;
    }
    // A negative line index or a missing plan line (the course of an empty cell) has nothing to
    // check: it is allowed with an empty message.
    const classplaninfm* line = m_engine.planLineOf(c, l);
    if (l < 0 || !line) {
        return true;
    }
    // A target outside the table or the week is refused with an empty message.
    const classsheetinfm* cell = m_engine.cell(c, target);
    if (!cell || !m_engine.week.contains(target.day, target.period)) {
        return false;
    }
    const std::string& className = m_engine.classtable[static_cast<std::size_t>(c)].name;
    const std::string where = className + m_engine.week.slotName(target); // "一班星期一上午第3节"
    std::string notices;
    auto refuse = [&message](std::string text) {
        message = std::move(text);
        return false;
    };

    // A fixed cell refuses unless MoveFixed is on; with WarnFixed also on, the move goes ahead
    // with a notice.
    if (cell->status == cellstatus::fixed) {
        if (!m_switches.isOn(Switch::MoveFixed)) {
            return refuse("由于" + where + "预排了‘" + cell->course + "’课程或该课程属关联课!" +
                          "\r" + "若确实要调整，请重新设置‘调课设置’！");
        }
        if (m_switches.isOn(Switch::WarnFixed)) {
            addNotice(notices,
                      "提示：" + where + "预排了‘" + cell->course + "’课程或该课程是关联课！");
        }
    }
    // Blocked cells follow the same pattern, under UseForbidden and WarnForbidden.
    if (cell->status == cellstatus::blocked) {
        if (!m_switches.isOn(Switch::UseForbidden)) {
            return refuse(where + "设置了‘不排’!若确实要在该位置排设课程，" + "\r" +
                          "请重新设置‘课程互换设置’！");
        }
        if (m_switches.isOn(Switch::WarnForbidden)) {
            addNotice(notices, "提示:" + where + "设置了‘不排’！");
        }
    }
    std::string text;
    // Position limits share the UseForbidden switch. Only a refusal here records
    // Rule::PositionLimits.
    if (!m_rules.positionLimits(c, l, target, text)) {
        if (!m_switches.isOn(Switch::UseForbidden)) {
            if (refusedBy) {
                *refusedBy = Rule::PositionLimits;
            }
            return refuse(text);
        }
        if (m_switches.isOn(Switch::WarnForbidden)) {
            // The move is allowed here, so the rule's closing sentence, which says the setting
            // must be cancelled first, is cut from the notice when the text ends with it.
            const std::string closing = "必须取消设置后，才能排在该位置！";
            if (text.size() >= closing.size() &&
                text.compare(text.size() - closing.size(), closing.size(), closing) == 0) {
                text.erase(text.size() - closing.size());
            }
            addNotice(notices, text);
        }
    }
    text.clear();
    // Only AllowBothHalves overrides a morning-or-afternoon-only refusal.
    if (!m_rules.morningOrAfternoonOnly(c, l, target, text) &&
        !m_switches.isOn(Switch::AllowBothHalves)) {
        if (refusedBy) {
            *refusedBy = Rule::MorningOrAfternoonOnly;
        }
        return refuse(text);
    }
    const teacherinfm* teacher =
        line->teacherIndex >= 0
            ? &m_engine.teachertable[static_cast<std::size_t>(line->teacherIndex)]
            : nullptr;
    text.clear();
    // A clash is only ever a notice. It applies to teachers whose ampmSplit is not Indifferent,
    // and only while WarnBothHalves is on.
    if (teacher && teacher->ampmSplit != HalfDayRule::Indifferent &&
        m_switches.isOn(Switch::WarnBothHalves) &&
        m_rules.morningAfternoonClash(c, l, target, text)) {
        addNotice(notices, "提示：" + text);
    }
    // A locked teacher refuses whatever the switches say; the notices gathered so far are
    // discarded with the refusal.
    if (teacher && teacher->locked) {
        return refuse("<" + teacher->name +
                      ">教师的课程已锁定，不能调整该教师课程！若确定要调整该教师课程，请进入该教师"
                      "任课表，取消对这个教师的锁定！");
    }
    using Check = bool (PlacementRules::*)(int, int, Position, std::string&);
    // The five rules run in this order, and the first failure refuses and reports its Rule.
    for (const auto& [check, rule] :
         {std::pair<Check, Rule>{&PlacementRules::teacherConflicts, Rule::TeacherConflicts},
          {&PlacementRules::sameDayGradesAndSubjects, Rule::SameDayGradesAndSubjects},
          {&PlacementRules::noonAdjacency, Rule::NoonAdjacency},
          {&PlacementRules::venueCapacity, Rule::VenueCapacity},
          {&PlacementRules::hourAllocation, Rule::HourAllocation}}) {
        text.clear();
        if (!(m_rules.*check)(c, l, target, text)) {
            // A refusal by sameDayGradesAndSubjects also sets the plan line's candidate flag to
            // false, through const_cast.
            if (check == &PlacementRules::sameDayGradesAndSubjects) {
                const_cast<classplaninfm*>(line)->candidate = false;
            }
            if (refusedBy) {
                *refusedBy = rule;
            }
            return refuse(text);
        }
    }
    const weekstructure& week = m_engine.week;
    // The unevenness notice looks only at regular periods. For example, weekly 5 with daycount 6
    // gives round(5 / 5) + 1 = 2, so more than 2 lessons of the course that day raise it. The
    // daycount > 1 test keeps the divisor above zero.
    if (m_switches.isOn(Switch::WarnUneven) && week.isRegular(target.period)) {
        const double onDay = m_engine.countLessons(c, line->course, target.day, target.day,
                                                   week.firstMorning(), week.lastAfternoon());
        if (week.daycount > 1 &&
            onDay > std::nearbyint(static_cast<double>(line->weekly) / (week.daycount - 1)) + 1) {
            addNotice(notices,
                      className + "：" + line->course + " 课" + dayName(target.day) + "课程偏多！");
        }
        text.clear();
        // Teacher day maxima only add a notice here, whereas mergedClassMove refuses on them.
        if (!m_rules.teacherDayMaxima(c, l, target, text)) {
            addNotice(notices, text);
        }
    }
    // The message carries the notices only when every gate passed.
    message = notices;
    return true;
}

// A line without a sync course, or whose sync course has no plan line, always fits.
bool ManualMoves::syncCourseFits(int c, int l, Position position) {
    const classplaninfm* line = m_engine.planLineOf(c, l);
    if (!line || line->syncCourse.empty()) {
        return true;
    }
    const int sync = m_engine.planLine(c, line->syncCourse);
    const classplaninfm* syncLine = m_engine.planLineOf(c, sync);
    if (!syncLine) {
        return true;
    }
    const weekstructure& week = m_engine.week;
    const int day = position.day;
    const double mine =
        m_engine.countLessons(c, line->course, day, day, week.firstMorning(), week.lastAfternoon());
    const double theirs = m_engine.countLessons(c, syncLine->course, day, day, week.firstMorning(),
                                                week.lastAfternoon());
    // The position fits at once when the synced course already has at least one more regular
    // lesson that day than this course.
    if (theirs >= mine + 1) {
        return true;
    }
    // Otherwise another free regular cell that day, other than the position, must accept the
    // synced line through slotFillingCheck, while the synced course's count that day stays below
    // its linkLength.
    for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
        const classsheetinfm* cell = m_engine.cell(c, {day, q});
        if (q != position.period && cell && !cell->occupied() &&
            theirs < syncLine->linkLength - 1 + 1 &&
            m_rules.slotFillingCheck(c, sync, {day, q}).allowed) {
            return true;
        }
    }
    return false;
}

// The outer record is local, so the merged moves stay in place with no undo kept for the caller.
bool ManualMoves::mergedClassMove(int c, int l, Position position, std::string& message,
                                  std::vector<std::string>& records) {
    CellUndo outer(m_engine);
    return mergedClassMove(c, l, position, message, records, outer);
}

bool ManualMoves::mergedClassMove(int c, int l, Position position, std::string& message,
                                  std::vector<std::string>& records, CellUndo& outer) {
    const classplaninfm* line = m_engine.planLineOf(c, l);
    if (!line) {
        return true;
    }
    // undo covers only this call. On failure it reverts the partner cells and trims records back
    // to their size at entry, so earlier entries by the caller survive.
    CellUndo undo(m_engine);
    const std::size_t recorded = records.size();
    auto fail = [&](std::string text) {
        undo.undo();
        records.resize(recorded);
        message = std::move(text);
        return false;
    };
    for (const std::string& merged : line->mergedClasses) {
        const int other = m_engine.classIndex(merged);
        const int otherLine = m_engine.planLine(other, line->course);
        const classsheetinfm* cell = m_engine.cell(other, position);
        // Classes or lines that cannot be resolved are skipped rather than refused.
        if (otherLine < 0 || !cell) {
            continue;
        }
        if (cell->occupied() && cell->course == line->course) {
            continue; // already taught together there
        }
        if (cell->occupied()) {
            return fail("‘" + merged + ":" + line->course +
                        "’是合班课，调整后该课程不再合班同时上！");
        }
        std::string text;
        // Evaluation stops at the first failing rule, so text holds that rule's message; a failure
        // in syncCourseFits leaves text empty.
        if (!m_rules.venueCapacity(other, otherLine, position, text) ||
            !m_rules.weeklyCount(other, otherLine, position, text) ||
            !m_rules.teacherDayMaxima(other, otherLine, position, text) ||
            !m_rules.morningAfternoonQuota(other, otherLine, position, text) ||
            !syncCourseFits(other, otherLine, position)) {
            return fail(text);
        }
        undo.touch(other, position);
        m_engine.putLine(other, otherLine, position, cellstatus::placed);
        records.push_back(merged + "|" + common::positionText(position) + "|");
    }
    // Only a successful call passes its cells to the caller's record.
    undo.mergeInto(outer);
    return true;
}

SwapResult ManualMoves::swap(int c, Position from, Position to) {
    SwapResult result;
    const classsheetinfm* fromCell = m_engine.cell(c, from);
    const classsheetinfm* toCell = m_engine.cell(c, to);
    if (!fromCell || !toCell || !m_engine.week.contains(from.day, from.period) ||
        !m_engine.week.contains(to.day, to.period)) {
        // Cells out of range give a result with swapped false and no refusal.
        return result;
    }
    const classsheetinfm a = *fromCell;
    const classsheetinfm b = *toCell;
    const int aFirst = a.occupied() ? m_engine.planLine(c, a.course) : -1;
    const int aSecond = a.occupied() ? m_engine.planLine(c, a.secondCourse) : -1;
    const int bFirst = b.occupied() ? m_engine.planLine(c, b.course) : -1;
    const int bSecond = b.occupied() ? m_engine.planLine(c, b.secondCourse) : -1;
    std::string message;
    if (!dayPartsCompatible(m_engine.week, from, to, message)) {
        result.refusal = message;
        return result;
    }
    // The same first line at both positions means the same lesson; two empty cells match too (both
    // -1). Either way the result is unswapped with no refusal.
    if (aFirst == bFirst) {
        return result; // the same lesson: nothing to do
    }
    // Each lesson half is checked against the cell it will land in, and empty halves (-1) are
    // skipped. The first refusal stops the loop before anything is written.
    const std::pair<int, Position> checks[] = {
        {aFirst, to}, {bFirst, from}, {aSecond, to}, {bSecond, from}};
    for (const auto& [line, target] : checks) {
        if (line < 0) {
            continue;
        }
        if (!moveCheck(c, line, target, message)) {
            result.refusal = message;
            return result;
        }
        if (!message.empty()) {
            result.notices += (result.notices.empty() ? "" : "\r") + message;
        }
    }
    // This record is local and is dropped on return. The merged-class warning is surfaced only
    // while WarnCombined is on.
    CellUndo record(m_engine);
    const std::string warning = exchange(c, from, to, false, record, result.records);
    if (m_switches.isOn(document::ExchangeRecord::Switch::WarnCombined)) {
        result.warning = warning;
    }
    result.swapped = true;
    return result;
}

std::string ManualMoves::exchange(int c, Position from, Position to, bool keepStatus,
                                  CellUndo& record, std::vector<std::string>& records) {
    const classsheetinfm* fromCell = m_engine.cell(c, from);
    const classsheetinfm* toCell = m_engine.cell(c, to);
    if (!fromCell || !toCell) {
        return {};
    }
    // Both cells are copied before writing, because put overwrites them.
    const classsheetinfm a = *fromCell;
    const classsheetinfm b = *toCell;
    auto lineOf = [&](const std::string& course) {
        return course.empty() ? -1 : m_engine.planLine(c, course);
    };
    const int aFirst = a.occupied() ? lineOf(a.course) : -1;
    const int aSecond = a.occupied() ? lineOf(a.secondCourse) : -1;
    const int bFirst = b.occupied() ? lineOf(b.course) : -1;
    const int bSecond = b.occupied() ? lineOf(b.secondCourse) : -1;
    const weekstructure& week = m_engine.week;
    std::string warning;
    // A merged class that fails to follow does not stop the exchange. Its moves are already
    // undone, and only the last failure text survives as the warning.
    auto follow = [&](int line, Position at) {
        // A lesson put into the holding area is not taught there: the merged classes stay.
        if (line < 0 || !week.contains(at.day, at.period)) {
            return;
        }
        CellUndo moved(m_engine);
        std::string text;
        if (!mergedClassMove(c, line, at, text, records, moved)) {
            warning = text;
        }
        moved.mergeInto(record);
    };
    // The first line goes in through putLine. The second half's course, teacher and venue are then
    // copied from its plan line, and that line's merged classes follow at once.
    auto put = [&](int first, int second, cellstatus status, Position at) {
        record.touch(c, at);
        m_engine.putLine(c, first, at, keepStatus ? status : cellstatus::placed);
        if (second >= 0) {
            const classplaninfm* line = m_engine.planLineOf(c, second);
            classsheetinfm* cell = m_engine.cell(c, at);
            cell->secondCourse = line->course;
            cell->secondTeacher = line->teacher;
            cell->secondVenue = line->venue;
            follow(second, at);
        }
    };
    // a's lessons go to "to" and b's to "from"; the first lines' merged classes follow only after
    // both cells are written.
    put(aFirst, aSecond, a.status, to);
    put(bFirst, bSecond, b.status, from);
    follow(aFirst, to);
    follow(bFirst, from);
    return warning;
}

std::vector<std::string> ManualMoves::targets(const std::string& className, Position selected,
                                              common::UserDialogs& dialogs) {
    std::vector<std::string> positions;
    const int c = m_engine.classIndex(className);
    classsheetinfm* cell = m_engine.cell(c, selected);
    const weekstructure& week = m_engine.week;
    if (!cell || !week.contains(selected.day, selected.period)) {
        return positions;
    }
    // A second half whose line has no hasHalf is offered for clearing. Only Yes clears it; No and
    // Cancel leave it, and the scan goes on.
    if (!cell->secondCourse.empty()) {
        const classplaninfm* second =
            m_engine.planLineOf(c, m_engine.planLine(c, cell->secondCourse));
        if (second && !second->hasHalf) {
            const common::Answer answer = dialogs.ask(
                cell->secondCourse +
                    "　课程没有半节课？但却排在了半节课的位置上，是否清除这个位置上的课程。",
                common::Buttons::YesNoCancel, common::MessageKind::Warning);
            if (answer == common::Answer::Yes) {
                cell->secondCourse.clear();
                cell->secondTeacher.clear();
                cell->secondVenue.clear();
            }
        }
    }
    const int line = m_engine.planLine(c, cell->course);
    const Kind kind = kindOf(week, selected.period);
    // Every period of the selected kind except the selected one is tried. The target must accept
    // the selected lesson, and an occupied target's own lesson must accept the selected position.
    // Only first courses are checked here, whereas swap also checks second halves.
    for (int d = 1; d <= week.daycount; ++d) {
        for (int p = 1; p <= week.periodcount(); ++p) {
            const Position target{d, p};
            if (target == selected || kindOf(week, p) != kind) {
                continue;
            }
            std::string text;
            if (!moveCheck(c, line, target, text)) {
                continue;
            }
            const classsheetinfm* there = m_engine.cell(c, target);
            const int back = there->occupied() ? m_engine.planLine(c, there->course) : -1;
            if (back >= 0 && !moveCheck(c, back, selected, text)) {
                continue;
            }
            positions.push_back(common::positionText(target));
        }
    }
    return positions;
}

} // namespace tabwright::engine
