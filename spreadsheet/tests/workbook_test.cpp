#include "spreadsheet/workbook.h"
#include "spreadsheet/xlsx_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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

// With an office suite on the machine, its CSV of our .xlsx says what we wrote. Skipped without
// `soffice` (it is optional and not installed by the scripts).
TEST(Workbook, AnOfficeSuiteReadsWhatWeWrite) {
    if (std::system("command -v soffice > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "soffice is not installed";
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "tw_spreadsheet_soffice";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Workbook book;
    Sheet& sheet = book.addSheet("成绩");
    sheet.setText(0, 0, "姓名");
    sheet.setText(0, 1, "学号", {.text = true});
    sheet.setText(1, 0, "张三");
    sheet.setText(1, 1, "007", {.text = true});
    sheet.setNumber(1, 2, 1.5);
    ASSERT_TRUE(writeXlsx(book, folder / "out.xlsx").ok);
    const std::string command =
        "cd '" + folder.string() +
        "' && soffice --headless --convert-to "
        "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' out.xlsx "
        "> /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream csv(folder / "out.csv");
    const std::string text((std::istreambuf_iterator<char>(csv)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("姓名,学号"), std::string::npos) << text;
    EXPECT_NE(text.find("张三,007,1.5"), std::string::npos) << text;
    std::filesystem::remove_all(folder);
}
