#include "tabwright/views/teaching_load.h"

#include "tabwright/views/tests/view_fixture.h"

#include <gtest/gtest.h>

using namespace tabwright;
using namespace tabwright::views;
using fixture::planLine;
using Grid = std::vector<std::vector<std::string>>;

namespace {

// The grid as text, a row a line, for readable failures.
std::string text(const Grid& grid) {
    std::string out;
    for (const auto& row : grid) {
        for (const std::string& cell : row) {
            out += cell + "|";
        }
        out += "\n";
    }
    return out;
}

// Four classes (two of grade 7, one of grade 8, one without a grade) and a week of 2 early, 3
// morning, 2 afternoon and 1 evening period: early rows 1-2, regular 3-7, evening 8.
// 英语 is combined between the two grade-7 classes (李四 in both); 音乐 between 初二1班 (王五) and
// 无年级班 (赵六). 钱七 teaches nothing.
fixture::Lines loadSchool() {
    return {"weekcount_begin",
            "5|2|3|2|1|",
            "weekcount_end",
            "course_begin",
            "语文|自动|自动|是|不是|正常|无所谓||",
            "英语|自动|自动|是|不是|正常|无所谓||",
            "音乐|自动|自动|不是|不是|正常|无所谓||",
            "数学|自动|自动|是|是|正常|无所谓||",
            "course_end",
            "teacher_begin",
            "张三|",
            "李四|",
            "王五|",
            "赵六|",
            "钱七|",
            "teacher_end",
            "classname_begin",
            "初一1班|正常|7年级|",
            "初一2班|正常|7年级|",
            "初二1班|正常|8年级|",
            "无年级班|正常|",
            "classname_end",
            "classplan@初一1班_begin",
            planLine("语文", "张三", "5节", "", "不是合班课", "1 节"),
            planLine("英语", "李四", "2节", "", "初一2班,"),
            "classplan@初一1班_end",
            "classplan@初一2班_begin",
            planLine("语文", "张三", "6节"),
            planLine("英语", "李四", "2节", "", "初一1班,"),
            "classplan@初一2班_end",
            "classplan@初二1班_begin",
            planLine("语文", "王五", "2节"),
            planLine("音乐", "王五", "1节", "", "无年级班,"),
            "classplan@初二1班_end",
            "classplan@无年级班_begin",
            planLine("数学", "王五", "0.5节"),
            planLine("音乐", "赵六", "1节", "", "初二1班,"),
            "classplan@无年级班_end"};
}

struct LoadTest : fixture::ViewFixture {
    LoadTest() : ViewFixture(loadSchool()) {
        auto& e = session.engine();
        for (int p = 3; p <= 7; ++p) {
            e.putLine(0, 0, {1, p}); // 初一1班 语文, Monday's regular periods
            e.putLine(1, 0, {1, p}); // 初一2班 语文
        }
        e.putLine(0, 0, {2, 2}); // 初一1班 语文 in Tuesday's second early period
        e.putLine(1, 0, {2, 3}); // 初一2班 语文, the sixth
        for (int p : {3, 4}) {   // the combined 英语, Wednesday 3 and 4
            e.putLine(0, 1, {3, p});
            e.putLine(1, 1, {3, p});
        }
        e.putLine(2, 0, {1, 3}); // 初二1班 语文 Monday 3 and evening, Friday 7
        e.putLine(2, 0, {1, 8});
        e.putLine(2, 0, {5, 7});
        e.putLine(2, 1, {4, 3}); // the combined 音乐, Thursday 3
        e.putLine(3, 1, {4, 3});
        // 无年级班 Monday 4: 数学 (王五) and 音乐 (赵六) as halves.
        *e.cell(3, {1, 4}) = {
            engine::cellstatus::placed, "1.4", "数学", "王五", "", "音乐", "赵六", "", ""};
        // A course left in a cell without a status is no lesson.
        *e.cell(3, {5, 3}) = {engine::cellstatus::empty, "", "数学", "王五", "", "", "", "", ""};
    }

