#include "spreadsheet/workbook.h"

#include <gtest/gtest.h>

using namespace spreadsheet;

TEST(Workbook, NumbersInTheirShortestDecimalForm) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{5, "5"},
                 {1.5, "1.5"},
                 {0.1, "0.1"},
                 {-2.25, "-2.25"},
                 {1e-7, "0.0000001"},
                 {1.5e20, "150000000000000000000"},
                 {95.5, "95.5"},
                 {-0.0, "0"},
                 {25535, "25535"},
                 {0.30000000000000004, "0.30000000000000004"}};
    for (const auto& c : cases) {
        EXPECT_EQ(numberText(c.value), c.text) << c.value;
    }
}

TEST(Workbook, DateSerialsOfThe1900System) {
    const struct {
        double serial;
        std::string text;
    } cases[] = {{1, "1900-01-01"},
                 {59, "1900-02-28"},
                 {61, "1900-03-01"},
                 {45000, "2023-03-15"},
                 {46000.75, "2025-12-09"},
                 {2958465, "9999-12-31"},
                 {0.5, "0.5"},
                 {1e300, "1" + std::string(300, '0')}};
    for (const auto& c : cases) {
        EXPECT_EQ(dateText(c.serial), c.text) << c.serial;
    }
}

TEST(Workbook, SheetsCellsAndTheirTexts) {
    Workbook book;
    Sheet& sheet = book.addSheet("成绩");
    sheet.setText(0, 0, "007", {.text = true});
    sheet.setNumber(1, 2, 95.5);
    sheet.setBoolean(2, 0, true);
    sheet.setText(-1, 0, "ignored");
    EXPECT_EQ(sheet.text(0, 0), "007");
    EXPECT_EQ(sheet.text(1, 2), "95.5");
    EXPECT_EQ(sheet.text(2, 0), "TRUE");
    EXPECT_EQ(sheet.text(5, 5), "");
    EXPECT_EQ(sheet.rowCount(), 3);
    EXPECT_EQ(sheet.columnCount(), 3);
    EXPECT_EQ(book.sheet("成绩"), &book.sheets().front());
    EXPECT_EQ(book.sheet(1), nullptr);
}
