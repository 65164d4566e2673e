/*
 * Shows a MainGrid timetable in a Qt table. Each showGrid copies the grid's size, texts and
 * colours into fresh items, sets the spans and fits the columns. It runs again after every click
 * and every data refresh. A private delegate paints over the cells: the split corner, the day
 * names in row 0, and the red and blue separators the grid asks for. The context menu's three view
 * actions take their captions from the grid for the cell in question, and choosing one passes the
 * bracketed name to the view handler. The widget and the delegate share the MainGrid reference.
 */
#include "tabwright/shell/ui/grid_widget.h"

#include "common/ui/qt_text.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace tabwright::shell::ui {

namespace {

using common::ui::qt;
using common::ui::utf8;

// Button face and even rows follow the palette, while odd, selected and highlight rows use fixed
// colours. An out-of-range value falls back to the palette's Base colour.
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

// Draws the header marks over the cells: the split corner cell, the day names and the day
// separators (red after each day, blue after the early, morning and afternoon periods). The two
// corner cells and each day of row 0 are spans, so no grid line crosses them.
class LineDelegate final : public QStyledItemDelegate {
public:
    // The view is the Qt parent, so the delegate is destroyed with it.
    LineDelegate(MainGrid& grid, QTableView& view)
        : QStyledItemDelegate(&view), m_grid(grid), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The base paints background and text first, so the marks land on top.
        QStyledItemDelegate::paint(painter, option, index);
        const int row = index.row();
        const int column = index.column();
        const QRect r = option.rect;
        // save/restore keeps the pens set here from leaking into the next cell.
        painter->save();
        if (row == 0 && column == 0) {
            paintCorner(painter, r);
        } else if (row == 0) {
            paintDayName(painter, r, column);
        }
        // A span ends at its last column: the separators belong to that one.
        const int last = column + std::max(1, m_view.columnSpan(row, column)) - 1;
        if (m_grid.redLineAfter(last)) {
            painter->setPen(QPen(Qt::red, 2));
            painter->drawLine(r.topRight(), r.bottomRight());
        } else if (row >= 1 && m_grid.blueLineAfter(last)) {
            painter->setPen(QPen(Qt::blue, 2));
            painter->drawLine(r.topRight(), r.bottomRight());
        }
        painter->restore();
    }

private:
    static void paintCorner(QPainter* painter, const QRect& r) {
        painter->setPen(Qt::black);
        // The corner spans rows 0 and 1. A diagonal splits it, with one label at the top right and
        // one at the bottom left.
        painter->drawLine(r.topLeft(), r.bottomRight());
        const QRect inner = r.adjusted(2, 1, -2, -1);
        painter->drawText(inner, Qt::AlignTop | Qt::AlignRight, QStringLiteral("节次"));
        painter->drawText(inner, Qt::AlignBottom | Qt::AlignLeft, QStringLiteral("班次"));
    }

    // first is the column where a span starts. Only a day starting there with a nameColumn of 0 or
    // more is drawn.
    void paintDayName(QPainter* painter, const QRect& r, int first) const {
        for (const DayHeader& day : m_grid.dayHeaders()) {
            if (day.firstColumn != first || day.nameColumn < 0) {
                continue;
            }
            int left = r.left();
            // The name is offset by the widths of the columns before nameColumn. For first = 3 and
            // nameColumn = 5, left = r.left() + width(3) + width(4).
            for (int column = first; column < day.nameColumn; ++column) {
                left += m_view.columnWidth(column);
            }
            painter->setPen(Qt::black);
            const QRect text(left + 1, r.top(), r.right() - left, r.height());
            // TextDontClip lets a long name run past the text rectangle.
            painter->drawText(text, Qt::AlignTop | Qt::AlignLeft | Qt::TextDontClip, qt(day.name));
        }
    }

    MainGrid& m_grid;
    QTableView& m_view;
};

// These are the captions before any cell is right-clicked, indexed from ClassView to VenueView.
const QString viewCaptionsAtStart[] = {QStringLiteral("查看班级任课"),
                                       QStringLiteral("查看教师任课"),
                                       QStringLiteral("查看教学场地任课")};

} // namespace

