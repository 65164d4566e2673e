/*
 * Runs the four-step invigilation window: step 1 edits examination rooms, step 2 builds the exam
 * plan tree, step 3 edits invigilators, and step 4 hands an ArrangementTab a set of callbacks back
 * into this window. Each widget mirrors a model (RoomGrid, PlanTree, InvigilatorGrid). Every edit
 * goes first to the model, and then a refill method rebuilds the widget from that model. The
 * m_filling flag stops those rebuilds from echoing back through itemChanged. m_modified tracks
 * unsaved edits; save() writes all three models through saveEntry, and mayClose asks before
 * unsaved edits are dropped.
 */
#include "tabwright/invigilation/ui/invigilation_window.h"

#include "common/ui/named_button.h"
#include "common/ui/qt_text.h"
#include "tabwright/invigilation/ui/arrangement_tab.h"
#include "tabwright/invigilation/ui/occupied_periods_dialog.h"
#include "tabwright/reports/ui/centred_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace tabwright::invigilation::ui {

using common::ui::namedButton;

namespace {

using common::ui::qt;
using common::ui::utf8;

// Room and invigilator names never hold the separators of their sections.
const QRegularExpression& namePattern() {
    // The pattern excludes comma, pipe, carriage return and line feed. A
    // QRegularExpressionValidator anchors it to the whole text, so one such character anywhere is
    // rejected.
    static const QRegularExpression pattern(QStringLiteral("[^,|\\r\\n]*"));
    return pattern;
}

// Subjects and grades are fields of plan lines and items of restriction lists; a subject also
// takes no space.
const QRegularExpression& subjectPattern() {
    // Same as namePattern, with the space added to the excluded characters.
    static const QRegularExpression pattern(QStringLiteral("[^ ,|\\r\\n]*"));
    return pattern;
}

// Gives each line-edit editor of a name column the namePattern validator; editors of any other
// widget type are returned untouched.
class NameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            // The validator is parented to the editor, so it is destroyed with it each time
            // editing ends.
            line->setValidator(new QRegularExpressionValidator(namePattern(), line));
        }
        return editor;
    }
};

// A column as wide as n Chinese characters.
int charactersWide(const QWidget& widget, int n) {
    // Width of one "中" glyph times n, plus a fixed 12-pixel margin; for example, a 14-pixel glyph
    // and n = 5 give 82 pixels.
    return widget.fontMetrics().horizontalAdvance(QStringLiteral("中")) * n + 12;
}

