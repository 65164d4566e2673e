// Window tests, offscreen: every way of closing a guarded window asks it first and a refusal keeps
// it open; Enter in an edit never closes it, even with a default button; accepting never asks.
#include "common/ui/guarded_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

class Probe final : public common::ui::GuardedDialog {
public:
    Probe() : m_edit(new QLineEdit(this)), m_ok(new QPushButton(QStringLiteral("确定"), this)) {
        m_ok->setDefault(true); // what a stray Enter would click
        connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(m_edit);
        layout->addWidget(m_ok);
    }

    QLineEdit* edit() const { return m_edit; }
    QPushButton* ok() const { return m_ok; }
    bool allow = false;
    int asked = 0;

protected:
    bool mayClose() override {
        ++asked;
        return allow;
    }

private:
    QLineEdit* m_edit;
    QPushButton* m_ok;
};

struct Way {
    const char* name;
    std::function<void(Probe&)> close;
};

} // namespace

TEST(GuardedDialog, EveryWayOfClosingAsksAndARefusalKeepsTheWindowOpen) {
    const Way ways[] = {
        {"Escape in an edit", [](Probe& d) { QTest::keyClick(d.edit(), Qt::Key_Escape); }},
        {"title bar button", [](Probe& d) { d.windowHandle()->close(); }},
        {"close()", [](Probe& d) { d.close(); }},
        {"cancel (reject)", [](Probe& d) { d.reject(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        Probe dialog;
        dialog.show();
        way.close(dialog);
        EXPECT_EQ(dialog.asked, 1);
        EXPECT_TRUE(dialog.isVisible());

        dialog.allow = true;
        way.close(dialog);
        EXPECT_EQ(dialog.asked, 2); // closing after a yes does not ask again
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
}

TEST(GuardedDialog, EnterInAnEditNeitherClosesNorAsks) {
    Probe dialog;
    dialog.allow = true;
    dialog.show();
    int returns = 0;
    QObject::connect(dialog.edit(), &QLineEdit::returnPressed, [&returns] { ++returns; });
    QTest::keyClick(dialog.edit(), Qt::Key_Return);
    QTest::keyClick(dialog.edit(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(returns, 2); // the edit still sees its Enter
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.asked, 0);
}

TEST(GuardedDialog, AcceptingClosesWithoutAsking) {
    Probe dialog;
    dialog.show();
    dialog.ok()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.asked, 0);
}
