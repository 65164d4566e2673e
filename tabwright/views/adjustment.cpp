/*
 * Runs hand adjustment of one class's timetable. A first click selects a cell and lists the
 * positions it may go to. A second click asks verdict what the pair allows, then swaps the cells,
 * places or swaps through the repair tools, or refuses with a message. An extra column one day
 * past the week, the holding area, is rebuilt from the lessons still unplaced and serves as both
 * source and sink of lessons. Engine tools are cached in Tools, and every rule check runs under a
 * PlanGuard so plan scores come back unchanged. Each change goes through a CellUndo and is
 * recorded as a HistoryStep for the current class, and undo and redo write those cells back.
 */
#include "tabwright/views/adjustment.h"

#include "tabwright/engine/moves/manual_moves.h"
#include "tabwright/engine/passes/repair.h"
#include "tabwright/engine/scheduler/slot_filling.h"
#include "tabwright/views/view_lines.h"

#include <algorithm>
#include <cmath>

namespace tabwright::views {

using common::Position;
using engine::cellstatus;
using engine::classplaninfm;
using engine::classsheetinfm;
using Switch = document::ExchangeRecord::Switch;

// ---- History --------------------------------------------------------------------------------

void AdjustmentHistory::reset(int classIndex) {
    // Empties the history and binds it to one class. m_current is -1 when nothing can be undone;
    // otherwise it indexes the last applied step.
    m_steps.clear();
    m_current = -1;
    m_class = classIndex;
}

// Recording for a different class first discards the whole history, so undo only covers the class
// last worked on.
void AdjustmentHistory::record(int classIndex, HistoryStep step) {
    if (classIndex != m_class) {
        reset(classIndex);
    }
    // Drops any steps past the current one, so recording after an undo loses the redo tail. With
    // three steps and m_current 0, the list shrinks to one step and the new step becomes index 1.
    m_steps.resize(static_cast<std::size_t>(m_current + 1));
    m_steps.push_back(std::move(step));
    m_current = static_cast<int>(m_steps.size()) - 1;
}

bool AdjustmentHistory::canUndo(int classIndex) const {
    return classIndex == m_class && m_current >= 0;
}

bool AdjustmentHistory::canRedo(int classIndex) const {
    return classIndex == m_class && m_current + 1 < static_cast<int>(m_steps.size());
}

// Returns the step at m_current and then moves back one, so the caller reverts the step that was
// last applied.
const HistoryStep* AdjustmentHistory::undo(int classIndex) {
    if (!canUndo(classIndex)) {
        return nullptr;
    }
    return &m_steps[static_cast<std::size_t>(m_current--)];
}

// Moves forward first and returns the new current step, which is the one the last undo stepped
// back over.
const HistoryStep* AdjustmentHistory::redo(int classIndex) {
    if (!canRedo(classIndex)) {
        return nullptr;
    }
    return &m_steps[static_cast<std::size_t>(++m_current)];
}

// ---- The engine's tools, built once per document and initialisation --------------------------

struct Adjustment::Tools {
    // Members are built in declaration order, each from the ones before it, starting with rules.
    // The revision and initialisation count taken here are what tools() compares to decide on a
    // rebuild.
    Tools(engine::Engine& engine, const document::ConditionDocument& document,
          common::RandomSource& random, common::UserDialogs& dialogs)
        : rules(engine, document), moves(rules, document), slots(rules, moves, random, {}),
          repair(rules, slots, moves, random, dialogs), revision(document.revision()),
          initialisations(engine.initialisations) {}

