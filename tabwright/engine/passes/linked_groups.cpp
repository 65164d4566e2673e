/*
 * Reads linked groups from the condition document, finds the positions each group already holds,
 * and places the remaining lessons as fixed lessons at positions shared by every member.
 * readLinkedGroups builds each group from the group list, its plan section and the fixed-item
 * lines. applyLinkedFixedPositions writes those fixed positions into the members' cells.
 * linkedSnapshot records the held positions before a clearing command, and restoreLinkedLessons
 * refills the member cells that are empty afterwards. scheduleLinkedGroups runs one
 * LinkedScheduler over the groups in order; it draws random positions and places all members there
 * through a CellUndo, so a member that does not fit leaves no partial lesson behind.
 */
#include "tabwright/engine/passes/linked_groups.h"

#include "common/fields.h"
#include "tabwright/engine/passes/placement_group.h"

#include <algorithm>
#include <cmath>

namespace tabwright::engine {

using common::Position;
using namespace tabwright::document;

namespace {

// Bounds two things in schedule: the number of outer passes, and the number of candidate attempts
// within one pass.
constexpr int kMaxAttempts = 70;
// Caps how many random positions one chooseCandidate call looks at before it gives up with
// nullopt.
constexpr int kMaxCandidateTries = 151;
// The first kTriesPerDay tries stay on the day drawn at the start; from then on every try draws a
// fresh day.
constexpr int kTriesPerDay = 15;

} // namespace

// Periods 1..earlycount are always early. A morning period is early when its distance past
// earlycount is at most earlyMorningPeriods: with earlycount 1 and earlyMorningPeriods 2, periods
// 2 and 3 are early and 4 is not. An afternoon period is measured from lastMorning in the same
// way. Any other period is not early.
bool isEarlyPosition(const Engine& engine, int period) {
    const weekstructure& week = engine.week;
    const schedulersettings& s = engine.settings;
    if (period >= 1 && period <= week.earlycount) {
        return true;
    }
    if (week.isMorning(period)) {
        return period - week.earlycount <= s.earlyMorningPeriods;
    }
    if (week.isAfternoon(period)) {
        return period - week.lastMorning() <= s.earlyAfternoonPeriods;
    }
    return false;
}

// The fixed items are collected once and then matched to every group by exact name. Periods and
// blockLength come only from fields 3 and 6 of the group's first plan line. A group with no plan
// lines keeps the struct defaults and has no members.
std::vector<LinkedGroup> readLinkedGroups(const Engine& engine, const ConditionDocument& document) {
    std::vector<LinkedGroup> groups;
    // Fixed items name their group as a whole: group "英语" does not take "英语2"'s items.
    std::vector<std::pair<std::string, std::string>> fixedItems;
    for (const std::string& line : document.sectionLines(singletonSection(section::linkedFixed))) {
        for (const std::string& item : common::split(line, '|')) {
            // Splitting at the last colon lets the group name contain colons; the position is the
            // text after it. An item with no colon is dropped.
            const std::size_t colon = item.rfind(':');
            if (colon != std::string::npos) {
                fixedItems.emplace_back(item.substr(0, colon), item.substr(colon + 1));
            }
        }
    }
    for (const std::string& name : document.sectionLines(singletonSection(section::linkedGroup))) {
        if (name.empty()) {
            continue;
        }
        LinkedGroup group;
        group.name = name;
        const std::vector<std::string> lines =
            document.sectionLines(entitySection(prefix::linkedPlan, name));
        if (!lines.empty()) {
            group.periods = common::firstnumber(common::field(lines.front(), '|', 3));
            group.blockLength = common::firstnumber(common::field(lines.front(), '|', 6));
        }
        for (const std::string& line : lines) {
            // A member is kept only when the class's plan has the named course (planLine >= 0). A
            // line that does not resolve adds nothing, so members can be fewer than the lines.
            const int c = engine.classIndex(common::field(line, '|', 1));
            const int l = engine.planLine(c, common::field(line, '|', 2));
            if (l >= 0) {
                group.members.push_back({c, l});
            }
        }
        for (const auto& [value, position] : fixedItems) {
            if (value == name) {
                if (const auto p = common::parsePosition(position)) {
                    group.fixedPositions.push_back(*p);
                } else {
                    // A position that does not parse still adds to the group's fixed count, and
                    // schedule subtracts that count from the periods still needed.
                    group.fixedPositions.push_back({0, 0}); // counted, never placed
                }
            }
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// A position is held only when every member's cell there is fixed and carries that member's
// course. The early return matters: all_of over no members is true, so without it a memberless
// group would hold every cell of the week.
std::vector<Position> heldPositions(const Engine& engine, const LinkedGroup& group) {
    std::vector<Position> held;
    if (group.members.empty()) {
        return held;
    }
    const weekstructure& week = engine.week;
    for (int d = 1; d <= week.daycount; ++d) {
        for (int p = 1; p <= week.periodcount(); ++p) {
            // Every member holds its lesson there, fixed: one of the group's lessons.
            const bool all =
                std::all_of(group.members.begin(), group.members.end(), [&](const LinkedMember& m) {
                    const classplaninfm* line = engine.planLineOf(m.classIndex, m.lineIndex);
                    const classsheetinfm* cell = engine.cell(m.classIndex, {d, p});
                    return line && cell && cell->status == cellstatus::fixed &&
                           cell->course == line->course;
                });
            if (all) {
                held.push_back({d, p});
            }
        }
    }
    return held;
}

// Produces one entry per group in the same order, because restoreLinkedLessons pairs snapshot and
// groups by index.
std::vector<std::vector<Position>> linkedSnapshot(const Engine& engine,
                                                  const std::vector<LinkedGroup>& groups) {
    std::vector<std::vector<Position>> held;
    held.reserve(groups.size());
    for (const LinkedGroup& group : groups) {
        held.push_back(heldPositions(engine, group));
    }
    return held;
}

// Walks groups and snapshot together up to the shorter of the two. A member is refilled only where
// its cell is unoccupied now, so lessons placed after the clearing are kept. Other members at the
// same position are still refilled even when one member's cell is taken.
void restoreLinkedLessons(Engine& engine, const std::vector<LinkedGroup>& groups,
                          const std::vector<std::vector<Position>>& before) {
    for (std::size_t g = 0; g < groups.size() && g < before.size(); ++g) {
        for (const Position& position : before[g]) {
            for (const LinkedMember& m : groups[g].members) {
                const classsheetinfm* cell = engine.cell(m.classIndex, position);
                if (cell && !cell->occupied()) {
                    engine.putLine(m.classIndex, m.lineIndex, position, cellstatus::fixed);
                }
            }
        }
    }
}

// Positions outside the week are skipped. With overwrite, putLine replaces whatever the member's
// cell holds; without it, occupied cells are left as they are.
void applyLinkedFixedPositions(Engine& engine, const std::vector<LinkedGroup>& groups,
                               bool overwrite) {
    for (const LinkedGroup& group : groups) {
        for (const Position& p : group.fixedPositions) {
            if (!engine.week.contains(p.day, p.period)) {
                continue;
            }
            for (const LinkedMember& m : group.members) {
                classsheetinfm* cell = engine.cell(m.classIndex, p);
                if (!cell || (!overwrite && cell->occupied())) {
                    continue;
                }
                engine.putLine(m.classIndex, m.lineIndex, p, cellstatus::fixed);
            }
        }
    }
}

namespace {

// The periods of a block starting at the candidate: forward within its day part, continuing
// backwards before the candidate when the day part ends first. Empty when the day part is too
// short.
std::vector<int> blockPeriods(const weekstructure& week, int start, int length) {
    // Example: a morning of periods 1..4, start 3, length 3. The forward loop gives 3 and 4, and
    // the backward loop adds 2 at the front, giving 2,3,4. The length check above guarantees the
    // two loops together reach the full length.
    const bool morning = week.isMorning(start);
    const int first = morning ? week.firstMorning() : week.firstAfternoon();
    const int last = morning ? week.lastMorning() : week.lastAfternoon();
    if (last - first + 1 < length) {
        return {};
    }
    std::vector<int> periods;
    for (int p = start; p <= last && static_cast<int>(periods.size()) < length; ++p) {
        periods.push_back(p);
    }
    for (int p = start - 1; p >= first && static_cast<int>(periods.size()) < length; --p) {
        // Inserting at the front keeps the periods in ascending order.
        periods.insert(periods.begin(), p);
    }
    return periods;
}

// The used-day and tried-position lists are cleared at the start of every schedule call, so they
// apply to one group only.
class LinkedScheduler {
public:
    LinkedScheduler(PlacementRules& rules, common::RandomSource& random)
        : m_rules(rules), m_engine(rules.engine()), m_random(random) {}

    // A fixed position that is also held is counted once. Example: periods 5 with 2 fixed
    // positions, both in place, plus one other held position gives held 3 and needed 2. A group
    // that already has enough, or has no members, returns true without placing anything.
    bool schedule(const LinkedGroup& group) {
        const weekstructure& week = m_engine.week;
        // Positions the group already holds (its fixed ones, and any kept from an earlier run)
        // need no new lesson; a complete group has nothing to do.
        int held = static_cast<int>(group.fixedPositions.size());
        for (const Position& p : heldPositions(m_engine, group)) {
            held += std::find(group.fixedPositions.begin(), group.fixedPositions.end(), p) ==
                            group.fixedPositions.end()
                        ? 1
                        : 0;
        }
        int needed = group.periods - held;
        if (needed <= 0 || group.members.empty()) {
            return true;
        }
        const int length = group.blockLength;
        // Blocks are used only when the length exceeds 1, the lessons still needed cover a whole
        // block, and at least one day part is long enough for it.
        bool blocks = length > 1 && needed >= length &&
                      (week.morningcount >= length || week.afternooncount >= length);
        m_usedDays.clear();
        m_tried.clear();
        int passes = 0;
        // Each pass tries up to kMaxAttempts candidates. A pass that places nothing ends the group
        // with false, and so does going past kMaxAttempts passes. Lessons placed in earlier passes
        // stay in the timetable.
        while (needed > 0) {
            if (++passes > kMaxAttempts) {
                return false;
            }
            bool placed = false;
            for (int attempt = 0; attempt < kMaxAttempts && !placed; ++attempt) {
                const std::optional<Position> candidate = chooseCandidate(group);
                if (!candidate) {
                    continue;
                }
                std::vector<int> periods{candidate->period};
                if (blocks) {
                    periods = blockPeriods(week, candidate->period, length);
                    if (periods.empty()) {
                        continue;
                    }
                }
                placed = placeAll(group, candidate->day, periods);
                if (placed) {
                    m_usedDays.push_back(candidate->day);
                    // A block is only chosen when needed >= length, so this subtraction cannot
                    // take needed below zero.
                    needed -= static_cast<int>(periods.size());
                    blocks = false; // one block, then single lessons
                }
            }
            if (!placed) {
                return false;
            }
        }
        return true;
    }

private:
    // The period is drawn from earlycount+1 to earlycount+regular, so early self-study periods are
    // never offered. A member fits when its course timing is 0, when the timing is 1 and the
    // period is early, or when the timing is 2 and the period is not early. The candidate is
    // accepted when the fitting members reach half the member count, rounded by nearbyint. Under
    // the default rounding mode 3 members need 2, and a single member needs 0, so any position
    // passes for it. An accepted candidate goes into m_tried and is never offered again for this
    // group.
    std::optional<Position> chooseCandidate(const LinkedGroup& group) {
        const weekstructure& week = m_engine.week;
        const int regular = week.morningcount + week.afternooncount;
        if (regular <= 0 || week.daycount <= 0) {
            return std::nullopt;
        }
        int day = randomDay();
        for (int tries = 0; tries < kMaxCandidateTries; ++tries) {
            if (tries >= kTriesPerDay) {
                day = randomDay();
            }
            const Position candidate{day, week.earlycount + 1 + m_random.below(regular)};
            if (std::find(m_tried.begin(), m_tried.end(), candidate) != m_tried.end()) {
                continue;
            }
            int content = 0;
            for (const LinkedMember& m : group.members) {
                const classplaninfm* line = m_engine.planLineOf(m.classIndex, m.lineIndex);
                const int timing =
                    line->courseIndex >= 0
                        ? m_engine.coursetable[static_cast<std::size_t>(line->courseIndex)].timing
                        : 0;
                const bool early = isEarlyPosition(m_engine, candidate.period);
                content += timing == 0 || (timing == 1 && early) || (timing == 2 && !early) ? 1 : 0;
            }
            const double needed = std::nearbyint(static_cast<double>(group.members.size()) / 2.0);
            if (content >= needed) {
                m_tried.push_back(candidate);
                return candidate;
            }
        }
        return std::nullopt;
    }

    // Draws uniformly among days not used yet for this group, so the group's lessons go on
    // different days. Once every day is used, any day from 1 to daycount can be drawn.
    int randomDay() {
        const int days = m_engine.week.daycount;
        std::vector<int> open;
        for (int d = 1; d <= days; ++d) {
            if (std::find(m_usedDays.begin(), m_usedDays.end(), d) == m_usedDays.end()) {
                open.push_back(d);
            }
        }
        if (open.empty()) {
            return 1 + m_random.below(days);
        }
        return open[static_cast<std::size_t>(m_random.below(static_cast<int>(open.size())))];
    }

    // Tries each period of the block for each member. The first cell that is occupied or refused
    // by linkedGroupCheck undoes every cell this call placed and returns false. Each cell is
    // touched before putLine, so the undo record holds its state from before the change.
    bool placeAll(const LinkedGroup& group, int day, const std::vector<int>& periods) {
        CellUndo undo(m_engine);
        for (const LinkedMember& m : group.members) {
            for (int period : periods) {
                const Position p{day, period};
                const classsheetinfm* cell = m_engine.cell(m.classIndex, p);
                if (!cell || cell->occupied() ||
                    !m_rules.linkedGroupCheck(m.classIndex, m.lineIndex, p).allowed) {
                    undo.undo();
                    return false;
                }
                undo.touch(m.classIndex, p);
                m_engine.putLine(m.classIndex, m.lineIndex, p, cellstatus::fixed);
            }
        }
        return true;
    }

    PlacementRules& m_rules;
    Engine& m_engine;
    common::RandomSource& m_random;
    std::vector<int> m_usedDays;
    std::vector<Position> m_tried;
};

} // namespace

// Groups are scheduled one after another, so the later groups see the earlier groups' lessons. A
// failure only produces a warning, and the next group is still scheduled.
void scheduleLinkedGroups(PlacementRules& rules, const std::vector<LinkedGroup>& groups,
                          common::RandomSource& random, common::UserDialogs& dialogs) {
    LinkedScheduler scheduler(rules, random);
    for (const LinkedGroup& group : groups) {
        if (!scheduler.schedule(group)) {
            dialogs.message(common::MessageKind::Warning,
                            "<" + group.name +
                                ">关联组未能排设成功，请仔细检查关联组自身是否存在冲突！");
        }
    }
}

} // namespace tabwright::engine
