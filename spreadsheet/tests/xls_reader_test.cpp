#include "spreadsheet/xls_reader.h"

#include "spreadsheet/workbook.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace spreadsheet;
namespace fs = std::filesystem;

// The fixtures are written by tests/data/xls_make_fixtures.py.

namespace {

std::string fixture(const char* name) { return std::string(TW_TEST_DATA_DIR) + "/" + name; }

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class XlsReader : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = fs::temp_directory_path() /
                   ("tw_xls_reader_test_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path m_folder;
};

} // namespace

TEST_F(XlsReader, ReadsCellsOfEveryKindAndTheSheetShown) {
    // Through readWorkbook, which picks the reader by the content.
    const ReadResult read = readWorkbook(fixture("xls_scores.xls"));
    ASSERT_TRUE(read.workbook) << read.error;
    const Workbook& book = *read.workbook;
    ASSERT_EQ(book.sheets().size(), 2u);
    EXPECT_EQ(book.activeSheet(), 1u);
    const Sheet& scores = book.sheets()[0];
    EXPECT_EQ(scores.name(), "成绩表");
    EXPECT_EQ(book.sheets()[1].name(), "Sheet2");
    const struct {
        int row, column;
        const char* text;
        CellKind kind;
    } cells[] = {
        {0, 0, "班级", CellKind::Text},           // shared string
        {1, 0, "一（1）班", CellKind::Text},      //
        {1, 2, "95.5", CellKind::Number},         // a double
        {2, 0, "二（3）班", CellKind::Text},      // a string in the cell record
        {2, 1, "Li Si", CellKind::Text},          // 8-bit characters
        {2, 2, "88", CellKind::Number},           // an integer
        {3, 0, "007", CellKind::Text},            //
        {3, 1, "第一行\n第二行", CellKind::Text}, //
        {3, 2, "95.5", CellKind::Number},         // hundredths
        {5, 0, "2023-03-15", CellKind::Text},     // date format
        {5, 1, "2023-03-15 12:00:00", CellKind::Text},
        {5, 2, "18:00:00", CellKind::Text},
        {5, 4, "TRUE", CellKind::Boolean},
        {5, 5, "-7", CellKind::Number},
        {5, 6, "#DIV/0!", CellKind::Text}, // what the cell shows
        {5, 7, "FALSE", CellKind::Boolean},
    };
    for (const auto& c : cells) {
        const Cell* cell = scores.cell(c.row, c.column);
        ASSERT_NE(cell, nullptr) << c.row << "," << c.column;
        EXPECT_EQ(scores.text(c.row, c.column), c.text) << c.row << "," << c.column;
        EXPECT_EQ(cell->kind, c.kind) << c.row << "," << c.column;
    }
    // The formula =1+2 gives its cached value, from its own record; the empty row stays empty.
    EXPECT_EQ(scores.text(5, 3), "3");
    EXPECT_EQ(scores.cell(4, 0), nullptr);
    EXPECT_EQ(scores.rowCount(), 6);
    EXPECT_EQ(scores.columnCount(), 8);
    EXPECT_EQ(book.sheets()[1].text(0, 0), "第二页");
    EXPECT_EQ(book.sheets()[1].text(2, 3), "1.5");
}

// The same workbook saved by an office suite as .xlsx and as .xls (make_office_fixtures.py) reads
// the same: shared strings, a text that looks like a formula, numbers as stored, cached formula
// results of every kind, a date, the sheet shown.
TEST_F(XlsReader, AnOfficeSuitesFilesReadAlikeInBothFormats) {
    for (const char* name : {"office_made.xlsx", "office_made.xls"}) {
        const ReadResult read = readWorkbook(fixture(name));
        ASSERT_TRUE(read.workbook) << read.error;
        const Workbook& book = *read.workbook;
        ASSERT_EQ(book.sheets().size(), 2u) << name;
        EXPECT_EQ(book.activeSheet(), 1u) << name;
        const Sheet& scores = book.sheets()[0];
        EXPECT_EQ(scores.name(), "成绩表") << name;
        const struct {
            int row, column;
            const char* text;
        } cells[] = {
            {0, 0, "初一年级 期中成绩"},
            {1, 4, "日期"},
            {2, 0, "007"},
            {2, 1, "张三\n（走读）"},
            {2, 2, "95.5"}, // shown as 96
            {2, 3, "96.5"}, // =C3+1
            {2, 4, "2024-09-01"},
            {3, 1, "=1+2"},
            {3, 3, "良"},   // =IF(C4>90,"优","良")
            {3, 4, "TRUE"}, // a boolean, which the suite writes as a formula in .xls
        };
        for (const auto& c : cells) {
            EXPECT_EQ(scores.text(c.row, c.column), c.text)
                << name << " " << c.row << "," << c.column;
        }
        EXPECT_EQ(scores.cell(2, 0)->kind, CellKind::Text) << name;
        EXPECT_EQ(scores.cell(2, 3)->kind, CellKind::Number) << name;
        EXPECT_EQ(scores.cell(3, 4)->kind, CellKind::Boolean) << name;
        EXPECT_EQ(scores.cells().size(), 16u) << name;
        EXPECT_EQ(book.sheets()[1].text(0, 0), "张三") << name;
        EXPECT_EQ(book.sheets()[1].text(1, 1), "1.25") << name;
    }
}

