/*
 * Fills the free cells of one class's timetable one cell at a time, using the class's plan lines
 * held in the engine. For each free cell, the fill passes reset every line's candidate flag and
 * score. They then let score or scoreSelfStudy add weighted points to lines and hand over to
 * selectAndPlace, which tries lines from the highest score down. A regular lesson is kept only if
 * its merged-class move, sync course, double-lesson rule and half partner all succeed. Each step
 * records its cells in a CellUndo, so a failure rolls back everything it changed. The exchange
 * passes move a lesson already in a self-study part to a free cell of that part, so that a line
 * still short of its weekly count can take the cell it left.
 */
#include "tabwright/engine/scheduler/slot_filling.h"

#include "tabwright/engine/passes/linked_groups.h"

#include <algorithm>
#include <cmath>

namespace tabwright::engine {

using common::Position;

namespace {

// Rounds halves to even under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
double roundEven(double value) { return std::nearbyint(value); }

// Timing 1 asks for early periods and 2 for late ones. Any other timing never matches, so the
// priority bonuses below reach only courses that have a timing.
bool timingMatches(int timing, bool early) {
    return (timing == 1 && early) || (timing == 2 && !early);
}

} // namespace

SlotFilling::SlotFilling(PlacementRules& rules, ManualMoves& moves, common::RandomSource& random,
                         RunOptions options)
    : m_rules(rules), m_moves(moves), m_engine(rules.engine()), m_random(random),
      m_options(options) {}

// Counts the course over the whole regular day. The result is a double because a half lesson can
// make it fractional, which callers test with std::floor.
double SlotFilling::lessonsOnDay(int c, const std::string& course, int day) const {
    const weekstructure& week = m_engine.week;
    return m_engine.countLessons(c, course, day, day, week.firstMorning(), week.lastAfternoon());
}

double SlotFilling::regularLessons(int c, const std::string& course) const {
    const weekstructure& week = m_engine.week;
    return m_engine.countLessons(c, course, 1, week.daycount, week.firstMorning(),
                                 week.lastAfternoon());
}

// Adds weighted points to line l of class c for a lesson at p. The fill pass zeroes every score
// first, so the result is the sum of the numbered rules below, using weights from the engine's
// settings. planLineOf returns a const pointer, hence the const_cast. A line without a course gets
// no score.
void SlotFilling::score(int c, int l, Position p) {
    classplaninfm& line = *const_cast<classplaninfm*>(m_engine.planLineOf(c, l));
    if (line.courseIndex < 0) {
        return;
    }
    const weekstructure& week = m_engine.week;
    const schedulersettings& s = m_engine.settings;
    const courseinfm& course = m_engine.coursetable[static_cast<std::size_t>(line.courseIndex)];
    const bool morning = week.isMorning(p.period);
    const bool early = isEarlyPosition(m_engine, p.period);
    const teacherinfm* teacher =
        line.teacherIndex >= 0 ? &m_engine.teachertable[static_cast<std::size_t>(line.teacherIndex)]
                               : nullptr;
    const int partFirst = morning ? week.firstMorning() : week.firstAfternoon();
    const int partLast = morning ? week.lastMorning() : week.lastAfternoon();
    // Neighbour lookups stay inside p's half of the day, so the last morning period never counts
    // as beside the first afternoon period. An empty cell counts as no neighbour.
    auto courseAt = [&](int cls, int day, int period) -> const classsheetinfm* {
        if (period < partFirst || period > partLast) {
            return nullptr;
        }
        const classsheetinfm* cell = m_engine.cell(cls, {day, period});
        return cell && cell->occupied() ? cell : nullptr;
    };

    // 1. Weekly split between morning and afternoon.
    const double w1 = s.weeklySplit;
    // Example for split 3: with 3 morning and 1 afternoon lessons already placed, an afternoon
    // cell gains w1 and a morning cell loses w1. Equal counts change nothing.
    if (course.ampmSplit == 1) {
        line.score += morning ? w1 : -w1;
    } else if (course.ampmSplit == 2) {
        line.score += morning ? -w1 : w1;
    } else if (course.ampmSplit == 3) {
        const double mornings = m_engine.countLessons(c, line.course, 1, week.daycount,
                                                      week.firstMorning(), week.lastMorning());
        const double afternoons = m_engine.countLessons(
            c, line.course, 1, week.daycount, week.firstAfternoon(), week.lastAfternoon());
        if (mornings > afternoons) {
            line.score += morning ? -w1 : w1;
        } else if (afternoons > mornings) {
            line.score += morning ? w1 : -w1;
        }
    }
    // 2. Early or late.
    if (course.timing == 1) {
        line.score += early ? s.earlyLate : -s.earlyLate;
    } else if (course.timing == 2) {
        line.score += early ? -s.earlyLate : s.earlyLate;
    }
    // 3. Course priority.
    if (course.priority && timingMatches(course.timing, early)) {
        line.score += s.coursePriority;
    }
    // 4. Main-subject neighbours.
    auto mainOf = [&](const classsheetinfm* cell) {
        const int k = m_engine.courseIndex(cell->course);
        return k >= 0 && m_engine.coursetable[static_cast<std::size_t>(k)].mainSubject;
    };
    // Only regular periods are checked here. A neighbour counts when its course's main-subject
    // flag equals this course's.
    if (week.isRegular(p.period)) {
        if (const classsheetinfm* before = courseAt(c, p.day, p.period - 1);
            before && mainOf(before) == course.mainSubject) {
            line.score += s.mixDifficulty;
        }
        if (const classsheetinfm* after = courseAt(c, p.day, p.period + 1);
            after && mainOf(after) == course.mainSubject) {
            line.score += s.mixScience;
        }
    }
    // 5. Teacher neighbours in any class the teacher teaches.
    if (teacher && line.teacherIndex >= 0) {
        // found limits this rule to one adjustment however many classes or neighbours match. A
        // teacher marked continuous gains teacherDaySpread; any other teacher loses it.
        bool found = false;
        for (const teacherrenke& a :
             m_engine.teacherloadtable[static_cast<std::size_t>(line.teacherIndex)].assignments) {
            for (int q : {p.period - 1, p.period + 1}) {
                const classsheetinfm* cell = courseAt(a.classIndex, p.day, q);
                if (!found && cell && cell->teacher == teacher->name) {
                    line.score += teacher->continuous ? s.teacherDaySpread : -s.teacherDaySpread;
                    found = true;
                }
            }
        }
    }
    // 6. Teacher priority. 7. Venue priority.
    if (teacher && teacher->priority && timingMatches(course.timing, early)) {
        line.score += s.teacherPriority;
    }
    if (line.venueIndex >= 0 &&
        m_engine.groundtable[static_cast<std::size_t>(line.venueIndex)].priority &&
        timingMatches(course.timing, early)) {
        line.score += s.venuePriority;
    }
    // 8. Science neighbours.
    auto scienceOf = [&](const classsheetinfm* cell) {
        const int k = m_engine.courseIndex(cell->course);
        return k >= 0 && m_engine.coursetable[static_cast<std::size_t>(k)].science;
    };
    for (int q : {p.period - 1, p.period + 1}) {
        if (const classsheetinfm* cell = courseAt(c, p.day, q);
            cell && scienceOf(cell) == course.science) {
            line.score += s.mixScience;
        }
    }
    // 9. Teacher week spread.
    if (teacher && teacher->concentrateDays == -1 && week.daycount > 0) {
        // Compares the teacher's lessons already on this day with the load per day, rounded to
        // even. A load of 12 over 5 days gives 2.4, rounded to 2, so a day already holding 2 loses
        // teacherWeekSpread and a day holding 1 gains it.
        const auto [am, pm] = m_rules.teacherDayLessons(line.teacherIndex, p.day);
        const double total =
            m_engine.teacherloadtable[static_cast<std::size_t>(line.teacherIndex)].total;
        line.score += am + pm >= roundEven(total / week.daycount) ? -s.teacherWeekSpread
                                                                  : s.teacherWeekSpread;
    }
    // 10. Even spread over the week and the same period on neighbouring days.
    const double divisor = line.weekly + (line.hasHalf ? 0.5 : 0.0);
    if (divisor > 0) {
        line.score -= s.evenSpread * (regularLessons(c, line.course) / divisor);
    }
    // For periods 1 to 3 only, the same course at this period on the day before or after costs
    // half of evenSpread. The cost applies once even when both days match, and days outside
    // 1..daycount are skipped.
    if (p.period <= 3) {
        bool neighbour = false;
        for (int d : {p.day - 1, p.day + 1}) {
            const classsheetinfm* cell =
                d >= 1 && d <= week.daycount ? m_engine.cell(c, {d, p.period}) : nullptr;
            neighbour = neighbour || (cell && cell->occupied() && cell->course == line.course);
        }
        if (neighbour) {
            line.score -= s.evenSpread / 2.0;
        }
    }
    // 11. A teacher who would rather not teach both day parts.
    if (teacher && teacher->ampmSplit == HalfDayRule::RatherNotBoth) {
        // Each lesson this teacher already has in the other half of the same day, in any class,
        // costs 20. Two afternoon lessons therefore make a morning cell 40 lower.
        const int first = morning ? week.firstAfternoon() : week.firstMorning();
        const int last = morning ? week.lastAfternoon() : week.lastMorning();
        for (std::size_t k = 0; k < m_engine.timetable.size(); ++k) {
            for (int q = first; q <= last; ++q) {
                const classsheetinfm* cell = m_engine.cell(static_cast<int>(k), {p.day, q});
                if (cell && cell->occupied() && cell->teacher == teacher->name) {
                    line.score -= 20;
                }
            }
        }
    }
}

// Puts a second line into cell p beside a line that has a half lesson. The partner named by
// partnerLine is tried first, then every other candidate line in table order; a partner qualifies
// only if it has a half lesson whose count is still whole. Each try runs in its own CellUndo, and
// the first success is merged into undo. A false result makes the caller roll back the whole
// placement.
bool SlotFilling::placeHalfPartner(int c, int l, Position p, bool halfOpen, CellUndo& undo) {
    if (!halfOpen) {
        return true; // the line's shared period is used already: this was a whole lesson
    }
    const classplaninfm& line = *m_engine.planLineOf(c, l);
    const auto& lines = m_engine.classplantable[static_cast<std::size_t>(c)].lines;
    auto openHalf = [&](int k) {
        const double n = regularLessons(c, lines[static_cast<std::size_t>(k)].course);
        return lines[static_cast<std::size_t>(k)].hasHalf && n == std::floor(n);
    };
    std::vector<int> partners;
    if (line.partnerLine >= 0 && line.partnerLine != l && openHalf(line.partnerLine)) {
        partners.push_back(line.partnerLine);
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (static_cast<int>(k) != l && lines[k].candidate &&
            static_cast<int>(k) != line.partnerLine && openHalf(static_cast<int>(k))) {
            partners.push_back(static_cast<int>(k));
        }
    }
    for (int partner : partners) {
        CellUndo attempt(m_engine);
        if (m_rules.slotFillingCheck(c, partner, p).allowed &&
            putLesson(m_engine, attempt, c, partner, p)) {
            attempt.mergeInto(undo);
            return true;
        }
        attempt.undo();
    }
    return false;
}

// Keeps a sync course level with this line on p's day. Nothing is done when there is no sync
// course or sync line, or when the sync course already has at least as many lessons that day.
// Otherwise one sync lesson goes into the first free allowed cell of the day, and false means no
// such cell was found.
bool SlotFilling::syncCourse(int c, int l, Position p, CellUndo& undo) {
    const classplaninfm& line = *m_engine.planLineOf(c, l);
    if (line.syncCourse.empty()) {
        return true;
    }
    const int sync = m_engine.planLine(c, line.syncCourse);
    const classplaninfm* syncLine = m_engine.planLineOf(c, sync);
    if (!syncLine) {
        return true;
    }
    const double theirs = lessonsOnDay(c, syncLine->course, p.day);
    if (theirs >= lessonsOnDay(c, line.course, p.day)) {
        return true;
    }
    // A day may hold fewer than (length - 1) other lessons of the sync course; a single-lesson
    // line (length 1) may still get its one lesson.
    const double allowed = std::max(syncLine->linkLength - 1, 1);
    const weekstructure& week = m_engine.week;
    // theirs does not change inside the loop, so once it reaches allowed every cell is skipped and
    // the result is false. For example, linkLength 3 gives allowed 2, and 2 sync lessons already
    // that day lead straight to false.
    for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
        const classsheetinfm* cell = m_engine.cell(c, {p.day, q});
        if (q == p.period || !cell || cell->occupied() || theirs >= allowed) {
            continue;
        }
        if (m_rules.slotFillingCheck(c, sync, {p.day, q}).allowed) {
            return putLesson(m_engine, undo, c, sync, {p.day, q});
        }
    }
    return false;
}

