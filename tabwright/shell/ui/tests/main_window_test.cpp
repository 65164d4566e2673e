// Window tests, offscreen: open the demo school, schedule it, swap two lessons or be refused, the
// grid's header and context menu, search the chooser, answer the close query, the splash window.
#include "common/ui/chooser_dialog.h"
#include "common/ui/qt_text.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/engine/school_file.h"
#include "tabwright/shell/ui/grid_widget.h"
#include "tabwright/shell/ui/main_window.h"
#include "tabwright/shell/ui/splash_window.h"
#include "tabwright/shell/window_geometry.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace tabwright::shell;
using namespace tabwright::shell::ui;
namespace fs = std::filesystem;

namespace {

// One settings file per test: ctest runs the tests side by side.
fs::path settingsFile() {
    // The folder name joins the running test's name with the process id, so tests that ctest
    // starts side by side in separate processes never share a settings folder. Several tests also
    // use this folder, the parent of path.ini, as scratch space for their own files. Nothing here
    // creates the folder.
    return fs::temp_directory_path() /
           ("tw_window_test_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid())) /
           "path.ini";
}

// Clicks a button of the next modal message box when it appears.
void answerNextBox(QMessageBox::StandardButton button) {
    // A modal box runs its own event loop and blocks the code that opened it, so the answer has to
    // come from a timer that ticks inside that loop. The timer polls every 10 ms and has no
    // parent. It stops and deletes itself only after it finds a box, so it must be armed before
    // the call that opens the box.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, button] {
        // Any other kind of modal widget is ignored, so the timer keeps polling until a message
        // box turns up.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            box->button(button)->click();
        }
    });
    timer->start();
}

// While alive, answers every modal message box with its first button and keeps its text.
class BoxWatcher {
public:
    // The timer is a member, so it stops when the watcher is destroyed. The tests put a watcher in
    // an inner block so that boxes are answered only while that block runs, and texts records them
    // in the order they appeared.
    BoxWatcher() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                // The first button is clicked whatever the box asks, so a question is answered
                // with whichever button comes first in the list.
                box->buttons().first()->click();
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

fs::path demo() { return fs::path(TW_EXAMPLES_DIR) / "demo.tz"; }

// Answers every message box: questions with the given button, the rest with their first; keeps
// the texts.
class Answerer {
public:
    // This differs from BoxWatcher only in the choice of button. When a box lacks the requested
    // button, as an information box with a single OK does, the first button is clicked instead, so
    // the run never stays stuck on a summary.
    explicit Answerer(QMessageBox::StandardButton answer) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, answer] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                QAbstractButton* chosen = box->button(answer);
                (chosen ? chosen : box->buttons().first())->click();
            }
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QTimer m_timer;
};

// Runs a command as a person who answers Yes to its questions and closes its summary.
bool runAnswered(MainWindow& window, tabwright::engine::RunSummary (
                                         tabwright::engine::SchedulingCommands::*handler)()) {
    // The answerer lives only for the length of runCommand, so boxes that appear after it returns
    // are not answered.
    Answerer boxes(QMessageBox::Yes);
    return window.runCommand(handler);
}

// The click goes to the viewport, at the centre of the cell's visual rect, because that is the
// widget that receives mouse events for the cells.
void clickCell(GridWidget* grid, int row, int column) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(row, column)).center());
}

} // namespace

