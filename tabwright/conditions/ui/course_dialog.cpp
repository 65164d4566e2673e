/*
 * Runs the course-features window: a tree of ready-made course names beside a grid with one row
 * per course, backed by a CourseTable that holds every value. Each edit goes to the table first,
 * and then refill rebuilds the grid's items from it; m_filling marks those rebuilds so the
 * itemChanged handler ignores them. Only the name column takes typing, and a committed name goes
 * through CourseTable::enterName. A click on any other cell opens that column's menu. The Enter
 * key moves to the row that CourseTable::rowAfterEnter picks, either from the event filter or from
 * the editor's close.
 */
#include "tabwright/conditions/ui/course_dialog.h"

#include "common/ui/qt_text.h"
#include "tabwright/reports/report_buffer.h"
#include "tabwright/reports/ui/report_editor.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QValidator>

#include <utility>

namespace tabwright::conditions::ui {

namespace {

using common::ui::qt;
using common::ui::utf8;

// The name editor takes no notice of a space or ":"; a "|" reaches the name and is refused with
// a message when the name is entered.
class NameValidator final : public QValidator {
public:
    using QValidator::QValidator;

    // Returning Invalid for any character in the set makes the line edit drop the keystroke or
    // paste outright. Characters from 0x80 up are never looked up, so Chinese text always passes.
    State validate(QString& input, int&) const override {
        for (const QChar c : input) {
            if (c.unicode() < 0x80 && kCourseNameIgnoredKeys.find(static_cast<char>(c.unicode())) !=
                                          std::string_view::npos) {
                return Invalid;
            }
        }
        return Acceptable;
    }
};

class NameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Only the default editor's line edit gets the validator; an editor of any other type is
        // returned unchanged.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setValidator(new NameValidator(line));
        }
        return editor;
    }
};

// Recursion copies the node's whole subtree, depth first, so the tree widget mirrors
// readyMadeCourses level for level.
void addTreeNode(QTreeWidgetItem* parent, const CourseTreeNode& node) {
    auto* item = new QTreeWidgetItem(parent, QStringList{qt(node.name)});
    for (const CourseTreeNode& child : node.children) {
        addTreeNode(item, child);
    }
}

} // namespace

CourseDialog::CourseDialog(shell::Session& session, common::UserDialogs& dialogs, QWidget* parent)
    : GuardedDialog(parent), m_session(session), m_dialogs(dialogs),
      m_openReport([this] { reports::ui::ReportEditor::open(m_session, m_dialogs, this); }) {
    setWindowTitle(QStringLiteral("全校课程名称输入及特征设置"));
    resize(980, 560);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Tree items are never renamed; the tree only offers names to insert through its context menu.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    for (const CourseTreeNode& top : readyMadeCourses()) {
        auto* item = new QTreeWidgetItem(m_tree, QStringList{qt(top.name)});
        for (const CourseTreeNode& child : top.children) {
            addTreeNode(item, child);
        }
    }
    m_tree->setMaximumWidth(220);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { treeMenu(at); });

    m_grid = new QTableWidget(0, kCourseColumns, this);
    m_grid->setObjectName(QStringLiteral("grid"));
    QStringList titles;
    for (std::string_view title : courseColumnTitles()) {
        titles << qt(title);
    }
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click is left out on purpose: a click is handled by cellClicked, which opens the
    // editor for a name and a menu for every other column.
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    m_grid->setItemDelegateForColumn(NameColumn, new NameDelegate(m_grid));
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { cellClicked(row, column); });
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Rebuilds set m_filling, so only an edit the user commits in the name column reaches the
        // table.
        if (m_filling || item->column() != NameColumn) {
            return;
        }
        if (!m_table.enterName(item->row(), utf8(item->text()), m_dialogs)) {
            // Refused: the cell shows the name kept.
            m_nameRefused = true;
            // m_filling stops this setText from re-entering the handler and calling enterName a
            // second time.
            m_filling = true;
            item->setText(qt(m_table.cell(item->row(), NameColumn)));
            m_filling = false;
        }
    });
    connect(m_grid, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { gridMenu(at); });
    connect(m_grid->itemDelegateForColumn(NameColumn), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // The flag is read and cleared in one step, so a refusal holds back only the move
                // that comes with the same edit.
                const bool refused = std::exchange(m_nameRefused, false);
                // Only a commit that ends with Enter moves the cursor; Escape and focus loss leave
                // it where it is.
                if (hint == QAbstractItemDelegate::SubmitModelCache && !refused) {
                    moveAfterEnter(m_grid->currentRow());
                }
            });

    auto* left = new QVBoxLayout;
    left->addWidget(m_tree);
    left->addWidget(new QLabel(QStringLiteral("提示：按住Ctrl或Shift键不放"), this));
    left->addWidget(new QLabel(QStringLiteral("可多选，右击\"插入课程\"。"), this));
    auto* body = new QHBoxLayout;
    body->addLayout(left);
    body->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("保    存"), this);
    auto* cancelButton = new QPushButton(QStringLiteral("取    消"), this);
    auto* previewButton = new QPushButton(QStringLiteral("预览及打印"), this);
    saveButton->setObjectName(QStringLiteral("save"));
    cancelButton->setObjectName(QStringLiteral("cancel"));
    previewButton->setObjectName(QStringLiteral("preview"));
    // Without autoDefault, Enter inside the grid cannot fire the dialog's Save button.
    saveButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    previewButton->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(previewButton);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(previewButton, &QPushButton::clicked, this, [this] { preview(); });

    auto* status = new QLabel(
        QStringLiteral("注：互斥课程，即：不能安排在同一天上课的课程，如：[体育、体育活动]"
                       "如果不能安排在同一天，则可以设置为互斥课程"),
        this);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);

    // The table is loaded only after m_grid exists, because refill writes into it.
    m_table.load(m_session.document());
    refill();
}

