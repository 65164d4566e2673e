#include "tabwright/reports/report_grid.h"

#include "common/fields.h"
#include "spreadsheet/xlsx_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tabwright::reports;
using tabwright::document::Week;
namespace fs = std::filesystem;

namespace {

const FixedMetrics kMetrics{16, 16};
const Week kWeek{5, 0, 4, 3, 0}; // P = 7

LayoutOptions options(Week week = kWeek, bool emptyRow = false) { return {week, emptyRow}; }

// Kind 1, 2 or 4 with one block per name; data lines as (text, day, period).
struct Lesson {
    std::string text;
    int day;
    int period;
};
ReportBuffer blocks(ReportKind kind,
                    const std::vector<std::pair<std::string, std::vector<Lesson>>>& objects) {
    ReportBuffer buffer = ReportBuffer::ofKind(kind);
    if (kind != ReportKind::Stacked) {
        buffer.lines.push_back("全校总课程表");
    }
    for (const auto& [name, lessons] : objects) {
        std::vector<std::string> data;
        for (const Lesson& l : lessons) {
            data.push_back(reportDataLine(l.text, l.day, l.period));
        }
        buffer.appendBlock(name, data);
    }
    return buffer;
}

bool merged(const ReportGrid& grid, GridRange range) {
    const auto& m = grid.merges();
    return std::find(m.begin(), m.end(), range) != m.end();
}

// Every position of the grid holding the text.
std::vector<std::pair<int, int>> find(const ReportGrid& grid, const std::string& text) {
    std::vector<std::pair<int, int>> at;
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            if (grid.text(r, c) == text) {
                at.emplace_back(r, c);
            }
        }
    }
    return at;
}

} // namespace

TEST(ReportGridLayout, StackedBlocksPutTitlesPartsAndPeriodsInTheirRows) {
    const ReportBuffer buffer = blocks(ReportKind::Stacked, {{"一班 课程表",
                                                              {{"语文", 1, 1},
                                                               {"数学", 2, 7},
                                                               {"英语", 5, 5},
                                                               {"体育", 5, 5},
                                                               {"越界", 6, 1},
                                                               {"越界", 1, 8},
                                                               {"越界", 0, 1}}},
                                                             {"二班 课程表", {{"音乐", 3, 2}}}});
    ReportBuffer withJunk = buffer;
    withJunk.lines.insert(withJunk.lines.begin() + 3, "no position here");
    const ReportGrid grid = layoutReport(withJunk, options(), kMetrics);

    EXPECT_EQ(grid.columnWidth(0), 32); // "汉汉"
    EXPECT_EQ(grid.rowHeight(0), 16);
    EXPECT_EQ(grid.columnCount(), 7);
    EXPECT_EQ(grid.rowCount(), 23);

    // Block 1: title, days, the two part rows and the periods numbered within each part.
    EXPECT_EQ(grid.text(1, 1), "一班 课程表");
    EXPECT_EQ(grid.cell(1, 1).fontSize, 20);
    EXPECT_TRUE(merged(grid, {1, 1, 1, 6}));
    const char* days[] = {"星期一", "星期二", "星期三", "星期四", "星期五"};
    for (int d = 0; d < 5; ++d) {
        EXPECT_EQ(grid.text(2, d + 2), days[d]);
    }
    EXPECT_EQ(grid.text(3, 1), "上午");
    EXPECT_EQ(grid.cell(3, 1).fontSize, 10);
    EXPECT_EQ(grid.rowHeight(3), 23); // h("早") + 7
    EXPECT_TRUE(merged(grid, {3, 1, 3, 6}));
    EXPECT_EQ(grid.text(8, 1), "下午");
    EXPECT_TRUE(merged(grid, {8, 1, 8, 6}));
    EXPECT_EQ(grid.rowHeight(8), 23);
    EXPECT_EQ(grid.rowHeight(4), kDefaultRowHeight);
    const std::vector<std::pair<int, const char*>> numbers = {
        {4, "1"}, {5, "2"}, {6, "3"}, {7, "4"}, {9, "1"}, {10, "2"}, {11, "3"}};
    for (const auto& [row, number] : numbers) {
        EXPECT_EQ(grid.text(row, 1), number) << row;
    }
    EXPECT_TRUE(find(grid, "早自习").empty());
    EXPECT_TRUE(find(grid, "晚自习").empty());

    // Data: day d in column d + 1; two lessons of one cell stacked; lines outside the week and
    // malformed lines left out.
    EXPECT_EQ(grid.text(4, 2), "语文");
    EXPECT_EQ(grid.text(11, 3), "数学");
    EXPECT_EQ(grid.text(9, 6), "英语\n体育");
    EXPECT_EQ(grid.rowHeight(9), 38) << "raised to two lines of text + 6";
    EXPECT_TRUE(find(grid, "越界").empty());

    // Block 2 starts at row 12.
    EXPECT_EQ(grid.text(12, 1), "二班 课程表");
    EXPECT_TRUE(merged(grid, {12, 1, 12, 6}));
    EXPECT_EQ(grid.text(13, 4), "星期三");
    EXPECT_EQ(grid.text(14, 1), "上午");
    EXPECT_EQ(grid.text(16, 4), "音乐");
    EXPECT_EQ(grid.text(19, 1), "下午");
    EXPECT_EQ(grid.text(22, 1), "3");
    EXPECT_EQ(grid.blockStarts(), (std::vector<int>{1, 12}));
}

