/*
 * Tests for TimetableWindow over the fixture's school. WindowTest builds the fixture, a
 * ViewWindowState and a window on both, in that order. start() picks the mode and the name shown.
 * Clicks and double clicks go through the window's own methods, so the tests run without a visible
 * window, except the sizing test, which shows it so that the viewport gets a real width. The tests
 * cover swapping and undoing in a class view, switching to a teacher's view and locking it, the
 * floating teacher timetable, and how column widths and row heights are fitted.
 */
#include "tabwright/views/ui/timetable_window.h"

#include "tabwright/conditions/ui/floating_timetable.h"
#include "tabwright/views/tests/view_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <numeric>

using namespace tabwright::views;
using tabwright::views::fixture::ViewFixture;
using tabwright::views::ui::TimetableWindow;
using tabwright::views::ui::ViewWindowState;

namespace {

struct WindowTest : ViewFixture {
    WindowTest() = default;
    // Lets a test start from edited school lines instead of the default view school.
    explicit WindowTest(const fixture::Lines& lines) : ViewFixture(lines) {}

    ViewWindowState state;
    TimetableWindow window{session, state, nullptr};

    // Returns an empty string when the cell has no item, so the tests can check empty cells
    // without a null check.
    QString cellText(int row, int column) const {
        const QTableWidgetItem* item = window.grid()->item(row, column);
        return item ? item->text() : QString();
    }
    template <typename T> T* child(const char* name) const {
        return window.findChild<T*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST(TimetableWindow, ClassViewSelectSwapAndUndo) {
    WindowTest t;
    // The name is given, so start() opens 一班 directly rather than asking through a menu.
    ASSERT_TRUE(t.window.start(ViewMode::Class, "一班"));
    EXPECT_EQ(t.window.windowTitle(), QStringLiteral("[一班]课程表"));
    // Five day columns plus the 暂存区 holding column make six columns in class mode.
    EXPECT_EQ(t.window.grid()->columnCount(), 6);
    EXPECT_EQ(t.window.grid()->horizontalHeaderItem(5)->text(), QStringLiteral("暂存区"));
    // Grid row 2, column 0 is day 1, period 3.
    EXPECT_EQ(t.cellText(2, 0), QStringLiteral("数学\n李四&赵六"));
    auto* undo = t.child<QPushButton>("undo");
    EXPECT_FALSE(undo->isEnabled());

    t.window.clickCell(2, 0); // 1.3 数学
    // The first click only selects the cell, which refresh() paints blue.
    EXPECT_EQ(t.window.grid()->item(2, 0)->background().color(), QColor(Qt::blue));
    // 1.2 (语文 of 张三) is no place for 数学 while 二班 has 张三 at 1.3: the tooltip says why.
    EXPECT_FALSE(t.window.toolTipAt(0, 0).isEmpty());
    // A second click on an empty cell moves the selected lesson there and adds an undo step.
    t.window.clickCell(3, 1); // 2.4, empty
    EXPECT_EQ(t.cellText(3, 1), QStringLiteral("数学\n李四&赵六"));
    EXPECT_TRUE(t.cellText(2, 0).isEmpty());
    EXPECT_TRUE(undo->isEnabled());
    // The move marks the session modified.
    EXPECT_TRUE(t.session.modified());
    // Undo puts 数学 back at 1.3, empties 2.4 and makes redo available.
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(t.cellText(2, 0), QStringLiteral("数学\n李四&赵六"));
    EXPECT_TRUE(t.cellText(3, 1).isEmpty());
    EXPECT_TRUE(t.child<QPushButton>("redo")->isEnabled());
}

TEST(TimetableWindow, DoubleClickIntoTheTeacherViewAndLock) {
    WindowTest t;
    ASSERT_TRUE(t.window.start(ViewMode::Class, "一班"));
    // Double-clicking a lesson with two teachers opens the first teacher named in the cell, 李四.
    t.window.doubleClickCell(2, 0);
    EXPECT_EQ(t.window.windowTitle(), QStringLiteral("[李四]任课表"));
    // The teacher view has no holding column. Class-only buttons are hidden; isVisibleTo is used
    // because the window itself is never shown.
    EXPECT_EQ(t.window.grid()->columnCount(), 5);
    EXPECT_FALSE(t.child<QPushButton>("undo")->isVisibleTo(&t.window));
    auto* lock = t.child<QCheckBox>("lock");
    EXPECT_EQ(lock->text(), QStringLiteral("锁定该教师课表"));
    EXPECT_FALSE(lock->isChecked());
    // The modified flag is cleared first, so setting it again shows that locking changed the
    // session.
    t.session.setModified(false);
    lock->click();
    // 李四 is entry 1 of the engine's teacher table, and the lock is stored there.
    EXPECT_TRUE(t.session.engine().teachertable[1].locked);
    EXPECT_TRUE(t.session.modified());
    EXPECT_TRUE(t.window.statusLabel()->text().startsWith(QStringLiteral("李四　教师未排课程:")));
    // Clicks in teacher mode change nothing.
    t.window.clickCell(2, 0);
    // clickCell() returns at once outside class mode, so nothing gets selected.
    EXPECT_FALSE(t.window.view().adjustment().selection());
}

// 张三 is put into both classes at the same slot, and his floating timetable joins the two classes
// with "&&".
TEST(TimetableWindow, TheFloatingTimetableJoinsClashesWithTwoAmpersands) {
    WindowTest t;
    auto& e = t.session.engine();
    e.putLine(0, 0, {4, 5}); // 张三 in 一班 and 二班 on Thursday 5
    e.putLine(1, 0, {4, 5});
    ASSERT_TRUE(t.window.start(ViewMode::Class, "一班"));
    // Ticking showTeacher stores the setting and creates the floating window.
    t.child<QCheckBox>("showTeacher")->click();
    ASSERT_NE(t.window.floating(), nullptr);
    t.window.clickCell(0, 0); // an empty early cell: no teacher
    EXPECT_EQ(t.window.floating()->windowTitle(), QStringLiteral("当前课程无任课教师"));
    t.window.clickCell(0, 0); // deselect
    t.window.clickCell(1, 0); // 语文 of 张三
    EXPECT_EQ(t.window.floating()->windowTitle(), QStringLiteral("张三 任课表"));
    // The floating grid is zero-based, so (4, 3) is period 5 on Thursday.
    const QTableWidgetItem* item = t.window.floating()->grid()->item(4, 3);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("一班&&二班"));
    t.window.floating()->activate(4, 5); // a double click there shows the first class
    EXPECT_EQ(t.window.windowTitle(), QStringLiteral("[一班]课程表"));
    // Popup item 1 on 张三's lesson opens his view; refresh() outside class mode closes the floating
    // window.
    t.window.choosePopup(1, 0, 1); // the teacher's view: the floating window goes
    EXPECT_EQ(t.window.floating(), nullptr);
}

// Widths are checked first from the texts alone, then after showing at 1200 px, then with the
// sizes set through the popup.
TEST(TimetableWindow, ColumnsFitTheirTextsAndShareTheSpareWidthUnlessTheSizeIsSet) {
    // 张三 with a name far wider than a column of a few characters.
    const std::string longName = "欧阳明远（初二年级组长兼2班班主任）";
    fixture::Lines lines = fixture::viewSchool();
    for (std::string& line : lines) {
        // Every occurrence of 张三 on each line is replaced, so he keeps his lessons under the long
        // name.
        for (std::size_t at; (at = line.find("张三")) != std::string::npos;) {
            line.replace(at, std::string("张三").size(), longName);
        }
    }
    WindowTest t(lines);
    ASSERT_TRUE(t.window.start(ViewMode::Class, "一班"));
    QTableWidget* grid = t.window.grid();
    const QString name = QString::fromStdString(longName);
    ASSERT_EQ(t.cellText(1, 0), QStringLiteral("语文\n") + name);
    const QFontMetrics metrics(grid->font());
    // Even before the window is shown, the first column is at least as wide as the long name.
    EXPECT_GE(grid->columnWidth(0), metrics.horizontalAdvance(name));

    // Shown wider than the texts need: the columns fill the grid, none narrower than its text.
    t.window.resize(1200, 700);
    // Showing the window and processing events delivers the viewport's Show and Resize events,
    // which call fitCells().
    t.window.show();
    QApplication::processEvents();
    const QAbstractItemView& cells = *grid;
    std::vector<int> widths;
    for (int c = 0; c < grid->columnCount(); ++c) {
        widths.push_back(grid->columnWidth(c));
    }
    // The spare width is spread over the columns, so together they fill the viewport exactly.
    EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0), grid->viewport()->width());
    EXPECT_GE(widths[0], metrics.horizontalAdvance(name));
    for (int c = 0; c < grid->columnCount(); ++c) {
        // Each column gets some of the positive spare width, so it ends up wider than its text's
        // hint.
        EXPECT_GT(widths[static_cast<std::size_t>(c)], cells.sizeHintForColumn(c)) << c;
    }

    // The popup's width applies to every column; the rows then grow to the wrapped text.
    t.state.columnWidth = 50;
    // A fixed column width overrides both the text hints and the spare-width share.
    t.window.refresh();
    for (int c = 0; c < grid->columnCount(); ++c) {
        EXPECT_EQ(grid->columnWidth(c), 50);
    }
    // At 50 px the texts wrap, and the row grows to at least four lines.
    EXPECT_GE(grid->rowHeight(1), 4 * metrics.lineSpacing());
    t.state.rowHeight = 30;
    t.window.refresh();
    // A fixed row height replaces the height of the wrapped text.
    EXPECT_EQ(grid->rowHeight(1), 30);
    t.window.hide();
}