    engine::PlacementRules rules;
    engine::ManualMoves moves;
    engine::SlotFilling slots;
    engine::Repair repair;
    std::uint64_t revision;
    std::uint64_t initialisations;
};

namespace {

enum class Segment { Early, Regular, Evening };

// Periods 1 to earlycount are Early; later periods are Regular or Evening as the week says. With
// earlycount 1, period 1 is Early and period 2 goes to isRegular.
Segment segmentOf(const engine::weekstructure& week, int period) {
    if (period <= week.earlycount) {
        return Segment::Early;
    }
    return week.isRegular(period) ? Segment::Regular : Segment::Evening;
}

// Picks the unplaced count kept for that segment. The final return covers values outside the three
// enumerators.
double unplacedIn(const Unplaced& u, Segment segment) {
    switch (segment) {
    case Segment::Early:
        return u.early;
    case Segment::Regular:
        return u.regular;
    case Segment::Evening:
        return u.evening;
    }
    return 0;
}

// The scores and candidate flags the rules move while checking, put back when the check is done:
// asking must leave the plans as they were.
class PlanGuard {
public:
    // Saves the score and candidate flag of every line of every plan, flattened in table order.
    explicit PlanGuard(engine::Engine& engine) : m_engine(engine) {
        for (const auto& plan : engine.classplantable) {
            for (const auto& line : plan.lines) {
                m_saved.push_back({line.score, line.candidate});
            }
        }
    }
    // Restores by walking the tables in the same order with a running index k. Lines beyond the
    // saved count are left as they are.
    ~PlanGuard() {
        std::size_t k = 0;
        for (auto& plan : m_engine.classplantable) {
            for (auto& line : plan.lines) {
                if (k < m_saved.size()) {
                    line.score = m_saved[k].first;
                    line.candidate = m_saved[k].second;
                }
                ++k;
            }
        }
    }
    // Not copyable, so the saved values are written back exactly once, when the guard's scope
    // ends.
    PlanGuard(const PlanGuard&) = delete;
    PlanGuard& operator=(const PlanGuard&) = delete;

private:
    engine::Engine& m_engine;
    std::vector<std::pair<double, bool>> m_saved;
};

} // namespace

// Rebuilds class c's holding column. Each line with at least one whole unplaced period gets a row.
// Lines with a fractional remainder are then paired into shared rows, preferring the first line's
// partnerCourse and otherwise a random remaining half. An out-of-range c does nothing.
void fillHoldingArea(engine::Engine& e, int c, common::RandomSource& random) {
    if (c < 0 || c >= static_cast<int>(e.classplantable.size())) {
        return;
    }
    // The holding column is the day just after the last teaching day.
    const int holding = e.week.daycount + 1;
    const int rows = e.week.periodcount();
    // Every row is cleared first, so lessons placed since the last rebuild do not linger.
    for (int p = 1; p <= rows; ++p) {
        e.clearCell(c, {holding, p});
    }
    const auto& lines = e.classplantable[static_cast<std::size_t>(c)].lines;
    std::vector<int> halves;
    int row = 1;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        // A total of 2.5 gives whole 2, so the line gets a full row and also joins the halves. A
        // total of 0.5 gives only a half.
        const double total = unplacedOf(e, c, static_cast<int>(l)).total();
        const double whole = std::floor(total);
        if (total > whole) {
            halves.push_back(static_cast<int>(l));
        }
        // Rows stop at periodcount; lines that find no free row are not shown.
        if (whole > 0 && row <= rows) {
            e.putLine(c, static_cast<int>(l), {holding, row++}, cellstatus::placed);
        }
    }
    // Each pass takes the earliest remaining half and makes it the row's main lesson. Its partner
    // fills the second course, teacher and venue. A last unpaired half stays alone in its row.
    while (!halves.empty() && row <= rows) {
        const int first = halves.front();
        halves.erase(halves.begin());
        const Position at{holding, row++};
        e.putLine(c, first, at, cellstatus::placed);
        const std::string& partner = lines[static_cast<std::size_t>(first)].partnerCourse;
        // An empty partnerCourse never matches, so such lines always fall through to the random
        // pick.
        auto second = std::find_if(halves.begin(), halves.end(), [&](int l) {
            return !partner.empty() && lines[static_cast<std::size_t>(l)].course == partner;
        });
        if (second == halves.end() && !halves.empty()) {
            // When no partner is among the halves, another remaining half is drawn at random.
            second = halves.begin() + random.below(static_cast<int>(halves.size()));
        }
        if (second != halves.end()) {
            const classplaninfm& half = lines[static_cast<std::size_t>(*second)];
            classsheetinfm* cell = e.cell(c, at);
            cell->secondCourse = half.course;
            cell->secondTeacher = half.teacher;
            cell->secondVenue = half.venue;
            halves.erase(second);
        }
    }
}

// m_random is shared by the engine tools and the holding-area pairing.
Adjustment::Adjustment(shell::Session& session, AdjustmentOptions& options, std::uint64_t seed)
    : m_session(session), m_options(options), m_random(seed) {}

Adjustment::~Adjustment() = default;

engine::Engine& Adjustment::engine() { return m_session.engine(); }

// Builds the tools lazily, and again whenever the document revision or the engine's initialisation
// count differs from the stored one. A Tools reference should therefore not be kept across a
// change to either.
Adjustment::Tools& Adjustment::tools() {
    const engine::Engine& e = m_session.engine();
    if (!m_tools || m_tools->revision != m_session.document().revision() ||
        m_tools->initialisations != e.initialisations) {
        m_tools.reset();
        m_tools = std::make_unique<Tools>(m_session.engine(), m_session.document(), m_random,
                                          m_session.dialogs());
    }
    return *m_tools;
}

// Empty text shows nothing, so callers can pass refusal texts that may be blank.
void Adjustment::message(const std::string& text, common::MessageKind kind) {
    if (!text.empty()) {
        m_session.dialogs().message(kind, text);
    }
}

// Class name followed by the slot name. An unset or out-of-range class yields the slot name alone.
std::string Adjustment::where(Position position) const {
    const auto& classes = m_session.engine().classtable;
    const std::string name = m_class >= 0 && m_class < static_cast<int>(classes.size())
                                 ? classes[static_cast<std::size_t>(m_class)].name
                                 : std::string();
    return name + m_session.engine().week.slotName(position);
}

std::string Adjustment::blockedMessage(Position position) const {
    return where(position) + "设置了‘不排’!若确实要在该位置排设课程，" + "\r" +
           "请重新设置‘课程互换设置’！";
}