TEST(ReportGridLayout, StackedWithEveryPartAndTheEmptyRow) {
    const Week week{2, 2, 4, 3, 1}; // P = 10
    const ReportBuffer buffer =
        blocks(ReportKind::Stacked,
               {{"张三 任课表", {{"早读", 1, 2}, {"晚修", 2, 10}}}, {"李四 任课表", {}}});
    const ReportGrid grid = layoutReport(buffer, options(week, true), kMetrics);

    const std::vector<std::pair<int, const char*>> rows = {
        {3, "早自习"}, {4, "1"},  {5, "2"},  {6, "上午"},    {7, "1"}, {10, "4"},
        {11, "下午"},  {12, "1"}, {14, "3"}, {15, "晚自习"}, {16, "1"}};
    for (const auto& [row, text] : rows) {
        EXPECT_EQ(grid.text(row, 1), text) << row;
    }
    EXPECT_EQ(grid.text(5, 2), "早读");
    EXPECT_EQ(grid.text(16, 3), "晚修");

    // The empty row after the block: merged, no side borders; the next block after it.
    EXPECT_TRUE(merged(grid, {17, 1, 17, 3}));
    for (int c = 1; c <= 3; ++c) {
        EXPECT_FALSE(grid.cell(17, c).leftBorder);
        EXPECT_FALSE(grid.cell(17, c).rightBorder);
    }
    EXPECT_TRUE(grid.cell(16, 2).leftBorder);
    EXPECT_EQ(grid.text(18, 1), "李四 任课表");
    EXPECT_EQ(grid.text(20, 1), "早自习");
    EXPECT_TRUE(merged(grid, {34, 1, 34, 3})); // the last block's empty row
    EXPECT_EQ(grid.rowCount(), 35);
}

TEST(ReportGridLayout, HorizontalListPutsObjectsInRowsAndSlotsInColumns) {
    const ReportBuffer buffer =
        blocks(ReportKind::Horizontal, {{"一班", {{"语文", 1, 1}}},
                                        {"二班", {{"数学", 2, 3}, {"英语", 2, 3}, {"x", 6, 1}}}});
    const ReportGrid grid = layoutReport(buffer, options(), kMetrics);

    EXPECT_EQ(grid.columnCount(), 37); // 7 × 5 + 2
    EXPECT_EQ(grid.text(1, 1), "全校总课程表");
    EXPECT_EQ(grid.cell(1, 1).fontSize, 20);
    EXPECT_TRUE(merged(grid, {1, 1, 1, 36}));
    EXPECT_TRUE(merged(grid, {2, 1, 3, 1}));
    EXPECT_EQ(grid.text(2, 2), "星期一");
    EXPECT_EQ(grid.text(2, 9), "星期二");
    EXPECT_TRUE(merged(grid, {2, 9, 2, 15}));
    EXPECT_TRUE(merged(grid, {2, 30, 2, 36}));
    EXPECT_EQ(grid.text(3, 2), "上午1");
    EXPECT_EQ(grid.text(3, 11), "上午3"); // Tuesday's periods named by part as the grids name them
    EXPECT_EQ(grid.text(3, 15), "下午3");

    EXPECT_EQ(grid.text(4, 1), "一班");
    EXPECT_EQ(grid.text(4, 2), "语文");
    EXPECT_EQ(grid.text(5, 1), "二班");
    EXPECT_EQ(grid.text(5, 11), "数学\n英语");
    EXPECT_TRUE(find(grid, "x").empty());
    EXPECT_EQ(grid.rowCount(), 6);
}

TEST(ReportGridLayout, VerticalListPutsObjectsInColumnsAndSlotsInRows) {
    const ReportBuffer buffer =
        blocks(ReportKind::Vertical,
               {{"一班", {{"语文", 1, 1}}}, {"二班", {{"数学", 2, 3}}}, {"三班", {}}});
    const ReportGrid grid = layoutReport(buffer, options(), kMetrics);

    EXPECT_EQ(grid.rowCount(), 38); // 7 × 5 + 3
    EXPECT_EQ(grid.columnCount(), 6);
    EXPECT_EQ(grid.text(1, 1), "全校总课程表");
    EXPECT_TRUE(merged(grid, {1, 1, 1, 5}));
    EXPECT_TRUE(merged(grid, {2, 1, 2, 2}));
    EXPECT_EQ(grid.text(10, 1), "星期二");
    EXPECT_TRUE(merged(grid, {10, 1, 16, 1}));
    EXPECT_EQ(grid.text(12, 2), "上午3");
    EXPECT_EQ(grid.text(2, 3), "一班");
    EXPECT_EQ(grid.text(3, 3), "语文");
    EXPECT_EQ(grid.text(2, 4), "二班");
    EXPECT_EQ(grid.text(12, 4), "数学");
    EXPECT_EQ(grid.text(2, 5), "三班");
}

