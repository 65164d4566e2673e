/*
 * Tests initialise(), which reads a condition document of begin/end sections into the engine's
 * tables. The sections cover the week, courses, teachers, classes and class plans, plus optional
 * limits, settings, student groups and hour allocation. Each test edits one field of a School, and
 * build() turns the School into a document, so a test changes only what it is about. Scripted
 * dialogs answer the questions initialisation asks. Repeated calls on one engine show what a
 * re-initialisation keeps: pending and existing timetables, renamed classes and reshaped weeks.
 * The last tests cover applyClassRestrictions and teacherAssignmentList on the same documents.
 */
#include "tabwright/engine/initialisation.h"

#include "common/testing/scripted_dialogs.h"
#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>

using namespace tabwright::engine;
using common::testing::ScriptedDialogs;
using tabwright::document::ConditionDocument;

namespace {

using Lines = std::vector<std::string>;

// Wraps the content in key_begin and key_end lines, the section form the document reader expects.
Lines section(const std::string& key, const Lines& content) {
    Lines lines{key + "_begin"};
    lines.insert(lines.end(), content.begin(), content.end());
    lines.push_back(key + "_end");
    return lines;
}

// A small school: 5 days of 1 early, 4 morning, 3 afternoon periods.
struct School {
    Lines week = {"5|1|4|3|0|"};
    // Tests reach courses by position, so the order matters: maths is index 1 and music index 2.
    Lines courses = {"语文|自动|尽量早些|是|不是|正常|无所谓||",
                     "数学|上午多|自动|是|是|优先安排|进度一致|语文,|",
                     "音乐|下午多|尽量晚些|不是|不是|正常|无所谓||",
                     "美术|自动|自动|不是|不是|正常|无所谓||"};
    // The first teacher line keeps default texts. The second sets nearly every field, so the
    // course, teacher and class test can check each parsed value.
    Lines teachers = {"张三|较均匀|较连续|自动|自动|自动|正常||无所谓|无所谓|无所谓|无所谓|无所谓|"
                      "自动|自动|同天上午|自动|",
                      "李四|3 天|较分散|4节|2节|3 "
                      "天|优先安排|张三,:1.4,2.4,|尽量不同天|不能同天|平均分配|尽量不连|"
                      "不能同时出现|星期一,星期三|自动|不同天的下午|星期二|1|"};
    // Both classes are grade 7. Only the second has priority.
    Lines classes = {"初一1班|正常|7 年级|", "初一2班|优先安排|7 年级|"};
    // The first class uses the current plan layout and the second the older, shorter one. The map
    // emits the plan sections in name order.
    std::map<std::string, Lines> plans = {
        {"初一1班",
         {"语文|张三|6节||连课连上|自动||自动|不是合班课|无同步课|2节|1节|无所谓|||||",
          "数学|李四|7节|机房|连课分散|2次连课|3节连上|全部在上午|初一2班,|无同步课|0 节|0 "
          "节|2天|不是|||",
          "音乐|李四|0.5节||连课连上|自动||自动|不是合班课|美术|0 节|0 节|无所谓||美术|||",
          "美术|张三|0.5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓||||"}},
        {"初一2班", {"数学|李四|10节|||||2节|不是合班课|无同步课|0节|0节|"}},
    };
    // Appended after every other section. Tests put optional sections here.
    Lines extra;

    ConditionDocument build() const {
        Lines lines;
        auto add = [&lines](const Lines& more) {
            lines.insert(lines.end(), more.begin(), more.end());
        };
        // An emptied field drops its whole section, which is how the missing-section test removes
        // one.
        if (!week.empty())
            add(section("weekcount", week));
        if (!courses.empty())
            add(section("course", courses));
        if (!teachers.empty())
            add(section("teacher", teachers));
        if (!classes.empty())
            add(section("classname", classes));
        for (const auto& [name, plan] : plans) {
            add(section("classplan@" + name, plan));
        }
        add(extra);
        return ConditionDocument(lines);
    }
};

// Builds a fresh document on every call, so edits made to the school between calls are seen.
InitResult init(Engine& engine, const School& school, ScriptedDialogs& dialogs) {
    return initialise(engine, school.build(), dialogs);
}

} // namespace

TEST(Initialisation, MissingSectionsFailWithTheirMessages) {
    struct Case {
        // A pointer to the School member to clear, so one loop covers all four required sections.
        Lines School::*part;
        const char* message;
    };
    const Case cases[] = {
        {&School::week, "没有输入周课时特征，不能完成排课!"},
        {&School::courses, "没有输入课程特征，课程特征初始化失败！"},
        {&School::teachers, "没有输入教师特征，教师特征初始化失败!"},
        {&School::classes, "没有输入班级特征，不能完成排课！"},
    };
    for (const Case& c : cases) {
        School school;
        (school.*c.part).clear();
        Engine engine;
        ScriptedDialogs dialogs;
        const InitResult result = init(engine, school, dialogs);
        EXPECT_FALSE(result.ok) << c.message;
        EXPECT_EQ(result.message, c.message);
        // A failed start leaves the engine marked as not initialised.
        EXPECT_FALSE(engine.initialised);
    }
}