bool Adjustment::isHolding(Position position) const {
    return position.day == m_session.engine().week.daycount + 1;
}

// Opening a class starts a fresh history for it, unlike showClass, which keeps the history.
void Adjustment::open(int classIndex) {
    m_history.reset(classIndex);
    showClass(classIndex);
}

// A negative index means no class: the selection is cleared and the holding area is left
// untouched.
void Adjustment::showClass(int classIndex) {
    m_class = classIndex;
    clearSelection();
    if (m_class >= 0) {
        rebuildHoldingArea();
    }
}

void Adjustment::clearSelection() {
    m_selected.reset();
    m_candidates.clear();
}

// Candidates are stored as position text, so the position is compared in that form.
bool Adjustment::isCandidate(Position position) const {
    return std::find(m_candidates.begin(), m_candidates.end(), common::positionText(position)) !=
           m_candidates.end();
}

// Plan line indices for the cell's main and second course. Entries stay at their default for an
// empty cell or an unset course, and callers treat negative values as none.
Adjustment::CellLines Adjustment::linesAt(Position position) const {
    CellLines lines;
    const engine::Engine& e = m_session.engine();
    const classsheetinfm* cell = e.cell(m_class, position);
    if (!cell || !cell->occupied()) {
        return lines;
    }
    if (!cell->course.empty()) {
        lines.first = e.planLine(m_class, cell->course);
    }
    if (!cell->secondCourse.empty()) {
        lines.second = e.planLine(m_class, cell->secondCourse);
    }
    return lines;
}

// True only for a line whose teacher index is in range and whose teacher is locked. A negative or
// unknown line is never locked.
bool Adjustment::locked(int line) const {
    const engine::Engine& e = m_session.engine();
    const classplaninfm* plan = e.planLineOf(m_class, line);
    return plan && plan->teacherIndex >= 0 &&
           plan->teacherIndex < static_cast<int>(e.teachertable.size()) &&
           e.teachertable[static_cast<std::size_t>(plan->teacherIndex)].locked;
}

std::string Adjustment::lockMessage(int line) const {
    const engine::Engine& e = m_session.engine();
    const classplaninfm* plan = e.planLineOf(m_class, line);
    const std::string teacher = plan ? plan->teacher : std::string();
    return "<" + teacher +
           ">教师的课程已锁定，不能调整该教师课程！若确定要调整该教师课程，请进入该教师任课表，"
           "取消对这个教师的锁定！";
}

// A negative line or a missing plan passes. Otherwise the line must still have unplaced periods in
// the target period's segment; if it has none, text receives the refusal for that segment.
bool Adjustment::segmentAllows(int line, Position position, std::string& text) const {
    const engine::Engine& e = m_session.engine();
    const classplaninfm* plan = e.planLineOf(m_class, line);
    if (line < 0 || !plan) {
        return true;
    }
    const Segment segment = segmentOf(e.week, position.period);
    if (unplacedIn(unplacedOf(e, m_class, line), segment) > 0) {
        return true;
    }
    const char* closing =
        segment == Segment::Early ? "” 课程不属于早自习或按教学计划早自习的该门课程已排完!"
        : segment == Segment::Regular ? "” 课程不属于上下午或按教学计划上下午的该门课程已排完!"
                                      : "” 课程不属于晚自习或按教学计划晚自习的该门课程已排完!";
    text = "暂存区内的 “" + plan->course + closing;
    return false;
}

// The rule check runs under a PlanGuard, so the scores and candidate flags it moves are restored
// before the result is returned.
bool Adjustment::moveAllowed(int line, Position target, std::string& text, engine::Rule* rule) {
    PlanGuard guard(engine());
    return tools().moves.moveCheck(m_class, line, target, text, rule);
}

// ---- First click ----------------------------------------------------------------------------

namespace {

// The lesson a cell shows, to tell one selection from another.
std::string lessonKey(const classsheetinfm& cell) {
    // Cells count as the same lesson when course, second course and teacher all match.
    return cell.course + "|" + cell.secondCourse + "|" + cell.teacher + "|";
}

} // namespace

