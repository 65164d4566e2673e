/*
 * A Qt dialog that mirrors a ChooserModel. The model holds the list, search text, marks and order;
 * the dialog calls fillList after every model change. Letter, Backspace and Enter keys pressed in
 * the list are sent through eventFilter to keyPressEvent, so they edit the search instead of
 * moving the list. Clicks on headings open them in the model, and the order buttons go through
 * setOrder, which can show a message from the model. accept and reject hand the outcome to the
 * model before the dialog closes.
 */
#include "common/ui/chooser_dialog.h"

#include "common/ui/qt_text.h"

#include <QApplication>
#include <QBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

namespace common::ui {

ChooserDialog::ChooserDialog(ChooserModel& model, const ChoiceRequest& request, QWidget* parent)
    : QDialog(parent), m_model(model), m_list(new QListWidget(this)), m_search(new QLineEdit(this)),
      m_groupOrder(new QRadioButton(QStringLiteral("教研组顺序"), this)) {
    setWindowTitle(qt(request.title));
    // The model must see the request first, because the order buttons and the teacher-mode check
    // below read its state.
    m_model.show(request);
    // Single choice allows one selected row; multiple choice extends the selection with Ctrl and
    // Shift.
    m_list->setSelectionMode(request.multiple ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    // Read-only, so the search changes only through keyPressEvent.
    m_search->setReadOnly(true);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("首字母查找："), this));
    right->addWidget(m_search);
    right->addWidget(new QLabel(QStringLiteral("如：张三，只需输入zs"), this));
    auto* ok = new QPushButton(QStringLiteral("确　定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取　消"), this);
    right->addWidget(ok);
    right->addWidget(cancel);
    auto* orders = new QGroupBox(QStringLiteral("项目顺序"), this);
    auto* orderLayout = new QVBoxLayout(orders);
    const std::pair<const char*, ChooserOrder> options[] = {{"原始顺序", ChooserOrder::AsEntered},
                                                            {"拼音顺序", ChooserOrder::Pinyin},
                                                            {"关键字顺序", ChooserOrder::Keyword}};
    for (const auto& [caption, order] : options) {
        auto* button = new QRadioButton(qt(caption), orders);
        button->setChecked(m_model.order() == order);
        // The order is captured by value because options is a local array that is gone when the
        // constructor returns.
        connect(button, &QRadioButton::clicked, this, [this, value = order] { setOrder(value); });
        orderLayout->addWidget(button);
    }
    m_groupOrder->setParent(orders);
    // The teaching-group button is shown only when the model reports teacher mode for this
    // request.
    m_groupOrder->setVisible(m_model.teacherMode());
    m_groupOrder->setChecked(m_model.order() == ChooserOrder::TeachingGroup);
    connect(m_groupOrder, &QRadioButton::clicked, this,
            [this] { setOrder(ChooserOrder::TeachingGroup); });
    orderLayout->addWidget(m_groupOrder);
    right->addWidget(orders);
    right->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(m_list, 1);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(
        QStringLiteral("  多选时，请按住Ctrl键不放，点击鼠标即可 ！(输入首字母查询，有惊喜哦)"),
        this));
    connect(ok, &QPushButton::clicked, this, &ChooserDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ChooserDialog::reject);
    // A double-click on a heading opens it; a double-click on an item accepts the dialog with the
    // current selection.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_model.showsHeadings()) {
            m_model.click(static_cast<std::size_t>(m_list->currentRow()));
            fillList();
        } else {
            accept();
        }
    });
    connect(m_list, &QListWidget::itemClicked, this, [this] {
        if (m_model.showsHeadings()) {
            m_model.click(static_cast<std::size_t>(m_list->currentRow()));
            fillList();
        } else if (m_model.multiple() && !m_model.searchText().empty()) {
            m_model.selectionChanged();
            m_search->clear();
            fillList();
        }
    });
    m_list->installEventFilter(this);
    fillList();
    resize(420, 360);
}

bool ChooserDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only single ASCII letters typed without Ctrl or Alt are taken, so shortcuts such as
        // Ctrl+A still reach the list.
        const bool letter = text.size() == 1 && text[0].isLetter() && text[0].unicode() < 128 &&
                            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (letter || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return ||
            key->key() == Qt::Key_Enter) {
            keyPressEvent(key);
            // Returning true keeps the key from the list, which would otherwise act on it itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ChooserDialog::fillList() {
    // The user's picks survive a new search or order: they are chosen again by name.
    QSet<QString> selected;
    for (const QListWidgetItem* item : m_list->selectedItems()) {
        selected.insert(item->text());
    }
    m_list->clear();
    const auto& marks = m_model.marks();
    for (std::size_t i = 0; i < m_model.list().size(); ++i) {
        auto* item = new QListWidgetItem(qt(m_model.list()[i]), m_list);
        // Marks line up with list rows by index; rows beyond the end of marks stay unmarked.
        if (i < marks.size() && marks[i]) {
            item->setForeground(Qt::red);
        }
        // Matching is by text, so every row with a selected name is selected again.
        item->setSelected(selected.contains(item->text()));
    }
    m_search->setText(qt(m_model.searchText()));
}

void ChooserDialog::setOrder(ChooserOrder order) {
    // A returned message is shown first; then the list is refilled in whatever order the model
    // kept.
    if (const auto message = m_model.setOrder(order)) {
        QMessageBox::information(this, windowTitle(), messageText(*message));
    }
    fillList();
}

void ChooserDialog::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (event->key() == Qt::Key_Backspace) {
        m_model.backspace();
        fillList();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Both branches accept. When exactly one item is left, row 0 is first made the current
        // row.
        if (const auto only = m_model.enter()) {
            m_list->setCurrentRow(0);
            accept();
        } else {
            accept();
        }
    } else if (event->key() == Qt::Key_Escape) {
        reject();
    } else if (text.size() == 1 && text[0].isLetter() && text[0].unicode() < 128) {
        m_model.typeLetter(static_cast<char>(text[0].unicode()));
        fillList();
    } else {
        QDialog::keyPressEvent(event);
    }
}

void ChooserDialog::accept() {
    std::vector<std::size_t> rows;
    // Rows are taken in the order the selection model reports them; the model's accept returns
    // items in list order.
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) {
        rows.push_back(static_cast<std::size_t>(index.row()));
    }
    // With nothing selected, a single remaining item is taken as row 0; otherwise the model is
    // given no rows.
    if (rows.empty() && m_model.enter()) {
        rows.push_back(0);
    }
    m_model.accept(rows);
    QDialog::accept();
}

void ChooserDialog::reject() {
    // The result of cancel is dropped; the call tells the model the choice ended without an
    // answer.
    m_model.cancel();
    QDialog::reject();
}

} // namespace common::ui
