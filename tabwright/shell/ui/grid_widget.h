#pragma once

// Paints the main grid as MainGrid describes it, hands clicks back to it and offers the context
// menu that opens the class, teacher and venue timetables.

#include "tabwright/shell/main_grid.h"

#include <QTableWidget>

#include <array>
#include <functional>

class QAction;
class QMenu;

namespace tabwright::shell::ui {

class GridWidget final : public QTableWidget {
public:
    // What a view item of the context menu opens.
    enum ViewKind { ClassView = 0, TeacherView = 1, VenueView = 2 };
    // Called with the kind and the name between the brackets of the chosen view item.
    using ViewHandler = std::function<void(int kind, QString name)>;

    GridWidget(MainGrid& grid, QWidget* parent);

    // Refills every cell from the grid logic.
    void showGrid();

    void setViewHandler(ViewHandler handler) { m_viewHandler = std::move(handler); }
    // The context menu as it stands; prepareContextMenu sets its captions for a cell.
    QMenu* contextMenu() const { return m_menu; }
    void prepareContextMenu(int row, int column);
    // The three view items and "数据刷新", in menu order.
    QAction* viewAction(int kind) const { return m_viewActions.at(static_cast<std::size_t>(kind)); }
    QAction* refreshAction() const { return m_refreshAction; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildMenu();
    void view(int kind);
    void refreshData();
    void setSpans();
    void fitColumns();

    MainGrid& m_grid;
    ViewHandler m_viewHandler;
    QMenu* m_menu = nullptr;
    std::array<QAction*, 3> m_viewActions{};
    QAction* m_refreshAction = nullptr;
};

} // namespace tabwright::shell::ui
