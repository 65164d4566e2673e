/*
 * Tests the engine's grid access, lookups, lesson placement and counting, clearing, reshaping, and
 * the text block that saves and reloads a timetable. Each test starts from the small engine built
 * below: one class on a five-day week, with a two-line plan and an empty schedule. Cells are
 * addressed as {day, period}, counting from 1. The schedule carries one extra day row as a staging
 * row. cell() returns null for any class or position outside the grid, so the tests dereference it
 * only inside the bounds.
 */
#include "tabwright/engine/engine.h"
#include "tabwright/engine/timetable_block.h"

#include <gtest/gtest.h>

using namespace tabwright::engine;

namespace {

// One class, 5 days of 8 periods (1 early, 4 morning, 3 afternoon), with a plan of two lines.
Engine smallEngine() {
    Engine e;
    // The week reads as days, early, morning, afternoon and evening periods, so 1 + 4 + 3 + 0
    // gives the 8 periods the grid test checks.
    e.week = {5, 1, 4, 3, 0};
    e.classtable = {{"初一1班", false, 7}};
    // Plan lines are addressed by their index in this list. putLine and planLine see the maths
    // line as 0 and the music line as 1.
    tclassplan plan{"初一1班", 0, {}};
    classplaninfm math;
    math.course = "数学";
    math.teacher = "张三";
    math.venue = "";
    math.weekly = 5;
    classplaninfm music;
    music.course = "音乐";
    music.teacher = "李四";
    music.venue = "音乐室";
    // Music has no whole weekly periods, only a half. Its student group is what putLine copies
    // into a cell.
    music.weekly = 0;
    music.hasHalf = true;
    music.studentGroup = "组1";
    plan.lines = {math, music};
    e.classplantable = {plan};
    // emptySchedule with 5 days and 8 periods yields 5 + 1 rows of 8 cells, the last row being the
    // staging row.
    e.timetable = {emptySchedule("初一1班", 5, 8)};
    return e;
}

} // namespace

TEST(Engine, GridHasAStagingRowAndPositionsAreBounded) {
    Engine e = smallEngine();
    // Rows are days plus one. Every row, the staging row included, has one cell per period.
    ASSERT_EQ(e.timetable[0].cells.size(), 6u);
    EXPECT_EQ(e.timetable[0].cells[5].size(), 8u);
    // Day 6 is accepted because it is the staging row. Day 7, period 9, day 0 and class indexes 1
    // and -1 all fall outside and give null.
    EXPECT_NE(e.cell(0, {6, 8}), nullptr); // staging row
    EXPECT_EQ(e.cell(0, {7, 1}), nullptr);
    EXPECT_EQ(e.cell(0, {1, 9}), nullptr);
    EXPECT_EQ(e.cell(0, {0, 1}), nullptr);
    EXPECT_EQ(e.cell(1, {1, 1}), nullptr);
    EXPECT_EQ(e.cell(-1, {1, 1}), nullptr);
    // Period 1 is the single early period, so it is not regular. Periods 2 to 5 are morning and 6
    // to 8 afternoon.
    EXPECT_EQ(e.week.periodcount(), 8);
    EXPECT_TRUE(e.week.isMorning(2));
    EXPECT_TRUE(e.week.isAfternoon(6));
    EXPECT_FALSE(e.week.isRegular(1));
}

TEST(Engine, LookupsTakeTheFirstMatch) {
    Engine e = smallEngine();
    // With the same name at indexes 1 and 2, the lookup returns 1. An unknown name gives -1.
    e.coursetable = {{"语文"}, {"数学"}, {"数学"}};
    EXPECT_EQ(e.courseIndex("数学"), 1);
    EXPECT_EQ(e.courseIndex("英语"), -1);
    EXPECT_EQ(e.planLine(0, "音乐"), 1);
    // A negative class index, an empty course name and an empty group name all give -1 rather than
    // an error.
    EXPECT_EQ(e.planLine(-1, "音乐"), -1);
    EXPECT_EQ(e.planLine(0, ""), -1);
    EXPECT_EQ(e.studentGroupIndex(""), -1);
}

