/*
 * Runs the window for class, teacher and venue features plus teaching groups: one tab with a grid
 * per EntityKind in kKinds, and a fourth tab for groups. The grids work like the course grid: an
 * EntityGrid in m_tables holds the values, refill(kind) rebuilds the QTableWidget in m_grids from
 * it with m_filling set, column 0 takes typed names, and every other column offers a menu. On the
 * teachers tab, the freeze check box shows teacher names in the vertical header, and refill and
 * renames keep those labels current. Group commands pass the session's document to m_groups and
 * then mark the session modified.
 */
#include "tabwright/conditions/ui/entity_dialog.h"

#include "common/ui/qt_text.h"
#include "tabwright/conditions/name_file.h"
#include "tabwright/reports/report_buffer.h"
#include "tabwright/reports/ui/report_editor.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QValidator>

#include <utility>

namespace tabwright::conditions::ui {

namespace {

using common::ui::qt;
using common::ui::utf8;

// The order here sets the tab order, and every loop over the grids follows it.
constexpr std::array<EntityKind, 3> kKinds{EntityKind::Classes, EntityKind::Teachers,
                                           EntityKind::Venues};

// Takes no notice of the keys the grid refuses in a name, "|" aside: that one reaches the name
// and is refused with a message when the name is entered. Whole names (a section marker, a
// repeated name) are refused only when saving.
class NameValidator final : public QValidator {
public:
    NameValidator(const EntityGrid& grid, QObject* parent) : QValidator(parent), m_grid(grid) {}

    State validate(QString& input, int&) const override {
        for (const QChar c : input) {
            // Each character is checked on its own as a UTF-8 string, so one refused key anywhere
            // makes the whole input Invalid.
            if (m_grid.ignoresKey(utf8(QString(c)))) {
                return Invalid;
            }
        }
        return Acceptable;
    }

private:
    // The reference points into the dialog's m_tables, which the dialog loads before any page is
    // built.
    const EntityGrid& m_grid;
};

class NameDelegate final : public QStyledItemDelegate {
public:
    NameDelegate(const EntityGrid& grid, QObject* parent)
        : QStyledItemDelegate(parent), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setValidator(new NameValidator(m_grid, line));
        }
        return editor;
    }

private:
    const EntityGrid& m_grid;
};

struct GridTexts {
    const char* importCaption;
    const char* note;
};

GridTexts gridTexts(EntityKind kind) {
    switch (kind) {
    case EntityKind::Classes:
        return {"从文件中导入班级名单",
                "注意：经自动排课后，不要随意修改班级名称，除非你想再次自动重排！"};
    case EntityKind::Teachers:
        return {"从文件中导入教师名单", "请在自动排课配置里面设置不愿意上的节次"};
    case EntityKind::Venues:
        // Venues falls through to the return after the switch, so any kind not listed also gets
        // the venue texts.
        break;
    }
    return {"从文件中导入教学场地名单",
            "仅需输入可容纳班级数有限的教学场地名称（如：某学校操场可同时容纳4个班上课）"};
}

QPushButton* button(const QString& caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // With autoDefault off, Enter in a grid or field cannot press this button as the dialog's
    // default.
    b->setAutoDefault(false);
    return b;
}

} // namespace

EntityDialog::EntityDialog(shell::Session& session, common::UserDialogs& dialogs, QWidget* parent)
    : GuardedDialog(parent), m_session(session), m_dialogs(dialogs) {
    // The position dialog is kept in a callable so chooseExclusive calls it through m_askPositions
    // and never builds ExclusionDialog itself.
    m_askPositions = [this](const std::string& title, const document::Week& week,
                            const std::vector<std::string>& preset) {
        return ExclusionDialog::ask(title, week, preset, this);
    };
    m_openReport = [this] { reports::ui::ReportEditor::open(m_session, m_dialogs, this); };
    setWindowTitle(QStringLiteral("班级教师场地特征输入"));
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1100, 640);

    // Loading comes before the pages are built, because each page's NameDelegate keeps a reference
    // to m_tables.grid(kind).
    m_tables.load(m_session.document());
    m_groups.load(m_session.document());

    m_tabs = new QTabWidget(this);
    for (EntityKind kind : kKinds) {
        m_tabs->addTab(makeGridPage(kind, qt(gridTexts(kind).note)), qt(entityTabCaption(kind)));
    }
    m_tabs->addTab(makeGroupPage(), QStringLiteral("教研组设置"));

    auto* buttons = new QHBoxLayout;
    QPushButton* saveButton = button(QStringLiteral("保    存"), "save", this);
    QPushButton* cancelButton = button(QStringLiteral("取    消"), "cancel", this);
    QPushButton* printButton = button(QStringLiteral("打    印"), "print", this);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(printButton);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    // The grids are filled only after every page exists, because refill for teachers reads
    // m_freeze, which the teachers page creates.
    for (EntityKind kind : kKinds) {
        refill(kind);
    }
    refillGroups({});
}

