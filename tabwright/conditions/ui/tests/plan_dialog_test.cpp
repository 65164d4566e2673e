/*
 * Tests PlanDialog, the per-class teaching plan editor, over the DemoSession school. Fixture adds
 * plan(), which reads a class's plan section so tests can compare the document before and after.
 * Edits are made through chooseMenuItem or cellClicked, using indices found in planColumnMenu.
 * They stay in the grid until ok, next or a confirmed close writes them. Queued choices and
 * answers drive each chooser and question, and shownTexts records every message in order.
 * Printing, the help video and copying run through injected openers and a scratch data folder.
 */
#include "tabwright/conditions/ui/plan_dialog.h"

#include "common/progress.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/markers.h"
#include "tabwright/reports/report_buffer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "tabwright/conditions/ui/tests/demo_session.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using tabwright::conditions::ui::PlanDialog;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

struct Fixture : tabwright::conditions::ui::testing::DemoSession {
    Fixture() : DemoSession("tw_plan_dialog_") {}

    Lines plan(const std::string& className) const {
        return session.document().sectionLines(
            tabwright::document::entitySection(tabwright::document::prefix::classPlan, className));
    }
};

// The index of the item of the column's menu that stores value.
int menuIndex(int column, const std::string& value) {
    const auto& items = tabwright::conditions::planColumnMenu(column);
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (items[k].value == value) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

void click(const PlanDialog& dialog, const char* name) {
    dialog.findChild<QPushButton*>(QString::fromLatin1(name))->click();
}

} // namespace