    LoadRequest request(LoadMode mode, std::vector<int> classes = {0, 1, 2, 3},
                        common::Position from = {1, 1}, common::Position to = {5, 8}) const {
        return {std::move(classes), from, to, mode};
    }
    Grid count(const LoadRequest& r) const {
        const LoadOutcome outcome = countTeachingLoad(session.engine(), r);
        EXPECT_TRUE(outcome.ok) << outcome.message;
        return outcome.table.grid();
    }
};

} // namespace

// The whole week over all classes in each mode: columns, keys in order of first use, the split
// into early, regular and evening, halves, combined lessons counted once under the partner class
// that names the teacher, the largest count for lesson plans, every teacher in the totals.
TEST(TeachingLoad, EachModeGroupsTheWholeWeek) {
    LoadTest t;
    const std::pair<LoadMode, Grid> cases[] = {
        {LoadMode::GradeAndCourse,
         {{"教师姓名", "任教年级", "科目", "早自习课时", "正课课时", "晚自习课时"},
          {"张三", "7年级", "语文", "1", "11", "0"},
          {"李四", "7年级", "英语", "0", "2", "0"},
          {"王五", "8年级", "语文", "0", "2", "1"},
          {"王五", "8年级", "音乐", "0", "1", "0"},
          {"王五", "", "数学", "0", "0.5", "0"},
          {"赵六", "", "音乐", "0", "1.5", "0"}}},
        {LoadMode::Course,
         {{"教师姓名", "科目", "早自习课时", "正课课时", "晚自习课时"},
          {"张三", "语文", "1", "11", "0"},
          {"李四", "英语", "0", "2", "0"},
          {"王五", "语文", "0", "2", "1"},
          {"王五", "音乐", "0", "1", "0"},
          {"王五", "数学", "0", "0.5", "0"},
          {"赵六", "音乐", "0", "1.5", "0"}}},
        {LoadMode::Detail,
         {{"教师姓名", "任教班级", "科目", "早自习课时", "正课课时", "晚自习课时"},
          {"张三", "初一1班", "语文", "1", "5", "0"},
          {"张三", "初一2班", "语文", "0", "6", "0"},
          {"李四", "初一2班", "英语", "0", "2", "0"},
          {"王五", "初二1班", "语文", "0", "2", "1"},
          {"王五", "初二1班", "音乐", "0", "1", "0"},
          {"王五", "无年级班", "数学", "0", "0.5", "0"},
          {"赵六", "无年级班", "音乐", "0", "1.5", "0"}}},
        {LoadMode::Totals,
         {{"教师姓名", "早自习课时", "正课课时", "晚自习课时"},
          {"张三", "1", "11", "0"},
          {"李四", "0", "2", "0"},
          {"王五", "0", "3.5", "1"},
          {"赵六", "0", "1.5", "0"},
          {"钱七", "0", "0", "0"}}},
        {LoadMode::LessonPlans,
         {{"教师姓名", "任教年级", "科目", "教案份数"},
          {"张三", "7年级", "语文", "6"},
          {"李四", "7年级", "英语", "2"},
          {"王五", "8年级", "语文", "2"},
          {"王五", "8年级", "音乐", "1"},
          {"王五", "", "数学", "0.5"},
          {"赵六", "", "音乐", "1.5"}}},
    };
    const auto before = t.session.engine().timetable;
    for (const auto& [mode, expected] : cases) {
        EXPECT_EQ(text(t.count(t.request(mode))), text(expected)) << modeCaption(mode);
        EXPECT_EQ(modeColumns(mode), expected.front());
    }
    EXPECT_EQ(t.session.engine().timetable, before);
}

// A combined lesson is counted once, under the partner class that names the teacher, and only
// when that class is chosen; a teacher of chosen classes without lessons in the window keeps a
// row of zeros.
TEST(TeachingLoad, CombinedLessonsCountOnceUnderTheNamingPartner) {
    LoadTest t;
    const std::pair<std::vector<int>, Grid> cases[] = {
        {{0, 1}, {{"李四", "初一2班", "英语", "0", "2", "0"}}},
        {{1}, {{"李四", "初一2班", "英语", "0", "2", "0"}}},
        {{0}, {}}, // 初一2班 names 李四 too, so the group is counted there only
        // The partner's line names another teacher: each counts in its own class.
        {{2, 3},
         {{"王五", "初二1班", "语文", "0", "2", "1"},
          {"王五", "初二1班", "音乐", "0", "1", "0"},
          {"王五", "无年级班", "数学", "0", "0.5", "0"},
          {"赵六", "无年级班", "音乐", "0", "1.5", "0"}}},
    };
    for (const auto& [classes, expected] : cases) {
        Grid rows = t.count(t.request(LoadMode::Detail, classes));
        rows.erase(rows.begin());
        std::erase_if(rows, [](const auto& row) { return row[0] == "张三"; });
        EXPECT_EQ(text(rows), text(expected)) << classes.size();
    }
}