QTableWidgetItem* cellItem(const std::string& text, bool editable) {
    auto* item = new QTableWidgetItem(qt(text));
    if (!editable) {
        // Non-name cells stay selectable and clickable but cannot be typed into; clicks on them
        // open a column menu instead.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    return item;
}

// Recursively mirrors the children of node under item; the caller creates the item for the node
// itself.
void addNode(QTreeWidgetItem* item, const PlanNode& node) {
    for (const PlanNode& child : node.children) {
        auto* childItem = new QTreeWidgetItem(item, QStringList{qt(child.text)});
        addNode(childItem, child);
    }
}

QTableWidget* makeTable(int columns, QWidget* parent) {
    auto* table = new QTableWidget(0, columns, parent);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double clicks do not start editing, because single clicks are handled by cellClicked (editor
    // for names, menu for other columns) and typing starts the editor directly.
    table->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // The right-click row menu comes from customContextMenuRequested, connected by each page.
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    return table;
}

} // namespace

// The dialog lives on the stack, so exec blocks until it is closed and the window is destroyed on
// return.
void InvigilationWindow::open(shell::Session& session, QWidget* parent) {
    InvigilationWindow window(session, parent);
    window.exec();
}

InvigilationWindow::InvigilationWindow(shell::Session& session, QWidget* parent)
    : GuardedDialog(parent), m_session(session), m_dialogs(session.dialogs()) {
    setWindowTitle(QStringLiteral("监考表排设"));
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(1200, 720);

    const document::ConditionDocument& document = m_session.document();
    // The models are loaded before the pages are built, so the refills below and the page builders
    // read populated data.
    m_rooms.load(document);
    m_plan.load(document);
    m_invigilators.load(document);
    m_occupied = occupiedLinesOf(document);
    reloadSheet(document, m_session.invigilation());
    reloadOptions(document, m_session.invigilation());

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(makeRoomPage(), QStringLiteral("第1步：考室名称"));
    m_tabs->addTab(makePlanPage(), QStringLiteral("第2步：考试科目及时间"));
    m_tabs->addTab(makeInvigilatorPage(), QStringLiteral("第3步：监考教师"));
    WindowLink link;
    // These callbacks capture this; ArrangementTab is a child of the window, so it cannot outlive
    // them.
    link.save = [this] { return save(); };
    link.loadTables = [this](bool ask) { return loadTables(ask); };
    link.invigilatorNames = [this] { return m_invigilators.names(); };
    link.setModified = [this] { setModified(); };
    link.openOccupiedPeriods = [this] { openOccupiedPeriods(); };
    m_arrangement = new ArrangementTab(m_session, std::move(link), this);
    m_tabs->addTab(m_arrangement, QStringLiteral("第4步：自动排设监考表"));

    QPushButton* saveClose = namedButton(QStringLiteral("保存后关闭"), "saveAndClose", this);
    QPushButton* closeButton = namedButton(QStringLiteral("关          闭"), "close", this);
    connect(saveClose, &QPushButton::clicked, this, [this] { saveAndClose(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { reject(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveClose);
    buttons->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    refillRooms();
    refillPlan();
    refillInvigilators();
    // Cleared last so that loading and filling the widgets leaves the window counted as
    // unmodified.
    m_modified = false;
}

void InvigilationWindow::showEvent(QShowEvent* event) {
    GuardedDialog::showEvent(event);
    reports::ui::centreOnScreen(*this);
}

// ---- step 1: rooms

QWidget* InvigilationWindow::makeRoomPage() {
    auto* page = new QWidget(this);
    m_roomTable = makeTable(RoomGrid::kColumns, page);
    m_roomTable->setObjectName(QStringLiteral("rooms"));
    QStringList titles;
    for (std::string_view title : RoomGrid::columnTitles()) {
        titles << qt(title);
    }
    m_roomTable->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < RoomGrid::kColumns; ++c) {
        // The count column gets seven characters, every other column five.
        const bool count = RoomGrid::fieldOf(c) == RoomGrid::Count;
        m_roomTable->setColumnWidth(c, charactersWide(*m_roomTable, count ? 7 : 5));
        if (!count && RoomGrid::fieldOf(c) == RoomGrid::Name) {
            auto* delegate = new NameDelegate(m_roomTable);
            m_roomTable->setItemDelegateForColumn(c, delegate);
            connect(delegate, &QAbstractItemDelegate::closeEditor, this,
                    [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                        // SubmitModelCache is the hint sent when Enter closes the editor; Tab or a
                        // focus change does not move the cursor here.
                        if (hint == QAbstractItemDelegate::SubmitModelCache) {
                            const int column = std::max(m_roomTable->currentColumn(), 0);
                            // The model picks the row Enter moves to. The grid is refilled from
                            // the model before the cell is set, and the column is kept, defaulting
                            // to 0 when none is current.
                            const int next = m_rooms.rowAfterEnter(m_roomTable->currentRow());
                            refillRooms();
                            m_roomTable->setCurrentCell(next, column);
                        }
                    });
        }
    }
    m_roomTable->installEventFilter(this);
    connect(m_roomTable, &QTableWidget::cellClicked, this,
            [this](int row, int column) { roomCellClicked(row, column); });
    connect(m_roomTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Refills write items while m_filling is set, so only user edits of a name cell reach the
        // model.
        if (!m_filling && RoomGrid::fieldOf(item->column()) == RoomGrid::Name) {
            setRoomName(item->row(), item->column(), item->text());
        }
    });
    connect(m_roomTable, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { rowMenu(m_roomTable, at, true); });

    m_numbering = new QLineEdit(page);
    m_numbering->setObjectName(QStringLiteral("numbering"));
    // Up to three digits, so the requested room count is 0–999; the model decides what an empty or
    // zero value means.
    m_numbering->setMaxLength(3);
    m_numbering->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_numbering));
    connect(m_numbering, &QLineEdit::returnPressed, this, [this] { generate(); });
    QPushButton* generateButton = namedButton(QStringLiteral("生成"), "generate", page);
    connect(generateButton, &QPushButton::clicked, this, [this] { generate(); });
    m_classNames = new QCheckBox(QStringLiteral("自动载入课表中的班级名称"), page);
    m_classNames->setObjectName(QStringLiteral("classNames"));
    connect(m_classNames, &QCheckBox::toggled, this, [this](bool on) { loadClassNames(on); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("自动编号考室个数："), page));
    bar->addWidget(m_numbering);
    bar->addWidget(generateButton);
    bar->addSpacing(24);
    bar->addWidget(m_classNames);
    bar->addStretch();

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_roomTable, 1);
    layout->addLayout(bar);
    return page;
}