// Records the selection and fills m_candidates with the position texts a second click may use.
// From the holding area it scans every weekday cell. From a weekday cell it asks the moves tool
// for targets, then adds holding rows that could trade with the clicked lesson.
void Adjustment::select(Position position) {
    m_selected = position;
    m_candidates.clear();
    engine::Engine& e = engine();
    const engine::weekstructure& week = e.week;
    const classsheetinfm* clicked = e.cell(m_class, position);
    if (!clicked) {
        return;
    }
    // The one-time "nowhere" warning is re-armed once a different position or lesson is selected,
    // so secondClick will warn again.
    if (m_warnedNowhere && (m_warnedAt != position || m_warnedLesson != lessonKey(*clicked))) {
        m_warnedNowhere = false;
    }
    const CellLines here = linesAt(position);
    std::string text;
    if (isHolding(position)) {
        const int g = here.first;
        const classplaninfm* half = e.planLineOf(m_class, here.second);
        // The second course counts only when its line is a half lesson; otherwise -1 makes its
        // checks pass.
        const int h = half && half->hasHalf ? here.second : -1;
        for (int d = 1; d <= week.daycount; ++d) {
            for (int p = 1; p <= week.periodcount(); ++p) {
                const Position q{d, p};
                const classsheetinfm* cell = e.cell(m_class, q);
                const CellLines there = linesAt(q);
                // Cells holding a locked teacher's lesson are never offered.
                if (locked(there.first) || locked(there.second)) {
                    continue;
                }
                // An empty holding row can take any weekday lesson that is not fixed, which sends
                // that lesson to holding.
                if (g < 0 && clicked->course.empty()) {
                    if (!cell->course.empty() && cell->status != cellstatus::fixed) {
                        m_candidates.push_back(common::positionText(q));
                    }
                    continue;
                }
                // Otherwise the target must not show the same course, and both lines need unplaced
                // periods in the target's segment and must pass the move check.
                if (g < 0 || cell->course == clicked->course || !segmentAllows(g, q, text) ||
                    !segmentAllows(h, q, text) || !moveAllowed(g, q, text) ||
                    (h >= 0 && !moveAllowed(h, q, text))) {
                    continue;
                }
                m_candidates.push_back(common::positionText(q));
            }
        }
        return;
    }
    {
        // The guard covers only the targets call; later checks bring their own guards.
        PlanGuard guard(e);
        const std::string className = e.classtable[static_cast<std::size_t>(m_class)].name;
        m_candidates = tools().moves.targets(className, position, m_session.dialogs());
    }
    // A locked lesson keeps the weekday targets already listed but is offered no holding rows.
    if (locked(here.first)) {
        return;
    }
    for (int p = 1; p <= week.periodcount(); ++p) {
        const Position r{week.daycount + 1, p};
        const classsheetinfm* cell = e.cell(m_class, r);
        if (!cell) {
            continue;
        }
        const CellLines there = linesAt(r);
        // Empty holding rows are always offered, so the lesson can be parked.
        if (cell->course.empty()) {
            m_candidates.push_back(common::positionText(r));
            continue;
        }
        const classplaninfm* half = e.planLineOf(m_class, there.second);
        const int h = half && half->hasHalf ? there.second : -1;
        // A filled holding row is offered when its lesson differs and could move into the clicked
        // cell, segment included.
        if (cell->course != clicked->course && moveAllowed(there.first, position, text) &&
            segmentAllows(there.first, position, text) && segmentAllows(h, position, text)) {
            m_candidates.push_back(common::positionText(r));
        }
    }
}

// ---- Second click ---------------------------------------------------------------------------

