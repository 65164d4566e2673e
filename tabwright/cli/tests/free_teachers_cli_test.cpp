/*
 * Checks that the free-teachers command prints, for a small school written to a temporary .tz
 * file, exactly what the window's logic returns for the same conditions and grade filter, and that
 * it refuses malformed times and grades. SetUp writes kSchool line by line. run puts the command
 * and the file path before the case's own arguments. windowText replays the same query through a
 * Session and the views functions, so each case compares both outputs.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/cli/cli.h"

#include "common/codepage.h"
#include "common/non_interactive_dialogs.h"
#include "common/progress.h"
#include "tabwright/document/tz_codec.h"
#include "tabwright/shell/session.h"
#include "tabwright/views/free_teachers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using tabwright::cli::runCli;

namespace {

// Builds one classplan line from the course, teacher and weekly count, then middle fields that are
// the same for every line of kSchool. The last two fields are the paired second-half course and
// the co-teacher group, as used by 美术/音乐 and 体育 in 八1.
std::string plan(const std::string& course, const std::string& teacher, const std::string& weekly,
                 const std::string& partner = "", const std::string& group = "") {
    return course + "|" + teacher + "|" + weekly +
           "||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓||" + partner + "|" + group +
           "||";
}

// Week 5|1|4|3|1 (the morning is periods 2 to 5). Monday morning 3 holds 美术 of 丙 with 音乐 of
// 丁 as second half, morning 4 体育 co-taught by 戊 (empty teacher field); 乙 teaches Monday
// morning 2 and 甲 Tuesday morning 1. 己 teaches only 十班, which has no grade.
const std::vector<std::string> kSchool = {
    "condition_begin",
    "weekcount_begin",
    "5|1|4|3|1|",
    "weekcount_end",
    "course_begin",
    "语文|自动|自动|是|不是|正常|无所谓||",
    "数学|自动|自动|是|是|正常|无所谓||",
    "美术|自动|自动|不是|不是|正常|无所谓||",
    "音乐|自动|自动|不是|不是|正常|无所谓||",
    "体育|自动|自动|不是|不是|正常|无所谓||",
    "course_end",
    "teacher_begin",
    "甲|",
    "乙|",
    "丙|",
    "丁|",
    "戊|",
    "己|",
    "teacher_end",
    "classname_begin",
    "七1|正常|7 年级|",
    "八1|正常|8 年级|",
    "十班|正常||",
    "classname_end",
    "classplan@七1_begin",
    plan("语文", "乙", "5节"),
    plan("数学", "甲", "5节"),
    plan("美术", "丙", "1节"),
    "classplan@七1_end",
    "classplan@八1_begin",
    plan("数学", "甲", "5节"),
    plan("美术", "丙", "0.5节", "音乐"),
    plan("音乐", "丁", "0.5节", "美术"),
    plan("体育", "", "2节", "", "戊&"),
    "classplan@八1_end",
    "classplan@十班_begin",
    plan("语文", "己", "5节"),
    "classplan@十班_end",
    "condition_end",
    "sheetinformation_begin",
    "sheet@七1_begin",
    "1.3|4|语文|乙||||||",
    "2.2|4|数学|甲||||||",
    "sheet@七1_end",
    "sheet@八1_begin",
    "1.4|4|美术|丙||音乐|丁|||",
    "1.5|4|体育|||||||",
    "sheet@八1_end",
    "sheet@十班_begin",
    "sheet@十班_end",
    "sheetinformation_end",
};

// Holds the temporary folder with school.tz and the streams that catch each run's output. run
// empties both streams first, so every check sees only the latest command.
class FreeTeachersCli : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = common::testing::uniqueTempFolder("tw_free_teachers_cli");
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        std::string bytes;
        for (const std::string& line : kSchool) {
            // Each line is converted to GB18030 before encodeLine. The stream is opened in binary
            // so the CRLF endings are written byte for byte.
            bytes += tabwright::document::encodeLine(common::utf8ToGb18030(line).text) + "\r\n";
        }
        std::ofstream(m_folder / "school.tz", std::ios::binary) << bytes;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string path() const { return (m_folder / "school.tz").string(); }

    int run(std::vector<std::string> args) {
        m_out.str({});
        m_err.str({});
        // The command name and the school file come first, so each case lists only its options.
        args.insert(args.begin(), {"free-teachers", path()});
        return runCli(args, m_out, m_err);
    }

    // The window's way: the file opened in a session, the conditions added one by one and the
    // grade questions answered "no".
    std::string
    windowText(const std::vector<std::tuple<int, tabwright::views::FreePart, int, int>>& conditions,
               const tabwright::views::GradeFilter& filter) {
        // Every dialog the session raises is answered No. The case for 十班 relies on this: a class
        // without a grade leaves its teacher in no grade.
        common::NonInteractiveDialogs dialogs(common::Answer::No);
        common::SilentProgress progress;
        tabwright::shell::Session session(dialogs, progress, m_folder / "path.ini");
        EXPECT_EQ(session.openFile(path()), tabwright::shell::OpenOutcome::Opened);
        tabwright::views::FreeTeacherState state;
        for (const auto& [day, part, from, to] : conditions) {
            tabwright::views::FreeDayEntry entry;
            // Only the slot for the given part of the day is set: enabled, with the given
            // inclusive period range.
            entry[static_cast<std::size_t>(part)] = {true, from, to};
            EXPECT_TRUE(tabwright::views::addFreeCondition(session, state, day, entry));
        }
        // A query that yields no text becomes "?", which never equals the CLI output, so such a
        // case fails instead of comparing empty strings.
        return tabwright::views::queryFreeTeachers(session, state, filter, {}).value_or("?");
    }

    fs::path m_folder;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

} // namespace

TEST_F(FreeTeachersCli, PrintsWhatTheWindowShows) {
    using tabwright::views::FreePart;
    // Each case pairs the CLI arguments with the equivalent window conditions, the grade filter as
    // grades plus strict flag, and the expected text. In the first case, Monday morning 3 and 4
    // (sheet periods 1.4 and 1.5) are taken by 丙, 丁 and 戊, so 甲, 乙 and 己 remain. The second case
    // adds Tuesday morning 1 (2.2), where 甲 teaches, leaving 乙 and 己. In the fifth, early 1 is
    // empty and morning 1 to 4 removes 乙, 丙, 丁 and 戊.
    const struct {
        std::vector<std::string> args;
        std::vector<std::tuple<int, FreePart, int, int>> conditions;
        tabwright::views::GradeFilter filter;
        const char* out;
    } cases[] = {
        {{"--at", "1.morning.3-4"}, {{1, FreePart::Morning, 3, 4}}, {}, "甲\n乙\n己\n"},
        {{"--at", "1.morning.3-4,2.morning.1-1"},
         {{1, FreePart::Morning, 3, 4}, {2, FreePart::Morning, 1, 1}},
         {},
         "乙\n己\n"},
        {{"--at", "1.morning.3-4", "--grades", "7,8", "--strict"},
         {{1, FreePart::Morning, 3, 4}},
         {{7, 8}, true},
         "甲\n"},
        // 十班 has no grade: 己 belongs to no grade, as after answering "no" in the window.
        {{"--at", "1.morning.3-4", "--grades", "7"},
         {{1, FreePart::Morning, 3, 4}},
         {{7}, false},
         "甲\n乙\n"},
        {{"--at", "1.early.1-1,1.morning.1-4"},
         {{1, FreePart::Early, 1, 1}, {1, FreePart::Morning, 1, 4}},
         {},
         "甲\n己\n"},
        {{"--at", "1.morning.2-4", "--grades", "8", "--strict"},
         {{1, FreePart::Morning, 2, 4}},
         {{8}, true},
         "没有符合查询条件的空课教师！\n"},
    };
    // Every case is checked twice: against the literal text, and against the window's text plus
    // the newline the CLI adds.
    for (const auto& c : cases) {
        ASSERT_EQ(run(c.args), 0) << m_err.str();
        EXPECT_EQ(m_out.str(), c.out) << c.args[1];
        EXPECT_EQ(m_out.str(), windowText(c.conditions, c.filter) + "\n") << c.args[1];
    }
}

TEST_F(FreeTeachersCli, RefusesMalformedTimesAndGrades) {
    // Each refusal gives a fragment of the expected error and its exit code, 2 by default. Day 6
    // passes the 1-to-7 check but is refused by this timetable with exit 1. The ranges 4-3 and 3-5
    // get the same message about the morning's four periods.
    const struct {
        std::vector<std::string> args;
        const char* said;
        int code = 2;
    } cases[] = {
        {{}, "需要一个课表文件和 --at"},
        {{"--at", "1.morning.3"}, "DAY.PART.FROM-TO"},
        {{"--at", "1.morning.3-4,x.afternoon.1-2"}, "x.afternoon.1-2"},
        {{"--at", "1.morning.-4"}, "DAY.PART.FROM-TO"},
        {{"--at", "1.noon.1-2"}, "未知的时段 noon"},
        {{"--at", "8.morning.1-2"}, "星期应为 1 到 7"},
        {{"--at", "6.morning.1-2"}, "6.morning.1-2：该课表没有该天的课程！", 1},
        {{"--at", "1.morning.1-1,1.morning.3-3"}, "同一天的上午只能给出一个节次范围"},
        {{"--at", "1.morning.3-5"}, "上午仅有 4 节课"},
        {{"--at", "1.morning.4-3"}, "上午仅有 4 节课"},
        {{"--at", "1.afternoon.0-1"}, "下午仅有 3 节课"},
        {{"--at", "1.morning.3-4", "--grades", "7,13"}, "--grades 应为 1 到 12"},
        {{"--at", "1.morning.3-4", "--grades", "初一"}, "--grades 应为 1 到 12"},
    };
    // Every refusal must also leave standard output empty.
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.said;
        EXPECT_NE(m_err.str().find(c.said), std::string::npos) << m_err.str();
        EXPECT_TRUE(m_out.str().empty());
    }
}
