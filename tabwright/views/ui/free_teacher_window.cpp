/*
 * Builds the free-teacher query dialog and moves condition data between its controls and the
 * caller's FreeTeacherState through the free-teacher logic functions. The constructor lays out
 * twelve grade boxes, the day list, one row of check box and from/to spin boxes per FreePart, the
 * store list and the result pane. start must run before exec: it prepares the engine and resets
 * the controls for the current week. Picking a day loads its stored entry into the part rows,
 * addCondition writes the rows back for that day, and each store change refills the list from the
 * state. query turns the ticked grades into a GradeFilter and shows the text it gets back.
 */
#include "tabwright/views/ui/free_teacher_window.h"

#include "common/ui/named_button.h"
#include "common/ui/qt_text.h"
#include "tabwright/conditions/ui/entity_dialog.h"
#include "tabwright/document/sections/values.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace tabwright::views::ui {

using common::ui::namedButton;

namespace {

using common::ui::qt;

// Decodes a UTF-8 caption literal into a label owned by the parent.
QLabel* label(const char* caption, QWidget* parent) {
    return new QLabel(QString::fromUtf8(caption), parent);
}

} // namespace

FreeTeacherWindow::FreeTeacherWindow(shell::Session& session, FreeTeacherState& state,
                                     QWidget* parent)
    : QDialog(parent), m_session(session), m_state(state) {
    // This is the default for the entity dialog that queryFreeTeachers may open; setEntityOpener
    // replaces it.
    m_openEntities = [this] {
        conditions::ui::EntityDialog dialog(m_session, m_session.dialogs(), this);
        dialog.exec();
    };
    // The controls exist from construction on, but their ranges and contents are set only by
    // start().
    build();
}

void FreeTeacherWindow::open(shell::Session& session, FreeTeacherState& state, QWidget* parent) {
    FreeTeacherWindow window(session, state, parent);
    // A failed preparation leaves the window unshown.
    if (window.start()) {
        window.exec();
    }
}

void FreeTeacherWindow::build() {
    setWindowTitle(QStringLiteral("空课教师查看"));

    // Grades 1 to 4, 5 to 8 and 9 to 12 in three columns.
    auto* gradeGrid = new QGridLayout;
    for (int grade = 1; grade <= 12; ++grade) {
        auto* box = new QCheckBox(QString::number(grade) + QStringLiteral("年级"), this);
        box->setObjectName(QStringLiteral("grade%1").arg(grade));
        m_grades[static_cast<std::size_t>(grade - 1)] = box;
        // Grades fill three columns of four: grade 6 goes to row (6-1)%4 = 1, column (6-1)/4 = 1,
        // and grade 12 goes to row 3, column 2.
        gradeGrid->addWidget(box, (grade - 1) % 4, (grade - 1) / 4);
        if (grade >= 10) {
            // Only grades 10 to 12 are remembered in the state, grade 11 writing upperGrades[1];
            // grades 1 to 9 are unticked at each opening.
            connect(box, &QCheckBox::toggled, this, [this, grade](bool on) {
                m_state.upperGrades[static_cast<std::size_t>(grade - 10)] = on;
            });
        }
    }
    m_strict = new QCheckBox(QStringLiteral("严格的年级条件"), this);
    m_strict->setObjectName(QStringLiteral("strict"));

    m_days = new QListWidget(this);
    m_days->setObjectName(QStringLiteral("days"));
    // List rows are 0-based and days 1-based: row 0 loads day 1.
    connect(m_days, &QListWidget::currentRowChanged, this, [this](int row) { loadDay(row + 1); });

    auto* parts = new QGridLayout;
    for (FreePart part : kFreeParts) {
        // The part's enum value serves as both array index and grid row, so kFreeParts must map to
        // 0 to 3 to fit the four-element arrays.
        const std::size_t i = index(part);
        const int row = static_cast<int>(i);
        m_partBoxes[i] = new QCheckBox(qt(freePartCaption(part)), this);
        m_partBoxes[i]->setObjectName(QStringLiteral("part%1").arg(row));
        m_from[i] = new QSpinBox(this);
        m_from[i]->setObjectName(QStringLiteral("from%1").arg(row));
        m_to[i] = new QSpinBox(this);
        m_to[i]->setObjectName(QStringLiteral("to%1").arg(row));
        parts->addWidget(m_partBoxes[i], row, 0);
        parts->addWidget(label("从第：", this), row, 1);
        parts->addWidget(m_from[i], row, 2);
        parts->addWidget(label("节至", this), row, 3);
        parts->addWidget(m_to[i], row, 4);
    }
    m_add = namedButton("加入条件库", "add", this);
    connect(m_add, &QPushButton::clicked, this, [this] { addCondition(); });

    m_store = new QListWidget(this);
    m_store->setObjectName(QStringLiteral("store"));
    m_store->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_store, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { storePopup(at); });

    m_query = namedButton("查询同时符合上述时间条件的空课教师", "query", this);
    connect(m_query, &QPushButton::clicked, this, [this] { query(); });
    m_result = new QPlainTextEdit(this);
    m_result->setObjectName(QStringLiteral("result"));
    m_result->setReadOnly(true);

    auto* left = new QVBoxLayout;
    left->addWidget(label("选择年级(查询所有教师不用选择)：", this));
    left->addLayout(gradeGrid);
    left->addWidget(m_strict);
    left->addWidget(label("选择查询天数：", this));
    left->addWidget(m_days, 1);
    left->addLayout(parts);
    left->addWidget(m_add);

    auto* right = new QVBoxLayout;
    right->addWidget(label("查询条件库：", this));
    right->addWidget(m_store, 1);
    right->addWidget(m_query);
    right->addWidget(label("查询结果：", this));
    right->addWidget(m_result, 2);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);
    resize(640, 560);
}

