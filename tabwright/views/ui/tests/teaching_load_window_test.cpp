/*
 * Tests for the teaching-load window, built on the fixture's three-class, five-day school.
 * LoadWindowTest puts the fixture and a TeachingLoadWindow on its session into one object. Its
 * child() finds widgets by object name, and choose() replaces the class selection. Counting reads
 * the chosen classes, the day and period range and the mode, and fills the window's grid. The
 * tests check the window's defaults, the messages it gives when it refuses to count, and printing,
 * which fills the session's report buffer and opens the editor modally.
 */
#include "tabwright/views/ui/teaching_load_window.h"

#include "tabwright/views/tests/view_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tabwright;
using namespace tabwright::views;
using tabwright::views::fixture::ViewFixture;
using tabwright::views::ui::TeachingLoadWindow;
using Row = std::vector<std::string>;

namespace {

// The ViewFixture base is built before the window member, so the window's session already exists
// when the window is constructed.
struct LoadWindowTest : ViewFixture {
    TeachingLoadWindow window{session, nullptr};

    // Looks a widget up by the object name the window gives it; it returns null when no child has
    // that name and type.
    template <typename T> T* child(const char* name) const {
        return window.findChild<T*>(QString::fromLatin1(name));
    }
    // The list is in MultiSelection mode, so the selection is cleared first; otherwise the rows
    // would add to what an earlier call selected.
    void choose(std::initializer_list<int> rows) {
        window.classList()->clearSelection();
        for (int row : rows) {
            window.classList()->item(row)->setSelected(true);
        }
    }
};

} // namespace

TEST(TeachingLoadWindow, OpensWithTheWeekAndTheDefaultMode) {
    LoadWindowTest t;
    EXPECT_EQ(t.window.windowTitle(), QStringLiteral("教师课时、教案份数统计"));
    ASSERT_EQ(t.window.classList()->count(), 3);
    EXPECT_EQ(t.window.classList()->item(2)->text(), QStringLiteral("三班"));
    EXPECT_EQ(t.window.classList()->selectionMode(), QAbstractItemView::MultiSelection);
    // All seven days are offered even in a five-day week; the default range is 星期一 to 星期五.
    EXPECT_EQ(t.window.fromDay()->count(), 7);
    EXPECT_EQ(t.window.fromDay()->currentText(), QStringLiteral("星期一"));
    EXPECT_EQ(t.window.toDay()->currentText(), QStringLiteral("星期五"));
    EXPECT_EQ(t.window.toDay()->itemText(6), QStringLiteral("星期日"));
    EXPECT_EQ(t.window.fromPeriod()->value(), 1);
    // Periods run 1 to 9 because, as the hint says, early study, regular and evening periods are
    // counted in one sequence.
    EXPECT_EQ(t.window.toPeriod()->value(), 9);
    EXPECT_EQ(t.window.toPeriod()->maximum(), 9);
    EXPECT_EQ(t.window.fromPeriod()->minimum(), 1);
    EXPECT_TRUE(t.window.modeButton(LoadMode::Course)->isChecked());
    EXPECT_EQ(t.window.modeButton(LoadMode::LessonPlans)->text(), QStringLiteral("统计教案份数"));
    EXPECT_EQ(t.child<QLabel>("hint")->text(),
              QStringLiteral("注：早晚自习数也包含在内，如：晚上第3节应该是：早自习数+正课节数+3"));
    EXPECT_EQ(t.child<QPushButton>("count")->text(),
              QStringLiteral("统计相应时间内教师任教课时数"));
    EXPECT_EQ(t.window.grid()->rowCount(), 0);

    // Conditions that do not initialise: said, and no window.
    ViewFixture broken({"weekcount_begin", "9|9|9|9|9|", "weekcount_end"});
    // The week lines with 9 on every day do not initialise, so open() says so, one message more,
    // and shows no window.
    const std::size_t said = broken.dialogs.shown().size();
    TeachingLoadWindow::open(broken.session, nullptr);
    EXPECT_EQ(broken.dialogs.shown().size(), said + 1);
}