TEST(Initialisation, BadWeeksFail) {
    const std::string noWeek = "没有输入周课时特征，不能完成排课!";
    const std::string badWeek = "周课时特征初始化错误！将不能正常排课！\r请重新输入排课条件！";
    const std::pair<Lines, std::string> cases[] = {
        {{"5|1|4|3|0|", "x"}, noWeek}, {{"5|1|四|3|0|"}, badWeek}, {{"8|0|4|3|0|"}, badWeek},
        {{"5|0|0|0|0|"}, badWeek},     {{"5|1|4|3|"}, badWeek},    {{"5|-1|4|3|0|"}, badWeek},
    };
    for (const auto& [week, message] : cases) {
        School school;
        school.week = week;
        Engine engine;
        ScriptedDialogs dialogs;
        const InitResult result = init(engine, school, dialogs);
        EXPECT_FALSE(result.ok) << week.front();
        EXPECT_EQ(result.message, message) << week.front();
        EXPECT_EQ(engine.week, weekstructure{}) << week.front(); // nothing half-read
    }
    School school;
    school.extra = {"weekcount_begin"}; // a stray second marker after the real section is harmless
    Engine engine;
    ScriptedDialogs dialogs;
    EXPECT_TRUE(init(engine, school, dialogs).ok);
}

TEST(Initialisation, ReadsCoursesTeachersAndClasses) {
    School school;
    school.courses.push_back("体育|自动|自动|是|是|正常|"); // six fields: a course without a name
    // A teacher line holding only a name is read with default rules.
    school.teachers.push_back("王五|");
    // A limit section attaches its lines to the course named after the @.
    school.extra = section("courselimit@数学", {"不排:1.2|"});
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    // Five courses: the nameless sixth-field line keeps its place rather than being dropped.
    ASSERT_EQ(e.coursetable.size(), 5u);
    const courseinfm& math = e.coursetable[1];
    EXPECT_EQ(math.ampmSplit, 1);
    EXPECT_TRUE(math.mainSubject && math.science && math.priority && math.sameProgress);
    EXPECT_EQ(math.exclusiveCourses, "语文,");
    EXPECT_EQ(math.limits, Lines{"不排:1.2|"});
    EXPECT_EQ(e.coursetable[2].timing, 2);
    EXPECT_TRUE(e.coursetable[4].name.empty());

    const teacherinfm& li = e.teachertable[1];
    EXPECT_EQ(li.concentrateDays, 3);
    EXPECT_FALSE(li.continuous);
    EXPECT_EQ(li.maxPerDay, 4);
    EXPECT_EQ(li.maxPerMorning, 2);
    EXPECT_EQ(li.morningDays, 3);
    EXPECT_TRUE(li.priority);
    // The exclusive field splits at the colon: teacher names before it, the period list after it.
    EXPECT_EQ(li.exclusiveTeachers, Lines{"张三"});
    EXPECT_EQ(li.exclusivePeriods, "1.4,2.4,");
    EXPECT_EQ(li.crossGrade, SameDayRule::RatherNot);
    EXPECT_EQ(li.differentSubject, SameDayRule::Never);
    EXPECT_EQ(li.unwantedRule, UnwantedRule::Evenly);
    EXPECT_EQ(li.noonAdjacency, NoonRule::RatherNot);
    EXPECT_EQ(li.ampmSplit, HalfDayRule::NeverBoth);
    EXPECT_EQ(li.afternoonDays, "星期一,星期三");
    EXPECT_EQ(li.linkType, DoublePlacement::DifferentDayAfternoons);
    EXPECT_EQ(li.linkDays, "星期二");
    EXPECT_TRUE(li.locked);
    const teacherinfm& zhang = e.teachertable[0];
    // Without a day count the value reads -1.
    EXPECT_EQ(zhang.concentrateDays, -1);
    EXPECT_EQ(zhang.unwantedRule, UnwantedRule::Indifferent);
    EXPECT_EQ(zhang.noonAdjacency, NoonRule::Indifferent);
    EXPECT_EQ(zhang.linkType, DoublePlacement::SameDayMornings);
    // A short line: noon adjacency "不能连排", no split rule, first link type, not locked.
    const teacherinfm& wang = e.teachertable[2];
    EXPECT_EQ(wang.noonAdjacency, NoonRule::Never);
    EXPECT_EQ(wang.ampmSplit, HalfDayRule::Indifferent);
    EXPECT_EQ(wang.linkType, DoublePlacement::SameDayMornings);
    EXPECT_FALSE(wang.locked);
    EXPECT_EQ(wang.crossGrade, SameDayRule::Indifferent);
    EXPECT_EQ(wang.unwantedRule, UnwantedRule::Indifferent);

    EXPECT_EQ(e.classtable[1].grade, 7);
    EXPECT_TRUE(e.classtable[1].priority);
    EXPECT_EQ(e.timetable.size(), 2u);
    EXPECT_EQ(e.timetable[0].cells.size(), 6u);
    EXPECT_TRUE(e.initialised);
}