// The window runs across days, periods numbered through the whole day: from the start period to
// the end of the start day, whole days between, the end day up to the end period.
TEST(TeachingLoad, TheTimeWindowRunsAcrossDaysThroughEarlyAndEvening) {
    LoadTest t;
    struct Case {
        common::Position from;
        common::Position to;
        std::vector<std::string> zhang; // 张三's totals
    };
    const Case cases[] = {
        {{1, 1}, {2, 1}, {"张三", "0", "10", "0"}}, // ends before Tuesday's early lesson
        {{1, 1}, {2, 2}, {"张三", "1", "10", "0"}}, {{1, 1}, {2, 3}, {"张三", "1", "11", "0"}},
        {{1, 5}, {1, 6}, {"张三", "0", "4", "0"}}, // one day: period 5 to 6, two classes
        {{1, 8}, {2, 2}, {"张三", "1", "0", "0"}},  {{2, 3}, {5, 8}, {"张三", "0", "1", "0"}},
        {{3, 1}, {3, 8}, {"张三", "0", "0", "0"}},
    };
    for (const Case& c : cases) {
        const Grid grid = t.count(t.request(LoadMode::Totals, {0, 1}, c.from, c.to));
        ASSERT_GE(grid.size(), 2u);
        EXPECT_EQ(grid[1], c.zhang)
            << c.from.day << "." << c.from.period << " - " << c.to.day << "." << c.to.period;
    }
    // The evening and the early periods of other days.
    EXPECT_EQ(t.count(t.request(LoadMode::Totals, {2}, {1, 4}, {1, 8}))[3],
              (std::vector<std::string>{"王五", "0", "0", "1"}));
}

TEST(TeachingLoad, RefusalsCountNothing) {
    LoadTest t;
    const std::string badTime = badTimeMessage(8);
    EXPECT_EQ(badTime,
              "你设置的时间不对哦，星期应为星期一到星期日，节次应为第1到第8节（包括早晚自习） ^_^");
    struct Case {
        LoadRequest request;
        std::string message;
    };
    const Case cases[] = {
        {t.request(LoadMode::Course, {}), "您好像忘了选择要统计的哪些班级哦 ^_^"},
        {t.request(LoadMode::Course, {0}, {1, 3}, {1, 2}), "你设置的截止时间的小于起始时间哦 ^_^"},
        {t.request(LoadMode::Course, {0}, {2, 1}, {1, 8}), "你设置的截止时间的小于起始时间哦 ^_^"},
        {t.request(LoadMode::Course, {0}, {1, 1}, {6, 1}), "你设置的时间大于了行课的时间 ^_^"},
        {t.request(LoadMode::Course, {0}, {6, 1}, {7, 1}), "你设置的时间大于了行课的时间 ^_^"},
        {t.request(LoadMode::Course, {0}, {1, 0}, {1, 2}), badTime},
        {t.request(LoadMode::Course, {0}, {1, 1}, {1, 9}), badTime},
        {t.request(LoadMode::Course, {0}, {0, 1}, {1, 2}), badTime},
    };
    for (const Case& c : cases) {
        const LoadOutcome outcome = countTeachingLoad(t.session.engine(), c.request);
        EXPECT_FALSE(outcome.ok) << c.message;
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_TRUE(outcome.table.columns.empty() && outcome.table.rows.empty());
    }

    // Without a class of a grade above 0 the two grade modes refuse; the others count.
    engine::Engine ungraded = t.session.engine();
    for (auto& c : ungraded.classtable) {
        c.grade = c.grade > 0 ? 0 : c.grade;
    }
    for (LoadMode mode : loadModes()) {
        const LoadOutcome outcome = countTeachingLoad(ungraded, t.request(mode));
        const bool grades = mode == LoadMode::GradeAndCourse || mode == LoadMode::LessonPlans;
        EXPECT_EQ(groupsByGrade(mode), grades);
        EXPECT_EQ(outcome.ok, !grades) << modeCaption(mode);
        EXPECT_EQ(gradeWarning(ungraded, mode).has_value(), grades);
        if (grades) {
            EXPECT_EQ(outcome.message,
                      "你还没有在排课条件－》第3步班级特征中设置相应班级为哪些年级哦 ^_^");
        }
        EXPECT_EQ(gradeWarning(t.session.engine(), mode), std::nullopt);
    }
}

