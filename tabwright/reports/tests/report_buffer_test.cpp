/*
 * Tests ReportBuffer: ofKind sets the first data row and column each kind's layout uses, and
 * appendBlock wraps a name and its data lines in begin and end lines numbered from 1.
 */
#include "tabwright/reports/report_buffer.h"

#include <gtest/gtest.h>

using namespace tabwright::reports;

TEST(ReportBuffer, KindsStartTheirDataWhereTheEditorExpects) {
    const struct {
        ReportKind kind;
        int row;
        int column;
    } cases[] = {{ReportKind::Stacked, 3, 2},
                 {ReportKind::Horizontal, 4, 1},
                 {ReportKind::Table, 2, 1},
                 {ReportKind::Vertical, 2, 3}};
    for (const auto& c : cases) {
        const ReportBuffer buffer = ReportBuffer::ofKind(c.kind);
        EXPECT_EQ(buffer.firstDataRow, c.row) << static_cast<int>(c.kind);
        EXPECT_EQ(buffer.firstDataColumn, c.column) << static_cast<int>(c.kind);
    }
}

// Numbers follow the blocks already appended. A block with no data lines still gets its begin,
// name and end lines; a data line reads text, day.period, with a closing "|".
TEST(ReportBuffer, BlocksAreNumberedWithoutGaps) {
    ReportBuffer buffer = ReportBuffer::ofKind(ReportKind::Stacked);
    buffer.appendBlock("一班 课程表", {reportDataLine("语文", 1, 1)});
    buffer.appendBlock("二班 课程表", {});
    EXPECT_EQ(buffer.lines,
              (std::vector<std::string>{"1<@>begin", "一班 课程表", "语文|1.1|", "1<@>end",
                                        "2<@>begin", "二班 课程表", "2<@>end"}));
}