// Texts the teacher window never writes read as they always have: an unknown rule is
// indifferent, an unwanted quota without a number is shared evenly and an unknown double-lesson
// placement is the first one.
TEST(Initialisation, TeacherRulesFromTheirTexts) {
    namespace tf = school_fixture::tf;
    School school;
    // One teacher for each text, named in order; read back in the same order.
    int added = 0;
    // Each added teacher gets the next numbered name. The checks below look teachers up by the
    // same counter k, in the same order.
    auto add = [&](int field, const char* text) {
        school.teachers.push_back(
            school_fixture::teacherLine("师" + std::to_string(added++), {{field, text}}));
    };
    const std::pair<const char*, SameDayRule> sameDay[] = {{"尽量不同天", SameDayRule::RatherNot},
                                                           {"不能同天", SameDayRule::Never},
                                                           {"无所谓", SameDayRule::Indifferent},
                                                           {"", SameDayRule::Indifferent}};
    const std::pair<const char*, NoonRule> noon[] = {{"不能连排", NoonRule::Never},
                                                     {"尽量不连", NoonRule::RatherNot},
                                                     {"无所谓", NoonRule::Indifferent},
                                                     {"", NoonRule::Indifferent}};
    const std::pair<const char*, HalfDayRule> halves[] = {
        {"尽量不同时出现", HalfDayRule::RatherNotBoth},
        {"不能同时出现", HalfDayRule::NeverBoth},
        {"无所谓", HalfDayRule::Indifferent},
        {"?", HalfDayRule::Indifferent}};
    const std::pair<const char*, DoublePlacement> placements[] = {
        {"同天上午", DoublePlacement::SameDayMornings},
        {"同天下午", DoublePlacement::SameDayAfternoons},
        {"上、下午", DoublePlacement::MorningAndAfternoon},
        {"不同天的上午", DoublePlacement::DifferentDayMornings},
        {"不同天的下午", DoublePlacement::DifferentDayAfternoons},
        {"无所谓", DoublePlacement::Anywhere},
        {"隔天", DoublePlacement::SameDayMornings}};
    struct Unwanted {
        const char* text;
        UnwantedRule rule;
        int quota; // of AtMost
    };
    const Unwanted unwanted[] = {{"无所谓", UnwantedRule::Indifferent, 0},
                                 {"0 节", UnwantedRule::AtMost, 0},
                                 {"3 节", UnwantedRule::AtMost, 3},
                                 {"平均分配", UnwantedRule::Evenly, 0},
                                 {"自动", UnwantedRule::Evenly, 0}};
    for (const auto& [text, rule] : sameDay) {
        add(tf::crossGrade, text);
        add(tf::differentSubject, text);
    }
    for (const auto& [text, rule] : noon) {
        add(tf::noon, text);
    }
    for (const auto& [text, rule] : halves) {
        add(tf::ampm, text);
    }
    for (const auto& [text, rule] : placements) {
        add(tf::doubleKind, text);
    }
    for (const Unwanted& u : unwanted) {
        add(tf::unwanted, u.text);
    }
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    int k = 0;
    auto teacher = [&](int n) -> const teacherinfm& {
        return e.teachertable[static_cast<std::size_t>(e.teacherIndex("师" + std::to_string(n)))];
    };
    for (const auto& [text, rule] : sameDay) {
        EXPECT_EQ(teacher(k++).crossGrade, rule) << text;
        EXPECT_EQ(teacher(k++).differentSubject, rule) << text;
    }
    for (const auto& [text, rule] : noon) {
        EXPECT_EQ(teacher(k++).noonAdjacency, rule) << text;
    }
    for (const auto& [text, rule] : halves) {
        EXPECT_EQ(teacher(k++).ampmSplit, rule) << text;
    }
    for (const auto& [text, placement] : placements) {
        EXPECT_EQ(teacher(k++).linkType, placement) << text;
    }
    // The fourth unwanted text, three places after the first, is the evenly shared one.
    const int evenly = k + 3; // "平均分配"
    for (const Unwanted& u : unwanted) {
        const teacherinfm& t = teacher(k++);
        EXPECT_EQ(t.unwantedRule, u.rule) << u.text;
        // Both evenly shared quotas are worked out alike: none of these teachers has a lesson.
        EXPECT_EQ(t.unwantedQuota,
                  u.rule == UnwantedRule::Evenly ? teacher(evenly).unwantedQuota : u.quota)
            << u.text;
    }
    // The even share is positive even with no lessons, so it is worked out, not left at zero.
    EXPECT_GT(teacher(evenly).unwantedQuota, 0);
}