GridWidget::GridWidget(MainGrid& grid, QWidget* parent) : QTableWidget(parent), m_grid(grid) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(17 * 2);
    verticalHeader()->setDefaultSectionSize(18 + 4);
    // Cells are never edited in place, and the grid tracks its own selection through click() and
    // clearSelection().
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setItemDelegate(new LineDelegate(m_grid, *this));
    // A click rebuilds every item, so colour changes the grid makes show at once.
    connect(this, &QTableWidget::cellClicked, this, [this](int row, int column) {
        m_grid.click(row, column);
        showGrid();
    });
    buildMenu();
    showGrid();
}

void GridWidget::buildMenu() {
    m_menu = new QMenu(this);
    // kind indexes both the caption array and m_viewActions, so ClassView to VenueView must cover
    // exactly their positions.
    for (int kind = ClassView; kind <= VenueView; ++kind) {
        QAction* action = m_menu->addAction(viewCaptionsAtStart[kind]);
        connect(action, &QAction::triggered, this, [this, kind] { view(kind); });
        m_viewActions[static_cast<std::size_t>(kind)] = action;
    }
    m_menu->addSeparator();
    m_refreshAction = m_menu->addAction(QStringLiteral("数据刷新"));
    connect(m_refreshAction, &QAction::triggered, this, [this] { refreshData(); });
}

void GridWidget::prepareContextMenu(int row, int column) {
    // Outside a timetable cell the items keep whatever they last said.
    const auto captions = m_grid.viewCaptions(row, column);
    if (!captions) {
        return;
    }
    for (std::size_t i = 0; i < m_viewActions.size(); ++i) {
        m_viewActions[i]->setText(qt((*captions)[i]));
    }
}

void GridWidget::contextMenuEvent(QContextMenuEvent* event) {
    // Delivered for the viewport, so the position is in its coordinates.
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        // Right-clicking a cell makes it current. Elsewhere the menu uses the last current cell.
        setCurrentCell(index.row(), index.column());
    }
    prepareContextMenu(currentRow(), currentColumn());
    m_menu->exec(event->globalPos());
}

void GridWidget::view(int kind) {
    // The name comes from the bracketed part of the action's caption. An empty name or a missing
    // handler does nothing.
    const std::string name =
        bracketText(utf8(m_viewActions[static_cast<std::size_t>(kind)]->text()));
    if (name.empty() || !m_viewHandler) {
        return;
    }
    m_viewHandler(kind, qt(name));
}

void GridWidget::refreshData() {
    m_grid.refresh();
    m_grid.clearSelection();
    showGrid();
}

void GridWidget::setSpans() {
    // Old spans are cleared first so none outlive a change in the grid's shape.
    clearSpans();
    // The corner span needs two rows.
    if (m_grid.rows() < 2 || m_grid.columns() < 1) {
        return;
    }
    setSpan(0, 0, 2, 1);
    for (const DayHeader& day : m_grid.dayHeaders()) {
        if (day.columnCount > 1) {
            setSpan(0, day.firstColumn, 1, day.columnCount);
        }
    }
}

void GridWidget::showGrid() {
    // setItem hands each new item to the table, which deletes the one it replaces.
    setRowCount(m_grid.rows());
    setColumnCount(m_grid.columns());
    setSpans();
    for (int row = 0; row < m_grid.rows(); ++row) {
        for (int column = 0; column < m_grid.columns(); ++column) {
            // Row 0 and the corner are drawn by the delegate.
            const bool drawn = row == 0 || (row == 1 && column == 0);
            auto* item = new QTableWidgetItem(drawn ? QString() : qt(m_grid.text(row, column)));
            item->setBackground(colourOf(m_grid.colour(row, column), palette()));
            item->setTextAlignment(Qt::AlignCenter);
            setItem(row, column, item);
        }
    }
    fitColumns();
}

void GridWidget::fitColumns() {
    // Each column as wide as its widest text as the font draws it, so that "English" fits as
    // "语文" does; never narrower than two Chinese characters, the class column than eight.
    const QFontMetrics metrics(font());
    // The margin is the focus frame margin plus one on each side, plus two.
    const int margins =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    for (int column = 0; column < m_grid.columns(); ++column) {
        // The minimum is 128 for the class column and 34 for the others. Row 0 is skipped because
        // the delegate draws its day names across spans.
        int width = column == 0 ? 64 * 2 : 17 * 2;
        for (int row = 1; row < m_grid.rows(); ++row) {
            width =
                std::max(width, metrics.horizontalAdvance(qt(m_grid.text(row, column))) + margins);
        }
        setColumnWidth(column, width);
    }
}

} // namespace tabwright::shell::ui