void InvigilationWindow::refillRooms() {
    // setItem emits itemChanged for every cell; the flag keeps these writes out of the model and
    // the modified state.
    m_filling = true;
    m_roomTable->setRowCount(m_rooms.rowCount());
    for (int r = 0; r < m_rooms.rowCount(); ++r) {
        for (int c = 0; c < RoomGrid::kColumns; ++c) {
            m_roomTable->setItem(
                r, c, cellItem(m_rooms.cell(r, c), RoomGrid::fieldOf(c) == RoomGrid::Name));
        }
    }
    m_filling = false;
}

void InvigilationWindow::generate() {
    // The widget is rebuilt and the window marked modified only when the model reports that it
    // generated rooms.
    if (m_rooms.generate(utf8(m_numbering->text()), m_dialogs)) {
        refillRooms();
        setModified();
    }
}

void InvigilationWindow::loadClassNames(bool ticked) {
    // Unticking does nothing: class names already loaded stay in the grid.
    if (!ticked) {
        return;
    }
    std::vector<std::string> classes;
    for (const auto& c : m_session.engine().classtable) {
        classes.push_back(c.name);
    }
    if (m_rooms.loadClassNames(classes, m_dialogs)) {
        refillRooms();
        setModified();
    }
}

void InvigilationWindow::setRoomName(int row, int column, const QString& name) {
    m_rooms.setCell(row, column, utf8(name));
    setModified();
    // When called from outside the itemChanged path, the text is written back to the cell under
    // m_filling, so the widget matches without re-entering this method.
    if (!m_filling) {
        m_filling = true;
        if (QTableWidgetItem* item = m_roomTable->item(row, column)) {
            item->setText(name);
        }
        m_filling = false;
    }
}

void InvigilationWindow::roomCellClicked(int row, int column) {
    // Any click marks the window modified, even if the menu is dismissed without a choice.
    setModified();
    if (RoomGrid::fieldOf(column) == RoomGrid::Name) {
        m_roomTable->editItem(m_roomTable->item(row, column));
        return;
    }
    const auto& items = RoomGrid::columnMenu(column);
    QMenu menu(this);
    for (std::size_t k = 0; k < items.size(); ++k) {
        connect(menu.addAction(qt(items[k].caption)), &QAction::triggered, this,
                [this, row, column, k] { chooseRoomMenuItem(row, column, static_cast<int>(k)); });
    }
    const QRect cell = m_roomTable->visualItemRect(m_roomTable->item(row, column));
    // The menu opens at the bottom-left corner of the clicked cell, converted from viewport to
    // screen coordinates.
    menu.exec(m_roomTable->viewport()->mapToGlobal(cell.bottomLeft()));
}

void InvigilationWindow::chooseRoomMenuItem(int row, int column, int index) {
    if (m_rooms.applyMenuItem(row, column, index, m_dialogs)) {
        setModified();
        refillRooms();
        m_roomTable->setCurrentCell(row, column);
    }
}

void InvigilationWindow::roomRowCommand(RowCommand command, int row) {
    switch (command) {
    case RowCommand::Insert:
        // With no current row (-1 clamped to 0), a new row is inserted at the top.
        m_rooms.insertRow(std::max(row, 0));
        break;
    case RowCommand::Append:
        // Append reports the new row's index, so the selection below lands on the appended row.
        row = m_rooms.appendRow();
        break;
    case RowCommand::Delete:
        m_rooms.deleteRow(row);
        break;
    case RowCommand::Clear:
        m_rooms.clearRows();
        break;
    case RowCommand::Import:
        // A cancelled or failed import returns before marking the window modified or refilling.
        if (!m_rooms.importFile(m_dialogs)) {
            return;
        }
        break;
    }
    setModified();
    refillRooms();
    // The selection is clamped into the new row range; for example, deleting row 4 of five rows
    // leaves four, and row 3 is selected.
    m_roomTable->setCurrentCell(std::clamp(row, 0, m_rooms.rowCount() - 1),
                                std::max(m_roomTable->currentColumn(), 0));
}