TEST(Initialisation, TeachingGroupLimitsFollowWholeMemberNames) {
    School school;
    // The middle name is a prefix of the last one but is not listed in the group, so membership
    // matches whole names only.
    school.teachers = {"王明|", "李|", "李华|"};
    school.plans.clear();
    // The group section lists its members. The group's limit section is copied to each member's
    // limits.
    school.extra = section("jiaoyanzhu", {"语文组|王明,李华,|"});
    const Lines more = section("jiaoyanzhulimit@语文组", {"不排:3.6|"});
    school.extra.insert(school.extra.end(), more.begin(), more.end());
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    EXPECT_EQ(e.teachertable[0].limits, Lines{"不排:3.6|"});
    EXPECT_TRUE(e.teachertable[1].limits.empty());
    EXPECT_EQ(e.teachertable[2].limits, Lines{"不排:3.6|"});
}

TEST(Initialisation, ReadsPlanLinesOfBothLayouts) {
    School school;
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    const auto& lines = e.classplantable[0].lines;
    const classplaninfm& chinese = lines[0];
    EXPECT_EQ(chinese.weekly, 6);
    // "自动" doubles in a 5-day week: 6 periods give one block of two.
    EXPECT_EQ(chinese.linkLimit, DoubleLimit::Blocks);
    EXPECT_EQ(chinese.linkCount, 1);
    EXPECT_EQ(chinese.linkLength, 2);
    EXPECT_EQ(chinese.earlyWeekly, 2);
    EXPECT_EQ(chinese.eveningWeekly, 1);
    EXPECT_TRUE(chinese.mainSubject); // from the course
    const classplaninfm& math = lines[1];
    // The second line's texts give two blocks of three periods that may be split.
    EXPECT_EQ(math.linkType, DoubleType::MaySplit);
    EXPECT_EQ(math.linkLimit, DoubleLimit::Blocks);
    EXPECT_EQ(math.linkCount, 2);
    EXPECT_EQ(math.linkLength, 3);
    // Its all-morning text makes the morning count equal the whole 7 weekly periods.
    EXPECT_EQ(math.morningCount, 7);
    EXPECT_EQ(math.mergedClasses, Lines{"初一2班"});
    EXPECT_EQ(math.spacingDays, 2);
    EXPECT_FALSE(math.mainSubject); // the line says "不是"
    EXPECT_EQ(math.venueIndex, -1);
    const classplaninfm& music = lines[2];
    EXPECT_TRUE(music.hasHalf);
    EXPECT_EQ(music.weekly, 0);
    // The two half-period lines name each other's course as the sync course, so each partnerLine
    // holds the other's index: 2 and 3.
    EXPECT_EQ(music.partnerLine, 3);
    EXPECT_EQ(lines[3].partnerLine, 2);
    EXPECT_EQ(music.syncCourse, "美术");
    EXPECT_EQ(lines[3].syncCourse, "音乐"); // made mutual

    // The older layout of the second class: count, length, morning, merged, sync, early, evening.
    const classplaninfm& old = e.classplantable[1].lines[0];
    EXPECT_EQ(old.linkType, DoubleType::Consecutive);
    EXPECT_EQ(old.morningCount, 2);
    EXPECT_EQ(old.linkCount, 5); // 10 periods in 5 days
    EXPECT_EQ(old.linkLength, 2);
    // The older layout has no spacing field, so the value reads -1.
    EXPECT_EQ(old.spacingDays, -1);
    EXPECT_TRUE(old.mainSubject);
    // Merged classes hold for both classes.
    EXPECT_EQ(old.mergedClasses, Lines{"初一1班"});
}

TEST(Initialisation, ReadsTheOlderPlanLayout) {
    School school;
    // 11 fields: count, length, morning, merged, sync, early, evening after the first four.
    school.plans = {{"初一1班", {"数学|李四|6节|机房|2次连课|1节|4节|初一2班,|语文|1节|2节|"}},
                    {"初一2班", {"数学|李四|6节||不连课||自动|不是合班课|无同步课|0节|0节|"}}};
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    const classplaninfm& old = e.classplantable[0].lines[0];
    EXPECT_EQ(old.linkType, DoubleType::Consecutive);
    EXPECT_EQ(old.linkLimit, DoubleLimit::Blocks);
    EXPECT_EQ(old.linkCount, 2);
    EXPECT_EQ(old.linkLength, 1); // no raise to two in the older layout
    EXPECT_EQ(old.morningCount, 4);
    EXPECT_EQ(old.mergedClasses, Lines{"初一2班"});
    EXPECT_EQ(old.syncCourse, "语文");
    EXPECT_EQ(old.earlyWeekly, 1);
    EXPECT_EQ(old.eveningWeekly, 2);
    EXPECT_EQ(old.spacingDays, -1);
    EXPECT_TRUE(old.mainSubject); // from the course
    // The second line's text gives no blocks and a count of 0.
    EXPECT_EQ(e.classplantable[1].lines[0].linkLimit, DoubleLimit::None);
    EXPECT_EQ(e.classplantable[1].lines[0].linkCount, 0);
}

