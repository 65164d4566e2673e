/*
 * Shows one teacher's week in a read-only floating tool window and turns a double click into a
 * request to show a class. The grid is sized from the week's day and period counts and labelled
 * from dayNames and periodLabel. showTeacher clears the grid and fills only the positions given in
 * its map, keyed by (day, period) and both counted from one. activate maps a double-clicked cell
 * back to its day and period and passes the text before the first '&' to the ShowClass callback.
 */
#include "tabwright/conditions/ui/floating_timetable.h"

#include "common/ui/part_line_delegate.h"
#include "common/ui/qt_text.h"
#include "tabwright/document/sections/values.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace tabwright::conditions::ui {

namespace {

using common::ui::qt;
using common::ui::utf8;

} // namespace

FloatingTimetable::FloatingTimetable(const document::Week& week, ShowClass showClass,
                                     QWidget* parent)
    : QWidget(parent, Qt::Tool), m_week(week), m_showClass(std::move(showClass)) {
    setWindowTitle(QStringLiteral("教师任课表"));
    m_grid = new QTableWidget(week.periodcount(), week.daycount, this);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setItemDelegate(new common::ui::PartLineDelegate(
        [this](int row) { return m_week.endsPart(row + 1); }, m_grid));
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    QStringList days;
    for (int d = 1; d <= week.daycount; ++d) {
        days << qt(document::values::dayNames[static_cast<std::size_t>(d - 1)]);
    }
    m_grid->setHorizontalHeaderLabels(days);
    QStringList periods;
    for (int p = 1; p <= week.periodcount(); ++p) {
        periods << qt(week.periodLabel(p));
    }
    m_grid->setVerticalHeaderLabels(periods);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { activate(column + 1, row + 1); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_grid);
    resize(420, 260);
}

void FloatingTimetable::showTeacher(const std::string& teacher,
                                    const std::map<std::pair<int, int>, std::string>& texts) {
    setWindowTitle(teacher.empty() ? QStringLiteral("当前课程无任课教师")
                                   : qt(teacher + " 任课表"));
    // clearContents removes the items but keeps the header labels.
    m_grid->clearContents();
    if (teacher.empty()) {
        return;
    }
    for (const auto& [position, text] : texts) {
        // The key's first element is the day and its second the period, so (3, 2) lands in row 1,
        // column 2.
        const int row = position.second - 1;
        const int column = position.first - 1;
        // Positions outside the grid are skipped rather than growing it.
        if (row >= 0 && row < m_grid->rowCount() && column >= 0 && column < m_grid->columnCount()) {
            m_grid->setItem(row, column, new QTableWidgetItem(qt(text)));
        }
    }
}

void FloatingTimetable::activate(int day, int period) {
    const QTableWidgetItem* item = m_grid->item(period - 1, day - 1);
    // A missing or empty cell, or no callback, does nothing.
    if (!item || item->text().isEmpty() || !m_showClass) {
        return;
    }
    const std::string text = utf8(item->text());
    // "1班&&2班" gives "1班". Text without '&' makes find return npos, so substr keeps the whole
    // text.
    m_showClass(text.substr(0, text.find('&')));
}

} // namespace tabwright::conditions::ui
