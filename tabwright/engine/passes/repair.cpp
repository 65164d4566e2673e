/*
 * Repairs and completes a timetable by chains of lesson exchanges. displace asks chain to put a
 * lesson into a cell. When the teacher-centred check refuses, chain clears the conflicting lesson
 * of another class, places the new lesson, and moves the cleared lesson to an exchange candidate,
 * while the candidate's own lesson, or an empty cell, moves into the freed cell. Both moves are
 * chains themselves. Each step works in its own CellUndo, which is merged into the caller's record
 * on success and undone on failure. m_tabu and m_displacements are reset by every displace call
 * and bound the search. reschedule, completeLines and the completion methods choose the cells and
 * lines to try, based on the counts from missingOf.
 */
#include "tabwright/engine/passes/repair.h"

#include "tabwright/engine/passes/linked_groups.h"
#include "tabwright/engine/passes/shuffle.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tabwright::engine {

using common::Position;

// The engine is taken from the rules, so the checks and the changes act on the same timetable.
Repair::Repair(PlacementRules& rules, SlotFilling& slots, ManualMoves& moves,
               common::RandomSource& random, common::UserDialogs& dialogs)
    : m_rules(rules), m_slots(slots), m_moves(moves), m_engine(rules.engine()), m_random(random),
      m_dialogs(dialogs) {}

// Every top-level request starts with an empty tabu list and a zero displacement count. On success
// the changes move into outer when one is given, so the caller can still undo them as part of a
// larger step. On failure they are undone here and the timetable is left as it was.
bool Repair::displace(int c, int l, Position p, ChainFlags flags, cellstatus status,
                      CellUndo* outer) {
    m_tabu.clear();
    m_displacements = 0;
    CellUndo moves(m_engine);
    if (chain(c, l, p, flags, status, moves)) {
        if (outer) {
            moves.mergeInto(*outer);
        }
        return true;
    }
    moves.undo();
    return false;
}

// A negative line moves an empty cell: the target is cleared and the chain succeeds at once. This
// is how an empty exchange candidate travels into the freed cell.
bool Repair::chain(int c, int l, Position p, ChainFlags flags, cellstatus status, CellUndo& moves) {
    if (l < 0) {
        if (m_engine.cell(c, p)) {
            moves.touch(c, p);
            m_engine.clearCell(c, p);
        }
        return true;
    }
    // A merged lesson is never placed without its partner classes.
    const classplaninfm* placed = m_engine.planLineOf(c, l);
    if (!placed || !placed->mergedClasses.empty()) {
        return false;
    }
    // A lesson of a block course goes only beside its block of the day, whether the cell is
    // free or has to be freed first.
    if (!m_rules.keepsBlock(c, l, p)) {
        return false;
    }
    // Even when the check allows the lesson, putLesson can still fail if the cell is occupied and
    // cannot take a second half.
    const Verdict verdict = m_rules.teacherCentredCheck(c, l, p);
    if (verdict.allowed) {
        return putLesson(m_engine, moves, c, l, p, status);
    }
    // movableConflict takes no arguments, so it is read straight after teacherCentredCheck and
    // before any other rule call.
    const MovableConflict conflict = m_rules.movableConflict();
    // The count covers every nested chain of the current displace call. Once it passes the limit,
    // each further conflict fails.
    if (!conflict.found || ++m_displacements > kMaxDisplacements) {
        return false;
    }
    const int x = conflict.classIndex;
    const int y = conflict.lineIndex;
    // Each class and position pair is cleared at most once per displace call, which keeps the
    // recursion from cycling back into a cell it has already freed.
    const auto tabu = std::pair{x, p};
    if (std::find(m_tabu.begin(), m_tabu.end(), tabu) != m_tabu.end()) {
        return false;
    }
    const classsheetinfm* blocking = m_engine.cell(x, p);
    const classplaninfm* lineY = m_engine.planLineOf(x, y);
    // The blocking lesson may move only when its status permits it under the flags, the cell is
    // not split and the lesson is not merged.
    if (!blocking || !lineY || (blocking->status == cellstatus::fixed && !flags.moveFixed) ||
        (blocking->status == cellstatus::blocked && !flags.useBlocked) || blocking->isSplit() ||
        !lineY->mergedClasses.empty()) {
        return false;
    }
    m_tabu.push_back(tabu);
    // Saved before clearing, so the displaced lesson keeps its original status wherever it lands.
    const cellstatus statusY = blocking->status;
    // A separate record lets a failed exchange undo the clearing and the placement without
    // touching the caller's moves.
    CellUndo step(m_engine);
    step.touch(x, p);
    m_engine.clearCell(x, p);
    if (!putLesson(m_engine, step, c, l, p, status)) {
        step.undo();
        return false;
    }
    const bool warnFixed = m_moves.switches().isOn(document::ExchangeRecord::Switch::WarnFixed);
    const std::string& className = m_engine.classtable[static_cast<std::size_t>(x)].name;
    // For each candidate, in the order given, the candidate cell is cleared. The displaced lesson
    // Y is then chained into it, and the candidate's lesson, or an empty cell when its line is -1,
    // is chained into p. Both chains share the attempt record, so a failure undoes both.
    for (const ExchangeCandidate& candidate : exchangeCandidates(x, y, p, flags)) {
        CellUndo attempt(m_engine);
        const classsheetinfm* there = m_engine.cell(x, candidate.position);
        const cellstatus statusM = there->status;
        const std::string courseM = there->course;
        attempt.touch(x, candidate.position);
        m_engine.clearCell(x, candidate.position);
        if (chain(x, y, candidate.position, flags, statusY, attempt) &&
            chain(x, candidate.lineIndex, p, flags, statusM, attempt)) {
            // The warnings are sent only after the whole exchange has succeeded, so attempts that
            // fail produce no messages.
            if (warnFixed && statusY == cellstatus::fixed) {
                m_dialogs.message(common::MessageKind::Information,
                                  "提示：" + className + m_engine.week.slotName(p) + ":" +
                                      lineY->course + " 为预排课，将调动！");
            }
            if (warnFixed && statusM == cellstatus::fixed && candidate.lineIndex >= 0) {
                m_dialogs.message(common::MessageKind::Information,
                                  "提示：" + className +
                                      m_engine.week.slotName(candidate.position) + courseM +
                                      " 为预排课，将调动！");
            }
            // step is merged before attempt, so for a cell that both touched, the older state
            // recorded in step is the one kept.
            step.mergeInto(moves);
            attempt.mergeInto(moves);
            return true;
        }
        attempt.undo();
    }
    step.undo();
    return false;
}

