/*
 * Tests drive the import-conditions command through runCli and read the written file back to check
 * its sections. For each test, the fixture makes an empty temp folder and writes a school file
 * into it that holds a week count, a password and one class. The run helper puts the command name
 * and the school path before the given arguments and captures stdout and stderr. The first test
 * imports a text table, then feeds its output back in as the school for a workbook venue import.
 * The second test checks that each refusal exits with its expected code, gives its reason on
 * stderr and leaves no output file.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/cli/cli.h"

#include "spreadsheet/xlsx_writer.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/reports/condition_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using tabwright::cli::runCli;
using namespace tabwright;
using Lines = std::vector<std::string>;

namespace {

// Only 初一1班 is listed here, so the table's 初一2班 must be added by the import, as the classname
// check below expects.
const Lines kSchool = {
    "weekcount_begin", "5|0|4|3|0|",      "weekcount_end",        "password_begin", "abc",
    "password_end",    "classname_begin", "初一1班|正常|1 年级|", "classname_end"};

// The header row starts with an empty cell. Traced through the expected plans, 张三's 5 and 1 become
// "5 节" and "1 节", and 李四's empty last cell becomes "0 节".
const std::string kTable = "\t语文\ts+语文\tz+语文\n初一1班\t张三\t5\t1\n初一2班\t李四\t5\t\n";

class ConditionImportCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = common::testing::uniqueTempFolder("tw_condition_import_cli");
        // Leftovers from an earlier run are cleared, so fs::exists(m_out) in the refusal test
        // cannot see a stale file.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_school = m_folder / "school.tz";
        ASSERT_TRUE(document::writeTzFile(m_school, {kSchool, std::nullopt}).ok);
        m_out = m_folder / "out.tz";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_folder / name;
        // Binary mode writes the tabs, newlines and UTF-8 bytes unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    int run(std::vector<std::string> args) {
        // Both streams are emptied so that each run's messages are checked on their own; the
        // refusal loop depends on this.
        m_stdout.str({});
        m_stderr.str({});
        args.insert(args.begin(), {"import-conditions", m_school.string()});
        return runCli(args, m_stdout, m_stderr);
    }

    Lines written() const {
        const document::TzReadResult read = document::readTzFile(m_out);
        // EXPECT is used because this helper returns a value; a failed read yields no lines, so
        // the section checks then fail too.
        EXPECT_TRUE(read.content) << read.error;
        return read.content ? read.content->conditionLines : Lines{};
    }

    fs::path m_folder;
    fs::path m_school;
    fs::path m_out;
    std::ostringstream m_stdout;
    std::ostringstream m_stderr;
};

} // namespace

TEST_F(ConditionImportCliTest, TextTableImportedWithThePasswordKept) {
    const fs::path table = write("table.tsv", kTable);
    ASSERT_EQ(run({"--tsv", table.string(), "--school-type", "junior", "-o", m_out.string(),
                   "--password", "abc"}),
              0)
        << m_stderr.str();
    EXPECT_NE(m_stdout.str().find(std::string(reports::kConditionsImported)), std::string::npos);
    const document::ConditionDocument doc(written());
    EXPECT_EQ(doc.sectionLines({"course_begin", "course_end"}),
              (Lines{"语文|自动|尽量早些|是|不是|正常|无所谓||"}));
    EXPECT_EQ(doc.sectionLines({"classname_begin", "classname_end"}),
              (Lines{"初一1班|正常|1 年级|", "初一2班|正常|1 年级|"}));
    EXPECT_EQ(
        doc.sectionLines({"classplan@初一1班_begin", "classplan@初一1班_end"}),
        (Lines{"语文|张三|5 节||连课连上|自动||自动|不是合班课|无同步课|1 节|0 节|无所谓|||||"}));
    // The password given on the command line keeps the password section in the output.
    EXPECT_TRUE(doc.hasSection({"password_begin", "password_end"}));

    // The venues of the written file, from a workbook.
    spreadsheet::Workbook book;
    spreadsheet::Sheet& sheet = book.addSheet("Sheet1");
    sheet.setText(0, 1, "语文");
    sheet.setText(1, 0, "初一2班");
    sheet.setText(1, 1, "阶梯教室");
    const fs::path venues = m_folder / "venues.xlsx";
    ASSERT_TRUE(spreadsheet::writeXlsx(book, venues).ok);
    // The first output becomes the school for the second run, and the result goes to a new file.
    m_school = m_out;
    m_out = m_folder / "venues.tz";
    ASSERT_EQ(run({venues.string(), "--venues", "-o", m_out.string(), "--password", "abc"}), 0)
        << m_stderr.str();
    const document::ConditionDocument withVenues(written());
    // Row 1, column 1 names a venue for 初一2班's 语文, which becomes a ground entry and fills the
    // fourth field of that class plan.
    EXPECT_EQ(withVenues.sectionLines({"ground_begin", "ground_end"}), (Lines{"阶梯教室|正常||"}));
    EXPECT_EQ(withVenues.sectionLines({"classplan@初一2班_begin", "classplan@初一2班_end"}),
              (Lines{"语文|李四|5 节|阶梯教室|连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|"
                     "无所谓|||||"}));
}

// Refusals and bad use: exit 2, the reason on stderr, nothing written.
TEST_F(ConditionImportCliTest, RefusalsWriteNothing) {
    const fs::path table = write("table.tsv", kTable);
    // Appending a second 初一1班 row triggers the duplicate-class refusal. The ragged row has only
    // two cells and is the file's fourth line, matching "第 4 行".
    const fs::path twice = write("twice.tsv", kTable + "初一1班\t王五\t3\t\n");
    const fs::path ragged = write("ragged.tsv", kTable + "初一3班\t王五\n");
    // The .xlsx name holds bytes that are not a workbook; the refusal is expected to name the
    // file.
    const fs::path notABook = write("book.xlsx", "not a workbook");
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    // A missing password exits with 3 rather than 2, and a missing -o is reported under the
    // command's name.
    const std::vector<Case> cases = {
        {{"--tsv", twice.string(), "-o", m_out.string(), "--password", "abc"},
         2,
         "您复制的数据中包含多个相同的班级名称：初一1班"},
        {{"--tsv", ragged.string(), "-o", m_out.string(), "--password", "abc"},
         2,
         "您复制的数据中第 4 行"},
        {{notABook.string(), "-o", m_out.string(), "--password", "abc"}, 2, "book.xlsx"},
        {{"--tsv", table.string(), "-o", m_out.string(), "--password", "abc", "--school-type",
          "kindergarten"},
         2,
         "--school-type"},
        {{"--tsv", table.string(), "-o", m_out.string()}, 3, "--password"},
        {{"--tsv", table.string(), "--password", "abc"}, 2, "import-conditions"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        EXPECT_EQ(run(c.args), c.code);
        EXPECT_NE(m_stderr.str().find(c.said), std::string::npos) << m_stderr.str();
        EXPECT_FALSE(fs::exists(m_out));
    }
}
