/*
 * Runs the invigilate command on copies of the demo school with invigilation sections swapped in,
 * and checks the arranged sheet, the printed and JSON summaries, and the refusals. school() opens
 * the demo file, replaces each named singleton section with the given lines and writes the result
 * into the temporary folder. fullSchool supplies all four sections: rooms, exam plan, invigilators
 * and jiankaoxiangxijieci. The refusal tests build files that leave some of them out. sheetOf
 * reopens a written file and returns its jiankaosheet section.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/cli/cli.h"
#include "tabwright/cli/command_support.h"

#include "common/fields.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/school_file.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using tabwright::cli::runCli;
using namespace tabwright;
using Lines = std::vector<std::string>;

namespace {

// Exam time keys contain a newline. They appear verbatim in the plan, in the jiankaoxiangxijieci
// lines and in the sheet's third field, which the first test compares with kFirst.
const std::string kFirst = "2024-01-10\n(08:00--10:00)";
const std::string kSecond = "2024-01-11\n(14:00--16:00)";

// The demo school with invigilation sections: three rooms, two exam times, its teachers as
// invigilators (quota text as given).
class InvigilateCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = common::testing::uniqueTempFolder("tw_invigilate_cli");
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The second fields give two, two and one seats.
    static Lines rooms() {
        return {"第1考室|2 位|7 年级,|", "第2考室|2 位||", "第3考室|1 位|无所谓|"};
    }
    // At kFirst, 语文 uses rooms 1 and 2 and 数学 uses room 3; at kSecond, 英语 uses all three. That
    // makes three room rows per time and five seats each time.
    static Lines plan() {
        return {kFirst + "|语文|7 年级|第1考室,第2考室,|", kFirst + "|数学|8 年级|第3考室,|",
                kSecond + "|英语|9 年级|第1考室,第2考室,第3考室,|"};
    }
    // One invigilator line per demo teacher: the quota is the second field and the remaining
    // fields are fixed.
    Lines teachers(const std::string& quota = "不限制") const {
        Lines lines;
        for (const std::string& name : demoTeachers()) {
            lines.push_back(name + "|" + quota + "|不是|不限制|不限制|不限制|不限制|");
        }
        return lines;
    }
    // The result is dereferenced without a check, so this assumes the demo file opens.
    static Lines demoTeachers() {
        std::ostringstream err;
        int code = 0;
        const auto school = cli::openSchool(demo().string(), cli::Arguments{}, err, code);
        Lines names;
        for (const auto& t : school->engine.teachertable) {
            names.push_back(t.name);
        }
        return names;
    }
    static fs::path demo() { return fs::path(TW_EXAMPLES_DIR) / "demo.tz"; }

    // Sections not named keep the demo's content. The file is written from contentToSave of the
    // opened document and engine; the EXPECTs record a failed open or write.
    fs::path school(const std::string& name, const std::map<std::string, Lines>& sections) {
        std::ostringstream err;
        int code = 0;
        auto opened = cli::openSchool(demo().string(), cli::Arguments{}, err, code);
        EXPECT_TRUE(opened) << err.str();
        for (const auto& [section, lines] : sections) {
            opened->document.replaceSection(document::singletonSection(section), lines);
        }
        const fs::path file = m_folder / name;
        EXPECT_TRUE(
            document::writeTzFile(file, engine::contentToSave(opened->document, opened->engine))
                .ok);
        return file;
    }
    fs::path fullSchool(const Lines& teacherLines) {
        return school("exam.tz",
                      {{"jiankaoground", rooms()},
                       {"kaoshixiangxi", plan()},
                       {"kaoshiteacher", teacherLines},
                       {"jiankaoxiangxijieci", {kFirst + "|1@2-3|", kSecond + "|2@5-6|"}}});
    }
    int run(std::vector<std::string> args) {
        m_out.str({});
        m_err.str({});
        return runCli(args, m_out, m_err);
    }
    // A file that does not open gives an empty list, which then fails the size assertion instead
    // of crashing.
    static Lines sheetOf(const fs::path& file) {
        std::ostringstream err;
        int code = 0;
        const auto opened = cli::openSchool(file.string(), cli::Arguments{}, err, code);
        return opened ? opened->document.sectionLines(document::singletonSection("jiankaosheet"))
                      : Lines{};
    }

    fs::path m_folder;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

} // namespace

TEST_F(InvigilateCliTest, ArrangesWritesTheSheetAndPrintsTheCounts) {
    const fs::path file = fullSchool(teachers());
    const fs::path out = m_folder / "out.tz";
    ASSERT_EQ(run({"invigilate", file.string(), "-o", out.string(), "--seed", "5", "--options",
                   "same-room,subject-avoid,avoid-lessons"}),
              0)
        << m_err.str();
    const Lines sheet = sheetOf(out);
    // One header line plus one line per room and time: three at kFirst and three at kSecond. The
    // header "2|3|" matches the printed counts of 2 exam times and 3 rooms.
    ASSERT_EQ(sheet.size(), 1u + 6u);
    EXPECT_EQ(sheet[0], "2|3|");
    // Every used room is seated; 第3考室 is not used at the first time's 语文 but by 数学.
    std::set<std::string> atFirst;
    // Field 5 is the room and field 6 its comma-separated names. A comma is appended before
    // splitting, and empty pieces are not counted as seated, so the count must equal the room's
    // seats.
    for (std::size_t i = 1; i < sheet.size(); ++i) {
        EXPECT_EQ(common::field(sheet[i], '|', 1), "1") << sheet[i];
        const Lines names = common::split(common::field(sheet[i], '|', 6) + ",", ',');
        const std::size_t seated = std::count_if(names.begin(), names.end(),
                                                 [](const std::string& n) { return !n.empty(); });
        EXPECT_EQ(seated, common::field(sheet[i], '|', 5) == "第3考室" ? 1u : 2u) << sheet[i];
        // Rows 1 to 3 belong to the first exam time. insert fails on a repeated name, so no
        // invigilator sits in two rooms at once.
        if (i <= 3) {
            for (const std::string& n : names) {
                EXPECT_TRUE(n.empty() || atFirst.insert(n).second) << n;
            }
        }
    }
    EXPECT_EQ(common::field(sheet[1], '|', 3), kFirst);
    EXPECT_EQ(common::field(sheet[1], '|', 7), "7 年级:语文,");
    const std::string said = m_out.str();
    EXPECT_NE(said.find("监考表已排设，种子 5：2 个考试时间，3 个考室"), std::string::npos) << said;
    EXPECT_NE(said.find("监考教师\t监考次数\t监考教师\t监考次数"), std::string::npos) << said;
    EXPECT_NE(said.find("所有考室都已安排监考教师。"), std::string::npos) << said;

    // The same seed gives the same sheet.
    const fs::path again = m_folder / "again.tz";
    ASSERT_EQ(run({"invigilate", file.string(), "-o", again.string(), "--seed", "5", "--options",
                   "same-room,subject-avoid,avoid-lessons"}),
              0);
    EXPECT_EQ(sheetOf(again), sheet);
}

TEST_F(InvigilateCliTest, JsonListsTheCountsAndTheRoomsLeftEmpty) {
    // Two invigilators for five seats at the first time: the 2-seat rooms come first and take
    // both; 第3考室 is left without one.
    const Lines names = demoTeachers();
    ASSERT_GE(names.size(), 2u);
    const fs::path file = fullSchool({names[0] + "|不限制|不是|不限制|不限制|不限制|不限制|",
                                      names[1] + "|不限制|是|不限制|不限制|不限制|不限制|"});
    const fs::path out = m_folder / "out.tz";
    ASSERT_EQ(run({"invigilate", file.string(), "-o", out.string(), "--seed", "1", "--json"}), 0)
        << m_err.str();
    const nlohmann::json json = nlohmann::json::parse(m_out.str());
    EXPECT_EQ(json["seed"], 1);
    EXPECT_EQ(json["examTimes"], 2);
    // Summing every count gives the seats filled over both exam times.
    int total = 0;
    for (const auto& c : json["counts"]) {
        total += c["count"].get<int>();
    }
    EXPECT_EQ(total, 2 * 1 + 2 * 1); // one room of two at each time
    // With only two invigilators at least two rooms stay unseated, and the list starts with the
    // first exam time.
    ASSERT_GE(json["empty"].size(), 2u);
    EXPECT_EQ(json["empty"][0]["examTime"], kFirst);
    EXPECT_EQ(json["written"], out.string());
}

TEST_F(InvigilateCliTest, RefusalsWriteNothing) {
    const fs::path out = m_folder / "out.tz";
    // Nobody with a quota.
    const fs::path zero = fullSchool(teachers("0 次"));
    // A quota of "0 次" for everyone is refused with exit 1 before any output file is made.
    EXPECT_EQ(run({"invigilate", zero.string(), "-o", out.string(), "--seed", "1"}), 1);
    EXPECT_NE(m_err.str().find("所有监考教师的监考次数都是 0"), std::string::npos) << m_err.str();
    EXPECT_FALSE(fs::exists(out));

    // No room section.
    const fs::path bare = school("bare.tz", {{"kaoshiteacher", teachers()}});
    // Without jiankaoground the rooms cannot be set up, so the run exits 1.
    EXPECT_EQ(run({"invigilate", bare.string(), "-o", out.string()}), 1);
    EXPECT_NE(m_err.str().find("监考场地初始化失败！"), std::string::npos) << m_err.str();

    // Lessons to avoid without the occupied periods.
    const fs::path unset = school(
        "unset.tz",
        {{"jiankaoground", rooms()}, {"kaoshixiangxi", plan()}, {"kaoshiteacher", teachers()}});
    // unset has no jiankaoxiangxijieci section, so the avoid-lessons option is refused. The next
    // run shows that the option is the only cause.
    EXPECT_EQ(run({"invigilate", unset.string(), "-o", out.string(), "--options", "avoid-lessons"}),
              1);
    EXPECT_NE(m_err.str().find("占用的课程节次"), std::string::npos) << m_err.str();
    EXPECT_FALSE(fs::exists(out));
    // Without the option the same file arranges.
    EXPECT_EQ(run({"invigilate", unset.string(), "-o", out.string()}), 0) << m_err.str();
}

TEST_F(InvigilateCliTest, BadUsage) {
    const fs::path file = fullSchool(teachers());
    const std::string out = (m_folder / "out.tz").string();
    // Each of these is a usage error with exit 2 and a message: no school file, no -o, a seed that
    // is not a number or is negative, an unknown option, and two options that cannot be combined.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"invigilate", file.string()},
          {"invigilate", "-o", out},
          {"invigilate", file.string(), "-o", out, "--seed", "x"},
          {"invigilate", file.string(), "-o", out, "--seed", "-3"},
          {"invigilate", file.string(), "-o", out, "--options", "same-room,fast"},
          {"invigilate", file.string(), "-o", out, "--options", "same-room,avoid-same-room"}}) {
        EXPECT_EQ(run(args), 2) << args.back();
        EXPECT_FALSE(m_err.str().empty());
    }
    // A missing school file is also exit 2, and no output file is made.
    EXPECT_EQ(run({"invigilate", (m_folder / "missing.tz").string(), "-o", out}), 2);
    EXPECT_FALSE(fs::exists(out));
}
