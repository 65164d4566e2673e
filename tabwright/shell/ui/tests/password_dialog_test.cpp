// Window tests, offscreen: the password window walks through its fields with Enter and confirms
// only from the last; a refused change shows its message and keeps the window open.
#include "tabwright/shell/ui/password_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

using tabwright::document::PasswordChange;
using tabwright::shell::ui::PasswordDialog;

namespace {

// Answers every change as told and keeps what was entered.
struct ChangeRecorder {
    // By default every change is accepted. The callback records each entry before it returns the
    // answer.
    PasswordChange answer{true, true, ""};
    std::vector<PasswordDialog::Entry> entries;

    // The callback captures this, so the recorder must outlive the dialog. The tests declare the
    // recorder first, so it is destroyed last.
    PasswordDialog::Change change() {
        return [this](const PasswordDialog::Entry& entry) {
            entries.push_back(entry);
            return answer;
        };
    }
};

QPushButton* buttonWithText(const QWidget& dialog, const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
        if (b->text() == text) {
            return b;
        }
    }
    // ADD_FAILURE marks the test as failed but does not stop it, and the caller gets null.
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

} // namespace

TEST(PasswordDialog, EnterMovesToTheNextFieldAndConfirmsOnlyFromTheLast) {
    // The same walk is run with and without an existing password, which adds or drops the
    // old-password field at the front.
    for (const bool hasPassword : {true, false}) {
        SCOPED_TRACE(hasPassword ? "the file has a password" : "the file has none");
        ChangeRecorder recorder;
        PasswordDialog dialog(hasPassword, recorder.change(), nullptr);
        dialog.show();
        EXPECT_EQ(dialog.oldEdit()->isVisible(), hasPassword);
        std::vector<QLineEdit*> fields{dialog.newEdit(), dialog.repeatEdit()};
        if (hasPassword) {
            fields.insert(fields.begin(), dialog.oldEdit());
        }
        EXPECT_EQ(dialog.focusWidget(), fields.front());
        const QString typed[] = {QStringLiteral("old-pw"), QStringLiteral("new-pw")};
        // Every field but the last gets text and Return. Without a password the text index is
        // shifted by one, so the first field, the new password, gets "new-pw" rather than
        // "old-pw".
        for (std::size_t k = 0; k + 1 < fields.size(); ++k) {
            QTest::keyClicks(fields[k], typed[k + (hasPassword ? 0 : 1)]);
            QTest::keyClick(fields[k], Qt::Key_Return);
            EXPECT_TRUE(recorder.entries.empty()) << "confirmed from field " << k;
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.focusWidget(), fields[k + 1]);
        }
        QTest::keyClicks(fields.back(), QStringLiteral("new-pw"));
        // Keypad Enter on the last field confirms, so both Return and the keypad Enter key are
        // covered.
        QTest::keyClick(fields.back(), Qt::Key_Enter, Qt::KeypadModifier);
        ASSERT_EQ(recorder.entries.size(), 1u);
        EXPECT_EQ(recorder.entries[0].oldPassword, hasPassword ? "old-pw" : "");
        EXPECT_EQ(recorder.entries[0].newPassword, "new-pw");
        EXPECT_EQ(recorder.entries[0].repeated, "new-pw");
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST(PasswordDialog, ARefusedChangeShowsItsMessageAndStaysOpen) {
    ChangeRecorder recorder;
    // The callback refuses with a message. The dialog must show that message and stay open instead
    // of closing.
    recorder.answer = {false, false, "您两次输入新密码不相同！"};
    PasswordDialog dialog(false, recorder.change(), nullptr);
    dialog.show();
    dialog.newEdit()->setText(QStringLiteral("甲"));
    dialog.repeatEdit()->setText(QStringLiteral("乙"));

    QString title;
    QString text;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            box->buttons().first()->click();
        }
    });
    watcher.start();
    // The button captions contain inner spaces, and buttonWithText must match them exactly.
    buttonWithText(dialog, QStringLiteral("确    定"))->click();
    watcher.stop();

    EXPECT_EQ(text, QStringLiteral("您两次输入新密码不相同！"));
    EXPECT_EQ(title, QStringLiteral("设置密码"));
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(recorder.entries[0].newPassword, "甲");
    EXPECT_EQ(recorder.entries[0].repeated, "乙");

    // Cancel closes the dialog without calling the callback again, so only the first entry
    // remains.
    buttonWithText(dialog, QStringLiteral("取    消"))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(recorder.entries.size(), 1u);
}