// The scope is made of class x's cells in p's day part. It is limited to p's day unless that part
// has a single period, in which case every day is searched. Cells are excluded when they cannot
// move under the flags, are split, or hold a lesson that shares a teacher with Y, has a locked
// teacher, or is merged. The candidates are then ordered and kept free of duplicates, so the first
// place a cell is added fixes its rank.
std::vector<ExchangeCandidate> Repair::exchangeCandidates(int x, int y, Position p,
                                                          ChainFlags flags) const {
    std::vector<ExchangeCandidate> result;
    const weekstructure& week = m_engine.week;
    const classplaninfm* lineY = m_engine.planLineOf(x, y);
    if (!lineY) {
        return result;
    }
    const std::optional<DayPart> part = week.partOf(p.period);
    int partSize = 0;
    for (int q = 1; q <= week.periodcount(); ++q) {
        partSize += week.partOf(q) == part ? 1 : 0;
    }
    const std::string& className = m_engine.classtable[static_cast<std::size_t>(x)].name;
    const std::vector<int> teachersY = m_rules.teachersOf(*lineY);
    // The cells in scope that may take part in an exchange.
    std::vector<Position> scope;
    for (int d = 1; d <= week.daycount; ++d) {
        if (partSize > 1 && d != p.day) {
            continue;
        }
        for (int q = 1; q <= week.periodcount(); ++q) {
            const Position position{d, q};
            if (week.partOf(q) != part || position == p ||
                std::find(m_tabu.begin(), m_tabu.end(), std::pair{x, position}) != m_tabu.end()) {
                continue;
            }
            const classsheetinfm* cell = m_engine.cell(x, position);
            if (!cell || (cell->status == cellstatus::fixed && !flags.moveFixed) ||
                ((cell->status == cellstatus::blocked ||
                  m_rules.classForbidden(className, position)) &&
                 !flags.useBlocked) ||
                cell->isSplit()) {
                continue;
            }
            if (cell->occupied() && !cell->course.empty()) {
                const classplaninfm* line =
                    m_engine.planLineOf(x, m_engine.planLine(x, cell->course));
                if (line) {
                    const std::vector<int> teachers = m_rules.teachersOf(*line);
                    const bool sameTeacher =
                        std::any_of(teachers.begin(), teachers.end(), [&](int t) {
                            return std::find(teachersY.begin(), teachersY.end(), t) !=
                                   teachersY.end();
                        });
                    const bool locked = std::any_of(teachers.begin(), teachers.end(), [&](int t) {
                        return m_engine.teachertable[static_cast<std::size_t>(t)].locked;
                    });
                    if (sameTeacher || locked || !line->mergedClasses.empty()) {
                        continue;
                    }
                }
            }
            scope.push_back(position);
        }
    }
    // An empty cell gives -1, which makes chain clear the cell instead of moving a lesson.
    auto lineAt = [&](Position position) {
        const classsheetinfm* cell = m_engine.cell(x, position);
        return cell && cell->occupied() ? m_engine.planLine(x, cell->course) : -1;
    };
    auto add = [&](Position position) {
        const ExchangeCandidate candidate{lineAt(position), position};
        if (std::find(result.begin(), result.end(), candidate) == result.end()) {
            result.push_back(candidate);
        }
    };
    // Beside the course's lesson of that day, for a double lesson; nothing else then.
    // The course's lesson of that day: anywhere in the regular periods for a regular P (a block
    // may not stand apart from it across the noon either), in P's own part otherwise.
    std::optional<int> lessonAt;
    const bool regular = week.isRegular(p.period);
    for (int q = 1; q <= week.periodcount(); ++q) {
        const classsheetinfm* cell = m_engine.cell(x, {p.day, q});
        const bool inScope = regular ? week.isRegular(q) : week.partOf(q) == part;
        if (q != p.period && inScope && cell && cell->occupied() && cell->course == lineY->course) {
            lessonAt = q;
            break;
        }
    }
    if (lessonAt) {
        for (const Position& position : scope) {
            const classsheetinfm* cell = m_engine.cell(x, position);
            if (position.day != p.day || position.period == *lessonAt ||
                (cell->occupied() && cell->course == lineY->course)) {
                continue;
            }
            // Example: with a lesson at 3 and linkLength 2, periods 2 and 4 give 2 <= 2 and are
            // near, while 5 gives 3 and is not. A consecutive double takes only near cells and a
            // may-split double only the others. Any other link type adds nothing, and the list
            // comes back empty.
            const bool near = std::abs(position.period - *lessonAt) + 1 <= lineY->linkLength;
            if ((lineY->linkType == DoubleType::Consecutive && near) ||
                (lineY->linkType == DoubleType::MaySplit && !near)) {
                add(position);
            }
        }
        return result;
    }
    // With no lesson of the course that day, empty cells are tried first.
    for (const Position& position : scope) {
        if (!m_engine.cell(x, position)->occupied()) {
            add(position);
        }
    }
    const int teacher = lineY->teacherIndex;
    auto teaches = [&](Position position) {
        if (teacher < 0) {
            return false;
        }
        const std::string& name = m_engine.teachertable[static_cast<std::size_t>(teacher)].name;
        for (const teacherrenke& a :
             m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments) {
            const classsheetinfm* cell = m_engine.cell(a.classIndex, position);
            if (cell && cell->occupied() &&
                (cell->teacher == name || cell->secondTeacher == name)) {
                return true;
            }
        }
        return false;
    };
    if (teacher >= 0) {
        std::vector<int> busy;
        for (int q = 1; q <= week.periodcount(); ++q) {
            if (week.partOf(q) == part && teaches({p.day, q})) {
                busy.push_back(q);
            }
        }
        std::vector<int> beside;
        // For a continuous teacher, busy periods 2 and 3 give 3, 1, 4 and 2 beside them. For any
        // other teacher, a run of at least two busy periods in a row gives the periods two away
        // from its ends: busy 2 and 3 give 0 and 5. Periods outside the scope are dropped by the
        // check below.
        if (m_engine.teachertable[static_cast<std::size_t>(teacher)].continuous) {
            for (int q : busy) {
                beside.push_back(q + 1);
                beside.push_back(q - 1);
            }
        } else if (busy.size() > 1 &&
                   busy.back() - busy.front() + 1 == static_cast<int>(busy.size())) {
            beside.push_back(busy.front() - 2);
            beside.push_back(busy.back() + 2);
        }
        for (int q : beside) {
            const Position position{p.day, q};
            if (std::find(scope.begin(), scope.end(), position) != scope.end()) {
                add(position);
            }
        }
        // Next come the cells where Y's teacher is not teaching at the same position in any
        // assigned class.
        for (const Position& position : scope) {
            if (!teaches(position)) {
                add(position);
            }
        }
    }
    // The remaining scope cells come last. Without a teacher, these follow the empty cells
    // directly.
    for (const Position& position : scope) {
        add(position);
    }
    return result;
}

