/*
 * Tests the print commands on the view school fixture. buildReport turns an engine, a command, a
 * chooser selection and the print settings into a BuiltReport. That result holds either a
 * ReportBuffer, whose blocks are wrapped in numbered begin and end lines, or a message.
 * runPrintCommand adds the dialogs around it: it asks the chooser first, then writes the result
 * into the session's report buffer or shows the message. The golden cases pin the exact buffer
 * lines of each command, the item cases pin what a cell carries, and the adjustment cases compare
 * the engine with its snapshot.
 */
#include "tabwright/reports/print_commands.h"

#include "tabwright/document/week.h"
#include "tabwright/views/tests/view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tabwright::reports;
using tabwright::views::fixture::Lines;
using tabwright::views::fixture::ViewFixture;

namespace {

// The day passed to every build; in these tests only the adjustment record's title shows it.
const std::string kToday = "2024-05-06";

// The view school with the maths lesson in the music room too, so the venue reports show a
// teaching group and the class reports a teacher and a venue together.
struct PrintFixture : ViewFixture {
    // Class 0's Monday period 3 is the maths lesson taught by the teaching group. Giving it a
    // venue makes it appear in the venue reports, with both group teachers joined by "&".
    PrintFixture() { session.engine().cell(0, {1, 3})->venue = "音乐室"; }
    tabwright::engine::Engine& engine() { return session.engine(); }
};

// Builds with an empty selection and default settings unless a case gives its own; the day is
// always kToday.
BuiltReport build(const tabwright::engine::Engine& e, PrintCommand command,
                  const PrintSelection& selection = {}, const PrintSettings& settings = {}) {
    return buildReport(e, command, selection, settings, kToday);
}

// A successful build has a buffer and an empty message. Its data origin must be the one ofKind
// gives for that kind, so the editor finds the first data cell where the layout put it.
void expectReport(const BuiltReport& report, ReportKind kind, const Lines& lines) {
    ASSERT_TRUE(report.buffer.has_value());
    EXPECT_EQ(report.buffer->kind, kind);
    EXPECT_EQ(report.buffer->firstDataRow, ReportBuffer::ofKind(kind).firstDataRow);
    EXPECT_EQ(report.buffer->firstDataColumn, ReportBuffer::ofKind(kind).firstDataColumn);
    EXPECT_EQ(report.buffer->lines, lines);
    EXPECT_EQ(report.message, "");
}

// The whole-school defaults show the course and the venue but no teacher, with the venue on a
// second line. Two half lessons join their courses and their venues with "/", an empty venue
// leaving "/" first. A class without lessons still gets its numbered block holding only its name.
const Lines kSchoolBlocks = {"1<@>begin",
                             "一班",
                             "语文|1.2|",
                             "数学\n音乐室|1.3|",
                             "音乐/美术\n/音乐室|1.4|",
                             "英语|2.2|",
                             "1<@>end",
                             "2<@>begin",
                             "二班",
                             "语文|1.3|",
                             "英语|2.2|",
                             "音乐\n音乐室|3.2|",
                             "2<@>end",
                             "3<@>begin",
                             "三班",
                             "3<@>end"};

// Puts the report's title line before the blocks, as the whole-school and horizontal kinds and the
// adjustment record carry it.
Lines withTitle(const std::string& title, const Lines& blocks) {
    Lines lines{title};
    lines.insert(lines.end(), blocks.begin(), blocks.end());
    return lines;
}

} // namespace

// Every command is found both by its menu text and by its command-line name. A string matching
// neither yields nullopt rather than a default command.
TEST(PrintCommands, MenuOrderAndNames) {
    const auto& commands = printCommands();
    ASSERT_EQ(commands.size(), 13u);
    EXPECT_EQ(commands.front().menuText, "打印竖式全校总课表");
    EXPECT_EQ(commands[4].menuText, "按科目打印竖式教师任课表");
    EXPECT_EQ(commands[9].menuText, "打印横式若干场地使用详情");
    EXPECT_EQ(commands.back().menuText, "打印本次调课记录");
    for (const PrintCommandInfo& info : commands) {
        EXPECT_EQ(printCommandNamed(info.menuText), info.command) << info.menuText;
        EXPECT_EQ(printCommandNamed(info.cliName), info.command) << info.cliName;
    }
    EXPECT_EQ(printCommandNamed("horizontal-teachers"), PrintCommand::HorizontalTeachers);
    EXPECT_EQ(printCommandNamed("打印课表"), std::nullopt);
}

