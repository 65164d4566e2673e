/*
 * Builds the linked-course window and routes every command through LinkedCourses. The left side
 * holds a name edit and the group list; the right side holds the selected group's member grid and
 * a three-column block of command buttons, some of which the two context menus repeat. Each
 * command returns whether it changed anything, and only then does refill rebuild the list and grid
 * from LinkedCourses, so the widgets keep no state of their own. The list's current row drives
 * LinkedCourses::select, and refill silences the list while it repopulates it.
 */
#include "tabwright/conditions/ui/linked_courses_dialog.h"

#include "common/ui/qt_text.h"
#include "tabwright/shell/session.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace tabwright::conditions::ui {

namespace {

using common::ui::qt;
using common::ui::utf8;

// Turning off auto-default means no button becomes the dialog's default, so Enter in the name edit
// reaches only its returnPressed connection.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

void LinkedCoursesDialog::open(shell::Session& session, QWidget* parent) {
    LinkedCoursesDialog dialog(session, parent);
    dialog.exec();
}

LinkedCoursesDialog::LinkedCoursesDialog(shell::Session& session, QWidget* parent)
    : GuardedDialog(parent), m_linked(session) {
    setWindowTitle(QStringLiteral("关联课设置"));
    resize(1000, 560);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    QPushButton* add = button(QStringLiteral("增　加"), QStringLiteral("addGroup"), this);
    connect(add, &QPushButton::clicked, this, [this] { addGroup(); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { addGroup(); });

    m_groups = new QListWidget(this);
    m_groups->setObjectName(QStringLiteral("groups"));
    m_groups->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_groups, &QListWidget::currentRowChanged, this, [this] { groupChosen(); });
    connect(m_groups, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { groupMenu(at); });

    // Rows select whole and cannot be edited, so the grid's current row is the member that the row
    // commands act on.
    m_grid = new QTableWidget(0, kLinkedColumns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    QStringList titles;
    for (std::string_view title : linkedColumnTitles()) {
        titles << qt(title);
    }
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { gridMenu(at); });

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("关联组名称："), this));
    nameRow->addWidget(m_name, 1);
    nameRow->addWidget(add);
    auto* left = new QVBoxLayout;
    left->addLayout(nameRow);
    left->addWidget(m_groups, 1);

    const struct {
        const char* caption;
        const char* name;
        void (LinkedCoursesDialog::*run)();
    } commands[] = {
        {"删除当前关联组", "deleteGroup", &LinkedCoursesDialog::deleteGroup},
        {"选择当前关联组的所有班级", "chooseClasses", &LinkedCoursesDialog::chooseClasses},
        {"依次选择当前组各班级关联课程", "chooseCourses",
         &LinkedCoursesDialog::chooseCoursesByClass},
        {"设置当前组所选班级关联课程", "chooseCourse", &LinkedCoursesDialog::chooseCourse},
        {"从该组中删除当前班级", "removeClass", &LinkedCoursesDialog::removeClass},
        {"增加该组关联班级", "addClass", &LinkedCoursesDialog::addClass},
        {"设置当前关联组课程节次", "setPeriods", &LinkedCoursesDialog::setPeriods},
        {"设置当前关联组连排节数", "setDoubles", &LinkedCoursesDialog::setDoubles},
        {"功能提示", "help", &LinkedCoursesDialog::showHelp},
    };
    auto* buttons = new QGridLayout;
    int k = 0;
    for (const auto& c : commands) {
        QPushButton* b = button(qt(c.caption), QString::fromLatin1(c.name), this);
        // The member pointer is captured by value, so each button calls its own entry's command
        // after the loop has moved on.
        connect(b, &QPushButton::clicked, this, [this, method = c.run] { (this->*method)(); });
        buttons->addWidget(b, k / 3, k % 3);
        ++k;
    }
    QPushButton* close = button(QStringLiteral("关　　　　闭"), QStringLiteral("close"), this);
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    buttons->addWidget(close, k / 3, k % 3);

    auto* right = new QVBoxLayout;
    right->addWidget(m_grid, 1);
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 3);

    // Called with the default row -1, which the clamp in refill turns into the first member when
    // the group has any.
    refill();
}

