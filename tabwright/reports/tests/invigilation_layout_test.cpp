#include "tabwright/reports/report_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tabwright::reports;

namespace {

const FixedMetrics kMetrics{16, 16};

ReportGrid laidOut(ReportKind kind, std::vector<std::string> lines) {
    ReportBuffer buffer = ReportBuffer::ofKind(kind);
    buffer.lines = std::move(lines);
    return layoutReport(buffer, {}, kMetrics);
}

bool merged(const ReportGrid& grid, GridRange range) {
    const auto& m = grid.merges();
    return std::find(m.begin(), m.end(), range) != m.end();
}

const std::string kFirst = "2024-01-10\n(08:00--10:00)";
const std::string kSecond = "2024-01-11\n(14:00--16:00)";

} // namespace

TEST(InvigilationLayout, TheTablePutsRoomsDownAndExamTimesAcross) {
    const ReportGrid grid =
        laidOut(ReportKind::Invigilation,
                {"jiankaosheetreport_begin", "监考表", "2|3|",
                 "0|" + kFirst + "|0|A|李  李四  |7 年级:语文,8 年级:语文,|1|",
                 "0|" + kFirst + "|1|B|王五  |7 年级:语文,|1|", "0|" + kFirst + "|2|C||||1|",
                 "1|" + kSecond + "|0|A|王五  赵六  |8 年级:数学,|1|",
                 "1|" + kSecond + "|1|B|李四  |8 年级:数学,|1|", "1|" + kSecond + "|2|C|李  ||1|",
                 // Outside the dimensions or unreadable: skipped.
                 "2|later|0|A|孙八  |语文,|1|", "0|" + kFirst + "|3|D|孙八  |语文,|1|",
                 "x|" + kFirst + "|0|A|孙八  |语文,|1|", "jiankaosheetreport_end"});
    EXPECT_EQ(grid.rowCount(), 3 + 3);
    EXPECT_EQ(grid.columnCount(), 2 + 2);
    EXPECT_EQ(grid.text(1, 1), "监考表");
    EXPECT_TRUE(merged(grid, {1, 1, 1, 3}));
    EXPECT_EQ(grid.text(2, 1), "");
    EXPECT_EQ(grid.text(2, 2), kFirst);
    EXPECT_EQ(grid.text(2, 3), kSecond);
    EXPECT_EQ(grid.text(3, 1), "A");
    EXPECT_EQ(grid.text(5, 1), "C");
    // With the subjects one per line, the row raised for them.
    EXPECT_EQ(grid.text(3, 2), "李  李四  \n7 年级:语文\n8 年级:语文");
    EXPECT_GE(grid.rowHeight(3), 3 * 16 + 3);
    EXPECT_EQ(grid.text(4, 3), "李四  \n8 年级:数学");
    EXPECT_EQ(grid.text(5, 2), "");
    EXPECT_EQ(grid.text(5, 3), "李  ");

    // "0": the invigilators only.
    const ReportGrid plain =
        laidOut(ReportKind::Invigilation,
                {"jiankaosheetreport_begin", "监考表", "1|1|",
                 "0|" + kFirst + "|0|A|李  |7 年级:语文,|0|", "jiankaosheetreport_end"});
    EXPECT_EQ(plain.text(3, 2), "李  ");
    EXPECT_EQ(plain.rowCount(), 4);
    EXPECT_EQ(plain.columnCount(), 3);

    // Damaged dimensions: the title alone.
    const ReportGrid damaged =
        laidOut(ReportKind::Invigilation, {"jiankaosheetreport_begin", "监考表", "x|-1|",
                                           "0|" + kFirst + "|0|A|李  |语文,|1|"});
    EXPECT_EQ(damaged.text(1, 1), "监考表");
    EXPECT_EQ(damaged.text(3, 2), "");
}

TEST(InvigilationLayout, CountsAndDetailsGoToColumnAndRowPlusOne) {
    for (ReportKind kind : {ReportKind::InvigilationCounts, ReportKind::InvigilationDetails}) {
        // A grid of at least two columns and three rows.
        const ReportGrid small = laidOut(kind, {"0.0|监考教师|"});
        EXPECT_EQ(small.rowCount(), 3);
        EXPECT_EQ(small.columnCount(), 2);
        EXPECT_EQ(small.text(1, 1), "监考教师");

        const ReportGrid grid =
            laidOut(kind, {"0.0|监考教师|", "0.1|李|", "1.0|" + kFirst + "|",
                           "1.1|A (7 年级:语文,)|", "2.3|2|", "x.1|坏|", "1.1", "4.5|a|b|"});
        EXPECT_EQ(grid.text(1, 1), "监考教师");
        EXPECT_EQ(grid.text(2, 1), "李");
        EXPECT_EQ(grid.text(1, 2), kFirst);
        EXPECT_EQ(grid.text(2, 2), "A (7 年级:语文,)");
        EXPECT_EQ(grid.text(4, 3), "2");
        EXPECT_EQ(grid.text(6, 5), "a|b");
        // One line break: the row at least 1 × 16 + 5 high (and as high as its two lines).
        EXPECT_GE(grid.rowHeight(1), 16 + 5);
        EXPECT_GE(grid.rowHeight(1), 2 * 16);
        EXPECT_EQ(grid.rowHeight(4), kDefaultRowHeight);
    }
}
