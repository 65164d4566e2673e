/*
 * Runs runCli end to end on .tz files built in a fresh temp folder, mostly from the shared kSchool
 * fixture. The tests check exit codes, stderr messages, and stdout text or JSON across info,
 * resave, schedule, explain, import-fet, plans, view, report and check. In these tests 0 is
 * success and 1 an operation that could not be done or written. 2 is bad usage or a file that
 * cannot be read as a school, and 3 a missing or wrong password. Several tests edit copies of
 * kSchool by index, so its line order matters.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/cli/cli.h"

#include "common/codepage.h"
#include "common/file_io.h"
#include "tabwright/document/tests/fet_test_school.h"
#include "tabwright/document/tz_codec.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using tabwright::cli::runCli;
using tabwright::document::encodeLine;

namespace {

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = common::testing::uniqueTempFolder("tw_cli_test");
        // The folder is removed and recreated, so each test starts from an empty folder.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Bytes are written verbatim in binary mode, so CRLF endings and raw escapes reach the file as
    // given.
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Arguments go to runCli unchanged, subcommand first. Both streams are cleared so each check
    // sees only this call.
    int run(std::vector<std::string> args) {
        m_out.str({});
        m_err.str({});
        return runCli(args, m_out, m_err);
    }

    // A .tz line holding the text in GB18030, encoded.
    static std::string stored(std::string_view utf8) {
        return encodeLine(common::utf8ToGb18030(utf8).text);
    }
    // Every line, including the last, ends with CRLF.
    static std::string file(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& line : lines) {
            bytes += stored(line) + "\r\n";
        }
        return bytes;
    }

    fs::path m_folder;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

// The week line "5|1|4|3|2|" gives 5 days with 1 early, 4 morning, 3 afternoon and 2 evening
// periods. There are three plan lines, two for 初一1班 and one for 初一2班. 初一1班 has two stored
// timetable cells and 初一2班 none. Tests edit this by index: index 2 is the week line, index 17 the
// first plan line, and indices 1 to 3 the weekcount block.
const std::vector<std::string> kSchool = {
    "condition_begin",
    "weekcount_begin",
    "5|1|4|3|2|",
    "weekcount_end",
    "course_begin",
    "语文|自动|自动|是|不是|正常|无所谓||",
    "音乐|自动|自动|不是|不是|正常|无所谓||",
    "course_end",
    "classname_begin",
    "初一1班|正常|7 年级|",
    "初一2班|正常|7 年级|",
    "classname_end",
    "teacher_begin",
    "张三|",
    "李四|",
    "teacher_end",
    "classplan@初一1班_begin",
    "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|1节|2节|无所谓|||||",
    "音乐|李四|0.5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
    "classplan@初一1班_end",
    "classplan@初一2班_begin",
    "语文|张三|6节|||自动|||不是合班课|无同步课|0节|1节|",
    "classplan@初一2班_end",
    "condition_end",
    "sheetinformation_begin",
    "sheet@初一1班_begin",
    "1.2|1|语文|张三||||||",
    "1.3|3|||",
    "sheet@初一1班_end",
    "sheet@初一2班_begin",
    "sheet@初一2班_end",
    "sheetinformation_end",
};

} // namespace

TEST_F(CliTest, InfoJsonDescribesTheSchool) {
    const fs::path path = write("school.tz", file(kSchool));
    ASSERT_EQ(run({"info", path.string(), "--json"}), 0) << m_err.str();
    // The info JSON is parsed in full, so malformed output fails here before any field check.
    const nlohmann::json json = nlohmann::json::parse(m_out.str());
    EXPECT_EQ(json["week"],
              (nlohmann::json{
                  {"days", 5}, {"early", 1}, {"morning", 4}, {"afternoon", 3}, {"evening", 2}}));
    EXPECT_EQ(json["counts"], (nlohmann::json{{"courses", 2},
                                              {"classes", 2},
                                              {"teachers", 2},
                                              {"venues", 0},
                                              {"teaching_groups", 0},
                                              {"plan_lines", 3}}));
    // Regular lessons are 5 + 0.5 + 6 = 11.5. Early is 1 + 0 + 0 = 1 and evening 2 + 0 + 1 = 3, as
    // the three plan lines give.
    EXPECT_DOUBLE_EQ(json["weekly_lessons"]["regular"].get<double>(), 11.5);
    EXPECT_EQ(json["weekly_lessons"]["early"], 1);
    EXPECT_EQ(json["weekly_lessons"]["evening"], 3);
    // The condition and sheetinformation wrappers do not appear; the two class plan sections are
    // listed separately, in file order.
    EXPECT_EQ(json["sections"], (nlohmann::json{"weekcount", "course", "classname", "teacher",
                                                "classplan@初一1班", "classplan@初一2班"}));
    // 初一1班 counts its two cell lines, including the one with no course. 初一2班's empty block still
    // appears with 0.
    EXPECT_EQ(json["timetable_cells"], (nlohmann::json{{"初一1班", 2}, {"初一2班", 0}}));
    EXPECT_TRUE(json["messages"].empty());

    ASSERT_EQ(run({"info", path.string()}), 0);
    // The plain-text form reports the same counts in one line.
    EXPECT_NE(m_out.str().find("课程 2，班级 2，教师 2"), std::string::npos) << m_out.str();
}

TEST_F(CliTest, InfoOnAFileWithoutAUsableWeekSaysSo) {
    // No week at all, and nine morning periods: more than a week may hold, so refused as the
    // grid and the week window refuse it.
    std::vector<std::string> nine = kSchool;
    nine[2] = "5|0|9|0|0|";
    // Both files still exit 0 from info: the week is null and the refusal appears as the only
    // message, not as an error.
    const std::pair<std::string, std::string> cases[] = {
        {file({"condition_begin", "condition_end"}), "没有输入周课时特征，不能完成排课!"},
        {file(nine), "周课时特征初始化错误！将不能正常排课！\r请重新输入排课条件！"},
    };
    for (const auto& [bytes, message] : cases) {
        const fs::path path = write("school.tz", bytes);
        ASSERT_EQ(run({"info", path.string(), "--json"}), 0);
        const nlohmann::json json = nlohmann::json::parse(m_out.str());
        EXPECT_TRUE(json["week"].is_null());
        EXPECT_EQ(json["messages"], (nlohmann::json{message}));
    }
}

TEST_F(CliTest, HelpAndVersionExitWithZero) {
    // --help, -h and help all print the general usage on stdout, exit 0 and leave stderr empty.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"help"}}) {
        ASSERT_EQ(run(args), 0) << args[0];
        EXPECT_NE(m_out.str().find("tabwright-cli schedule FILE.tz"), std::string::npos);
        EXPECT_TRUE(m_err.str().empty());
    }
    for (const char* flag : {"--version", "-V"}) {
        ASSERT_EQ(run({flag}), 0);
        // rfind with position 0 checks that the version text starts with "tabwright-cli ".
        EXPECT_EQ(m_out.str().rfind("tabwright-cli ", 0), 0u) << m_out.str();
    }
    // A command's own usage, even after other arguments.
    ASSERT_EQ(run({"schedule", "a.tz", "--help"}), 0);
    EXPECT_NE(m_out.str().find("--seed"), std::string::npos);
    EXPECT_EQ(m_out.str().find("tabwright-cli info"), std::string::npos);
}

TEST_F(CliTest, ResaveKeepsATimetableBlockTheConditionsCannotLoad) {
    // Without a week the timetable cannot be loaded; it is written back as it was read.
    std::vector<std::string> lines = kSchool;
    // Erasing indices 1 to 3 removes the whole weekcount block, so the conditions have no week.
    lines.erase(lines.begin() + 1, lines.begin() + 4);
    const fs::path in = write("in.tz", file(lines));
    const fs::path out = m_folder / "out.tz";
    ASSERT_EQ(run({"resave", in.string(), out.string()}), 0) << m_err.str();
    std::string error;
    const auto written = common::readWholeFile(out, error);
    ASSERT_TRUE(written) << error;
    // The bytes are searched as one contiguous run, so the kept block must keep its lines, their
    // order and their encoding.
    const std::string sheet = file({"sheetinformation_begin", "sheet@初一1班_begin",
                                    "1.2|1|语文|张三||||||", "1.3|3|||", "sheet@初一1班_end"});
    EXPECT_NE(written->find(sheet), std::string::npos) << *written;
}

TEST_F(CliTest, UnreadableFilesAndBadUsageExitWithTwo) {
    // A missing file, a folder and a block with no end marker all exit 2. The last names the
    // missing end marker.
    EXPECT_EQ(run({"info", (m_folder / "missing.tz").string()}), 2);
    EXPECT_NE(m_err.str().find("missing.tz"), std::string::npos);
    EXPECT_EQ(run({"info", m_folder.string()}), 2);
    const fs::path damaged = write("damaged.tz", file({"condition_begin", "course_begin"}));
    EXPECT_EQ(run({"info", damaged.string()}), 2);
    EXPECT_NE(m_err.str().find("结束标记"), std::string::npos);
    const fs::path badBytes = write("bad.tz", "condition%5Fbegin\r\n%FF%FF\r\ncondition%5Fend\r\n");
    EXPECT_EQ(run({"info", badBytes.string()}), 2);
    EXPECT_NE(m_err.str().find("bad.tz"), std::string::npos);
    EXPECT_NE(m_err.str().find("第 2 行"), std::string::npos);
    const fs::path good = write("good.tz", file(kSchool));
    // Resaving into a folder that does not exist is a failed write, exit 1, not a usage error.
    EXPECT_EQ(run({"resave", good.string(), (m_folder / "no" / "out.tz").string()}), 1);
    // No arguments, an unknown command, info without a file, an unknown option and resave without
    // an output all exit 2.
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({"frobnicate"}), 2);
    EXPECT_EQ(run({"info"}), 2);
    EXPECT_EQ(run({"info", "a.tz", "--bogus"}), 2);
    EXPECT_EQ(run({"resave", "a.tz"}), 2);
}

// A PDF and a plain text file are refused by each of the five commands with exit 2. The message
// names the file and says it is not a timetable file. No output is created and the input bytes are
// unchanged.
TEST_F(CliTest, FilesThatAreNoSchoolAreRefusedByEveryCommand) {
    const std::string pdfBytes = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< >>\nendobj\n";
    const fs::path pdf = write("report.pdf", pdfBytes);
    const fs::path text = write("notes.txt", "hello\r\nworld\r\n");
    for (const fs::path& bad : {pdf, text}) {
        const std::string path = bad.string();
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"info", path},
              {"resave", path, (m_folder / "out.tz").string()},
              {"schedule", path, "-o", (m_folder / "out.tz").string()},
              {"view", path, "--class", "初一1班"},
              {"plans", path}}) {
            EXPECT_EQ(run(args), 2) << args[0] << " " << path;
            EXPECT_NE(m_err.str().find(bad.filename().string()), std::string::npos) << m_err.str();
            EXPECT_NE(m_err.str().find("不是课表文件"), std::string::npos) << m_err.str();
        }
    }
    EXPECT_FALSE(fs::exists(m_folder / "out.tz"));
    std::string error;
    EXPECT_EQ(common::readWholeFile(pdf, error), pdfBytes);
}

TEST_F(CliTest, ResaveWritesCanonicalLines) {
    // Lower-case hex, "%20" for a space, an adjustment record, lines outside the blocks, an
    // undecodable line and no final line break.
    const std::string bytes =
        std::string("garbage before\r\n") + "condition%5fbegin\r\n" + "course%5Fbegin\r\n" +
        "%d3%ef%ce%c4%20a%7c\r\n" + "course_end\r\n" + "tiaokejilu%5Fbegin\r\n" +
        "%C8%D5%D6%BE\r\n" + "tiaokejilu%5Fend\r\n" + "100%+sure\r\n" + "condition%5Fend\r\n" +
        "between\r\n" + "sheetinformation%5Fbegin\r\n" + "sheetinformation%5Fend";
    const fs::path in = write("in.tz", bytes);
    const fs::path out = m_folder / "out.tz";
    ASSERT_EQ(run({"resave", in.string(), out.string()}), 0) << m_err.str();
    std::string error;
    const auto written = common::readWholeFile(out, error);
    ASSERT_TRUE(written);
    // Hex escapes come out upper-case and the "%20" space comes out as "+". A bare "%" and "+" are
    // escaped, and a final CRLF is added. Text before the condition block, text between blocks and
    // the tiaokejilu block are all absent.
    EXPECT_EQ(*written, "condition%5Fbegin\r\n"
                        "course%5Fbegin\r\n"
                        "%D3%EF%CE%C4+a%7C\r\n"
                        "course%5Fend\r\n"
                        "100%25%2Bsure\r\n"
                        "condition%5Fend\r\n"
                        "sheetinformation%5Fbegin\r\n"
                        "sheetinformation%5Fend\r\n");
    // Resaving the canonical file changes nothing.
    const fs::path again = m_folder / "again.tz";
    ASSERT_EQ(run({"resave", out.string(), again.string()}), 0);
    EXPECT_EQ(*common::readWholeFile(again, error), *written);
}

TEST_F(CliTest, InfoReportsWhatInitialisationSays) {
    struct Case {
        std::string dropped; // the section left out
        std::string message;
    };
    // Each case removes one section from kSchool, and info must report exactly that section's
    // initialisation message.
    const Case cases[] = {
        {"weekcount", "没有输入周课时特征，不能完成排课!"},
        {"course", "没有输入课程特征，课程特征初始化失败！"},
        {"teacher", "没有输入教师特征，教师特征初始化失败!"},
        {"classname", "没有输入班级特征，不能完成排课！"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        bool skipping = false;
        for (const std::string& line : kSchool) {
            // The begin line sets skipping before the push and the end line clears it after, so
            // both markers are dropped along with the lines between.
            if (line == c.dropped + "_begin") {
                skipping = true;
            }
            if (!skipping) {
                lines.push_back(line);
            }
            if (line == c.dropped + "_end") {
                skipping = false;
            }
        }
        const fs::path path = write(c.dropped + ".tz", file(lines));
        // Info still exits 0 on conditions that do not initialise; the reason appears only in
        // "messages".
        ASSERT_EQ(run({"info", "--json", path.string()}), 0) << m_err.str();
        EXPECT_EQ(nlohmann::json::parse(m_out.str())["messages"], (nlohmann::json{c.message}))
            << c.dropped;
    }
    std::vector<std::string> unknown = kSchool;
    // Replacing the first plan line with a course missing from the course section, in a shorter
    // line, gives the course initialisation error in the text output.
    unknown[17] = "地理|张三|2节|";
    const fs::path path = write("unknown.tz", file(unknown));
    ASSERT_EQ(run({"info", path.string()}), 0);
    EXPECT_NE(m_out.str().find("初始化课程时出现错误！"), std::string::npos);
}

TEST_F(CliTest, ProtectedFilesNeedTheirPassword) {
    std::vector<std::string> lines = kSchool;
    // The password block goes right after condition_begin.
    lines.insert(lines.begin() + 1, {"password_begin", "abc", "password_end"});
    const fs::path path = write("locked.tz", file(lines));
    EXPECT_EQ(run({"info", path.string()}), 3);
    EXPECT_NE(m_err.str().find("--password"), std::string::npos);
    // "ABC" is refused against "abc", so the password check is case-sensitive.
    EXPECT_EQ(run({"info", path.string(), "--password", "ABC"}), 3);
    EXPECT_NE(m_err.str().find("密码不正确"), std::string::npos);
    // Resave without the password is refused with exit 3 too, and writes no file.
    EXPECT_EQ(run({"resave", path.string(), (m_folder / "o.tz").string()}), 3);
    EXPECT_FALSE(fs::exists(m_folder / "o.tz"));
    EXPECT_EQ(run({"info", path.string(), "--password", "abc"}), 0);
    // --password with no value following is a usage error, exit 2, not a wrong password.
    EXPECT_EQ(run({"info", path.string(), "--password"}), 2);
}

TEST_F(CliTest, ExplainGivesTheRefusingRuleAtEachPosition) {
    // A week of 5 days with 4 morning and 3 afternoon periods and no early or evening ones gives 5
    // × 7 = 35 positions. 体育 is barred from 1.1. The 操场 venue holds one class and is already taken
    // by 二班 at 1.2. 张三, who teaches 体育 in 一班, already teaches 数学 in 二班 at 1.3.
    const std::vector<std::string> school = {
        "condition_begin",
        "weekcount_begin",
        "5|0|4|3|0|",
        "weekcount_end",
        "course_begin",
        "体育|自动|自动|不是|不是|正常|无所谓||",
        "数学|自动|自动|是|是|正常|无所谓||",
        "course_end",
        "teacher_begin",
        "张三|",
        "李四|",
        "teacher_end",
        "ground_begin",
        "操场|正常|1个班|",
        "ground_end",
        "classname_begin",
        "一班|",
        "二班|",
        "classname_end",
        "classplan@一班_begin",
        "体育|张三|3节|操场|连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
        "数学|李四|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
        "classplan@一班_end",
        "classplan@二班_begin",
        "体育|王五|3节|操场|连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
        "数学|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
        "classplan@二班_end",
        "courselimit@体育_begin",
        "不排:1.1|",
        "courselimit@体育_end",
        "condition_end",
        "sheetinformation_begin",
        "sheet@一班_begin",
        "sheet@一班_end",
        "sheet@二班_begin",
        "1.2|4|体育|王五|操场|||||",
        "1.3|4|数学|张三||||||",
        "sheet@二班_end",
        "sheetinformation_end"};
    // file() wraps lines as they are; this school already has its block markers.
    std::string bytes;
    // Lines are stored and CRLF-terminated just as file() does.
    for (const std::string& line : school) {
        bytes += stored(line) + "\r\n";
    }
    const fs::path path = write("explain.tz", bytes);
    ASSERT_EQ(run({"explain", path.string(), "一班", "体育", "--json"}), 0) << m_err.str();
    const nlohmann::json json = nlohmann::json::parse(m_out.str());
    const auto& positions = json["positions"];
    ASSERT_EQ(positions.size(), 35u);
    // Position 0 is 1.1, refused by the course limit, with the rule named.
    EXPECT_EQ(positions[0]["message"],
              "“体育”课程已在‘排课限制’中设置了‘不排’，\r必须取消设置后，才能排在该位置！");
    EXPECT_EQ(positions[0]["rule"], "排课限制");
    EXPECT_EQ(positions[1]["message"], "“操场”在星期一上午第2节课已有1个班安排了课程！");
    EXPECT_EQ(positions[2]["name"], "星期一上午第3节");
    EXPECT_EQ(positions[2]["message"], "“张三”教师已在星期一上午第3节二班任教“数学”课程!");
    // Position 3 is 1.4, where nothing conflicts, so it is allowed and has no rule.
    EXPECT_TRUE(positions[3]["allowed"]);
    EXPECT_TRUE(positions[3]["rule"].is_null());

    // The text form of --chain move prints each position as its number, its name and the refusing
    // message.
    ASSERT_EQ(run({"explain", path.string(), "一班", "体育", "--chain", "move"}), 0);
    EXPECT_NE(m_out.str().find("1.3 星期一上午第3节  不可以：“张三”教师已在星期一上午第3节二班任教"
                               "“数学”课程!"),
              std::string::npos)
        << m_out.str();
    // An unknown class, an unknown course and an unknown chain each exit 2.
    EXPECT_EQ(run({"explain", path.string(), "三班", "体育"}), 2);
    EXPECT_EQ(run({"explain", path.string(), "一班", "化学"}), 2);
    EXPECT_EQ(run({"explain", path.string(), "一班", "体育", "--chain", "x"}), 2);
}

TEST_F(CliTest, ScheduleWritesTheTimetableAndCheckReadsIt) {
    // TW_EXAMPLES_DIR must be defined by the build to point at the examples folder holding
    // demo.tz.
    const fs::path demo = fs::path(TW_EXAMPLES_DIR) / "demo.tz";
    const fs::path out = m_folder / "done.tz";
    ASSERT_EQ(run({"schedule", demo.string(), "-o", out.string(), "--seed", "5", "--json"}), 0)
        << m_err.str();
    const nlohmann::json json = nlohmann::json::parse(m_out.str());
    // With one run, the reported seed is the given seed plus 0.
    EXPECT_EQ(json["seed"], 5);
    EXPECT_EQ(json["lessons"]["regular"]["placed"], json["lessons"]["regular"]["needed"]);
    EXPECT_TRUE(json["unplaced"].empty());
    ASSERT_EQ(run({"info", out.string(), "--json"}), 0);
    // The written file holds 12 timetable blocks, one per class in the demo school as read back by
    // info.
    EXPECT_EQ(nlohmann::json::parse(m_out.str())["timetable_cells"].size(), 12u);
    // Report 9 finds no problem in the scheduled result, and report 1 with --x 0 lists objects.
    ASSERT_EQ(run({"check", out.string(), "--report", "9"}), 0);
    EXPECT_NE(m_out.str().find("没有发现问题"), std::string::npos);
    ASSERT_EQ(run({"check", out.string(), "--report", "1", "--x", "0", "--json"}), 0);
    EXPECT_FALSE(nlohmann::json::parse(m_out.str())["objects"].empty());

    // The same seed gives the same file; several runs keep one of their seeds.
    const fs::path again = m_folder / "again.tz";
    ASSERT_EQ(run({"schedule", demo.string(), "-o", again.string(), "--seed", "5"}), 0);
    std::string error;
    // The same seed must give byte-identical files.
    EXPECT_EQ(common::readWholeFile(again, error), common::readWholeFile(out, error));
    ASSERT_EQ(run({"schedule", demo.string(), "-o", again.string(), "--seed", "5", "--runs", "3",
                   "--json"}),
              0);
    // Three runs from seed 5 use seeds 5, 6 and 7, and the kept run reports its own seed, so it
    // lies in that range.
    const int kept = nlohmann::json::parse(m_out.str())["seed"];
    EXPECT_GE(kept, 5);
    EXPECT_LE(kept, 7);

    // A partial command needs its list; bad values are refused.
    EXPECT_EQ(run({"schedule", demo.string(), "-o", again.string(), "--command", "N23"}), 2);
    EXPECT_NE(m_err.str().find("--classes"), std::string::npos);
    EXPECT_EQ(run({"schedule", demo.string(), "-o", again.string(), "--command", "N99"}), 2);
    EXPECT_EQ(run({"schedule", demo.string(), "-o", again.string(), "--runs", "0"}), 2);
    // A name the school does not have is named, and nothing is written.
    const fs::path untouched = m_folder / "untouched.tz";
    // With one known and one unknown teacher, only the unknown name is reported and no file is
    // created.
    EXPECT_EQ(run({"schedule", demo.string(), "-o", untouched.string(), "--command", "XZBFJS",
                   "--teachers", "王丽娟,不存在的老师"}),
              2);
    EXPECT_NE(m_err.str().find("不存在的老师"), std::string::npos);
    EXPECT_EQ(m_err.str().find("王丽娟"), std::string::npos);
    EXPECT_FALSE(fs::exists(untouched));
    // schedule without -o exits 2, and check with report 10 is refused with 2.
    EXPECT_EQ(run({"schedule", demo.string()}), 2);
    EXPECT_EQ(run({"check", out.string(), "--report", "10"}), 2);
    // A partial command runs on the already scheduled file with a class list and succeeds.
    ASSERT_EQ(run({"schedule", out.string(), "-o", again.string(), "--command", "N53", "--classes",
                   "初一(1)班,初二(2)班"}),
              0)
        << m_err.str();
}

TEST_F(CliTest, ScheduleJsonListsTheMissingLessonsAsRecords) {
    // One teacher for ten lessons in a week of five periods.
    const std::string plan =
        "|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||";
    // The week line gives 5 days of a single morning period, so 张三 has 5 periods for 10 lessons.
    const fs::path in =
        write("tight.tz",
              file({"condition_begin", "weekcount_begin",    "5|0|1|0|0|",
                    "weekcount_end",   "course_begin",       "语文|自动|自动|是|不是|正常|无所谓||",
                    "course_end",      "teacher_begin",      "张三|",
                    "teacher_end",     "classname_begin",    "一班|",
                    "二班|",           "classname_end",      "classplan@一班_begin",
                    "语文" + plan,     "classplan@一班_end", "classplan@二班_begin",
                    "语文" + plan,     "classplan@二班_end", "condition_end"}));
    ASSERT_EQ(run({"schedule", in.string(), "-o", (m_folder / "out.tz").string(), "--seed", "3",
                   "--json"}),
              0)
        << m_err.str();
    const nlohmann::json json = nlohmann::json::parse(m_out.str());
    // 5 of the 10 lessons are placed, and the early part stays at 0 of 0.
    EXPECT_EQ(json["lessons"]["regular"], (nlohmann::json{{"needed", 10}, {"placed", 5}}));
    EXPECT_EQ(json["lessons"]["early"], (nlohmann::json{{"needed", 0}, {"placed", 0}}));
    EXPECT_TRUE(json["changed"].get<bool>());
    ASSERT_TRUE(json["unplaced"].is_array());
    double missing = 0;
    // The 5 missing lessons may be split between the two classes in any way; only their total is
    // checked.
    for (const nlohmann::json& record : json["unplaced"]) {
        EXPECT_EQ(record["part"], "regular");
        EXPECT_EQ(record["course"], "语文");
        EXPECT_TRUE(record["class"] == "一班" || record["class"] == "二班") << record;
        missing += record["count"].get<double>();
    }
    EXPECT_EQ(missing, 5);
}

TEST_F(CliTest, ImportFetWritesASchoolThatOpensAndSchedules) {
    using namespace tabwright::document::testing;
    FetSchoolText school;
    school.rooms = "<Room><Name>Room 1</Name></Room>";
    // Three activities give two classes, four plan lines and four lessons in the written school.
    school.activities = fetActivity(1, "数学", {"张三"}, {"初一"}, 2) +
                        fetActivity(2, "语文", {"李四"}, {"初一1班"}) +
                        fetActivity(3, "体育", {"王五"}, {"初一2班"});
    school.timeConstraints = "<ConstraintTeacherMaxGapsPerWeek>" + fetWeight("100") +
                             "<Teacher_Name>张三</Teacher_Name><Max_Gaps>1</Max_Gaps>"
                             "</ConstraintTeacherMaxGapsPerWeek>";
    school.spaceConstraints = "<ConstraintActivityPreferredRoom>" + fetWeight("100") +
                              "<Activity_Id>1</Activity_Id><Room>Room 1</Room>"
                              "</ConstraintActivityPreferredRoom>";
    const fs::path in = write("school.fet", school.text());
    const fs::path out = m_folder / "school.tz";
    // --morning 5 sets the morning count, reported as "given", with the afternoon at 3.
    ASSERT_EQ(run({"import-fet", in.string(), "-o", out.string(), "--morning", "5", "--json"}), 0)
        << m_err.str();
    const nlohmann::json json = nlohmann::json::parse(m_out.str());
    EXPECT_EQ(json["written"], out.string());
    EXPECT_EQ(json["week"], (nlohmann::json{{"days", 5}, {"morning", 5}, {"afternoon", 3}}));
    EXPECT_EQ(json["morning_split"], "given");
    EXPECT_EQ(json["counts"]["classes"], 2);
    EXPECT_EQ(json["counts"]["lessons"], 4);
    EXPECT_EQ(json["counts"]["plan_lines"], 4);
    // The teacher max-gaps constraint and the preferred room of activity 1 cannot be expressed, so
    // both are listed with their counts.
    EXPECT_EQ(json["not_supported"],
              (nlohmann::json{"ConstraintTeacherMaxGapsPerWeek: 1",
                              "合班课所用的教室（容量按合班班级数，同一时间可有几个班）: 1"}));
    // The room name's ASCII space is replaced by a full-width space, and the rename is reported.
    EXPECT_EQ(json["renamed"], (nlohmann::json{{{"from", "Room 1"}, {"to", "Room　1"}}}));
    EXPECT_TRUE(json["messages"].empty());

    ASSERT_EQ(run({"info", out.string(), "--json"}), 0) << m_err.str();
    const nlohmann::json info = nlohmann::json::parse(m_out.str());
    EXPECT_EQ(info["counts"]["venues"], 1);
    EXPECT_TRUE(info["messages"].empty());
    // The imported school opens with one venue and no messages, and a seeded run places all 6 of
    // its 6 regular lessons.
    ASSERT_EQ(run({"schedule", out.string(), "-o", (m_folder / "done.tz").string(), "--seed", "1",
                   "--json"}),
              0)
        << m_err.str();
    const nlohmann::json scheduled = nlohmann::json::parse(m_out.str());
    EXPECT_EQ(scheduled["lessons"]["regular"], (nlohmann::json{{"needed", 6}, {"placed", 6}}));

    // Without --morning the text output states the split it chose, the counts, the unsupported
    // constraint and the rename.
    ASSERT_EQ(run({"import-fet", in.string(), "-o", out.string()}), 0) << m_err.str();
    for (const char* text : {"每天上午 4 节、下午 4 节", "班级 2",
                             "ConstraintTeacherMaxGapsPerWeek: 1", "Room 1 → Room　1"}) {
        EXPECT_NE(m_out.str().find(text), std::string::npos) << text << "\n" << m_out.str();
    }
}

TEST_F(CliTest, ImportFetWritesNothingForARefusedFileOrBadUsage) {
    using namespace tabwright::document::testing;
    FetSchoolText school;
    const fs::path good = write("good.fet", school.text());
    school.activities = fetActivity(1, "数学", {"赵六"}, {"初一"});
    const fs::path unknownTeacher = write("unknown.fet", school.text());
    const fs::path notFet = write("not.fet", "<html><body/></html>");
    const fs::path out = m_folder / "out.tz";
    // Each case pairs its arguments with the expected exit code and a piece of stderr.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* said;
    } cases[] = {
        {{"import-fet", notFet.string(), "-o", out.string()}, 2, "不是FET文件"},
        {{"import-fet", unknownTeacher.string(), "-o", out.string()}, 2, "“赵六”没有定义"},
        {{"import-fet", (m_folder / "missing.fet").string(), "-o", out.string()}, 2, "无法读取"},
        {{"import-fet", good.string(), "-o", out.string(), "--morning", "9"}, 2, "上午节数 9"},
        {{"import-fet", good.string(), "-o", out.string(), "--morning", "many"}, 2, "--morning"},
        {{"import-fet", good.string()}, 2, "-o"},
        {{"import-fet", good.string(), "-o", (m_folder / "no" / "out.tz").string()}, 1, ""},
    };
    // The last case's empty text matches any stderr, so only its exit code and the absent file are
    // checked.
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.said;
        EXPECT_NE(m_err.str().find(c.said), std::string::npos) << m_err.str();
        EXPECT_FALSE(fs::exists(out)) << c.said;
    }
    // import-fet --help prints its own usage, which documents --morning N.
    ASSERT_EQ(run({"import-fet", "--help"}), 0);
    EXPECT_NE(m_out.str().find("--morning N"), std::string::npos);
}

TEST_F(CliTest, PlansListsEveryTeachersAssignments) {
    const fs::path path = write("school.tz", file(kSchool));
    ASSERT_EQ(run({"plans", path.string()}), 0) << m_err.str();
    // Each teacher gets a summary row, then one row per assignment with an empty first cell. 张三's
    // 11 is 5 + 6, his early 1 is 1 + 0, and his evening 3 is 2 + 1. 李四 keeps the half period as
    // 0.5.
    EXPECT_EQ(m_out.str(),
              "教师姓名\t任教班级\t任教课程\t上下午课时数\t早自习课时数\t晚自习课时数\n"
              "张三\t2个班\t1门课\t11\t1\t3\n"
              "\t初一1班\t语文\t5\t1\t2\n"
              "\t初一2班\t语文\t6\t0\t1\n"
              "李四\t1个班\t1门课\t0.5\t0\t0\n"
              "\t初一1班\t音乐\t0.5\t0\t0\n");

    ASSERT_EQ(run({"plans", "--json", path.string()}), 0) << m_err.str();
    const nlohmann::json json = nlohmann::json::parse(m_out.str());
    ASSERT_EQ(json["teachers"].size(), 2u);
    const nlohmann::json& zhang = json["teachers"][0];
    EXPECT_EQ(zhang["name"], "张三");
    EXPECT_EQ(zhang["classes"], 2);
    EXPECT_EQ(zhang["courses"], 1);
    EXPECT_EQ(zhang["periods"], (nlohmann::json{{"regular", 11}, {"early", 1}, {"evening", 3}}));
    // The JSON mirrors the table: per-teacher totals plus one record per assignment, in the same
    // order.
    EXPECT_EQ(zhang["assignments"][1],
              (nlohmann::json{{"class", "初一2班"},
                              {"course", "语文"},
                              {"periods", {{"regular", 6}, {"early", 0}, {"evening", 1}}}}));
    EXPECT_DOUBLE_EQ(json["teachers"][1]["periods"]["regular"].get<double>(), 0.5);

    // Conditions that do not initialise are refused with their reason, as the window refuses to
    // open; the exit codes are those of every command.
    std::vector<std::string> noTeachers = kSchool;
    // Only the two teacher section markers are removed, so the teacher names remain as loose lines
    // and the teacher section is missing.
    std::erase_if(noTeachers, [](const std::string& line) {
        return line == "teacher_begin" || line == "teacher_end";
    });
    std::vector<std::string> locked = kSchool;
    locked.insert(locked.begin() + 1, {"password_begin", "abc", "password_end"});
    const fs::path noTeachersPath = write("no_teachers.tz", file(noTeachers));
    const fs::path lockedPath = write("locked.tz", file(locked));
    const struct {
        std::vector<std::string> args;
        int code;
        const char* said;
    } cases[] = {
        {{"plans", noTeachersPath.string()}, 1, "没有输入教师特征"},
        {{"plans"}, 2, "plans 需要一个课表文件"},
        {{"plans", path.string(), path.string()}, 2, "plans 需要一个课表文件"},
        {{"plans", (m_folder / "missing.tz").string()}, 2, "missing.tz"},
        {{"plans", lockedPath.string()}, 3, "--password"},
    };
    // Each refusal leaves stdout empty and puts its reason on stderr.
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.said;
        EXPECT_NE(m_err.str().find(c.said), std::string::npos) << m_err.str();
        EXPECT_TRUE(m_out.str().empty()) << c.said;
    }
    // The locked school opens with its password and lists the same rows.
    ASSERT_EQ(run({"plans", lockedPath.string(), "--password", "abc"}), 0);
    EXPECT_NE(m_out.str().find("张三\t2个班"), std::string::npos);
    // plans --help prints its own usage.
    ASSERT_EQ(run({"plans", "--help"}), 0);
    EXPECT_NE(m_out.str().find("tabwright-cli plans FILE.tz"), std::string::npos);
}

TEST_F(CliTest, ViewPrintsTheGridStatusAndUnplacedLessons) {
    const fs::path path = write("school.tz", file(kSchool));
    // The class view's first line is its title, and its header lists the five weekdays and then
    // the holding area.
    ASSERT_EQ(run({"view", path.string(), "--class", "初一1班"}), 0) << m_err.str();
    const std::string out = m_out.str();
    EXPECT_EQ(out.substr(0, out.find('\n')), "[初一1班]课程表");
    EXPECT_NE(out.find("\t星期一\t星期二\t星期三\t星期四\t星期五\t暂存区\n"), std::string::npos);
    // Monday's second period holds 语文; the holding area lists what is left (5 regular, 1 early,
    // 2 evening, one placed) and the half period of 音乐.
    EXPECT_NE(
        out.find("早自习1\t\t\t\t\t\t语文 / 张三:7\n上午1\t语文 / 张三\t\t\t\t\t音乐 / 李四:0.5\n"),
        std::string::npos)
        << out;
    EXPECT_NE(
        out.find("初一1班 的未排完课程:  早自习: 语文 1节; \n 上下午: 语文 4节; 音乐 0.5节; \n"
                 " 晚自习: 语文 2节; (双击课程可以进入相应的教师任课表)"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("初一1班 的早自习课程:\n    语文 尚有1节未排,\n"), std::string::npos);

    // The teacher view with the class hidden gives one column per weekday. "lines" holds 张三's
    // placed lesson at 1.2 with its class field emptied.
    ASSERT_EQ(run({"view", path.string(), "--teacher", "张三", "--hide", "class", "--json"}), 0);
    const nlohmann::json json = nlohmann::json::parse(m_out.str());
    EXPECT_EQ(json["title"], "[张三]任课表");
    EXPECT_EQ(json["columns"].size(), 5u);
    EXPECT_EQ(json["lines"], (nlohmann::json{"语文||1.2||"}));
    EXPECT_EQ(json["grid"][1][0], "语文\n");

    // View needs exactly one of --class, --teacher and --venue. A venue view cannot hide the
    // venue. An unknown class or venue exits 1 with the not-scheduled message.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* said;
    } cases[] = {
        {{"view", path.string()}, 2, "--class、--teacher、--venue 之一"},
        {{"view", path.string(), "--class", "初一1班", "--teacher", "张三"}, 2, "之一"},
        {{"view", path.string(), "--venue", "机房", "--hide", "teacher,venue"},
         2,
         "不能隐藏 venue"},
        {{"view", path.string(), "--class", "初三9班"}, 1, "没有自动排课，不能查看！"},
        {{"view", path.string(), "--venue", "机房"}, 1, "没有自动排课，不能查看！"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.said;
        EXPECT_NE(m_err.str().find(c.said), std::string::npos) << m_err.str();
    }
}

TEST_F(CliTest, ReportLaysOutAPrintCommandAsTextOrWorkbook) {
    const fs::path path = write("school.tz", file(kSchool));
    // Row cells are tab-separated, so the title line is followed by five tabs.
    ASSERT_EQ(run({"report", path.string(), "--command", "vertical-classes", "--classes", "初一1班",
                   "--tsv"}),
              0)
        << m_err.str();
    const std::string text = m_out.str();
    EXPECT_EQ(text.substr(0, text.find('\n')), "初一1班 课程表\t\t\t\t\t");
    // Row 6 is the first morning period: the lesson with its teacher, quoted for its line break.
    EXPECT_NE(text.find("\n1\t\"语文\n张三\"\t\t\t\t\n"), std::string::npos) << text;

    const fs::path xlsx = m_folder / "初一1班.xlsx";
    // The Chinese command name selects the same layout as vertical-classes, and with no list every
    // class is written.
    ASSERT_EQ(run({"report", path.string(), "--command", "打印竖式若干班级课程表", "--xlsx",
                   xlsx.string()}),
              0)
        << m_err.str();
    const char* python = "/usr/bin/python3";
    // The workbook contents are checked only when python3 with openpyxl is available; otherwise
    // only the exit code is checked.
    if (fs::exists(python) &&
        std::system((std::string(python) + " -c 'import openpyxl' 2>/dev/null").c_str()) == 0) {
        write("dump.py", R"(import json, sys
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(" ".join(sorted(str(r) for r in ws.merged_cells.ranges)))
print(json.dumps([ws["A1"].value, ws["B2"].value, ws["B6"].value, ws["A17"].value,
                  ws["B27"].value], ensure_ascii=False))
)");
        const fs::path out = m_folder / "dump.txt";
        ASSERT_EQ(std::system((std::string(python) + " '" + (m_folder / "dump.py").string() +
                               "' '" + xlsx.string() + "' > '" + out.string() + "' 2>&1")
                                  .c_str()),
                  0);
        std::string error;
        const std::string dump = common::readWholeFile(out, error).value_or("");
        // Both classes (no list: every class), each title merged over its block.
        EXPECT_NE(dump.find("A1:F1 "), std::string::npos) << dump;
        EXPECT_NE(dump.find("A17:F17 "), std::string::npos) << dump;
        EXPECT_NE(
            dump.find(R"(["初一1班 课程表", "星期一", "语文\n张三", "初一2班 课程表", null])"),
            std::string::npos)
            << dump;
    }

    // The record against an older timetable: the lesson moved from the first morning period to
    // the second.
    std::vector<std::string> moved = kSchool;
    // Both cells of 初一1班 swap places: the lesson moves from 1.2 to 1.3 and the empty cell from 1.3
    // to 1.2.
    std::replace(moved.begin(), moved.end(), std::string("1.2|1|语文|张三||||||"),
                 std::string("1.3|1|语文|张三||||||"));
    std::replace(moved.begin(), moved.end(), std::string("1.3|3|||"), std::string("1.2|3|||"));
    const fs::path now = write("now.tz", file(moved));
    ASSERT_EQ(run({"report", now.string(), "--command", "adjustments", "--against", path.string(),
                   "--tsv"}),
              0)
        << m_err.str();
    // 1.2 is printed as the first morning period because kSchool has one early period at 1.1.
    EXPECT_NE(m_out.str().find("\n初一1班\t星期一上午第1节原<语文>课程(张三)—》 改上:<>课程\n"
                               "初一1班\t星期一上午第2节原<>课程—》 改上:<语文>课程(张三)\n"),
              std::string::npos)
        << m_out.str();

    // The refusals cover: an unknown print command; no output form; a non-.xlsx output; an unknown
    // class; an option the command does not use; a missing --course. They also cover an adjustment
    // record with nothing to compare against, and one that compares a file with itself.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* said;
    } cases[] = {
        {{"report", path.string(), "--command", "nope", "--tsv"}, 2, "没有这个打印命令：nope"},
        {{"report", path.string(), "--command", "vertical-school"}, 2, "--xlsx、--tsv 之一"},
        {{"report", path.string(), "--command", "vertical-school", "--xlsx", "a.xls"},
         2,
         ".xlsx 结尾"},
        {{"report", path.string(), "--command", "vertical-classes", "--classes", "初三9班",
          "--tsv"},
         2,
         "学校中没有这些名称：初三9班"},
        {{"report", path.string(), "--command", "vertical-classes", "--teachers", "张三", "--tsv"},
         2,
         "不用 --teachers"},
        {{"report", path.string(), "--command", "vertical-teachers-by-course", "--tsv"},
         2,
         "需要 --course"},
        {{"report", path.string(), "--command", "adjustments", "--tsv"}, 1, "以前没有原始课程表！"},
        {{"report", path.string(), "--command", "adjustments", "--against", path.string(), "--tsv"},
         1,
         "并没有对课程进行调整"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.said;
        EXPECT_NE(m_err.str().find(c.said), std::string::npos) << m_err.str();
    }
}

TEST_F(CliTest, CheckItemPrintsTheCheckWindowsOverallText) {
    const fs::path path = write("school.tz", file(kSchool));
    // Each case is run as check on kSchool plus its extra arguments, and stdout must equal the
    // printed text exactly.
    const struct {
        std::vector<std::string> args;
        int code;
        const char* printed;
    } cases[] = {
        {{"--item", "9", "--x", "1"}, 0, "<张三>教师上午任课数：\n该教师在上午安排了 1 节课程\n"},
        {{"--item", "6", "--period", "1", "--x", "1"},
         0,
         "<张三>：\n该教师在上午第：1 节，安排了 1 节课程\n"},
        {{"--item", "6", "--period", "1"}, 0, "所有教师在该位置课时数均正常！\n"},
        {{"--item", "13"}, 0, "所有场地在其相应 尽量不排 的位置均无课程！\n"},
        {{"--item", "1"},
         0,
         "      <初一1班>班未排课程：\n 早自习: 语文 1节; \n 上下午: 语文 4节; 音乐 0.5节; \n"
         " 晚自习: 语文 2节; \n      <初一2班>班未排课程：\n 上下午: 语文 6节; \n"
         " 晚自习: 语文 1节; \n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"check", path.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(run(args), c.code) << m_err.str();
        EXPECT_EQ(m_out.str(), c.printed);
    }
    // Period 5 is beyond the 4 morning periods, so it is refused by the check itself with exit 1.
    EXPECT_EQ(run({"check", path.string(), "--item", "6", "--period", "5"}), 1);
    EXPECT_NE(m_err.str().find("输入错误！上午仅有 4 节课！"), std::string::npos) << m_err.str();
    EXPECT_EQ(run({"check", path.string(), "--item", "14"}), 2);
    // Negative, fractional and empty periods are usage errors, exit 2.
    for (const char* period : {"-2", "2.9", ""}) {
        EXPECT_EQ(run({"check", path.string(), "--item", "6", "--period", period}), 2) << period;
    }
    EXPECT_EQ(run({"check", path.string(), "--item", "9", "--x", "4x"}), 2);
    EXPECT_NE(m_err.str().find("--x 只能是数字：4x"), std::string::npos) << m_err.str();
    // --item and --report together are refused with 2.
    EXPECT_EQ(run({"check", path.string(), "--item", "1", "--report", "9"}), 2);
}