Adjustment::Verdict Adjustment::verdict(Position from, Position to) {
    using Kind = Verdict::Kind;
    // Decides a second click in order. A locked lesson in either cell refuses. Holding to holding
    // does nothing. Weekday to holding checks the holding lesson coming out. Otherwise
    // m_options.smart chooses a repair-driven place or swap over plain moves, and plain moves need
    // every present line to pass moveAllowed.
    Verdict v;
    engine::Engine& e = engine();
    const CellLines s = linesAt(from);
    const CellLines g = linesAt(to);
    for (int line : {s.first, s.second, g.first, g.second}) {
        if (line >= 0 && locked(line)) {
            return {Kind::Refused, lockMessage(line), engine::Rule::None};
        }
    }
    const bool fromHolding = isHolding(from);
    const bool toHolding = isHolding(to);
    const document::ExchangeRecord& switches = tools().moves.switches();
    auto refuse = [](std::string text, engine::Rule rule = engine::Rule::None) {
        return Verdict{Kind::Refused, std::move(text), rule};
    };
    // Runs the move checks in order; the first refusal wins, the last notice is kept.
    auto moves = [&](std::initializer_list<std::pair<int, Position>> checks) -> Verdict {
        // Starts as a Swap with no message. A passing check that still sets text leaves a notice:
        // passes with notices A then B end with B.
        Verdict allowed{Kind::Swap, "", engine::Rule::None};
        for (const auto& [line, target] : checks) {
            // Negative entries are absent lessons and are skipped.
            if (line < 0) {
                continue;
            }
            std::string text;
            engine::Rule rule = engine::Rule::None;
            if (!moveAllowed(line, target, text, &rule)) {
                return refuse(text, rule);
            }
            if (!text.empty()) {
                allowed.message = text;
            }
        }
        return allowed;
    };
    auto segments = [&](std::initializer_list<int> lines, Position target) -> std::string {
        for (int line : lines) {
            std::string text;
            if (!segmentAllows(line, target, text)) {
                return text;
            }
        }
        return {};
    };
    auto fixedRefusal = [&](Position at) -> std::string {
        const classsheetinfm* cell = e.cell(m_class, at);
        // A fixed cell refuses unless the MoveFixed switch is on.
        if (cell && cell->status == cellstatus::fixed && !switches.isOn(Switch::MoveFixed)) {
            return cell->course + " 课程为预排课，不能调整!若确实想调整，\r" +
                   "请点击“调课设置”按钮，勾选“预排课可以调整”。";
        }
        return {};
    };
    // Both ends in holding returns the default verdict untouched.
    if (fromHolding && toHolding) {
        return v;
    }
    if (toHolding) {
        // Dropping onto a holding row with the same main line changes nothing.
        if (g.first == s.first) {
            return v;
        }
        // Only the holding row's lessons are checked, since they are what enters the weekday cell.
        const Verdict checked = moves({{g.first, from}, {g.second, from}});
        if (checked.kind == Kind::Refused) {
            return checked;
        }
        if (std::string text = segments({g.first, g.second}, from); !text.empty()) {
            return refuse(text);
        }
        return checked;
    }
    // The smart paths clear the cells they fill: a "不排" cell may take part only when the
    // switches allow it, and two empty cells have nothing to move.
    auto blockedRefusal = [&](Position at) -> std::string {
        const classsheetinfm* cell = e.cell(m_class, at);
        return cell && cell->status == cellstatus::blocked && !switches.isOn(Switch::UseForbidden)
                   ? blockedMessage(at)
                   : std::string();
    };
    if (fromHolding) {
        if (m_options.smart) {
            // Smart placement needs a lesson in the holding cell, and the target must be neither
            // fixed nor blocked unless the switches allow it.
            if (s.first < 0) {
                return v;
            }
            for (const std::string& text : {fixedRefusal(to), blockedRefusal(to)}) {
                if (!text.empty()) {
                    return refuse(text);
                }
            }
            return {Kind::SmartPlace, "", engine::Rule::None};
        }
        // The plain path checks the holding lesson's segment before its move rules.
        if (g.first == s.first) {
            return v;
        }
        if (std::string text = segments({s.first, s.second}, to); !text.empty()) {
            return refuse(text);
        }
        return moves({{s.first, to}, {s.second, to}});
    }
    std::string text;
    // Day parts must agree before either path is tried.
    if (!engine::dayPartsCompatible(e.week, from, to, text)) {
        return refuse(text);
    }
    if (m_options.smart) {
        // Two empty cells give the default verdict.
        if (s.first < 0 && s.second < 0 && g.first < 0 && g.second < 0) {
            return v;
        }
        for (Position at : {from, to}) {
            for (const std::string& refusal : {fixedRefusal(at), blockedRefusal(at)}) {
                if (!refusal.empty()) {
                    return refuse(refusal);
                }
            }
        }
        return {Kind::SmartSwap, "", engine::Rule::None};
    }
    if (s.first == g.first) {
        return v;
    }
    // Checks run as source main into target, target main back, then both second courses.
    return moves({{s.first, to}, {g.first, from}, {s.second, to}, {g.second, from}});
}

// Explains, for a position that is not a candidate, why it was refused. It returns empty when
// nothing is selected, the position is the selection or a candidate, there is no class, or the
// cell does not exist. Otherwise it returns the verdict's message, or the rule's name when the
// message is blank.
std::string Adjustment::whyNot(Position position) {
    if (!m_selected || *m_selected == position || isCandidate(position) || m_class < 0 ||
        !engine().cell(m_class, position)) {
        return {};
    }
    const Verdict v = verdict(*m_selected, position);
    if (v.kind != Verdict::Kind::Refused) {
        return {};
    }
    return v.message.empty() ? std::string(engine::ruleName(v.rule)) : v.message;
}

bool Adjustment::click(Position position) {
    // The session is marked modified on every click, including clicks that are then ignored.
    m_session.setModified(true);
    if (m_class < 0 || !engine().cell(m_class, position) ||
        position.day > engine().week.daycount + 1) {
        // Returns true only when a second click changed cells. A first click selects, and clicking
        // the selection again unselects.
        return false;
    }
    if (!m_selected) {
        select(position);
        return false;
    }
    if (*m_selected == position) {
        clearSelection();
        return false;
    }
    return secondClick(*m_selected, position);
}

bool Adjustment::secondClick(Position from, Position to) {
    const bool fromHolding = isHolding(from);
    // A holding lesson with no candidate can only be refused wherever it is clicked to: it says
    // why once, not on every click.
    const bool nowhere = fromHolding && m_candidates.empty() && !m_options.smart;
    // quiet holds only after the warning has already been given for this same holding lesson.
    const bool quiet = nowhere && m_warnedNowhere;
    auto warn = [&](const std::string& text) {
        if (quiet) {
            return;
        }
        message(text);
        // Remembers the position and lesson, so select can tell when to re-arm the warning.
        if (nowhere) {
            const classsheetinfm* cell = engine().cell(m_class, from);
            m_warnedNowhere = true;
            m_warnedAt = from;
            m_warnedLesson = cell ? lessonKey(*cell) : std::string();
        }
    };
    if (fromHolding && !isHolding(to)) {
        // The placement limits are worth seeing before anything else, refused or not.
        const CellLines s = linesAt(from);
        if (s.first >= 0) {
            PlanGuard guard(engine());
            std::string text;
            if (!tools().rules.positionLimits(m_class, s.first, to, text)) {
                warn(text);
            }
        }
    }
    const Verdict v = verdict(from, to);
    switch (v.kind) {
    case Verdict::Kind::Nothing:
        return false;
    case Verdict::Kind::Refused:
        warn(v.message.empty() ? std::string(engine::ruleName(v.rule)) : v.message);
        return false;
    case Verdict::Kind::SmartPlace:
        return smartPlace(from, to);
    case Verdict::Kind::SmartSwap:
        return smartSwap(from, to);
    case Verdict::Kind::Swap:
        return swapCells(from, to, v.message);
    }
    return false;
}

