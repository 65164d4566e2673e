/*
 * Builds the modal check dialog: one radio button per entry of checkItems(), some with a
 * digits-only field, plus a list of found objects, a read-only text pane and a one-action popup
 * menu. The chosen item is kept in m_item and changed only through chooseItem. A button click,
 * typing into a field, focusing a field or pressing Enter in it all call chooseItem, and each such
 * change clears earlier results. startCheck passes the item and its field text to the
 * TimetableCheck member, lists its listItems and shows the text for row 0. The popup's action asks
 * the check for a target and hands it to m_openView.
 */
#include "tabwright/views/ui/check_window.h"

#include "common/ui/qt_text.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tabwright::views::ui {

using common::ui::qt;
using common::ui::utf8;

namespace {

// Only digits reach a field; Enter starts the check (returnPressed).
class DigitsValidator final : public QRegularExpressionValidator {
public:
    // The pattern also accepts the empty string, so a field may be cleared; startCheck then passes
    // an empty text to the check.
    explicit DigitsValidator(QObject* parent)
        : QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent) {}
};

} // namespace

CheckWindow::CheckWindow(shell::Session& session, ViewWindowState& state, QWidget* parent)
    : QDialog(parent), m_session(session), m_state(state) {
    setWindowTitle(QStringLiteral("课表检查"));
    resize(860, 620);
    // This is the default opener; setViewOpener can replace it, and openSelected goes through this
    // member only.
    m_openView = [this](ViewMode mode, const std::string& name) {
        return TimetableWindow::open(m_session, m_state, mode, name, this);
    };

    auto* items = new QGroupBox(QStringLiteral("课表检查项目"), this);
    auto* itemsLayout = new QVBoxLayout(items);
    auto* group = new QButtonGroup(this);
    // The week decides which items can be chosen: a disabled button also disables its field, and
    // chooseItem ignores that item.
    const document::Week& week = session.engine().week;
    for (const CheckItemInfo& info : checkItems()) {
        auto* row = new QHBoxLayout;
        auto* button = new QRadioButton(qt(info.caption), items);
        group->addButton(button);
        // Keyed by item so chooseItem, itemButton and the initial check below can find each
        // button; at() throws for an item without a button.
        m_buttons[info.item] = button;
        row->addWidget(button);
        const bool enabled = checkItemEnabled(info.item, week);
        button->setEnabled(enabled);
        if (info.hasField) {
            auto* field = new QLineEdit(qt(info.fieldDefault), items);
            field->setValidator(new DigitsValidator(field));
            field->setMaximumWidth(40);
            field->setEnabled(enabled);
            // The dialog watches this field's focus events so that entering the field selects its
            // item (see eventFilter).
            field->installEventFilter(this);
            m_fields[info.item] = field;
            row->addWidget(field);
            row->addWidget(new QLabel(qt(info.captionAfter), items));
            // The item is chosen before the check starts, so Enter checks this field's item even
            // while another radio button was checked.
            connect(field, &QLineEdit::returnPressed, this, [this, item = info.item] {
                chooseItem(item);
                startCheck();
            });
            // textEdited fires only for user edits, not for setText, so only typing clears the
            // results.
            connect(field, &QLineEdit::textEdited, this,
                    [this, item = info.item] { chooseItem(item); });
        }
        if (!info.hint.empty()) {
            auto* hint = new QLabel(qt(info.hint), items);
            hint->setStyleSheet(QStringLiteral("color: gray"));
            row->addWidget(hint);
        }
        row->addStretch();
        itemsLayout->addLayout(row);
        connect(button, &QRadioButton::clicked, this,
                [this, item = info.item] { chooseItem(item); });
    }
    // This matches m_item's default, so the checked button and m_item agree from the start;
    // setChecked emits no clicked signal, so nothing is cleared here.
    m_buttons.at(CheckItem::ClassUnplaced)->setChecked(true);

    auto* start = new QPushButton(QStringLiteral("开始检查"), this);
    start->setObjectName(QStringLiteral("start"));
    auto* close = new QPushButton(QStringLiteral("关        闭"), this);
    close->setObjectName(QStringLiteral("close"));
    // Without auto-default, Enter in a digit field does not also press a dialog button; the
    // field's returnPressed alone starts the check.
    start->setAutoDefault(false);
    close->setAutoDefault(false);
    connect(start, &QPushButton::clicked, this, [this] { startCheck(); });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });

    m_objects = new QListWidget(this);
    m_objects->setObjectName(QStringLiteral("objects"));
    m_objects->setContextMenuPolicy(Qt::CustomContextMenu);
    // currentRowChanged reports -1 when the list is cleared, and showRow ignores that value.
    connect(m_objects, &QListWidget::currentRowChanged, this, [this](int row) { showRow(row); });
    connect(m_objects, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // popupMenu returns nullptr while the list is empty, so a right click then shows no menu.
        if (QMenu* menu = popupMenu()) {
            menu->exec(m_objects->viewport()->mapToGlobal(at));
        }
    });
    m_results = new QPlainTextEdit(this);
    m_results->setObjectName(QStringLiteral("results"));
    m_results->setReadOnly(true);
    m_popup = new QMenu(this);
    // One action is reused; popupMenu rewrites its caption and enabled state before each showing.
    m_popup->addAction(QStringLiteral("查看"), this, [this] { openSelected(); });

    auto* left = new QVBoxLayout;
    left->addWidget(items);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start);
    buttons->addWidget(close);
    left->addLayout(buttons);
    left->addStretch();
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("符合检查特征对象："), this));
    listColumn->addWidget(m_objects, 1);
    listColumn->addWidget(new QLabel(QStringLiteral("右击选择相应项目"), this));
    listColumn->addWidget(new QLabel(QStringLiteral("可进入相应课程表！"), this));
    auto* textColumn = new QVBoxLayout;
    textColumn->addWidget(new QLabel(QStringLiteral("检查结果："), this));
    textColumn->addWidget(m_results, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(listColumn);
    layout->addLayout(textColumn, 1);
}

