/*
 * Builds the password window and hands what was typed to the caller's change function. The
 * constructor lays out the three edits, chains Enter from one edit to the next and wires the
 * confirm button to confirm(). confirm() passes the three texts to m_change, and the
 * PasswordChange that comes back decides whether a warning appears and whether the window accepts.
 * Cancel rejects directly, without calling the change.
 */
#include "tabwright/shell/ui/password_dialog.h"

#include "common/ui/qt_text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace tabwright::shell::ui {

using common::ui::qt;
using common::ui::utf8;

PasswordDialog::PasswordDialog(bool hasPassword, Change change, QWidget* parent)
    : GuardedDialog(parent), m_change(std::move(change)), m_old(new QLineEdit(this)),
      m_new(new QLineEdit(this)), m_repeat(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("设置密码"));
    auto* form = new QFormLayout(this);
    // All three edits hide what is typed and take at most 255 characters, including the old one
    // even when it stays hidden.
    for (QLineEdit* edit : {m_old, m_new, m_repeat}) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(255);
    }
    if (hasPassword) {
        form->addRow(QStringLiteral("请输入旧密码："), m_old);
    } else {
        // The old edit is never added to the form in this case, so it must be hidden to keep it
        // from showing as a loose child; its empty text reaches the change as the old password.
        m_old->hide();
    }
    form->addRow(QStringLiteral("请输入您的新密码："), m_new);
    form->addRow(QStringLiteral("请再输一次新密码："), m_repeat);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("确    定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取    消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // Enter moves on to the next edit; only in the last one does it confirm.
    for (QPushButton* b : buttons->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(m_old, &QLineEdit::returnPressed, m_new, [this] { m_new->setFocus(); });
    connect(m_new, &QLineEdit::returnPressed, m_repeat, [this] { m_repeat->setFocus(); });
    // Enter in the last edit clicks the confirm button, which runs the same path as a mouse click.
    connect(m_repeat, &QLineEdit::returnPressed, ok, &QPushButton::click);
    form->setSizeConstraint(QLayout::SetFixedSize);
    // Only the button box's rejected signal is connected, so the accept-role button cannot close
    // the window by itself; closing is left to confirm().
    connect(buttons, &QDialogButtonBox::rejected, this, &PasswordDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    (hasPassword ? m_old : m_new)->setFocus();
}

void PasswordDialog::confirm() {
    const document::PasswordChange change =
        m_change({utf8(m_old->text()), utf8(m_new->text()), utf8(m_repeat->text())});
    if (!change.message.empty()) {
        QMessageBox::warning(this, windowTitle(), qt(change.message));
    }
    // A message and a close can come together: the warning is shown first and the window accepts
    // after it is dismissed.
    if (change.close) {
        accept();
    }
}

} // namespace tabwright::shell::ui
