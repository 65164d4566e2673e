#pragma once

// Manual adjustment of one class's timetable in the class view: the first click selects a lesson
// and marks where it may go, the second moves or exchanges it (the holding area, "暂存区", is the
// column after the last day), "安排课程" and "清除课程" place and clear one cell, and every change
// is one step of an undo history bound to the class. The engine decides what may stand where;
// this only asks it in the order the view needs, and speaks through the session's dialogs.

#include "common/position.h"
#include "common/random_source.h"
#include "tabwright/engine/engine.h"
#include "tabwright/engine/passes/placement_group.h"
#include "tabwright/engine/passes/repair.h"
#include "tabwright/engine/rules/placement_rules.h"
#include "tabwright/shell/session.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tabwright::views {

// The view's check boxes that change how a click works.
struct AdjustmentOptions {
    bool animation = false;  // "显示调课动画": visual only
    bool continuous = false; // "连续从暂存调入课程"
    bool smart = false;      // "智能调课"
};

// One cell of one class before and after a step.
struct CellChange {
    int classIndex = -1;
    common::Position position;
    engine::classsheetinfm before;
    engine::classsheetinfm after;
};

// One undoable action: every cell it changed, partner classes' included. An exchange is a
// paired step, placing or clearing one cell a single one.
struct HistoryStep {
    bool paired = false;
    std::vector<CellChange> cells;
};

// Fills the holding area (the staging row) of class c with what is still unplaced: each line with
// whole periods left in a row of its own in plan order, then the half periods two to a row, a
// line's partner course with it, otherwise one drawn at random from the rest; rows that run out
// leave the rest out.
void fillHoldingArea(engine::Engine& engine, int c, common::RandomSource& random);

class AdjustmentHistory {
public:
    // Empties the history and binds it to the class.
    void reset(int classIndex);
    // Records a step made in class c: a history of another class is cleared first, and steps
    // after the current one are dropped.
    void record(int classIndex, HistoryStep step);
    bool canUndo(int classIndex) const;
    bool canRedo(int classIndex) const;
    // The step to write back (its before states) and the current position moved back; nothing
    // when there is none for the class.
    const HistoryStep* undo(int classIndex);
    // The step to write again (its after states).
    const HistoryStep* redo(int classIndex);
    // The steps undo and redo would write next (only while canUndo / canRedo).
    const HistoryStep& peekUndo() const { return m_steps[static_cast<std::size_t>(m_current)]; }
    const HistoryStep& peekRedo() const { return m_steps[static_cast<std::size_t>(m_current + 1)]; }
    int owner() const { return m_class; }
    int current() const { return m_current; }
    std::size_t size() const { return m_steps.size(); }

private:
    std::vector<HistoryStep> m_steps;
    int m_current = -1;
    int m_class = -1;
};

class Adjustment {
public:
    Adjustment(shell::Session& session, AdjustmentOptions& options, std::uint64_t seed);
    ~Adjustment();

    // The view opened on class c: history cleared and bound to it, the holding area rebuilt.
    void open(int classIndex);
    // The view moved to class c (or left class mode with -1): the selection is cleared and the
    // holding area rebuilt; the history stays.
    void showClass(int classIndex);
    int classIndex() const { return m_class; }

    // A left click on a cell of the class (holding area: day daycount + 1). Sets the modified
    // flag. True when cells changed. A selected holding-area lesson with no candidate position
    // (and "智能调课" off) shows its refusal on the first click only, until another lesson is
    // selected.
    bool click(common::Position position);
    std::optional<common::Position> selection() const { return m_selected; }
    const std::vector<std::string>& candidates() const { return m_candidates; }
    bool isCandidate(common::Position position) const;
    void clearSelection();

    // Why a second click at the position would be refused, while a lesson is selected: the
    // message the click would show, or the refusing rule's name for a silent refusal; empty when
    // nothing is selected, the position is a candidate, or the click would not be refused.
    std::string whyNot(common::Position position);

    // "安排课程", "清除课程", "排到暂存", undo and redo.
    bool placeCourse();
    bool clearCourse();
    void rebuildHoldingArea();
    bool undo();
    bool redo();
    bool canUndo() const { return m_history.canUndo(m_class); }
    bool canRedo() const { return m_history.canRedo(m_class); }
    const AdjustmentHistory& history() const { return m_history; }

    bool isHolding(common::Position position) const;

private:
    struct Tools;
    // The lines of a cell's two lessons (-1 for none).
    struct CellLines {
        int first = -1;
        int second = -1;
    };
    // The verdict of a second click, before anything changes.
    struct Verdict {
        enum class Kind { Nothing, Refused, Swap, SmartPlace, SmartSwap } kind = Kind::Nothing;
        std::string message; // the refusal, or the last notice of an allowed move
        engine::Rule rule = engine::Rule::None;
    };

    Tools& tools();
    engine::Engine& engine();
    CellLines linesAt(common::Position position) const;
    bool locked(int line) const;
    std::string lockMessage(int line) const;
    // Whether a lesson from the holding area may still enter the position's day part.
    bool segmentAllows(int line, common::Position position, std::string& message) const;
    // The manual move check with the rules' scores and flags put back afterwards.
    bool moveAllowed(int line, common::Position target, std::string& message,
                     engine::Rule* rule = nullptr);
    void select(common::Position position);
    Verdict verdict(common::Position from, common::Position to);
    bool secondClick(common::Position from, common::Position to);
    bool swapCells(common::Position from, common::Position to, const std::string& notice);
    bool smartPlace(common::Position from, common::Position to);
    // The displacement chain's freedom from the adjustment switches.
    engine::ChainFlags chainFlags();
    // "提示：…为预排课，将调动！" when a prearranged lesson moved and the switch asks for it.
    void noticeFixedMoved(const engine::classsheetinfm& cell, common::Position at);
    bool smartSwap(common::Position from, common::Position to);
    // Records the cells an undo record holds as one step (their states now as the after part).
    void recordStep(bool paired, const engine::CellUndo& changes);
    void write(const HistoryStep& step, bool after);
    void message(const std::string& text, common::MessageKind kind = common::MessageKind::Warning);
    std::string where(common::Position position) const;
    // "…节设置了‘不排’!…": a "不排" cell the switches keep closed.
    std::string blockedMessage(common::Position position) const;
    // The lock message when a step would move a locked teacher's lesson; empty otherwise.
    std::string stepLock(const HistoryStep& step) const;

    shell::Session& m_session;
    AdjustmentOptions& m_options;
    common::RandomSource m_random;
    std::unique_ptr<Tools> m_tools;
    int m_class = -1;
    std::optional<common::Position> m_selected;
    std::vector<std::string> m_candidates;
    // A holding-area lesson that can go nowhere says why once: the lesson (where it stood and
    // its texts) whose refusal was shown; clicks stay silent until another lesson is selected.
    bool m_warnedNowhere = false;
    common::Position m_warnedAt;
    std::string m_warnedLesson;
    AdjustmentHistory m_history;
};

} // namespace tabwright::views
