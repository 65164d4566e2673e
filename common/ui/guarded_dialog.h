#pragma once

// A window that may refuse to close. "取消", Escape and the title bar's close button all go
// through reject(), which asks mayClose() first; accept() and a permitted reject() close without
// asking again. Enter belongs to the grids and edits inside: it never closes the window through a
// default button.

#include <QDialog>

class QCloseEvent;
class QKeyEvent;

namespace common::ui {

class GuardedDialog : public QDialog {
public:
    using QDialog::QDialog;

    void reject() override;
    void done(int result) override;

protected:
    // Whether the window may close now; a window with unsaved changes asks the person here (and
    // may save). Refusing keeps the window open.
    virtual bool mayClose() { return true; }

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_closing = false; // inside done(): its own close needs no question
};

} // namespace common::ui