TEST(MainWindow, OpensTheDemoSchedulesItAndSwapsTwoLessons) {
    // Each window reads and writes its settings under the per-test folder, so parallel tests do
    // not share state.
    MainWindow window(settingsFile());
    EXPECT_TRUE(window.pictureShown()); // until a file is opened
    window.openFile(fs::path(TW_EXAMPLES_DIR) / "demo.tz");
    EXPECT_FALSE(window.pictureShown());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ordinel排课软件 V2018.88 增强版[demo.tz]"));
    GridWidget* grid = window.gridWidget();
    // There are two header rows above the twelve class rows. There is one label column plus five
    // days of ten periods each.
    ASSERT_EQ(grid->rowCount(), 2 + 12);
    ASSERT_EQ(grid->columnCount(), 1 + 5 * 10);
    EXPECT_EQ(grid->item(2, 0)->text(), QStringLiteral("初一(1)班"));
    EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("早自习1"));
    EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("上午1"));

    // During the run the timetable commands are disabled and events are let through.
    QAction* run = window.action(QStringLiteral("排设所有班级所有课程(较连续)"));
    ASSERT_NE(run, nullptr);
    bool disabledDuringRun = false;
    // A zero-delay single shot fires only when the event loop next runs. It fires during the run
    // only if the run lets events through; otherwise it would fire after the run, when the action
    // is enabled again.
    QTimer::singleShot(0, [&] { disabledDuringRun = !run->isEnabled(); });
    EXPECT_FALSE(window.session().modified());
    ASSERT_TRUE(runAnswered(window, &tabwright::engine::SchedulingCommands::N22Click));
    EXPECT_TRUE(disabledDuringRun);
    // The status bar counts the lessons; a run that changed the timetable marks the document.
    EXPECT_TRUE(window.statusText().trimmed().startsWith(QStringLiteral("已排 ")));
    EXPECT_TRUE(window.statusText().endsWith(QStringLiteral("，未排 0 节")))
        << window.statusText().toStdString();
    EXPECT_TRUE(window.session().modified());
    EXPECT_TRUE(run->isEnabled());
    // A count of keepAlives above 100 shows that the progress object handed control back to the
    // event loop many times during the run.
    EXPECT_GT(window.progress().keepAlives(), 100);
    int filled = 0;
    for (int column = 1; column < grid->columnCount(); ++column) {
        filled += grid->item(2, column)->text().isEmpty() ? 0 : 1;
    }
    // The first class needs at least 31 + 4 + 4 = 39 of its 50 period cells filled.
    EXPECT_GE(filled, 31 + 4 + 4); // regular lessons and self-study of 初一(1)班

    // Swap two regular lessons of the first class by two clicks, if the rules allow it.
    MainGrid& logic = window.grid();
    bool swapped = false;
    // Columns 2 to 8 lie within the first day. Column 1, the first period, is left out.
    for (int a = 2; a <= 8 && !swapped; ++a) {
        for (int b = a + 1; b <= 8 && !swapped; ++b) {
            const QString before = grid->item(2, a)->text();
            const QString other = grid->item(2, b)->text();
            if (before == other || before.isEmpty() || other.isEmpty()) {
                continue;
            }
            // Before the real clicks, the code asks the grid logic which targets a click on column
            // a would mark. It pairs only lessons whose target is allowed, so no refusal box can
            // appear, and then it clears the selection so the mouse clicks start from nothing
            // selected.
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
    // The test fails if none of the pairs on that day could be swapped.
    EXPECT_TRUE(swapped);

    // Closing with changes asks; "No" closes without saving.
    EXPECT_TRUE(window.session().modified());
    // The answer is armed before close() because close() blocks in the query box. No discards the
    // changes, so close() returns true.
    answerNextBox(QMessageBox::No);
    EXPECT_TRUE(window.close());
}

TEST(MainWindow, AFileThatIsNoSchoolIsRefusedAndCannotBeSavedOver) {
    const fs::path folder = settingsFile().parent_path();
    fs::create_directories(folder);
    const fs::path pdf = folder / "report.pdf";
    // The content starts with a PDF header and is padded with 2000 bytes, so the file is not empty
    // but is not a timetable either. The same string is compared at the end to show the file was
    // never written.
    const std::string pdfBytes =
        "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n" +
        std::string(2000, 'x');
    // The temporary stream is flushed and closed at the end of this statement, before the window
    // opens the file.
    std::ofstream(pdf, std::ios::binary) << pdfBytes;
    MainWindow window(settingsFile());
    {
        BoxWatcher boxes;
        window.openFile(pdf);
        // Ctrl+S right after: nothing to save, so no file dialog, and the PDF stays.
        window.action(QStringLiteral("保存课表"))->trigger();
        // Exactly two boxes appear: the refusal naming the file, then the nothing-to-save notice.
        // No save dialog appears, since the watcher counts only message boxes, and the file keeps
        // its bytes.
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("report.pdf")));
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("不是课表文件")));
        EXPECT_EQ(boxes.texts[1], common::ui::qt(kNothingToSave));
    }
    EXPECT_TRUE(window.pictureShown());
    EXPECT_FALSE(window.session().currentFile());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ordinel排课软件 V2018.88 增强版"));
    std::ifstream in(pdf, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), pdfBytes);
    fs::remove_all(folder);
}