void CourseDialog::refill() {
    m_filling = true;
    m_grid->setRowCount(m_table.rowCount());
    for (int r = 0; r < m_table.rowCount(); ++r) {
        showRow(r);
    }
    m_filling = false;
}

void CourseDialog::showRow(int row) {
    // refill already sets m_filling, so the old value is restored instead of being cleared to
    // false, which would let itemChanged react to the rest of the rebuild.
    const bool filling = m_filling;
    m_filling = true;
    for (int c = 0; c < kCourseColumns; ++c) {
        auto* item = new QTableWidgetItem(qt(m_table.cell(row, c)));
        if (c != NameColumn) {
            // Every column except the name is read-only in the grid; its value changes only
            // through the column menu.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
        m_grid->setItem(row, c, item);
    }
    m_filling = filling;
}

void CourseDialog::editName(int row) {
    m_grid->setCurrentCell(row, NameColumn);
    m_grid->editItem(m_grid->item(row, NameColumn));
}

void CourseDialog::moveAfterEnter(int row) {
    if (row < 0) {
        return;
    }
    // currentColumn is -1 when no cell is current, so it is clamped to 0. The column is read
    // before refill replaces the items.
    const int column = std::max(m_grid->currentColumn(), 0);
    const int next = m_table.rowAfterEnter(row);
    refill();
    m_grid->setCurrentCell(next, column);
}

void CourseDialog::cellClicked(int row, int column) {
    if (column == NameColumn) {
        m_grid->editItem(m_grid->item(row, column));
        return;
    }
    // Each action records its index k, so chooseMenuItem looks the item up again from the same
    // list; for example, the third entry calls chooseMenuItem(row, column, 2).
    const auto& items = courseColumnMenu(column);
    QMenu menu(this);
    for (std::size_t k = 0; k < items.size(); ++k) {
        QAction* action = menu.addAction(qt(items[k].caption));
        connect(action, &QAction::triggered, this,
                [this, row, column, k] { chooseMenuItem(row, column, static_cast<int>(k)); });
    }
    const QRect cell = m_grid->visualItemRect(m_grid->item(row, column));
    // The menu opens at the clicked cell's bottom-right corner, mapped from viewport to screen
    // coordinates. exec blocks until an action runs or the menu closes.
    menu.exec(m_grid->viewport()->mapToGlobal(cell.bottomRight()));
}

void CourseDialog::chooseMenuItem(int row, int column, int index) {
    const auto& items = courseColumnMenu(column);
    // An index outside the column's menu does nothing, so a call with a stale index is dropped.
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return;
    }
    const CourseMenuItem& item = items[static_cast<std::size_t>(index)];
    if (item.kind == CourseMenuItem::Kind::ChooseExclusive) {
        m_table.chooseExclusive(row, m_session.document(), m_dialogs);
    } else {
        m_table.applyMenuItem(row, column, item);
    }
    m_table.markChanged(); // any menu choice counts, "取消" included
    refill();
    // refill replaced every item, so the clicked cell is made current again.
    m_grid->setCurrentCell(row, column);
}