TEST(ReportGridLayout, PlainTableAndEmptyBuffers) {
    ReportBuffer table = ReportBuffer::ofKind(ReportKind::Table);
    table.lines.push_back("课程一览");
    table.appendCell("x", 2, 3);
    table.appendCell("y", 2, 3);
    table.appendCell("a|b", 4, 1); // a "|" inside the text
    table.lines.push_back("bad|0.1|");
    table.lines.push_back("bad|99999999.1|");
    table.lines.push_back("bad|1990.99990|");       // inside both limits, but 200 million cells
    table.appendCell("一二三四五六七八九十", 1, 2); // three characters a line at 64 pixels
    const ReportGrid grid = layoutReport(table, options(), kMetrics);
    EXPECT_EQ(grid.text(4, 2), "x\ny");
    EXPECT_EQ(grid.text(2, 4), "a|b");
    EXPECT_EQ(grid.text(1, 1), "课程一览");
    EXPECT_TRUE(merged(grid, {1, 1, 1, 4}));
    EXPECT_EQ(grid.columnCount(), 5);
    EXPECT_TRUE(find(grid, "bad").empty());
    EXPECT_EQ(grid.rowHeight(3), 4 * 16 + 6);

    // No kind, no lines, an empty record: the margins only.
    for (const ReportBuffer& empty : {ReportBuffer{}, ReportBuffer::ofKind(ReportKind::Stacked),
                                      ReportBuffer::ofKind(ReportKind::Adjustments)}) {
        const ReportGrid margins = layoutReport(empty, options(), kMetrics);
        EXPECT_EQ(margins.rowCount(), 1);
        EXPECT_EQ(margins.columnCount(), 1);
        EXPECT_EQ(margins.columnWidth(0), 32);
    }
}

TEST(ReportGridLayout, AdjustmentRecordDescribesEachChange) {
    // A record line: class, position, then the former and the current lesson (fields 3-14).
    auto record = [](std::vector<std::string> fields) {
        fields.resize(14);
        return common::join(fields, '|');
    };
    ReportBuffer buffer = ReportBuffer::ofKind(ReportKind::Adjustments);
    buffer.lines = {"调课记录 (时间:2024-03-01)",
                    record({"一班", "1.1", "语文", "张三", "", "", "", "", "数学", "李四"}),
                    record({"二班", "3.6", "体育", "王五", "操场"})};
    const ReportGrid grid = layoutReport(buffer, options(), kMetrics);
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.columnWidth(2), 560); // 35 × w("汉")
    EXPECT_EQ(grid.text(1, 1), "调课记录 (时间:2024-03-01)");
    EXPECT_TRUE(merged(grid, {1, 1, 1, 2}));
    EXPECT_EQ(grid.text(2, 1), "班级");
    EXPECT_EQ(grid.text(2, 2), "调课说明");
    EXPECT_EQ(grid.text(3, 1), "一班");
    EXPECT_EQ(grid.text(3, 2), "星期一上午第1节原<语文>课程(张三)—》 改上:<数学>课程(李四)");
    EXPECT_EQ(grid.text(4, 1), "二班");
    EXPECT_EQ(grid.text(4, 2), "星期三下午第2节原<体育>课程(王五:操场)—》 改上:<>课程");
    EXPECT_EQ(grid.rowCount(), 5);

    const Week week{5, 1, 4, 3, 2};
    const struct {
        std::vector<std::string> fields;
        const char* description;
    } cases[] = {
        {{"一班", "2.1", "", "", "", "", "", "", "语文", "张三", "室1"},
         "星期二早自习第1节原<>课程—》 改上:<语文>课程(张三:室1)"},
        {{"一班", "5.10", "语文", "", "", "数学", "", "", "英语"},
         "星期五晚自习第2节原<语文数学>课程—》 改上:<英语>课程"},
        // Venues without a teacher are not written; two halves write their names together.
        {{"一班", "1.2", "", "", "室1", "", "", "", "音乐", "赵", "室2", "美术", "钱", "室3"},
         "星期一上午第1节原<>课程—》 改上:<音乐美术>课程(赵钱:室2室3)"},
        {{"一班", "bad", "语文"}, "原<语文>课程—》 改上:<>课程"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(adjustmentDescription(record(c.fields), week), c.description) << c.fields[1];
    }
}

namespace tabwright::reports {
void PrintTo(const FittedText& fitted, std::ostream* out) {
    *out << fitted.fontSize << " [" << common::join(fitted.lines, '|') << "]";
}
} // namespace tabwright::reports

namespace {

// Widths and heights that follow the size: 4/3 pixel per point and character (16 at 12 points).
class SizedMetrics final : public TextMetrics {
public:
    int width(const std::string& text, const std::string& font, int size) const override {
        return FixedMetrics(1, 1).width(text, font, size) * size * 4 / 3;
    }
    int height(const std::string& text, const std::string& font, int size) const override {
        return FixedMetrics(1, 1).height(text, font, size) * size * 4 / 3;
    }
};

} // namespace

