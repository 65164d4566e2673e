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
    m_rows = 5;
    m_columns = 5;
    m_periods = 0;
    const auto week = document::weekOf(m_session.document());
    if (!week || !week->isValid()) {
        return;
    }
    // A failed initialisation leaves the grid cleared, without a message.
    if (!m_session.initialiseEngine().ok) {
        return;
    }
    const Engine& engine = m_session.engine();
    const weekstructure& w = engine.week;
    m_periods = w.periodcount();
    m_early = w.earlycount;
    m_morning = w.morningcount;
    m_afternoon = w.afternooncount;
    m_columns = 1 + w.daycount * m_periods;
    m_rows = 2 + static_cast<int>(engine.classtable.size());
    m_texts.assign(static_cast<std::size_t>(m_rows),
                   std::vector<std::string>(static_cast<std::size_t>(m_columns)));
    for (int column = 1; column < m_columns; ++column) {
        m_texts[1][static_cast<std::size_t>(column)] = std::to_string((column - 1) % m_periods + 1);
    }
    for (std::size_t c = 0; c < engine.classtable.size(); ++c) {
        auto& row = m_texts[c + 2];
        row[0] = engine.classtable[c].name;
        for (int column = 1; column < m_columns; ++column) {
            const classsheetinfm* cell = engine.cell(static_cast<int>(c), *slotOf(column));
            if (cell && cell->occupied()) {
                row[static_cast<std::size_t>(column)] =
                    cell->secondCourse.empty() ? cell->course
                                               : cell->course + "/" + cell->secondCourse;
            }
        }
    }
}