// Decides whether the lesson just put at p may stay under the line's double-lesson rule, and may
// add the rest of a block or a second lesson into undo. Here C is linkCount and L is linkLength.
// Unlimited always stays. None stays only if no other lesson of the course, as first or second
// course, is on that day.
bool SlotFilling::doubleLessonStays(int c, int l, Position p, CellUndo& undo) {
    const classplaninfm& line = *m_engine.planLineOf(c, l);
    const weekstructure& week = m_engine.week;
    const int C = line.linkCount;
    const int L = line.linkLength;
    auto holds = [&](int day, int period) {
        const classsheetinfm* cell = m_engine.cell(c, {day, period});
        return cell && cell->occupied() &&
               (cell->course == line.course || cell->secondCourse == line.course);
    };
    auto othersOnDay = [&](int day, bool firstOnly) {
        int n = 0;
        for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
            const classsheetinfm* cell = m_engine.cell(c, {day, q});
            if (q != p.period && cell && cell->occupied() &&
                (cell->course == line.course ||
                 (!firstOnly && cell->secondCourse == line.course))) {
                ++n;
            }
        }
        return n;
    };
    if (line.linkLimit == DoubleLimit::Unlimited) {
        return true;
    }
    if (line.linkLimit == DoubleLimit::None) {
        return othersOnDay(p.day, false) == 0;
    }
    const double h = regularLessons(c, line.course);
    std::string message;
    std::vector<std::string> records;
    if (line.linkType == DoubleType::Consecutive) {
        int f = 0;
        // f counts complete blocks within runs of consecutive cells holding the course: a run of 5
        // with L 2 gives 2 blocks. The loop runs one past the last period so that the day's final
        // run is counted too.
        for (int d = 1; d <= week.daycount; ++d) {
            int run = 0;
            for (int q = week.firstMorning(); q <= week.lastAfternoon() + 1; ++q) {
                if (q <= week.lastAfternoon() && holds(d, q)) {
                    ++run;
                } else {
                    f += L > 0 ? run / L : 0;
                    run = 0;
                }
            }
        }
        // Lessons allowed outside blocks. singleTest keeps this lesson alone only while the
        // lessons outside blocks, h - f x L, stay within that number and the day has fewer than L
        // - 1 others.
        const double allowedSingles = line.weekly - C * L;
        auto singleTest = [&] {
            return h - f * L <= allowedSingles && othersOnDay(p.day, false) < L - 1;
        };
        // With all C blocks complete, a further lesson stays only if the day holds fewer than L -
        // 1 other lessons of the course as first course.
        if (f >= C) {
            return othersOnDay(p.day, true) < L - 1;
        }
        const int partLast = week.isMorning(p.period) ? week.lastMorning() : week.lastAfternoon();
        // A block starting here would run past the end of its half of the day, so the lesson can
        // only stay as a single.
        if (p.period > partLast - (L - 1)) {
            return singleTest();
        }
        // The block's further periods go in together or not at all: a lesson is never left at
        // P+k without its merged classes.
        CellUndo extension(m_engine);
        auto asSingle = [&] {
            extension.undo();
            return singleTest();
        };
        int end = p.period;
        for (int k = 1; k <= L - 1; ++k) {
            const Position next{p.day, p.period + k};
            const classsheetinfm* cell = m_engine.cell(c, next);
            // A next cell that is missing, not allowed, or holds another course ends the block
            // attempt. The periods already added are undone, and the lesson falls back to the
            // single test.
            if (!cell || !m_rules.slotFillingCheck(c, l, next).allowed ||
                (cell->occupied() && cell->course != line.course)) {
                return asSingle();
            }
            // A cell already holding this course only needs its merged classes moved. If that
            // fails, the lesson is rejected outright rather than tried as a single.
            if (cell->occupied()) {
                if (!m_moves.mergedClassMove(c, l, next, message, records, extension)) {
                    extension.undo();
                    return false;
                }
            } else {
                putLesson(m_engine, extension, c, l, next);
                if (!m_moves.mergedClassMove(c, l, next, message, records, extension)) {
                    return asSingle();
                }
            }
            end = next.period;
        }
        // Once merged, the block's cells belong to the caller's undo, so a false result below is
        // rolled back with the rest of the placement.
        extension.mergeInto(undo);
        for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
            if ((q < p.period || q > end) && holds(p.day, q)) {
                return false;
            }
        }
        return true;
    }
    // Pairs that are not consecutive are handled only for length 2; any other length rejects the
    // lesson.
    if (L != 2) {
        return false;
    }
    // Complete pairs counted without the lesson just put at P.
    int e = 0;
    for (int d = 1; d <= week.daycount; ++d) {
        const bool pair =
            d == p.day ? othersOnDay(d, false) >= L : lessonsOnDay(c, line.course, d) >= L;
        e += pair ? 1 : 0;
    }
    const bool morning = week.isMorning(p.period);
    const int partFirst = morning ? week.firstMorning() : week.firstAfternoon();
    const int partLast = morning ? week.lastMorning() : week.lastAfternoon();
    const int others = othersOnDay(p.day, false);
    // MaySplit only forbids a lesson directly beside p in the same half of the day. The other
    // types forbid any second lesson in that half.
    if (line.linkType == DoubleType::MaySplit) {
        if ((p.period > partFirst && holds(p.day, p.period - 1)) ||
            (p.period < partLast && holds(p.day, p.period + 1))) {
            return false;
        }
    } else {
        for (int q = partFirst; q <= partLast; ++q) {
            if (q != p.period && holds(p.day, q)) {
                return false;
            }
        }
    }
    // Rejects the lesson when the day already has a lesson of the course and all pairs are done,
    // or already holds a full pair without this one.
    if ((others > 0 && e >= C) || others >= L) {
        return false;
    }
    // One earlier lesson with pairs still wanted means this lesson completes a pair on the day.
    if (others == 1 && e < C) {
        return true;
    }
    // 1: a second lesson was placed; 0: none; -1: on the last day a free cell did not qualify.
    auto seekSecond = [&](bool excludeNeighbours) {
        // MorningAndAfternoon looks for the second lesson in the other half of the day; the other
        // types search the whole day.
        const bool otherPart = line.linkType == DoubleType::MorningAndAfternoon;
        const int first = otherPart ? (morning ? week.firstAfternoon() : week.firstMorning())
                                    : week.firstMorning();
        const int last = otherPart ? (morning ? week.lastAfternoon() : week.lastMorning())
                                   : week.lastAfternoon();
        for (int q = first; q <= last; ++q) {
            const Position target{p.day, q};
            const classsheetinfm* cell = m_engine.cell(c, target);
            if (q == p.period || (excludeNeighbours && std::abs(q - p.period) == 1) || !cell) {
                continue;
            }
            if (cell->occupied()) {
                continue; // occupied cells are passed over
            }
            CellUndo attempt(m_engine);
            const bool qualifies = m_rules.slotFillingCheck(c, l, target).allowed &&
                                   putLesson(m_engine, attempt, c, l, target) &&
                                   m_moves.mergedClassMove(c, l, target, message, records, attempt);
            if (qualifies) {
                attempt.mergeInto(undo);
                return 1;
            }
            attempt.undo();
            // On the last day, the first free cell that fails ends the search with -1. On other
            // days the search goes on to later cells.
            if (p.day == week.daycount) {
                return -1;
            }
        }
        return 0;
    };
    if (others == 0 && e < C) {
        const int found = seekSecond(line.linkType == DoubleType::MaySplit);
        if (found != 0) {
            return found > 0;
        }
    }
    // Lessons outside pairs, h - e x L, still under the allowed singles let the lesson stay alone.
    // Example: weekly 5, C 2 and L 2 allow 1 single; with h 3 and e 1 there is 1 single, which is
    // not under 1, so a second lesson is sought.
    if (h - e * L < line.weekly - C * L) {
        return true;
    }
    // Only -1 rejects here; finding no qualifying cell (0) still keeps the lesson.
    return seekSecond(false) >= 0;
}