// Each case gives a command, its chooser selection, the kind it must produce and every line of its
// buffer.
TEST(PrintCommands, GoldenBufferOfEveryCommand) {
    PrintFixture f;
    const struct {
        PrintCommand command;
        PrintSelection selection;
        ReportKind kind;
        Lines lines;
    } cases[] = {
        {PrintCommand::VerticalSchool,
         {},
         ReportKind::Vertical,
         withTitle("全校总课程表", kSchoolBlocks)},
        {PrintCommand::HorizontalSchool,
         {},
         ReportKind::Horizontal,
         withTitle("全校总课程表", kSchoolBlocks)},
        // Chosen order, names the engine does not know left out.
        {PrintCommand::VerticalClasses,
         {{"二班", "四班", "一班"}, ""},
         ReportKind::Stacked,
         {"1<@>begin", "二班 课程表", "语文\n张三|1.3|", "英语\n赵六|2.2|",
          "音乐\n王五:音乐室|3.2|", "1<@>end", "2<@>begin", "一班 课程表", "语文\n张三|1.2|",
          "数学\n李四&赵六:音乐室|1.3|", "音乐/美术\n王五/王五:/音乐室|1.4|", "英语\n赵六|2.2|",
          "2<@>end"}},
        {PrintCommand::HorizontalClasses,
         {{"二班"}, ""},
         ReportKind::Horizontal,
         {"多班课程表", "1<@>begin", "二班", "语文\n张三|1.3|", "英语\n赵六|2.2|",
          "音乐\n王五:音乐室|3.2|", "1<@>end"}},
        // Assignment by assignment; the group member 赵六 sees the maths lesson.
        {PrintCommand::VerticalTeachers,
         {{"王五", "赵六"}, ""},
         ReportKind::Stacked,
         {"1<@>begin", "王五 课程表", "音乐(0.5节)\n一班|1.4|", "美术(0.5节)\n一班:音乐室|1.4|",
          "音乐\n二班:音乐室|3.2|", "1<@>end", "2<@>begin", "赵六 课程表", "数学\n一班:音乐室|1.3|",
          "英语\n一班|2.2|", "英语\n二班|2.2|", "2<@>end"}},
        {PrintCommand::HorizontalTeachers,
         {{"王五"}, ""},
         ReportKind::Horizontal,
         {"多位教师任课表", "1<@>begin", "王五", "音乐\n一班|1.4|", "美术\n一班:音乐室|1.4|",
          "音乐\n二班:音乐室|3.2|", "1<@>end"}},
        {PrintCommand::Venues,
         {{"音乐室"}, ""},
         ReportKind::Stacked,
         {"1<@>begin", "音乐室 使用情况表", "数学\n一班:李四&赵六|1.3|", "美术\n一班:王五|1.4|",
          "音乐\n二班:王五|3.2|", "1<@>end"}},
        {PrintCommand::HorizontalVenues,
         {{"体育馆", "音乐室"}, ""},
         ReportKind::Horizontal,
         {"多个教学场地使用情况", "1<@>begin", "音乐室", "数学\n一班:李四&赵六|1.3|",
          "美术\n一班:王五|1.4|", "音乐\n二班:王五|3.2|", "1<@>end"}},
        // Every teacher of the course in engine order, the group member included.
        {PrintCommand::VerticalTeachersByCourse,
         {{}, "数学"},
         ReportKind::Stacked,
         {"1<@>begin", "李四 任课表", "数学\n一班:音乐室|1.3|", "1<@>end", "2<@>begin",
          "赵六 任课表", "数学\n一班:音乐室|1.3|", "英语\n一班|2.2|", "英语\n二班|2.2|",
          "2<@>end"}},
        {PrintCommand::HorizontalTeachersByCourse,
         {{}, "美术"},
         ReportKind::Horizontal,
         {"多位教师任课表", "1<@>begin", "王五", "音乐(0.5节)\n一班|1.4|",
          "美术(0.5节)\n一班:音乐室|1.4|", "音乐\n二班:音乐室|3.2|", "1<@>end"}},
    };
    // The command number in the trace tells which case failed, since the cases carry no names.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        expectReport(build(f.engine(), c.command, c.selection), c.kind, c.lines);
    }
    // The student commands build no buffer and give no message; runPrintCommand treats them as
    // reopening the editor.
    for (PrintCommand command :
         {PrintCommand::VerticalStudents, PrintCommand::HorizontalStudents}) {
        const BuiltReport report = build(f.engine(), command);
        EXPECT_FALSE(report.buffer.has_value());
        EXPECT_EQ(report.message, "");
    }
}