std::string MainGrid::text(int row, int column) const {
    if (row < 0 || row >= static_cast<int>(m_texts.size()) || column < 0 || column >= m_columns) {
        return {};
    }
    return m_texts[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

std::optional<Position> MainGrid::slotOf(int column) const {
    if (column < 1 || column >= m_columns || m_periods < 1) {
        return std::nullopt;
    }
    return common::slotOfColumn(column, m_periods);
}

GridColour MainGrid::colour(int row, int column) const {
    if (row < 2 || column < 1) {
        return GridColour::ButtonFace;
    }
    GridColour colour = row % 2 == 0 ? GridColour::EvenRow : GridColour::OddRow;
    if (row == m_selectedRow && column == m_selectedColumn) {
        colour = GridColour::Selected;
    }
    const auto slot = slotOf(column);
    if (row == m_currentRow && slot &&
        std::find(m_highlights.begin(), m_highlights.end(), common::positionText(*slot)) !=
            m_highlights.end()) {
        colour = GridColour::Highlight;
    }
    return colour;
}

std::optional<std::string> MainGrid::dayName(int column) const {
    if (m_periods < 1 || column < 1 || column >= m_columns || column % m_periods == 0 ||
        (column + m_periods / 2) % m_periods != 0) {
        return std::nullopt;
    }
    const int day = (column - 1) / m_periods + 1;
    if (day > 7) {
        return std::nullopt;
    }
    return std::string(document::values::dayNames[static_cast<std::size_t>(day - 1)]);
}

std::vector<DayHeader> MainGrid::dayHeaders() const {
    std::vector<DayHeader> headers;
    if (m_periods < 1) {
        return headers;
    }
    for (int first = 1; first + m_periods - 1 < m_columns; first += m_periods) {
        DayHeader header{first, m_periods, -1, {}};
        for (int column = first; column < first + m_periods; ++column) {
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
    return m_periods > 0 && column > 0 && column % m_periods == 0;
}

bool MainGrid::blueLineAfter(int column) const {
    if (m_periods < 1 || column < 1) {
        return false;
    }
    const int within = column % m_periods;
    return within == m_early || within == m_early + m_morning ||
           within == m_early + m_morning + m_afternoon;
}

void MainGrid::clearSelection() {
    m_selectedRow = -1;
    m_selectedColumn = -1;
    m_highlights.clear();
}

void MainGrid::click(int row, int column) {
    Engine& engine = m_session.engine();
    const auto slot = slotOf(column);
    const int c = classOf(row);
    if (row < 2 || !slot || engine.timetable.empty() ||
        c >= static_cast<int>(engine.timetable.size())) {
        return;
    }
    m_currentRow = row;
    if (m_selectedRow < 0 || m_selectedRow != row) {
        PlacementRules rules(engine, m_session.document());
        ManualMoves moves(rules, m_session.document());
        m_highlights = moves.targets(engine.classtable[static_cast<std::size_t>(c)].name, *slot,
                                     m_session.dialogs());
        m_selectedRow = row;
        m_selectedColumn = column;
        return;
    }
    if (column == m_selectedColumn) {
        clearSelection();
        return;
    }
    if (swap(c, *slotOf(m_selectedColumn), *slot)) {
        clearSelection();
        refresh();
    }
}

bool MainGrid::swap(int c, Position selected, Position clicked) {
    Engine& engine = m_session.engine();
    const document::ConditionDocument& document = m_session.document();
    common::UserDialogs& dialogs = m_session.dialogs();
    const classsheetinfm a = *engine.cell(c, selected);
    const classsheetinfm b = *engine.cell(c, clicked);
    const int aFirst = a.occupied() ? engine.planLine(c, a.course) : -1;
    const int aSecond = a.occupied() ? engine.planLine(c, a.secondCourse) : -1;
    const int bFirst = b.occupied() ? engine.planLine(c, b.course) : -1;
    const int bSecond = b.occupied() ? engine.planLine(c, b.secondCourse) : -1;
    std::string message;
    if (!dayPartsCompatible(engine.week, selected, clicked, message)) {
        dialogs.message(common::MessageKind::Warning, message);
        return false;
    }
    if (aFirst == bFirst) {
        return false; // the same lesson: nothing to do, the selection stays
    }
    PlacementRules rules(engine, document);
    ManualMoves moves(rules, document);
    std::string notices;
    const std::pair<int, Position> checks[] = {
        {aFirst, clicked}, {bFirst, selected}, {aSecond, clicked}, {bSecond, selected}};
    for (const auto& [line, target] : checks) {
        if (line < 0) {
            continue;
        }
        if (!moves.moveCheck(c, line, target, message)) {
            dialogs.message(common::MessageKind::Warning, message);
            return false;
        }
        if (!message.empty()) {
            notices += (notices.empty() ? "" : "\r") + message;
        }
    }
    const bool warnCombined = moves.switches().isOn(document::ExchangeRecord::Switch::WarnCombined);
    m_session.setModified(true);
    std::vector<std::string> records;
    std::string warning;
    auto put = [&](int first, int second, Position at) {
        engine.putLine(c, first, at);
        if (second >= 0) {
            const classplaninfm* line = engine.planLineOf(c, second);
            classsheetinfm* cell = engine.cell(c, at);
            cell->secondCourse = line->course;
            cell->secondTeacher = line->teacher;
            cell->secondVenue = line->venue;
            std::string text;
            if (!moves.mergedClassMove(c, second, at, text, records)) {
                warning = text;
            }
        }
    };
    put(aFirst, aSecond, clicked);
    put(bFirst, bSecond, selected);
    for (const auto& [line, at] : {std::pair{aFirst, clicked}, std::pair{bFirst, selected}}) {
        std::string text;
        if (line >= 0 && !moves.mergedClassMove(c, line, at, text, records)) {
            warning = text;
        }
    }
    if (!notices.empty()) {
        dialogs.message(common::MessageKind::Information, notices);
    } else if (warnCombined && !warning.empty()) {
        dialogs.message(common::MessageKind::Warning, warning);
    }
    return true;
}

std::string bracketText(const std::string& caption) {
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
    if (!slot || c < 0 || !m_session.initialiseEngine().ok ||
        c >= static_cast<int>(engine.classtable.size())) {
        return std::nullopt;
    }
    const classsheetinfm* cell = engine.cell(c, *slot);
    return std::vector<std::string>{"查看[" + engine.classtable[static_cast<std::size_t>(c)].name +
                                        "]课程表",
                                    "查看[" + (cell ? cell->teacher : std::string()) + "]任课表",
                                    "查看[" + (cell ? cell->venue : std::string()) + "]使用详情"};
}

} // namespace tabwright::shell