// Counts lessons only in the regular periods of the whole week, and a half-period line needs an
// extra 0.5. Example: weekly 4 with a half period and 3 placed gives 1.5 missing.
double Repair::missingOf(int c, const classplaninfm& line) const {
    const weekstructure& week = m_engine.week;
    const double have = m_engine.countLessons(c, line.course, 1, week.daycount, week.firstMorning(),
                                              week.lastAfternoon());
    return line.weekly + (line.hasHalf ? 0.5 : 0.0) - have;
}

// For each empty regular cell of the class, looks for a movable occupied cell whose lesson can
// move into the empty cell while a missing line takes its place. One success per empty cell is
// enough, and the search then moves to the next empty cell.
void Repair::reschedule(int c) {
    const weekstructure& week = m_engine.week;
    auto& lines = m_engine.classplantable[static_cast<std::size_t>(c)].lines;
    for (int fd = 1; fd <= week.daycount; ++fd) {
        for (int fq = week.firstMorning(); fq <= week.lastAfternoon(); ++fq) {
            const Position free{fd, fq};
            const classsheetinfm* freeCell = m_engine.cell(c, free);
            if (!freeCell || freeCell->occupied()) {
                continue;
            }
            bool filled = false;
            for (int d = 1; d <= week.daycount && !filled; ++d) {
                for (int q = week.firstMorning(); q <= week.lastAfternoon() && !filled; ++q) {
                    const Position p{d, q};
                    const classsheetinfm* cell = m_engine.cell(c, p);
                    if (p == free || !cell || !cell->occupied() ||
                        cell->status == cellstatus::fixed || cell->status == cellstatus::blocked) {
                        continue;
                    }
                    for (std::size_t r = 0; r < lines.size() && !filled; ++r) {
                        // A lesson of a block course goes only beside its block of the day.
                        if (lines[r].courseIndex < 0 || missingOf(c, lines[r]) < 1 ||
                            !m_rules.slotFillingCheck(c, static_cast<int>(r), p).allowed ||
                            !m_rules.keepsBlock(c, static_cast<int>(r), p)) {
                            continue;
                        }
                        const int l = m_engine.planLine(c, cell->course);
                        const classplaninfm* moved = m_engine.planLineOf(c, l);
                        if (!moved || moved->courseIndex < 0) {
                            // Without a plan line for the lesson in cell p, no missing line is
                            // tried there.
                            break;
                        }
                        const int timing =
                            m_engine.coursetable[static_cast<std::size_t>(moved->courseIndex)]
                                .timing;
                        if (!m_engine.settings.placeAll && timing != 0) {
                            const bool early = isEarlyPosition(m_engine, free.period);
                            // A timing of 1 needs an early target, and every other non-zero timing
                            // needs a target that is not early.
                            if ((timing == 1) != early) {
                                break; // no other missing line is tried here
                            }
                        }
                        if (!moved->mergedClasses.empty() || moved->hasHalf ||
                            !m_rules.reschedulingCheck(c, l, free).allowed ||
                            !m_rules.keepsBlock(c, l, free)) {
                            continue;
                        }
                        // One record holds both cells and everything placeWithCompanions changes,
                        // so a failure puts all of them back.
                        CellUndo undo(m_engine);
                        undo.touch(c, p);
                        m_engine.clearCell(c, p);
                        undo.touch(c, free);
                        m_engine.putLine(c, l, free, cellstatus::placed);
                        if (m_slots.placeWithCompanions(c, static_cast<int>(r), p,
                                                        cellstatus::placed, undo)) {
                            filled = true;
                        } else {
                            undo.undo();
                        }
                    }
                }
            }
        }
    }
}