void CourseDialog::gridMenu(const QPoint& at) {
    // With no current row (-1), both "插入课程" and deletion use row 0.
    const int row = std::max(m_grid->currentRow(), 0);
    QMenu menu(this);
    menu.addAction(QStringLiteral("插入课程"), this, [this, row] {
        // insertRow returns the index of the new row. The editor is opened on it after refill, so
        // the user can type its name at once.
        const int inserted = m_table.insertRow(row);
        refill();
        editName(inserted);
    });
    menu.addAction(QStringLiteral("删除该课程"), this, [this, row] {
        // The grid is rebuilt only when the table reports that the deletion went through; a
        // cancelled confirmation leaves the grid as it is.
        if (m_table.deleteCourse(row, m_dialogs)) {
            refill();
        }
    });
    menu.addAction(QStringLiteral("添加课程"), this, [this] {
        const int appended = m_table.appendRow();
        refill();
        editName(appended);
    });
    menu.addAction(QStringLiteral("从文件中导入课程名称"), this, [this] {
        m_table.importFile(m_dialogs);
        refill();
    });
    menu.addAction(QStringLiteral("清除所有课程"), this, [this] {
        if (m_table.clearCourses(m_dialogs)) {
            refill();
        }
    });
    menu.exec(m_grid->viewport()->mapToGlobal(at));
}

void CourseDialog::treeMenu(const QPoint& at) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("插入所选课程"), this, [this] { insertSelectedCourses(); });
    menu.exec(m_tree->viewport()->mapToGlobal(at));
}

void CourseDialog::insertSelectedCourses() {
    std::vector<std::string> selected;
    // The Selected flag makes the iterator visit only selected items, in tree order, whether they
    // are top-level groups or leaves, and column 0's text is taken as UTF-8.
    for (QTreeWidgetItemIterator it(m_tree, QTreeWidgetItemIterator::Selected); *it; ++it) {
        selected.push_back(utf8((*it)->text(0)));
    }
    m_table.insertCourses(selected, m_dialogs);
    refill();
    // Focus goes back to the tree, so the user can select and insert more names.
    m_tree->setFocus();
}

void CourseDialog::save() {
    // A failed or refused save keeps the dialog open with its edits.
    if (saveCourses(m_session, m_table, m_dialogs)) {
        accept();
    }
}

void CourseDialog::preview() {
    reports::ReportBuffer& report = m_session.reportBuffer();
    // The assignment replaces the session's whole report buffer with a new table report before the
    // lines are filled in.
    report = reports::ReportBuffer::ofKind(reports::ReportKind::Table);
    report.lines = m_table.previewLines();
    m_openReport();
}

bool CourseDialog::mayClose() {
    return confirmCourseClose(m_session, m_table, m_dialogs) == CourseCloseStep::Close;
}

bool CourseDialog::eventFilter(QObject* watched, QEvent* event) {
    // Any key pressed on the grid marks the table changed, whether or not it edits anything.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        m_table.markChanged();
        // The Enter of an open name editor reaches the grid too; it moves on through
        // closeEditor once the name is committed.
        const bool editing = m_grid->indexWidget(m_grid->currentIndex()) != nullptr;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!editing && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            moveAfterEnter(m_grid->currentRow());
            // Returning true consumes the Enter, so the grid's own key handling does not also act
            // on it.
            return true;
        }
    }
    return GuardedDialog::eventFilter(watched, event);
}

} // namespace tabwright::conditions::ui
