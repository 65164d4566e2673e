/*
 * Tests writeXlsx by writing one sample workbook and checking it three ways. openpyxl, through a
 * small Python script, reports the sheets, merges, widths, heights and cell styles it sees. The
 * project's own readWorkbook reads the file back. Workbooks that break a limit must be refused
 * with an error naming the file, and any file already at that path must keep its contents. Each
 * test gets a fresh folder under the system temporary directory, which TearDown removes. The
 * openpyxl test skips when python3 or openpyxl is missing, and the reader test skips when the
 * reader says it cannot read .xlsx yet.
 */
#include "spreadsheet/xlsx_writer.h"

#include "spreadsheet/workbook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace spreadsheet;
namespace fs = std::filesystem;

namespace {

// A fixed interpreter path; both openpyxlAvailable and dump run this exact binary.
constexpr const char* kPython = "/usr/bin/python3";

// Everything openpyxl sees in a workbook, one line per fact:
//   A <active index> / S <index> <title> / M <sheet> <range> / W <sheet> <column> <whole width>
//   H <sheet> <row> <height> / C <sheet> <cell> <type> <value as JSON> <number format> b= s= h= v=
//   w=
constexpr const char* kDumpScript = R"(import json, sys
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("A", wb.worksheets.index(wb.active))
for i, ws in enumerate(wb.worksheets):
    print("S", i, ws.title)
    for m in sorted(str(r) for r in ws.merged_cells.ranges):
        print("M", ws.title, m)
    for key, d in sorted(ws.column_dimensions.items()):
        if d.customWidth:
            print("W", ws.title, key, int(d.width))
    for key, d in sorted(ws.row_dimensions.items()):
        if d.customHeight:
            print("H", ws.title, key, d.height)
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            print("C", ws.title, c.coordinate, c.data_type, json.dumps(c.value, ensure_ascii=False),
                  c.number_format, "b=%s" % c.font.b, "s=%s" % c.font.sz,
                  "h=%s" % c.alignment.horizontal, "v=%s" % c.alignment.vertical,
                  "w=%s" % c.alignment.wrap_text)
)";

// Fixture giving each test its own scratch folder, plus helpers to inspect a written file.
class XlsxWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name in the folder name keep concurrent test processes, and
        // separate tests, from sharing files.
        m_folder = fs::temp_directory_path() /
                   ("tw_xlsx_writer_test_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears anything left by an earlier run that crashed with the same process id and test
        // name, so every test starts from an empty folder.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // True only when the interpreter exists and importing openpyxl exits with status 0; the import
    // error text is discarded.
    static bool openpyxlAvailable() {
        return fs::exists(kPython) &&
               std::system((std::string(kPython) + " -c 'import openpyxl' 2>/dev/null").c_str()) ==
                   0;
    }

    // openpyxl's view of the file, one fact a line.
    std::vector<std::string> dump(const fs::path& file) {
        // The script is rewritten on every call. Its output and stderr both go to dump.txt, so a
        // Python traceback ends up in the returned lines and shows in failure messages.
        const fs::path script = m_folder / "dump.py";
        const fs::path out = m_folder / "dump.txt";
        std::ofstream(script) << kDumpScript;
        const std::string command = std::string(kPython) + " '" + script.string() + "' '" +
                                    file.string() + "' > '" + out.string() + "' 2>&1";
        // EXPECT rather than ASSERT, so whatever openpyxl printed is still returned and shown by
        // the caller.
        EXPECT_EQ(std::system(command.c_str()), 0);
        std::ifstream in(out);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Reads the whole file as raw bytes; the tests compare it with "old" to prove a failed write
    // left the earlier file untouched.
    static std::string fileText(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // A school list as both programs write one: a merged bold title, a header row, names, ids
    // kept as text, scores, a text that looks like a formula, a second sheet shown first.
    static Workbook sample() {
        Workbook book;
        Sheet& list = book.addSheet("名单");
        list.setText(0, 0, "初一年级名单", {.bold = true, .fontSize = 14});
        // Rows 0..0, columns 0..2 become A1:C1; the text set on (0, 1) next is covered by this
        // merge and must not be written.
        list.merge(0, 0, 0, 2);
        list.setText(0, 1, "hidden by the merge");
        list.setText(1, 0, "学号", {.bold = true});
        list.setText(1, 1, "姓名", {.bold = true});
        list.setText(1, 2, "成绩", {.bold = true});
        // The text flag makes the cell carry number format "@" (shown as A3), so "007" keeps its
        // leading zeros.
        list.setText(2, 0, "007", {.text = true});
        list.setText(2, 1, "张三\n（走读）", {.wrap = true});
        list.setNumber(2, 2, 1.5);
        list.setText(3, 0, "=1+2");
        list.setBoolean(3, 1, true);
        list.setNumber(4, 0, 42);
        // Rows 4..5, columns 0..1 give A5:B6, whose top-left value 42 stays a number.
        list.merge(4, 0, 5, 1);            // a number as the value of a merged range
        list.setText(5, 3, "编号_x0041_"); // looks like an escaped character, and is not one
        // Column index 1 is B, and row index 0 is row "1" in openpyxl's output.
        list.setColumnWidth(1, 20);
        list.setRowHeight(0, 30);
        Sheet& second = book.addSheet("课表（一）");
        second.setText(0, 0, "星期一", {.centred = true});
        // Makes the second sheet the active one, which the dump reports as "A 1".
        book.setActiveSheet(1);
        return book;
    }

    fs::path m_folder;
};

// Matches whole lines exactly, so every field of an expected fact must agree.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    return all;
}

} // namespace

