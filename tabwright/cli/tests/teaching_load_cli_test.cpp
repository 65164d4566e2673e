/*
 * Checks that the teaching-load command prints, for every mode, the same grid as the window's
 * countTeachingLoad, both as tab-separated text and as JSON, and that bad input exits with the
 * reason. The suite schedules the demo school once into a temporary file. run puts the command and
 * that file before each case's arguments. logic opens the same file and builds the equivalent
 * LoadRequest, so each case compares CLI output with the library's result.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/cli/cli.h"
#include "tabwright/cli/command_support.h"
#include "tabwright/views/teaching_load.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using tabwright::cli::runCli;
using namespace tabwright;

namespace {

// The demo school scheduled once for every case (it ships without a timetable).
class TeachingLoadCliTest : public ::testing::Test {
protected:
    // The fixed seed gives the same timetable on every run. s_scheduled records success, and SetUp
    // stops each test at once if scheduling failed.
    static void SetUpTestSuite() {
        s_folder = common::testing::uniqueTempFolder("tw_teaching_load_cli");
        fs::remove_all(s_folder);
        fs::create_directories(s_folder);
        s_school = s_folder / "demo.tz";
        std::ostringstream out;
        std::ostringstream err;
        s_scheduled = runCli({"schedule", (fs::path(TW_EXAMPLES_DIR) / "demo.tz").string(), "-o",
                              s_school.string(), "--seed", "5"},
                             out, err) == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(s_folder); }
    void SetUp() override { ASSERT_TRUE(s_scheduled); }

    int run(std::vector<std::string> args) {
        m_out.str({});
        m_err.str({});
        args.insert(args.begin(), {"teaching-load", s_school.string()});
        return runCli(args, m_out, m_err);
    }

    // What the window's logic counts on the same file.
    static views::LoadOutcome logic(views::LoadMode mode, const std::vector<std::string>& classes,
                                    common::Position from, common::Position to) {
        std::ostringstream err;
        int code = 0;
        // The opened school is dereferenced without a check. Class names become engine indexes in
        // the order given.
        const auto school = cli::openSchool(s_school.string(), cli::Arguments{}, err, code);
        views::LoadRequest request{{}, from, to, mode};
        for (const std::string& name : classes) {
            request.classes.push_back(school->engine.classIndex(name));
        }
        return views::countTeachingLoad(school->engine, request);
    }

    static inline fs::path s_folder;
    static inline fs::path s_school;
    static inline bool s_scheduled = false;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

// Cells are joined by tabs with none at either end, and each row ends in a newline; an empty grid
// gives an empty string.
std::string tabSeparated(const std::vector<std::vector<std::string>>& grid) {
    std::string text;
    for (const auto& row : grid) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            text += (c ? "\t" : "") + row[c];
        }
        text += "\n";
    }
    return text;
}

} // namespace

// Every mode prints the logic's grid, as tab-separated rows and as JSON.
TEST_F(TeachingLoadCliTest, PrintsTheGridOfEachMode) {
    const std::vector<std::string> classes = {"初一(1)班", "初一(2)班", "初三(4)班"};
    for (views::LoadMode mode : views::loadModes()) {
        const std::string caption(views::modeCaption(mode));
        const views::LoadOutcome expected = logic(mode, classes, {1, 1}, {5, 10});
        // The class list has a space after the second comma, yet the output must match the logic,
        // which gets the exact names.
        const std::vector<std::string> args = {
            "--mode", caption, "--classes", "初一(1)班,初一(2)班, 初三(4)班",
            "--from", "1.1",   "--to",      "5.10"};
        if (!expected.ok) { // a grade mode in a school without grades
            EXPECT_EQ(run(args), 1) << caption;
            EXPECT_EQ(m_err.str(), expected.message + "\n");
            continue;
        }
        ASSERT_EQ(run(args), 0) << caption << m_err.str();
        EXPECT_EQ(m_out.str(), tabSeparated(expected.table.grid())) << caption;
        EXPECT_GT(expected.table.rows.size(), 1u) << caption;

        std::vector<std::string> json = args;
        json.push_back("--json");
        ASSERT_EQ(run(json), 0) << caption;
        const nlohmann::json parsed = nlohmann::json::parse(m_out.str());
        // Columns and rows are compared as whole JSON arrays with the logic's table.
        EXPECT_EQ(parsed["columns"], nlohmann::json(expected.table.columns));
        EXPECT_EQ(parsed["rows"], nlohmann::json(expected.table.rows));
    }
    // A narrower window counts less.
    ASSERT_EQ(
        run({"--mode", "仅统计总课时数", "--classes", "初一(1)班", "--from", "2.1", "--to", "2.3"}),
        0);
    // Totals mode, named by its caption on the command line, for one class from Tuesday period 1
    // to Tuesday period 3.
    EXPECT_EQ(
        m_out.str(),
        tabSeparated(logic(views::LoadMode::Totals, {"初一(1)班"}, {2, 1}, {2, 3}).table.grid()));
}

TEST_F(TeachingLoadCliTest, BadInputExitsWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string says;
    };
    // Parse errors exit 2: an unknown mode or class, a position not written as day.period, or a
    // missing --to. The other refusals exit 1: an end before the start, a day past the week,
    // period 0 (the message comes from badTimeMessage) and an empty class list.
    const Case cases[] = {
        {{"--mode", "按班级", "--classes", "初一(1)班", "--from", "1.1", "--to", "5.10"},
         2,
         "未知的统计方式 按班级"},
        {{"--mode", "统计明细课时表", "--classes", "初一(1)班,九班", "--from", "1.1", "--to",
          "5.10"},
         2,
         "未知班级 九班"},
        {{"--mode", "统计明细课时表", "--classes", "初一(1)班", "--from", "1-1", "--to", "5.10"},
         2,
         "--from 应为 星期.节次"},
        {{"--mode", "统计明细课时表", "--classes", "初一(1)班", "--from", "1.1", "--to", "5."},
         2,
         "--to 应为 星期.节次"},
        {{"--mode", "统计明细课时表", "--classes", "初一(1)班", "--from", "1.1"},
         2,
         "teaching-load 需要 --to"},
        {{"--mode", "统计明细课时表", "--classes", "初一(1)班", "--from", "1.3", "--to", "1.2"},
         1,
         "你设置的截止时间的小于起始时间哦 ^_^"},
        {{"--mode", "统计明细课时表", "--classes", "初一(1)班", "--from", "1.1", "--to", "6.1"},
         1,
         "你设置的时间大于了行课的时间 ^_^"},
        {{"--mode", "统计明细课时表", "--classes", "初一(1)班", "--from", "1.0", "--to", "1.2"},
         1,
         views::badTimeMessage(10)},
        {{"--mode", "统计明细课时表", "--classes", "", "--from", "1.1", "--to", "1.2"},
         1,
         "您好像忘了选择要统计的哪些班级哦 ^_^"},
    };
    // Every case must also leave standard output empty.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.says;
        EXPECT_NE(m_err.str().find(c.says), std::string::npos) << m_err.str();
        EXPECT_TRUE(m_out.str().empty());
    }
}
