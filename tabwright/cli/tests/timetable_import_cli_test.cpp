/*
 * Checks the template and import-timetable commands on the demo school: the template's layout, a
 * full round trip of a scheduled timetable through it, what the import flags do with an empty
 * template, and the messages and refusals. The suite schedules the demo once and writes its blank
 * template. blank reads that workbook again for each test. Tests fill cells at row (day - 1) *
 * periods + period and column 3 + class, save them with write, import into a separate output file
 * and read it back with open.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/cli/cli.h"
#include "tabwright/cli/command_support.h"

#include "spreadsheet/workbook.h"
#include "spreadsheet/xlsx_writer.h"
#include "tabwright/document/tz_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;
using tabwright::cli::runCli;
using namespace tabwright;

namespace {

// The demo school scheduled once for every case, and its empty import template.
class TimetableImportCliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_folder = common::testing::uniqueTempFolder("tw_timetable_import_cli");
        fs::remove_all(s_folder);
        fs::create_directories(s_folder);
        s_school = s_folder / "demo.tz";
        std::ostringstream out;
        std::ostringstream err;
        // && skips the template when scheduling fails. s_ready is false unless both commands exit
        // 0, and SetUp checks it before every test.
        s_ready = runCli({"schedule", (fs::path(TW_EXAMPLES_DIR) / "demo.tz").string(), "-o",
                          s_school.string(), "--seed", "3", "--time-limit", "10"},
                         out, err) == 0 &&
                  runCli({"template", s_school.string(), "-o", (s_folder / "blank.xlsx").string()},
                         out, err) == 0;
    }
    static void TearDownTestSuite() { fs::remove_all(s_folder); }
    void SetUp() override { ASSERT_TRUE(s_ready); }

    int run(std::vector<std::string> args) {
        m_out.str({});
        m_err.str({});
        return runCli(args, m_out, m_err);
    }

    static std::optional<cli::OpenSchool> open(const fs::path& file) {
        std::ostringstream err;
        int code = 0;
        return cli::openSchool(file.string(), cli::Arguments{}, err, code);
    }
    // After a failed read, the EXPECT records the error and an empty Workbook is returned, so the
    // test goes on and fails on its own checks.
    static spreadsheet::Workbook blank() {
        spreadsheet::ReadResult read =
            spreadsheet::readWorkbook((s_folder / "blank.xlsx").string());
        EXPECT_TRUE(read.workbook) << read.error;
        return read.workbook ? std::move(*read.workbook) : spreadsheet::Workbook{};
    }
    static fs::path write(const spreadsheet::Workbook& book, const std::string& name) {
        const fs::path file = s_folder / name;
        EXPECT_TRUE(spreadsheet::writeXlsx(book, file).ok);
        return file;
    }
    // The periods of one day, used to find a day's block of rows in the template.
    static int periods(const engine::Engine& e) { return e.week.periodcount(); }
    // Occupied week cells of every class.
    static int lessons(const engine::Engine& e) {
        int count = 0;
        for (std::size_t c = 0; c < e.timetable.size(); ++c) {
            for (int d = 1; d <= e.week.daycount; ++d) {
                for (int p = 1; p <= e.week.periodcount(); ++p) {
                    count += e.cell(static_cast<int>(c), {d, p})->course.empty() ? 0 : 1;
                }
            }
        }
        return count;
    }

    static inline fs::path s_folder;
    static inline fs::path s_school;
    static inline bool s_ready = false;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

} // namespace

TEST_F(TimetableImportCliTest, TemplateHasTheClassesAndTheWeek) {
    const spreadsheet::Workbook book = blank();
    // Row 0 holds the class names from column 3, 初一(1)班, to column 14, 初三(4)班: 12 classes. Then
    // comes one row per day and period, 5 days of 10, so row 11 is day 2 period 1, labelled 星期二.
    ASSERT_EQ(book.sheets().size(), 1u);
    const spreadsheet::Sheet& sheet = book.sheets().front();
    EXPECT_EQ(sheet.name(), "LoadTosheet");
    EXPECT_EQ(sheet.text(0, 3), "初一(1)班");
    EXPECT_EQ(sheet.text(0, 14), "初三(4)班");
    EXPECT_EQ(sheet.rowCount(), 1 + 5 * 10);
    EXPECT_EQ(sheet.text(11, 0), "星期二");

    // An .xls output is refused with exit 2 and not created; leaving out -o is also exit 2.
    EXPECT_EQ(run({"template", s_school.string(), "-o", (s_folder / "t.xls").string()}), 2);
    EXPECT_FALSE(fs::exists(s_folder / "t.xls"));
    EXPECT_EQ(run({"template", s_school.string()}), 2);
}

// The scheduled timetable written into the template and imported with force into the file
// comes back cell for cell; the import is written only to OUT.
TEST_F(TimetableImportCliTest, RoundTripThroughTheTemplate) {
    const std::optional<cli::OpenSchool> scheduled = open(s_school);
    ASSERT_TRUE(scheduled && scheduled->init.ok);
    const engine::Engine& e = scheduled->engine;
    // More than 400 lessons shows that scheduling really filled the timetable before it is
    // exported.
    ASSERT_GT(lessons(e), 400);
    spreadsheet::Workbook book = blank();
    const int periods = e.week.periodcount();
    for (std::size_t c = 0; c < e.timetable.size(); ++c) {
        for (int d = 1; d <= e.week.daycount; ++d) {
            for (int p = 1; p <= periods; ++p) {
                const engine::classsheetinfm& cell = *e.cell(static_cast<int>(c), {d, p});
                if (!cell.course.empty()) {
                    // A paired lesson goes into one cell as course/secondCourse. For example,
                    // class 0 on day 2 period 1, with 10 periods a day, lands at row 11, column 3.
                    book.sheets().front().setText(
                        (d - 1) * periods + p, 3 + static_cast<int>(c),
                        cell.course + (cell.secondCourse.empty() ? "" : "/" + cell.secondCourse));
                }
            }
        }
    }
    const fs::path filled = write(book, "filled.xlsx");
    const fs::path out = s_folder / "out.tz";
    // The target is the unscheduled demo file, and --force makes lessons that would be refused go
    // in anyway. The result is read back from out.
    ASSERT_EQ(run({"import-timetable", (fs::path(TW_EXAMPLES_DIR) / "demo.tz").string(),
                   filled.string(), "-o", out.string(), "--force"}),
              0)
        << m_err.str();
    EXPECT_NE(m_out.str().find("已导入完成！导入了 12 个班级"), std::string::npos) << m_out.str();
    const std::optional<cli::OpenSchool> imported = open(out);
    ASSERT_TRUE(imported && imported->init.ok);
    // Every cell of every class must match in both the course and the second course.
    for (std::size_t c = 0; c < e.timetable.size(); ++c) {
        for (int d = 1; d <= e.week.daycount; ++d) {
            for (int p = 1; p <= periods; ++p) {
                const engine::classsheetinfm& was = *e.cell(static_cast<int>(c), {d, p});
                const engine::classsheetinfm& now =
                    *imported->engine.cell(static_cast<int>(c), {d, p});
                EXPECT_EQ(now.course, was.course) << c << " " << d << "." << p;
                EXPECT_EQ(now.secondCourse, was.secondCourse) << c << " " << d << "." << p;
            }
        }
    }
}

// The flags on an empty template: a class the template leaves empty keeps its lessons unless
// --clear-empty; then each class is cleared to its fixed lessons, and --import-blanks with
// --no-clear empties every cell; --no-clear alone keeps the timetable.
TEST_F(TimetableImportCliTest, FlagsOnAnEmptyTemplate) {
    // blank.xlsx carries no lessons, so each case shows only what the flags do to the scheduled
    // timetable.
    const int scheduled = lessons(open(s_school)->engine);
    const fs::path empty = s_folder / "blank.xlsx";
    const fs::path out = s_folder / "flags.tz";
    // Each case gives flags and the inclusive range of lessons left. All lessons stay by default,
    // with --import-blanks alone, and with --no-clear plus --clear-empty. --clear-empty alone
    // leaves at least one lesson but fewer than all. All three flags together leave none.
    const struct {
        std::vector<std::string> flags;
        int low, high; // lessons left
    } cases[] = {
        {{}, scheduled, scheduled},
        {{"--import-blanks"}, scheduled, scheduled},
        {{"--clear-empty"}, 1, scheduled - 1},
        {{"--no-clear", "--clear-empty"}, scheduled, scheduled},
        {{"--no-clear", "--import-blanks", "--clear-empty"}, 0, 0},
    };
    for (const auto& c : cases) {
        // Every case writes the same out file, read back before the next run.
        std::vector<std::string> args = {"import-timetable", s_school.string(), empty.string(),
                                         "-o", out.string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        ASSERT_EQ(run(args), 0) << m_err.str();
        const int left = lessons(open(out)->engine);
        EXPECT_GE(left, c.low) << args.back();
        EXPECT_LE(left, c.high) << args.back();
    }
}

// A refused lesson is printed and left out unless forced; a template of another school's week
// and an unreadable workbook write nothing and exit 2.
TEST_F(TimetableImportCliTest, MessagesAndRefusals) {
    const std::optional<cli::OpenSchool> school = open(s_school);
    const engine::Engine& e = school->engine;
    // Two classes' Monday first regular period both taught the first class's course there by the
    // same teacher: the second refuses.
    const int first = e.week.firstMorning();
    const engine::classsheetinfm& lesson = *e.cell(0, {1, first});
    ASSERT_FALSE(lesson.course.empty());
    int other = -1;
    // Looks through classes after the first for a plan line with the same teacher and course and
    // no merged classes. The outer loop stops at the first match, and other stays -1 if none is
    // found, failing the assertion.
    for (std::size_t c = 1; c < e.classplantable.size() && other < 0; ++c) {
        for (const engine::classplaninfm& line : e.classplantable[c].lines) {
            if (line.teacher == lesson.teacher && line.course == lesson.course &&
                line.mergedClasses.empty()) {
                other = static_cast<int>(c);
            }
        }
    }
    ASSERT_GE(other, 0);
    spreadsheet::Workbook book = blank();
    // Row first is day 1 at that period, so the other class gets the same teacher at the same time
    // as class 0.
    book.sheets().front().setText(first, 3 + other, lesson.course);
    book.sheets().front().setText(periods(e) + first, 3, "不是课程"); // Tuesday, first class
    const fs::path filled = write(book, "conflict.xlsx");
    const fs::path out = s_folder / "conflict.tz";
    // With --no-clear the run still exits 0. The output names the teacher, says the lesson was not
    // imported, and reports that 不是课程 is not a known course.
    ASSERT_EQ(run({"import-timetable", s_school.string(), filled.string(), "-o", out.string(),
                   "--no-clear"}),
              0)
        << m_err.str();
    EXPECT_NE(m_out.str().find(lesson.teacher), std::string::npos) << m_out.str();
    EXPECT_NE(m_out.str().find("课程未能导入到软件中。"), std::string::npos);
    EXPECT_NE(m_out.str().find("不是课程 课程在排课软件课程名称中没有找到！"), std::string::npos);
    // With --force the same lesson is reported as forced in, and the other class's Monday cell
    // holds it.
    ASSERT_EQ(run({"import-timetable", s_school.string(), filled.string(), "-o", out.string(),
                   "--no-clear", "--force"}),
              0);
    EXPECT_NE(m_out.str().find("课程已被强制导入到软件中。"), std::string::npos) << m_out.str();
    EXPECT_EQ(open(out)->engine.cell(other, {1, first})->course, lesson.course);

    // A template of another week: the first column is a day out.
    spreadsheet::Workbook shifted = blank();
    // Row 1 column 0 is the first day's first period. 星期二 there makes the template's week disagree
    // with the school, and the error points at 第2行A列.
    shifted.sheets().front().setText(1, 0, "星期二");
    const fs::path refused = write(shifted, "shifted.xlsx");
    const fs::path nothing = s_folder / "nothing.tz";
    EXPECT_EQ(
        run({"import-timetable", s_school.string(), refused.string(), "-o", nothing.string()}), 2);
    EXPECT_NE(m_err.str().find("第2行A列"), std::string::npos) << m_err.str();
    EXPECT_FALSE(fs::exists(nothing));
    // The .tz file given as the workbook cannot be read: exit 2, nothing written.
    EXPECT_EQ(
        run({"import-timetable", s_school.string(), s_school.string(), "-o", nothing.string()}), 2);
    EXPECT_FALSE(fs::exists(nothing));
    // Leaving out -o is a usage error too.
    EXPECT_EQ(run({"import-timetable", s_school.string(), refused.string()}), 2);

    // Conditions that do not initialise: their message, then what the import needs.
    const fs::path bad = s_folder / "bad.tz";
    // A file with only a weekcount section does not initialise. Both the import and the template
    // then exit 1 and write nothing.
    ASSERT_TRUE(document::writeTzFile(
                    bad, {{"weekcount_begin", "9|9|9|9|9|", "weekcount_end"}, std::nullopt})
                    .ok);
    EXPECT_EQ(run({"import-timetable", bad.string(), filled.string(), "-o", nothing.string()}), 1);
    EXPECT_NE(m_err.str().find("完成排课条件第1－4步的录入后，才能正常导入!"), std::string::npos)
        << m_err.str();
    EXPECT_FALSE(fs::exists(nothing));
    EXPECT_EQ(run({"template", bad.string(), "-o", (s_folder / "bad.xlsx").string()}), 1);
    EXPECT_FALSE(fs::exists(s_folder / "bad.xlsx"));
}