TEST_F(XlsxWriter, OpenpyxlReadsWhatWeWrite) {
    if (!openpyxlAvailable()) {
        GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
    }
    const fs::path file = m_folder / "名单.xlsx";
    const common::FileResult written = writeXlsx(sample(), file);
    ASSERT_TRUE(written.ok) << written.error;
    const std::vector<std::string> lines = dump(file);
    // The top-left cells of both merges come back centred both ways although only the second
    // sheet's cell asked for centring. Unstyled cells report font size 11.0.
    const char* expected[] = {
        "A 1",
        "S 0 名单",
        "S 1 课表（一）",
        "M 名单 A1:C1",
        "M 名单 A5:B6",
        "W 名单 B 20",
        "H 名单 1 30.0",
        "C 名单 A1 s \"初一年级名单\" General b=True s=14.0 h=center v=center w=None",
        "C 名单 A2 s \"学号\" General b=True s=11.0 h=None v=None w=None",
        "C 名单 A3 s \"007\" @ b=False s=11.0 h=None v=None w=None",
        "C 名单 B3 s \"张三\\n（走读）\" General b=False s=11.0 h=None v=None w=True",
        "C 名单 C3 n 1.5 General b=False s=11.0 h=None v=None w=None",
        "C 名单 A4 s \"=1+2\" General b=False s=11.0 h=None v=None w=None",
        "C 名单 B4 b true General b=False s=11.0 h=None v=None w=None",
        "C 名单 A5 n 42 General b=False s=11.0 h=center v=center w=None",
        "C 名单 D6 s \"编号_x0041_\" General b=False s=11.0 h=None v=None w=None",
        "C 课表（一） A1 s \"星期一\" General b=False s=11.0 h=center v=center w=None",
    };
    for (const char* line : expected) {
        EXPECT_TRUE(has(lines, line)) << "missing: " << line << "\nopenpyxl saw:\n"
                                      << joined(lines);
    }
    // The cell under the title's merge is not written; nothing else is either.
    EXPECT_FALSE(joined(lines).find("hidden by the merge") != std::string::npos) << joined(lines);
    // Twelve cells: the nine listed for 名单, the two unlisted headers at B2 and C2, and the one
    // cell on the second sheet.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == 'C'; }),
        12)
        << joined(lines);
}