// Applies an allowed plain swap through the moves tool, records it and updates the selection and
// holding area. The target copy and source flags are read first because exchange rewrites both
// cells.
bool Adjustment::swapCells(Position from, Position to, const std::string& notice) {
    engine::Engine& e = engine();
    const bool fromHolding = isHolding(from);
    const bool toHolding = isHolding(to);
    const CellLines s = linesAt(from);
    const classsheetinfm target = *e.cell(m_class, to);
    const classplaninfm* sLine = e.planLineOf(m_class, s.first);
    const bool sourceShowedNothing =
        e.cell(m_class, from)->course.empty() && e.cell(m_class, from)->secondCourse.empty();

    engine::CellUndo changes(e);
    std::vector<std::string> records;
    const std::string warning = tools().moves.exchange(m_class, from, to, true, changes, records);

    bool keepSelection = false;
    bool rebuild = false;
    // Continuous placement only follows a move into an empty cell from holding.
    if (fromHolding && m_options.continuous && !target.occupied() && s.first >= 0) {
        // Continuous placement: the holding cell keeps its course while periods are left.
        classsheetinfm* holding = e.cell(m_class, from);
        // After the move, the holding cell is refilled with the same line while its unplaced total
        // is above zero. When the total reaches zero the cell is cleared.
        if (unplacedOf(e, m_class, s.first).total() > 0) {
            changes.touch(m_class, from);
            e.putLine(m_class, s.first, from, cellstatus::placed);
            if (s.second >= 0) {
                const classplaninfm* half = e.planLineOf(m_class, s.second);
                holding->secondCourse = half->course;
                holding->secondTeacher = half->teacher;
                holding->secondVenue = half->venue;
            }
            keepSelection = true;
        } else {
            changes.touch(m_class, from);
            holding->clear();
        }
    } else if (fromHolding && !target.occupied()) {
        rebuild = true;
    }
    // A move into holding from an empty cell or of a half lesson also leaves the pairing stale.
    if (toHolding && (sourceShowedNothing || (sLine && sLine->hasHalf))) {
        rebuild = true;
    }
    recordStep(true, changes);

    const bool warnCombined = tools().moves.switches().isOn(Switch::WarnCombined);
    // A verdict notice takes precedence; the exchange warning shows only if there is no notice and
    // WarnCombined is on.
    if (!notice.empty()) {
        message(notice, common::MessageKind::Information);
    } else if (warnCombined && !warning.empty()) {
        message(warning);
    }
    // When continuing, the now-filled target is removed from the candidates and the selection
    // stays.
    if (keepSelection) {
        const std::string text = common::positionText(to);
        m_candidates.erase(std::remove(m_candidates.begin(), m_candidates.end(), text),
                           m_candidates.end());
    } else {
        clearSelection();
    }
    if (rebuild) {
        rebuildHoldingArea();
    }
    return true;
}

engine::ChainFlags Adjustment::chainFlags() {
    const document::ExchangeRecord& switches = tools().moves.switches();
    // Order matters to ChainFlags: MoveFixed first, then UseForbidden.
    return {switches.isOn(Switch::MoveFixed), switches.isOn(Switch::UseForbidden)};
}

void Adjustment::noticeFixedMoved(const classsheetinfm& cell, Position at) {
    if (cell.status == cellstatus::fixed && tools().moves.switches().isOn(Switch::WarnFixed)) {
        message("提示：" + where(at) + ":" + cell.course + " 为预排课，将调动！",
                common::MessageKind::Information);
    }
}

