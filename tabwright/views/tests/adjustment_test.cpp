/*
 * Tests how the timetable view's Adjustment reacts to clicks and commands on one class's week:
 * selecting and deselecting, moving and swapping lessons, refusals and the messages they show,
 * placing and clearing, and undo and redo. AdjustTest builds a school from fixture lines, opens a
 * TimetableView on a class, and reads engine cells directly, while the fixture's dialogs record
 * every message. Class indices are engine indices in plan order (0 一班, 1 二班, 2 三班). The day after
 * the last school day is the holding area for unplaced lessons (day 6 here, day 2 in the one-day
 * school). A seeded random run at the end checks that clashes never grow, that blocked cells stay
 * blocked and that the whole history undoes and redoes.
 */
#include "tabwright/views/adjustment.h"

#include "common/non_interactive_dialogs.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/views/tests/view_fixture.h"
#include "tabwright/views/timetable_view.h"
#include "tools/schoolgen/school_generator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace tabwright::views;
using common::Position;
using tabwright::engine::cellstatus;
using tabwright::engine::classsheetinfm;
using tabwright::views::fixture::ViewFixture;
using tabwright::views::fixture::viewSchool;

namespace {

// Members initialise in declaration order after the ViewFixture base, so view can use the base's
// session and adjust can bind to the view's Adjustment.
struct AdjustTest : ViewFixture {
    ViewSettings settings;
    TimetableView view{session, settings, 11};
    Adjustment& adjust = view.adjustment();

    explicit AdjustTest(const std::string& className = "一班",
                        const fixture::Lines& lines = viewSchool())
        : ViewFixture(lines) {
        EXPECT_TRUE(view.openFor(ViewMode::Class, className));
    }
    // Dereferences the engine's cell pointer unchecked, so c and p must name an existing class and
    // position.
    const classsheetinfm& cell(int c, Position p) { return *session.engine().cell(c, p); }
    std::string course(int c, Position p) { return cell(c, p).course; }
    // Empty when no message has been shown yet, so tests can compare without checking the count
    // first.
    std::string lastMessage() {
        return dialogs.shown().empty() ? std::string() : dialogs.shownTexts().back();
    }
};

} // namespace

// The session is marked unmodified first so that the flip caused by the first selecting click can
// be seen.
TEST(Adjustment, SelectDeselectAndMoveIntoAnEmptyCell) {
    AdjustTest t;
    t.session.setModified(false);
    t.adjust.click({1, 2});
    EXPECT_TRUE(t.session.modified());
    ASSERT_TRUE(t.adjust.selection());
    EXPECT_TRUE(t.adjust.isCandidate({1, 5}));
    t.adjust.click({1, 2});
    EXPECT_FALSE(t.adjust.selection());
    EXPECT_TRUE(t.adjust.candidates().empty());

    // An empty cell first, then a lesson: the lesson moves into the empty cell.
    t.adjust.click({1, 5});
    // The second click names a lesson while an empty cell is selected, so the lesson moves into
    // the earlier cell and the selection ends.
    EXPECT_TRUE(t.adjust.click({1, 2}));
    EXPECT_EQ(t.course(0, {1, 5}), "语文");
    EXPECT_FALSE(t.cell(0, {1, 2}).occupied());
    EXPECT_FALSE(t.adjust.selection());
}

TEST(Adjustment, SameCourseAndRefusalsKeepTheSelection) {
    AdjustTest t;
    auto& e = t.session.engine();
    // Puts class 0's first plan line (语文) at Tuesday period 3 so there is a second lesson of the
    // selected course.
    e.putLine(0, 0, {2, 3});
    t.adjust.click({1, 2});
    EXPECT_FALSE(t.adjust.click({2, 3})); // the same course: nothing happens
    ASSERT_TRUE(t.adjust.selection());
    EXPECT_TRUE(t.dialogs.shown().empty());
    // 张三 teaches 二班 at 1.3: refused, the selection stays for another try.
    EXPECT_FALSE(t.adjust.click({1, 3}));
    EXPECT_NE(t.lastMessage().find("张三"), std::string::npos);
    EXPECT_EQ(*t.adjust.selection(), (Position{1, 2}));
    EXPECT_EQ(t.course(0, {1, 3}), "数学");
}