void CheckWindow::open(shell::Session& session, ViewWindowState& state, QWidget* parent) {
    // The engine must be initialised before construction, because the constructor reads
    // session.engine().week to enable items.
    const engine::InitResult init = session.initialiseEngine();
    if (!init.ok) {
        // A failure with an empty message shows nothing and simply does not open the window.
        if (!init.message.empty()) {
            session.dialogs().message(common::MessageKind::Error, init.message);
        }
        return;
    }
    // The dialog lives on the stack: exec() blocks until it closes, and the check results are
    // discarded on return.
    CheckWindow window(session, state, parent);
    window.exec();
}

bool CheckWindow::eventFilter(QObject* watched, QEvent* event) {
    // Clicking or entering a field chooses its item.
    if (event->type() == QEvent::FocusIn) {
        // Only a change of item calls chooseItem, so refocusing the current item's field keeps its
        // results.
        for (const auto& [item, field] : m_fields) {
            if (field == watched && m_item != item) {
                chooseItem(item);
            }
        }
    }
    // The event is never consumed here, so the field still receives its focus.
    return QDialog::eventFilter(watched, event);
}

void CheckWindow::clearResults() {
    m_check.clear();
    m_objects->clear();
    m_results->clear();
}

void CheckWindow::chooseItem(CheckItem item) {
    if (!m_buttons.at(item)->isEnabled()) {
        return;
    }
    m_item = item;
    m_buttons.at(item)->setChecked(true);
    clearResults();
}

void CheckWindow::startCheck() {
    // Old results go first, so a refused check leaves an empty list and an empty text pane.
    clearResults();
    const auto field = m_fields.find(m_item);
    // Items without a field pass an empty text.
    const std::string fieldText = field == m_fields.end() ? "" : utf8(field->second->text());
    if (!m_check.run(m_session.engine(), m_item, fieldText, m_session.dialogs())) {
        return;
    }
    for (const std::string& name : m_check.listItems()) {
        m_objects->addItem(qt(name));
    }
    // Row 0 is selected and its text shown at once, so the first object's result appears without a
    // click.
    m_objects->setCurrentRow(0);
    showRow(0);
}

void CheckWindow::showRow(int row) {
    if (row < 0) {
        return;
    }
    m_results->setPlainText(qt(m_check.text(row)));
}

// With no current row (-1), row 0 is used, so the popup and openSelected refer to the first entry.
int CheckWindow::selectedRow() const { return std::max(m_objects->currentRow(), 0); }

QMenu* CheckWindow::popupMenu() {
    const std::string caption = m_check.popupCaption(selectedRow());
    QAction* view = m_popup->actions().front();
    // With only "整体情况" listed there is nothing to open: the item stays, disabled.
    view->setText(caption.empty() ? QStringLiteral("查看") : qt(caption));
    view->setEnabled(!caption.empty());
    return m_check.listItems().empty() ? nullptr : m_popup;
}

void CheckWindow::openSelected() {
    // target yields a view mode and a name only for rows that can be opened; the opener's bool
    // result is not used.
    if (const auto target = m_check.target(selectedRow())) {
        m_openView(target->first, target->second);
    }
}

} // namespace tabwright::views::ui