QWidget* EntityDialog::makeGridPage(EntityKind kind, const QString& note) {
    auto* page = new QWidget(this);
    const int columns = entityColumnCount(kind);
    auto* grid = new QTableWidget(0, columns, page);
    // The grid is stored before the signal handlers are connected, because they look it up through
    // m_grids.
    m_grids[index(kind)] = grid;
    QStringList titles;
    for (std::string_view title : entityColumnTitles(kind)) {
        titles << qt(title);
    }
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click is left out, so a click goes to cellClicked, which opens the editor for a name
    // and a menu for any other column.
    grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    auto* delegate = new NameDelegate(m_tables.grid(kind), grid);
    grid->setItemDelegateForColumn(0, delegate);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->installEventFilter(this);
    connect(grid, &QTableWidget::cellClicked, this,
            [this, kind](int row, int column) { cellClicked(kind, row, column); });
    connect(grid, &QTableWidget::itemChanged, this, [this, kind](QTableWidgetItem* item) {
        if (m_filling || item->column() != 0) {
            return;
        }
        EntityGrid& table = m_tables.grid(kind);
        if (!table.enterName(item->row(), utf8(item->text()), m_dialogs)) {
            // Refused: the cell shows the name kept.
            m_nameRefused = true;
            m_filling = true;
            // m_filling stops this setText from re-entering the handler and calling enterName
            // again for the kept name.
            item->setText(qt(table.cell(item->row(), 0)));
            m_filling = false;
            return;
        }
        // A renamed teacher's vertical-header label is rebuilt only while the freeze box is
        // checked.
        if (kind == EntityKind::Teachers && m_freeze->isChecked()) {
            setFrozen(true);
        }
    });
    connect(grid, &QTableWidget::customContextMenuRequested, this,
            [this, kind](const QPoint& at) { gridMenu(kind, at); });
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this, kind](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                // The refusal flag is read and cleared in one step, so it holds back only the move
                // for the edit that was refused.
                const bool refused = std::exchange(m_nameRefused, false);
                if (hint == QAbstractItemDelegate::SubmitModelCache && !refused) {
                    moveAfterEnter(kind, m_grids[index(kind)]->currentRow());
                }
            });

    auto* noteLabel = new QLabel(note, page);
    noteLabel->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(noteLabel);
    if (kind == EntityKind::Teachers) {
        m_freeze = new QCheckBox(QStringLiteral("锁定教师名称栏"), page);
        m_freeze->setObjectName(QStringLiteral("freeze"));
        // Toggling the box and the "固定教师栏" menu items both go through setFrozen, which keeps the
        // box and the header labels in step.
        connect(m_freeze, &QCheckBox::toggled, this, [this](bool on) { setFrozen(on); });
        layout->addWidget(m_freeze);
    }
    layout->addWidget(grid, 1);
    return page;
}

