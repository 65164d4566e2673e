/*
 * Exercises the free functions that turn the engine's cells into view lines (course, people,
 * position, half mark) for a class, teacher or venue, and the status and unplaced-message texts
 * built from what is still to place. Each test starts from the fixture school and then places,
 * clears or edits engine cells before reading the texts. texts flattens lines to their text form
 * so whole lists compare at once.
 */
#include "tabwright/views/view_lines.h"

#include "tabwright/views/tests/view_fixture.h"

#include <gtest/gtest.h>

using namespace tabwright::views;
using tabwright::views::fixture::ViewFixture;

namespace {

// Keeps the order of the lines, so a comparison also checks their sorting.
std::vector<std::string> texts(const std::vector<ViewLine>& lines) {
    std::vector<std::string> out;
    for (const ViewLine& line : lines) {
        out.push_back(line.text());
    }
    return out;
}

} // namespace

// The student group is appended to the course as "语文:甲组" only when the fourth option is on, and
// shown alone when the course option is off.
TEST(ViewLines, ClassLinesFollowTheDisplayOptions) {
    ViewFixture f;
    auto& e = f.session.engine();
    e.cell(0, {1, 2})->studentGroup = "甲组";
    const struct {
        DisplayOptions options;
        std::vector<std::string> expected;
    } cases[] = {
        {{true, true, true, false},
         {"语文|张三|1.2||", "数学|李四&赵六|1.3||", "音乐/美术|/音乐室:王五/王五|1.4||",
          "英语|赵六|2.2||"}},
        {{true, true, true, true},
         {"语文:甲组|张三|1.2||", "数学|李四&赵六|1.3||", "音乐/美术|/音乐室:王五/王五|1.4||",
          "英语|赵六|2.2||"}},
        {{false, true, false, true}, {"甲组||1.2||", "||1.3||", "|/音乐室|1.4||", "||2.2||"}},
        {{true, false, true, false},
         {"语文|张三|1.2||", "数学|李四&赵六|1.3||", "音乐/美术|王五/王五|1.4||",
          "英语|赵六|2.2||"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got = texts(classLines(e, 0, c.options));
        // Only the first four placed lessons are compared; any further lines are cut off. A
        // shorter result is left as it is and fails the comparison.
        got.resize(std::min(got.size(), c.expected.size()));
        EXPECT_EQ(got, c.expected);
    }
}

// A course put into the holding area gets a line at the end with the count still unplaced.
TEST(ViewLines, HoldingAreaLinesCountWhatIsStillUnplaced) {
    ViewFixture f;
    auto& e = f.session.engine();
    e.putLine(0, 0, {6, 1}); // 语文 in the holding area
    e.putLine(0, 2, {6, 2}); // 音乐 ...
    e.cell(0, {6, 2})->secondCourse = "美术";
    e.cell(0, {6, 2})->secondTeacher = "王五";
    const std::vector<ViewLine> lines = classLines(e, 0, {});
    // The holding-area placement does not count as placed: 语文's 6 planned less the one at 1.2
    // leaves 5.
    ASSERT_GE(lines.size(), 2u);
    // 语文: 5 regular + 1 early planned, 1 placed.
    EXPECT_EQ(lines[lines.size() - 2].text(), "语文|张三:5|6.1||");
    // 音乐: the half period sits in the split cell already.
    EXPECT_EQ(lines.back().text(), "音乐/美术|音乐室:王五/王五:0|6.2||");
}

// Both halves of the split cell get a line of their own marked <半>. Only the art half names the
// music room, since it is the cell's second venue.
TEST(ViewLines, TeacherLinesMarkHalvesAndStackClashes) {
    ViewFixture f;
    auto& e = f.session.engine();
    const int wang = e.teacherIndex("王五");
    EXPECT_EQ(texts(teacherLines(e, wang, {})),
              (std::vector<std::string>{"音乐|一班|1.4|<半>|", "美术|一班:音乐室|1.4|<半>|",
                                        "音乐|二班:音乐室|3.2||"}));
    // 张三 teaches 一班 and, by mistake, 二班 at 1.3 as well.
    e.putLine(0, 0, {1, 5});
    // Two lessons at one position are stacked into a single cell text, course and class per
    // lesson.
    e.putLine(1, 0, {1, 5});
    const auto cells = cellTexts(teacherLines(e, e.teacherIndex("张三"), {}));
    EXPECT_EQ(cells.at({1, 5}), "语文\n一班\n语文\n二班");
    // With only the third option, course and class fields are empty while position and half mark
    // stay.
    EXPECT_EQ(texts(teacherLines(e, wang, {false, false, true, false})).front(), "||1.4|<半>|");
}

// A venue used only as the split cell's second venue still lists that half. An unknown venue
// yields no lines.
TEST(ViewLines, VenueLinesShowASecondVenueUse) {
    ViewFixture f;
    auto& e = f.session.engine();
    EXPECT_EQ(texts(venueLines(e, "音乐室", {})),
              (std::vector<std::string>{"美术|一班:王五|1.4||", "音乐|二班:王五|3.2||"}));
    EXPECT_TRUE(venueLines(e, "操场", {}).empty());
}

// 一班: 1.2 is the first morning period, so early 语文 keeps 1 unplaced and regular 语文 5 − 1 = 4, 数学 5
// − 1 = 4, 英语 2 − 1 = 1. Status texts break with \n, messages with \r.
TEST(ViewLines, StatusTextsAndMessages) {
    ViewFixture f;
    auto& e = f.session.engine();
    EXPECT_EQ(classStatus(e, 0),
              "一班 的未排完课程:  早自习: 语文 1节; \n 上下午: 语文 4节; 数学 4节; 英语 1节; "
              "(双击课程可以进入相应的教师任课表)");
    EXPECT_EQ(classUnplacedMessage(e, 0),
              "一班 的早自习课程:\r    语文 尚有1节未排,\r一班 的上下午课程:\r    语文 尚有4节未排,"
              "数学 尚有4节未排,英语 尚有1节未排,");
    EXPECT_EQ(teacherStatus(e, e.teacherIndex("王五")),
              "王五　教师课程已排完！(双击课程可以进入相应的班级课程表)");
    EXPECT_EQ(teacherStatus(e, e.teacherIndex("张三")),
              "张三　教师未排课程:一班早自习:语文1节; 上下午:语文 4节; 二班上下午:语文 4节; "
              "三班上下午:语文 3节; (双击课程可以进入相应的班级课程表)");
    EXPECT_EQ(teacherUnplacedMessage(e, e.teacherIndex("王五")), "‘王五’教师课程已排完！");
    EXPECT_EQ(teacherUnplacedMessage(e, e.teacherIndex("张三")),
              "‘张三’教师任课的班级中:\r一班 早自习课程:‘语文’尚有1节未排, "
              "上、下午课程:‘语文’尚有4节未排,"
              "\r二班 上、下午课程:‘语文’尚有4节未排,\r三班 上、下午课程:‘语文’尚有3节未排,\r");
    // The class–course pairs planned for the music room, from which the venue texts count what is
    // unplaced.
    const std::vector<std::pair<std::string, std::string>> planned{{"一班", "音乐"},
                                                                   {"二班", "音乐"}};
    EXPECT_EQ(venueStatus(e, "音乐室", planned), "计划在‘音乐室’上课的课程已排完！");
    EXPECT_EQ(venueUnplacedMessage(e, "音乐室", planned), "在‘音乐室’教学场地上课的课程已排完！");
    // Clearing 二班's music lesson at 3.2 leaves its one planned period unplaced.
    e.clearCell(1, {3, 2});
    EXPECT_EQ(venueStatus(e, "音乐室", planned),
              "计划在‘音乐室’上课的班级未排课程:\n二班上下午:音乐 1节; \n");
    EXPECT_EQ(venueUnplacedMessage(e, "音乐室", planned),
              "在‘音乐室’上课的班级中:\r二班 上下午课程:‘音乐’尚有1节未排,\r");
    // Everything placed: the finished texts.
    auto& third = e.classplantable[2];
    // 三班 plans 3 periods of 语文; placing all three finishes it while its plan still has one line.
    e.putLine(2, 0, {1, 2});
    e.putLine(2, 0, {1, 3});
    e.putLine(2, 0, {1, 4});
    ASSERT_EQ(third.lines.size(), 1u);
    EXPECT_EQ(classStatus(e, 2), "三班 课程已排完!(双击课程可以进入相应的教师任课表)");
    EXPECT_EQ(classUnplacedMessage(e, 2), "三班课程已排完！");
}