// The row is clamped into the grid. With three members, -1 becomes 0 and 5 becomes 2. With no
// members, no cell is made current.
void LinkedCoursesDialog::refill(int currentRow) {
    // Without blocking, setting the current row would emit currentRowChanged, call groupChosen and
    // re-enter refill.
    m_groups->blockSignals(true);
    m_groups->clear();
    for (const std::string& group : m_linked.groups()) {
        m_groups->addItem(qt(group));
    }
    const auto& groups = m_linked.groups();
    // The list row follows the name that LinkedCourses has selected. When that name is not in the
    // list, for example after its group was deleted, the list has no current row.
    const auto selected = std::find(groups.begin(), groups.end(), m_linked.selected());
    m_groups->setCurrentRow(selected == groups.end() ? -1
                                                     : static_cast<int>(selected - groups.begin()));
    m_groups->blockSignals(false);

    // clearContents keeps the header titles set in the constructor; only the items and the row
    // count are replaced.
    m_grid->clearContents();
    m_grid->setRowCount(m_linked.rowCount());
    for (int r = 0; r < m_linked.rowCount(); ++r) {
        for (int c = 0; c < kLinkedColumns; ++c) {
            m_grid->setItem(r, c, new QTableWidgetItem(qt(m_linked.cell(r, c))));
        }
    }
    if (m_linked.rowCount() > 0) {
        m_grid->setCurrentCell(std::clamp(currentRow, 0, m_linked.rowCount() - 1), 0);
    }
}

// With no current item, the empty name is selected and refill shows no members.
void LinkedCoursesDialog::groupChosen() {
    const QListWidgetItem* item = m_groups->currentItem();
    m_linked.select(item ? utf8(item->text()) : std::string());
    refill();
}

// When a command reports no change, for example a cancelled chooser, the widgets are left
// untouched and the current row stays where it was.
template <typename Command> void LinkedCoursesDialog::run(Command command, int currentRow) {
    if (command()) {
        refill(currentRow);
    }
}

// When LinkedCourses refuses the name, the edit keeps its text. On success the new group is
// selected by name before the refill, so the list shows it as current.
void LinkedCoursesDialog::addGroup() {
    const std::string name = utf8(m_name->text());
    if (m_linked.addGroup(name)) {
        m_name->clear();
        m_linked.select(name);
        refill();
    }
}

void LinkedCoursesDialog::deleteGroup() {
    run([this] { return m_linked.deleteGroup(); });
}

void LinkedCoursesDialog::chooseClasses() {
    run([this] { return m_linked.chooseClasses(); });
}

void LinkedCoursesDialog::chooseCoursesByClass() {
    run([this] { return m_linked.chooseCoursesByClass(); }, m_grid->currentRow());
}

void LinkedCoursesDialog::chooseCourse() {
    const int row = m_grid->currentRow();
    run([this, row] { return m_linked.chooseCourse(row); }, row);
}

void LinkedCoursesDialog::addClass() {
    // Passes the member count from before the command. When one row is added, that number is the
    // index of the new last row, which becomes current.
    run([this] { return m_linked.addClass(); }, m_linked.rowCount());
}

void LinkedCoursesDialog::removeClass() {
    // The same index stays current after the removal; when the last row was removed, the clamp in
    // refill moves to the new last row.
    const int row = m_grid->currentRow();
    run([this, row] { return m_linked.removeClass(row); }, row);
}

void LinkedCoursesDialog::setPeriods() {
    run([this] { return m_linked.setPeriods(); }, m_grid->currentRow());
}

void LinkedCoursesDialog::setDoubles() {
    run([this] { return m_linked.setDoubles(); }, m_grid->currentRow());
}

void LinkedCoursesDialog::showHelp() { m_linked.showHelp(); }

void LinkedCoursesDialog::groupMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("删除关联组"), this, [this] { deleteGroup(); });
    menu.addAction(QStringLiteral("选择该组所有班级"), this, [this] { chooseClasses(); });
    menu.addAction(QStringLiteral("依次选择该组所有关联课程"), this,
                   [this] { chooseCoursesByClass(); });
    menu.exec(m_groups->viewport()->mapToGlobal(at));
}

// Right-clicking a row makes it current first, so the menu's row commands act on the row under the
// cursor. A click below the rows leaves the current row as it was.
void LinkedCoursesDialog::gridMenu(const QPoint& at) {
    if (const int row = m_grid->rowAt(at.y()); row >= 0) {
        m_grid->setCurrentCell(row, 0);
    }
    QMenu menu(this);
    menu.addAction(QStringLiteral("增加该组关联班级"), this, [this] { addClass(); });
    menu.addAction(QStringLiteral("从该组中删除当前班级"), this, [this] { removeClass(); });
    menu.addAction(QStringLiteral("设置当前组所选班级关联课程"), this, [this] { chooseCourse(); });
    menu.addAction(QStringLiteral("设置该关联组的节次"), this, [this] { setPeriods(); });
    menu.addAction(QStringLiteral("设置该关联组连课"), this, [this] { setDoubles(); });
    menu.exec(m_grid->viewport()->mapToGlobal(at));
}

} // namespace tabwright::conditions::ui