TEST_F(XlsxWriter, OursReadsWhatWeWrite) {
    const fs::path file = m_folder / "名单.xlsx";
    ASSERT_TRUE(writeXlsx(sample(), file).ok);
    const ReadResult read = readWorkbook(file.string());
    // Only this reader message counts as "not implemented"; any other failure falls through to the
    // assertion below.
    if (!read.workbook && read.error.find("尚不能读取") != std::string::npos) {
        GTEST_SKIP() << "the .xlsx reader is not there yet";
    }
    ASSERT_TRUE(read.workbook) << read.error;
    const Workbook& book = *read.workbook;
    ASSERT_EQ(book.sheets().size(), 2u);
    EXPECT_EQ(book.activeSheet(), 1u);
    const Sheet& list = book.sheets()[0];
    EXPECT_EQ(list.name(), "名单");
    EXPECT_EQ(book.sheets()[1].name(), "课表（一）");
    EXPECT_EQ(list.text(0, 0), "初一年级名单");
    // An empty string shows the cell hidden under the title merge was not stored.
    EXPECT_EQ(list.text(0, 1), "");
    EXPECT_EQ(list.text(2, 0), "007");
    EXPECT_EQ(list.text(2, 1), "张三\n（走读）");
    // text() renders numbers in their shortest form and the boolean as "TRUE", while cell()->kind
    // keeps the original types.
    EXPECT_EQ(list.text(2, 2), "1.5");
    EXPECT_EQ(list.text(3, 0), "=1+2");
    EXPECT_EQ(list.text(3, 1), "TRUE");
    EXPECT_EQ(list.text(4, 0), "42");
    EXPECT_EQ(list.text(5, 3), "编号_x0041_");
    ASSERT_NE(list.cell(2, 0), nullptr);
    EXPECT_EQ(list.cell(2, 0)->kind, CellKind::Text);
    EXPECT_EQ(list.cell(2, 2)->kind, CellKind::Number);
    EXPECT_EQ(list.merges(), (std::vector<Merge>{{0, 0, 0, 2}, {4, 0, 5, 1}}));
}