TEST(Initialisation, AKeptTimetableLoadsOnTheFirstSuccessAndAFailedWeekKeepsGridsInShape) {
    School school;
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    e.putLine(0, 0, {6, 2}); // set aside in the staging row
    // A sixth day, and the course section gone: the week is read, then the courses fail.
    School broken = school;
    broken.week = {"6|1|4|3|0|"};
    broken.courses.clear();
    EXPECT_FALSE(init(e, broken, dialogs).ok);
    // The grid is reshaped to six days before the courses fail, giving 6 + 1 = 7 rows. The staged
    // lesson therefore moves from row 6 to row 7.
    ASSERT_EQ(e.timetable[0].cells.size(), 7u);
    EXPECT_TRUE(e.cell(0, {7, 2})->occupied()); // still the staging row, not Saturday
    EXPECT_FALSE(e.cell(0, {6, 2})->occupied());

    // The pending lines load on the next successful initialise. They are consumed there, and the
    // snapshot is taken after the load.
    e.pendingTimetable = Lines{"sheet@初一1班_begin", "2.2|4|数学|李四||", "sheet@初一1班_end"};
    ASSERT_TRUE(init(e, school, dialogs).ok);
    EXPECT_FALSE(e.pendingTimetable);
    EXPECT_EQ(e.cell(0, {2, 2})->course, "数学");
    EXPECT_EQ(e.timetablesnapshot, e.timetable);
}

TEST(Initialisation, DerivedDoubleLessons) {
    struct Case {
        const char* weekly;
        int count;
        int length;
    };
    // In a 5-day week, 7 weekly periods give 2 blocks of 2, and 10 give 5 blocks of 2. Both 4 and
    // 5 give no blocks, with length 1. Eleven gives 1 block of 3.
    for (const Case& c : {Case{"7节", 2, 2}, Case{"10节", 5, 2}, Case{"4节", 0, 1},
                          Case{"5节", 0, 1}, Case{"11节", 1, 3}}) {
        School school;
        school.plans = {{"初一1班",
                         {std::string("语文|张三|") + c.weekly +
                          "||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||"}}};
        Engine e;
        ScriptedDialogs dialogs;
        ASSERT_TRUE(init(e, school, dialogs).ok);
        const classplaninfm& line = e.classplantable[0].lines[0];
        EXPECT_EQ(line.linkLimit, c.count > 0 ? DoubleLimit::Blocks : DoubleLimit::None)
            << c.weekly;
        EXPECT_EQ(line.linkCount, c.count) << c.weekly;
        EXPECT_EQ(line.linkLength, c.length) << c.weekly;
    }
}

TEST(Initialisation, PlanDoubleLessonTexts) {
    struct Case {
        const char* type;
        const char* count;
        const char* length;
        DoubleType expectedType;
        DoubleLimit limit;
        int blocks;
        int linkLength;
    };
    const Case cases[] = {
        // A block of the current layout has at least two periods ...
        {"连课连上", "2次连课", "", DoubleType::Consecutive, DoubleLimit::Blocks, 2, 2},
        {"连课分散", "1次连课", "3节连上", DoubleType::MaySplit, DoubleLimit::Blocks, 1, 3},
        // ... but a line without counted blocks keeps the length it gives.
        {"分在上下午", "无限制", "", DoubleType::MorningAndAfternoon, DoubleLimit::Unlimited, 0, 1},
        {"隔开", "不连课", "2节连上", DoubleType::Consecutive, DoubleLimit::None, 0, 2},
        {"连课连上", "0次连课", "", DoubleType::Consecutive, DoubleLimit::None, 0, 1},
        // No number: derived from the 7 weekly periods.
        {"连课连上", "若干", "", DoubleType::Consecutive, DoubleLimit::Blocks, 2, 2},
    };
    for (const Case& c : cases) {
        School school;
        school.plans = {{"初一1班",
                         {std::string("语文|张三|7节||") + c.type + "|" + c.count + "|" + c.length +
                          "|自动|不是合班课|无同步课|0 节|0 节|无所谓|||||"}}};
        Engine e;
        ScriptedDialogs dialogs;
        ASSERT_TRUE(init(e, school, dialogs).ok);
        const classplaninfm& line = e.classplantable[0].lines[0];
        EXPECT_EQ(line.linkType, c.expectedType) << c.type;
        EXPECT_EQ(line.linkLimit, c.limit) << c.count;
        EXPECT_EQ(line.linkCount, c.blocks) << c.count;
        EXPECT_EQ(line.linkLength, c.linkLength) << c.count << " " << c.length;
    }
}

TEST(Initialisation, BadPlanLinesAreReportedAndKeptInPlace) {
    School school;
    school.plans = {
        {"初一1班",
         {"地理|张三|2节||",
          "语文|张三|自动||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
          "数学|李四|4节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||"}}};
    Engine e;
    ScriptedDialogs dialogs;
    const InitResult result = init(e, school, dialogs);
    ASSERT_TRUE(result.ok);
    const auto& lines = e.classplantable[0].lines;
    ASSERT_EQ(lines.size(), 3u);
    // The unknown course keeps its line in place, with a course index of -1.
    EXPECT_EQ(lines[0].courseIndex, -1);
    EXPECT_EQ(lines[2].course, "数学"); // indexes unchanged
    // Initialisation still succeeds. The messages are a general heading followed by the specific
    // error, and only the specific error appears in a dialog.
    EXPECT_EQ(result.messages,
              (Lines{"初始化课程时出现错误！", "“语文”课程没有设置周课时数，不能完成排课!"}));
    EXPECT_EQ(dialogs.shownTexts(), Lines{"“语文”课程没有设置周课时数，不能完成排课!"});
    // The unknown course is nobody's assignment.
    for (const auto& a : e.teacherloadtable[0].assignments) {
        EXPECT_NE(a.lineIndex, 0);
    }
}

