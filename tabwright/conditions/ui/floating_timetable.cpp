#include "tabwright/conditions/ui/floating_timetable.h"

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

// A red line under the last early, morning and afternoon period.
class PartLines final : public QStyledItemDelegate {
public:
    PartLines(const document::Week& week, QObject* parent)
        : QStyledItemDelegate(parent), m_week(week) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const int period = index.row() + 1;
        if ((m_week.earlycount > 0 && period == m_week.earlycount) ||
            (m_week.morningcount > 0 && period == m_week.lastMorning()) ||
            (m_week.afternooncount > 0 && period == m_week.lastAfternoon())) {
            painter->save();
            painter->setPen(QPen(Qt::red, 2));
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->restore();
        }
    }

private:
    document::Week m_week;
};

int numberInPart(const document::Week& week, int period) {
    if (period > week.lastAfternoon()) {
        return period - week.lastAfternoon();
    }
    if (period > week.lastMorning()) {
        return period - week.lastMorning();
    }
    return period > week.earlycount ? period - week.earlycount : period;
}

} // namespace

FloatingTimetable::FloatingTimetable(const document::Week& week, ShowClass showClass,
                                     QWidget* parent)
    : QWidget(parent, Qt::Tool), m_week(week), m_showClass(std::move(showClass)) {
    setWindowTitle(QStringLiteral("教师任课表"));
    m_grid = new QTableWidget(week.periodcount(), week.daycount, this);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setItemDelegate(new PartLines(week, m_grid));
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    QStringList days;
    for (int d = 1; d <= week.daycount; ++d) {
        days << qt(document::values::dayNames[static_cast<std::size_t>(d - 1)]);
    }
    m_grid->setHorizontalHeaderLabels(days);
    QStringList periods;
    for (int p = 1; p <= week.periodcount(); ++p) {
        periods << QString::number(numberInPart(week, p));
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
    m_grid->clearContents();
    if (teacher.empty()) {
        return;
    }
    for (const auto& [position, text] : texts) {
        const int row = position.second - 1;
        const int column = position.first - 1;
        if (row >= 0 && row < m_grid->rowCount() && column >= 0 && column < m_grid->columnCount()) {
            m_grid->setItem(row, column, new QTableWidgetItem(qt(text)));
        }
    }
}

void FloatingTimetable::activate(int day, int period) {
    const QTableWidgetItem* item = m_grid->item(period - 1, day - 1);
    if (!item || item->text().isEmpty() || !m_showClass) {
        return;
    }
    const std::string text = utf8(item->text());
    m_showClass(text.substr(0, text.find('&')));
}

} // namespace tabwright::conditions::ui