TEST(TeachingLoad, ModesGradesDaysAndOpening) {
    LoadTest t;
    std::vector<std::string_view> captions;
    for (LoadMode mode : loadModes()) {
        captions.push_back(modeCaption(mode));
        EXPECT_EQ(modeOfCaption(modeCaption(mode)), mode);
    }
    EXPECT_EQ(captions,
              (std::vector<std::string_view>{"按年级科目分类", "按科目分类统计", "统计明细课时表",
                                             "仅统计总课时数", "统计教案份数"}));
    EXPECT_EQ(modeOfCaption("按科目"), std::nullopt);
    EXPECT_EQ(modeCaption(kDefaultLoadMode), "按科目分类统计");
    EXPECT_EQ(gradeText(7), "7年级");
    EXPECT_EQ(gradeText(0), "0年级");
    EXPECT_EQ(gradeText(-1), "");
    EXPECT_EQ(dayNames().front(), "星期一");
    EXPECT_EQ(dayNames().back(), "星期日");

    const LoadRequest opening = openingRequest(t.session.engine());
    EXPECT_TRUE(opening.classes.empty());
    EXPECT_EQ(opening.from, (common::Position{1, 1}));
    EXPECT_EQ(opening.to, (common::Position{5, 8}));
    EXPECT_EQ(opening.mode, LoadMode::Course);

    // Conditions that do not initialise: the window says why and does not open.
    fixture::ViewFixture broken({"weekcount_begin", "9|9|9|9|9|", "weekcount_end"});
    EXPECT_FALSE(initialiseForTeachingLoad(broken.session));
    ASSERT_FALSE(broken.dialogs.shown().empty());
    EXPECT_EQ(broken.dialogs.shown().back().kind, common::MessageKind::Error);
    EXPECT_TRUE(initialiseForTeachingLoad(t.session));
    EXPECT_EQ(t.session.engine().cell(0, {2, 2})->course, "语文") << "the timetable is kept";
}

// The printed table: kind 3, the title on line 0, one line per cell column by column, the header
// in row 1.
TEST(TeachingLoad, ThePrintBufferIsAPlainTable) {
    LoadTest t;
    const Grid grid = t.count(t.request(LoadMode::Totals, {2}, {1, 1}, {1, 8}));
    const reports::ReportBuffer buffer = teachingLoadReport(grid);
    EXPECT_EQ(buffer.kind, reports::ReportKind::Table);
    EXPECT_EQ(buffer.firstDataRow, 2);
    EXPECT_EQ(buffer.firstDataColumn, 1);
    ASSERT_EQ(buffer.lines.size(), 1u + 4u * 6u);
    EXPECT_EQ(buffer.lines[0], "教师课时统计情况表");
    EXPECT_EQ(std::vector<std::string>(buffer.lines.begin() + 1, buffer.lines.begin() + 7),
              (std::vector<std::string>{"教师姓名|1.1|", "张三|1.2|", "李四|1.3|", "王五|1.4|",
                                        "赵六|1.5|", "钱七|1.6|"}));
    EXPECT_EQ(buffer.lines[7], "早自习课时|2.1|");
    EXPECT_EQ(buffer.lines[16], "1|3.4|"); // 王五's regular lesson on Monday
    EXPECT_EQ(buffer.lines[22], "1|4.4|"); // and his evening lesson
    EXPECT_EQ(buffer.lines.back(), "0|4.6|");
}