// A text too wide for its cell is drawn smaller first (down to 60 % of its size); only below that
// are lines wrapped, between words, and a word is broken only when it is wider than a line alone.
TEST(ReportGridText, ASmallerSizeComesBeforeWrappedLines) {
    using Lines = std::vector<std::string>;
    struct Case {
        const char* text;
        int width;
        FittedText fitted;
    };
    const Case cases[] = {
        {"综合实践", 64, {12, Lines{"综合实践"}}},        // fits as it is
        {"综合实践", 62, {11, Lines{"综合实践"}}},        // 58 pixels at 11
        {"综合实践", 42, {8, Lines{"综合实践"}}},         // the floor, 8 of 12
        {"综合实践", 41, {8, Lines{"综合", "实践"}}},     // wider than a line even so
        {"道德与法治", 50, {8, Lines{"道德与", "法治"}}}, // evenly, no lone character
        {"一二三四五六七八九", 50, {8, Lines{"一二三", "四五六", "七八九"}}}, // not 4 + 4 + 1
        {"语文、综合实践", 50, {8, Lines{"语文、", "综合实践"}}}, // never "语文、综" and "合实践"
        {"语文/数学\n张三:一班", 60, {9, Lines{"语文/数学", "张三:一班"}}}, // own breaks kept
        {"体育 综合实践\n\n张三&李四", 50, {8, Lines{"体育", "综合实践", "", "张三&", "李四"}}},
        {"原<综合实践>课程", 70, {8, Lines{"原", "<综合实践>", "课程"}}},
        {"", 10, {12, Lines{""}}},
    };
    const SizedMetrics metrics;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fitText(c.text, kDefaultFont, 12, c.width, metrics), c.fitted);
    }
    // Metrics that do not change with the size wrap at the floor.
    EXPECT_EQ(fitText("语文、综合实践", kDefaultFont, 12, 66, kMetrics),
              (FittedText{8, Lines{"语文、", "综合实践"}}));
    // The floor of a small size is at least 1.
    EXPECT_EQ(fitText("综合实践", kDefaultFont, 1, 1, metrics).fontSize, 1);

    // The layout raises a row only for the lines drawn: "综合实践" smaller on one line keeps the
    // default height; four course names need four lines of 10 pixels at the floor.
    ReportBuffer table = ReportBuffer::ofKind(ReportKind::Table);
    table.lines.push_back("课程");
    table.appendCell("综合实践", 1, 1);
    table.appendCell("语文、综合实践、信息技术、道德与法治", 1, 2);
    const ReportGrid grid = layoutReport(table, options(), metrics);
    EXPECT_EQ(grid.rowHeight(2), kDefaultRowHeight);
    EXPECT_EQ(grid.rowHeight(3), 4 * 10 + 6);
}

TEST(ReportGridEdits, WidthAndHeightFieldsInCharacters) {
    EXPECT_TRUE(acceptedFieldCharacter('7'));
    EXPECT_TRUE(acceptedFieldCharacter('.'));
    EXPECT_TRUE(acceptedFieldCharacter('\b'));
    EXPECT_TRUE(acceptedFieldCharacter('\r'));
    EXPECT_FALSE(acceptedFieldCharacter('a'));
    EXPECT_FALSE(acceptedFieldCharacter('-'));
    EXPECT_EQ(fieldNumber("2.5"), 2.5);
    EXPECT_EQ(fieldNumber("约3个"), 3.0);
    EXPECT_EQ(fieldNumber("0"), 0.0);
    EXPECT_EQ(fieldNumber(""), std::nullopt);
    EXPECT_EQ(fieldNumber("."), std::nullopt);

    ReportGrid grid =
        layoutReport(blocks(ReportKind::Stacked, {{"一班", {}}}), options(), kMetrics);
    EXPECT_TRUE(setWidthsInCharacters(grid, {2, 3, 99, -1}, 2.5, kMetrics));
    EXPECT_EQ(grid.columnWidth(2), 45);
    EXPECT_EQ(grid.columnWidth(3), 45);
    EXPECT_EQ(grid.columnWidth(4), kDefaultColumnWidth);
    EXPECT_EQ(grid.columnCount(), 7);
    EXPECT_TRUE(setHeightsInCharacters(grid, {4}, 1.99, kMetrics));
    EXPECT_EQ(grid.rowHeight(4), 37); // trunc(31.84) + 6
    EXPECT_FALSE(setWidthsInCharacters(grid, {2}, 0, kMetrics));
    EXPECT_FALSE(setHeightsInCharacters(grid, {4}, -1, kMetrics));
    EXPECT_EQ(grid.columnWidth(2), 45);
    EXPECT_EQ(grid.rowHeight(4), 37);
    EXPECT_TRUE(setWidthsInCharacters(grid, {2}, 1e12, kMetrics));
    EXPECT_EQ(grid.columnWidth(2), kMaxCellPixels);
}

TEST(ReportGridEdits, ReplaceAllReplacesEveryOccurrenceAndCountsCells) {
    ReportGrid grid;
    grid.setText(1, 1, "数学数学");
    grid.setText(1, 2, "语文");
    grid.setText(2, 1, "数学\n张三");
    EXPECT_EQ(replaceAll(grid, "数学", "物理"), 2);
    EXPECT_EQ(grid.text(1, 1), "物理物理");
    EXPECT_EQ(grid.text(2, 1), "物理\n张三");
    EXPECT_EQ(grid.text(1, 2), "语文");
    // A replacement holding the find text is not replaced again.
    EXPECT_EQ(replaceAll(grid, "物理", "物理物理"), 2);
    EXPECT_EQ(grid.text(1, 1), "物理物理物理物理");
    EXPECT_EQ(replaceAll(grid, "化学", "生物"), 0);
    EXPECT_EQ(replaceAll(grid, "", "生物"), std::nullopt);
    EXPECT_EQ(replaceMessage(2), "一共替换了 2 处");
    EXPECT_EQ(replaceMessage(0), "没有找到您要替换的内容");
}