// Each report family has its own three item flags, and only the flags of the command's family take
// effect.
TEST(PrintCommands, ItemsDecideWhatACellHolds) {
    PrintFixture f;
    PrintSettings settings;
    // With all three whole-school items off every data line would be empty, so none is written and
    // each block holds its name only.
    settings.wholeSchool = {false, false, false};
    expectReport(build(f.engine(), PrintCommand::HorizontalSchool, {}, settings),
                 ReportKind::Horizontal,
                 {"全校总课程表", "1<@>begin", "一班", "1<@>end", "2<@>begin", "二班", "2<@>end",
                  "3<@>begin", "三班", "3<@>end"});

    const PrintSelection second{{"二班"}, ""};
    const PrintSelection wang{{"王五"}, ""};
    const PrintSelection room{{"音乐室"}, ""};
    const struct {
        PrintCommand command;
        const PrintSelection* selection;
        ClassCellItems classes;
        TeacherCellItems teachers;
        VenueCellItems venues;
        Lines cells;
    } cases[] = {
        // Course off: teacher and venue on one line, no leading line break.
        {PrintCommand::VerticalClasses,
         &second,
         {false, true, true},
         {},
         {},
         {"张三|1.3|", "赵六|2.2|", "王五:音乐室|3.2|"}},
        {PrintCommand::VerticalClasses,
         &second,
         {true, false, true},
         {},
         {},
         {"语文|1.3|", "英语|2.2|", "音乐\n音乐室|3.2|"}},
        {PrintCommand::VerticalClasses,
         &second,
         {true, true, false},
         {},
         {},
         {"语文\n张三|1.3|", "英语\n赵六|2.2|", "音乐\n王五|3.2|"}},
        // The half mark belongs to the course part.
        {PrintCommand::VerticalTeachers,
         &wang,
         {},
         {false, true, true},
         {},
         {"一班|1.4|", "一班:音乐室|1.4|", "二班:音乐室|3.2|"}},
        {PrintCommand::VerticalTeachers,
         &wang,
         {},
         {true, false, false},
         {},
         {"音乐(0.5节)|1.4|", "美术(0.5节)|1.4|", "音乐|3.2|"}},
        {PrintCommand::VerticalTeachers, &wang, {}, {false, false, false}, {}, {}},
        {PrintCommand::Venues,
         &room,
         {},
         {},
         {true, false, true},
         {"数学\n李四&赵六|1.3|", "美术\n王五|1.4|", "音乐\n王五|3.2|"}},
        {PrintCommand::Venues,
         &room,
         {},
         {},
         {false, true, false},
         {"一班|1.3|", "一班|1.4|", "二班|3.2|"}},
    };
    // The settings object is reused, so each case must set all three families before building.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        settings.classes = c.classes;
        settings.teachers = c.teachers;
        settings.venues = c.venues;
        const BuiltReport report = build(f.engine(), c.command, *c.selection, settings);
        ASSERT_TRUE(report.buffer.has_value());
        const Lines& lines = report.buffer->lines;
        // Each selection names a single object, so the buffer is one block: begin, name, data
        // lines, end. The cells are the lines between the name and the end.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(Lines(lines.begin() + 2, lines.end() - 1), c.cells);
    }
}

// Batch titles replace the default "name 课程表" or "name 任课表" only in the vertical class and teacher
// reports. The by-course and venue reports keep the name, a space and the fixed word.
TEST(PrintCommands, BatchTitlesOnlyForVerticalClassAndTeacherReports) {
    PrintFixture f;
    PrintSettings settings;
    // nullopt means both titles held "@" and were taken.
    ASSERT_EQ(settings.applyTitles("@任课表", "@课程表"), std::nullopt);
    // Returns the block name line of the first block, or an empty string when there is no buffer
    // or it has too few lines.
    const auto secondLine = [&](PrintCommand command, const PrintSelection& selection) {
        const BuiltReport report = build(f.engine(), command, selection, settings);
        return report.buffer && report.buffer->lines.size() > 2 ? report.buffer->lines[1]
                                                                : std::string();
    };
    EXPECT_EQ(secondLine(PrintCommand::VerticalClasses, {{"一班"}, ""}), "一班课程表");
    EXPECT_EQ(secondLine(PrintCommand::VerticalTeachers, {{"王五"}, ""}), "王五任课表");
    EXPECT_EQ(secondLine(PrintCommand::VerticalTeachersByCourse, {{}, "美术"}), "王五 任课表");
    EXPECT_EQ(secondLine(PrintCommand::Venues, {{"音乐室"}, ""}), "音乐室 使用情况表");
    // Kinds 2 and 4: line 0 the report title, then the block's name.
    EXPECT_EQ(secondLine(PrintCommand::HorizontalClasses, {{"一班"}, ""}), "1<@>begin");
    // The horizontal teacher report keeps the bare name even with a teacher title set.
    const BuiltReport horizontal =
        build(f.engine(), PrintCommand::HorizontalTeachers, {{"王五"}, ""}, settings);
    ASSERT_TRUE(horizontal.buffer.has_value());
    EXPECT_EQ(horizontal.buffer->lines[2], "王五");
}