// Runs the steps in order and stops at the first failure: the lesson itself, its merged classes,
// its sync course, then the double-lesson rule. All changes go into a local attempt, which is
// undone on failure or merged into undo on success.
bool SlotFilling::placeWithCompanions(int c, int l, Position p, cellstatus status, CellUndo& undo) {
    CellUndo attempt(m_engine);
    std::string message;
    std::vector<std::string> records;
    const bool placed = putLesson(m_engine, attempt, c, l, p, status) &&
                        m_moves.mergedClassMove(c, l, p, message, records, attempt) &&
                        syncCourse(c, l, p, attempt) && doubleLessonStays(c, l, p, attempt);
    if (!placed) {
        attempt.undo();
        return false;
    }
    attempt.mergeInto(undo);
    return true;
}

// Tries the candidate lines for cell p from the highest score down, stops at the first that
// places, and returns false if none does.
bool SlotFilling::selectAndPlace(int c, Position p, cellstatus status, bool selfStudy) {
    auto& lines = m_engine.classplantable[static_cast<std::size_t>(c)].lines;
    std::vector<int> candidates;
    // Equal scores put the later line first.
    for (int k = static_cast<int>(lines.size()) - 1; k >= 0; --k) {
        if (lines[static_cast<std::size_t>(k)].candidate) {
            candidates.push_back(k);
        }
    }
    // stable_sort keeps the reversed table order among equal scores.
    std::stable_sort(candidates.begin(), candidates.end(), [&](int a, int b) {
        return lines[static_cast<std::size_t>(a)].score > lines[static_cast<std::size_t>(b)].score;
    });
    auto tryLine = [&](int l) {
        CellUndo undo(m_engine);
        // Self-study lessons are put alone, with no merged classes, sync course, double rule or
        // half partner.
        if (selfStudy) {
            return putLesson(m_engine, undo, c, l, p, status);
        }
        // The shared half period is still open when the line's count is whole before it goes in.
        const double before = regularLessons(c, lines[static_cast<std::size_t>(l)].course);
        // Example: a count of 3 before placing is whole, so the half is open; 3.5 means the half
        // period already holds a lesson.
        const bool halfOpen = before == std::floor(before);
        if (!placeWithCompanions(c, l, p, status, undo)) {
            return false;
        }
        // placeWithCompanions has already merged its cells into undo, so a failing half partner
        // undoes the whole placement.
        if (lines[static_cast<std::size_t>(l)].hasHalf &&
            !placeHalfPartner(c, l, p, halfOpen, undo)) {
            undo.undo();
            return false;
        }
        return true;
    };
    // Lines are taken in groups of equal score. A member chosen at random goes first, then the
    // rest of the group in order, and a lower group is reached only when the whole group fails.
    // Scores 5, 5, 3 try one of the 5s at random, then the other 5, then the 3.
    for (std::size_t start = 0; start < candidates.size();) {
        std::size_t end = start;
        while (end < candidates.size() &&
               lines[static_cast<std::size_t>(candidates[end])].score ==
                   lines[static_cast<std::size_t>(candidates[start])].score) {
            ++end;
        }
        const std::size_t pick =
            start + static_cast<std::size_t>(m_random.below(static_cast<int>(end - start)));
        if (tryLine(candidates[pick])) {
            return true;
        }
        for (std::size_t k = start; k < end; ++k) {
            if (k != pick && tryLine(candidates[k])) {
                return true;
            }
        }
        start = end;
    }
    return false;
}