TEST(ReportGridCopies, CopyTextIsTabSeparatedAndQuoted) {
    ReportGrid grid;
    grid.setText(1, 1, "标题");
    grid.merge({1, 1, 1, 3});
    grid.setText(1, 2, "under the merge");
    grid.setText(2, 1, "语文\n张三");
    grid.setText(2, 2, "a\tb");
    grid.setText(2, 3, "说\"好\"");
    grid.setText(3, 2, "plain");
    grid.setText(0, 1, "margin");
    EXPECT_EQ(copyText(grid, std::nullopt),
              "标题\t\t\n\"语文\n张三\"\t\"a\tb\"\t\"说\"\"好\"\"\"\n\tplain\t\n");
    EXPECT_EQ(copyText(grid, GridRange{0, 2, 3, 2}), "\n\"a\tb\"\nplain\n");
    EXPECT_EQ(copyText(grid, GridRange{3, 2, 2, 2}), "");
}

TEST(ReportGridCopies, WorkbookKeepsPositionsMergesAndSizes) {
    ReportGrid grid = layoutReport(
        blocks(ReportKind::Stacked, {{"一班 课程表", {{"语文", 1, 1}, {"007", 2, 2}}}}), options(),
        kMetrics);
    grid.setColumnWidth(2, 70);
    const spreadsheet::Workbook book = toWorkbook(grid, "课程表");
    ASSERT_EQ(book.sheets().size(), 1u);
    const spreadsheet::Sheet& sheet = book.sheets()[0];
    EXPECT_EQ(sheet.name(), "课程表");
    EXPECT_EQ(sheet.text(0, 0), "一班 课程表");
    ASSERT_NE(sheet.cell(0, 0), nullptr);
    EXPECT_TRUE(sheet.cell(0, 0)->format.bold);
    EXPECT_EQ(sheet.cell(0, 0)->format.fontSize, 20);
    EXPECT_EQ(sheet.text(3, 1), "语文");
    ASSERT_NE(sheet.cell(4, 2), nullptr);
    EXPECT_EQ(sheet.cell(4, 2)->kind, spreadsheet::CellKind::Text);
    EXPECT_TRUE(sheet.cell(4, 2)->format.text);
    EXPECT_FALSE(sheet.cell(4, 2)->format.bold);
    EXPECT_EQ(sheet.text(2, 0), "上午");
    const auto& merges = sheet.merges();
    EXPECT_NE(std::find(merges.begin(), merges.end(), spreadsheet::Merge{0, 0, 0, 5}),
              merges.end());
    EXPECT_NE(std::find(merges.begin(), merges.end(), spreadsheet::Merge{2, 0, 2, 5}),
              merges.end());
    EXPECT_EQ(sheet.columnWidths().at(1), 10.0);
    EXPECT_EQ(sheet.rowHeights().at(0), 22.5);
    EXPECT_EQ(sheet.rowHeights().at(2), 23 * 0.75);
    EXPECT_EQ(sheet.columnWidths().count(6), 0u);
}

TEST(ReportGridCopies, OpenpyxlSeesTheTitleMergedAndEveryLesson) {
    const char* python = "/usr/bin/python3";
    if (!fs::exists(python) ||
        std::system((std::string(python) + " -c 'import openpyxl' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "no /usr/bin/python3 with openpyxl";
    }
    const fs::path folder =
        fs::temp_directory_path() / ("tw_report_grid_test_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const ReportGrid grid = layoutReport(
        blocks(ReportKind::Horizontal,
               {{"一班", {{"语文", 1, 1}, {"数学\n张三", 5, 7}}}, {"二班", {{"007", 2, 3}}}}),
        options(), kMetrics);
    const fs::path file = folder / "全校.xlsx";
    const common::FileResult written = spreadsheet::writeXlsx(toWorkbook(grid, "课程表"), file);
    ASSERT_TRUE(written.ok) << written.error;

    std::ofstream(folder / "dump.py") << R"(import json, sys
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
for m in sorted(str(r) for r in ws.merged_cells.ranges):
    print("M", m)
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            print("C", c.coordinate, c.data_type, json.dumps(c.value, ensure_ascii=False))
)";
    const fs::path out = folder / "dump.txt";
    const std::string command = std::string(python) + " '" + (folder / "dump.py").string() + "' '" +
                                file.string() + "' > '" + out.string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> lines;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    fs::remove_all(folder);
    std::string all;
    for (const std::string& line : lines) {
        all += line + "\n";
    }
    for (const char* expected : {
             "M A1:AJ1",                // the title across all 35 slots and the names
             "M A2:A3",                 // the corner
             "M I2:O2",                 // Tuesday
             "C A1 s \"全校总课程表\"", // the title
             "C I2 s \"星期二\"",       //
             "C A4 s \"一班\"",         //
             "C B4 s \"语文\"",         // Monday 1
             "C AJ4 s \"数学\\n张三\"", // Friday 7
             "C A5 s \"二班\"",         //
             "C K5 s \"007\"",          // Tuesday 3, kept as text
         }) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end())
            << "missing: " << expected << "\nopenpyxl saw:\n"
            << all;
    }
}