void InvigilationWindow::rowMenu(QTableWidget* table, const QPoint& at, bool rooms) {
    // The row is captured when the menu opens, and -1 (no current row) becomes 0; every action
    // then works on that row, not on wherever the cursor is later.
    const int row = std::max(table->currentRow(), 0);
    QMenu menu(this);
    const struct {
        const char* caption;
        RowCommand command;
    } items[] = {
        {"插入整行", RowCommand::Insert},       {"添　　加", RowCommand::Append},
        {"删除整行", RowCommand::Delete},       {"全部清除", RowCommand::Clear},
        {"从文本文件导入", RowCommand::Import},
    };
    for (const auto& item : items) {
        connect(menu.addAction(qt(item.caption)), &QAction::triggered, this,
                [this, rooms, row, command = item.command] {
                    if (rooms) {
                        roomRowCommand(command, row);
                    } else {
                        invigilatorRowCommand(command, row);
                    }
                });
    }
    menu.exec(table->viewport()->mapToGlobal(at));
}

// ---- step 2: exam plan

QWidget* InvigilationWindow::makePlanPage() {
    auto* page = new QWidget(this);
    auto* entry = new QGroupBox(QStringLiteral("考试时间及科目"), page);

    m_date = new QLineEdit(entry);
    m_date->setObjectName(QStringLiteral("date"));
    // The date is read-only and set only through the calendar popup, which a mouse press opens in
    // eventFilter.
    m_date->setReadOnly(true);
    m_date->installEventFilter(this);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    // Qt::Popup makes the calendar a separate top-level popup, positioned by showCalendar rather
    // than placed in a layout.
    m_calendar->setWindowFlags(Qt::Popup);
    m_calendar->hide();
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate date) { setDate(date); });

    m_time = new QLineEdit(entry);
    m_time->setObjectName(QStringLiteral("time"));
    // In the mask, 0 is an optional digit and 9 a required one, so the form is hh:mm--hh:mm with a
    // one- or two-digit hour; unfilled places show '_'.
    m_time->setInputMask(QStringLiteral("09:99--09:99;_"));

    m_subject = new QComboBox(entry);
    m_subject->setObjectName(QStringLiteral("subject"));
    m_subject->setEditable(true);
    // Subjects typed in are used as entered but never added to the choice list.
    m_subject->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& subject : subjectChoices(m_session.document())) {
        m_subject->addItem(qt(subject));
    }
    m_subject->lineEdit()->setValidator(
        new QRegularExpressionValidator(subjectPattern(), m_subject));
    // The subject starts blank instead of showing the first choice.
    m_subject->setCurrentIndex(-1);
    m_subject->setEditText({});

    m_grade = new QComboBox(entry);
    m_grade->setObjectName(QStringLiteral("grade"));
    // The leading empty item stands for "no grade" and is the fallback used in nodeClicked.
    m_grade->addItem(QString());
    for (const std::string& grade : gradeChoices()) {
        m_grade->addItem(qt(grade));
    }

    m_roomList = new QListWidget(entry);
    m_roomList->setObjectName(QStringLiteral("examRooms"));
    QPushButton* chooseButton = namedButton(QStringLiteral("选择该科的考室"), "chooseRooms", entry);
    connect(chooseButton, &QPushButton::clicked, this, [this] { chooseRooms(); });
    QPushButton* insertButton = namedButton(QStringLiteral("插入或修改==》"), "insertEntry", entry);
    connect(insertButton, &QPushButton::clicked, this, [this] { insertEntry(); });

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("测试日期："), entry), 0, 0);
    form->addWidget(m_date, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("测试时间："), entry), 1, 0);
    form->addWidget(m_time, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("测试科目："), entry), 2, 0);
    form->addWidget(m_subject, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("测试年级："), entry), 3, 0);
    form->addWidget(m_grade, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("该科考室 ："), entry), 4, 0, Qt::AlignTop);
    form->addWidget(m_roomList, 4, 1);
    auto* entryLayout = new QVBoxLayout(entry);
    entryLayout->addLayout(form, 1);
    entryLayout->addWidget(chooseButton);
    entryLayout->addWidget(insertButton);

    auto* details = new QGroupBox(QStringLiteral("各科考试时间明细表"), page);
    m_tree = new QTreeWidget(details);
    m_tree->setObjectName(QStringLiteral("plan"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { nodeClicked(item); });
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        // Deletion applies to the tree's current item, not necessarily the item under the cursor.
        menu.addAction(QStringLiteral("删除"), this, [this] { deleteNode(); });
        menu.exec(m_tree->viewport()->mapToGlobal(at));
    });
    auto* detailLayout = new QVBoxLayout(details);
    detailLayout->addWidget(m_tree);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(entry, 1);
    layout->addWidget(details, 2);
    return page;
}

