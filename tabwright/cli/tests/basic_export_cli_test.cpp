/*
 * Runs `export-basic` through runCli against a two-class school written as .tz bytes into a fresh
 * per-test folder, then reads the produced workbook back. The tests check the cells of the chosen
 * classes, argument and class refusals that create no file, the column-limit warning on stderr,
 * and a write into a missing folder. The fixture writes the school, prefixes the subcommand and
 * captures both output streams.
 */
#include "tabwright/cli/cli.h"

#include "common/codepage.h"
#include "spreadsheet/workbook.h"
#include "tabwright/document/tz_codec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using tabwright::cli::runCli;

namespace {

using Lines = std::vector<std::string>;

// Builds a class plan line from course, teacher and weekly count. The remaining fields are fixed
// and shared by every plan in these tests.
std::string plan(const std::string& course, const std::string& teacher, const std::string& weekly) {
    return course + "|" + teacher + "|" + weekly +
           "||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||";
}

// The first class's plan lines come from the caller. The second class always teaches 语文 with 李四 at
// 6 periods and 英语 with 王五 at 2.5.
Lines school(const Lines& firstPlan) {
    Lines lines = {"condition_begin",      "weekcount_begin", "5|0|4|3|0|",
                   "weekcount_end",        "classname_begin", "初一1班|正常|7 年级|",
                   "初一2班|正常|7 年级|", "classname_end",   "classplan@初一1班_begin"};
    lines.insert(lines.end(), firstPlan.begin(), firstPlan.end());
    lines.insert(lines.end(),
                 {"classplan@初一1班_end", "classplan@初一2班_begin", plan("语文", "李四", "6节"),
                  plan("英语", "王五", "2.5节"), "classplan@初一2班_end", "condition_end"});
    return lines;
}

class BasicExportCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test name, so parallel test processes and
        // different tests never share it. Any stale copy is removed first.
        m_folder = fs::temp_directory_path() /
                   ("tw_basic_export_cli_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path writeSchool(const Lines& lines) {
        std::string bytes;
        for (const std::string& line : lines) {
            // Each line is converted to GB18030, encoded for a .tz line and ended with CRLF,
            // giving the file's byte form.
            bytes += tabwright::document::encodeLine(common::utf8ToGb18030(line).text) + "\r\n";
        }
        const fs::path path = m_folder / "school.tz";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Both streams are cleared first, so each assertion sees only this call's output.
    int run(std::vector<std::string> args) {
        m_out.str({});
        m_err.str({});
        args.insert(args.begin(), "export-basic");
        return runCli(args, m_out, m_err);
    }

    fs::path m_folder;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

} // namespace

// The classes are given as "初一2班, 初一1班", with a space after the comma and out of file order. Cells
// with first index 2 carry 初一2班's teachers and counts, and index 3 carries 初一1班's, so the listed
// order wins. 初一1班 has no 英语 plan, hence the empty cells at (3, 3) and (3, 5), while 2.5 stays a
// decimal.
TEST_F(BasicExportCliTest, WritesTheChosenClassesInOrder) {
    const fs::path tz = writeSchool(school({plan("语文", "张三", "5节")}));
    const fs::path out = m_folder / "基本数据.xlsx";
    ASSERT_EQ(run({tz.string(), "--classes", "初一2班, 初一1班", "-o", out.string()}), 0)
        << m_err.str();
    EXPECT_EQ(m_err.str(), "");
    const spreadsheet::ReadResult read = spreadsheet::readWorkbook(out.string());
    ASSERT_TRUE(read.workbook) << read.error;
    const spreadsheet::Sheet& sheet = read.workbook->sheets().front();
    const std::vector<std::pair<std::pair<int, int>, std::string>> cells = {
        {{0, 0}, "B3"},      {{1, 0}, "B4"},   {{3, 0}, "D2"},   {{2, 1}, "初一2班"},
        {{3, 1}, "初一1班"}, {{1, 2}, "语文"}, {{1, 3}, "英语"}, {{2, 2}, "李四"},
        {{2, 3}, "王五"},    {{3, 2}, "张三"}, {{3, 3}, ""},     {{2, 4}, "6"},
        {{2, 5}, "2.5"},     {{3, 4}, "5"},    {{3, 5}, ""}};
    for (const auto& [position, text] : cells) {
        EXPECT_EQ(sheet.text(position.first, position.second), text)
            << position.first << "," << position.second;
    }
}

// Bad usage and unknown classes: exit 2, nothing written.
TEST_F(BasicExportCliTest, RefusalsWriteNothing) {
    const fs::path tz = writeSchool(school({plan("语文", "张三", "5节")}));
    const std::string out = (m_folder / "out.xlsx").string();
    // The cases cover: several unknown classes named together as 三班、四班; a non-.xlsx output; a
    // missing list; a list of only blanks and commas; a missing -o; a missing input file.
    const std::vector<std::pair<Lines, std::string>> cases = {
        {{tz.string(), "--classes", "初一1班,三班,四班", "-o", out}, "三班、四班"},
        {{tz.string(), "--classes", "初一1班", "-o", (m_folder / "out.xls").string()}, ".xlsx"},
        {{tz.string(), "-o", out}, "--classes"},
        {{tz.string(), "--classes", " , ", "-o", out}, "--classes"},
        {{tz.string(), "--classes", "初一1班"}, "-o"},
        {{(m_folder / "没有.tz").string(), "--classes", "初一1班", "-o", out}, "没有.tz"},
    };
    for (const auto& [args, named] : cases) {
        EXPECT_EQ(run(args), 2) << named;
        EXPECT_NE(m_err.str().find(named), std::string::npos) << m_err.str();
    }
    // After all the cases neither output path exists, so no refusal left a partial file behind.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(m_folder / "out.xls"));
}

// The column-limit message goes to stderr once per dropped line and the export goes on; a file
// that cannot be written exits 1 naming it.
TEST_F(BasicExportCliTest, LimitMessagesAndWriteFailure) {
    // The first class gets 254 extra courses, so together with 语文 and 英语 from the second class the
    // export passes the column limit. It still exits 0, after printing the warning twice.
    Lines plans;
    for (int k = 1; k <= 254; ++k) {
        plans.push_back(plan("课" + std::to_string(k), "师", "1节"));
    }
    const fs::path tz = writeSchool(school(plans));
    const fs::path out = m_folder / "wide.xlsx";
    ASSERT_EQ(run({tz.string(), "--classes", "初一1班", "-o", out.string()}), 0) << m_err.str();
    EXPECT_EQ(m_err.str(), "课程数量大于了Excel 工作表的最大列数：256，将丢失一部分任课计划！\n"
                           "课程数量大于了Excel 工作表的最大列数：256，将丢失一部分任课计划！\n");
    const spreadsheet::ReadResult read = spreadsheet::readWorkbook(out.string());
    ASSERT_TRUE(read.workbook) << read.error;
    // The header cell at (3, 0) reflects the wider sheet; its text differs from the "D2" of the
    // small school.
    EXPECT_EQ(read.workbook->sheets().front().text(3, 0), "IT2");

    // The parent folder does not exist, so writing fails with exit 1, the message names the path
    // and no file appears.
    const fs::path missing = m_folder / "没有的文件夹" / "out.xlsx";
    EXPECT_EQ(run({tz.string(), "--classes", "初一2班", "-o", missing.string()}), 1);
    EXPECT_NE(m_err.str().find(missing.string()), std::string::npos) << m_err.str();
    EXPECT_FALSE(fs::exists(missing));
}