namespace {

// Whether a page cuts through a merged rectangle that would fit on a page (the repeated
// leading items excepted).
bool cutsMerge(const std::vector<int>& items, int first, int last) {
    const bool hasFirst = std::find(items.begin(), items.end(), first) != items.end();
    const bool hasLast = std::find(items.begin(), items.end(), last) != items.end();
    return hasFirst != hasLast;
}

std::vector<int> range(int first, int last) {
    std::vector<int> items;
    for (int i = first; i <= last; ++i) {
        items.push_back(i);
    }
    return items;
}

// A kind 1 grid of timetables: each `rows` rows of `rowHeight` pixels over the same columns.
ReportGrid stackedGrid(const std::vector<int>& blockRows, int rowHeight, int columns,
                       int columnWidth) {
    ReportGrid grid;
    int row = 1;
    for (const int rows : blockRows) {
        grid.resize(row + rows, columns + 1);
        grid.markBlockStart(row);
        grid.setText(row, 1, "班");
        grid.merge({row, 1, row, columns});
        for (int r = row; r < row + rows; ++r) {
            grid.setRowHeight(r, rowHeight);
        }
        row += rows;
    }
    for (int c = 1; c <= columns; ++c) {
        grid.setColumnWidth(c, columnWidth);
    }
    return grid;
}

// A piece as (x, y, first row, last row).
using Placed = std::array<int, 4>;
std::vector<std::vector<Placed>> placed(const std::vector<Page>& pages) {
    std::vector<std::vector<Placed>> out;
    for (const Page& page : pages) {
        out.emplace_back();
        for (const PageSlice& s : page.slices) {
            out.back().push_back({s.x, s.y, s.rows.front(), s.rows.back()});
        }
    }
    return out;
}

} // namespace