// The cells are copied before the swap so that, after one undo, both must equal their old values
// exactly. canUndo turning false shows the swap was a single history step.
TEST(Adjustment, SwapThenUndoRestoresBothCellsInOneStep) {
    AdjustTest t;
    const classsheetinfm a = t.cell(0, {1, 3});
    const classsheetinfm b = t.cell(0, {2, 4});
    t.adjust.click({1, 3});
    ASSERT_TRUE(t.adjust.click({2, 4}));
    EXPECT_EQ(t.course(0, {2, 4}), "数学");
    EXPECT_TRUE(t.adjust.canUndo());
    EXPECT_FALSE(t.adjust.canRedo());
    ASSERT_TRUE(t.adjust.undo());
    EXPECT_EQ(t.cell(0, {1, 3}), a);
    EXPECT_EQ(t.cell(0, {2, 4}), b);
    EXPECT_FALSE(t.adjust.canUndo());
    EXPECT_TRUE(t.adjust.redo());
    EXPECT_EQ(t.course(0, {2, 4}), "数学");
}

// 英语 at 2.2 is a combined lesson shared with 二班 (class 1), so moving it moves the partner's cell
// too, and one undo must empty 2.3 and refill 2.2 in both classes.
TEST(Adjustment, AMergedLessonUndoneRestoresEveryPartner) {
    AdjustTest t;
    t.adjust.click({2, 2});
    ASSERT_TRUE(t.adjust.click({2, 3}));
    EXPECT_EQ(t.course(0, {2, 3}), "英语");
    EXPECT_EQ(t.course(1, {2, 3}), "英语"); // the partner class followed
    ASSERT_TRUE(t.adjust.undo());
    EXPECT_EQ(t.course(0, {2, 2}), "英语");
    EXPECT_FALSE(t.cell(0, {2, 3}).occupied());
    EXPECT_FALSE(t.cell(1, {2, 3}).occupied());
    EXPECT_EQ(t.course(1, {2, 2}), "英语");
}

// placeCourse needs an empty selected cell and offers the class's courses by name. Each successful
// place or clear must undo in one step.
TEST(Adjustment, PlaceAndClearAreSingleSteps) {
    AdjustTest t;
    t.adjust.click({1, 2});
    EXPECT_FALSE(t.adjust.placeCourse()); // a day cell with a lesson
    EXPECT_EQ(t.lastMessage(), "一班 星期一上午第1节，已安排了语文课程!");
    // Clicking 1.2 again deselects it, so the next click selects the empty cell at 4.5 instead of
    // moving a lesson.
    t.adjust.click({1, 2});
    t.adjust.click({4, 5});
    t.dialogs.queueChoice({"数学"});
    ASSERT_TRUE(t.adjust.placeCourse());
    EXPECT_EQ(t.dialogs.choiceRequests().back().title, "请选择要安排的课程");
    EXPECT_EQ(t.dialogs.choiceRequests().back().items,
              (std::vector<std::string>{"语文", "数学", "英语"}));
    EXPECT_EQ(t.course(0, {4, 5}), "数学");
    EXPECT_EQ(t.cell(0, {4, 5}).status, cellstatus::placed);
    ASSERT_TRUE(t.adjust.undo());
    EXPECT_FALSE(t.cell(0, {4, 5}).occupied());
    EXPECT_EQ(t.course(0, {1, 2}), "语文");

    EXPECT_FALSE(t.adjust.clearCourse());
    EXPECT_EQ(t.lastMessage(), "请选择要清除课程的位置！");
    t.adjust.click({1, 2});
    ASSERT_TRUE(t.adjust.clearCourse());
    EXPECT_FALSE(t.cell(0, {1, 2}).occupied());
    ASSERT_TRUE(t.adjust.undo());
    EXPECT_EQ(t.course(0, {1, 2}), "语文");

    // A half-period course cannot be named for a regular cell this way.
    t.session.engine().clearCell(0, {1, 4});
    t.adjust.click({5, 5});
    t.dialogs.queueChoice({"音乐"});
    EXPECT_FALSE(t.adjust.placeCourse());
    EXPECT_EQ(t.lastMessage(), "不能用这种方式指定单双周课程！");
}