TEST(Engine, PutLineAndCountLessonsWithHalves) {
    Engine e = smallEngine();
    // putLine copies the line's course and teacher into the cell. It writes the position as
    // "day.period" text and marks the cell placed by default.
    e.putLine(0, 0, {1, 2});
    const classsheetinfm& put = *e.cell(0, {1, 2});
    EXPECT_EQ(put.status, cellstatus::placed);
    EXPECT_EQ(put.position, "1.2");
    EXPECT_EQ(put.course, "数学");
    EXPECT_EQ(put.teacher, "张三");
    // The status argument replaces the default. The student group comes from the plan line.
    e.putLine(0, 1, {2, 3}, cellstatus::filled);
    EXPECT_EQ(e.cell(0, {2, 3})->studentGroup, "组1");
    // Only the maths cell at 1.2 matches the course over days 1 to 5 and periods 1 to 8, so the
    // count is 1.
    EXPECT_DOUBLE_EQ(e.countLessons(0, "数学", 1, 5, 1, 8), 1);

    // 数学 in the first half and 音乐 in the second: half a lesson each.
    classsheetinfm& split = *e.cell(0, {3, 2});
    // With a course in each half, each half counts 0.5. Maths goes from 1 to 1.5, and music goes
    // from 1 (its whole cell at 2.3) to 1.5.
    split.status = cellstatus::placed;
    split.course = "数学";
    split.secondCourse = "音乐";
    EXPECT_DOUBLE_EQ(e.countLessons(0, "数学", 1, 5, 1, 8), 1.5);
    EXPECT_DOUBLE_EQ(e.countLessons(0, "音乐", 1, 5, 1, 8), 1.5);
    // A lone second half counts as a whole lesson, without the count changing the cell.
    classsheetinfm& lone = *e.cell(0, {4, 2});
    lone.status = cellstatus::placed;
    lone.secondCourse = "音乐";
    // The copy proves that counting reads a lone second half without normalising the cell.
    const classsheetinfm before = lone;
    EXPECT_DOUBLE_EQ(e.countLessons(0, "音乐", 4, 4, 1, 8), 1);
    EXPECT_EQ(lone, before);
    // normaliseHalves moves a lone second half into the first-half fields and empties the second.
    lone.normaliseHalves();
    EXPECT_EQ(lone.course, "音乐");
    EXPECT_TRUE(lone.secondCourse.empty());
    // Empty cells are not counted even when texts linger; a negative line clears.
    e.cell(0, {5, 2})->course = "数学";
    EXPECT_DOUBLE_EQ(e.countLessons(0, "数学", 5, 5, 1, 8), 0);
    // A line index of -1 resets the cell to a default-constructed cell.
    e.putLine(0, -1, {1, 2});
    EXPECT_EQ(*e.cell(0, {1, 2}), classsheetinfm{});
}

TEST(Engine, ClearingClassesAndDayParts) {
    Engine e = smallEngine();
    // This week has 1 early, 4 morning, 2 afternoon and 1 evening period. Period 1 is early,
    // period 8 is evening, and periods 2 to 7 are regular.
    e.week = {5, 1, 4, 2, 1};
    e.timetable = {emptySchedule("初一1班", 5, 8)};
    // Every period of the first day is filled, so each day part's bounds show.
    for (int p = 1; p <= 8; ++p) {
        e.putLine(0, 0, {1, p});
    }
    e.putLine(0, 0, {6, 3}); // staging row
    e.clearDayPart(0, DayPart::Early);
    EXPECT_FALSE(e.cell(0, {1, 1})->occupied());
    EXPECT_TRUE(e.cell(0, {1, 2})->occupied());
    e.clearDayPart(0, DayPart::Evening);
    EXPECT_FALSE(e.cell(0, {1, 8})->occupied());
    EXPECT_TRUE(e.cell(0, {1, 7})->occupied());
    e.clearDayPart(0, DayPart::Regular);
    EXPECT_FALSE(e.cell(0, {1, 7})->occupied());
    EXPECT_TRUE(e.cell(0, {6, 3})->occupied()); // day parts leave the staging row alone
    // clearClass empties the whole grid, the staging row included.
    e.clearClass(0);
    EXPECT_FALSE(e.cell(0, {6, 3})->occupied());
}