// Closed when the line is unknown, when the course already has a lesson that day, or when the
// teacher's lessons fill a day part. A line without a teacher, or one that is not a main subject,
// may go in either part. A main subject follows the part the teacher already works in that day.
// When the teacher is free all day, the result is MorningOnly if morningDays is set and the days
// with afternoon lessons reach daycount minus morningDays. Example: 5 days, morningDays 2 and
// afternoons on 3 days gives 3 >= 3, so MorningOnly.
Repair::DayPlan Repair::dayPlan(int c, int l, int day) const {
    const classplaninfm* line = m_engine.planLineOf(c, l);
    const weekstructure& week = m_engine.week;
    if (!line) {
        return DayPlan::Closed;
    }
    if (m_engine.countLessons(c, line->course, day, day, week.firstMorning(),
                              week.lastAfternoon()) > 0) {
        return DayPlan::Closed;
    }
    if (line->teacherIndex < 0) {
        return DayPlan::Either;
    }
    const auto [morning, afternoon] = m_rules.teacherDayLessons(line->teacherIndex, day);
    // A day part the week does not have cannot be full.
    if ((week.morningcount > 0 && morning >= week.morningcount) ||
        (week.afternooncount > 0 && afternoon >= week.afternooncount)) {
        return DayPlan::Closed;
    }
    if (!line->mainSubject) {
        return DayPlan::Either;
    }
    if (morning > 0 && afternoon == 0) {
        return DayPlan::MorningOnly;
    }
    if (afternoon > 0 && morning == 0) {
        return DayPlan::AfternoonOnly;
    }
    if (morning > 0 && afternoon > 0) {
        return DayPlan::Either;
    }
    int afternoonDays = 0;
    for (int d = 1; d <= week.daycount; ++d) {
        afternoonDays += m_rules.teacherDayLessons(line->teacherIndex, d).second > 0 ? 1 : 0;
    }
    const int feature =
        m_engine.teachertable[static_cast<std::size_t>(line->teacherIndex)].morningDays;
    return feature != -1 && afternoonDays >= week.daycount - feature ? DayPlan::MorningOnly
                                                                     : DayPlan::Either;
}

