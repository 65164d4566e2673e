// Whatever the machine's language, dates and Qt's own dialogs speak Chinese.
#include "common/ui/chinese_locale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QLocale>

TEST(ChineseLocale, DatesAndQtsOwnTextsAreChineseUnderAnEnglishSystem) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(common::ui::useChineseLocale(*QCoreApplication::instance()));
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().dayName(1), QStringLiteral("星期一"));
    EXPECT_EQ(calendar.locale().monthName(3), QStringLiteral("三月"));
    // The file dialog's and message boxes' own words.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QStringLiteral("打开(&O)"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
}