TEST(Engine, ReshapeKeepsCellsThatStillExist) {
    classschedule s = emptySchedule("a", 5, 8);
    s.cells[4][7].course = "x";
    s.cells[1][1].course = "y";
    s.cells[5][0].course = "staged";
    // Shrinking to 4 days of 6 periods keeps the cells that still fit and drops the cell at day 5,
    // period 8. The staging row moves from row index 5 to the new last index, 4.
    const classschedule smaller = reshapeSchedule(s, 4, 6);
    ASSERT_EQ(smaller.cells.size(), 5u);
    EXPECT_EQ(smaller.cells[0].size(), 6u);
    EXPECT_EQ(smaller.cells[1][1].course, "y");
    EXPECT_EQ(smaller.cells[4][0].course, "staged");
    // Growing to 6 days of 9 periods leaves existing cells where they were. The staging row moves
    // to index 6, and the new day at index 5 starts empty.
    const classschedule larger = reshapeSchedule(s, 6, 9);
    EXPECT_EQ(larger.cells[4][7].course, "x");
    EXPECT_EQ(larger.cells[6][0].course, "staged");
    EXPECT_TRUE(larger.cells[5][0].course.empty());
}

TEST(TimetableBlock, WritesOccupiedCellsAndLoadsThemBackWithinTheWeek) {
    Engine e = smallEngine();
    e.putLine(0, 0, {1, 2});
    classsheetinfm& split = *e.cell(0, {2, 3});
    // The fields are status, position, course, teacher and venue, then second course, second
    // teacher, a text left empty here, and the student group.
    split = {cellstatus::fixed, "2.3", "音乐", "李四", "音乐室", "美术", "王五", "", "组1"};
    e.cell(0, {3, 4})->status = cellstatus::blocked;
    // Only occupied cells are written, between begin and end markers named after the class, and a
    // blocked cell counts as occupied. Each line gives the position first, then the status as a
    // number: placed is 4, fixed is 2 and blocked is 3 in this output.
    const std::vector<std::string> lines = timetableBlockLines(e);
    EXPECT_EQ(lines, (std::vector<std::string>{"sheet@初一1班_begin", "1.2|4|数学|张三||||||",
                                               "2.3|2|音乐|李四|音乐室|美术|王五||组1|",
                                               "3.4|3||||||||", "sheet@初一1班_end"}));

    Engine loaded = smallEngine();
    std::vector<std::string> block = lines;
    // These lines go in before the end marker. Several must be skipped: day 9, period 9, an
    // unreadable position, status 7 and an empty line. Two must load: a five-field line and a lone
    // second half.
    block.insert(block.end() - 1,
                 {"9.1|4|数学|张三||", "1.9|4|数学|张三||", "x|4|数学|", "4.1|7|数学|",
                  "4.2|4|数学|张三||", "", "5.5|4||||音乐|李四|||"});
    loadTimetableBlock(loaded, block);
    EXPECT_EQ(*loaded.cell(0, {1, 2}), *e.cell(0, {1, 2}));
    EXPECT_EQ(*loaded.cell(0, {2, 3}), split);
    EXPECT_EQ(loaded.cell(0, {3, 4})->status, cellstatus::blocked);
    EXPECT_FALSE(loaded.cell(0, {4, 1})->occupied()); // no such status
    // A five-field line reads the second half and group as empty.
    EXPECT_EQ(loaded.cell(0, {4, 2})->course, "数学");
    // A lone second half is loaded as the first half.
    EXPECT_EQ(loaded.cell(0, {5, 5})->course, "音乐");
    EXPECT_TRUE(loaded.cell(0, {5, 5})->secondCourse.empty());
    int occupied = 0;
    for (const auto& row : loaded.timetable[0].cells) {
        for (const auto& c : row) {
            occupied += c.occupied() ? 1 : 0;
        }
    }
    // Five cells are occupied: the three written plus 4.2 and 5.5. Every rejected line left its
    // cell empty.
    EXPECT_EQ(occupied, 5);
}
