#pragma once

// The window "设置密码": the old password (only when the file has one) and the new one twice.
// Enter moves on to the next field and confirms only from the last; a refused change shows its
// message and keeps the window open.

#include "common/ui/guarded_dialog.h"
#include "tabwright/document/password.h"

#include <functional>
#include <string>

class QLineEdit;

namespace tabwright::shell::ui {

class PasswordDialog final : public common::ui::GuardedDialog {
public:
    struct Entry {
        std::string oldPassword; // empty when the file has none
        std::string newPassword;
        std::string repeated;
    };
    // Makes the change ("确    定"); the window closes when the change says so.
    using Change = std::function<document::PasswordChange(const Entry&)>;

    PasswordDialog(bool hasPassword, Change change, QWidget* parent);

    QLineEdit* oldEdit() const { return m_old; }
    QLineEdit* newEdit() const { return m_new; }
    QLineEdit* repeatEdit() const { return m_repeat; }

    void confirm();

private:
    Change m_change;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_repeat;
};

} // namespace tabwright::shell::ui
