#include "tabwright/reports/report_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tabwright::reports;

namespace {

const FixedMetrics kMetrics{16, 16};

ReportGrid stackedReport() {
    ReportBuffer buffer = ReportBuffer::ofKind(ReportKind::Stacked);
    buffer.appendBlock("一班 课程表", {reportDataLine("语文", 1, 1)});
    return layoutReport(buffer, {tabwright::document::Week{5, 0, 4, 3, 0}, false}, kMetrics);
}

const std::vector<std::string> kOtherKinds = {
    "2@begin",
    "1|1|40|30|20|宋体|",
    "2|4|64|30|12|黑体|",
    "2@end",
    "3@begin",
    "1|1|100|50|12|宋体|",
    "3@end",
};

} // namespace

TEST(LayoutMemory, RememberingAKindKeepsTheOthersAndReappliesOnReopening) {
    LayoutMemory memory = LayoutMemory::parse(kOtherKinds);
    EXPECT_TRUE(memory.has(2));
    EXPECT_TRUE(memory.has(3));
    EXPECT_FALSE(memory.has(1));

    ReportGrid edited = stackedReport();
    setWidthsInCharacters(edited, {2, 3}, 2.5, kMetrics);
    setHeightsInCharacters(edited, {4}, 3, kMetrics);
    edited.cellAt(4, 2).fontName = "黑体";
    edited.cellAt(4, 2).fontSize = 16;
    memory.remember(1, edited);

    // The other blocks as they were, in their order; this kind's block after them.
    const std::vector<std::string> lines = memory.lines();
    ASSERT_GT(lines.size(), kOtherKinds.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), kOtherKinds);
    EXPECT_EQ(lines[7], "1@begin");
    EXPECT_EQ(lines[8], "1|1|64|30|20|宋体|");
    EXPECT_EQ(lines.back(), "1@end");
    EXPECT_EQ(lines.size(), 7u + 2u + 6u * 11u); // six columns, eleven rows

    // Reopening: a fresh layout of the same kind takes the remembered sizes and fonts.
    const LayoutMemory reread = LayoutMemory::parse(lines);
    ReportGrid reopened = stackedReport();
    EXPECT_EQ(reopened.columnWidth(2), kDefaultColumnWidth);
    reread.apply(1, reopened);
    EXPECT_EQ(reopened.columnWidth(2), 45);
    EXPECT_EQ(reopened.columnWidth(3), 45);
    EXPECT_EQ(reopened.columnWidth(4), kDefaultColumnWidth);
    EXPECT_EQ(reopened.rowHeight(4), 54);
    EXPECT_EQ(reopened.rowHeight(3), 23);
    EXPECT_EQ(reopened.cell(4, 2).fontName, "黑体");
    EXPECT_EQ(reopened.cell(4, 2).fontSize, 16);
    EXPECT_EQ(reopened.cell(1, 1).fontSize, 20);
    EXPECT_EQ(reopened.columnWidth(0), 32); // the margins are never remembered
    EXPECT_EQ(reopened.text(4, 2), "语文");

    // Remembering a kind again replaces its block in place.
    ReportGrid small;
    small.setText(1, 1, "x");
    small.setColumnWidth(1, 77);
    memory.remember(2, small);
    EXPECT_EQ(memory.lines()[0], "2@begin");
    EXPECT_EQ(memory.lines()[1], "1|1|77|30|12|宋体|");
    EXPECT_EQ(memory.lines()[2], "2@end");
    EXPECT_EQ(memory.lines()[3], "3@begin");

    // Only existing columns, rows and cells are touched; an unknown kind changes nothing.
    ReportGrid tiny;
    tiny.resize(2, 2);
    LayoutMemory::parse(kOtherKinds).apply(2, tiny);
    EXPECT_EQ(tiny.rowCount(), 2);
    EXPECT_EQ(tiny.columnCount(), 2);
    EXPECT_EQ(tiny.columnWidth(1), 40);
    EXPECT_EQ(tiny.cell(1, 1).fontSize, 20);
    LayoutMemory::parse(kOtherKinds).apply(4, tiny);
    EXPECT_EQ(tiny.columnWidth(1), 40);
}