TEST(MainWindow, AWholeSchoolRunOverATimetableAsksAndKeepsABackup) {
    // The settings folder is emptied first, so this test starts without anything an earlier run of
    // it left behind.
    fs::remove_all(settingsFile().parent_path());
    MainWindow window(settingsFile());
    window.openFile(demo());
    Session& session = window.session();
    {
        Answerer boxes(QMessageBox::Yes);
        // Yes answers any question the first run asks, and the fallback to the first button closes
        // its summary, which is the last text kept.
        ASSERT_TRUE(window.runCommand(&tabwright::engine::SchedulingCommands::N22Click));
        // The run says what it did.
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_TRUE(boxes.texts.last().startsWith(QStringLiteral("排课完成：已排 ")))
            << boxes.texts.last().toStdString();
    }
    // The courses class by class, position by position.
    auto courses = [&session] {
        std::vector<std::string> all;
        for (const auto& schedule : session.engine().timetable) {
            for (const auto& row : schedule.cells) {
                for (const auto& cell : row) {
                    all.push_back(cell.course + "/" + cell.secondCourse);
                }
            }
        }
        return all;
    };
    const std::vector<std::string> placed = courses();
    const std::size_t backupsBefore = session.autoBackups().size();
    {
        // No (also the default button) keeps the timetable and makes no backup.
        Answerer boxes(QMessageBox::No);
        // A second whole-school run over a filled timetable asks before clearing it. This block
        // expects exactly that one box and that neither the cells nor the backups change.
        window.action(QStringLiteral("排设所有班级所有课程(较连续)"))->trigger();
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("将被清除")))
            << boxes.texts[0].toStdString();
        EXPECT_EQ(courses(), placed);
        EXPECT_EQ(session.autoBackups().size(), backupsBefore);
    }
    {
        Answerer boxes(QMessageBox::Yes);
        window.action(QStringLiteral("排设所有班级所有课程(较连续)"))->trigger();
    }
    // Answering Yes makes exactly one new automatic backup before the timetable is cleared and
    // scheduled again.
    ASSERT_EQ(session.autoBackups().size(), backupsBefore + 1);
    // "课表恢复" lists the backup and brings the timetable before the run back.
    QAction* restoreMenu = window.action(QStringLiteral("课表恢复"));
    ASSERT_NE(restoreMenu, nullptr);
    // Emitting aboutToShow fills the menu with the backups without showing it. Only after that can
    // window.action find the action carrying the first backup's caption.
    emit restoreMenu->menu()->aboutToShow();
    const QString caption = common::ui::qt(session.autoBackups().front().caption);
    QAction* backup = window.action(caption);
    ASSERT_NE(backup, nullptr) << caption.toStdString();
    // Restoring brings back the timetable from before the second run, which is the same as the
    // timetable from the first run. The restore marks the document as modified.
    backup->trigger();
    EXPECT_EQ(courses(), placed);
    EXPECT_TRUE(session.modified());
    // The flag is cleared, presumably so the window does not ask about unsaved changes when it
    // closes.
    session.setModified(false);

    // Saved and opened again, the status bar counts the placed lessons at once.
    const fs::path saved = settingsFile().parent_path() / "saved.tz";
    // Only a copy of the session's document is passed to contentToSave. The written file then
    // holds the document together with the placed lessons.
    tabwright::document::ConditionDocument copy = session.document();
    ASSERT_TRUE(tabwright::document::writeTzFile(
                    saved, tabwright::engine::contentToSave(copy, session.engine()))
                    .ok);
    MainWindow reopened(settingsFile());
    reopened.openFile(saved);
    // Right after the file is opened, without any run, the status bar already reports placed
    // lessons, so the counts come from the file itself.
    EXPECT_TRUE(reopened.statusText().trimmed().startsWith(QStringLiteral("已排 ")))
        << reopened.statusText().toStdString();
    fs::remove_all(settingsFile().parent_path());
}

