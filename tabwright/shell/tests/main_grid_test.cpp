#include "tabwright/shell/main_grid.h"
#include "tabwright/shell/window_geometry.h"

#include "common/testing/scripted_dialogs.h"

#include <gtest/gtest.h>

using namespace tabwright::shell;
using common::testing::RecordingProgress;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;
using Lines = std::vector<std::string>;

namespace {

Lines school(const std::string& week = "5|0|4|3|0|") {
    return {"weekcount_begin",
            week,
            "weekcount_end",
            "course_begin",
            "语文|自动|自动|是|不是|正常|无所谓||",
            "数学|自动|自动|是|是|正常|无所谓||",
            "音乐|自动|自动|不是|不是|正常|无所谓||",
            "美术|自动|自动|不是|不是|正常|无所谓||",
            "course_end",
            "teacher_begin",
            "张三|",
            "李四|",
            "王五|",
            "teacher_end",
            "classname_begin",
            "一班|",
            "二班|",
            "classname_end",
            "classplan@一班_begin",
            "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "数学|李四|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "音乐|王五|0.5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓||美术|||",
            "美术|王五|0.5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓||音乐|||",
            "classplan@一班_end",
            "classplan@二班_begin",
            "语文|张三|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "classplan@二班_end"};
}

struct Fixture {
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    Session session{dialogs, progress, "/nonexistent/path.ini"};
    MainGrid grid{session};

    explicit Fixture(const Lines& lines = school()) {
        session.document() = ConditionDocument(lines);
        if (!session.initialiseEngine().ok || session.engine().week.morningcount < 4) {
            grid.refresh();
            return;
        }
        auto& e = session.engine();
        e.putLine(0, 0, {1, 1}); // 一班 语文 Monday 1
        e.putLine(0, 1, {1, 2}); // 一班 数学 Monday 2
        e.putLine(1, 0, {1, 2}); // 二班 语文 Monday 2: 张三 busy then
        auto& split = *e.cell(0, {2, 1});
        split = {tabwright::engine::cellstatus::placed,
                 "2.1",
                 "音乐",
                 "王五",
                 "",
                 "美术",
                 "王五",
                 "",
                 ""};
        grid.refresh();
    }
};

} // namespace

TEST(MainGrid, ShapeTextsAndHeaderMarks) {
    Fixture f;
    EXPECT_EQ(f.grid.columns(), 1 + 5 * 7);
    EXPECT_EQ(f.grid.rows(), 4);
    // Each day's periods named by part: 上午1-4, 下午1-3.
    EXPECT_EQ(f.grid.text(1, 1), "上午1");
    EXPECT_EQ(f.grid.text(1, 4), "上午4");
    EXPECT_EQ(f.grid.text(1, 5), "下午1");
    EXPECT_EQ(f.grid.text(1, 7), "下午3");
    EXPECT_EQ(f.grid.text(1, 8), "上午1");
    EXPECT_EQ(f.grid.text(2, 0), "一班");
    EXPECT_EQ(f.grid.text(3, 0), "二班");
    EXPECT_EQ(f.grid.text(2, 1), "语文");
    EXPECT_EQ(f.grid.text(2, 8), "音乐/美术");
    EXPECT_EQ(f.grid.text(3, 1), "");
    // The day's name in the middle of its seven columns; a red line after each day, blue lines
    // after the morning and the afternoon.
    EXPECT_EQ(f.grid.dayName(4), "星期一");
    EXPECT_EQ(f.grid.dayName(11), "星期二");
    EXPECT_FALSE(f.grid.dayName(5));
    EXPECT_TRUE(f.grid.redLineAfter(7));
    EXPECT_FALSE(f.grid.redLineAfter(6));
    EXPECT_TRUE(f.grid.blueLineAfter(4));
    EXPECT_FALSE(f.grid.blueLineAfter(5));
    EXPECT_EQ(f.grid.colour(0, 3), GridColour::ButtonFace);
    EXPECT_EQ(f.grid.colour(3, 0), GridColour::ButtonFace);
    EXPECT_EQ(f.grid.colour(2, 3), GridColour::EvenRow);
    EXPECT_EQ(f.grid.colour(3, 3), GridColour::OddRow);

    // Row 0 reads as one cell per day, named in its middle column.
    const auto headers = f.grid.dayHeaders();
    ASSERT_EQ(headers.size(), 5u);
    EXPECT_EQ(headers[0], (DayHeader{1, 7, 4, "星期一"}));
    EXPECT_EQ(headers[4], (DayHeader{29, 7, 32, "星期五"}));

    // One period a day: no day names at all.
    Fixture one(school("5|0|1|0|0|"));
    EXPECT_EQ(one.grid.columns(), 6);
    for (int c = 0; c < one.grid.columns(); ++c) {
        EXPECT_FALSE(one.grid.dayName(c)) << c;
    }
    ASSERT_EQ(one.grid.dayHeaders().size(), 5u);
    EXPECT_EQ(one.grid.dayHeaders()[2], (DayHeader{3, 1, -1, ""}));
    // Two periods: the middle-of-day rule picks the first column.
    Fixture two(school("6|0|2|0|0|"));
    const auto pairs = two.grid.dayHeaders();
    ASSERT_EQ(pairs.size(), 6u);
    EXPECT_EQ(pairs[0], (DayHeader{1, 2, 1, "星期一"}));
    EXPECT_EQ(pairs[5], (DayHeader{11, 2, 11, "星期六"}));
    // Without a week, or with one outside the limits (nine morning periods): 5 x 5 and empty.
    for (const Lines& lines : {Lines{"course_begin", "course_end"}, school("5|0|9|0|0|")}) {
        Fixture none(lines);
        EXPECT_EQ(none.grid.rows(), 5);
        EXPECT_EQ(none.grid.columns(), 5);
        EXPECT_TRUE(none.grid.dayHeaders().empty());
    }
}

TEST(MainGrid, RefreshRightClickAndSwapDoNotInitialiseAgain) {
    Fixture f;
    const auto before = f.session.engine().initialisations;
    f.grid.refresh();
    EXPECT_TRUE(f.grid.viewCaptions(2, 1));
    f.grid.click(2, 1);
    f.grid.click(2, 3); // a swap
    EXPECT_EQ(f.grid.text(2, 3), "语文");
    f.grid.refresh();
    EXPECT_EQ(f.session.engine().initialisations, before);
    // A changed document is read again, once.
    f.session.document().replaceSection(tabwright::document::singletonSection("teacher"),
                                        {"张三|", "李四|", "王五|", "赵六|"});
    f.grid.refresh();
    f.grid.refresh();
    EXPECT_EQ(f.session.engine().initialisations, before + 1);
}

TEST(MainGrid, TwoClicksSwapAndRefusalsKeepTheSelection) {
    Fixture f;
    // First click selects and highlights where 语文 may go.
    f.grid.click(2, 1);
    EXPECT_EQ(f.grid.selectedRow(), 2);
    EXPECT_EQ(f.grid.selectedColumn(), 1);
    EXPECT_EQ(f.grid.colour(2, 1), GridColour::Selected);
    EXPECT_FALSE(f.grid.highlights().empty());
    const auto& marks = f.grid.highlights();
    // 张三 teaches 二班 at 1.2, so 1.2 is no target for 一班's 语文.
    EXPECT_EQ(std::find(marks.begin(), marks.end(), "1.2"), marks.end());
    EXPECT_NE(std::find(marks.begin(), marks.end(), "1.3"), marks.end());
    EXPECT_EQ(f.grid.colour(2, 3), GridColour::Highlight);

    // Swapping 语文 into 1.2 is refused with the rule's message; the selection stays.
    f.grid.click(2, 2);
    EXPECT_EQ(f.dialogs.shownTexts().back(), "“张三”教师已在星期一上午第2节二班任教“语文”课程!");
    EXPECT_EQ(f.grid.selectedColumn(), 1);
    EXPECT_EQ(f.grid.text(2, 1), "语文");
    EXPECT_FALSE(f.session.modified());

    // Swapping with an empty cell moves the lesson.
    f.grid.click(2, 3);
    EXPECT_EQ(f.grid.text(2, 3), "语文");
    EXPECT_EQ(f.grid.text(2, 1), "");
    EXPECT_EQ(f.grid.selectedRow(), -1);
    EXPECT_TRUE(f.grid.highlights().empty());
    EXPECT_TRUE(f.session.modified());

    // Two filled cells swap both ways (数学 first moves to 1.4, away from 张三's busy 1.2).
    f.grid.click(2, 2);
    f.grid.click(2, 4);
    EXPECT_EQ(f.grid.text(2, 4), "数学");
    f.grid.click(2, 3);
    f.grid.click(2, 4);
    EXPECT_EQ(f.grid.text(2, 4), "语文");
    EXPECT_EQ(f.grid.text(2, 3), "数学");
}

// With early self-study the day's second period is the first of the morning: the column's header
// and a refusal about that period name it alike.
TEST(MainGrid, ARefusalNamesThePeriodAsItsHeaderDoes) {
    Fixture f(school("5|1|4|3|0|"));
    auto& e = f.session.engine();
    e.putLine(0, 0, {1, 4}); // 一班 语文 Monday period 4
    e.putLine(1, 0, {1, 5}); // 二班 语文 Monday period 5: 张三 busy then
    f.grid.refresh();
    EXPECT_EQ(f.grid.text(1, 1), "早自习1");
    EXPECT_EQ(f.grid.text(1, 5), "上午4");
    f.grid.click(2, 4);
    f.grid.click(2, 5);
    EXPECT_EQ(f.dialogs.shownTexts().back(), "“张三”教师已在星期一上午第4节二班任教“语文”课程!");
    EXPECT_EQ(f.grid.selectedColumn(), 4);
}

TEST(MainGrid, ClicksInAnotherRowTheSameColumnAndTheSameLesson) {
    Fixture f;
    f.grid.click(2, 1);
    f.grid.click(3, 2); // another row: a new selection there
    EXPECT_EQ(f.grid.selectedRow(), 3);
    EXPECT_EQ(f.grid.selectedColumn(), 2);
    f.grid.click(3, 2); // the same cell again: unselected
    EXPECT_EQ(f.grid.selectedRow(), -1);
    // The same plan line on both sides: nothing happens and the selection stays.
    f.session.engine().putLine(0, 0, {3, 1});
    f.grid.refresh();
    f.grid.click(2, 1);
    f.grid.click(2, 15);
    EXPECT_EQ(f.grid.selectedColumn(), 1);
    EXPECT_EQ(f.grid.text(2, 15), "语文");
    // A morning lesson cannot go to no period of another kind; P has only regular periods here,
    // so every click before a timetable exists does nothing.
    Fixture empty({"weekcount_begin", "5|0|4|3|0|", "weekcount_end"});
    empty.grid.click(2, 1);
    EXPECT_EQ(empty.grid.selectedRow(), -1);
}

TEST(MainGrid, ViewCaptionsNameTheClassTeacherAndVenue) {
    Fixture f;
    const auto captions = f.grid.viewCaptions(2, 1);
    ASSERT_TRUE(captions);
    EXPECT_EQ(*captions, (Lines{"查看[一班]课程表", "查看[张三]任课表", "查看[]使用详情"}));
    EXPECT_FALSE(f.grid.viewCaptions(1, 1));
    EXPECT_FALSE(f.grid.viewCaptions(2, 0));
}

TEST(MainGrid, BracketTextOfAViewCaption) {
    const std::pair<std::string, std::string> cases[] = {
        {"查看[初一(1)班]课程表", "初一(1)班"},
        {"查看[]使用详情", ""},
        {"查看班级任课", ""},
        {"查看[张三", ""},
        {"查看]张三[", ""},
    };
    for (const auto& [caption, name] : cases) {
        EXPECT_EQ(bracketText(caption), name) << caption;
    }
}

TEST(WindowGeometry, CentredOnTheScreenOrAtTenWhenTooBig) {
    struct Case {
        int screenWidth, screenHeight, windowWidth, windowHeight;
        WindowOrigin origin;
    };
    const Case cases[] = {
        {1920, 1080, 315, 192, {802, 444}}, {1024, 768, 1024, 768, {0, 0}}, // exactly fits
        {800, 600, 801, 300, {10, 150}},                                    // too wide only
        {800, 600, 316, 601, {242, 10}},                                    // too high only
        {1001, 801, 100, 100, {450, 350}}, // odd spare room rounds down
    };
    for (const auto& c : cases) {
        EXPECT_EQ(centredOrigin(c.screenWidth, c.screenHeight, c.windowWidth, c.windowHeight),
                  c.origin)
            << c.screenWidth << "x" << c.screenHeight << " " << c.windowWidth << "x"
            << c.windowHeight;
    }
}
