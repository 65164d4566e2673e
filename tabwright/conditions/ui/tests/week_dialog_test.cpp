#include "tabwright/conditions/ui/week_dialog.h"

#include "common/progress.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/markers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "tabwright/conditions/ui/tests/demo_session.h"

#include <filesystem>

using tabwright::conditions::ui::WeekDialog;
namespace fs = std::filesystem;

namespace {

// Answers every message box that appears with the button, keeping their texts.
class BoxAnswerer {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                QAbstractButton* answer = box->button(button);
                (answer ? answer : box->buttons().front())->click();
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

struct Fixture : tabwright::conditions::ui::testing::EmptySession {
    Fixture() : EmptySession("tw_week_dialog_") {}
};

} // namespace

TEST(WeekDialog, AskForTheSchoolTypeThenStoresANewWeek) {
    Fixture f;
    WeekDialog dialog(f.session, nullptr);
    EXPECT_EQ(dialog.box(0)->value(), 5);
    EXPECT_EQ(dialog.box(2)->value(), 5);
    BoxAnswerer answerer(QMessageBox::Ok);
    dialog.confirm();
    QApplication::processEvents();
    EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("请选择学校所属类型！")});
    EXPECT_FALSE(f.session.modified());
    dialog.schoolType(1)->setChecked(true);
    dialog.box(1)->setValue(1);
    dialog.confirm();
    EXPECT_TRUE(f.session.modified());
    EXPECT_EQ(f.session.schoolType(), 1);
    EXPECT_EQ(f.session.document().sectionLines(
                  tabwright::document::singletonSection(tabwright::document::section::week)),
              std::vector<std::string>{"5|1|5|3|0|"});
}

TEST(WeekDialog, AChangedWeekRewritesTheFileAndAsksToReopenIt) {
    tabwright::conditions::ui::testing::DemoSession f("tw_week_dialog_");
    const fs::path file = *f.session.currentFile();
    WeekDialog dialog(f.session, nullptr);
    EXPECT_EQ(dialog.box(3)->value(), 3); // the demo's afternoon
    dialog.schoolType(1)->setChecked(true);
    dialog.box(3)->setValue(2);
    BoxAnswerer answerer(QMessageBox::No); // change without saving; then the success message
    dialog.confirm();
    ASSERT_EQ(answerer.texts.size(), 2);
    EXPECT_TRUE(
        answerer.texts[1].startsWith(QStringLiteral("已成功完成修改！请重新打开课表文件：")));
    EXPECT_TRUE(dialog.fileRewritten());
    EXPECT_FALSE(f.session.currentFile());
    EXPECT_FALSE(f.session.modified());
    ASSERT_EQ(f.session.openFile(file), tabwright::shell::OpenOutcome::Opened);
    const auto week = f.session.document().sectionLines(
        tabwright::document::singletonSection(tabwright::document::section::week));
    ASSERT_EQ(week.size(), 1u);
    EXPECT_EQ(week.front(), "5|1|4|2|2|");
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