TEST(Initialisation, MalformedPlanSectionFailsWithoutText) {
    School school;
    school.plans.clear();
    // A begin marker without its end marker fails, and the message stays empty.
    school.extra = {"classplan@初一1班_begin", "语文|张三|6节|"};
    Engine e;
    ScriptedDialogs dialogs;
    const InitResult result = init(e, school, dialogs);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.empty());
}

TEST(Initialisation, Settings) {
    struct Case {
        std::string line;
        schedulersettings expected;
    };
    // Some fields are not stored as written: a second field of 3 is stored as 9, and one of 1 is
    // stored as 3.
    schedulersettings fifteen{3, 9, 1, 1, 1, 10, 5, 1, 1, 3, 1, true, 18, 21, 7, 0, 0, 0, 0};
    schedulersettings full{1, 3, 1, 1, 1, 10, 1, 1, 1, 2, 0, false, 6, 10, 10, 3, 4, 2, 3};
    schedulersettings broken;
    broken.earlyLate = 2;
    broken.teacherWeekSpread = 30;
    const Case cases[] = {
        {"3|3|1|1|1|1|5|1|1|3|1|1|3|3|1|", fifteen},
        {"1|1|1|1|1|1|1|1|1|2|0|0|0|-1|0|3|4|2|3|", full},
        {"1|重要|1|1|1|1|1|1|1|3|1|1|", broken},
    };
    for (const Case& c : cases) {
        School school;
        school.extra = section("paikeset", {c.line});
        Engine e;
        ScriptedDialogs dialogs;
        ASSERT_TRUE(init(e, school, dialogs).ok);
        EXPECT_EQ(e.settings, c.expected) << c.line;
    }
    School none;
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, none, dialogs).ok);
    // Without the settings section, the settings stay default-constructed.
    EXPECT_EQ(e.settings, schedulersettings{});
}

TEST(Initialisation, TeacherLoadsAndDerivedValues) {
    School school;
    school.plans["初一2班"] = {
        "数学|李四|10节|||||2节|不是合班课|无同步课|0节|0节|",
        "美术||1节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||李四&张三&||"};
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    const teacherrenkeinfm& li = e.teacherloadtable[1];
    ASSERT_EQ(li.assignments.size(), 4u);
    EXPECT_EQ(li.assignments[0].course, "数学");
    EXPECT_EQ(li.assignments[1].course, "音乐");
    EXPECT_DOUBLE_EQ(li.assignments[1].weekly, 0.5);
    EXPECT_EQ(li.assignments[3].className, "初一2班");
    EXPECT_EQ(li.assignments[3].course, "美术"); // through the teacher group
    // The total is 18.5: 7 for maths in the first class, 0.5 for music, 10 for maths in the second
    // class, and 1 for art through the group.
    EXPECT_DOUBLE_EQ(li.total, 7 + 0.5 + 10 + 1);
    // The remaining count starts at the full weekly count.
    EXPECT_DOUBLE_EQ(li.assignments[2].remaining, 10);
    EXPECT_EQ(li.morningDays, 3);
    // "平均分配": 5 days x 2 x 2 classes / 2 teachers = 10, + 0 (teaches a main subject), + 1 (the
    // last assignment's course is not "尽量早些").
    EXPECT_DOUBLE_EQ(li.unwantedQuota, 11);
    EXPECT_EQ(e.teachertable[1].unwantedRule, UnwantedRule::Evenly);
    EXPECT_EQ(e.teachertable[1].unwantedQuota, 11);
    const teacherrenkeinfm& zhang = e.teacherloadtable[0];
    EXPECT_EQ(zhang.timing, 1);      // teaches 语文, a main subject "尽量早些"
    EXPECT_EQ(zhang.morningDays, 3); // 5 / 2 + 1 with a main subject
    EXPECT_DOUBLE_EQ(zhang.unwantedQuota, 0);
}

TEST(Initialisation, UnwantedQuotaSharedEvenly) {
    // 5 days, 20 classes, 40 teachers: a main-subject teacher whose last course is early gets 5,
    // one without main subjects 7.
    School school;
    school.classes.clear();
    for (int i = 1; i <= 20; ++i) {
        school.classes.push_back("班" + std::to_string(i) + "|");
    }
    school.teachers.clear();
    for (int i = 1; i <= 40; ++i) {
        // Every teacher shares the unwanted quota evenly.
        school.teachers.push_back("师" + std::to_string(i) +
                                  "|较均匀|较连续|自动|自动|自动|正常||无所谓|无所谓|平均分配|");
    }
    school.plans = {
        {"班1",
         {"语文|师1|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
          "语文|师2|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|不是||||"}}};
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    EXPECT_DOUBLE_EQ(e.teacherloadtable[0].unwantedQuota, 5);
    EXPECT_DOUBLE_EQ(e.teacherloadtable[1].unwantedQuota, 7);
}

