/*
 * Turns the session's engine into the text and drawing attributes of the main timetable grid, and
 * handles the clicks that select and swap lessons. refresh rebuilds a row-major text table: row 0
 * stays empty (day names come from dayHeaders), row 1 holds period labels, and each later row is
 * one class. In those rows column 0 is the class name and each further column is one weekly slot.
 * Columns map to slots through the cached week, so after a failed refresh slotOf gives nothing and
 * clicks are ignored. A first click on a class row stores highlight targets from ManualMoves; a
 * second click in the same row clears the selection or asks ManualMoves to swap, then refreshes.
 */
#include "tabwright/shell/main_grid.h"

#include "tabwright/document/sections/values.h"
#include "tabwright/document/week.h"
#include "tabwright/engine/moves/manual_moves.h"

#include <algorithm>

namespace tabwright::shell {

using common::Position;
using namespace tabwright::engine;

MainGrid::MainGrid(Session& session) : m_session(session) {}

void MainGrid::refresh() {
    m_texts.clear();
    // 5×5 is the blank grid. m_texts stays empty, so text() returns empty strings for every cell.
    m_rows = 5;
    m_columns = 5;
    m_week.reset();
    // A week the document refuses, or a failed initialisation, leaves the grid cleared, without
    // a message; the engine is built again only when the document changed.
    if (!document::weekOf(m_session.document()) || !m_session.engineCurrent()) {
        return;
    }
    const Engine& engine = m_session.engine();
    const weekstructure& w = engine.week;
    m_week = w;
    const int periods = w.periodcount();
    // For example, a slotCount of 40 gives 41 columns, and 30 classes give 32 rows.
    m_columns = 1 + w.slotCount();
    m_rows = 2 + static_cast<int>(engine.classtable.size());
    m_texts.assign(static_cast<std::size_t>(m_rows),
                   std::vector<std::string>(static_cast<std::size_t>(m_columns)));
    for (int column = 1; column < m_columns; ++column) {
        // Labels repeat each day: with 8 periods, column 9 gives (8 % 8) + 1 = 1.
        m_texts[1][static_cast<std::size_t>(column)] = w.periodLabel((column - 1) % periods + 1);
    }
    for (std::size_t c = 0; c < engine.classtable.size(); ++c) {
        auto& row = m_texts[c + 2];
        row[0] = engine.classtable[c].name;
        for (int column = 1; column < m_columns; ++column) {
            // The dereference relies on slotOfColumn giving a slot for every column up to
            // slotCount; the cell itself may still be null.
            const classsheetinfm* cell = engine.cell(static_cast<int>(c), *slotOf(column));
            if (cell && cell->occupied()) {
                // Two courses sharing a slot show as course/secondCourse.
                row[static_cast<std::size_t>(column)] =
                    cell->secondCourse.empty() ? cell->course
                                               : cell->course + "/" + cell->secondCourse;
            }
        }
    }
}

std::string MainGrid::text(int row, int column) const {
    // Rows are checked against m_texts, so a cleared grid gives empty text while still reporting
    // 5×5.
    if (row < 0 || row >= static_cast<int>(m_texts.size()) || column < 0 || column >= m_columns) {
        return {};
    }
    return m_texts[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

std::optional<Position> MainGrid::slotOf(int column) const {
    if (!m_week) {
        return std::nullopt;
    }
    return m_week->slotOfColumn(column);
}

GridColour MainGrid::colour(int row, int column) const {
    // Header cells keep the button face. Among the later checks, the current-row highlight
    // overrides the selection colour.
    if (row < 2 || column < 1) {
        return GridColour::ButtonFace;
    }
    GridColour colour = row % 2 == 0 ? GridColour::EvenRow : GridColour::OddRow;
    if (row == m_selectedRow && column == m_selectedColumn) {
        colour = GridColour::Selected;
    }
    const auto slot = slotOf(column);
    // Highlights apply only on the row clicked last. Targets are compared as position texts.
    if (row == m_currentRow && slot &&
        std::find(m_highlights.begin(), m_highlights.end(), common::positionText(*slot)) !=
            m_highlights.end()) {
        colour = GridColour::Highlight;
    }
    return colour;
}

std::optional<std::string> MainGrid::dayName(int column) const {
    const int count = periods();
    // Names only the middle column of each day, where column + count/2 is a multiple of count. For
    // example, with count 8, columns 4 and 12 are named days 1 and 2. With one period a day, no
    // column is named.
    if (count < 1 || column < 1 || column >= m_columns || column % count == 0 ||
        (column + count / 2) % count != 0) {
        return std::nullopt;
    }
    const int day = (column - 1) / count + 1;
    // dayNames is indexed only for days 1 to 7; later days are left unnamed.
    if (day > 7) {
        return std::nullopt;
    }
    return std::string(document::values::dayNames[static_cast<std::size_t>(day - 1)]);
}

std::vector<DayHeader> MainGrid::dayHeaders() const {
    const int count = periods();
    std::vector<DayHeader> headers;
    if (count < 1) {
        return headers;
    }
    // Steps one whole day at a time and stops before a partial day; nameColumn stays -1 when no
    // column of the day passes dayName.
    for (int first = 1; first + count - 1 < m_columns; first += count) {
        DayHeader header{first, count, -1, {}};
        for (int column = first; column < first + count; ++column) {
            if (const auto name = dayName(column)) {
                header.nameColumn = column;
                header.name = *name;
            }
        }
        headers.push_back(std::move(header));
    }
    return headers;
}

bool MainGrid::redLineAfter(int column) const {
    // With 8 periods a day, the red line falls after columns 8, 16 and so on.
    return periods() > 0 && column > 0 && column % periods() == 0;
}

bool MainGrid::blueLineAfter(int column) const {
    if (!m_week || column < 1) {
        return false;
    }
    // within is the period number in the day, except that a day's last period gives 0, not
    // periods().
    const int within = column % periods();
    return within == m_week->lastPeriod(DayPart::Early) ||
           within == m_week->lastPeriod(DayPart::Morning) ||
           within == m_week->lastPeriod(DayPart::Afternoon);
}

void MainGrid::clearSelection() {
    m_selectedRow = -1;
    m_selectedColumn = -1;
    m_highlights.clear();
}

void MainGrid::click(int row, int column) {
    Engine& engine = m_session.engine();
    const auto slot = slotOf(column);
    // The check rejects header rows, unmapped columns, an empty timetable and class indexes past
    // its end.
    const int c = classOf(row);
    if (row < 2 || !slot || engine.timetable.empty() ||
        c >= static_cast<int>(engine.timetable.size())) {
        return;
    }
    m_currentRow = row;
    // On a first click, or a click on another row, the legal targets for this class and cell are
    // computed and the cell is selected; no swap happens.
    if (m_selectedRow < 0 || m_selectedRow != row) {
        PlacementRules rules(engine, m_session.document());
        ManualMoves moves(rules, m_session.document());
        m_highlights = moves.targets(engine.classtable[static_cast<std::size_t>(c)].name, *slot,
                                     m_session.dialogs());
        m_selectedRow = row;
        m_selectedColumn = column;
        return;
    }
    // Clicking the selected cell again deselects it.
    if (column == m_selectedColumn) {
        clearSelection();
        return;
    }
    // Swaps the selected cell's slot with the clicked one in the same class. Only a successful
    // swap clears the selection and redraws, so a refused swap keeps the highlights for another
    // try.
    if (swap(c, *slotOf(m_selectedColumn), *slot)) {
        clearSelection();
        refresh();
    }
}

bool MainGrid::swap(int c, Position selected, Position clicked) {
    PlacementRules rules(m_session.engine(), m_session.document());
    ManualMoves moves(rules, m_session.document());
    const SwapResult result = moves.swap(c, selected, clicked);
    common::UserDialogs& dialogs = m_session.dialogs();
    // A refusal is shown whatever swapped is. After a successful swap, notices take precedence and
    // the warning is shown only when there are none.
    if (!result.refusal.empty()) {
        dialogs.message(common::MessageKind::Warning, result.refusal);
    }
    if (!result.swapped) {
        return false;
    }
    // The session is marked modified only when the engine actually swapped.
    m_session.setModified(true);
    if (!result.notices.empty()) {
        dialogs.message(common::MessageKind::Information, result.notices);
    } else if (!result.warning.empty()) {
        dialogs.message(common::MessageKind::Warning, result.warning);
    }
    return true;
}

std::string bracketText(const std::string& caption) {
    // Returns the text between the first [ and the next ]. For example, 查看[X]课程表 gives X; the
    // result is empty when either bracket is missing.
    const auto open = caption.find('[');
    if (open == std::string::npos) {
        return {};
    }
    const auto close = caption.find(']', open + 1);
    if (close == std::string::npos) {
        return {};
    }
    return caption.substr(open + 1, close - open - 1);
}

std::optional<std::vector<std::string>> MainGrid::viewCaptions(int row, int column) {
    Engine& engine = m_session.engine();
    const int c = classOf(row);
    const auto slot = slotOf(column);
    // The engine as it stands: a context menu never rebuilds the tables.
    if (!slot || c < 0 || !engine.initialised || c >= static_cast<int>(engine.classtable.size())) {
        return std::nullopt;
    }
    const classsheetinfm* cell = engine.cell(c, *slot);
    // The three captions use the [name] form that bracketText reads back. An empty cell still
    // yields its captions, with empty brackets.
    return std::vector<std::string>{"查看[" + engine.classtable[static_cast<std::size_t>(c)].name +
                                        "]课程表",
                                    "查看[" + (cell ? cell->teacher : std::string()) + "]任课表",
                                    "查看[" + (cell ? cell->venue : std::string()) + "]使用详情"};
}

} // namespace tabwright::shell