// In continuous mode the selected holding cell stays selected after each placement. 三班's three
// waiting 语文 lessons go to three days in turn, and only the last one empties the holding cell and
// ends the selection.
TEST(Adjustment, ContinuousPlacementEmptiesTheHoldingCellAtTheEnd) {
    AdjustTest t("三班");
    t.settings.adjustment.continuous = true;
    ASSERT_EQ(t.course(2, {6, 1}), "语文");
    t.adjust.click({6, 1});
    for (Position p : {Position{2, 3}, Position{3, 3}, Position{4, 3}}) {
        ASSERT_TRUE(t.adjust.isCandidate(p));
        ASSERT_TRUE(t.adjust.click(p));
        EXPECT_EQ(t.course(2, p), "语文");
    }
    EXPECT_FALSE(t.cell(2, {6, 1}).occupied());
    EXPECT_FALSE(t.adjust.selection());
}

TEST(Adjustment, HoldingAreaRowsAndHalfPairs) {
    // Three periods a day and four courses to place: only three fit the holding area.
    fixture::Lines lines = viewSchool();
    // Replaces the school's weekcount line; the test's own comment gives the result as three
    // periods a day, so the holding area has room for only three of the six waiting lessons.
    lines[1] = "5|0|2|1|0|";
    auto plan = std::find(lines.begin(), lines.end(), "classplan@三班_begin");
    plan = lines.insert(
        plan + 1,
        {fixture::planLine("数学", "李四", "1节"), fixture::planLine("英语", "赵六", "1节"),
         fixture::planLine("音乐", "王五", "1节"), fixture::planLine("美术", "王五", "0.5节"),
         fixture::planLine("体育", "王五", "0.5节"), fixture::planLine("科学", "王五", "0.5节")});
    // The two new half-period courses need course entries before course_end as well as plan lines.
    lines.insert(
        std::find(lines.begin(), lines.end(), "course_end"),
        {"体育|自动|自动|不是|不是|正常|无所谓||", "科学|自动|自动|不是|不是|正常|无所谓||"});
    AdjustTest t("三班", lines);
    EXPECT_EQ(t.course(2, {6, 1}), "数学");
    EXPECT_EQ(t.course(2, {6, 3}), "音乐");

    // With rows to spare the halves pair up: the first with one of the others, drawn at random.
    AdjustTest wide("三班", [&] {
        fixture::Lines more = lines;
        more[1] = "5|0|4|3|0|";
        return more;
    }());
    const classsheetinfm& first = wide.cell(2, {6, 5});
    const classsheetinfm& second = wide.cell(2, {6, 6});
    EXPECT_EQ(first.course, "美术");
    EXPECT_TRUE(first.secondCourse == "体育" || first.secondCourse == "科学");
    EXPECT_TRUE(second.course == "体育" || second.course == "科学");
    EXPECT_NE(second.course, first.secondCourse);
    EXPECT_TRUE(second.secondCourse.empty());
    // Partners go together: 一班's music and art.
    wide.session.engine().clearCell(0, {1, 4});
    wide.view.openFor(ViewMode::Class, "一班");
    const classsheetinfm* pair = nullptr;
    // Scans the holding rows for 音乐; the last match wins, and none leaves pair null, which stops
    // the test.
    for (int p = 1; p <= 7; ++p) {
        if (wide.course(0, {6, p}) == "音乐") {
            pair = &wide.cell(0, {6, p});
        }
    }
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->secondCourse, "美术");
}