TEST(TeachingLoadWindow, CountsTheChosenClassesAndRefuses) {
    LoadWindowTest t;
    // Nothing chosen: the message, the grid stays empty.
    t.child<QPushButton>("count")->click();
    // Clicking count with no class selected gives a message and leaves the grid with no rows.
    EXPECT_EQ(t.dialogs.shownTexts().back(), "您好像忘了选择要统计的哪些班级哦 ^_^");
    EXPECT_EQ(t.window.grid()->rowCount(), 0);

    t.choose({0, 1});
    t.child<QPushButton>("count")->click();
    // Row 0 of gridTexts is the header row, so the four rows after it are teacher and subject
    // pairs.
    const auto grid = t.window.gridTexts();
    ASSERT_GE(grid.size(), 5u);
    EXPECT_EQ(grid[0], (Row{"教师姓名", "科目", "早自习课时", "正课课时", "晚自习课时"}));
    EXPECT_EQ(grid[1], (Row{"张三", "语文", "0", "2", "0"}));
    EXPECT_EQ(grid[2], (Row{"李四", "数学", "0", "1", "0"}));
    // 王五's regular periods come out as 1.5 and 0.5, so the grid keeps fractional counts as text.
    EXPECT_EQ(grid[3], (Row{"王五", "音乐", "0", "1.5", "0"}));
    EXPECT_EQ(grid[4], (Row{"王五", "美术", "0", "0.5", "0"}));
    // The window's grid equals a direct countTeachingLoad on the window's own request, so the
    // window only displays that result.
    EXPECT_EQ(grid, countTeachingLoad(t.session.engine(), t.window.request()).table.grid());

    // Monday 3 to Monday 2 is refused and the last result stays.
    t.window.toDay()->setCurrentIndex(0);
    // From Monday 3 to Monday 2 ends before it starts; count() returns false, shows the message
    // and leaves the grid as it was.
    t.window.fromPeriod()->setValue(3);
    t.window.toPeriod()->setValue(2);
    EXPECT_FALSE(t.window.count());
    EXPECT_EQ(t.dialogs.shownTexts().back(), "你设置的截止时间的小于起始时间哦 ^_^");
    EXPECT_EQ(t.window.gridTexts(), grid);
    // Saturday lies beyond a five-day week.
    t.window.toDay()->setCurrentIndex(5);
    // Index 5 is 星期六, beyond the five school days, so count() refuses again.
    EXPECT_FALSE(t.window.count());
    EXPECT_EQ(t.dialogs.shownTexts().back(), "你设置的时间大于了行课的时间 ^_^");

    // The totals on Monday 1 to 3 list every teacher.
    t.window.toDay()->setCurrentIndex(0);
    t.window.fromPeriod()->setValue(1);
    t.window.toPeriod()->setValue(3);
    // Clicking the Totals mode alone does not recount; count() is called after it to fill the
    // grid.
    t.window.modeButton(LoadMode::Totals)->click();
    ASSERT_TRUE(t.window.count());
    // Totals drop the subject column, and 王五 is still listed with zeros for a range in which he
    // has no lessons.
    EXPECT_EQ(t.window.gridTexts(),
              (std::vector<Row>{{"教师姓名", "早自习课时", "正课课时", "晚自习课时"},
                                {"张三", "0", "2", "0"},
                                {"李四", "0", "1", "0"},
                                {"王五", "0", "0", "0"},
                                {"赵六", "0", "1", "0"}}));

    // Choosing a grade mode in a school without grades says so.
    t.window.modeButton(LoadMode::GradeAndCourse)->click();
    // In this school no class has a grade, so choosing a grade mode shows the message as soon as
    // it is clicked.
    EXPECT_EQ(t.dialogs.shownTexts().back(),
              "你还没有在排课条件－》第3步班级特征中设置相应班级为哪些年级哦 ^_^");
}

// All three classes are counted, and then print is clicked to open the editor on the plain table.
TEST(TeachingLoadWindow, PrintOpensTheEditorOnThePlainTable) {
    LoadWindowTest t;
    t.choose({0, 1, 2});
    ASSERT_TRUE(t.window.count());
    QStringList opened;
    QStringList texts;
    // The print click opens a modal dialog whose exec() blocks. The timer fires inside that modal
    // loop, so it can read the dialog and close it.
    QTimer watcher;
    watcher.setInterval(10);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The handler returns early when no modal dialog is active or when the active one is the
        // load window itself.
        if (!dialog || dialog == &t.window) {
            return;
        }
        opened << dialog->windowTitle();
        if (auto* table = dialog->findChild<QTableWidget*>()) {
            for (int r = 0; r < table->rowCount(); ++r) {
                for (int c = 0; c < table->columnCount(); ++c) {
                    if (const QTableWidgetItem* item = table->item(r, c)) {
                        texts << item->text();
                    }
                }
            }
        }
        // Rejecting ends the editor's modal loop, so the click returns and the test goes on.
        dialog->reject();
    });
    watcher.start();
    t.child<QPushButton>("print")->click();
    watcher.stop();
    EXPECT_EQ(opened, QStringList{QStringLiteral("编辑课表")});
    EXPECT_TRUE(texts.contains(QStringLiteral("教师课时统计情况表")));
    EXPECT_TRUE(texts.contains(QStringLiteral("正课课时")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1.5")));
    // The buffer the editor opened is the teaching-load report made from the grid's texts.
    EXPECT_EQ(t.session.reportBuffer(), teachingLoadReport(t.window.gridTexts()));
    EXPECT_EQ(t.session.reportBuffer().kind, reports::ReportKind::Table);
}
