// Window tests, offscreen: open the demo school, schedule it, swap two lessons, search the
// chooser, answer the close query.
#include "common/ui/chooser_dialog.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/shell/ui/grid_widget.h"
#include "tabwright/shell/ui/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

using namespace tabwright::shell;
using namespace tabwright::shell::ui;
namespace fs = std::filesystem;

namespace {

fs::path settingsFile() { return fs::temp_directory_path() / "tw_window_test" / "path.ini"; }

// Clicks a button of the next modal message box when it appears.
void answerNextBox(QMessageBox::StandardButton button) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, button] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            box->button(button)->click();
        }
    });
    timer->start();
}

} // namespace

TEST(MainWindow, OpensTheDemoSchedulesItAndSwapsTwoLessons) {
    MainWindow window(settingsFile());
    window.openFile(fs::path(TW_EXAMPLES_DIR) / "demo.tz");
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ordinel排课软件 V2018.88 增强版[demo.tz]"));
    GridWidget* grid = window.gridWidget();
    ASSERT_EQ(grid->rowCount(), 2 + 12);
    ASSERT_EQ(grid->columnCount(), 1 + 5 * 10);
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("初一(1)班"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("1"));

    // During the run the timetable commands are disabled and events are let through.
    QAction* run = window.action(QStringLiteral("排设所有班级所有课程(较连续)"));
    ASSERT_NE(run, nullptr);
    bool disabledDuringRun = false;
    QTimer::singleShot(0, [&] { disabledDuringRun = !run->isEnabled(); });
    ASSERT_TRUE(window.runCommand(&tabwright::engine::SchedulingCommands::N22Click));
    EXPECT_TRUE(disabledDuringRun);
    EXPECT_TRUE(run->isEnabled());
    EXPECT_GT(window.progress().keepAlives(), 100);
    int filled = 0;
    for (int column = 1; column < grid->columnCount(); ++column) {
        filled += grid->item(2, column)->text().isEmpty() ? 0 : 1;
    }
    EXPECT_GE(filled, 31 + 4 + 4); // regular lessons and self-study of 初一(1)班

    // Swap two regular lessons of the first class by two clicks, if the rules allow it.
    MainGrid& logic = window.grid();
    bool swapped = false;
    for (int a = 2; a <= 8 && !swapped; ++a) {
        for (int b = a + 1; b <= 8 && !swapped; ++b) {
            const QString before = grid->item(2, a)->text();
            const QString other = grid->item(2, b)->text();
            if (before == other || before.isEmpty() || other.isEmpty()) {
                continue;
            }
            logic.click(2, a);
            const auto& marks = logic.highlights();
            const std::string target = common::positionText(*logic.slotOf(b));
            const bool allowed = std::find(marks.begin(), marks.end(), target) != marks.end();
            logic.clearSelection();
            if (!allowed) {
                continue;
            }
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(2, a)).center());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(2, b)).center());
            EXPECT_EQ(grid->item(2, a)->text(), other);
            EXPECT_EQ(grid->item(2, b)->text(), before);
            swapped = true;
        }
    }
    EXPECT_TRUE(swapped);

    // Closing with changes asks; "No" closes without saving.
    EXPECT_TRUE(window.session().modified());
    answerNextBox(QMessageBox::No);
    EXPECT_TRUE(window.close());
}

TEST(MainWindow, TheSettingsWindowStoresTheSchedulingSettings) {
    MainWindow window(settingsFile());
    window.openFile(fs::path(TW_EXAMPLES_DIR) / "demo.tz");
    ASSERT_FALSE(window.session().modified());
    bool seen = false;
    QTimer::singleShot(50, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        seen = dialog->windowTitle() == QStringLiteral("自动排课设置");
        auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("ok"));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    window.action(QStringLiteral("自动排课配置"))->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(window.session().modified());
    const auto& lines = window.session().document().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "paikeset_begin"), lines.end());
    answerNextBox(QMessageBox::No);
    EXPECT_TRUE(window.close());
}

TEST(MainWindow, ChooserFiltersByInitials) {
    common::ChooserModel model;
    common::ChoiceRequest request{"请选择", {"张三", "李四", "周胜", "王五"}, false, {}};
    common::ui::ChooserDialog dialog(model, request, nullptr);
    dialog.show();
    QTest::keyClicks(&dialog, "zs");
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("张三"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("周胜"));
    QTest::keyClick(&dialog, Qt::Key_Backspace);
    QTest::keyClick(&dialog, Qt::Key_Backspace);
    EXPECT_EQ(list->count(), 4);
}

int main(int argc, char** argv) {
    // Window tests run without a display, also when CTest lists them.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
