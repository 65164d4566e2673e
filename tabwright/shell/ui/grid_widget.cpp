#include "tabwright/shell/ui/grid_widget.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace tabwright::shell::ui {

namespace {

QColor colourOf(GridColour colour, const QPalette& palette) {
    switch (colour) {
    case GridColour::ButtonFace:
        return palette.color(QPalette::Button);
    case GridColour::EvenRow:
        return palette.color(QPalette::ToolTipBase);
    case GridColour::OddRow:
        return QColor(192, 220, 192);
    case GridColour::Selected:
        return QColor(Qt::blue);
    case GridColour::Highlight:
        return QColor(0, 255, 0);
    }
    return palette.color(QPalette::Base);
}

// The day separators: red after each day, blue after the early, morning and afternoon periods.
class LineDelegate final : public QStyledItemDelegate {
public:
    LineDelegate(MainGrid& grid, QObject* parent) : QStyledItemDelegate(parent), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const int column = index.column();
        const QRect r = option.rect;
        if (m_grid.redLineAfter(column)) {
            painter->setPen(QPen(Qt::red, 2));
            painter->drawLine(r.topRight(), r.bottomRight());
        } else if (index.row() >= 1 && m_grid.blueLineAfter(column)) {
            painter->setPen(QPen(Qt::blue, 2));
            painter->drawLine(r.topRight(), r.bottomRight());
        }
    }

private:
    MainGrid& m_grid;
};

} // namespace

GridWidget::GridWidget(MainGrid& grid, QWidget* parent) : QTableWidget(parent), m_grid(grid) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(17 * 2);
    verticalHeader()->setDefaultSectionSize(18 + 4);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setItemDelegate(new LineDelegate(m_grid, this));
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int column) {
        m_grid.click(row, column);
        showGrid();
    });
    showGrid();
}

void GridWidget::showGrid() {
    setRowCount(m_grid.rows());
    setColumnCount(m_grid.columns());
    setColumnWidth(0, 64 * 2);
    for (int row = 0; row < m_grid.rows(); ++row) {
        for (int column = 0; column < m_grid.columns(); ++column) {
            QString text = QString::fromStdString(m_grid.text(row, column));
            if (row == 0 && column > 0) {
                text = QString::fromStdString(m_grid.dayName(column).value_or(""));
            } else if (row == 0 && column == 0) {
                text = QStringLiteral("节次");
            } else if (row == 1 && column == 0) {
                text = QStringLiteral("班次");
            }
            auto* item = new QTableWidgetItem(text);
            item->setBackground(colourOf(m_grid.colour(row, column), palette()));
            item->setTextAlignment(Qt::AlignCenter);
            setItem(row, column, item);
        }
    }
}

} // namespace tabwright::shell::ui
