/*
 * Tests the in-memory workbook. It checks the shortest decimal text of numbers and the 1900-system
 * date text of serials. It checks sheets holding text, number and boolean cells, and the
 * row-by-row order in which cells are walked however they were set. When an office suite is
 * installed, it checks that a written .xlsx converts to the expected CSV.
 */
#include "common/testing/temp_folder.h"
#include "spreadsheet/workbook.h"
#include "spreadsheet/xlsx_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

using namespace spreadsheet;

// The text is the shortest decimal that reads back as the same double, never in exponent form. For
// example, 1e-7 is written out in full, -0.0 gives "0", and 0.30000000000000004 keeps every digit
// because 0.3 is a different double.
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
    // With the text flag, "007" stays as written rather than being taken as the number 7.
    sheet.setText(0, 0, "007", {.text = true});
    sheet.setNumber(1, 2, 95.5);
    sheet.setBoolean(2, 0, true);
    // A negative row is ignored: the row count below stays 3.
    sheet.setText(-1, 0, "ignored");
    EXPECT_EQ(sheet.text(0, 0), "007");
    EXPECT_EQ(sheet.text(1, 2), "95.5");
    EXPECT_EQ(sheet.text(2, 0), "TRUE");
    EXPECT_EQ(sheet.text(5, 5), "");
    // Counts are the highest index used plus one: rows 0 to 2, and columns 0 to 2 from cell (1,
    // 2).
    EXPECT_EQ(sheet.rowCount(), 3);
    EXPECT_EQ(sheet.columnCount(), 3);
    EXPECT_EQ(book.sheet("成绩"), &book.sheets().front());
    // The book has one sheet at index 0, so index 1 finds nothing.
    EXPECT_EQ(book.sheet(1), nullptr);
}

// Cells are walked row by row, left to right, whatever order they were set in; setting a cell
// again replaces it.
TEST(Workbook, CellsInAnyOrderAreWalkedInReadingOrder) {
    // walk lists cells in the order cells() yields them, so comparing two walks compares order as
    // well as content.
    const auto walk = [](const Sheet& sheet) {
        std::vector<std::tuple<int, int, std::string>> seen;
        for (const auto& [row, column, cell] : sheet.cells()) {
            seen.emplace_back(row, column, cell.text);
        }
        return seen;
    };
    Sheet byRows("按行"), byColumns("按列"), backwards("倒序");
    const auto name = [](int row, int column) {
        return std::to_string(row) + "," + std::to_string(column);
    };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            byRows.setText(row, column, name(row, column));
            // backwards sets cells from (3, 2) down to (0, 0), the reverse of byRows.
            backwards.setText(3 - row, 2 - column, name(3 - row, 2 - column));
        }
    }
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) {
            // Cell (3, 0) is first set to "wrong" and overwritten just after the loops. A count of
            // 12 then shows the cell was replaced, not added.
            byColumns.setText(row, column, row == 3 && column == 0 ? "wrong" : name(row, column));
        }
    }
    byColumns.setText(3, 0, "3,0");
    EXPECT_EQ(byColumns.cells().size(), 12u);
    EXPECT_EQ(walk(byColumns), walk(byRows));
    EXPECT_EQ(walk(backwards), walk(byRows));
    EXPECT_TRUE(byColumns.cells() == byRows.cells());
    // With three columns, the walk's fifth cell (index 4) is row 1, column 1.
    EXPECT_EQ(std::get<2>(walk(byRows)[4]), "1,1");

    Sheet sparse("稀疏");
    sparse.setNumber(1000, 7, 1);
    sparse.setNumber(2, 9, 2);
    sparse.setNumber(1000, 3, 3);
    EXPECT_EQ(sparse.text(1000, 3), "3");
    EXPECT_EQ(sparse.cell(1000, 4), nullptr);
    EXPECT_EQ(sparse.cell(999, 7), nullptr);
    // The column range is inclusive. Row 1000 holds columns 3 and 7, both inside 0 to 7, while
    // from 4 to 7 only column 7 remains.
    ASSERT_EQ(sparse.cellsInRow(1000, 0, 7).size(), 2u);
    EXPECT_EQ(sparse.cellsInRow(1000, 4, 7).front().column, 7);
    EXPECT_TRUE(sparse.cellsInRow(3, 0, 100).empty());
    EXPECT_FALSE(sparse.cells() == byRows.cells());
}

// With an office suite on the machine, its CSV of our .xlsx says what we wrote. Skipped without
// `soffice` (it is optional and not installed by the scripts).
TEST(Workbook, AnOfficeSuiteReadsWhatWeWrite) {
    // `command -v` exits non-zero when soffice is not on the path, and the test is then skipped
    // rather than failed.
    if (std::system("command -v soffice > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "soffice is not installed";
    }
    const std::filesystem::path folder =
        common::testing::uniqueTempFolder("tw_spreadsheet_soffice");
    // Clearing the folder first stops an out.csv left by an earlier run from passing the
    // comparison.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Workbook book;
    Sheet& sheet = book.addSheet("成绩");
    sheet.setText(0, 0, "姓名");
    sheet.setText(0, 1, "学号", {.text = true});
    sheet.setText(0, 2, "成绩");
    sheet.setText(1, 0, "张三");
    sheet.setText(1, 1, "007", {.text = true});
    sheet.setNumber(1, 2, 1.5);
    // Both texts must come back unchanged: "=1+2" not computed as a formula, and "编号_x0041_" not
    // read as an escaped character.
    sheet.setText(2, 0, "=1+2");
    sheet.setText(2, 1, "编号_x0041_");
    sheet.setNumber(2, 2, 95.5, {.bold = true});
    sheet.setText(3, 0, "初一（1）班", {.bold = true});
    // The merge spans row 3, columns 0 to 2, so that CSV row is the text followed by two empty
    // fields.
    sheet.merge(3, 0, 3, 2);
    sheet.setText(4, 1, "甲\n乙", {.wrap = true});
    sheet.setBoolean(4, 2, false);
    // The conversion reads only the first sheet, so this sheet's text must not appear in the CSV.
    book.addSheet("第二页").setText(0, 0, "不在第一页");
    ASSERT_TRUE(writeXlsx(book, folder / "out.xlsx").ok);
    // Comma-separated, UTF-8, values as stored; the first sheet only.
    const std::string command =
        "cd '" + folder.string() +
        "' && soffice --headless --convert-to "
        "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false' out.xlsx "
        "> /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream csv(folder / "out.csv");
    const std::string text((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    // The cell holding a line break is quoted, with the break inside the quotes. Row 4 begins with
    // an empty field because column 0 was never set.
    EXPECT_EQ(text, "姓名,学号,成绩\n"
                    "张三,007,1.5\n"
                    "=1+2,编号_x0041_,95.5\n"
                    "初一（1）班,,\n"
                    ",\"甲\n乙\",FALSE\n");
    std::filesystem::remove_all(folder);
}