QWidget* EntityDialog::makeGroupPage() {
    auto* page = new QWidget(this);
    m_groupName = new QLineEdit(page);
    m_groupName->setObjectName(QStringLiteral("groupName"));
    QPushButton* enter = button(QStringLiteral("录　　　入"), "enterGroup", page);
    connect(enter, &QPushButton::clicked, this, [this] { enterGroup(); });
    connect(m_groupName, &QLineEdit::returnPressed, this, [this] { enterGroup(); });

    m_groupList = new QListWidget(page);
    m_groupList->setObjectName(QStringLiteral("groups"));
    m_groupList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_groupList, &QListWidget::currentRowChanged, this, [this] { showMembers(); });
    connect(m_groupList, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("删除该教研组"), this, [this] { deleteGroup(); });
        menu.addAction(QStringLiteral("选择该教研组成员"), this, [this] { chooseMembers(); });
        menu.addAction(QStringLiteral("删除所有教研组"), this, [this] { deleteAllGroups(); });
        menu.exec(m_groupList->viewport()->mapToGlobal(at));
    });

    m_memberTitle = new QLabel(page);
    m_memberList = new QListWidget(page);
    m_memberList->setObjectName(QStringLiteral("members"));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("教研组名称："), page));
    nameRow->addWidget(m_groupName, 1);
    nameRow->addWidget(enter);

    auto* left = new QVBoxLayout;
    left->addLayout(nameRow);
    left->addWidget(m_groupList, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(m_memberTitle);
    middle->addWidget(m_memberList, 1);

    auto* commands = new QVBoxLayout;
    const struct {
        const char* caption;
        const char* name;
        void (EntityDialog::*run)();
    } plain[] = {
        {"选择该组成员", "chooseMembers", &EntityDialog::chooseMembers},
        {"导入该组成员", "importMembers", &EntityDialog::importMembers},
        {"删除该教研组", "deleteGroup", &EntityDialog::deleteGroup},
        {"删除所有教研组", "deleteAllGroups", &EntityDialog::deleteAllGroups},
    };
    for (const auto& c : plain) {
        QPushButton* b = button(qt(c.caption), c.name, page);
        // The member pointer is captured by value, so each button calls the method from its own
        // row of plain.
        connect(b, &QPushButton::clicked, this, [this, run = c.run] { (this->*run)(); });
        commands->addWidget(b);
    }
    QPushButton* perGrade = button(QStringLiteral("生成分年级教研组"), "perGrade", page);
    QPushButton* school = button(QStringLiteral("自动生成全校教研组"), "schoolWide", page);
    // true asks for groups per grade, false for school-wide groups.
    connect(perGrade, &QPushButton::clicked, this, [this] { generateGroups(true); });
    connect(school, &QPushButton::clicked, this, [this] { generateGroups(false); });
    commands->addWidget(perGrade);
    commands->addWidget(school);
    commands->addStretch();

    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(middle, 1);
    layout->addLayout(commands);
    return page;
}

void EntityDialog::refill(EntityKind kind) {
    const EntityGrid& table = m_tables.grid(kind);
    QTableWidget* grid = m_grids[index(kind)];
    // The previous m_filling is restored instead of being cleared, so a refill inside another
    // guarded update keeps the guard.
    const bool filling = m_filling;
    m_filling = true;
    const int columns = entityColumnCount(kind);
    grid->setRowCount(table.rowCount());
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem(qt(table.cell(r, c)));
            if (c != 0) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            }
            grid->setItem(r, c, item);
        }
    }
    m_filling = filling;
    // Rows may have been inserted, deleted or renamed, so frozen labels are rebuilt from the table
    // after every teachers refill.
    if (kind == EntityKind::Teachers && m_freeze->isChecked()) {
        setFrozen(true);
    }
}

void EntityDialog::setFrozen(bool frozen) {
    // The vertical header never scrolls sideways, so while frozen it carries the names.
    QTableWidget* grid = m_grids[index(EntityKind::Teachers)];
    const EntityGrid& table = m_tables.grid(EntityKind::Teachers);
    QStringList labels;
    for (int r = 0; r < table.rowCount(); ++r) {
        // Unfrozen labels are 1-based row numbers: row 0 shows "1" and row 4 shows "5".
        labels << (frozen ? qt(table.cell(r, TeacherNameColumn)) : QString::number(r + 1));
    }
    grid->setVerticalHeaderLabels(labels);
    // setChecked emits toggled, which calls setFrozen again; on that second call the box already
    // matches frozen, so the calls stop there.
    if (m_freeze->isChecked() != frozen) {
        m_freeze->setChecked(frozen);
    }
}

void EntityDialog::editName(EntityKind kind, int row) {
    QTableWidget* grid = m_grids[index(kind)];
    grid->setCurrentCell(row, 0);
    grid->editItem(grid->item(row, 0));
}

void EntityDialog::moveAfterEnter(EntityKind kind, int row) {
    if (row < 0) {
        return;
    }
    QTableWidget* grid = m_grids[index(kind)];
    // currentColumn is -1 when no cell is current, so it is clamped to 0. Both the column and the
    // next row are read before refill replaces the items.
    const int column = std::max(grid->currentColumn(), 0);
    const int next = m_tables.grid(kind).rowAfterEnter(row);
    refill(kind);
    grid->setCurrentCell(next, column);
}

void EntityDialog::cellClicked(EntityKind kind, int row, int column) {
    QTableWidget* grid = m_grids[index(kind)];
    if (column == 0) {
        grid->editItem(grid->item(row, column));
        return;
    }
    const auto& items = entityColumnMenu(kind, column);
    QMenu menu(this);
    // Each action records its index k, so chooseMenuItem looks the item up again in the same list
    // entityColumnMenu returns.
    for (std::size_t k = 0; k < items.size(); ++k) {
        QAction* action = menu.addAction(qt(items[k].caption));
        connect(action, &QAction::triggered, this, [this, kind, row, column, k] {
            chooseMenuItem(kind, row, column, static_cast<int>(k));
        });
    }
    const QRect cell = grid->visualItemRect(grid->item(row, column));
    menu.exec(grid->viewport()->mapToGlobal(cell.bottomRight()));
}