// Clears the target, then asks repair to displace the holding lesson or lessons into it, carrying
// the holding cell's status. The target's old content is then moved to the holding cell. On
// failure, every cell recorded in changes is undone.
bool Adjustment::smartPlace(Position from, Position to) {
    engine::Engine& e = engine();
    Tools& t = tools();
    const CellLines s = linesAt(from);
    const classsheetinfm holding = *e.cell(m_class, from);
    const classsheetinfm target = *e.cell(m_class, to);
    const engine::ChainFlags flags = chainFlags();
    engine::CellUndo changes(e);
    // touch records the cell in changes before it is cleared, so undo can restore it.
    changes.touch(m_class, to)->clear();
    {
        PlanGuard guard(e);
        if (s.first < 0 ||
            !t.repair.displace(m_class, s.first, to, flags, holding.status, &changes)) {
            changes.undo();
            message("智能调课未能完成!");
            return false;
        }
        if (s.second >= 0 &&
            !t.repair.displace(m_class, s.second, to, flags, holding.status, &changes)) {
            changes.undo();
            return false;
        }
    }
    // What stood at the target waits in the holding cell, with its own status.
    classsheetinfm* cell = changes.touch(m_class, from);
    *cell = target;
    // The copied target still names its old position, so the position is set to the holding cell.
    cell->position = common::positionText(from);
    // An empty target leaves the holding cell cleared rather than holding a copy.
    if (!target.occupied()) {
        cell->clear();
    }
    noticeFixedMoved(target, to);
    recordStep(true, changes);
    clearSelection();
    return true;
}

// Clears both cells, then displaces the four lessons in order, each carrying the status of the
// cell it came from. The first failure stops the loop, and every change is then undone.
bool Adjustment::smartSwap(Position from, Position to) {
    engine::Engine& e = engine();
    Tools& t = tools();
    const CellLines s = linesAt(from);
    const CellLines g = linesAt(to);
    const classsheetinfm a = *e.cell(m_class, from);
    const classsheetinfm b = *e.cell(m_class, to);
    const engine::ChainFlags flags = chainFlags();
    engine::CellUndo changes(e);
    changes.touch(m_class, from)->clear();
    changes.touch(m_class, to)->clear();
    bool done = true;
    {
        PlanGuard guard(e);
        for (const auto& [line, at, status] :
             {std::tuple{s.first, to, a.status}, std::tuple{s.second, to, a.status},
              std::tuple{g.first, from, b.status}, std::tuple{g.second, from, b.status}}) {
            if (line >= 0 && !t.repair.displace(m_class, line, at, flags, status, &changes)) {
                done = false;
                break;
            }
        }
    }
    if (!done) {
        changes.undo();
        message("智能调课未完成!");
        return false;
    }
    noticeFixedMoved(a, from);
    noticeFixedMoved(b, to);
    recordStep(true, changes);
    clearSelection();
    return true;
}

// ---- Placing, clearing, the holding area ----------------------------------------------------

bool Adjustment::placeCourse() {
    // Fills the selected cell with a course picked from a dialog. A weekday cell must be empty
    // and, unless UseForbidden is on, not blocked. Courses offered are those with unplaced periods
    // in the cell's segment, or any unplaced periods at all for holding.
    if (!m_selected) {
        message("请选择要安排课程的位置！");
        return false;
    }
    engine::Engine& e = engine();
    const Position at = *m_selected;
    const classsheetinfm* cell = e.cell(m_class, at);
    if (!cell) {
        return false;
    }
    const bool holding = isHolding(at);
    const std::string& className = e.classtable[static_cast<std::size_t>(m_class)].name;
    if (!holding && !cell->course.empty()) {
        message(className + " " + e.week.slotName(at) + "，已安排了" + cell->course + "课程!");
        return false;
    }
    if (!holding && cell->status == cellstatus::blocked &&
        !tools().moves.switches().isOn(Switch::UseForbidden)) {
        message(blockedMessage(at));
        return false;
    }
    const Segment segment = segmentOf(e.week, at.period);
    std::vector<std::string> courses;
    const auto& lines = e.classplantable[static_cast<std::size_t>(m_class)].lines;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Unplaced u = unplacedOf(e, m_class, static_cast<int>(l));
        if ((holding ? u.total() : unplacedIn(u, segment)) > 0) {
            courses.push_back(lines[l].course);
        }
    }
    if (courses.empty()) {
        message(className + (holding ? " 课程按教学计划规定已排完！"
                             : segment == Segment::Early   ? " 早自习课程已排完!"
                             : segment == Segment::Regular ? " 上下午课程已排完!"
                                                           : " 晚自习课程已排完!"));
        return false;
    }
    common::ChoiceRequest request;
    request.title = "请选择要安排的课程";
    request.items = courses;
    const std::vector<std::string> chosen = m_session.dialogs().choose(request);
    if (chosen.empty()) {
        return false;
    }
    const int l = e.planLine(m_class, chosen.front());
    const classplaninfm* line = e.planLineOf(m_class, l);
    if (!line) {
        return false;
    }
    if (!holding) {
        std::string refusal;
        // Half lessons cannot be put into regular periods this way.
        if (segment == Segment::Regular && line->hasHalf) {
            refusal = "不能用这种方式指定单双周课程！";
        } else {
            PlanGuard guard(e);
            Tools& t = tools();
            // The line is marked as a candidate for the check; the guard puts the flag back
            // afterwards.
            const_cast<classplaninfm*>(line)->candidate = true;
            // Regular periods use the slot-filling check; early and evening periods use the
            // self-study check.
            const engine::Verdict v = segment == Segment::Regular
                                          ? t.rules.slotFillingCheck(m_class, l, at)
                                          : t.rules.selfStudyCheck(m_class, l, at);
            if (!v.allowed) {
                refusal = v.message.empty() ? std::string(engine::ruleName(v.rule)) : v.message;
            }
        }
        if (!refusal.empty()) {
            message(refusal);
            return false;
        }
    }
    engine::CellUndo changes(e);
    changes.touch(m_class, at);
    e.putLine(m_class, l, at, cellstatus::placed);
    // Single-cell steps are recorded with paired false.
    recordStep(false, changes);
    clearSelection();
    return true;
}

