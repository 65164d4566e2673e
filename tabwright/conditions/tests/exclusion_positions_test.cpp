/*
 * Checks ExclusionPositions, a grid of week days as columns and periods as rows whose ticked cells
 * become "day.period" strings, plus the helpers that build its title, read the preset positions
 * out of a stored exclusive-teachers value and read the week from a document. The Week fields here
 * are days, early-study, morning, afternoon and evening periods, as the row labels show.
 */
#include "tabwright/conditions/exclusion_positions.h"

#include <gtest/gtest.h>

using namespace tabwright::conditions;
using Lines = std::vector<std::string>;

namespace document = tabwright::document;

namespace {

TEST(ExclusionPositionsTest, ResultFollowsTheGridNotTheClicks) {
    ExclusionPositions grid(document::Week{5, 0, 4, 3, 0}, {});
    grid.toggle(3, 1); // Tuesday, period 4
    grid.toggle(3, 0); // Monday, period 4
    grid.toggle(0, 4);
    grid.toggle(0, 4); // ticked twice: off again
    grid.toggle(6, 2);
    // Positions come out ordered by day, then period, not in click order; row 6 of column 2 gives
    // "3.7".
    EXPECT_EQ(grid.positions(), (Lines{"1.4", "2.4", "3.7"}));
    EXPECT_EQ(grid.text(3, 1), "互斥");
    EXPECT_EQ(grid.text(0, 4), "");
    // Row 7 and column 5 lie outside the 7-row, 5-column grid, so both toggles are ignored.
    grid.toggle(7, 0); // outside the grid
    grid.toggle(0, 5);
    EXPECT_EQ(grid.positions().size(), 3U);
}

TEST(ExclusionPositionsTest, PresetTicksOnlyPositionsInsideTheGrid) {
    const ExclusionPositions grid(document::Week{5, 0, 4, 3, 0},
                                  {"2.3", "0.2", "1.0", "6.1", "1.8", "x", "3.1 ", ""});
    // Only "3.1" and "2.3" fit; day 0, period 0, day 6, period 8, non-numbers, a trailing space
    // and empty strings are dropped.
    EXPECT_EQ(grid.positions(), (Lines{"3.1", "2.3"}));
}

TEST(ExclusionPositionsTest, RowsAreNamedByTheirPartOfTheDay) {
    const ExclusionPositions grid(document::Week{6, 1, 4, 2, 2}, {});
    EXPECT_EQ(grid.rows(), 9);
    EXPECT_EQ(grid.columns(), 6);
    Lines labels;
    std::vector<int> ends;
    for (int row = 0; row < grid.rows(); ++row) {
        labels.push_back(grid.rowLabel(row));
        if (grid.partEndsAt(row)) {
            ends.push_back(row);
        }
    }
    EXPECT_EQ(labels, (Lines{"早自习1", "上午1", "上午2", "上午3", "上午4", "下午1", "下午2",
                             "晚自习1", "晚自习2"}));
    // Each part's last row ends it except the final part's.
    EXPECT_EQ(ends, (std::vector<int>{0, 4, 6}));
    EXPECT_EQ(grid.columnLabel(0), "星期一");
    EXPECT_EQ(grid.columnLabel(5), "星期六");

    // Without early or evening study no line at the grid's edges.
    const ExclusionPositions plain(document::Week{5, 0, 4, 3, 0}, {});
    EXPECT_TRUE(plain.partEndsAt(3));
    EXPECT_FALSE(plain.partEndsAt(6));
    EXPECT_FALSE(plain.partEndsAt(-1));
}

TEST(ExclusionPositionsTest, TitlePresetAndWeek) {
    EXPECT_EQ(exclusionTitle("张三", {"李四", "王五"}), "请选择:张三与:李四,王五,互斥的节次");
    EXPECT_EQ(exclusionPreset("李四,王五,:1.4,2.4,"), (Lines{"1.4", "2.4"}));
    EXPECT_EQ(exclusionPreset("李四,王五,"), Lines{});
    EXPECT_EQ(exclusionPreset(""), Lines{});

    tabwright::document::ConditionDocument document(
        Lines{"weekcount_begin", "6|1|4|3|1|", "weekcount_end"});
    EXPECT_EQ(documentWeek(document), (document::Week{6, 1, 4, 3, 1}));
    const tabwright::document::ConditionDocument damaged(
        Lines{"weekcount_begin", "6|x|4|3|1|", "weekcount_end"});
    // A non-numeric field gives an empty default Week.
    EXPECT_EQ(documentWeek(damaged), document::Week{});
}

} // namespace
