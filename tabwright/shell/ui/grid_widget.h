#pragma once

// Paints the main grid as MainGrid describes it and hands clicks back to it.

#include "tabwright/shell/main_grid.h"

#include <QTableWidget>

namespace tabwright::shell::ui {

class GridWidget final : public QTableWidget {
public:
    GridWidget(MainGrid& grid, QWidget* parent);

    // Refills every cell from the grid logic.
    void showGrid();

private:
    MainGrid& m_grid;
};

} // namespace tabwright::shell::ui