// One day of two periods; 张三 and 李四 teach 二班 and 三班 in both, so 一班's 语文 and 数学 wait
// in the holding area with nowhere to go.
TEST(Adjustment, AHoldingLessonThatCanGoNowhereWarnsOnce) {
    const fixture::Lines lines = {"weekcount_begin",
                                  "1|0|2|0|0|",
                                  "weekcount_end",
                                  "course_begin",
                                  "语文|自动|自动|是|不是|正常|无所谓||",
                                  "数学|自动|自动|是|是|正常|无所谓||",
                                  "course_end",
                                  "teacher_begin",
                                  "张三|",
                                  "李四|",
                                  "teacher_end",
                                  "classname_begin",
                                  "一班|",
                                  "二班|",
                                  "三班|",
                                  "classname_end",
                                  "classplan@一班_begin",
                                  fixture::planLine("语文", "张三", "1节"),
                                  fixture::planLine("数学", "李四", "1节"),
                                  "classplan@一班_end",
                                  "classplan@二班_begin",
                                  fixture::planLine("语文", "张三", "1节"),
                                  fixture::planLine("数学", "李四", "1节"),
                                  "classplan@二班_end",
                                  "classplan@三班_begin",
                                  fixture::planLine("语文", "张三", "1节"),
                                  fixture::planLine("数学", "李四", "1节"),
                                  "classplan@三班_end"};
    AdjustTest t("一班", lines);
    auto& e = t.session.engine();
    // Fills both periods of the single day for 二班 and 三班 with 张三's and 李四's lessons in opposite
    // orders, so each teacher is busy in both periods and 一班's waiting 语文 and 数学 have no candidate
    // cell.
    e.putLine(1, 0, {1, 1});
    e.putLine(1, 1, {1, 2});
    e.putLine(2, 0, {1, 2});
    e.putLine(2, 1, {1, 1});
    ASSERT_EQ(t.course(0, {2, 1}), "语文");
    ASSERT_EQ(t.course(0, {2, 2}), "数学");

    // Clicks of the selected lesson: how many messages each adds.
    auto messagesAfter = [&](std::initializer_list<Position> clicks) {
        const std::size_t before = t.dialogs.shown().size();
        for (Position p : clicks) {
            EXPECT_FALSE(t.adjust.click(p));
        }
        return t.dialogs.shown().size() - before;
    };
    t.adjust.click({2, 1});
    ASSERT_TRUE(t.adjust.selection());
    EXPECT_TRUE(t.adjust.candidates().empty());
    EXPECT_EQ(messagesAfter({{1, 1}}), 1U);
    EXPECT_NE(t.lastMessage().find("张三"), std::string::npos);
    // After the first warning, further refused clicks with the same selection add nothing, but
    // whyNot still gives the reason for the tooltip.
    EXPECT_EQ(messagesAfter({{1, 2}, {1, 1}, {1, 2}}), 0U);
    EXPECT_EQ(*t.adjust.selection(), (Position{2, 1})); // refused clicks keep the selection
    EXPECT_FALSE(t.adjust.whyNot({1, 1}).empty());      // the tooltip still says why

    // The same lesson deselected and selected again stays quiet; another lesson says why, once.
    t.adjust.click({2, 1});
    t.adjust.click({2, 1});
    EXPECT_EQ(messagesAfter({{1, 1}}), 0U);
    // Switching to 数学 warns once, naming 李四. Switching back to 语文 warns again, so only the most
    // recently warned lesson is kept quiet, not every lesson ever warned about.
    t.adjust.click({2, 1});
    t.adjust.click({2, 2});
    EXPECT_EQ(messagesAfter({{1, 1}, {1, 2}}), 1U);
    EXPECT_NE(t.lastMessage().find("李四"), std::string::npos);
    t.adjust.click({2, 2});
    t.adjust.click({2, 1});
    EXPECT_EQ(messagesAfter({{1, 2}, {1, 1}}), 1U);

    // A lesson with somewhere to go says why on every refused click.
    e.clearCell(2, {1, 2});
    t.adjust.click({2, 1});
    t.adjust.click({2, 1});
    ASSERT_TRUE(t.adjust.isCandidate({1, 2}));
    EXPECT_EQ(messagesAfter({{1, 1}, {1, 1}}), 2U);
    EXPECT_EQ(t.course(0, {1, 1}), "");
}

TEST(Adjustment, TheLockKeepsATeachersLessonsStill) {
    AdjustTest t;
    auto& e = t.session.engine();
    // Locks 李四, who teaches 一班's 数学 at 1.3; teacherIndex is cast to a size_t index, so the teacher
    // must exist.
    e.teachertable[static_cast<std::size_t>(e.teacherIndex("李四"))].locked = true;
    const std::string lock = "<李四>教师的课程已锁定，不能调整该教师课程！若确定要调整该教师课程，"
                             "请进入该教师任课表，取消对这个教师的锁定！";
    // A locked teacher's lesson gets no candidate cells, moving onto it is refused, and clearing
    // it is refused, each with the same lock text.
    t.adjust.click({1, 3});
    EXPECT_TRUE(t.adjust.candidates().empty()); // the lesson may go nowhere
    EXPECT_FALSE(t.adjust.click({2, 4}));
    EXPECT_EQ(t.lastMessage(), lock);
    t.adjust.clearSelection();
    t.adjust.click({1, 2});
    EXPECT_FALSE(t.adjust.isCandidate({1, 3}));
    EXPECT_FALSE(t.adjust.click({1, 3})); // moving onto the locked lesson
    EXPECT_EQ(t.lastMessage(), lock);
    t.adjust.clearSelection();
    t.adjust.click({1, 3});
    EXPECT_FALSE(t.adjust.clearCourse());
    EXPECT_EQ(t.course(0, {1, 3}), "数学");
}