void InvigilationWindow::showCalendar() {
    // Places the popup's top-left corner at the bottom-left of the date edit.
    m_calendar->move(m_date->mapToGlobal(QPoint(0, m_date->height())));
    m_calendar->show();
}

void InvigilationWindow::setDate(const QDate& date) {
    // The date is stored as zero-padded year-month-day text, and nodeClicked writes it back as
    // plain text.
    m_date->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    m_calendar->hide();
}

void InvigilationWindow::refillPlan() {
    // The whole tree is rebuilt from the model, so any expansion or selection state is replaced
    // and then fully expanded.
    m_tree->clear();
    for (const PlanNode& time : m_plan.examTimes()) {
        auto* item = new QTreeWidgetItem(m_tree, QStringList{qt(time.text)});
        addNode(item, time);
    }
    m_tree->expandAll();
}

NodePath InvigilationWindow::pathOf(QTreeWidgetItem* item) const {
    NodePath path;
    for (; item != nullptr; item = item->parent()) {
        // Indices are prepended while walking up to the root. For example, the third child of the
        // second top-level item gives {1, 2}. A null item gives an empty path.
        path.insert(path.begin(), item->parent() ? item->parent()->indexOfChild(item)
                                                 : m_tree->indexOfTopLevelItem(item));
    }
    return path;
}

void InvigilationWindow::chooseRooms() {
    common::ChoiceRequest request;
    request.title = "请选择 " + utf8(m_grade->currentText()) + " ：" +
                    utf8(m_subject->currentText()) + " 的考室！";
    request.items = m_rooms.distinctNames();
    request.multiple = true;
    const std::vector<std::string> chosen = m_dialogs.choose(request);
    // An empty result (cancelled or nothing picked) keeps the previous room list.
    if (chosen.empty()) {
        return;
    }
    m_roomList->clear();
    for (const std::string& room : chosen) {
        m_roomList->addItem(qt(room));
    }
}

void InvigilationWindow::insertEntry() {
    // Marked modified before validation, so a rejected insert still counts as a change.
    setModified();
    EntryFields fields{utf8(m_date->text()),
                       utf8(m_time->text()),
                       utf8(m_subject->currentText()),
                       utf8(m_grade->currentText()),
                       {}};
    for (int r = 0; r < m_roomList->count(); ++r) {
        fields.rooms.push_back(utf8(m_roomList->item(r)->text()));
    }
    if (m_plan.insert(fields, m_dialogs)) {
        refillPlan();
        // The form's room list is cleared only after the model accepts the entry; a rejected entry
        // keeps it for correction.
        m_roomList->clear();
    }
}

void InvigilationWindow::nodeClicked(QTreeWidgetItem* item) {
    const auto fields = m_plan.fieldsOf(pathOf(item));
    // Nodes that are not an exam entry yield no fields and leave the form as it is.
    if (!fields) {
        return;
    }
    m_date->setText(qt(fields->date));
    m_time->setText(qt(fields->time));
    m_subject->setEditText(qt(fields->subject));
    const int grade = m_grade->findText(qt(fields->grade));
    // A grade missing from the combo gives -1 from findText, which falls back to index 0, the
    // empty grade.
    m_grade->setCurrentIndex(std::max(grade, 0));
    m_roomList->clear();
    for (const std::string& room : fields->rooms) {
        m_roomList->addItem(qt(room));
    }
}

void InvigilationWindow::deleteNode() {
    // With no current item the path is empty, and the model decides whether anything is removed.
    if (m_plan.remove(pathOf(m_tree->currentItem()))) {
        setModified();
        refillPlan();
    }
}

// ---- step 3: invigilators