TEST_F(XlsxWriter, RefusesWhatCannotBeWrittenAndKeepsTheOldFile) {
    const fs::path file = m_folder / "成绩.xlsx";
    // Each refused case below must leave these three bytes unchanged.
    std::ofstream(file) << "old";
    // Thirty-two characters, one more than the sheet-name limit the first case tests.
    const std::string thirtyTwo =
        "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二";
    const struct {
        const char* what;
        std::function<void(Workbook&)> build;
        const char* says;
    } cases[] = {
        {"too long", [&](Workbook& b) { b.addSheet(thirtyTwo); }, "超过31个字符"},
        {"bracket", [](Workbook& b) { b.addSheet("初一[1]"); }, "初一[1]"},
        {"colon", [](Workbook& b) { b.addSheet("8:00"); }, "不允许的字符"},
        {"star", [](Workbook& b) { b.addSheet("a*b"); }, "不允许的字符"},
        {"question", [](Workbook& b) { b.addSheet("谁?"); }, "不允许的字符"},
        {"slash", [](Workbook& b) { b.addSheet("1/2"); }, "不允许的字符"},
        {"backslash", [](Workbook& b) { b.addSheet("1\\2"); }, "不允许的字符"},
        {"apostrophe", [](Workbook& b) { b.addSheet("'名单'"); }, "单引号"},
        {"empty", [](Workbook& b) { b.addSheet(""); }, "不能为空"},
        {"duplicate",
         [](Workbook& b) {
             b.addSheet("Sheet");
             b.addSheet("sheet");
         },
         "重复"},
        {"bad second sheet",
         [](Workbook& b) {
             b.addSheet("好").setText(0, 0, "x");
             b.addSheet("坏/");
         },
         "坏/"},
        {"not a number",
         [](Workbook& b) {
             // Row index 2 and column index 1 name the cell B3, which the error must mention.
             b.addSheet("表").setNumber(2, 1, std::numeric_limits<double>::quiet_NaN());
         },
         "B3"},
        {"too many rows", [](Workbook& b) { b.addSheet("表").setText(1048576, 0, "x"); }, "超出了"},
        {"too many columns", [](Workbook& b) { b.addSheet("表").setText(0, 16384, "x"); },
         "超出了"},
        {"overlapping merges",
         [](Workbook& b) {
             Sheet& s = b.addSheet("表");
             s.merge(0, 0, 1, 1);
             s.merge(1, 1, 2, 2);
         },
         "重叠"},
        {"text too long",
         [](Workbook& b) { b.addSheet("表").setText(0, 0, std::string(32768, 'x')); }, "32767"},
    };
    // Each case starts from a fresh workbook. The error must contain both the target path and the
    // case's expected fragment.
    for (const auto& c : cases) {
        Workbook book;
        c.build(book);
        const common::FileResult result = writeXlsx(book, file);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.error.find(file.string()), std::string::npos) << c.what << result.error;
        EXPECT_NE(result.error.find(c.says), std::string::npos) << c.what << ": " << result.error;
        EXPECT_EQ(fileText(file), "old") << c.what;
    }
    // The limits themselves are fine.
    Workbook book;
    // Each of these characters takes three bytes in UTF-8, so dropping three bytes leaves exactly
    // 31 characters. Row 1048575 and column 16383 are the last zero-based indices, one below the
    // values refused above.
    book.addSheet(thirtyTwo.substr(0, thirtyTwo.size() - 3)).setText(1048575, 16383, "角落");
    const common::FileResult written = writeXlsx(book, file);
    EXPECT_TRUE(written.ok) << written.error;
}

TEST_F(XlsxWriter, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
    // Nothing of ours is left in the temporary folder, whatever happens.
    const fs::path temporary = m_folder / "tmp";
    // TMPDIR is pointed at a folder inside the test folder, so leftover temporary files can be
    // counted; the old value is saved to restore afterwards.
    fs::create_directories(temporary);
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", temporary.c_str(), 1);

    // The verified write's file beside the target gets a longer name than the folder allows:
    // the write fails after the workbook was made, and the old file stays.
    const fs::path target = m_folder / (std::string(245, 'a') + ".xlsx");
    std::ofstream(target) << "old";
    const common::FileResult failed = writeXlsx(sample(), target);
    EXPECT_FALSE(failed.ok);
    // rfind with position 0 checks that the error message begins with the target path.
    EXPECT_EQ(failed.error.rfind(target.string(), 0), 0u) << failed.error;
    EXPECT_EQ(fileText(target), "old");

    // A parent folder that does not exist must also fail, with the path first in the error.
    const fs::path missing = m_folder / "没有的文件夹" / "x.xlsx";
    const common::FileResult noFolder = writeXlsx(sample(), missing);
    EXPECT_FALSE(noFolder.ok);
    EXPECT_EQ(noFolder.error.rfind(missing.string(), 0), 0u) << noFolder.error;

    // A refused workbook and then a successful write to the same path, so both outcomes pass
    // through the redirected temporary folder.
    Workbook refused;
    refused.addSheet("a/b");
    EXPECT_FALSE(writeXlsx(refused, m_folder / "x.xlsx").ok);
    EXPECT_TRUE(writeXlsx(sample(), m_folder / "x.xlsx").ok);

    // TMPDIR is restored before the check so a failing expectation cannot leave it redirected for
    // later tests.
    if (oldTmp) {
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    // No failed or successful write may leave a temporary file behind.
    EXPECT_TRUE(fs::is_empty(temporary));
}
