#include "tabwright/engine/reports/anomaly_reports.h"

#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tabwright::engine;
using namespace tabwright::engine::school_fixture;
using common::Position;

namespace {

// The detail block of one object: its name + "@begin@", the lines, its name + "@end@".
Lines detailBlock(const std::string& name, const Lines& lines) {
    Lines out{name + "@begin@"};
    out.insert(out.end(), lines.begin(), lines.end());
    out.push_back(name + "@end@");
    return out;
}

Lines blocks(const std::vector<std::pair<std::string, Lines>>& objects) {
    Lines out;
    for (const auto& [name, lines] : objects) {
        const Lines more = detailBlock(name, lines);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

class AnomalyReportsTest : public SchoolTest {
protected:
    ReportResult run(const std::function<void(ReportResult&)>& report) {
        ReportResult result;
        report(result);
        return result;
    }
};

// ---- 1 and 5: day part load and period overload, with the teacher's share of split cells ----

// 张三 has 3.5 morning lessons (a period split between two of its own courses counts 0.5), 王五
// exactly 4; 李四 teaches only second halves in the afternoon: 1 where the first half has no
// teacher, 0.5 where it has one.
class TeacherLoadReportsTest : public AnomalyReportsTest {
protected:
    TeacherLoadReportsTest() {
        school.plans = {
            {"初一1班",
             {lesson("语文", "张三", "5节"),
              lesson("音乐", "张三", "0.5节", {{pf::partner, "美术"}}),
              lesson("美术", "张三", "0.5节", {{pf::partner, "音乐"}})}},
            {"初一2班",
             {lesson("数学", "王五", "6节"), lesson("物理", "", "0.5节"),
              lesson("英语", "李四", "0.5节")}},
        };
        start();
        for (int d = 1; d <= 3; ++d) {
            put("初一1班", "语文", {d, 1});
        }
        putSplit("初一1班", "音乐", "美术", {4, 1});
        put("初一1班", "语文", {1, 5});
        for (int d = 1; d <= 4; ++d) {
            put("初一2班", "数学", {d, 1});
        }
        putSplit("初一2班", "物理", "英语", {5, 5});
        putSplit("初一2班", "数学", "英语", {5, 6});
    }
};

TEST_F(TeacherLoadReportsTest, DayPartLoadListsTeachersWithAtLeastNLessons) {
    const std::string morning = "该教师在上午安排了 ";
    const std::string afternoon = "该教师在下午安排了 ";
    struct Case {
        DayPart part;
        int threshold;
        std::vector<std::pair<std::string, Lines>> expected;
    };
    const Case cases[] = {
        // Exactly N is listed, N - 0.5 is not.
        {DayPart::Morning, 4, {{"王五", {morning + "4 节课程"}}}},
        {DayPart::Morning,
         3,
         {{"张三", {morning + "3.5 节课程"}}, {"王五", {morning + "4 节课程"}}}},
        {DayPart::Afternoon,
         1,
         {{"张三", {afternoon + "1 节课程"}}, {"李四", {afternoon + "1.5 节课程"}}}},
        // A threshold that could not be read lists every teacher, 0 lessons included.
        {DayPart::Afternoon,
         -1,
         {{"张三", {afternoon + "1 节课程"}},
          {"李四", {afternoon + "1.5 节课程"}},
          {"王五", {afternoon + "0.5 节课程"}},
          {"赵六", {afternoon + "0 节课程"}}}},
    };
    for (const Case& c : cases) {
        const ReportResult result =
            run([&](ReportResult& out) { dayPartLoadReport(engine, c.part, c.threshold, out); });
        std::vector<std::string> names;
        for (const auto& [name, lines] : c.expected) {
            names.push_back(name);
        }
        EXPECT_EQ(result.names, names) << c.threshold;
        EXPECT_EQ(result.details, blocks(c.expected)) << c.threshold;
    }
}

TEST_F(TeacherLoadReportsTest, PeriodOverloadCountsTheTeachersShareAtOnePeriod) {
    // k = 0 is the first morning period: 张三 3 + 0.5, 王五 4.
    ReportResult result =
        run([&](ReportResult& out) { periodOverloadReport(engine, 0, 3.5, out); });
    EXPECT_EQ(result.names, (Lines{"张三", "王五"}));
    EXPECT_EQ(result.details, blocks({{"张三", {"该教师在上午第：1 节，安排了 3.5 节课程"}},
                                      {"王五", {"该教师在上午第：1 节，安排了 4 节课程"}}}));
    result = run([&](ReportResult& out) { periodOverloadReport(engine, 0, 3.6, out); });
    EXPECT_EQ(result.names, (Lines{"王五"}));
    // k = 5 is the second afternoon period: 李四 shares 5.6 with 王五.
    result = run([&](ReportResult& out) { periodOverloadReport(engine, 5, 0.5, out); });
    EXPECT_EQ(result.details, blocks({{"李四", {"该教师在下午第：2 节，安排了 0.5 节课程"}},
                                      {"王五", {"该教师在下午第：2 节，安排了 0.5 节课程"}}}));
    // A period beyond the day gives nothing, even for a threshold that lists everyone.
    for (int k : {7, 8, -1}) {
        result = run([&](ReportResult& out) { periodOverloadReport(engine, k, -1, out); });
        EXPECT_TRUE(result.names.empty()) << k;
        EXPECT_TRUE(result.details.empty()) << k;
    }
}

TEST_F(AnomalyReportsTest, PeriodOverloadNamesTheDayPartAndItsPeriod) {
    school.week = {"5|1|4|3|2|"}; // early 1, morning 2-5, afternoon 6-8, evening 9-10
    school.teachers = {teacherLine("张三")};
    school.plans = {{"初一1班", {lesson("语文", "张三", "5节")}}};
    start();
    struct Case {
        int k;
        std::string line; // empty: no result
    };
    const Case cases[] = {
        {0, "该教师在早自习第：1 节，安排了 0 节课程"},
        {1, "该教师在上午第：1 节，安排了 0 节课程"},
        {4, "该教师在上午第：4 节，安排了 0 节课程"},
        {5, "该教师在下午第：1 节，安排了 0 节课程"},
        {8, "该教师在晚自习第：1 节，安排了 0 节课程"},
        {9, "该教师在晚自习第：2 节，安排了 0 节课程"},
        {10, ""},
    };
    for (const Case& c : cases) {
        const ReportResult result =
            run([&](ReportResult& out) { periodOverloadReport(engine, c.k, -1, out); });
        EXPECT_EQ(result.details, c.line.empty() ? Lines{} : detailBlock("张三", {c.line})) << c.k;
    }
}

// ---- 2 and 3: avoided positions of venues and teachers ----------------------------------------

TEST_F(AnomalyReportsTest, VenueAvoidPositionsNameBothHalves) {
    school.venues = {"机房|正常|2个班|", "操场|正常|无限制|"};
    school.plans = {
        {"初一1班", {lesson("英语", "王五", "4节", {{pf::venue, "机房"}})}},
        {"初一2班",
         {lesson("音乐", "李四", "0.5节"), lesson("英语", "赵六", "0.5节", {{pf::venue, "机房"}})}},
    };
    school.add("groundlimit@机房", {"尽量不排:1.2|不排:1.3|", "尽量不排:2.2|"});
    start();
    put("初一1班", "英语", {1, 2});
    put("初一1班", "英语", {1, 3}); // a "不排" position is not this report's business
    put("初一1班", "英语", {2, 3});
    putSplit("初一2班", "音乐", "英语", {2, 2});
    const ReportResult result = run([&](ReportResult& out) { venueAvoidReport(engine, out); });
    EXPECT_EQ(result.names, (Lines{"机房"}));
    // The blank stands after "安排了" for the first half, after "班的" for the second half.
    EXPECT_EQ(result.details,
              detailBlock("机房", {"该场地在 星期一 上午第2节,安排了 初一1班 班的英语 课程",
                                   "该场地在 星期二 上午第2节,安排了初一2班 班的 英语 课程"}));
}

TEST_F(AnomalyReportsTest, TeacherAvoidPositionsIncludeTheTeachingGroups) {
    school.plans = {
        {"初一1班", {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节")}},
        {"初一2班", {lesson("音乐", "王五", "0.5节"), lesson("语文", "张三", "0.5节")}},
    };
    school.add("teacherlimit@张三", {"尽量不排:2.3|不排:2.4|"});
    school.add("jiaoyanzhu", {"语文组|张三,|"});
    school.add("jiaoyanzhulimit@语文组", {"尽量不排:3.1|"});
    start();
    put("初一1班", "语文", {2, 3});
    put("初一1班", "语文", {2, 4});
    put("初一1班", "数学", {3, 1}); // another teacher's course at an avoided position
    putSplit("初一2班", "音乐", "语文", {3, 1});
    const ReportResult result = run([&](ReportResult& out) { teacherAvoidReport(engine, out); });
    EXPECT_EQ(result.names, (Lines{"张三"}));
    EXPECT_EQ(result.details,
              detailBlock("张三", {"该教师在 星期二 上午第3节,初一1班 班，安排了 语文 课程",
                                   "该教师在 星期三 上午第1节,初一2班 班，安排了 语文 课程"}));
}

// ---- 4: noon adjacency -------------------------------------------------------------------------

TEST_F(AnomalyReportsTest, NoonAdjacencyAcrossClassesGivesOneLinePerAfternoonClass) {
    school.plans = {
        {"初一1班", {lesson("语文", "张三", "5节")}},
        {"初一2班", {lesson("语文", "张三", "5节")}},
        {"初一3班", {lesson("语文", "张三", "5节")}},
    };
    start();
    put("初一1班", "语文", {1, 4}); // last morning period, Monday
    put("初一2班", "语文", {1, 5}); // first afternoon period, Monday
    put("初一3班", "语文", {2, 5}); // Tuesday: no morning lesson before it
    put("初一3班", "语文", {3, 4}); // Wednesday: no afternoon lesson after it
    ReportResult result = run([&](ReportResult& out) { noonAdjacencyReport(engine, out); });
    EXPECT_EQ(result.names, (Lines{"张三"}));
    EXPECT_EQ(result.details, detailBlock("张三", {"该教师在 星期一 上午末节、首节连排！"}));

    // Two afternoon classes after one morning lesson: a line for each.
    put("初一3班", "语文", {1, 5});
    result = run([&](ReportResult& out) { noonAdjacencyReport(engine, out); });
    EXPECT_EQ(result.details, detailBlock("张三", {"该教师在 星期一 上午末节、首节连排！",
                                                   "该教师在 星期一 上午末节、首节连排！"}));
}

TEST_F(AnomalyReportsTest, NoonAdjacencyWithoutAfternoonsReportsNothing) {
    school.week = {"5|0|4|0|2|"};
    school.plans = {{"初一1班", {lesson("语文", "张三", "5节", {{pf::evening, "2 节"}})}}};
    start();
    put("初一1班", "语文", {1, 4});
    put("初一1班", "语文", {1, 5}); // the first evening period
    const ReportResult result = run([&](ReportResult& out) { noonAdjacencyReport(engine, out); });
    EXPECT_TRUE(result.names.empty());
    EXPECT_TRUE(result.details.empty());
}

// ---- 6: same progress --------------------------------------------------------------------------

class SameProgressTest : public AnomalyReportsTest {
protected:
    SameProgressTest() {
        school.courses[0] = "语文|自动|自动|是|不是|正常|进度一致||";
        for (const char* name : {"初一1班", "初一2班", "初一3班"}) {
            school.plans[name] = {lesson("语文", "张三", "7节"), lesson("音乐", "王五", "0.5节"),
                                  lesson("数学", "张三", "7节")};
        }
        start();
    }
    // Whole lessons of 语文 on a day, from the first period on; a half adds a split period.
    void lessons(const std::string& className, int day, double count) {
        int p = 1;
        for (; p <= static_cast<int>(count); ++p) {
            put(className, "语文", {day, p});
        }
        if (count != static_cast<int>(count)) {
            putSplit(className, "语文", "音乐", {day, p});
        }
    }
};

TEST_F(SameProgressTest, OneLinePerCourseForTheFirstClassMoreThanOneBehind) {
    const std::string day2 = "到 星期二 为止，<";
    struct Case {
        const char* name;
        // 语文 lessons per class (初一1班, 初一2班, 初一3班) on days 1, 2 and 3.
        std::vector<std::vector<double>> perDay;
        Lines expected;
    };
    const Case cases[] = {
        {"one behind", {{2, 2, 0}, {2, 1, 0}, {2, 2, 0}}, {}},
        {"one and a half behind",
         {{2, 2, 0}, {1.5, 1, 0}, {2, 2, 0}},
         {day2 + "初一1班>班安排了 4节 语文 课，而<初一2班>班，仅安排了 2.5 节 语文 课！"}},
        // Still behind on day 3: the course is done after its first line.
        {"behind on two days",
         {{2, 2, 2}, {1, 1, 0}, {2, 2, 2}},
         {day2 + "初一1班>班安排了 4节 语文 课，而<初一2班>班，仅安排了 2 节 语文 课！"}},
        // The leader is the first class with the highest count; the first class more than one
        // behind is named, even when it comes before the leader.
        {"leader in the middle",
         {{2, 1, 0}, {3, 2, 0}, {2, 1, 0}},
         {day2 + "初一2班>班安排了 5节 语文 课，而<初一1班>班，仅安排了 3 节 语文 课！"}},
        // Day 1 alone is never examined.
        {"behind on day 1 only", {{3, 0, 0}, {1, 3, 0}, {3, 0, 0}}, {}},
        {"behind from day 3",
         {{1, 1, 2}, {1, 0, 0}, {1, 1, 2}},
         {"到 星期三 为止，<初一1班>班安排了 4节 语文 课，而<初一2班>班，仅安排了 1 节 语文 课！"}},
    };
    const Lines classes = {"初一1班", "初一2班", "初一3班"};
    for (const Case& c : cases) {
        for (const std::string& name : classes) {
            engine.clearClass(cls(name));
        }
        for (std::size_t k = 0; k < classes.size(); ++k) {
            for (std::size_t d = 0; d < c.perDay[k].size(); ++d) {
                lessons(classes[k], static_cast<int>(d) + 1, c.perDay[k][d]);
            }
        }
        put("初一1班", "数学", {1, 6});
        put("初一1班", "数学", {1, 7});
        const ReportResult result =
            run([&](ReportResult& out) { sameProgressReport(engine, out); });
        // 数学 has no same-progress flag: never examined, however uneven.
        EXPECT_EQ(result.details, c.expected.empty() ? Lines{} : detailBlock("张三", c.expected))
            << c.name;
    }
}

// ---- 7: uneven load ----------------------------------------------------------------------------

TEST_F(AnomalyReportsTest, UnevenLoadListsDaysFarFromTheAverage) {
    school.week = {"5|0|4|3|1|"};
    school.plans = {{"初一1班",
                     {lesson("语文", "张三", "5节", {{pf::evening, "1 节"}}),
                      lesson("音乐", "李四", "0.5节")}}};
    start();
    // Weekly 5 + evening 1 over 5 days: 1.2 a day.
    put("初一1班", "语文", {1, 1});
    put("初一1班", "语文", {1, 2});
    put("初一1班", "语文", {1, 8}); // the evening period counts as well
    putSplit("初一1班", "语文", "音乐", {2, 1});
    put("初一1班", "语文", {3, 1});
    const std::string average = "该教师每天平均课时为： 1.2 节";
    struct Case {
        double threshold;
        Lines expected;
    };
    const Case cases[] = {
        {1.5, {average, "该教师在 星期一 安排了 3 节课"}},
        {1,
         {average, "该教师在 星期一 安排了 3 节课", "该教师在 星期四 安排了 0 节课",
          "该教师在 星期五 安排了 0 节课"}},
        {0.6,
         {average, "该教师在 星期一 安排了 3 节课", "该教师在 星期二 安排了 0.5 节课",
          "该教师在 星期四 安排了 0 节课", "该教师在 星期五 安排了 0 节课"}},
        {2, {}},
    };
    for (const Case& c : cases) {
        const ReportResult result =
            run([&](ReportResult& out) { unevenLoadReport(engine, c.threshold, out); });
        // 李四's half period is not in its weekly total: an average of 0 and 0.5 on Tuesday.
        EXPECT_EQ(result.details, c.expected.empty() ? Lines{} : detailBlock("张三", c.expected))
            << c.threshold;
    }
    const ReportResult all = run([&](ReportResult& out) { unevenLoadReport(engine, -1, out); });
    EXPECT_EQ(all.names, (Lines{"张三", "李四", "王五", "赵六"}));
}

// ---- 8 and 9: unplaced lessons -----------------------------------------------------------------

class UnplacedReportsTest : public AnomalyReportsTest {
protected:
    UnplacedReportsTest() {
        school.week = {"5|1|2|1|1|"}; // early 1, morning 2-3, afternoon 4, evening 5
        school.plans = {
            {"初一1班",
             {lesson("英语", "王五", "2节", {{pf::early, "1 节"}}),
              lesson("数学", "李四", "3节", {{pf::evening, "1 节"}})}},
            {"初一2班",
             {lesson("英语", "王五", "2节", {{pf::early, "2 节"}}),
              lesson("语文", "张三", "1节", {{pf::evening, "2 节"}}),
              lesson("音乐", "赵六", "0.5节")}},
        };
        start();
    }
    // Everything the plans ask for.
    void complete() {
        for (int d = 1; d <= 2; ++d) {
            put("初一1班", "英语", {d, 2});
            put("初一2班", "英语", {d, 2});
            put("初一2班", "英语", {d, 1});
            put("初一2班", "语文", {d, 5});
        }
        put("初一1班", "英语", {1, 1});
        for (int d = 1; d <= 3; ++d) {
            put("初一1班", "数学", {d, 3});
        }
        put("初一1班", "数学", {1, 5});
        put("初一2班", "语文", {3, 3});
        put("初一2班", "音乐", {3, 4});
    }
};

TEST_F(UnplacedReportsTest, ACompleteTimetableHasNothingUnplaced) {
    complete();
    for (const auto& report : {teacherUnplacedReport, classUnplacedReport}) {
        const ReportResult result = run([&](ReportResult& out) { report(engine, out); });
        EXPECT_TRUE(result.names.empty());
        EXPECT_TRUE(result.details.empty());
    }
}

TEST_F(UnplacedReportsTest, MissingLessonsByClassAndByTeacher) {
    // 初一1班 misses one early 英语 and two regular 数学; 初一2班 misses one early and one regular
    // 英语, its evening 语文, one regular 语文 and the half period of 音乐.
    put("初一1班", "英语", {1, 2});
    put("初一1班", "英语", {2, 2});
    put("初一1班", "数学", {1, 3});
    put("初一1班", "数学", {1, 5});
    put("初一2班", "英语", {1, 1});
    put("初一2班", "英语", {1, 2});
    ReportResult result = run([&](ReportResult& out) { classUnplacedReport(engine, out); });
    EXPECT_EQ(result.names, (Lines{"初一1班", "初一2班"}));
    EXPECT_EQ(result.details,
              blocks({{"初一1班", {" 早自习: 英语 1节; \r 上下午: 数学 2节; \r"}},
                      {"初一2班",
                       {" 早自习: 英语 1节; \r 上下午: 英语 1节; 语文 1节; 音乐 0.5节; \r 晚自习: "
                        "语文 2节; "}}}));

    result = run([&](ReportResult& out) { teacherUnplacedReport(engine, out); });
    // Teachers in table order; the class name leads only the first part of an assignment.
    EXPECT_EQ(result.names, (Lines{"张三", "李四", "王五", "赵六"}));
    EXPECT_EQ(
        result.details,
        blocks({{"张三", {"初一2班上下午:语文 1节; 班晚自习:语文 2节; "}},
                {"李四", {"初一1班上下午:数学 2节; "}},
                {"王五", {"初一1班早自习:英语1节; 初一2班早自习:英语1节; 班上下午:英语 1节; "}},
                {"赵六", {"初一2班上下午:音乐 0.5节; "}}}));

    // Only the evening part missing: the class name leads it.
    put("初一2班", "语文", {3, 3});
    result = run([&](ReportResult& out) { teacherUnplacedReport(engine, out); });
    EXPECT_EQ(result.details.at(1), "初一2班晚自习:语文 2节; ");
}

} // namespace
