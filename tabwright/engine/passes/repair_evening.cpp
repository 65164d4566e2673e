// The teacher evening self-study pass: evening lessons placed teacher by teacher, the
// displacement chain as its fallback.
#include "tabwright/engine/passes/repair.h"

#include "tabwright/document/sections/values.h"
#include "tabwright/engine/passes/shuffle.h"

#include <algorithm>
#include <numeric>

namespace tabwright::engine {

using common::Position;

// Each sweep walks the days in a fresh order and tries to seat r of the open evening lines
// together on one day. r is at most the number of evening periods and drops by one per sweep. The
// pass returns once no line needs an evening lesson or r falls below 1.
void Repair::teacherEveningPass(int teacher) {
    const weekstructure& week = m_engine.week;
    if (week.eveningcount <= 0) {
        return;
    }
    const teacherinfm& info = m_engine.teachertable[static_cast<std::size_t>(teacher)];
    const auto& assignments =
        m_engine.teacherloadtable[static_cast<std::size_t>(teacher)].assignments;
    const int firstEvening = week.firstEvening();
    // Counts the lessons of the assignment's course for its class in every evening period of the
    // week.
    auto eveningLessons = [&](const teacherrenke& a) {
        return m_engine.countLessons(a.classIndex, a.course, 1, week.daycount, firstEvening,
                                     week.periodcount());
    };
    // Day order: days named in the teacher's evening setting and days on which the teacher teaches
    // afternoons come first, shuffled together. Days with only morning lessons follow, then days
    // without lessons, shuffled.
    auto buildDays = [&] {
        std::vector<int> first;
        // Day names are looked up only for the first seven days.
        for (int d = 1; d <= week.daycount && d <= 7; ++d) {
            if (info.eveningDays.find(
                    document::values::dayNames[static_cast<std::size_t>(d - 1)]) !=
                std::string::npos) {
                first.push_back(d);
            }
        }
        std::vector<int> morningOnly;
        std::vector<int> none;
        for (int d = 1; d <= week.daycount; ++d) {
            const auto [am, pm] = m_rules.teacherDayLessons(teacher, d);
            if (pm > 0) {
                if (std::find(first.begin(), first.end(), d) == first.end()) {
                    first.push_back(d);
                }
            } else if (am > 0) {
                morningOnly.push_back(d);
            } else {
                none.push_back(d);
            }
        }
        std::vector<int> days = shuffled(first, m_random);
        auto add = [&days](int d) {
            if (std::find(days.begin(), days.end(), d) == days.end()) {
                days.push_back(d);
            }
        };
        // Morning-only days are taken every second entry from a random start, then every second
        // entry backwards from start-2, then whatever is left. For example, [1,3,4,5] with start 1
        // gives 3, 5, 1, 4.
        if (!morningOnly.empty()) {
            const int n = static_cast<int>(morningOnly.size());
            const int start = m_random.below(n);
            for (int i = start; i < n; i += 2) {
                add(morningOnly[static_cast<std::size_t>(i)]);
            }
            for (int i = start - 2; i >= 0; i -= 2) {
                add(morningOnly[static_cast<std::size_t>(i)]);
            }
            for (int d : morningOnly) {
                add(d);
            }
        }
        for (int d : shuffled(none, m_random)) {
            add(d);
        }
        return days;
    };
    std::vector<int> eveningPeriods;
    for (int q = firstEvening; q <= week.periodcount(); ++q) {
        eveningPeriods.push_back(q);
    }
    // Since r shrinks by one per sweep, the loop ends at the latest when the sweep count reaches
    // the evening period count.
    for (int sweep = 0;; ++sweep) {
        for (int day : buildDays()) {
            std::vector<std::size_t> open;
            // Rebuilt for each day, so lessons placed on earlier days already count.
            for (std::size_t k = 0; k < assignments.size(); ++k) {
                const classplaninfm* line =
                    m_engine.planLineOf(assignments[k].classIndex, assignments[k].lineIndex);
                if (line && line->eveningWeekly > 0 &&
                    eveningLessons(assignments[k]) < line->eveningWeekly) {
                    open.push_back(k);
                }
            }
            if (open.empty()) {
                return;
            }
            const int r = std::min(week.eveningcount, static_cast<int>(open.size())) - sweep;
            if (r < 1) {
                return;
            }
            bool dayDone = false;
            // Subset members are 1-based positions in open, hence the i - 1 below.
            for (const std::vector<int>& subset :
                 shuffled(orderedSubsets(static_cast<int>(open.size()), r), m_random)) {
                if (dayDone) {
                    break;
                }
                std::vector<std::size_t> chosen;
                for (int i : subset) {
                    chosen.push_back(open[static_cast<std::size_t>(i - 1)]);
                }
                std::vector<std::vector<int>> firstChoice;
                std::vector<std::vector<int>> secondChoice;
                for (const std::vector<int>& periods : periodCombinations(eveningPeriods, r)) {
                    bool firstUsed = false;
                    // A combination that uses the first evening period ranks lower when any of the
                    // teacher's courses already sits in that period on another day. Combinations
                    // that are not consecutive also rank lower.
                    if (std::find(periods.begin(), periods.end(), firstEvening) != periods.end()) {
                        for (const teacherrenke& a : assignments) {
                            for (int d = 1; d <= week.daycount && !firstUsed; ++d) {
                                const classsheetinfm* cell =
                                    m_engine.cell(a.classIndex, {d, firstEvening});
                                firstUsed = d != day && cell && cell->occupied() &&
                                            cell->course == a.course;
                            }
                        }
                    }
                    bool consecutive = true;
                    for (std::size_t i = 1; i < periods.size(); ++i) {
                        consecutive = consecutive && periods[i] == periods[i - 1] + 1;
                    }
                    (firstUsed || !consecutive ? secondChoice : firstChoice).push_back(periods);
                }
                std::vector<std::vector<int>> periodSets = shuffled(firstChoice, m_random);
                for (const auto& set : shuffled(secondChoice, m_random)) {
                    periodSets.push_back(set);
                }
                for (const std::vector<int>& periods : periodSets) {
                    std::vector<std::vector<std::size_t>> orders;
                    std::vector<std::size_t> permutation(chosen.size());
                    std::iota(permutation.begin(), permutation.end(), 0);
                    // All orders of the chosen lines, capped at 720 (all orders of six lines).
                    // Three lines give 6 orders.
                    do {
                        orders.push_back(permutation);
                    } while (std::next_permutation(permutation.begin(), permutation.end()) &&
                             orders.size() < 720);
                    for (const auto& order : shuffled(orders, m_random)) {
                        CellUndo undo(m_engine);
                        bool placed = true;
                        // The line at order position i goes to the i-th period of the set.
                        for (std::size_t i = 0; i < order.size() && placed; ++i) {
                            const teacherrenke& a = assignments[chosen[order[i]]];
                            const Position p{day, periods[i]};
                            const classsheetinfm* cell = m_engine.cell(a.classIndex, p);
                            // putLesson runs only after the cell is found empty and the self-study
                            // check allows it.
                            placed = cell && !cell->occupied() &&
                                     m_rules.selfStudyCheck(a.classIndex, a.lineIndex, p).allowed &&
                                     putLesson(m_engine, undo, a.classIndex, a.lineIndex, p);
                        }
                        if (placed) {
                            dayDone = true;
                            break;
                        }
                        // A failed order is rolled back in full, so no partial group stays on the
                        // sheet.
                        undo.undo();
                    }
                    if (dayDone) {
                        break;
                    }
                }
                if (dayDone) {
                    break;
                }
                // The displacement chain as a fallback, when every class still has room that
                // evening.
                bool room = true;
                // Each chosen class needs at least one empty evening cell that day before the
                // chain is tried.
                for (std::size_t k : chosen) {
                    bool free = false;
                    for (int q : eveningPeriods) {
                        const classsheetinfm* cell =
                            m_engine.cell(assignments[k].classIndex, {day, q});
                        free = free || (cell && !cell->occupied());
                    }
                    room = room && free;
                }
                if (!room) {
                    continue;
                }
                CellUndo fallback(m_engine);
                bool all = true;
                for (std::size_t k : chosen) {
                    const teacherrenke& a = assignments[k];
                    bool found = false;
                    for (int q : eveningPeriods) {
                        const Position p{day, q};
                        const classsheetinfm* cell = m_engine.cell(a.classIndex, p);
                        if (!cell || cell->occupied()) {
                            continue;
                        }
                        // The tabu list and the displacement counter are reset before each
                        // starting cell, so every attempt gets the full budget of
                        // kMaxDisplacements.
                        m_tabu.clear();
                        m_displacements = 0;
                        CellUndo moves(m_engine);
                        if (chain(a.classIndex, a.lineIndex, p, {false, false}, cellstatus::filled,
                                  moves)) {
                            // Successful moves join one shared record, so all chosen lines can be
                            // rolled back together.
                            moves.mergeInto(fallback);
                            found = true;
                            break;
                        }
                        moves.undo();
                    }
                    if (!found) {
                        all = false;
                        break;
                    }
                }
                if (!all) {
                    // One chosen line found no cell, so the moves of the lines already placed are
                    // undone as well.
                    fallback.undo();
                }
            }
        }
    }
}

} // namespace tabwright::engine