TEST(Adjustment, TheTooltipSaysWhatTheClickWouldSay) {
    struct Case {
        std::string name;
        std::function<void(AdjustTest&)> setUp;
        Position from;
        Position to;
    };
    // Each case sets up one refusal. Whatever whyNot says for the target cell must be exactly the
    // message the refused click then shows.
    const Case cases[] = {
        {"teacher conflict", [](AdjustTest&) {}, {1, 2}, {1, 3}},
        {"day parts", [](AdjustTest&) {}, {1, 2}, {1, 1}},
        {"lock",
         [](AdjustTest& t) {
             auto& e = t.session.engine();
             e.teachertable[static_cast<std::size_t>(e.teacherIndex("李四"))].locked = true;
         },
         {1, 2},
         {1, 3}},
        {"holding segment",
         [](AdjustTest&) {},
         {6, 1}, // 语文 from the holding area into the evening
         {1, 9}},
        {"fixed, smart",
         [](AdjustTest& t) {
             t.session.engine().cell(0, {1, 3})->status = cellstatus::fixed;
             t.settings.adjustment.smart = true;
         },
         {1, 2},
         {1, 3}},
    };
    // A fresh AdjustTest for every case keeps one case's lock or settings from leaking into the
    // next.
    for (const Case& c : cases) {
        AdjustTest t;
        c.setUp(t);
        t.adjust.click(c.from);
        ASSERT_FALSE(t.adjust.isCandidate(c.to)) << c.name;
        const std::string tip = t.adjust.whyNot(c.to);
        EXPECT_FALSE(tip.empty()) << c.name;
        const auto shown = t.dialogs.shown().size();
        EXPECT_FALSE(t.adjust.click(c.to)) << c.name;
        ASSERT_GT(t.dialogs.shown().size(), shown) << c.name;
        EXPECT_EQ(t.lastMessage(), tip) << c.name;
    }
}

// ---- Property: many random actions on a scheduled school ------------------------------------

namespace {

// Chooses the first item offered and keeps every message.
class FirstChoice final : public common::UserDialogs {
public:
    void message(common::MessageKind, const std::string&) override {}
    common::Answer ask(const std::string&, common::Buttons, common::MessageKind) override {
        return common::Answer::No;
    }
    std::vector<std::string> choose(const common::ChoiceRequest& request) override {
        return request.items.empty() ? std::vector<std::string>{}
                                     : std::vector<std::string>{request.items.front()};
    }
    std::optional<std::string> inputText(const common::TextRequest&) override { return {}; }
    std::optional<std::string> chooseFile(const common::FileRequest&) override { return {}; }
};

using Week = std::vector<std::vector<classsheetinfm>>;

// Every class's cells of the week (the holding area is derived and left out).
std::vector<Week> weekCells(const tabwright::engine::Engine& e) {
    // Copies every row but the last of each schedule, which is the holding row, so comparisons
    // cover only the real week.
    std::vector<Week> all;
    for (const auto& schedule : e.timetable) {
        all.emplace_back(schedule.cells.begin(), schedule.cells.end() - 1);
    }
    return all;
}

// Where two timetables first differ, for a readable failure.
std::string firstDifference(const std::vector<Week>& a, const std::vector<Week>& b) {
    // Walks only the common extent of both timetables. The first unequal cell is reported with
    // 1-based day and period, e.g. "class 0 at 2.3: …" for d=1, p=2. The result is empty only when
    // all compared cells match and the class counts agree.
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k) {
        for (std::size_t d = 0; d < a[k].size() && d < b[k].size(); ++d) {
            for (std::size_t p = 0; p < a[k][d].size() && p < b[k][d].size(); ++p) {
                const classsheetinfm& x = a[k][d][p];
                const classsheetinfm& y = b[k][d][p];
                if (!(x == y)) {
                    return "class " + std::to_string(k) + " at " + std::to_string(d + 1) + "." +
                           std::to_string(p + 1) + ": " +
                           std::to_string(static_cast<int>(x.status)) + " " + x.course + "/" +
                           x.secondCourse + " vs " + std::to_string(static_cast<int>(y.status)) +
                           " " + y.course + "/" + y.secondCourse;
                }
            }
        }
    }
    return a.size() == b.size() ? "" : "sizes differ";
}