QWidget* InvigilationWindow::makeInvigilatorPage() {
    auto* page = new QWidget(this);
    m_invigilatorTable = makeTable(InvigilatorGrid::kColumns, page);
    m_invigilatorTable->setObjectName(QStringLiteral("invigilators"));
    QStringList titles;
    for (std::string_view title : InvigilatorGrid::columnTitles()) {
        titles << qt(title);
    }
    m_invigilatorTable->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < InvigilatorGrid::kColumns; ++c) {
        // Every invigilator column is five characters wide; only the name column gets the
        // validating delegate.
        m_invigilatorTable->setColumnWidth(c, charactersWide(*m_invigilatorTable, 5));
    }
    auto* delegate = new NameDelegate(m_invigilatorTable);
    m_invigilatorTable->setItemDelegateForColumn(InvigilatorGrid::Name, delegate);
    connect(delegate, &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache) {
                    const int next = m_invigilators.rowAfterEnter(m_invigilatorTable->currentRow());
                    refillInvigilators();
                    // Unlike the room grid, Enter always returns to the name column of the next
                    // row.
                    m_invigilatorTable->setCurrentCell(next, InvigilatorGrid::Name);
                }
            });
    m_invigilatorTable->installEventFilter(this);
    connect(m_invigilatorTable, &QTableWidget::cellClicked, this,
            [this](int row, int column) { invigilatorCellClicked(row, column); });
    connect(m_invigilatorTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_filling && item->column() == InvigilatorGrid::Name) {
            setInvigilatorName(item->row(), item->text());
        }
    });
    connect(m_invigilatorTable, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { rowMenu(m_invigilatorTable, at, false); });

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_invigilatorTable);
    return page;
}

void InvigilationWindow::refillInvigilators() {
    m_filling = true;
    m_invigilatorTable->setRowCount(m_invigilators.rowCount());
    for (int r = 0; r < m_invigilators.rowCount(); ++r) {
        for (int c = 0; c < InvigilatorGrid::kColumns; ++c) {
            m_invigilatorTable->setItem(
                r, c, cellItem(m_invigilators.cell(r, c), c == InvigilatorGrid::Name));
        }
    }
    m_filling = false;
}

void InvigilationWindow::setInvigilatorName(int row, const QString& name) {
    m_invigilators.setCell(row, InvigilatorGrid::Name, utf8(name));
    setModified();
    if (!m_filling) {
        m_filling = true;
        if (QTableWidgetItem* item = m_invigilatorTable->item(row, InvigilatorGrid::Name)) {
            item->setText(name);
        }
        m_filling = false;
    }
}

void InvigilationWindow::invigilatorCellClicked(int row, int column) {
    setModified();
    if (column == InvigilatorGrid::Name) {
        m_invigilatorTable->editItem(m_invigilatorTable->item(row, column));
        return;
    }
    const auto& items = InvigilatorGrid::columnMenu(column);
    QMenu menu(this);
    for (std::size_t k = 0; k < items.size(); ++k) {
        connect(menu.addAction(qt(items[k].caption)), &QAction::triggered, this,
                [this, row, column, k] {
                    chooseInvigilatorMenuItem(row, column, static_cast<int>(k));
                });
    }
    const QRect cell = m_invigilatorTable->visualItemRect(m_invigilatorTable->item(row, column));
    menu.exec(m_invigilatorTable->viewport()->mapToGlobal(cell.bottomLeft()));
}

void InvigilationWindow::chooseInvigilatorMenuItem(int row, int column, int index) {
    // The plan is passed along so the model can act on menu items that depend on the exam entries.
    if (m_invigilators.applyMenuItem(row, column, index, m_plan, m_dialogs)) {
        setModified();
        refillInvigilators();
        m_invigilatorTable->setCurrentCell(row, column);
    }
}

void InvigilationWindow::invigilatorRowCommand(RowCommand command, int row) {
    switch (command) {
    case RowCommand::Insert:
        m_invigilators.insertRow(std::max(row, 0));
        break;
    case RowCommand::Append:
        row = m_invigilators.appendRow();
        break;
    case RowCommand::Delete:
        m_invigilators.deleteRow(row);
        break;
    case RowCommand::Clear:
        m_invigilators.clearRows();
        break;
    case RowCommand::Import:
        if (!m_invigilators.importFile(m_dialogs)) {
            return;
        }
        break;
    }
    setModified();
    refillInvigilators();
    m_invigilatorTable->setCurrentCell(std::clamp(row, 0, m_invigilators.rowCount() - 1),
                                       std::max(m_invigilatorTable->currentColumn(), 0));
}

// ---- saving, tables, closing