bool Adjustment::clearCourse() {
    if (!m_selected) {
        message("请选择要清除课程的位置！");
        return false;
    }
    engine::Engine& e = engine();
    const Position at = *m_selected;
    const classsheetinfm* cell = e.cell(m_class, at);
    if (!cell) {
        return false;
    }
    // Blocked cells are never cleared here.
    if (cell->status == cellstatus::blocked) {
        return false; // a position the class may not use stays marked
    }
    const CellLines here = linesAt(at);
    for (int line : {here.first, here.second}) {
        if (line >= 0 && locked(line)) {
            message(lockMessage(line));
            return false;
        }
    }
    engine::CellUndo changes(e);
    changes.touch(m_class, at)->clear();
    recordStep(false, changes);
    clearSelection();
    return true;
}

void Adjustment::rebuildHoldingArea() {
    fillHoldingArea(engine(), m_class, m_random);
    clearSelection();
}

// ---- History --------------------------------------------------------------------------------

void Adjustment::recordStep(bool paired, const engine::CellUndo& changes) {
    // Keeps only the cells whose current content differs from the saved content. A step that
    // changed nothing is not recorded.
    HistoryStep step;
    step.paired = paired;
    for (const engine::CellUndo::Saved& saved : changes.saved()) {
        const classsheetinfm* now = engine().cell(saved.classIndex, saved.position);
        if (now && !(*now == saved.cell)) {
            step.cells.push_back({saved.classIndex, saved.position, saved.cell, *now});
        }
    }
    if (!step.cells.empty()) {
        // Steps are recorded under the current class, so switching classes clears the history.
        m_history.record(m_class, std::move(step));
    }
}

// Writes each cell's before or after value. Undo walks the cells backwards, so a cell saved twice
// ends at its earliest before value. If any written cell is in the class's holding column, the
// column is rebuilt.
void Adjustment::write(const HistoryStep& step, bool after) {
    engine::Engine& e = engine();
    bool holding = false;
    auto put = [&](const CellChange& change) {
        if (classsheetinfm* cell = e.cell(change.classIndex, change.position)) {
            *cell = after ? change.after : change.before;
        }
        holding = holding || (change.classIndex == m_class && isHolding(change.position));
    };
    if (after) {
        std::for_each(step.cells.begin(), step.cells.end(), put);
    } else {
        std::for_each(step.cells.rbegin(), step.cells.rend(), put);
    }
    clearSelection();
    if (holding) {
        rebuildHoldingArea();
    }
}

// Both the before and after state of every changed cell are checked, main and second course. Each
// course is looked up in the plan of that change's class.
std::string Adjustment::stepLock(const HistoryStep& step) const {
    const engine::Engine& e = m_session.engine();
    for (const CellChange& change : step.cells) {
        for (const classsheetinfm* cell : {&change.before, &change.after}) {
            for (const std::string& course : {cell->course, cell->secondCourse}) {
                if (course.empty()) {
                    continue;
                }
                const int l = e.planLine(change.classIndex, course);
                const classplaninfm* plan = e.planLineOf(change.classIndex, l);
                if (plan && plan->teacherIndex >= 0 &&
                    plan->teacherIndex < static_cast<int>(e.teachertable.size()) &&
                    e.teachertable[static_cast<std::size_t>(plan->teacherIndex)].locked) {
                    return "<" + plan->teacher +
                           ">教师的课程已锁定，不能调整该教师课程！若确定要调整该教师课程，请进入"
                           "该教师任课表，取消对这个教师的锁定！";
                }
            }
        }
    }
    return {};
}

bool Adjustment::undo() {
    if (!m_history.canUndo(m_class)) {
        return false;
    }
    // A step that moves a locked teacher's lesson waits until the lock is lifted.
    if (const std::string lock = stepLock(m_history.peekUndo()); !lock.empty()) {
        message(lock);
        return false;
    }
    // The null check only repeats the canUndo test made above.
    const HistoryStep* step = m_history.undo(m_class);
    if (!step) {
        return false;
    }
    write(*step, false);
    return true;
}

bool Adjustment::redo() {
    if (!m_history.canRedo(m_class)) {
        return false;
    }
    // Redo is held back by a locked teacher the same way undo is.
    if (const std::string lock = stepLock(m_history.peekRedo()); !lock.empty()) {
        message(lock);
        return false;
    }
    const HistoryStep* step = m_history.redo(m_class);
    if (!step) {
        return false;
    }
    write(*step, true);
    return true;
}

} // namespace tabwright::views