// Teacher double bookings (two different lessons of a teacher at one position) and venue
// overfills, counted over the week.
int clashes(const tabwright::engine::Engine& e) {
    int count = 0;
    for (int d = 1; d <= e.week.daycount; ++d) {
        for (int p = 1; p <= e.week.periodcount(); ++p) {
            // Keys each teacher to the set of lessons they hold at this position. A lesson is its
            // course plus its combined classes, so a combined lesson seen from several classes is
            // one entry.
            std::map<std::string, std::set<std::string>> lessons;
            std::map<std::string, int> venues;
            for (std::size_t k = 0; k < e.timetable.size(); ++k) {
                const classsheetinfm* cell = e.cell(static_cast<int>(k), {d, p});
                if (!cell || !cell->occupied()) {
                    continue;
                }
                const auto* line = e.planLineOf(static_cast<int>(k),
                                                e.planLine(static_cast<int>(k), cell->course));
                std::string lesson = cell->course + "@";
                if (line && !line->mergedClasses.empty()) {
                    for (const auto& m : line->mergedClasses) {
                        lesson += m + ",";
                    }
                } else {
                    lesson += e.timetable[k].className;
                }
                if (!cell->teacher.empty()) {
                    lessons[cell->teacher].insert(lesson);
                }
                if (!cell->venue.empty()) {
                    ++venues[cell->venue];
                }
            }
            for (const auto& [teacher, set] : lessons) {
                // Each distinct lesson beyond the first is one clash: a teacher holding 语文@一班 and
                // 数学@二班 together adds 1.
                count += static_cast<int>(set.size()) - 1;
            }
            for (const auto& [venue, used] : venues) {
                const int v = e.venueIndex(venue);
                // A venue the engine does not know gets capacity -1 and is not counted. A known
                // venue of capacity 2 used 3 times adds 1.
                const int capacity =
                    v >= 0 ? e.groundtable[static_cast<std::size_t>(v)].capacity : -1;
                count += capacity >= 0 && used > capacity ? used - capacity : 0;
            }
        }
    }
    return count;
}

} // namespace