bool InvigilationWindow::save() {
    const SaveOutcome outcome =
        saveEntry(m_session.document(), m_rooms, m_plan, m_invigilators, m_occupied, m_dialogs);
    if (!outcome.saved) {
        // When the refusal names no grid, no tab is switched; table falls back to the invigilator
        // grid, and a cell is set only when the outcome gives a row.
        QTableWidget* table =
            outcome.grid == SaveOutcome::Grid::Rooms ? m_roomTable : m_invigilatorTable;
        if (outcome.grid != SaveOutcome::Grid::None) {
            // Tab 0 holds the rooms page and tab 2 the invigilators page, so refusals jump to the
            // offending grid.
            m_tabs->setCurrentIndex(outcome.grid == SaveOutcome::Grid::Rooms ? 0 : 2);
        }
        if (outcome.row >= 0) {
            table->setCurrentCell(outcome.row, outcome.column);
        }
        return false;
    }
    // A successful save changes the session's document, so the session is marked unsaved while
    // this window becomes unmodified.
    m_session.setModified(true);
    m_modified = false;
    return true;
}

std::optional<Tables> InvigilationWindow::loadTables(bool ask) {
    TableLoad load;
    load.ask = ask;
    load.avoidLessons = m_session.invigilation().options.avoidLessons;
    // Lets the loader open the occupied-periods dialog itself, for example when it asks about
    // unset exam times.
    load.openOccupiedPeriods = [this] { openOccupiedPeriods(); };
    return invigilation::loadTables(m_session.document(), m_plan, m_occupied, load, m_dialogs);
}

void InvigilationWindow::openOccupiedPeriods() {
    // The dialog edits m_occupied in place and reports whether a setting was confirmed.
    if (OccupiedPeriodsDialog::open(m_session, m_occupied, m_plan.examTimeTexts(), this)) {
        setModified();
    }
}

void InvigilationWindow::saveAndClose() {
    if (save()) {
        // The sheet is written only after the three steps saved, so a refused save leaves
        // everything unwritten and the window open.
        saveSheet(m_session.document(), m_session.invigilation().sheet);
        accept();
    }
}

bool InvigilationWindow::mayClose() {
    if (!m_modified) {
        return true;
    }
    // The session is marked modified whenever this window has unsaved edits, whatever the answer
    // below.
    m_session.setModified(true);
    switch (m_dialogs.ask("是否保存考室信息？", common::Buttons::YesNoCancel)) {
    case common::Answer::Yes:
        // A refused save keeps the window open, with the offending cell selected by save().
        if (!save()) {
            return false;
        }
        saveSheet(m_session.document(), m_session.invigilation().sheet);
        return true;
    case common::Answer::No:
        return true;
    case common::Answer::Cancel:
        break;
    }
    return false;
}

bool InvigilationWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_date) {
        // Any mouse press on the read-only date edit opens the calendar.
        if (event->type() == QEvent::MouseButtonPress) {
            showCalendar();
        } else if (event->type() == QEvent::FocusOut &&
                   static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
                   !m_calendar->isAncestorOf(QApplication::focusWidget())) {
            // Leaving the edit hides the calendar, but not for the calendar itself: the popup
            // opens without a focus of its own, so the first click on a day moves the focus from
            // the edit into it, and hiding it then swallowed that click.
            m_calendar->hide();
        }
    } else if (event->type() == QEvent::KeyPress &&
               (watched == m_roomTable || watched == m_invigilatorTable)) {
        auto* table = static_cast<QTableWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Enter of an open name editor reaches the grid too; it moves on through
        // closeEditor once the name is committed.
        const bool editing = table->indexWidget(table->currentIndex()) != nullptr;
        // Without an open editor, Enter moves the cursor the same way the editor's Enter does
        // through closeEditor, and returning true keeps the table's own Enter handling from
        // running.
        if (!editing && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            const int column = std::max(table->currentColumn(), 0);
            if (table == m_roomTable) {
                const int next = m_rooms.rowAfterEnter(table->currentRow());
                refillRooms();
                table->setCurrentCell(next, column);
            } else {
                const int next = m_invigilators.rowAfterEnter(table->currentRow());
                refillInvigilators();
                table->setCurrentCell(next, column);
            }
            return true;
        }
    }
    return GuardedDialog::eventFilter(watched, event);
}

} // namespace tabwright::invigilation::ui
