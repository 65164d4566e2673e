/*
 * Checks the week dialog: it refuses to store until a school type is chosen, writes the week
 * section from its five spin boxes, rewrites and closes an open file when the week changes, and
 * falls back to the default counts when the stored week is refused.
 */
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

struct Fixture : tabwright::conditions::ui::testing::EmptySession {
    Fixture() : EmptySession("tw_week_dialog_") {}
};

} // namespace

TEST(WeekDialog, AskForTheSchoolTypeThenStoresANewWeek) {
    Fixture f;
    WeekDialog dialog(f.session, f.dialogs, nullptr);
    EXPECT_EQ(dialog.box(0)->value(), 5);
    EXPECT_EQ(dialog.box(2)->value(), 5);
    dialog.confirm();
    EXPECT_EQ(f.dialogs.shownTexts(), std::vector<std::string>{"请选择学校所属类型！"});
    EXPECT_FALSE(f.session.modified());
    // The boxes map onto the line's fields in order, so with box 1 set to 1 and the rest left as
    // they were the stored line becomes 5|1|5|3|0|.
    dialog.schoolType(1)->setChecked(true);
    dialog.box(1)->setValue(1);
    dialog.confirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(f.session.modified());
    EXPECT_EQ(f.session.schoolType(), 1);
    EXPECT_EQ(f.session.document().sectionLines(
                  tabwright::document::singletonSection(tabwright::document::section::week)),
              std::vector<std::string>{"5|1|5|3|0|"});
}

TEST(WeekDialog, AChangedWeekRewritesTheFileAndAsksToReopenIt) {
    tabwright::conditions::ui::testing::DemoSession f("tw_week_dialog_");
    const fs::path file = *f.session.currentFile();
    WeekDialog dialog(f.session, f.dialogs, nullptr);
    EXPECT_EQ(dialog.box(3)->value(), 3); // the demo's afternoon
    dialog.schoolType(1)->setChecked(true);
    dialog.box(3)->setValue(2);
    // The queued No is what the scripted dialogs answer when the dialog asks its question during
    // confirm.
    f.dialogs.queueAnswer(common::Answer::No); // change without saving
    dialog.confirm();
    const std::vector<std::string> texts = f.dialogs.shownTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1].rfind("已成功完成修改！请重新打开课表文件：", 0), 0u);
    EXPECT_TRUE(dialog.fileRewritten());
    // After the rewrite the session holds no file, so the test reopens the same path to read what
    // was written.
    EXPECT_FALSE(f.session.currentFile());
    EXPECT_FALSE(f.session.modified());
    ASSERT_EQ(f.session.openFile(file), tabwright::shell::OpenOutcome::Opened);
    const auto week = f.session.document().sectionLines(
        tabwright::document::singletonSection(tabwright::document::section::week));
    ASSERT_EQ(week.size(), 1u);
    EXPECT_EQ(week.front(), "5|1|4|2|2|");
}

TEST(WeekDialog, AWeekOfNineMorningPeriodsIsRefusedAndShowsTheDefaults) {
    Fixture f;
    // The stored week has 9 as its third count, which the constructor refuses with an
    // initialization message.
    f.session.document().appendLines({"weekcount_begin", "5|0|9|3|0|", "weekcount_end"});
    WeekDialog dialog(f.session, f.dialogs, nullptr);
    EXPECT_EQ(f.dialogs.shownTexts(), std::vector<std::string>{"数据文件初始化错误！"});
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(dialog.box(k)->value(), tabwright::document::Week{}.counts()[k]) << k;
    }
}