TEST(LayoutMemory, DamagedLinesAreSkippedOrClampedAndOtherBlocksSurvive) {
    const std::vector<std::string> file = {
        "junk before any block",
        "1@begin",
        "1|1|-5|0|12|宋体|",                 // negative and zero sizes: clamped to 1
        "2|1|999999999999|3000|200|楷体|\r", // huge sizes clamped, the carriage return dropped
        "3|1|40|30|2||",                     // font size clamped, no font name: the default
        "abc|1|40|30|12|宋体|",              // non-numeric
        "4|1|4x|30|12|宋体|",                // non-numeric
        "4|1|40|30|12.5|宋体|",              // not whole
        "0|1|40|30|12|宋体|",                // the margin
        "5|1|40|30|12|",                     // a field short
        "5|1|40|30|12|宋体|extra|",          // a field over
        "5@begin",                           // a kind that does not exist: never applied
        "6|1|40|30|12|宋体|",
        "5@end",
        "2@begin", // the kind-1 block lacks its end: this begin ends it
        "1|1|50|30|12|宋体|",
        "3@end", // not this block's end: skipped
        "2|2|60|30|12|宋体|",
        "2@end",
        "4@begin",
        "1|1|70|30|12|宋体|", // the file ends inside the block
    };
    LayoutMemory memory = LayoutMemory::parse(file);
    EXPECT_TRUE(memory.has(1));
    EXPECT_FALSE(memory.has(5));
    ReportGrid grid;
    grid.resize(3, 7);
    memory.apply(1, grid);
    EXPECT_EQ(grid.columnWidth(1), 1);
    EXPECT_EQ(grid.rowHeight(1), 30); // the row's last entry wins
    EXPECT_EQ(grid.columnWidth(2), 2000);
    EXPECT_EQ(grid.cell(1, 2).fontSize, 96);
    EXPECT_EQ(grid.cell(1, 2).fontName, "楷体");
    EXPECT_EQ(grid.cell(1, 3).fontSize, 4);
    EXPECT_EQ(grid.cell(1, 3).fontName, kDefaultFont);
    EXPECT_EQ(grid.columnWidth(4), kDefaultColumnWidth);
    EXPECT_EQ(grid.columnWidth(5), kDefaultColumnWidth);
    ReportGrid two;
    two.resize(3, 3);
    memory.apply(2, two);
    EXPECT_EQ(two.columnWidth(1), 50);
    EXPECT_EQ(two.columnWidth(2), 60);
    ReportGrid four;
    four.resize(2, 2);
    memory.apply(4, four);
    EXPECT_EQ(four.columnWidth(1), 70);

    // Nothing remembered: the file is written back as read. Remembering kind 2 replaces its block
    // and nothing else: the junk, the other kinds' blocks and their damaged lines stay.
    const std::vector<std::string>& unchanged = file;
    EXPECT_EQ(memory.lines(), unchanged);
    ReportGrid small;
    small.setText(1, 1, "x");
    small.setColumnWidth(1, 77);
    memory.remember(2, small);
    std::vector<std::string> expected(unchanged.begin(), unchanged.begin() + 14);
    expected.insert(expected.end(), {"2@begin", "1|1|77|30|12|宋体|", "2@end"});
    expected.insert(expected.end(), unchanged.begin() + 19, unchanged.end());
    EXPECT_EQ(memory.lines(), expected);

    // A kind's second block adds to its first; remembering it writes one block where the first
    // stood; an empty memory writes nothing.
    LayoutMemory twice = LayoutMemory::parse({"3@begin", "1|1|40|30|12|宋体|", "3@end", "7@begin",
                                              "3@end", "3@begin", "1|2|40|50|12|宋体|", "3@end"});
    ReportGrid three;
    three.resize(3, 2);
    twice.apply(3, three);
    EXPECT_EQ(three.rowHeight(1), 30);
    EXPECT_EQ(three.rowHeight(2), 50);
    twice.remember(3, small);
    EXPECT_EQ(twice.lines(), (std::vector<std::string>{"3@begin", "1|1|77|30|12|宋体|", "3@end",
                                                       "7@begin", "3@end"}));
    EXPECT_TRUE(LayoutMemory::parse({}).lines().empty());
}

// The stored file: GB18030 with CR LF; a line that is not GB18030 is never applied but is written
// back byte for byte.
TEST(LayoutMemory, TheFileIsGb18030AndUndecodableLinesSurvive) {
    const std::string bad = "9|9|9|9|9|\x81\x20|"; // a lead byte without its trail byte
    const std::string bytes = "2@begin\r\n1|1|40|30|12|\xcb\xce\xcc\xe5|\r\n" + bad + "\r\n2@end\n";
    LayoutMemory memory = LayoutMemory::read(bytes);
    ReportGrid grid;
    grid.resize(2, 2);
    memory.apply(2, grid);
    EXPECT_EQ(grid.cell(1, 1).fontName, "宋体");
    EXPECT_EQ(grid.columnWidth(1), 40);
    ReportGrid small;
    small.resize(2, 2);
    memory.remember(1, small);
    const std::string written = memory.fileBytes();
    const std::string head = "2@begin\r\n1|1|40|30|12|\xcb\xce\xcc\xe5|\r\n" + bad + "\r\n";
    EXPECT_EQ(written.substr(0, head.size()), head);
    EXPECT_NE(written.find("2@end\r\n1@begin\r\n1|1|64|30|12|\xcb\xce\xcc\xe5|\r\n1@end\r\n"),
              std::string::npos);
}
