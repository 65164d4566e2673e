/*
 * Builds the teacher-plans window: a read-only grid filled from the TeacherPlans it owns, plus
 * four QActions that act both as buttons and as the grid's context menu. Each command first
 * changes TeacherPlans (click, showAllDetails, hideAllDetails), then refill rebuilds every grid
 * item from its rows, so the grid keeps no state of its own. Printing hands the print buffer of
 * TeacherPlans to the PrintTarget given at construction, and only when one was given.
 */
#include "tabwright/conditions/ui/teacher_plans_dialog.h"

#include "common/ui/qt_text.h"
#include "tabwright/shell/session.h"

#include <QAction>
#include <QBoxLayout>
#include <QFont>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <optional>

namespace tabwright::conditions::ui {

namespace {

using common::ui::qt;

// The button shows the action's caption and triggers it.
QPushButton* buttonFor(QAction* action, const QString& name, QWidget* parent) {
    // The caption is copied once; a later change to the action's text does not reach the button.
    // With autoDefault off, Enter in the dialog does not press whichever button has focus.
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    // The click goes through the action, so the button and the context-menu item run the same
    // lambda.
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

} // namespace

TeacherPlansDialog::TeacherPlansDialog(TeacherPlans plans, common::UserDialogs& dialogs,
                                       PrintTarget printTarget, QWidget* parent)
    : QDialog(parent), m_plans(std::move(plans)), m_dialogs(dialogs),
      m_print(std::move(printTarget)) {
    setWindowTitle(qt(kTeacherPlansCaption));
    resize(760, 520);

    // The grid starts with no rows; refill sets the count. Cells cannot be edited, and a click
    // selects one whole row.
    m_grid = new QTableWidget(0, kTeacherPlanColumns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    QStringList titles;
    for (std::string_view title : teacherPlanColumnTitles()) {
        titles << qt(title);
    }
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Only the row index is passed on; the clicked column does not matter.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { rowClicked(row); });

    auto* showAll = new QAction(QStringLiteral("显示教师任课明细表"), this);
    auto* hideAll = new QAction(QStringLiteral("隐藏教师任课明细表"), this);
    auto* printAction = new QAction(QStringLiteral("打     印"), this);
    auto* closeAction = new QAction(QStringLiteral("关     闭"), this);
    connect(showAll, &QAction::triggered, this, [this] { showDetails(); });
    connect(hideAll, &QAction::triggered, this, [this] { hideDetails(); });
    connect(printAction, &QAction::triggered, this, [this] { print(); });
    // Closing rejects the dialog. Nothing is written back, because the window only shows the
    // plans.
    connect(closeAction, &QAction::triggered, this, [this] { reject(); });
    // The grid's context menu holds the same items as the buttons.
    m_grid->addActions({showAll, hideAll, printAction, closeAction});
    // Right-clicking lists the grid's actions in the order they were added, which is the order
    // menuActions returns.
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(buttonFor(showAll, QStringLiteral("showDetails"), this));
    buttons->addWidget(buttonFor(hideAll, QStringLiteral("hideDetails"), this));
    buttons->addStretch();
    buttons->addWidget(buttonFor(printAction, QStringLiteral("print"), this));
    buttons->addWidget(buttonFor(closeAction, QStringLiteral("close"), this));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // The grid exists by now, so it is filled once before the window is shown.
    refill();
}

void TeacherPlansDialog::open(shell::Session& session, PrintTarget printTarget, QWidget* parent) {
    std::optional<TeacherPlans> plans = openTeacherPlans(session);
    // An empty optional means the conditions did not initialise; the function returns without
    // building a window.
    if (!plans) {
        return;
    }
    TeacherPlansDialog dialog(std::move(*plans), session.dialogs(), std::move(printTarget), parent);
    // exec blocks until the window closes. The dialog lives on this stack frame, so it is
    // destroyed when open returns.
    dialog.exec();
}

// The grid holds only the four actions added in the constructor: show all, hide all, print, close.
QList<QAction*> TeacherPlansDialog::menuActions() const { return m_grid->actions(); }

// setRowCount grows or trims the grid to match the rows. Each cell then gets a new item, and
// setItem deletes the item it replaces. Summary rows use a bold copy of the grid font in every
// column.
void TeacherPlansDialog::refill() {
    const std::vector<TeacherPlanRow>& rows = m_plans.rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    QFont bold = m_grid->font();
    bold.setBold(true);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TeacherPlanRow& row = rows[static_cast<std::size_t>(r)];
        for (int c = 0; c < kTeacherPlanColumns; ++c) {
            auto* item = new QTableWidgetItem(qt(row.cells[static_cast<std::size_t>(c)]));
            if (row.summary()) {
                item->setFont(bold);
            }
            m_grid->setItem(r, c, item);
        }
    }
}

void TeacherPlansDialog::rowClicked(int row) {
    // When click reports no change, the grid and its current selection stay as they are.
    if (!m_plans.click(row)) {
        return;
    }
    // The summary row stays where it was; its details open or close below it.
    refill();
    // Rebuilding the items can drop the selection, so the same index is selected again. That index
    // still points to the clicked summary row.
    m_grid->selectRow(row);
}

void TeacherPlansDialog::showDetails() {
    m_plans.showAllDetails();
    refill();
}

void TeacherPlansDialog::hideDetails() {
    m_plans.hideAllDetails();
    refill();
}

void TeacherPlansDialog::print() {
    // Without a print target the command does nothing.
    if (m_print) {
        m_print(m_plans.printBuffer());
    }
}

} // namespace tabwright::conditions::ui