// Kind 1: timetables fill a page in reading order, across while they fit, then below; one that
// fits on a page is never split; one taller than a page goes on where the page has room.
TEST(ReportGridPages, StackedTimetablesFillPagesInReadingOrder) {
    const int gap = kPageGap;
    struct Case {
        const char* what;
        std::vector<int> blockRows; // rows of 50 pixels per timetable
        int columns;                // of 50 pixels
        int pageWidth;
        int pageHeight;
        std::vector<std::vector<Placed>> pages;
    };
    const Case cases[] = {
        {"two across, then the third below the first",
         {6, 6, 6},
         2,
         250,
         700,
         {{{0, 0, 1, 6}, {100 + gap, 0, 7, 12}, {0, 300 + gap, 13, 18}}}},
        {"a fifth timetable starts the second page",
         {6, 6, 6, 6, 6},
         2,
         250,
         700,
         {{{0, 0, 1, 6},
           {100 + gap, 0, 7, 12},
           {0, 300 + gap, 13, 18},
           {100 + gap, 300 + gap, 19, 24}},
          {{0, 0, 25, 30}}}},
        {"too wide to stand beside: one below the other, as one table",
         {6, 6, 6},
         4,
         250,
         700,
         {{{0, 0, 1, 12}}, {{0, 0, 13, 18}}}},
        {"exactly the page across and down",
         {7, 7, 7, 7},
         2,
         200 + gap,
         700 + gap,
         {{{0, 0, 1, 7},
           {100 + gap, 0, 8, 14},
           {0, 350 + gap, 15, 21},
           {100 + gap, 350 + gap, 22, 28}}}},
        {"one pixel short across: never split, the next goes below",
         {7, 7},
         2,
         199 + gap,
         350,
         {{{0, 0, 1, 7}}, {{0, 0, 8, 14}}}},
        {"taller than a page: cut where the page has room, the rest on further pages",
         {4, 10},
         4,
         250,
         400,
         {{{0, 0, 1, 8}}, {{0, 0, 9, 14}}}},
        {"a lone last timetable beside the others",
         {6, 6, 6},
         1,
         250,
         300,
         {{{0, 0, 1, 6}, {50 + gap, 0, 7, 12}, {100 + 2 * gap, 0, 13, 18}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReportGrid grid = stackedGrid(c.blockRows, 50, c.columns, 50);
        EXPECT_EQ(placed(paginate(grid, ReportKind::Stacked, c.pageWidth, c.pageHeight)), c.pages);
    }

    // Nothing to print.
    const ReportGrid grid = stackedGrid({6}, 50, 2, 50);
    EXPECT_TRUE(paginate(ReportGrid{}, ReportKind::Stacked, 500, 700).empty());
    EXPECT_TRUE(paginate(grid, ReportKind::Stacked, 0, 700).empty());
    EXPECT_TRUE(paginate(grid, ReportKind::Stacked, 500, 0).empty());
}

// A timetable taller than a page goes on below the one before it; a merge that fits on a whole
// page is not cut even where the room left is smaller than the merge, and when no break fits
// that room the timetable starts on a new page.
TEST(ReportGridPages, ATallTimetableCutBelowAnotherKeepsItsMergesWhole) {
    for (const GridRange& tall : {GridRange{6, 1, 10, 1}, GridRange{5, 2, 10, 2}}) {
        ReportGrid grid = stackedGrid({4, 10}, 50, 4, 50);
        grid.merge(tall);
        const std::vector<Page> pages = paginate(grid, ReportKind::Stacked, 250, 400);
        std::vector<int> printed;
        for (const Page& page : pages) {
            for (const PageSlice& slice : page.slices) {
                EXPECT_FALSE(cutsMerge(slice.rows, tall.firstRow, tall.lastRow))
                    << tall.firstRow << "-" << tall.lastRow;
                printed.insert(printed.end(), slice.rows.begin(), slice.rows.end());
            }
        }
        EXPECT_EQ(printed, range(1, 14));
    }
}

TEST(ReportGridPages, StackedBlocksAsLaidOutThatFitAreNeverSplit) {
    // Each block: title 30, days 30, two part rows 23, seven periods 30 = 316 pixels; 384 wide.
    const ReportGrid grid =
        layoutReport(blocks(ReportKind::Stacked, {{"一班", {}}, {"二班", {}}, {"三班", {}}}),
                     options(), kMetrics);
    ASSERT_EQ(grid.blockStarts(), (std::vector<int>{1, 12, 23}));
    const std::vector<Page> pages = paginate(grid, ReportKind::Stacked, 500, 700);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].slices.size(), 1u);
    EXPECT_EQ(pages[0].slices[0].rows, range(1, 22));
    EXPECT_EQ(pages[0].slices[0].columns, range(1, 6));
    EXPECT_EQ(pages[1].slices[0].rows, range(23, 33));

    // A block larger than a page is split where the page is full, never through a merge.
    const std::vector<Page> small = paginate(grid, ReportKind::Stacked, 500, 200);
    ASSERT_GE(small.size(), 6u);
    EXPECT_EQ(small[0].slices[0].rows, range(1, 6)); // 30 + 30 + 23 + 30 × 3 = 173
    EXPECT_EQ(small[1].slices[0].rows.front(), 7);
    for (const Page& page : small) {
        ASSERT_EQ(page.slices.size(), 1u);
        for (const GridRange& m : grid.merges()) {
            EXPECT_FALSE(cutsMerge(page.slices[0].rows, m.firstRow, m.lastRow));
        }
    }
}

TEST(ReportGridPages, HorizontalRepeatsHeadersAndPutsALoneLastClassOnOnePage) {
    std::vector<std::pair<std::string, std::vector<Lesson>>> classes;
    for (int n = 1; n <= 30; ++n) {
        classes.push_back({std::to_string(n) + "班", {{"语文", 1, 1}}});
    }
    const ReportGrid grid =
        layoutReport(blocks(ReportKind::Horizontal, classes), options(), kMetrics);
    // Rows 30 each: 33 rows after the margin; 10 data rows beside two header rows on later pieces.
    // Columns 64 each: a day is 448 pixels, two days and the names fit in 1000.
    const std::vector<Page> pages = paginate(grid, ReportKind::Horizontal, 1000, 360);
    const std::vector<int> firstRows = range(1, 12);
    std::vector<int> laterRows = {2, 3};
    for (int r = 13; r <= 22; ++r) {
        laterRows.push_back(r);
    }
    std::vector<int> secondColumns = {1};
    for (int c = 16; c <= 29; ++c) {
        secondColumns.push_back(c);
    }
    const std::vector<int> thirdColumns = {1, 30, 31, 32, 33, 34, 35, 36};
    // 12 + 10 + 10 + 1 data rows, 3 bands of columns: nine full pages, and the lone last class
    // (row 33) on one page, its three pieces one below the other, not on three pages.
    ASSERT_EQ(pages.size(), 10u);
    EXPECT_EQ(pages[0].slices[0].rows, firstRows);
    EXPECT_EQ(pages[0].slices[0].columns, range(1, 15)); // Monday and Tuesday, not Wednesday
    EXPECT_EQ(pages[1].slices[0].rows, range(2, 12));    // the title stands above Monday only
    EXPECT_EQ(pages[1].slices[0].columns, secondColumns);
    EXPECT_EQ(pages[2].slices[0].columns, thirdColumns);
    EXPECT_EQ(pages[3].slices[0].rows, laterRows);
    EXPECT_EQ(pages[3].slices[0].columns, range(1, 15));
    const std::vector<PageSlice>& last = pages.back().slices;
    ASSERT_EQ(last.size(), 3u);
    const std::vector<std::vector<int>> lastColumns = {range(1, 15), secondColumns, thirdColumns};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(last[k].rows, (std::vector<int>{2, 3, 33}));
        EXPECT_EQ(last[k].columns, lastColumns[k]);
        EXPECT_EQ(last[k].x, 0);
        EXPECT_EQ(last[k].y, static_cast<int>(k) * (90 + kPageGap));
    }
    for (const Page& page : pages) {
        for (const PageSlice& slice : page.slices) {
            for (const GridRange& m : grid.merges()) {
                if (m.lastColumn - m.firstColumn < 14) {
                    EXPECT_FALSE(cutsMerge(slice.columns, m.firstColumn, m.lastColumn));
                }
            }
        }
    }
}