// Walks the regular periods day by day. Each placed lesson changes the counts and neighbours that
// score sees at later cells, so the walking order shapes the result.
void SlotFilling::fill(int c) {
    const weekstructure& week = m_engine.week;
    auto& lines = m_engine.classplantable[static_cast<std::size_t>(c)].lines;
    for (int d = 1; d <= week.daycount; ++d) {
        for (int q = week.firstMorning(); q <= week.lastAfternoon(); ++q) {
            const Position p{d, q};
            const classsheetinfm* cell = m_engine.cell(c, p);
            if (!cell || cell->occupied()) {
                continue;
            }
            for (classplaninfm& line : lines) {
                line.candidate = line.courseIndex >= 0;
                line.score = 0;
            }
            for (std::size_t k = 0; k < lines.size(); ++k) {
                if (lines[k].candidate &&
                    m_rules.slotFillingCheck(c, static_cast<int>(k), p).allowed) {
                    score(c, static_cast<int>(k), p);
                }
            }
            if (!selectAndPlace(c, p, cellstatus::filled, false)) {
                m_engine.clearCell(c, p);
            }
        }
    }
}

// Scores line l for self-study part part at p. The day's count covers every period of the day. If
// it exceeds the weekly total over the days plus one, in integer division, the line loses today /
// total x 30; otherwise it gains 3. For example, a total of 10 over 5 days gives a limit of 3, and
// 4 lessons today lower the score by 12.
void SlotFilling::scoreSelfStudy(int c, int l, Position p, DayPart part) {
    classplaninfm& line = *const_cast<classplaninfm*>(m_engine.planLineOf(c, l));
    const weekstructure& week = m_engine.week;
    const double today = m_engine.countLessons(c, line.course, p.day, p.day, 1, week.periodcount());
    const int total = line.weekly + line.earlyWeekly + line.eveningWeekly;
    if (total > 0 && week.daycount > 0 && total / week.daycount + 1 < today) {
        line.score -= today / total * 30;
    } else {
        line.score += 3;
    }
    const int first = week.firstPeriod(part);
    const int last = week.lastPeriod(part);
    // Gains 5 when the period before, inside the same part, holds this course.
    if (p.period > first) {
        const classsheetinfm* before = m_engine.cell(c, {p.day, p.period - 1});
        if (before && before->occupied() && before->course == line.course) {
            line.score += 5;
        }
    }
    const int weekly = part == DayPart::Early ? line.earlyWeekly : line.eveningWeekly;
    // Spread penalty: the share of the part's weekly count already placed, times 8. A line with no
    // weekly count in this part skips it.
    if (weekly != 0) {
        line.score -=
            m_engine.countLessons(c, line.course, 1, week.daycount, first, last) / weekly * 8;
    }
    // With the run option on, a line whose course opens the day's morning gains 300 for an early
    // cell.
    if (part == DayPart::Early && m_options.earlyNextToFirstPeriod && week.morningcount > 0) {
        const classsheetinfm* opening = m_engine.cell(c, {p.day, week.firstMorning()});
        if (opening && opening->occupied() && opening->course == line.course) {
            line.score += 300;
        }
    }
}

