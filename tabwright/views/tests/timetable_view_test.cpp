/*
 * Exercises TimetableView, the grid that shows one class's, teacher's or venue's timetable, over
 * the fixture school: choosing the object through scripted dialogs, the grid's shape, headers and
 * cell texts, stepping between objects, popup captions that jump to a related timetable, printing
 * into a report buffer, and the teacher lock. ViewTest builds the fixture session with its lessons
 * already placed, then a view on that session. Each test opens an object with show or a menu
 * command and reads the view's answers, the dialogs it raised, or the session's document. Engine
 * cells changed after opening show up in later captions and texts.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/views/timetable_view.h"

#include "tabwright/conditions/entity_tables.h"
#include "tabwright/conditions/teacher_plans.h"
#include "tabwright/document/markers.h"
#include "tabwright/views/tests/view_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tabwright::views;
using common::MessageKind;
using tabwright::views::fixture::ViewFixture;
using tabwright::views::fixture::viewSchool;

namespace {

// The ViewFixture base is built before these members, so the view is made over a session whose
// document is loaded and whose lessons are placed. Members are built in declaration order, so
// settings must stay above view, which is given it.
struct ViewTest : ViewFixture {
    ViewSettings settings;
    TimetableView view{session, settings, 7};

    // Tests needing another school pass their own lines, usually viewSchool() with one line
    // replaced or inserted.
    explicit ViewTest(const fixture::Lines& lines = viewSchool()) : ViewFixture(lines) {}

    // Opens a view without re-initialising, keeping the fixture's timetable.
    void show(ViewMode mode, const std::string& name) { ASSERT_TRUE(view.openFor(mode, name)); }
};

} // namespace

// The teacher choice offers the teaching group with its members in document order. The teacher
// grid has 5 columns, the five weekdays, against 6 for a class, which adds the holding area.
TEST(TimetableView, MenuCommandsChooseAndRefuse) {
    ViewTest t;
    t.dialogs.queueChoice({"王五"});
    ASSERT_TRUE(t.view.openFromMenu(ViewMode::Teacher));
    const common::ChoiceRequest& request = t.dialogs.choiceRequests().back();
    EXPECT_EQ(request.title, "请选择要查看课表的教师");
    EXPECT_TRUE(request.teachers);
    ASSERT_EQ(request.teachingGroups.size(), 1u);
    EXPECT_EQ(request.teachingGroups[0].members, (std::vector<std::string>{"张三", "赵六"}));
    EXPECT_EQ(t.view.title(), "[王五]任课表");
    EXPECT_EQ(t.view.columns(), 5);

    // An empty choice counts as a cancel: the call fails without a message.
    t.dialogs.queueChoice({});
    EXPECT_FALSE(t.view.openFromMenu(ViewMode::Class)); // cancelled: nothing said

    // A document the engine cannot be built from: every command says why.
    ViewTest broken({"weekcount_begin", "9|9|9|9|9|", "weekcount_end"});
    EXPECT_FALSE(broken.view.openFromMenu(ViewMode::Venue));
    ASSERT_FALSE(broken.dialogs.shown().empty());
    EXPECT_EQ(broken.dialogs.shown().back().kind, MessageKind::Error);

    // A name that is gone.
    EXPECT_FALSE(t.view.openFor(ViewMode::Class, "九班"));
    EXPECT_EQ(t.dialogs.shownTexts().back(), "没有自动排课，不能查看！");
}

// The fixture week 5|1|4|3|1 gives 6 columns (5 days plus the holding area) and 1+4+3+1 = 9 rows.
TEST(TimetableView, GridShapeHeadersAndTexts) {
    ViewTest t;
    t.show(ViewMode::Class, "一班");
    EXPECT_EQ(t.view.columns(), 6);
    EXPECT_EQ(t.view.rows(), 9);
    EXPECT_EQ(t.view.columnHeader(1), "星期一");
    EXPECT_EQ(t.view.columnHeader(6), "暂存区");
    std::vector<std::string> headers;
    std::vector<int> lines;
    for (int p = 1; p <= 9; ++p) {
        headers.push_back(t.view.rowHeader(p));
        if (t.view.redLineAfter(p)) {
            lines.push_back(p);
        }
    }
    EXPECT_EQ(headers, (std::vector<std::string>{"早自习1", "上午1", "上午2", "上午3", "上午4",
                                                 "下午1", "下午2", "下午3", "晚自习1"}));
    // Red lines fall after each part of the day: after early period 1, after 1+4 = 5, and after
    // 5+3 = 8. None follows the last, evening, part.
    EXPECT_EQ(lines, (std::vector<int>{1, 5, 8}));
    // Cell 1.4 is the split cell: the course halves, then the venues with an empty first half,
    // then the teachers of both halves.
    EXPECT_EQ(t.view.text({1, 4}), "音乐/美术\n/音乐室:王五/王五");
    // The holding area holds what is still to place, one course a row.
    EXPECT_EQ(t.view.text({6, 1}), "语文\n张三:5");
    EXPECT_EQ(t.view.optionCaptions()[1], "显示场地名称");
    // The options are course, venue, teacher and student group, in that order; with course alone
    // the second line is empty.
    t.view.setOptions({true, false, false, false});
    EXPECT_EQ(t.view.text({1, 4}), "音乐/美术\n");

    // No early periods: no line above the first morning period.
    fixture::Lines lines2 = viewSchool();
    lines2[1] = "5|0|4|3|0|";
    ViewTest plain(lines2);
    plain.show(ViewMode::Venue, "音乐室");
    EXPECT_FALSE(plain.view.redLineAfter(0));
    EXPECT_EQ(plain.view.rowHeader(1), "上午1");
    // The title as first opened carries a blank before 使用详情, which the navigation test below shows
    // being dropped.
    EXPECT_EQ(plain.view.title(), "[音乐室] 使用详情");
}

// previous at the first class and next at the last both keep the current object.
TEST(TimetableView, NavigationStopsAtBothEnds) {
    ViewTest t;
    t.show(ViewMode::Class, "一班");
    t.view.previous();
    EXPECT_EQ(t.view.name(), "一班");
    EXPECT_EQ(t.view.text({6, 1}), "语文\n张三:5"); // rebuilt all the same
    t.view.next();
    t.view.next();
    EXPECT_EQ(t.view.name(), "三班");
    t.view.next();
    EXPECT_EQ(t.view.name(), "三班");
    t.dialogs.queueChoice({"二班"});
    // other() asks for a class, not a teacher, because the view is in class mode.
    t.view.other();
    EXPECT_FALSE(t.dialogs.choiceRequests().back().teachers);
    EXPECT_EQ(t.view.name(), "二班");
    EXPECT_EQ(t.dialogs.choiceRequests().back().title, "请选择要查看哪些班级的课表");

    t.show(ViewMode::Venue, "音乐室");
    t.view.next();
    // With a single venue, next stays on it but rebuilds the title without the blank.
    EXPECT_EQ(t.view.title(), "[音乐室]使用详情");
    // Moving on to another venue drops the blank as well.
    fixture::Lines two = viewSchool();
    // Inserting a second venue before ground_end gives next somewhere to go.
    two.insert(std::find(two.begin(), two.end(), "ground_end"), "机房|正常|1个班|");
    ViewTest venues(two);
    venues.show(ViewMode::Venue, "音乐室");
    venues.view.next();
    EXPECT_EQ(venues.view.title(), "[机房]使用详情");
}

// Captions name the cell's teacher and venue. At 1.4 the first venue is empty, so the venue
// caption holds an empty name.
TEST(TimetableView, PopupCaptionsAndSwitches) {
    ViewTest t;
    auto& e = t.session.engine();
    t.show(ViewMode::Class, "一班");
    EXPECT_EQ(t.view.popupCaptions({1, 4}),
              (std::array<std::string, 2>{"查看[王五]任课表", "查看[]使用详情"}));
    // Once 1.2's status is fixed, its captions carry empty names.
    e.cell(0, {1, 2})->status = tabwright::engine::cellstatus::fixed;
    EXPECT_EQ(t.view.popupCaptions({1, 2}),
              (std::array<std::string, 2>{"查看[]任课表", "查看[]使用详情"}));
    EXPECT_EQ(t.view.popupCaptions({1, 3})[0], "查看[李四]任课表");
    // choosePopup counts captions from 1: choice 1 is the teacher caption, so the view switches to
    // 李四.
    t.view.choosePopup({1, 3}, 1);
    EXPECT_EQ(t.view.mode(), ViewMode::Teacher);
    EXPECT_EQ(t.view.name(), "李四");
    EXPECT_EQ(t.view.popupCaptions({1, 3}),
              (std::array<std::string, 2>{"查看[一班]课程表", "查看[]使用详情"}));
    // Cell 5.5 is empty, so the chosen name is empty and the view stays.
    t.view.choosePopup({5, 5}, 1); // an empty name: stays
    EXPECT_EQ(t.view.name(), "李四");
    t.view.doubleClick({1, 3});
    EXPECT_EQ(t.view.mode(), ViewMode::Class);
    EXPECT_EQ(t.view.name(), "一班");
    // 赵六 teaches the shared English lesson at 2.2.
    t.view.doubleClick({2, 2});
    EXPECT_EQ(t.view.name(), "赵六");

    t.show(ViewMode::Venue, "音乐室");
    EXPECT_EQ(t.view.popupCaptions({3, 2}),
              (std::array<std::string, 2>{"查看[二班]课程表", "查看[王五]任课表"}));
}

// A venue prints 2 heading lines, then one line per cell, 5 days × 9 periods, then an end line: 48
// lines in all.
TEST(TimetableView, PrintsTheGridAsOneBlock) {
    ViewTest t;
    t.show(ViewMode::Venue, "音乐室");
    const tabwright::reports::ReportBuffer buffer = t.view.print();
    EXPECT_EQ(buffer.kind, tabwright::reports::ReportKind::Stacked);
    EXPECT_EQ(buffer.firstDataRow, 3);
    EXPECT_EQ(buffer.firstDataColumn, 2);
    ASSERT_EQ(buffer.lines.size(), 2u + 1 + 5 * 9);
    EXPECT_EQ(buffer.lines[0], "1<@>begin");
    EXPECT_EQ(buffer.lines[1], "音乐室 使用情况表");
    EXPECT_EQ(buffer.lines[2], "|1.1|");
    // Cells run day by day, period by period, so lines[2 + 3] is Monday period 4. It shows the art
    // half, whose second venue is the music room.
    EXPECT_EQ(buffer.lines[2 + 3], "美术\n一班:王五|1.4|");
    EXPECT_EQ(buffer.lines.back(), "1<@>end");
}

// Locking writes 1 into the teacher line's field after sixteen fields past the name, padding a
// short line with empty fields. An existing 0 there becomes 1.
TEST(TimetableView, TheLockPadsTheTeacherLineAndSetsTheModifiedFlag) {
    const struct {
        std::string line;
        std::string locked;
    } cases[] = {
        {"张三|", "张三|||||||||||||||||1|"},
        {"张三|a|b|c|d|e|f|g|h|i|j|k|", "张三|a|b|c|d|e|f|g|h|i|j|k||||||1|"},
        {"张三|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|",
         "张三|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|1|"},
        {"张三|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|0|",
         "张三|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|1|"},
        {"张三|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|0|19|",
         "张三|2|3|4|5|6|7|8|9|10|11|12|13|14|15|16|17|0|19|"},
    };
    for (const auto& c : cases) {
        fixture::Lines lines = viewSchool();
        *std::find(lines.begin(), lines.end(), "张三|") = c.line;
        ViewTest t(lines);
        t.show(ViewMode::Teacher, "张三");
        // The flag is cleared first so that modified() reflects the lock alone.
        t.session.setModified(false);
        t.view.setLocked(true);
        EXPECT_TRUE(t.view.locked());
        EXPECT_TRUE(t.session.modified());
        const auto teachers = t.session.document().sectionLines(
            tabwright::document::singletonSection(tabwright::document::section::teacher));
        EXPECT_EQ(teachers.front(), c.locked) << c.line;
    }
}

// The lock must survive a save and reopen, and a rewrite of the teacher section from the teacher
// grid.
TEST(TimetableView, TheLockSurvivesSaveReopenAndTheTeacherWindow) {
    const std::filesystem::path file =
        common::testing::uniqueTempFolder("tw_views_lock_test") / "school.tz";
    std::filesystem::create_directories(file.parent_path());
    {
        ViewTest t;
        t.show(ViewMode::Teacher, "李四");
        t.view.setLocked(true);
        // The queued file answers the save dialog. The folder is unique to this test and removed
        // at the end.
        t.dialogs.queueFile(file.string());
        ASSERT_TRUE(t.session.save());
    }
    ViewTest again;
    ASSERT_EQ(again.session.openFile(file), tabwright::shell::OpenOutcome::Opened);
    again.show(ViewMode::Teacher, "李四");
    EXPECT_TRUE(again.view.locked());
    // The teacher window ("第3步") writes its grid back with the flag riding along.
    auto& document = again.session.document();
    const auto marker =
        tabwright::conditions::entitySectionMarker(tabwright::conditions::EntityKind::Teachers);
    tabwright::conditions::EntityGrid grid(tabwright::conditions::EntityKind::Teachers);
    grid.load(document);
    document.replaceSection(marker, grid.sectionLines());
    ASSERT_TRUE(again.session.initialiseEngine().ok);
    // 李四 is the second teacher line, index 1 in teachertable.
    EXPECT_TRUE(again.session.engine().teachertable[1].locked);
    std::filesystem::remove_all(file.parent_path());
}

// 张三 is placed in both classes at 4.5, so that position lists both class names joined with &&.
TEST(TimetableView, TheFloatingTimetableNamesEveryClassOfAPosition) {
    ViewTest t;
    auto& e = t.session.engine();
    e.putLine(0, 0, {4, 5});
    e.putLine(1, 0, {4, 5});
    const auto week = tabwright::conditions::teacherWeek(e, e.teacherIndex("张三"));
    EXPECT_EQ(week.at({4, 5}), "一班&&二班");
    EXPECT_EQ(week.at({1, 2}), "一班");
    // 赵六 teaches the shared English lesson in both classes at 2.2.
    EXPECT_EQ(tabwright::conditions::teacherWeek(e, e.teacherIndex("赵六")).at({2, 2}),
              "一班&&二班");
}