TEST(MainWindow, TheSettingsWindowStoresTheSchedulingSettings) {
    MainWindow window(settingsFile());
    window.openFile(fs::path(TW_EXAMPLES_DIR) / "demo.tz");
    ASSERT_FALSE(window.session().modified());
    bool seen = false;
    // The 50 ms delay lets the settings dialog open its own loop first. A failed ASSERT here
    // leaves only the lambda, not the test.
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
    // Confirming with ok, even without edits, marks the document as modified and writes a
    // paikeset_begin section into its lines.
    EXPECT_TRUE(window.session().modified());
    const auto& lines = window.session().document().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "paikeset_begin"), lines.end());
    answerNextBox(QMessageBox::No);
    EXPECT_TRUE(window.close());
}

TEST(MainWindow, ARefusedSwapShowsTheRuleAndKeepsTheSelection) {
    MainWindow window(settingsFile());
    window.openFile(demo());
    ASSERT_TRUE(runAnswered(window, &tabwright::engine::SchedulingCommands::N22Click));
    GridWidget* grid = window.gridWidget();
    MainGrid& logic = window.grid();

    // Two lessons of one class where the target marking rules the move out.
    int row = -1, a = -1, b = -1;
    // For each filled cell, this finds another cell in the same row that holds a different lesson
    // and is not among the marked targets. Clicking that pair must be refused. The search stops at
    // the first such triple.
    for (int r = 2; r < grid->rowCount() && row < 0; ++r) {
        for (int from = 1; from < grid->columnCount() && row < 0; ++from) {
            const QString text = grid->item(r, from)->text();
            if (text.isEmpty()) {
                continue;
            }
            logic.click(r, from);
            const auto marks = logic.highlights();
            logic.clearSelection();
            for (int to = 1; to < grid->columnCount(); ++to) {
                const QString other = grid->item(r, to)->text();
                // slotOf is dereferenced without a check, so every column from 1 on is taken to
                // map to a slot.
                const std::string target = common::positionText(*logic.slotOf(to));
                if (!other.isEmpty() && other != text &&
                    std::find(marks.begin(), marks.end(), target) == marks.end()) {
                    row = r;
                    a = from;
                    b = to;
                    break;
                }
            }
        }
    }
    ASSERT_GE(row, 2) << "no refused move in the demo timetable";
    const QString first = grid->item(row, a)->text();
    const QString second = grid->item(row, b)->text();

    QStringList shown;
    {
        BoxWatcher watcher;
        clickCell(grid, row, a);
        clickCell(grid, row, b);
        shown = watcher.texts;
    }
    // The refusal shows exactly one box with a non-empty rule text. Neither lesson moves, and the
    // first cell stays selected and painted blue.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_FALSE(shown.front().isEmpty());
    EXPECT_EQ(grid->item(row, a)->text(), first);
    EXPECT_EQ(grid->item(row, b)->text(), second);
    EXPECT_EQ(logic.selectedRow(), row);
    EXPECT_EQ(logic.selectedColumn(), a);
    EXPECT_EQ(grid->item(row, a)->background().color(), QColor(Qt::blue));
}

TEST(MainWindow, TheHeaderReadsAsOneCellPerDay) {
    MainWindow window(settingsFile());
    window.openFile(demo());
    GridWidget* grid = window.gridWidget();
    ASSERT_EQ(grid->columnCount(), 1 + 5 * 10);
    // The top-left corner spans both header rows. Each day spans ten columns in row 0, and column
    // 41 (1 + 4 × 10) starts the fifth day. Row 1 has one cell per period.
    EXPECT_EQ(grid->rowSpan(0, 0), 2);
    EXPECT_EQ(grid->columnSpan(0, 1), 10);
    EXPECT_EQ(grid->columnSpan(0, 41), 10);
    EXPECT_EQ(grid->columnSpan(1, 1), 1);

    window.resize(1600, 600);
    window.show();
    const QImage image = grid->viewport()->grab().toImage();
    const QColor button = grid->palette().color(QPalette::Button);
    // No grid line between two columns of one day in row 0, as there is one in row 1.
    const int x = grid->columnViewportPosition(2) - 1;
    EXPECT_EQ(image.pixelColor(x, grid->rowViewportPosition(0) + 4), button);
    EXPECT_NE(image.pixelColor(x, grid->rowViewportPosition(1) + 4), button);
    // The corner's diagonal passes through its middle.
    const QRect corner = grid->visualRect(grid->model()->index(0, 0));
    bool black = false;
    // The 3 × 3 pixel search around the corner's centre tolerates the diagonal being off by a
    // pixel from the exact centre.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            black = black || image.pixelColor(corner.center() + QPoint(dx, dy)) == Qt::black;
        }
    }
    EXPECT_TRUE(black);
}

