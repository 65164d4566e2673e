/*
 * Presents an HourAllocation as a window: a list of allocation groups with their classes on the
 * left, and on the right a grid with header rows, one row per course and a totals row. Every
 * command calls into m_allocation and rebuilds the lists and grid from it when it reports a
 * change; selecting a group always rebuilds. A click on a day cell pops up the menu for that
 * cell's kind, and a chosen item is applied through applyMenuItem. open builds the allocation from
 * the session first and shows nothing when there is none. Closing always calls m_allocation.close.
 */
#include "tabwright/conditions/ui/hour_allocation_dialog.h"

#include "common/ui/qt_text.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/shell/session.h"

#include <QBoxLayout>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

#include <optional>

namespace tabwright::conditions::ui {

namespace {

using common::ui::qt;
using common::ui::utf8;

QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Auto-default is off, so Return in the name field is handled by its returnPressed connection
    // alone.
    b->setAutoDefault(false);
    return b;
}

// A header cell: bold on the button colour, not selectable.
QTableWidgetItem* headerItem(const QString& text, const QFont& font, const QPalette& palette) {
    auto* item = new QTableWidgetItem(text);
    item->setFont(font);
    item->setBackground(palette.button());
    item->setTextAlignment(Qt::AlignCenter);
    // Only enabled: such cells can be neither selected nor edited. Clicks on them still reach
    // cellClicked, which rejects them by row and column.
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

HourAllocationDialog::HourAllocationDialog(HourAllocation allocation, QWidget* parent)
    : GuardedDialog(parent), m_allocation(std::move(allocation)) {
    setWindowTitle(qt(kHourAllocationCaption));
    resize(1100, 560);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    auto* add = button(QStringLiteral("添加"), QStringLiteral("add"), this);
    m_groups = new QListWidget(this);
    m_groups->setObjectName(QStringLiteral("groups"));
    auto* classes = button(QStringLiteral("添加该组对应的班级"), QStringLiteral("classes"), this);
    m_classes = new QListWidget(this);
    m_classes->setObjectName(QStringLiteral("classList"));
    // The class list only displays the current group's classes.
    m_classes->setSelectionMode(QAbstractItemView::NoSelection);
    auto* remove = button(QStringLiteral("删除该课时分配组"), QStringLiteral("delete"), this);
    auto* ok = button(QStringLiteral("确认该组课时分配"), QStringLiteral("confirm"), this);
    auto* close = button(QStringLiteral("关    闭"), QStringLiteral("close"), this);
    auto* note = new QLabel(qt(kHourAllocationNote), this);
    note->setObjectName(QStringLiteral("note"));

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();

    connect(add, &QPushButton::clicked, this, [this] { addGroup(); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { addGroup(); });
    // Any change of the current row selects that group. refillGroups blocks this signal, so
    // refilling does not call back in here.
    connect(m_groups, &QListWidget::currentRowChanged, this, [this](int row) { selectGroup(row); });
    connect(classes, &QPushButton::clicked, this, [this] { chooseClasses(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteGroup(); });
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_grid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { cellClicked(row, column); });

    auto* addRow = new QHBoxLayout;
    addRow->addWidget(m_name, 1);
    addRow->addWidget(add);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("添加课时分配组："), this));
    left->addLayout(addRow);
    left->addWidget(m_groups, 1);
    left->addWidget(classes);
    left->addWidget(m_classes, 1);
    left->addWidget(remove);
    left->addWidget(ok);
    left->addWidget(close);

    auto* right = new QVBoxLayout;
    right->addWidget(m_grid, 1);
    right->addWidget(note);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    refillGroups();
    refillGrid();
}

void HourAllocationDialog::open(shell::Session& session, QWidget* parent) {
    std::optional<HourAllocation> allocation = openHourAllocation(session);
    // With no allocation from the session, no window opens.
    if (!allocation) {
        return;
    }
    HourAllocationDialog dialog(std::move(*allocation), parent);
    dialog.exec();
}

void HourAllocationDialog::refillGroups() {
    // Without the blocker, clear and setCurrentRow would emit currentRowChanged, and selectGroup
    // would call refillGroups again.
    const QSignalBlocker blocker(m_groups);
    m_groups->clear();
    // Stays -1 when the selected group is not in the list, so no row is selected.
    int current = -1;
    const std::vector<std::string>& groups = m_allocation.groups();
    for (std::size_t k = 0; k < groups.size(); ++k) {
        m_groups->addItem(qt(groups[k]));
        if (groups[k] == m_allocation.group()) {
            current = static_cast<int>(k);
        }
    }
    m_groups->setCurrentRow(current);
    m_classes->clear();
    for (const std::string& name : m_allocation.classes()) {
        m_classes->addItem(qt(name));
    }
}

// Column 0 holds the course, day d (from one) has Amount at 2d-1 and HalfDay at 2d, and the total
// comes last. With 5 days, columns 1 to 10 are days, 11 is the total and the count is 12.
void HourAllocationDialog::refillGrid() {
    const int days = m_allocation.dayCount();
    const int rows = m_allocation.rowCount();
    const int totalColumn = 1 + 2 * days;
    // clear does not remove spans, so old spans are dropped first in case the day count changed.
    m_grid->clearSpans();
    m_grid->clear();
    m_grid->setColumnCount(totalColumn + 1);
    m_grid->setRowCount(kHeaderRows + rows + 1);

    QFont bold = m_grid->font();
    bold.setBold(true);
    const QPalette colours = palette();
    m_grid->setItem(0, 0, headerItem(QStringLiteral("课程名称"), bold, colours));
    m_grid->setSpan(0, 0, kHeaderRows, 1);
    for (int d = 0; d < days; ++d) {
        const int column = 1 + 2 * d;
        // Days beyond the known day names get an empty caption.
        const auto name = d < static_cast<int>(document::values::dayNames.size())
                              ? document::values::dayNames[static_cast<std::size_t>(d)]
                              : std::string_view{};
        m_grid->setItem(0, column, headerItem(qt(name), bold, colours));
        m_grid->setSpan(0, column, 1, 2);
        m_grid->setItem(1, column, headerItem(QStringLiteral("课时"), bold, colours));
        m_grid->setItem(1, column + 1, headerItem(QStringLiteral("上下午"), bold, colours));
    }
    m_grid->setItem(0, totalColumn, headerItem(QStringLiteral("总计"), bold, colours));
    m_grid->setSpan(0, totalColumn, kHeaderRows, 1);

    for (int r = 0; r < rows; ++r) {
        const int gridRow = kHeaderRows + r;
        m_grid->setItem(gridRow, 0,
                        headerItem(qt(m_allocation.rows()[static_cast<std::size_t>(r)].course),
                                   m_grid->font(), colours));
        for (int day = 1; day <= days; ++day) {
            const int column = 2 * day - 1;
            m_grid->setItem(gridRow, column,
                            new QTableWidgetItem(qt(m_allocation.cell(r, day, HourCell::Amount))));
            m_grid->setItem(gridRow, column + 1,
                            new QTableWidgetItem(qt(m_allocation.cell(r, day, HourCell::HalfDay))));
        }
        m_grid->setItem(
            gridRow, totalColumn,
            headerItem(qt(hourTotalText(m_allocation.rowTotal(r))), m_grid->font(), colours));
    }
    // In the totals row, Amount columns show dayTotal and HalfDay columns stay blank.
    const int totalRow = kHeaderRows + rows;
    m_grid->setItem(totalRow, 0, headerItem(QStringLiteral("合计"), bold, colours));
    for (int day = 1; day <= days; ++day) {
        const int column = 2 * day - 1;
        m_grid->setItem(totalRow, column,
                        headerItem(qt(hourTotalText(m_allocation.dayTotal(day))), bold, colours));
        m_grid->setItem(totalRow, column + 1, headerItem(QString(), bold, colours));
    }
    m_grid->setItem(totalRow, totalColumn,
                    headerItem(qt(hourTotalText(m_allocation.total())), bold, colours));
}

void HourAllocationDialog::addGroup() {
    if (!m_allocation.addGroup(utf8(m_name->text()))) {
        // A refused name stays in the field.
        return;
    }
    m_name->clear();
    // The new group is the last of the list; choosing it shows it (after the save question).
    refillGroups();
    // The signal is no longer blocked here, so this emits currentRowChanged and selectGroup shows
    // the new group.
    m_groups->setCurrentRow(m_groups->count() - 1);
}

void HourAllocationDialog::selectGroup(int index) {
    const std::vector<std::string>& groups = m_allocation.groups();
    // An out-of-range index, such as -1 for an empty list, selects nothing but still refills.
    if (index >= 0 && index < static_cast<int>(groups.size())) {
        m_allocation.selectGroup(groups[static_cast<std::size_t>(index)]);
    }
    refillGroups();
    refillGrid();
}

void HourAllocationDialog::chooseClasses() {
    if (m_allocation.chooseClasses()) {
        refillGroups();
        refillGrid();
    }
}

void HourAllocationDialog::deleteGroup() {
    if (m_allocation.deleteGroup()) {
        refillGroups();
        refillGrid();
    }
}

// Nothing is redrawn after confirming.
void HourAllocationDialog::confirm() { m_allocation.confirm(); }

bool HourAllocationDialog::dayCell(int column, int& day, HourCell& cell) const {
    if (column < 1 || column > 2 * m_allocation.dayCount()) {
        return false;
    }
    // Column 5 gives day 3 and, being odd, Amount; column 6 gives day 3 HalfDay. Column 0 and the
    // total column are rejected above.
    day = (column + 1) / 2;
    cell = column % 2 == 1 ? HourCell::Amount : HourCell::HalfDay;
    return true;
}

void HourAllocationDialog::cellClicked(int row, int column) {
    // r is the course index; header rows and the totals row fall outside 0 to rowCount-1 and are
    // ignored.
    const int r = row - kHeaderRows;
    int day = 0;
    HourCell cell = HourCell::Amount;
    if (r < 0 || r >= m_allocation.rowCount() || !dayCell(column, day, cell)) {
        return;
    }
    const std::vector<HourMenuItem>& items = hourCellMenu(cell);
    QMenu menu(this);
    for (std::size_t k = 0; k < items.size(); ++k) {
        QAction* action = menu.addAction(qt(items[k].caption));
        // Actions capture the grid row and column, not r, because chooseMenuItem converts them
        // itself.
        connect(action, &QAction::triggered, this,
                [this, row, column, k] { chooseMenuItem(row, column, static_cast<int>(k)); });
    }
    const QRect rect = m_grid->visualItemRect(m_grid->item(row, column));
    // The menu opens at the bottom-left of the clicked cell; exec blocks until an item is chosen
    // or the menu is dismissed.
    menu.exec(m_grid->viewport()->mapToGlobal(rect.bottomLeft()));
}

void HourAllocationDialog::chooseMenuItem(int row, int column, int index) {
    int day = 0;
    HourCell cell = HourCell::Amount;
    if (!dayCell(column, day, cell) ||
        !m_allocation.applyMenuItem(row - kHeaderRows, day, cell, index)) {
        return;
    }
    refillGrid();
    // refillGrid recreates every item, so the clicked cell is made current again afterwards.
    m_grid->setCurrentCell(row, column);
}

bool HourAllocationDialog::mayClose() {
    // close runs on every closing and never vetoes it.
    m_allocation.close();
    return true;
}

} // namespace tabwright::conditions::ui
