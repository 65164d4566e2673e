// Window tests, offscreen: a long message or question keeps its box within the screen, its buttons
// within reach and its whole text in a scrolling area; a short one stays a plain box.
#include "common/ui/qt_user_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <string>

using common::Answer;
using common::Buttons;
using common::MessageKind;
using common::ui::QtUserDialogs;

namespace {

// What a box showed, seen while it was open.
struct Seen {
    // Set only once the timer has found an open modal box, so a box that never opened fails the
    // ASSERT on this flag.
    bool shown = false;
    QString label;
    QString details; // the scrolling area's text; empty without one
    // True only when the area is visible and its scroll bar has room to move, meaning the whole
    // text is taller than the area.
    bool scrolls = false;
    bool withinScreen = false;
    bool buttonReachable = false;
};

// Answers the next modal message box with `button` once it is laid out, noting what it showed.
void answerNextBox(QMessageBox::StandardButton button, Seen& seen) {
    // The timer has no parent: it fires inside the box's own exec() loop and deletes itself later,
    // once it has answered a box.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, button, &seen] {
        // Until the box opens there is no modal widget, so the tick returns and the timer tries
        // again 10 ms later.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        // Stopping first makes sure each call answers only one box.
        timer->stop();
        timer->deleteLater();
        seen.shown = true;
        seen.label = box->text();
        if (auto* details = box->findChild<QPlainTextEdit*>()) {
            seen.details = details->toPlainText();
            seen.scrolls = details->isVisible() && details->verticalScrollBar()->maximum() > 0;
        }
        const QRect room = box->screen()->availableGeometry();
        // The frame geometry includes the title bar, so the box only counts as within the screen
        // when its whole frame is.
        seen.withinScreen = room.contains(box->frameGeometry());
        QAbstractButton* answer = box->button(button);
        seen.buttonReachable =
            answer && answer->isVisible() &&
            room.contains(QRect(answer->mapToGlobal(QPoint(0, 0)), answer->size()));
        // With no such button the box is rejected instead, so exec() still returns and the test
        // cannot hang.
        if (answer) {
            answer->click();
        } else {
            box->reject();
        }
    });
    timer->start();
}

// Each line ends in "\r", which messageText turns into "\n". With 300 lines the text passes the
// 20-line limit; with 3 lines (4 after the trailing break, about 50 characters) it stays short.
std::string numberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        text += "第" + std::to_string(i) + "行：初二2班的英语课没有排上\r";
    }
    return text;
}

} // namespace

TEST(QtUserDialogs, ALongTextScrollsInsideABoxThatFitsTheScreen) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(QtUserDialogs&, const std::string&)> show;
        QMessageBox::StandardButton button;
    };
    const Case cases[] = {
        {"a message of 300 lines", numberedLines(300),
         [](QtUserDialogs& d, const std::string& t) { d.message(MessageKind::Information, t); },
         QMessageBox::Ok},
        {"one very long line", std::string(3000, 'x'),
         [](QtUserDialogs& d, const std::string& t) { d.message(MessageKind::Error, t); },
         QMessageBox::Ok},
        {"a question of 300 lines", numberedLines(300),
         [](QtUserDialogs& d, const std::string& t) {
             // answerNextBox clicks No, so even a box that offers Cancel must answer No.
             EXPECT_EQ(d.ask(t, Buttons::YesNoCancel, MessageKind::Warning), Answer::No);
         },
         QMessageBox::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtUserDialogs dialogs(nullptr);
        Seen seen;
        // The answer is armed before the box is shown, because showing it blocks until the box
        // closes.
        answerNextBox(c.button, seen);
        c.show(dialogs, c.text);
        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(seen.withinScreen);
        EXPECT_TRUE(seen.buttonReachable);
        EXPECT_TRUE(seen.scrolls);
        EXPECT_EQ(seen.details, QString::fromStdString(c.text).replace('\r', '\n'));
        EXPECT_LT(seen.label.size(), 200); // the label shows only a lead
        // In the 3000-character case the lead is a single line cut to the label's width, so only
        // its start can match the text.
        EXPECT_TRUE(QString::fromStdString(c.text).startsWith(seen.label.left(10)));
    }
}

TEST(QtUserDialogs, AShortTextStaysInTheLabelWithoutAScrollingArea) {
    QtUserDialogs dialogs(nullptr);
    Seen seen;
    answerNextBox(QMessageBox::Yes, seen);
    EXPECT_EQ(dialogs.ask(numberedLines(3), Buttons::YesNo, MessageKind::Question), Answer::Yes);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.label, QString::fromStdString(numberedLines(3)).replace('\r', '\n'));
    EXPECT_TRUE(seen.details.isEmpty());
    EXPECT_TRUE(seen.buttonReachable);
}