// An existing course that no teacher teaches, an unknown course and an empty course name all give
// no buffer. They also give no message, so runPrintCommand has nothing to show.
TEST(PrintCommands, CourseNobodyTeachesPrintsNothing) {
    Lines school = tabwright::views::fixture::viewSchool();
    // The new course line goes just before the course list's end marker, so the school still
    // parses.
    school.insert(std::find(school.begin(), school.end(), "course_end"),
                  "体育|自动|自动|不是|不是|正常|无所谓||");
    ViewFixture f(school);
    for (PrintCommand command :
         {PrintCommand::VerticalTeachersByCourse, PrintCommand::HorizontalTeachersByCourse}) {
        for (const std::string course : {"体育", "不存在", ""}) {
            const BuiltReport report = build(f.session.engine(), command, {{}, course});
            EXPECT_FALSE(report.buffer.has_value()) << course;
            EXPECT_EQ(report.message, "");
        }
    }
}

// The record needs a snapshot, and then at least one difference from it. Each failing case has its
// own message.
TEST(PrintCommands, AdjustmentRecordAgainstTheSnapshot) {
    PrintFixture f;
    auto& e = f.engine();
    BuiltReport report = build(e, PrintCommand::Adjustments);
    EXPECT_FALSE(report.buffer.has_value());
    EXPECT_EQ(report.message, "以前没有原始课程表！");

    e.takeSnapshot();
    report = build(e, PrintCommand::Adjustments);
    EXPECT_FALSE(report.buffer.has_value());
    EXPECT_EQ(report.message, "您打开课表后，并没有对课程进行调整！");

    // 一班's Chinese from Monday 2 to Monday 5; a lesson set aside in 二班's staging row and a
    // class missing from the snapshot are no adjustments.
    e.clearCell(0, {1, 2});
    // The Chinese lesson is cleared from Monday period 2 and put back at Monday period 5, so each
    // of the two cells gets a record line.
    e.putLine(0, 0, {1, 5});
    // A lesson moved to day 6, outside the five-day week, makes no record line.
    e.putLine(1, 0, {6, 1});
    // With the last class removed from the snapshot, its lesson placed next has nothing to compare
    // against and is skipped.
    e.timetablesnapshot.pop_back(); // 三班
    e.putLine(2, 0, {1, 1});
    // 二班's music changes its venue only.
    e.cell(1, {3, 2})->venue = "";
    // Fields after the class and the position are the former lesson's course, teacher and venue
    // for each of two halves, then the same six for the current lesson: 14 fields in all. A venue
    // change alone records identical courses and teachers with only the venue differing.
    const Lines record = {"一班|1.2|语文|张三|||||||||||", "一班|1.5|||||||语文|张三|||||",
                          "二班|3.2|音乐|王五|音乐室||||音乐|王五|||||"};
    EXPECT_EQ(adjustmentRecord(e), record);
    expectReport(build(e, PrintCommand::Adjustments), ReportKind::Adjustments,
                 withTitle("调课记录 (时间:2024-05-06)", record));

    // Moved back: nothing left to record.
    e.clearCell(0, {1, 5});
    e.putLine(0, 0, {1, 2});
    e.cell(1, {3, 2})->venue = "音乐室";
    EXPECT_EQ(adjustmentRecord(e), Lines{});
}