TEST(Initialisation, RenamedClassTimetableMovesWhenTheUserSaysSo) {
    School school;
    school.classes = {"初一1班|", "初一2班|"};
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    e.putLine(0, 0, {1, 2});
    e.putLine(1, 0, {2, 2});

    school.classes = {"初一(1)班|", "初一2班|"};
    // The queued answer and choice are consumed in order: first by the rename question, then by
    // the choice of target class.
    dialogs.queueAnswer(common::Answer::Yes);
    dialogs.queueChoice({"初一(1)班"});
    ASSERT_TRUE(init(e, school, dialogs).ok);
    EXPECT_TRUE(dialogs.allAnswersUsed());
    EXPECT_EQ(
        dialogs.shownTexts().back(),
        "您已在‘班级特征输入’中删除或修改了 初一1班 班级名称”，\r您是否要保存 初一1班 的课程表？");
    EXPECT_EQ(dialogs.choiceRequests().back().title, "你要将 初一1班 的课程表保存到哪个班级");
    EXPECT_EQ(dialogs.choiceRequests().back().items, (Lines{"初一(1)班", "初一2班"}));
    // The renamed class's timetable moved to the chosen class. The unchanged class kept its own
    // timetable, matched by name.
    EXPECT_EQ(e.cell(0, {1, 2})->course, "语文");
    EXPECT_EQ(e.timetable[0].className, "初一(1)班");
    EXPECT_EQ(e.cell(1, {2, 2})->course, "数学"); // carried over by name

    // No drops the old timetable.
    school.classes = {"初一2班|"};
    // Answering no drops the removed class's timetable instead of moving it.
    dialogs.queueAnswer(common::Answer::No);
    ASSERT_TRUE(init(e, school, dialogs).ok);
    ASSERT_EQ(e.timetable.size(), 1u);
    EXPECT_EQ(e.timetable[0].className, "初一2班");
}

TEST(Initialisation, TimetablesFollowAWeekChange) {
    School school;
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    e.putLine(0, 0, {5, 8});
    e.putLine(0, 0, {2, 2});
    // Four days of 7 periods leave no day 5 and no period 8. The lesson at 5.8 is dropped and only
    // 2.2 survives.
    school.week = {"4|0|4|3|0|"};
    ASSERT_TRUE(init(e, school, dialogs).ok);
    ASSERT_EQ(e.timetable[0].cells.size(), 5u);
    EXPECT_EQ(e.timetable[0].cells[0].size(), 7u);
    EXPECT_EQ(e.cell(0, {2, 2})->course, "语文");
}

TEST(Initialisation, StudentGroupsAndHourAllocation) {
    School school;
    school.extra = section("student_zhu@", {});
    // This assignment replaces the one above. Groups conflict when their last number lists share a
    // value: the first and third share 2, and the second shares nothing.
    school.extra = {"student_zhu@begin", "物理A|1,2,|", "物理B|3,|", "化学A|王老师|2|x|y|2,4,|",
                    "student_zhu@end"};
    const Lines groups = section("keshifenpeizhu", {"组一|初一1班,初一2班,|"});
    const Lines quota =
        section("keshifenpei@组一", {"数学@1:1 节&上午|3:0.5 节&自动|9:1 节&下午|@"});
    school.extra.insert(school.extra.end(), groups.begin(), groups.end());
    school.extra.insert(school.extra.end(), quota.begin(), quota.end());
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    ASSERT_EQ(e.studentzhutable.size(), 3u);
    EXPECT_EQ(e.studentzhutable[0].conflicts, Lines{"化学A"});
    EXPECT_TRUE(e.studentzhutable[1].conflicts.empty());
    EXPECT_EQ(e.studentzhutable[2].conflicts, Lines{"物理A"});
    for (int c = 0; c < 2; ++c) {
        const auto& q =
            e.classplantable[static_cast<std::size_t>(c)].lines[c == 0 ? 1 : 0].dayQuota;
        ASSERT_EQ(q.size(), 5u);
        EXPECT_DOUBLE_EQ(q[0].periods, 1);
        EXPECT_EQ(q[0].dayPart, DayPart::Morning);
        EXPECT_DOUBLE_EQ(q[2].periods, 0.5);
        EXPECT_FALSE(q[2].dayPart);
        EXPECT_DOUBLE_EQ(q[1].periods, -1);
    }
    // Lines other than the allocated course get no quota.
    EXPECT_TRUE(e.classplantable[0].lines[0].dayQuota.empty());
}