void Repair::completeLines(int c, const std::vector<int>& order) {
    const weekstructure& week = m_engine.week;
    const std::string& className = m_engine.classtable[static_cast<std::size_t>(c)].name;
    // Neither fixed nor blocked lessons may be displaced while completing lines.
    const ChainFlags flags{false, false};
    // A cell is asked about when it is reached: an earlier chain may have filled it, and a
    // lesson placed earlier closes its day in the line's day plan.
    auto open = [&](int l, Position p) {
        const classsheetinfm* cell = m_engine.cell(c, p);
        if (!cell || cell->occupied() || !cell->course.empty() ||
            m_rules.classForbidden(className, p)) {
            return false;
        }
        switch (dayPlan(c, l, p.day)) {
        case DayPlan::Closed:
            return false;
        case DayPlan::Either:
            return true;
        case DayPlan::MorningOnly:
            return week.isMorning(p.period);
        case DayPlan::AfternoonOnly:
            return !week.isMorning(p.period);
        }
        return false;
    };
    auto freeCells = [&](int l) {
        std::vector<Position> cells;
        for (int d = 1; d <= week.daycount; ++d) {
            for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
                if (open(l, {d, q})) {
                    cells.push_back({d, q});
                }
            }
        }
        return cells;
    };
    for (int l : order) {
        const classplaninfm& line =
            m_engine.classplantable[static_cast<std::size_t>(c)].lines[static_cast<std::size_t>(l)];
        // Whole lessons only: a missing half period goes in beside its partner, never as a
        // whole lesson (1.5 missing rounded to 2 would exceed the plan).
        int remaining = static_cast<int>(std::floor(missingOf(c, line) + 1e-9));
        // The list is taken once per line and can go stale, which is why open is asked again just
        // before each displace.
        for (const Position& p : freeCells(l)) {
            if (remaining <= 0) {
                break;
            }
            if (open(l, p) && displace(c, l, p, flags, cellstatus::filled)) {
                --remaining; // a failed chain has undone itself
            }
        }
        // Make room: take out a single lesson, place this line there and the lesson elsewhere.
        for (int d = 1; d <= week.daycount && remaining > 0; ++d) {
            for (int q = week.firstMorning(); q <= week.lastAfternoon() && remaining > 0; ++q) {
                const Position p{d, q};
                const classsheetinfm* cell = m_engine.cell(c, p);
                if (!cell || !cell->occupied() || cell->status == cellstatus::fixed ||
                    cell->status == cellstatus::blocked || cell->isSplit()) {
                    continue;
                }
                const int other = m_engine.planLine(c, cell->course);
                const classplaninfm* otherLine = m_engine.planLineOf(c, other);
                if (other == l || !otherLine || !otherLine->mergedClasses.empty()) {
                    continue;
                }
                const bool partStart =
                    week.isMorning(q) ? q == week.firstMorning() : q == week.firstAfternoon();
                const bool partEnd =
                    week.isMorning(q) ? q == week.lastMorning() : q == week.lastAfternoon();
                const classsheetinfm* before = partStart ? nullptr : m_engine.cell(c, {d, q - 1});
                const classsheetinfm* after = partEnd ? nullptr : m_engine.cell(c, {d, q + 1});
                // A lesson with the same course right before or after it in the same day part is
                // left alone, so doubles are not broken up.
                if ((before && before->occupied() && before->course == cell->course) ||
                    (after && after->occupied() && after->course == cell->course)) {
                    continue;
                }
                // The outer record holds the cleared cell and both displacements; when the second
                // displacement finds no home, everything is undone together.
                CellUndo undo(m_engine);
                undo.touch(c, p);
                m_engine.clearCell(c, p);
                bool done = false;
                if (displace(c, l, p, flags, cellstatus::filled, &undo)) {
                    for (const Position& elsewhere : freeCells(other)) {
                        if (!(elsewhere == p) && open(other, elsewhere) &&
                            displace(c, other, elsewhere, flags, cellstatus::filled, &undo)) {
                            done = true;
                            break;
                        }
                    }
                }
                if (done) {
                    --remaining;
                } else {
                    undo.undo();
                }
            }
        }
    }
}