TEST(ReportGridPages, VerticalGoesDownAClassFirstAndKeepsDays) {
    // Five classes over three days: columns 64 (days, periods, five classes), rows 30 (title,
    // names, then days of 7 rows, 210 pixels). A page 400 wide holds four classes; 500 high
    // holds the title, the names and two days.
    std::vector<std::pair<std::string, std::vector<Lesson>>> classes;
    for (int n = 1; n <= 5; ++n) {
        classes.push_back({std::to_string(n) + "班", {}});
    }
    const ReportGrid grid =
        layoutReport(blocks(ReportKind::Vertical, classes), options(Week{3, 0, 4, 3, 0}), kMetrics);
    const std::vector<Page> pages = paginate(grid, ReportKind::Vertical, 400, 500);
    // Before: four pages, the fifth class alone on the second and the fourth. Now its two pieces
    // stand side by side on the third.
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(pages[0].slices.size(), 1u);
    EXPECT_EQ(pages[0].slices[0].rows, range(1, 16));
    EXPECT_EQ(pages[0].slices[0].columns, range(1, 6));
    std::vector<int> laterRows = {2};
    for (int r = 17; r <= 23; ++r) {
        laterRows.push_back(r);
    }
    ASSERT_EQ(pages[1].slices.size(), 1u);
    EXPECT_EQ(pages[1].slices[0].rows, laterRows);
    ASSERT_EQ(pages[2].slices.size(), 2u);
    EXPECT_EQ(pages[2].slices[0].rows, range(2, 16));
    EXPECT_EQ(pages[2].slices[0].columns, (std::vector<int>{1, 2, 7}));
    EXPECT_EQ(pages[2].slices[1].rows, laterRows);
    EXPECT_EQ(pages[2].slices[1].x, 192 + kPageGap);
    EXPECT_EQ(pages[2].slices[1].y, 0);

    // A row taller than a page goes alone; days that fit are never cut.
    ReportGrid tall = layoutReport(blocks(ReportKind::Vertical, {{"一班", {}}, {"二班", {}}}),
                                   options(), kMetrics);
    tall.setRowHeight(20, 900); // Wednesday 4
    const std::vector<Page> tallPages = paginate(tall, ReportKind::Vertical, 1000, 500);
    bool alone = false;
    for (const Page& page : tallPages) {
        for (const PageSlice& slice : page.slices) {
            if (std::find(slice.rows.begin(), slice.rows.end(), 20) != slice.rows.end()) {
                alone = page.slices.size() == 1 && slice.rows == std::vector<int>{2, 20};
            }
            for (const GridRange& m : tall.merges()) {
                if (m.firstColumn == 1 && m.lastRow - m.firstRow == 6 &&
                    (m.lastRow < 17 || m.firstRow > 23)) {
                    EXPECT_FALSE(cutsMerge(slice.rows, m.firstRow, m.lastRow));
                }
            }
        }
    }
    EXPECT_TRUE(alone);

    // Across: the day and period columns come again; the two narrow pieces share a page.
    const std::vector<Page> narrow = paginate(tall, ReportKind::Vertical, 200, 5000);
    ASSERT_EQ(narrow.size(), 1u);
    ASSERT_EQ(narrow[0].slices.size(), 2u);
    EXPECT_EQ(narrow[0].slices[0].columns, range(1, 3));
    EXPECT_EQ(narrow[0].slices[1].columns, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(narrow[0].slices[1].rows.front(), 2);
}

TEST(ReportGridModel, InsertRowMovesCellsMergesAndBlocks) {
    ReportGrid grid;
    grid.setText(2, 1, "a");
    grid.merge({2, 1, 2, 3});
    grid.merge({1, 4, 3, 4});
    grid.markBlockStart(2);
    grid.setRowHeight(2, 50);
    grid.insertRow(2);
    EXPECT_EQ(grid.text(3, 1), "a");
    EXPECT_EQ(grid.text(2, 1), "");
    EXPECT_EQ(grid.rowHeight(3), 50);
    EXPECT_EQ(grid.rowHeight(2), kDefaultRowHeight);
    EXPECT_TRUE(merged(grid, {3, 1, 3, 3}));
    EXPECT_TRUE(merged(grid, {1, 4, 4, 4}));
    EXPECT_EQ(grid.blockStarts(), std::vector<int>{3});
    EXPECT_EQ(grid.mergeAt(4, 4), (GridRange{1, 4, 4, 4}));
    EXPECT_EQ(grid.mergeAt(2, 1), std::nullopt);

    // Positions outside: reads answer defaults, negative writes go nowhere.
    EXPECT_EQ(grid.text(-1, 0), "");
    EXPECT_EQ(grid.columnWidth(99), 0);
    grid.cellAt(-1, 2).text = "lost";
    grid.setText(kMaxGridRows, 1, "lost");
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(grid.cell(-1, 2).text, "");

    FixedMetrics metrics(10, 12);
    EXPECT_EQ(metrics.width("汉a字", "宋体", 12), 30);
    EXPECT_EQ(metrics.width("语文\n张三:室1", "宋体", 12), 50);
    EXPECT_EQ(metrics.height("语文\n张三", "宋体", 12), 24);
    EXPECT_EQ(metrics.height("", "宋体", 12), 0);
}