TEST(MainWindow, TheContextMenuNamesTheCellUnderTheMouse) {
    MainWindow window(settingsFile());
    window.openFile(demo());
    GridWidget* grid = window.gridWidget();
    QStringList menu;
    // A separator is written as "-", so the whole menu, separators included, can be compared as
    // one list.
    for (QAction* action : grid->contextMenu()->actions()) {
        menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(menu,
              (QStringList{"查看班级任课", "查看教师任课", "查看教学场地任课", "-", "数据刷新"}));
    std::vector<std::pair<int, QString>> opened;
    grid->setViewHandler([&](int kind, const QString& name) { opened.emplace_back(kind, name); });

    // Before any right click on a timetable cell the items do nothing.
    grid->viewAction(GridWidget::ClassView)->trigger();
    // Preparing the menu on a header cell neither renames the items nor gives them a target, so
    // the triggers before and after it reach no handler.
    grid->prepareContextMenu(1, 3); // a header cell keeps the captions
    EXPECT_EQ(grid->viewAction(GridWidget::ClassView)->text(), QStringLiteral("查看班级任课"));
    grid->viewAction(GridWidget::ClassView)->trigger();
    EXPECT_TRUE(opened.empty());

    ASSERT_TRUE(runAnswered(window, &tabwright::engine::SchedulingCommands::N22Click));
    int column = 1;
    // This finds the first filled period of the first class after the run. The ASSERT fails if
    // that class has none.
    while (column < grid->columnCount() && grid->item(2, column)->text().isEmpty()) {
        ++column;
    }
    ASSERT_LT(column, grid->columnCount());
    grid->prepareContextMenu(2, column);
    EXPECT_EQ(grid->viewAction(GridWidget::ClassView)->text(),
              QStringLiteral("查看[初一(1)班]课程表"));
    const QString teacher = grid->viewAction(GridWidget::TeacherView)->text();
    EXPECT_TRUE(teacher.startsWith(QStringLiteral("查看[")) &&
                teacher.endsWith(QStringLiteral("]任课表")))
        << teacher.toStdString();
    grid->viewAction(GridWidget::ClassView)->trigger();
    grid->viewAction(GridWidget::TeacherView)->trigger();
    ASSERT_EQ(opened.size(), 2u);
    // The class item passes the class name as shown. The teacher item passes a name that, put back
    // into the caption, gives the item's text.
    EXPECT_EQ(opened[0], std::make_pair(int(GridWidget::ClassView), QStringLiteral("初一(1)班")));
    EXPECT_EQ(opened[1].first, GridWidget::TeacherView);
    EXPECT_EQ(QStringLiteral("查看[") + opened[1].second + QStringLiteral("]任课表"), teacher);

    // A cell in the header row afterwards keeps the last captions.
    grid->prepareContextMenu(0, column);
    EXPECT_EQ(grid->viewAction(GridWidget::ClassView)->text(),
              QStringLiteral("查看[初一(1)班]课程表"));

    // "数据刷新" drops the selection and the marks.
    clickCell(grid, 2, column);
    ASSERT_EQ(window.grid().selectedRow(), 2);
    // The refresh action clears the selection and the marks, so the cell loses its blue selection
    // colour.
    grid->refreshAction()->trigger();
    EXPECT_EQ(window.grid().selectedRow(), -1);
    EXPECT_EQ(window.grid().selectedColumn(), -1);
    EXPECT_TRUE(window.grid().highlights().empty());
    EXPECT_NE(grid->item(2, column)->background().color(), QColor(Qt::blue));
}

TEST(SplashWindow, BorderlessCentredWithAnEmptyProgressLine) {
    SplashWindow splash;
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::SplashScreen));
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(splash.size(), QSize(315, 192));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The expected position is computed with the same centredOrigin helper from the primary screen
    // and the fixed 315 × 192 size, offset by the screen's top-left corner.
    const auto origin = centredOrigin(screen.width(), screen.height(), 315, 192);
    EXPECT_EQ(splash.pos(), screen.topLeft() + QPoint(origin.left, origin.top));
    QStringList texts;
    for (const QLabel* label : splash.findChildren<QLabel*>()) {
        texts << label->text();
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Ordinel排课软件")));
    EXPECT_TRUE(texts.contains(QStringLiteral("V2018.88")));
    EXPECT_TRUE(splash.progress().isEmpty());
    splash.show();
    splash.setProgress(QStringLiteral("......"));
    EXPECT_EQ(splash.progress(), QStringLiteral("......"));
}

