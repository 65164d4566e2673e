#include "tabwright/views/ui/check_window.h"

#include "tabwright/views/tests/view_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tabwright::views;
using tabwright::views::fixture::ViewFixture;
using tabwright::views::ui::CheckWindow;
using tabwright::views::ui::TimetableWindow;
using tabwright::views::ui::ViewWindowState;

// A check run from the window: the list, the texts per row, the popup's caption and the view it
// opens, which shows that teacher.
TEST(CheckWindow, RunACheckAndOpenAViewFromTheResult) {
    ViewFixture f;
    ViewWindowState state;
    CheckWindow window(f.session, state, nullptr);
    std::vector<std::pair<ViewMode, std::string>> opened;
    window.setViewOpener([&](ViewMode mode, const std::string& name) {
        opened.emplace_back(mode, name);
        return true;
    });
    // The fixture's week has early study, afternoon and evening periods.
    EXPECT_TRUE(window.itemButton(CheckItem::EarlyPeriod)->isEnabled());

    // 张三 (语文 at Monday 2 and 3) and 赵六 (英语 on Tuesday in both classes) teach two morning
    // lessons each.
    QTest::mouseClick(window.itemButton(CheckItem::MorningLoad), Qt::LeftButton);
    window.field(CheckItem::MorningLoad)->setText(QStringLiteral("2"));
    window.startCheck();
    ASSERT_EQ(window.objects()->count(), 3);
    EXPECT_EQ(window.objects()->item(0)->text(), QStringLiteral("整体情况"));
    EXPECT_EQ(window.objects()->item(1)->text(), QStringLiteral("张三"));
    EXPECT_EQ(window.objects()->item(2)->text(), QStringLiteral("赵六"));
    EXPECT_EQ(window.results()->toPlainText(),
              QStringLiteral("<张三>教师上午任课数：\n该教师在上午安排了 2 节课程\n"
                             "<赵六>教师上午任课数：\n该教师在上午安排了 2 节课程\n"));
    EXPECT_EQ(window.popupMenu()->actions().front()->text(),
              QStringLiteral("查看<张三>教师课程表"));
    window.openSelected(); // "整体情况" selected: the first object
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), std::make_pair(ViewMode::Teacher, std::string("张三")));
    window.objects()->setCurrentRow(2);
    EXPECT_EQ(window.results()->toPlainText(),
              QStringLiteral("<赵六>教师上午任课数：\n该教师在上午安排了 2 节课程\n"));
    EXPECT_EQ(window.popupMenu()->actions().front()->text(),
              QStringLiteral("查看<赵六>教师课程表"));
    window.openSelected();
    EXPECT_EQ(opened.back(), std::make_pair(ViewMode::Teacher, std::string("赵六")));
    TimetableWindow view(f.session, state, nullptr);
    EXPECT_TRUE(view.start(opened.back().first, opened.back().second));

    // Choosing another item empties the results; a period beyond the morning runs nothing.
    QTest::mouseClick(window.itemButton(CheckItem::MorningPeriod), Qt::LeftButton);
    EXPECT_EQ(window.objects()->count(), 0);
    EXPECT_TRUE(window.results()->toPlainText().isEmpty());
    window.field(CheckItem::MorningPeriod)->clear();
    QTest::keyClicks(window.field(CheckItem::MorningPeriod), QStringLiteral("x5"));
    EXPECT_EQ(window.field(CheckItem::MorningPeriod)->text(), QStringLiteral("5"));
    QTest::keyClick(window.field(CheckItem::MorningPeriod), Qt::Key_Return);
    EXPECT_EQ(f.dialogs.shownTexts().back(), "输入错误！上午仅有 4 节课！");
    EXPECT_EQ(window.objects()->count(), 0);

    // Nothing found: only "整体情况", and "查看" has nothing to open.
    QTest::mouseClick(window.itemButton(CheckItem::VenueAvoid), Qt::LeftButton);
    window.startCheck();
    EXPECT_EQ(window.objects()->count(), 1);
    EXPECT_EQ(window.results()->toPlainText(),
              QStringLiteral("所有场地在其相应 尽量不排 的位置均无课程！\n"));
    EXPECT_FALSE(window.popupMenu()->actions().front()->isEnabled());
    window.openSelected();
    EXPECT_EQ(opened.size(), 2u);
}