// Lines are ordered with main subjects first and then the rest, each in plan order. Merged lines
// and lines without a course are left out. A line missing only 0.5 is included but rounds down to
// no lessons in completeLines.
void Repair::classCompletion(int c) {
    const auto& lines = m_engine.classplantable[static_cast<std::size_t>(c)].lines;
    std::vector<int> order;
    for (bool main : {true, false}) {
        for (std::size_t l = 0; l < lines.size(); ++l) {
            if (lines[l].courseIndex >= 0 && lines[l].mergedClasses.empty() &&
                lines[l].mainSubject == main && missingOf(c, lines[l]) > 0) {
                order.push_back(static_cast<int>(l));
            }
        }
    }
    completeLines(c, order);
}

// Fills each line while at least a whole lesson is missing, re-counting after every cell. Each
// empty cell is first tried by slot filling with companions; when that fails, it is undone and a
// displacement chain is tried instead. The result of displace is not needed, because the next
// count shows whether it worked.
void Repair::finalCompletion(int c) {
    const weekstructure& week = m_engine.week;
    const auto& lines = m_engine.classplantable[static_cast<std::size_t>(c)].lines;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const int line = static_cast<int>(l);
        if (lines[l].courseIndex < 0 || !lines[l].mergedClasses.empty()) {
            continue;
        }
        for (int d = 1; d <= week.daycount && missingOf(c, lines[l]) >= 1; ++d) {
            for (int q = week.firstMorning();
                 q <= week.lastAfternoon() && missingOf(c, lines[l]) >= 1; ++q) {
                const Position p{d, q};
                const classsheetinfm* cell = m_engine.cell(c, p);
                if (!cell || cell->occupied()) {
                    continue;
                }
                CellUndo undo(m_engine);
                if (m_rules.slotFillingCheck(c, line, p).allowed &&
                    m_slots.placeWithCompanions(c, line, p, cellstatus::filled, undo)) {
                    continue;
                }
                undo.undo();
                displace(c, line, p, {false, false}, cellstatus::filled);
            }
        }
    }
}

// Classes are taken once each, in assignment order. Each class completes only this teacher's
// lines, main subjects first, leaving merged lines out.
void Repair::teacherCompletion(int teacher) {
    const auto& assignments =
        m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments;
    std::vector<int> classes;
    for (const teacherrenke& a : assignments) {
        if (std::find(classes.begin(), classes.end(), a.classIndex) == classes.end()) {
            classes.push_back(a.classIndex);
        }
    }
    for (int c : classes) {
        std::vector<int> order;
        for (bool main : {true, false}) {
            for (const teacherrenke& a : assignments) {
                const classplaninfm* line = m_engine.planLineOf(a.classIndex, a.lineIndex);
                if (a.classIndex == c && line && line->mergedClasses.empty() &&
                    line->mainSubject == main && missingOf(c, *line) > 0) {
                    order.push_back(a.lineIndex);
                }
            }
        }
        completeLines(c, order);
    }
}

} // namespace tabwright::engine