TEST(MainWindow, ChooserFiltersByInitials) {
    common::ChooserModel model;
    common::ChoiceRequest request{"请选择", {"张三", "李四", "周胜", "王五"}, false, {}};
    common::ui::ChooserDialog dialog(model, request, nullptr);
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // Typed into the list, which has the focus, the letters search as well.
    QTest::keyClicks(list, "zs");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("张三"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("周胜"));
    // One Backspace is sent to the list and one to the dialog. Both remove a letter from the same
    // search, so with both letters gone all four names show again.
    QTest::keyClick(list, Qt::Key_Backspace);
    QTest::keyClick(&dialog, Qt::Key_Backspace);
    EXPECT_EQ(list->count(), 4);
}

TEST(MainWindow, ChooserKeepsThePicksOfSeveralWhileSearching) {
    common::ChooserModel model;
    common::ChoiceRequest request{"请选择", {"张三", "李四", "周胜", "王五"}, true, {}};
    common::ui::ChooserDialog dialog(model, request, nullptr);
    dialog.show();
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // In multiple-choice mode, a pick that a search hides comes back still selected once the
    // search is cleared.
    list->item(1)->setSelected(true); // 李四
    QTest::keyClicks(list, "w");
    QTest::keyClick(list, Qt::Key_Backspace);
    QStringList picked;
    for (const QListWidgetItem* item : list->selectedItems()) {
        picked << item->text();
    }
    EXPECT_EQ(picked, QStringList{QStringLiteral("李四")});
}

TEST(MainWindow, TheViewMenuChoosesAClassAndTheGridPopupOpensAView) {
    MainWindow window(settingsFile());
    window.openFile(demo());
    QStringList titles;
    // Answers the chooser with its first class, then closes each view that opens.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // dynamic_cast picks out the chooser among the modal widgets. The chooser is accepted with
        // its first row current, which is why the first view opened is the first class.
        if (auto* chooser = dynamic_cast<common::ui::ChooserDialog*>(modal)) {
            chooser->findChild<QListWidget*>()->setCurrentRow(0);
            static_cast<QDialog*>(chooser)->accept();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            titles << dialog->windowTitle();
            dialog->accept();
        }
    });
    watcher.start();
    window.action(QStringLiteral("班级课表查看与调整"))->trigger();
    // openView opens a venue view directly, without the chooser. Both views are modal and are
    // closed by the timer.
    window.openView(tabwright::views::ViewMode::Venue, "机房");
    watcher.stop();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("[初一(1)班]课程表"),
                                   QStringLiteral("[机房] 使用详情")}));
    answerNextBox(QMessageBox::No);
    EXPECT_TRUE(window.close());
}

TEST(MainWindow, YesToTheCourseFeatureQuestionOpensTheCourseWindow) {
    MainWindow window(settingsFile());
    // Every course a main subject: a teacher-centred run asks whether to set the course features
    // first.
    window.session().document() = tabwright::document::ConditionDocument(
        {"weekcount_begin", "5|0|4|3|0|", "weekcount_end", "course_begin",
         "语文|自动|自动|是|不是|正常|无所谓||", "数学|自动|自动|是|不是|正常|无所谓||",
         "course_end", "teacher_begin", "张三|", "teacher_end", "classname_begin", "一班|",
         "classname_end", "classplan@一班_begin",
         "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
         "classplan@一班_end"});
    QStringList opened;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            (yes ? yes : box->buttons().first())->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal);
                   dialog && dialog->windowTitle() != QStringLiteral("排课进度")) {
            opened << dialog->windowTitle();
            dialog->reject();
        }
    });
    watcher.start();
    window.runCommand(&tabwright::engine::SchedulingCommands::jiaoshiClick); // teachers first
    watcher.stop();
    // Exactly one window opens: answering Yes leads to the course window, and nothing else is
    // shown.
    EXPECT_EQ(opened, QStringList{QStringLiteral("全校课程名称输入及特征设置")});
    answerNextBox(QMessageBox::No);
    window.close();
}