// runPrintCommand returns whether a report is now in the session buffer to show. It asks the
// chooser first, using the fixture's queued answers in order.
TEST(PrintCommands, MenuCommandChoosesBuildsAndTells) {
    PrintFixture f;
    PrintSettings settings;
    auto& buffer = f.session.reportBuffer();

    f.dialogs.queueChoice({"二班", "一班"});
    EXPECT_TRUE(runPrintCommand(f.session, PrintCommand::VerticalClasses, settings, kToday));
    ASSERT_EQ(f.dialogs.choiceRequests().size(), 1u);
    EXPECT_EQ(f.dialogs.choiceRequests()[0].title, "请选择要打印课表的班级");
    EXPECT_TRUE(f.dialogs.choiceRequests()[0].multiple);
    // The class chooser lists every class in engine order. The chosen order, not the list order,
    // decides the block order.
    EXPECT_EQ(f.dialogs.choiceRequests()[0].items, (Lines{"一班", "二班", "三班"}));
    EXPECT_EQ(buffer.kind, ReportKind::Stacked);
    ASSERT_GE(buffer.lines.size(), 2u);
    EXPECT_EQ(buffer.lines[1], "二班 课程表");
    const ReportBuffer built = buffer;

    // Nothing chosen: nothing happens; the teacher chooser offers the teaching groups.
    f.dialogs.queueChoice({});
    EXPECT_FALSE(runPrintCommand(f.session, PrintCommand::HorizontalTeachers, settings, kToday));
    ASSERT_EQ(f.dialogs.choiceRequests().size(), 2u);
    const auto& teachers = f.dialogs.choiceRequests()[1];
    EXPECT_EQ(teachers.title, "请选择要打印哪些教师的任课表");
    // The teacher chooser is flagged as one and offers each teaching group with its members, so a
    // whole group can be picked at once.
    EXPECT_TRUE(teachers.teachers);
    ASSERT_EQ(teachers.teachingGroups.size(), 1u);
    EXPECT_EQ(teachers.teachingGroups[0].name, "文科组");
    EXPECT_EQ(teachers.teachingGroups[0].members, (Lines{"张三", "赵六"}));

    // The by-course chooser takes one course.
    f.dialogs.queueChoice({"音乐"});
    EXPECT_TRUE(
        runPrintCommand(f.session, PrintCommand::VerticalTeachersByCourse, settings, kToday));
    EXPECT_EQ(f.dialogs.choiceRequests().back().title, "请选择要打印哪门课程的教师任课表");
    EXPECT_FALSE(f.dialogs.choiceRequests().back().multiple);
    ASSERT_GE(buffer.lines.size(), 2u);
    EXPECT_EQ(buffer.lines[1], "王五 任课表");
    const ReportBuffer byCourse = buffer;

    // The student commands reopen the editor on the report as it is.
    EXPECT_TRUE(runPrintCommand(f.session, PrintCommand::HorizontalStudents, settings, kToday));
    EXPECT_EQ(buffer, byCourse);
    EXPECT_NE(buffer, built);

    // The record tells why there is nothing to print and keeps the last report.
    EXPECT_FALSE(runPrintCommand(f.session, PrintCommand::Adjustments, settings, kToday));
    ASSERT_EQ(f.dialogs.shown().size(), 1u);
    EXPECT_EQ(f.dialogs.shown()[0].kind, common::MessageKind::Information);
    EXPECT_EQ(f.dialogs.shown()[0].text, "以前没有原始课程表！");
    EXPECT_EQ(buffer, byCourse);
    // Every queued chooser answer must have been taken, so no command asked fewer times than
    // expected.
    EXPECT_TRUE(f.dialogs.allAnswersUsed());
}

// A fresh fixture for each command keeps the shown messages from one command out of the next one's
// count.
TEST(PrintCommands, InitialisationFailureIsShownByEveryCommand) {
    for (const PrintCommandInfo& info : printCommands()) {
        SCOPED_TRACE(info.cliName);
        ViewFixture f(Lines{}); // no week: the conditions do not initialise
        const bool students = info.command == PrintCommand::VerticalStudents ||
                              info.command == PrintCommand::HorizontalStudents;
        // No chooser is queued: a chooser shown after the failure would throw.
        EXPECT_EQ(runPrintCommand(f.session, info.command, {}, kToday), students);
        if (students) {
            EXPECT_TRUE(f.dialogs.shown().empty());
            continue;
        }
        ASSERT_EQ(f.dialogs.shown().size(), 1u);
        EXPECT_EQ(f.dialogs.shown()[0].kind, common::MessageKind::Error);
        EXPECT_EQ(f.dialogs.shown()[0].text, tabwright::document::kNoWeekMessage);
        // A failed command leaves the session buffer without a kind, as it started.
        EXPECT_EQ(f.session.reportBuffer().kind, ReportKind::None);
    }
}