// Fills the free cells of one self-study part. Lines the self-study check rejects stop being
// candidates, and a cell where nothing places is left free rather than cleared.
void SlotFilling::fillSelfStudy(int c, DayPart part) {
    const weekstructure& week = m_engine.week;
    const int first = week.firstPeriod(part);
    const int last = week.lastPeriod(part);
    auto& lines = m_engine.classplantable[static_cast<std::size_t>(c)].lines;
    for (int d = 1; d <= week.daycount; ++d) {
        for (int q = first; q <= last; ++q) {
            const Position p{d, q};
            const classsheetinfm* cell = m_engine.cell(c, p);
            if (!cell || cell->occupied()) {
                continue;
            }
            for (classplaninfm& line : lines) {
                line.candidate = line.courseIndex >= 0;
                line.score = 0;
            }
            for (std::size_t k = 0; k < lines.size(); ++k) {
                if (!lines[k].candidate) {
                    continue;
                }
                if (m_rules.selfStudyCheck(c, static_cast<int>(k), p).allowed) {
                    scoreSelfStudy(c, static_cast<int>(k), p, part);
                } else {
                    lines[k].candidate = false;
                }
            }
            selectAndPlace(c, p, cellstatus::placed, true);
        }
    }
}

void SlotFilling::fillEarly(int c) { fillSelfStudy(c, DayPart::Early); }
void SlotFilling::fillEvening(int c) { fillSelfStudy(c, DayPart::Evening); }