TEST(MainWindow, ThePrintMenuOpensTheReportEditor) {
    MainWindow window(settingsFile());
    window.openFile(demo());
    ASSERT_TRUE(runAnswered(window, &tabwright::engine::SchedulingCommands::N22Click));
    QStringList opened;
    QString title;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The chooser gets its first row, message boxes get their first button, and every other
        // dialog is recorded. The text in cell (1, 1) of that dialog's "grid" table is kept as the
        // report title.
        if (auto* chooser = dynamic_cast<common::ui::ChooserDialog*>(modal)) {
            chooser->findChild<QListWidget*>()->setCurrentRow(0);
            static_cast<QDialog*>(chooser)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->buttons().first()->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            opened << dialog->windowTitle();
            if (auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("grid"))) {
                title = grid->item(1, 1) ? grid->item(1, 1)->text() : QString();
            }
            // The editor is closed with its own close button when it has one, otherwise it is
            // rejected.
            if (auto* close = dialog->findChild<QAbstractButton*>(QStringLiteral("close"))) {
                close->click();
            } else {
                dialog->reject();
            }
        }
    });
    watcher.start();
    window.action(QStringLiteral("设置打印项目"))->trigger();
    window.action(QStringLiteral("打印竖式全校总课表"))->trigger();
    EXPECT_EQ(title, QStringLiteral("全校总课程表"));
    window.action(QStringLiteral("打印竖式若干班级课程表"))->trigger();
    EXPECT_EQ(title, QStringLiteral("初一(1)班 课程表"));
    watcher.stop();
    // Setting the print items opens one dialog, and each of the two print commands opens one
    // report editor.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("选择打印项目"), QStringLiteral("编辑课表"),
                                   QStringLiteral("编辑课表")}));
    // The layout of each kind is remembered beside path.ini.
    EXPECT_TRUE(fs::exists(settingsFile().parent_path() / "printparameter.dll"));
    answerNextBox(QMessageBox::No);
    window.close();
}

TEST(MainWindow, TheCheckFinderAndStatisticsItemsOpenTheirWindows) {
    MainWindow window(settingsFile());
    window.openFile(demo());
    ASSERT_TRUE(runAnswered(window, &tabwright::engine::SchedulingCommands::N22Click));
    QStringList opened;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Each window is rejected as soon as it becomes modal. Only the titles matter here, and
        // the third window's title differs from its menu text.
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened << dialog->windowTitle();
            dialog->reject();
        }
    });
    watcher.start();
    window.action(QStringLiteral("课表检查"))->trigger();
    window.action(QStringLiteral("空课教师查看"))->trigger();
    window.action(QStringLiteral("教师课时、教案统计"))->trigger();
    watcher.stop();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("课表检查"), QStringLiteral("空课教师查看"),
                                   QStringLiteral("教师课时、教案份数统计")}));
    answerNextBox(QMessageBox::No);
    window.close();
}

TEST(MainWindow, TheExcelAndInvigilationItemsOpenTheirWindows) {
    MainWindow window(settingsFile());
    window.openFile(demo());
    QStringList opened;
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened << dialog->windowTitle();
            dialog->reject();
        }
    });
    watcher.start();
    // None of these commands needs a scheduling run first. Each opens one modal window, and the
    // titles come back in the order the actions were triggered.
    window.action(QStringLiteral("从excel中导入第2、3、4步基本数据"))->trigger();
    window.action(QStringLiteral("将排好的课程表从excel导入"))->trigger();
    window.action(QStringLiteral("课表导出到Excel模板"))->trigger();
    window.action(QStringLiteral("监考表排设"))->trigger();
    watcher.stop();
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("从excel导入排课条件"),
                           QStringLiteral("从excel表格中导入课程表"),
                           QStringLiteral("将课表导出到Excel模板"), QStringLiteral("监考表排设")}));
    window.close();
}