void EntityDialog::chooseMenuItem(EntityKind kind, int row, int column, int index) {
    const auto& items = entityColumnMenu(kind, column);
    // An index outside the column's menu does nothing.
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return;
    }
    const EntityMenuItem& item = items[static_cast<std::size_t>(index)];
    EntityGrid& table = m_tables.grid(kind);
    switch (item.kind) {
    // The exclusive choice always works on the teachers grid, whatever kind was passed.
    case EntityMenuItem::Kind::ChooseExclusive:
        chooseExclusive(row);
        break;
    case EntityMenuItem::Kind::ChooseDays:
        table.chooseDays(row, column, m_dialogs);
        break;
    case EntityMenuItem::Kind::BySubject:
        // This choice sets a whole column from the document, so the row is not passed.
        table.setBySubject(column, m_session.document(), m_dialogs, m_session.progress());
        break;
    default:
        table.applyMenuItem(row, column, item);
        break;
    }
    refill(kind);
    // this->index is needed because the parameter named index hides the member function.
    m_grids[this->index(kind)]->setCurrentCell(row, column);
}

void EntityDialog::chooseExclusive(int row) {
    EntityGrid& teachers = m_tables.grid(EntityKind::Teachers);
    const std::vector<std::string> chosen = teachers.chooseExclusive(row, m_dialogs);
    // An empty choice ends the command before the position dialog opens.
    if (chosen.empty()) {
        return;
    }
    // The dialog gets a title built from the teacher's name and the chosen names, the document's
    // week, and a preset read from the row's current exclusive-teachers cell.
    const ExclusionChoice choice =
        m_askPositions(exclusionTitle(teachers.cell(row, TeacherNameColumn), chosen),
                       documentWeek(m_session.document()),
                       exclusionPreset(teachers.cell(row, ExclusiveTeachersColumn)));
    teachers.applyExclusive(row, chosen, choice.positions, choice.propagation);
}

void EntityDialog::gridMenu(EntityKind kind, const QPoint& at) {
    QTableWidget* grid = m_grids[index(kind)];
    EntityGrid& table = m_tables.grid(kind);
    // With no current row (-1), insertion and deletion use row 0.
    const int row = std::max(grid->currentRow(), 0);
    QMenu menu(this);
    // table is captured by reference to the EntityGrid held in m_tables; the menu runs modally
    // inside this method, so each action runs while the method is still active.
    menu.addAction(QStringLiteral("插入"), this, [this, kind, row, &table] {
        const int inserted = table.insertRow(row);
        refill(kind);
        editName(kind, inserted);
    });
    menu.addAction(QStringLiteral("删除"), this, [this, kind, row, &table] {
        // The grid is rebuilt only when the row was actually deleted.
        if (table.deleteRow(row, m_dialogs)) {
            refill(kind);
        }
    });
    menu.addAction(QStringLiteral("添加"), this, [this, kind, &table] {
        const int appended = table.appendRow();
        refill(kind);
        editName(kind, appended);
    });
    menu.addAction(qt(gridTexts(kind).importCaption), this, [this, kind, &table] {
        table.importFile(m_dialogs);
        refill(kind);
    });
    menu.addAction(QStringLiteral("全部清除"), this, [this, kind, &table] {
        if (table.clearRows(m_dialogs)) {
            refill(kind);
        }
    });
    if (kind == EntityKind::Teachers) {
        menu.addSeparator();
        menu.addAction(QStringLiteral("固定教师栏"), this, [this] { setFrozen(true); });
        menu.addAction(QStringLiteral("解除教师栏固定"), this, [this] { setFrozen(false); });
    }
    menu.exec(grid->viewport()->mapToGlobal(at));
}

void EntityDialog::save() {
    // A save that fails or is refused leaves the dialog open with its edits.
    if (saveEntities(m_session, m_tables, m_dialogs)) {
        accept();
    }
}

void EntityDialog::print() {
    reports::ReportBuffer& report = m_session.reportBuffer();
    // The session's report buffer is replaced by a fresh table report before the lines of all
    // grids are put in it.
    report = reports::ReportBuffer::ofKind(reports::ReportKind::Table);
    report.lines = m_tables.previewLines();
    m_openReport();
}