TEST(Adjustment, RandomActionsKeepTheHardConditionsAndUndoAll) {
    FirstChoice dialogs;
    common::testing::RecordingProgress progress;
    // The settings path does not exist, so the session starts with no saved settings of its own.
    tabwright::shell::Session session(dialogs, progress, "/nonexistent/path.ini");
    session.document() = tabwright::tools::generateSchool(
        tabwright::tools::SchoolSpec::forLevel(tabwright::tools::SchoolSpec::Level::Junior, 2, 3));
    ASSERT_TRUE(session.initialiseEngine().ok);
    {
        common::NonInteractiveDialogs quiet;
        common::RandomSource random(5);
        tabwright::engine::RunOptions options;
        options.searchSeconds = 5;
        // The school is first scheduled automatically with quiet dialogs, a fixed seed and a
        // 5-second search budget, so the random actions start from a filled timetable.
        tabwright::engine::SchedulingCommands(session.engine(), session.document(), quiet, progress,
                                              random, options)
            .N22Click();
    }
    ViewSettings settings;
    TimetableView view(session, settings, 3);
    ASSERT_TRUE(view.openFor(ViewMode::Class, session.engine().classtable[1].name));
    auto& e = session.engine();
    const std::vector<Week> start = weekCells(e);
    const int startClashes = clashes(e);
    // Records, per class and in the same row-major order that the later check walks, which week
    // cells start blocked.
    std::vector<std::vector<bool>> blocked;
    for (const Week& week : start) {
        blocked.emplace_back();
        for (const auto& day : week) {
            for (const auto& cell : day) {
                blocked.back().push_back(cell.status == cellstatus::blocked);
            }
        }
    }
    common::RandomSource random(42);
    const int days = e.week.daycount;
    const int periods = e.week.periodcount();
    Adjustment& adjust = view.adjustment();
    for (int step = 0; step < 300; ++step) {
        // Of 20 outcomes, 14 are clicks, 1 is place, 1 is clear, 2 are undo and 2 are redo.
        const int action = random.below(20);
        if (action < 14) {
            // Smart mode is on for about 1 click in 6 and continuous mode for about 1 in 4, so
            // both paths are exercised among plain moves.
            settings.adjustment.smart = random.below(6) == 0;
            settings.adjustment.continuous = random.below(4) == 0;
            // below(days + 1) gives 0..days, so the clicked day ranges over 1..days+1 and includes
            // the holding row.
            view.click({1 + random.below(days + 1), 1 + random.below(periods)});
        } else if (action < 15) {
            adjust.placeCourse();
        } else if (action < 16) {
            adjust.clearCourse();
        } else if (action < 18) {
            adjust.undo();
        } else {
            adjust.redo();
        }
        // No step may add teacher double bookings or venue overfills beyond those the scheduler
        // left.
        ASSERT_LE(clashes(e), startClashes) << "step " << step;
        std::size_t k = 0;
        for (const auto& schedule : e.timetable) {
            std::size_t i = 0;
            // Stops before the last (holding) row, matching how blocked was filled, so the flag
            // index i lines up with each cell.
            for (std::size_t d = 0; d + 1 < schedule.cells.size(); ++d) {
                for (const auto& cell : schedule.cells[d]) {
                    if (blocked[k][i++]) {
                        ASSERT_EQ(cell.status, cellstatus::blocked) << "step " << step;
                    }
                }
            }
            ++k;
        }
    }
    const std::vector<Week> end = weekCells(e);
    // The redo loop later replays current()+1 steps, so current() is taken as the 0-based index of
    // the last applied step. Steps past it were undone during the run and are not replayed.
    const int endStep = adjust.history().current(); // later steps were undone at the end
    EXPECT_GT(adjust.history().size(), 0u);
    // Undo repeats until it refuses; the week must then equal the start state, and replaying the
    // steps up to endStep must reproduce the final state.
    while (adjust.undo()) {
    }
    EXPECT_EQ(firstDifference(weekCells(e), start), "");
    for (int i = 0; i <= endStep; ++i) {
        ASSERT_TRUE(adjust.redo());
    }
    EXPECT_EQ(firstDifference(weekCells(e), end), "");
}

TEST(Adjustment, BlockedCellsStayClosedAndLocksHoldForUndo) {
    AdjustTest t;
    auto& e = t.session.engine();
    e.cell(0, {2, 4})->status = cellstatus::blocked; // a "不排" cell of the class
    const std::string closed =
        "一班星期二上午第3节设置了‘不排’!若确实要在该位置排设课程，\r请重新设置‘课程互换设置’！";
    // Smart paths: two empty cells have nothing to move; a blocked cell stays out.
    t.settings.adjustment.smart = true;
    // With smart mode on, two empty cells have nothing to move, so no history step is recorded. A
    // lesson moved onto the blocked cell is refused with its message, and the cell stays blocked.
    t.adjust.click({2, 5});
    EXPECT_FALSE(t.adjust.click({2, 6}));
    EXPECT_TRUE(t.adjust.history().size() == 0);
    t.adjust.clearSelection();
    t.adjust.click({1, 3});
    EXPECT_FALSE(t.adjust.click({2, 4}));
    EXPECT_EQ(t.lastMessage(), closed);
    EXPECT_EQ(t.cell(0, {2, 4}).status, cellstatus::blocked);
    t.settings.adjustment.smart = false;
    t.adjust.clearSelection();
    // "安排课程" on it is refused as well.
    t.adjust.click({2, 4});
    EXPECT_FALSE(t.adjust.placeCourse());
    EXPECT_EQ(t.lastMessage(), closed);

    // A step that moved a teacher now locked is not undone.
    t.adjust.clearSelection();
    t.adjust.click({1, 3});
    ASSERT_TRUE(t.adjust.click({2, 5}));
    // 李四 is locked after his 数学 moved to 2.5, so undoing that step is refused with the lock
    // message and the lesson stays where it went.
    e.teachertable[static_cast<std::size_t>(e.teacherIndex("李四"))].locked = true;
    EXPECT_FALSE(t.adjust.undo());
    EXPECT_NE(t.lastMessage().find("<李四>教师的课程已锁定"), std::string::npos);
    EXPECT_EQ(t.course(0, {2, 5}), "数学");
}
