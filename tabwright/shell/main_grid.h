#pragma once

// The main window's whole-school grid as logic: its shape, texts, colours and header marks, the
// two-click swap of a class's lessons under the manual move rules, and the context menu captions.
// The widget only paints what this says.

#include "common/position.h"
#include "tabwright/document/week.h"
#include "tabwright/shell/session.h"

#include <optional>
#include <string>
#include <vector>

namespace tabwright::shell {

enum class GridColour { ButtonFace, EvenRow, OddRow, Selected, Highlight };

// One day's stretch of row 0, drawn as a single cell; the day name stands at the top left of the
// middle column, when the day has one.
struct DayHeader {
    int firstColumn = 0;
    int columnCount = 0;
    int nameColumn = -1;
    std::string name;

    bool operator==(const DayHeader&) const = default;
};

// The text between "[" and "]" of a view item's caption; empty when there is none.
std::string bracketText(const std::string& caption);

class MainGrid {
public:
    explicit MainGrid(Session& session);

    // Rebuilds the grid from the engine (initialising it); 5 x 5 and empty without a week.
    void refresh();

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    std::string text(int row, int column) const;
    GridColour colour(int row, int column) const;
    // The day name written in row 0 at this column (the middle column of its day), if any.
    std::optional<std::string> dayName(int column) const;
    // Row 0 day by day, in column order.
    std::vector<DayHeader> dayHeaders() const;
    // A red line at the right edge of each day's last column, a blue one after the early, morning
    // and afternoon periods.
    bool redLineAfter(int column) const;
    bool blueLineAfter(int column) const;
    // The slot of a data column.
    std::optional<common::Position> slotOf(int column) const;

    // A left click on a data cell: select, unselect or swap.
    void click(int row, int column);
    int selectedRow() const { return m_selectedRow; }
    int selectedColumn() const { return m_selectedColumn; }
    const std::vector<std::string>& highlights() const { return m_highlights; }
    void clearSelection();

    // The captions of the three view items for a right click on a cell, or nothing when they
    // keep their previous captions.
    std::optional<std::vector<std::string>> viewCaptions(int row, int column);

private:
    int classOf(int row) const { return row - 2; }
    int periods() const { return m_week ? m_week->periodcount() : 0; }
    bool swap(int c, common::Position selected, common::Position clicked);

    Session& m_session;
    int m_rows = 5;
    int m_columns = 5;
    // The week the grid was drawn for; nothing while it shows the empty 5 x 5.
    std::optional<document::Week> m_week;
    std::vector<std::vector<std::string>> m_texts;
    int m_selectedRow = -1;
    int m_selectedColumn = -1;
    int m_currentRow = -1;
    std::vector<std::string> m_highlights;
};

} // namespace tabwright::shell