bool EntityDialog::mayClose() {
    return confirmEntityClose(m_session, m_tables, m_dialogs) == EntityCloseStep::Close;
}

bool EntityDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only a key press on one of the three grids is handled here; the loop finds which kind it
    // belongs to, and any other object falls through to GuardedDialog.
    if (event->type() == QEvent::KeyPress) {
        for (EntityKind kind : kKinds) {
            QTableWidget* grid = m_grids[index(kind)];
            if (watched != grid) {
                continue;
            }
            // Any key on a grid marks that kind's table changed, even if the key edits nothing.
            m_tables.grid(kind).markChanged();
            // The Enter of an open name editor reaches the grid too; it moves on through
            // closeEditor once the name is committed.
            const bool editing = grid->indexWidget(grid->currentIndex()) != nullptr;
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!editing && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                moveAfterEnter(kind, grid->currentRow());
                // Consuming Enter keeps the grid from also moving the cursor itself.
                return true;
            }
        }
    }
    return GuardedDialog::eventFilter(watched, event);
}

// ---- teaching groups

QString EntityDialog::currentGroup() const {
    const QListWidgetItem* item = m_groupList->currentItem();
    // An empty string stands for "no group selected", and each group command checks for it.
    return item ? item->text() : QString();
}

void EntityDialog::documentChanged() { m_session.setModified(true); }

void EntityDialog::refillGroups(const QString& current) {
    // Signals are blocked so that clearing and refilling the list do not fire currentRowChanged
    // for each change; showMembers then runs once at the end.
    m_groupList->blockSignals(true);
    m_groupList->clear();
    for (const std::string& group : m_groups.groups()) {
        m_groupList->addItem(qt(group));
    }
    const auto found = m_groupList->findItems(current, Qt::MatchExactly);
    // An empty or unknown name leaves no group selected. For example, refillGroups(name) right
    // after adding a group selects that group.
    m_groupList->setCurrentItem(current.isEmpty() || found.isEmpty() ? nullptr : found.front());
    m_groupList->blockSignals(false);
    showMembers();
}

void EntityDialog::showMembers() {
    m_memberList->clear();
    const QString group = currentGroup();
    // The title is set before the empty check, so with no group selected it shows only " 成员名单：".
    m_memberTitle->setText(group + QStringLiteral(" 成员名单："));
    if (group.isEmpty()) {
        return;
    }
    // Members are read from the session's document each time, not cached in the dialog.
    for (const std::string& member : TeachingGroups::members(m_session.document(), utf8(group))) {
        m_memberList->addItem(qt(member));
    }
}

void EntityDialog::enterGroup() {
    const QString name = m_groupName->text();
    // The list is rebuilt only when add accepts the name; a refused name leaves the list and the
    // typed text as they were.
    if (m_groups.add(utf8(name), m_dialogs)) {
        refillGroups(name);
    }
}

void EntityDialog::chooseMembers() {
    const QString group = currentGroup();
    if (group.isEmpty()) {
        return;
    }
    if (m_groups.chooseMembers(m_session.document(), utf8(group), m_dialogs)) {
        documentChanged();
    }
    // The list is rebuilt even when nothing changed, and the same group stays selected.
    refillGroups(group);
}

void EntityDialog::importMembers() {
    const QString group = currentGroup();
    if (group.isEmpty()) {
        return;
    }
    // A cancelled file choice ends the command with nothing changed.
    const auto lines = chooseNameFile(m_dialogs, "导入该组成员", "文本文件（*.txt）|*.txt");
    if (!lines) {
        return;
    }
    // The session is marked modified only when at least one member was imported.
    if (m_groups.importMembers(m_session.document(), utf8(group), *lines, m_dialogs) > 0) {
        documentChanged();
    }
    refillGroups(group);
}

void EntityDialog::deleteGroup() {
    const QString group = currentGroup();
    if (group.isEmpty()) {
        return;
    }
    // Removal always marks the document changed and clears the selection, because the removed
    // group can no longer be current.
    m_groups.remove(m_session.document(), utf8(group));
    documentChanged();
    refillGroups({});
}

void EntityDialog::deleteAllGroups() {
    m_groups.removeAll(m_session.document());
    documentChanged();
    refillGroups({});
}

void EntityDialog::generateGroups(bool perGrade) {
    m_groups.generate(m_session.document(), perGrade, m_dialogs);
    documentChanged();
    // The current group stays selected if it still exists after generation; otherwise no group is
    // selected.
    refillGroups(currentGroup());
}

} // namespace tabwright::conditions::ui