TEST_F(XlsReader, SharedStringsCarriedOnOverSeveralRecords) {
    // 3,000 names: the string table runs over six records, strings cut across them.
    const ReadResult read = readXls(fixture("xls_many_strings.xls"));
    ASSERT_TRUE(read.workbook) << read.error;
    const Sheet& sheet = read.workbook->sheets().at(0);
    ASSERT_EQ(sheet.rowCount(), 3000);
    for (int row = 0; row < 3000; ++row) {
        char expected[32];
        std::snprintf(expected, sizeof expected, row % 3 ? "学生%04d号" : "student %04d", row);
        ASSERT_EQ(sheet.text(row, 0), expected) << row;
    }
}

TEST_F(XlsReader, ASheetWithoutCells) {
    const ReadResult read = readXls(fixture("xls_empty_sheet.xls"));
    ASSERT_TRUE(read.workbook) << read.error;
    ASSERT_EQ(read.workbook->sheets().size(), 1u);
    EXPECT_EQ(read.workbook->sheets()[0].name(), "空表");
    EXPECT_TRUE(read.workbook->sheets()[0].cells().empty());
}

TEST_F(XlsReader, RefusesWithAMessageNamingTheFile) {
    const std::string scores = bytesOf(fixture("xls_scores.xls"));
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {fixture("xls_encrypted.xls"), "密码"},
        {fixture("xls_huge.xls"), "太大"}, // 65,536 × 256 declared for one cell
        // What the reading library would read past its buffers or lose memory over:
        {fixture("xls_bad_string.xls"), "损坏"},    // a text longer than its record
        {fixture("xls_bad_twice.xls"), "损坏"},     // two cells at one place
        {fixture("xls_bad_outside.xls"), "损坏"},   // a cell outside the declared grid
        {fixture("xls_bad_one_place.xls"), "损坏"}, // two sheets at one place
        {fixture("xls_bad_directory.xls"), "损坏"}, // a stream name longer than its room
        {write("截断.xls", scores.substr(0, 3000)), "损坏"},
        {write("空.xls", ""), "损坏"},
        {write("头.xls", scores.substr(0, 512)), "损坏"},
        {write("文本.xls", "班级,姓名\n一班,张三\n"), "损坏"},
        {write("压缩包.xls", "PK\x03\x04" + std::string(600, '\0')), "损坏"},
        {(m_folder / "没有.xls").string(), "无法读取"},
        {m_folder.string(), "无法读取"},
    };
    for (const auto& c : cases) {
        const ReadResult read = readXls(c.path);
        EXPECT_FALSE(read.workbook) << c.path;
        EXPECT_EQ(read.error.rfind(c.path + "：", 0), 0u) << read.error;
        EXPECT_NE(read.error.find(c.says), std::string::npos) << read.error;
    }
}

TEST_F(XlsReader, DamagedCopiesGiveAWorkbookOrAMessage) {
    // Every sector cut off in turn, and bytes overwritten across the header, the records and the
    // sector tables: never a crash, and a refusal always names the file.
    const std::string scores = bytesOf(fixture("xls_scores.xls"));
    for (std::size_t at = 0; at < scores.size(); at += 97) {
        for (const bool cut : {true, false}) {
            std::string damaged = scores;
            if (cut) {
                damaged.resize(at);
            } else {
                for (std::size_t i = at; i < std::min(at + 8, damaged.size()); ++i) {
                    damaged[i] = static_cast<char>(0xFF - i);
                }
            }
            const std::string path = write("damaged.xls", damaged);
            const ReadResult read = readXls(path);
            if (!read.workbook) {
                EXPECT_EQ(read.error.rfind(path + "：", 0), 0u) << at << ": " << read.error;
            }
        }
    }
}