TEST(ClassRestrictions, BlocksAndPreScheduledLessons) {
    School school;
    // Position 9.9 lies outside the week.
    school.extra = section("classlimit@初一1班", {"不排:1.2|不排:1.3|不排:9.9|不排:2.3|"});
    const Lines fixed =
        section("classyupai@初一1班",
                {"数学:1.2|语文:1.4|音乐:1.4|美术:1.5|音乐:1.5|英语:1.6|语文:3.1|坏|"});
    school.extra.insert(school.extra.end(), fixed.begin(), fixed.end());
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    e.putLine(0, 1, {1, 3}); // a lesson already there is not blocked
    const ApplyResult result =
        applyClassRestrictions(e, school.build(), {0}, 1, e.week.periodcount(), true);
    // One bad item makes the whole result fail, yet the other items still apply.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "初始化班级排课限制或预排课程错误！");
    EXPECT_EQ(e.cell(0, {1, 2})->status, cellstatus::blocked);
    EXPECT_TRUE(e.cell(0, {1, 2})->course.empty()); // a fixed lesson never goes on a blocked cell
    EXPECT_EQ(e.cell(0, {1, 3})->status, cellstatus::placed);
    EXPECT_EQ(e.cell(0, {2, 3})->status, cellstatus::blocked); // items after the bad one apply
    // A half-period course goes into the second half of a cell already holding a lesson.
    const classsheetinfm& shared = *e.cell(0, {1, 4});
    EXPECT_EQ(shared.status, cellstatus::fixed);
    EXPECT_EQ(shared.course, "语文");
    EXPECT_EQ(shared.secondCourse, "音乐");
    EXPECT_EQ(shared.secondTeacher, "李四");
    EXPECT_EQ(shared.position, "1.4");
    const classsheetinfm& pair = *e.cell(0, {1, 5});
    EXPECT_EQ(pair.course, "美术");
    EXPECT_EQ(pair.secondCourse, "音乐");
    EXPECT_FALSE(e.cell(0, {1, 6})->occupied()); // not a course of the plan
    EXPECT_EQ(e.cell(0, {3, 1})->course, "语文");

    // Applying again changes nothing, and only the given period range is touched.
    const classschedule before = e.timetable[0];
    applyClassRestrictions(e, school.build(), {0}, 1, e.week.periodcount(), true);
    EXPECT_EQ(e.timetable[0], before);
    e.clearClass(0);
    // Only periods 2 to 3 are touched, so 1.2 is blocked again while 1.4 and 3.1 stay empty.
    applyClassRestrictions(e, school.build(), {0}, 2, 3, false);
    EXPECT_EQ(e.cell(0, {1, 2})->status, cellstatus::blocked);
    EXPECT_FALSE(e.cell(0, {1, 4})->occupied());
    EXPECT_FALSE(e.cell(0, {3, 1})->occupied());
}

TEST(ClassRestrictions, UnknownCoursesAreNotPreScheduled) {
    School school;
    school.plans["初一1班"].push_back("地理|张三|2节|");
    school.extra = section("classyupai@初一1班", {"地理:1.2|"});
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    EXPECT_TRUE(applyClassRestrictions(e, school.build(), {0}, 1, 8, true).ok);
    // The plan line's course has no course entry, so its pre-scheduled lesson is skipped without
    // an error.
    EXPECT_FALSE(e.cell(0, {1, 2})->occupied());
}

TEST(ClassRestrictions, WholeLessonsReplaceOnlyWithOverwrite) {
    School school;
    school.extra = section("classyupai@初一1班", {"语文:2.2|"});
    Engine e;
    ScriptedDialogs dialogs;
    ASSERT_TRUE(init(e, school, dialogs).ok);
    e.putLine(0, 1, {2, 2});
    // Without overwrite, an occupied cell keeps its lesson. With overwrite, the fixed lesson
    // replaces it.
    applyClassRestrictions(e, school.build(), {0}, 1, 8, false);
    EXPECT_EQ(e.cell(0, {2, 2})->course, "数学");
    applyClassRestrictions(e, school.build(), {0}, 1, 8, true);
    EXPECT_EQ(e.cell(0, {2, 2})->course, "语文");
    EXPECT_EQ(e.cell(0, {2, 2})->status, cellstatus::fixed);
}

TEST(TeacherAssignmentList, OneBlockPerTeacherInOrderOfFirstLine) {
    School school;
    school.plans["初一2班"] = {"数学|李四|10节|||||2节|初一1班,|无同步课|0节|0节|"};
    // Each teacher gets one begin/end block, in the order teachers first appear in plan lines. A
    // merged line lists its own class first, then the merged class. The weekly, early and evening
    // texts are copied as written, spacing included.
    const Lines list = teacherAssignmentList(school.build());
    EXPECT_EQ(list, (Lines{"张三_begin", "初一1班|语文|6节|2节|1节|",
                           "初一1班|美术|0.5节|0 节|0 节|", "张三_end", "李四_begin",
                           "初一1班,初一2班,|数学|7节|0 节|0 节|", "初一1班|音乐|0.5节|0 节|0 节|",
                           "初一2班,初一1班,|数学|10节|0节|0节|", "李四_end"}));
}
