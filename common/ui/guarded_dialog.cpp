#include "common/ui/guarded_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>

namespace common::ui {

void GuardedDialog::reject() {
    if (mayClose()) {
        QDialog::reject();
    }
}

void GuardedDialog::done(int result) {
    m_closing = true;
    QDialog::done(result); // a window deleted on close is deleted later, never in here
    m_closing = false;
}

void GuardedDialog::closeEvent(QCloseEvent* event) {
    if (m_closing || !isVisible()) {
        event->accept();
        return;
    }
    // The title bar's close button asks as "取消" does.
    const QPointer<GuardedDialog> alive(this);
    reject();
    event->setAccepted(!alive || !isVisible());
}

void GuardedDialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        reject();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace common::ui