bool FreeTeacherWindow::start() {
    if (!prepareFreeTeachers(m_session)) {
        return false;
    }
    const document::Week& week = m_session.engine().week;
    for (int grade = 1; grade <= 12; ++grade) {
        gradeBox(grade)->setChecked(grade >= 10 &&
                                    m_state.upperGrades[static_cast<std::size_t>(grade - 10)]);
    }
    m_strict->setChecked(false);
    // The week's days only: a five-day week offers no "星期六" or "星期天".
    {
        // Blocking signals keeps the rebuild of the list from calling loadDay through
        // currentRowChanged.
        const QSignalBlocker blocker(m_days);
        m_days->clear();
        // The count is clamped to 0 to 7 and also limited by dayNames' size: a daycount of 5 lists
        // the first five names, and a negative count lists none.
        const auto days = static_cast<std::size_t>(std::clamp(week.daycount, 0, 7));
        for (std::size_t d = 0; d < days && d < document::values::dayNames.size(); ++d) {
            m_days->addItem(qt(document::values::dayNames[d]));
        }
    }
    for (FreePart part : kFreeParts) {
        const std::size_t i = index(part);
        const int periods = freePartPeriods(week, part);
        m_partBoxes[i]->setChecked(false);
        for (QSpinBox* field : {m_from[i], m_to[i]}) {
            // The range never shrinks below 1 to 1: a part with 6 periods gets 1 to 6, and a part
            // with 0 periods gets 1 to 1.
            field->setRange(1, std::max(1, periods));
            field->setValue(1);
        }
        // A part without periods can hold no condition.
        for (QWidget* w : std::initializer_list<QWidget*>{m_partBoxes[i], m_from[i], m_to[i]}) {
            w->setEnabled(periods > 0);
        }
    }
    // No day is selected after opening, so an addCondition before any pick passes day 0.
    m_days->setCurrentRow(-1);
    m_result->clear();
    refillStore();
    return true;
}

void FreeTeacherWindow::loadDay(int day) {
    // Fields without a stored value show 1; ticking or editing here does not change the state
    // until addCondition.
    const FreeDayEntry entry = storedFreeEntry(m_state, m_session.engine().week, day);
    for (FreePart part : kFreeParts) {
        const std::size_t i = index(part);
        m_partBoxes[i]->setChecked(entry[i].ticked);
        m_from[i]->setValue(entry[i].from.value_or(1));
        m_to[i]->setValue(entry[i].to.value_or(1));
    }
}

void FreeTeacherWindow::refillStore() {
    m_store->clear();
    for (const FreeStoreLine& line : freeStoreLines(m_state, m_session.engine().week)) {
        auto* item = new QListWidgetItem(qt(line.text), m_store);
        // Each line keeps its day number, so deleteCondition removes by day rather than by list
        // position.
        item->setData(Qt::UserRole, line.day);
    }
}

void FreeTeacherWindow::addCondition() {
    FreeDayEntry entry;
    for (FreePart part : kFreeParts) {
        const std::size_t i = index(part);
        // A disabled part, one the week gives no periods, is stored unticked even if its box still
        // shows a tick.
        entry[i] = {m_partBoxes[i]->isEnabled() && m_partBoxes[i]->isChecked(), m_from[i]->value(),
                    m_to[i]->value()};
    }
    // The selected row becomes a 1-based day; with no selection the day is 0.
    addFreeCondition(m_session, m_state, m_days->currentRow() + 1, entry);
    refillStore();
}

void FreeTeacherWindow::deleteCondition() {
    const QListWidgetItem* item = m_store->currentItem();
    if (!item) {
        return;
    }
    // The day stored on the line picks which condition is removed.
    deleteFreeCondition(m_state, item->data(Qt::UserRole).toInt());
    refillStore();
}

void FreeTeacherWindow::clearConditions() {
    clearFreeConditions(m_state);
    refillStore();
}

void FreeTeacherWindow::query() {
    GradeFilter filter;
    for (int grade = 1; grade <= 12; ++grade) {
        // Unticked grades stay out of the set; when none is ticked an empty set is passed on.
        if (gradeBox(grade)->isChecked()) {
            filter.grades.insert(grade);
        }
    }
    filter.strict = m_strict->isChecked();
    // With no text returned, the previous result stays in the pane.
    if (const auto text = queryFreeTeachers(m_session, m_state, filter, m_openEntities)) {
        m_result->setPlainText(qt(*text));
    }
}

void FreeTeacherWindow::storePopup(const QPoint& at) {
    // A right click on a line selects it first, so the delete action targets that line; a click on
    // empty space keeps the current selection.
    if (QListWidgetItem* item = m_store->itemAt(at)) {
        m_store->setCurrentItem(item);
    }
    QMenu menu(this);
    QAction* remove = menu.addAction(QStringLiteral("删除该条件"));
    // Deleting needs a current line, while clearing is always offered.
    remove->setEnabled(m_store->currentItem() != nullptr);
    connect(remove, &QAction::triggered, this, [this] { deleteCondition(); });
    connect(menu.addAction(QStringLiteral("清空所有条件")), &QAction::triggered, this,
            [this] { clearConditions(); });
    // The menu lives on the stack and exec blocks, so its actions and their connections end with
    // this call.
    menu.exec(m_store->viewport()->mapToGlobal(at));
}

} // namespace tabwright::views::ui