TEST(PlanDialog, ShowsTheClassPlanAndSavesAChangedWeeklyCell) {
    Fixture f;
    const Lines before = f.plan("初一(1)班");
    PlanDialog dialog(f.session, f.dialogs, "初一(1)班", nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请输入班级教学计划[初一(1)班]"));
    ASSERT_EQ(dialog.grid()->rowCount(), 12);
    EXPECT_EQ(dialog.grid()->horizontalHeaderItem(3)->text(), QStringLiteral("上下午周课时"));
    EXPECT_EQ(dialog.grid()->item(0, 0)->text(), QStringLiteral("语文"));
    EXPECT_EQ(dialog.grid()->item(7, 6)->text(), QStringLiteral("操场")); // field 4 -> column 6
    // The morning and afternoon total of 31 covers all twelve rows. The early and evening counts
    // are summed apart.
    EXPECT_EQ(dialog.totals()->text(),
              QStringLiteral("该班周课时数，上下午课时： 31 节；  早自习课时： 4 节；  "
                             "晚自习课时： 4 节"));

    const int five = menuIndex(tabwright::conditions::PlanWeekly, "5节");
    ASSERT_GE(five, 0);
    dialog.chooseMenuItem(0, tabwright::conditions::PlanWeekly, five);
    EXPECT_EQ(dialog.grid()->item(0, 3)->text(), QStringLiteral("5节"));
    // Setting Chinese to 5 lowers the total from 31 to 30, so that row held 6 periods before the
    // change. The total is recomputed from the grid straight away.
    EXPECT_TRUE(dialog.totals()->text().contains(QStringLiteral("上下午课时： 30 节")));
    EXPECT_EQ(f.plan("初一(1)班"), before); // nothing stored before "确定"

    click(dialog, "ok");
    EXPECT_TRUE(f.session.modified());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const Lines after = f.plan("初一(1)班");
    ASSERT_EQ(after.size(), before.size());
    // Only the first line changes. Its prefix shows the new weekly value in field 3, and every
    // other line is byte for byte the same.
    EXPECT_EQ(after[0].rfind("语文|王丽娟|5节||连课连上|", 0), 0u) << after[0];
    EXPECT_EQ(Lines(after.begin() + 1, after.end()), Lines(before.begin() + 1, before.end()));
    EXPECT_TRUE(f.dialogs.shownTexts().empty());
}

TEST(PlanDialog, ARefusedSaveKeepsTheWindowOpen) {
    Fixture f;
    const Lines before = f.plan("初一(1)班");
    PlanDialog dialog(f.session, f.dialogs, "初一(1)班", nullptr);
    f.dialogs.queueChoice({"数学"}); // already the second row's course
    dialog.cellClicked(0, tabwright::conditions::PlanCourse);
    // The refused choice leaves the cell as it was and shows the message checked below.
    EXPECT_EQ(dialog.grid()->item(0, 0)->text(), QStringLiteral("语文"));

    dialog.grid()->setCurrentCell(11, 0);
    dialog.grid()->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog.grid(), &enter);
    ASSERT_EQ(dialog.grid()->rowCount(), 13); // Enter on the last row appends a default row
    EXPECT_EQ(dialog.grid()->item(12, 7)->text(), QStringLiteral("连课连上"));
    // The save is refused with a second message. The result is not Accepted and the stored plan is
    // unchanged.
    click(dialog, "ok"); // the new row has no weekly periods
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(f.plan("初一(1)班"), before);
    ASSERT_EQ(f.dialogs.shownTexts().size(), 2u);
    EXPECT_EQ(f.dialogs.shownTexts()[0], "初一(1)班教学计划中已经添加了:“数学”课程");
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

TEST(PlanDialog, MovesBetweenClassesAndAsksBeforeClosing) {
    Fixture f;
    PlanDialog dialog(f.session, f.dialogs, "初一(1)班", nullptr);
    dialog.show();
    click(dialog, "previous"); // the first class: nothing happens
    EXPECT_EQ(dialog.table().className(), "初一(1)班");
    EXPECT_FALSE(f.session.modified());

    click(dialog, "next");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请输入班级教学计划[初一(2)班]"));
    EXPECT_TRUE(f.session.modified()); // the class left was saved

    f.dialogs.queueChoice({"初一(1)班"});
    click(dialog, "other");
    EXPECT_EQ(dialog.table().className(), "初一(1)班");

    // The student-group chooser lists the walking-class groups (the demo has none).
    f.dialogs.queueChoice({});
    dialog.chooseMenuItem(0, tabwright::conditions::PlanStudentGroup, 0);
    // The chooser title names the class and the course of row 0. The empty queued choice closes it
    // with no group chosen.
    EXPECT_EQ(f.dialogs.choiceRequests().back().title, "请选择“初一(1)班:语文”的学生分组");

    // Print: the plan shown as a plain-table report, then the report editor.
    std::vector<tabwright::reports::ReportBuffer> reports;
    // The opener stands in for the report editor and copies the session's report buffer at the
    // moment it is called.
    dialog.setReportOpener([&] { reports.push_back(f.session.reportBuffer()); });
    click(dialog, "print");
    ASSERT_EQ(reports.size(), 1U);
    const tabwright::reports::ReportBuffer& report = reports.front();
    EXPECT_EQ(report.kind, tabwright::reports::ReportKind::Table);
    EXPECT_EQ(report.firstDataColumn, 1);
    // Each line is a cell's text followed by "column.row". The twelve plan rows plus the header
    // give 13 cells a column, so 17 columns make 221 lines after the title. The check "4.1" for
    // the header at grid index 3 shows that columns are counted from 1.
    ASSERT_EQ(report.lines.size(), 1U + 17 * 13);
    EXPECT_EQ(Lines(report.lines.begin(), report.lines.begin() + 3),
              (Lines{"教学计划", "课程名称|1.1|", "语文|1.2|"}));
    EXPECT_EQ(std::count(report.lines.begin(), report.lines.end(), "上下午周课时|4.1|"), 1);

    // The test has no demonstration video.
    // The demonstration video: missing, handed to the system, or refused by it.
    const fs::path data = tabwright::conditions::ui::testing::testFolder("tw_plan_video_");
    fs::remove_all(data);
    fs::create_directories(data / "help" / "videos");
    const fs::path video = data / "help" / "videos" / "class-plan.webm";
    std::vector<fs::path> opened;
    bool opens = true;
    dialog.setDataFolder(data);
    dialog.setFileOpener([&](const fs::path& file) {
        opened.push_back(file);
        return opens;
    });
    // The three clicks give three outcomes. With no file there is a message and no call to the
    // opener; with a file and an opener returning true there is no message; with a refusing opener
    // there is a message. That is why opened holds the path twice.
    click(dialog, "video");
    std::ofstream(video) << "video";
    click(dialog, "video");
    opens = false;
    click(dialog, "video");
    EXPECT_EQ(opened, (std::vector<fs::path>{video, video}));
    click(dialog, "copy"); // no copy option chosen
    // Cancel on the save question keeps the window open, and No closes it without saving. Each
    // question is recorded, so its text appears twice.
    f.dialogs.queueAnswer(common::Answer::Cancel);
    click(dialog, "cancel");
    EXPECT_TRUE(dialog.isVisible());
    f.dialogs.queueAnswer(common::Answer::No);
    click(dialog, "cancel");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(
        f.dialogs.shownTexts(),
        (Lines{"演示文件：" + video.generic_string() + " 没找到，可能丢失，请重新安装本软件。",
               "演示文件：" + video.generic_string() +
                   " 无法播放：系统中没有可以播放WebM视频的程序。"
                   "请安装视频播放器或网页浏览器后再试。",
               "请选择复制教学计划的方式！", "是否保存对“初一(1)班”教学计划所作的修改?",
               "是否保存对“初一(1)班”教学计划所作的修改?"}));
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

TEST(PlanDialog, CopiesByOverwritingAndChoosesTheClassFirst) {
    Fixture f;
    f.dialogs.queueChoice({});
    // An empty choice makes chooseClass return nullopt instead of a class name.
    EXPECT_EQ(PlanDialog::chooseClass(f.session, f.dialogs), std::nullopt);
    f.dialogs.queueChoice({"初一(1)班"});
    const std::optional<std::string> chosen = PlanDialog::chooseClass(f.session, f.dialogs);
    ASSERT_EQ(chosen, std::optional<std::string>("初一(1)班"));

    PlanDialog dialog(f.session, f.dialogs, *chosen, nullptr);
    dialog.findChild<QRadioButton*>(QStringLiteral("overwrite"))->setChecked(true);
    // With overwrite chosen, copy asks which column to carry, then the target class, in that
    // order.
    f.dialogs.queueChoice({"任课教师"});
    f.dialogs.queueChoice({"初一(2)班"});
    click(dialog, "copy");
    EXPECT_TRUE(f.session.modified());
    const Lines copied = f.plan("初一(2)班");
    ASSERT_EQ(copied.size(), 12u);
    // The target keeps only the course and the chosen teacher column. All 15 remaining fields of
    // each of its twelve lines are left empty.
    EXPECT_EQ(copied[0], "语文|王丽娟|" + std::string(15, '|'));
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}
