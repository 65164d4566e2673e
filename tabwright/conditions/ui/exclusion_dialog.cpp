/*
 * Builds and runs the exclusion-position window: a week grid showing ExclusionPositions, a group
 * box for the kind of exclusion and a box for whether related teachers follow. A click on a cell
 * toggles that position in m_positions, and refill then rewrites every cell's text from it, so the
 * grid keeps no state of its own. ask shows the window modally and returns choice(). confirm fills
 * m_choice with the ticked positions and the propagation before accepting. "关闭" only rejects,
 * which leaves m_choice default-constructed, with no positions and propagation None.
 */
#include "tabwright/conditions/ui/exclusion_dialog.h"

#include "common/ui/part_line_delegate.h"
#include "common/ui/qt_text.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace tabwright::conditions::ui {

namespace {

using common::ui::qt;

} // namespace

ExclusionDialog::ExclusionDialog(const std::string& title, const document::Week& week,
                                 const std::vector<std::string>& preset, QWidget* parent)
    : QDialog(parent), m_positions(week, preset) {
    // The caller's title replaces the window's own caption; it also heads the grid, where a long
    // title is not cut off.
    setWindowTitle(title.empty() ? QStringLiteral("互斥位置设置") : qt(title));
    resize(620, 480);

    auto* heading = new QLabel(qt(title), this);
    heading->setObjectName(QStringLiteral("title"));
    heading->setWordWrap(true);

    // The grid takes its size from m_positions. The delegate asks partEndsAt for each row whether
    // a part of the day ends there.
    m_grid = new QTableWidget(m_positions.rows(), m_positions.columns(), this);
    // With no editing and no selection, a click only reaches cellClicked, so a cell's text is only
    // ever set by refill.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setItemDelegate(new common::ui::PartLineDelegate(
        [this](int row) { return m_positions.partEndsAt(row); }, m_grid));
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    QStringList days;
    for (int c = 0; c < m_positions.columns(); ++c) {
        days << qt(m_positions.columnLabel(c));
    }
    m_grid->setHorizontalHeaderLabels(days);
    QStringList periods;
    for (int r = 0; r < m_positions.rows(); ++r) {
        periods << qt(m_positions.rowLabel(r));
    }
    m_grid->setVerticalHeaderLabels(periods);
    connect(m_grid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { toggle(row, column); });

    auto* kind = new QGroupBox(QStringLiteral("互斥类型选择"), this);
    m_allMutual = new QRadioButton(QStringLiteral("所选教师均相互互斥"), kind);
    m_onlyCurrent = new QRadioButton(QStringLiteral("仅所选教师与当前教师互斥"), kind);
    // The defaults are all-mutual with related teachers included, so confirming without touching
    // the options yields AllMutual.
    m_allMutual->setChecked(true);
    auto* kindLayout = new QVBoxLayout(kind);
    kindLayout->addWidget(m_allMutual);
    kindLayout->addWidget(m_onlyCurrent);
    m_related = new QCheckBox(QStringLiteral("自动设置相关教师的互斥教师"), this);
    m_related->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ok"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("close"));
    // With auto-default off, Return does not press either button.
    ok->setAutoDefault(false);
    close->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });

    auto* side = new QVBoxLayout;
    side->addWidget(kind);
    side->addWidget(m_related);
    side->addStretch();
    side->addWidget(ok);
    side->addWidget(close);

    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(body, 1);

    // Shows the preset positions before the first click.
    refill();
}

ExclusionChoice ExclusionDialog::ask(const std::string& title, const document::Week& week,
                                     const std::vector<std::string>& preset, QWidget* parent) {
    // The choice is copied out of the dialog while it still exists, after exec returns by either
    // button.
    ExclusionDialog dialog(title, week, preset, parent);
    dialog.exec();
    return dialog.choice();
}

void ExclusionDialog::refill() {
    for (int r = 0; r < m_positions.rows(); ++r) {
        for (int c = 0; c < m_positions.columns(); ++c) {
            QTableWidgetItem* item = m_grid->item(r, c);
            // Items are created on the first refill only; later refills change just their text.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                m_grid->setItem(r, c, item);
            }
            item->setText(qt(m_positions.text(r, c)));
        }
    }
}

void ExclusionDialog::toggle(int row, int column) {
    m_positions.toggle(row, column);
    // The whole grid is rewritten because every cell's text comes only from m_positions.
    refill();
}

void ExclusionDialog::confirm() {
    m_choice.positions = m_positions.positions();
    // An unchecked related box gives None whatever radio button is set; only when it is checked
    // does the radio button decide between OnlyWithCurrent and AllMutual.
    if (!m_related->isChecked()) {
        m_choice.propagation = ExclusivePropagation::None;
    } else if (m_onlyCurrent->isChecked()) {
        m_choice.propagation = ExclusivePropagation::OnlyWithCurrent;
    } else {
        m_choice.propagation = ExclusivePropagation::AllMutual;
    }
    accept();
}

} // namespace tabwright::conditions::ui