// Serves self-study lines short of their weekly count in part. It moves a lesson already in the
// part to a free cell of the part when the teacher, venue and position checks allow it there. The
// vacated cell then goes to the first short line the self-study check allows there, and the move
// is undone if none fits. Each success lowers that line's count and drops the line at zero, and
// the pass ends once no line is short.
void SlotFilling::exchangeSelfStudy(int c, DayPart part) {
    const weekstructure& week = m_engine.week;
    const int first = week.firstPeriod(part);
    const int last = week.lastPeriod(part);
    if (last < first) {
        return;
    }
    const auto& lines = m_engine.classplantable[static_cast<std::size_t>(c)].lines;
    std::vector<std::pair<int, int>> missing; // line, count
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int weekly = part == DayPart::Early ? lines[k].earlyWeekly : lines[k].eveningWeekly;
        const int have = static_cast<int>(
            m_engine.countLessons(c, lines[k].course, 1, week.daycount, first, last));
        if (lines[k].courseIndex >= 0 && weekly - have > 0) {
            missing.emplace_back(static_cast<int>(k), weekly - have);
        }
    }
    for (int d = 1; d <= week.daycount && !missing.empty(); ++d) {
        for (int q = first; q <= last && !missing.empty(); ++q) {
            const Position free{d, q};
            const classsheetinfm* freeCell = m_engine.cell(c, free);
            if (!freeCell || freeCell->occupied()) {
                continue;
            }
            bool done = false;
            for (int od = 1; od <= week.daycount && !done; ++od) {
                for (int oq = first; oq <= last && !done; ++oq) {
                    const Position other{od, oq};
                    const classsheetinfm* cell = m_engine.cell(c, other);
                    if (!cell || (cell->status != cellstatus::filled &&
                                  cell->status != cellstatus::placed)) {
                        continue;
                    }
                    const int j = m_engine.planLine(c, cell->course);
                    std::string message;
                    if (j < 0 || !m_rules.teacherConflicts(c, j, free, message) ||
                        !m_rules.venueCapacity(c, j, free, message) ||
                        !m_rules.positionLimits(c, j, free, message)) {
                        continue;
                    }
                    CellUndo undo(m_engine);
                    const cellstatus status = cell->status;
                    undo.touch(c, other);
                    m_engine.clearCell(c, other);
                    undo.touch(c, free);
                    m_engine.putLine(c, j, free, status);
                    for (auto it = missing.begin(); it != missing.end(); ++it) {
                        if (m_rules.selfStudyCheck(c, it->first, other).allowed) {
                            m_engine.putLine(c, it->first, other, cellstatus::placed);
                            // erase is followed straight by break, so the invalidated iterator is
                            // never used again.
                            if (--it->second == 0) {
                                missing.erase(it);
                            }
                            done = true;
                            break;
                        }
                    }
                    if (!done) {
                        undo.undo();
                    }
                }
            }
        }
    }
}

void SlotFilling::exchangeEarly(int c) { exchangeSelfStudy(c, DayPart::Early); }
void SlotFilling::exchangeEvening(int c) { exchangeSelfStudy(c, DayPart::Evening); }

} // namespace tabwright::engine
