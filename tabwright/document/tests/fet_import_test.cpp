/*
 * Tests the FET import end to end. A school is written as FET XML by the test helpers and read by
 * importFet into condition lines and a report, and the lines are put in a ConditionDocument so
 * each section can be read back. The tests follow each conversion: the week split from hours and
 * breaks; years, groups and subgroups into classes and merged lessons; durations into double
 * lessons; teachers and rooms into plan lines; constraints into limits, fixed lessons and teacher
 * features. They also cover the renaming of names the document refuses, and the refusal of damaged
 * files with their reason.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/document/fet/fet_import.h"

#include "tabwright/document/condition_document.h"
#include "tabwright/document/name_check.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/sections/teacher_record.h"
#include "tabwright/document/sections/venue_record.h"
#include "tabwright/document/tests/fet_test_school.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace tabwright::document;
using namespace tabwright::document::testing;

namespace {

using Lines = std::vector<std::string>;

// The import's report together with a document built from its condition lines, with readers for
// the sections the tests look at.
struct Imported {
    FetImport result;
    ConditionDocument doc;

    // The lines of the section kept for one entity, such as one class's plan.
    Lines lines(std::string_view prefix, const std::string& entity) const {
        return doc.sectionLines(entitySection(prefix, entity));
    }
    Lines list(std::string_view name) const { return doc.sectionLines(singletonSection(name)); }
    // The plan line of the course in the class; fails the test when there is none.
    PlanRecord plan(const std::string& className, const std::string& course) const {
        for (const std::string& line : lines(prefix::classPlan, className)) {
            PlanRecord record = PlanRecord::parse(line);
            if (record.course() == course) {
                return record;
            }
        }
        ADD_FAILURE() << className << " has no plan line of " << course;
        // A placeholder row lets the test go on after the failure is recorded.
        return PlanRecord::newRow(course);
    }
    std::vector<std::string> names(std::string_view section) const {
        std::vector<std::string> out;
        for (const std::string& line : list(section)) {
            // The name is the first field; a line without '|' is taken whole, since find returns
            // npos and substr then runs to the end.
            out.push_back(line.substr(0, line.find('|')));
        }
        return out;
    }
};

// Records a failure when the import is refused but still returns a document, empty in that case,
// so the caller's own checks fail one by one.
Imported import(const FetSchoolText& school, const FetImportOptions& options = {}) {
    FetImport result = importFet(school.text(), options);
    EXPECT_TRUE(result.content) << result.error;
    EXPECT_TRUE(result.error.empty());
    ConditionDocument doc(result.content ? result.content->conditionLines : Lines{});
    return {std::move(result), std::move(doc)};
}

// A full-weight break constraint with one slot for each listed hour on each day from 1 to days;
// with no hours it holds no slots.
std::string breaksOnEveryDay(int days, std::initializer_list<int> hours) {
    std::string xml = "<ConstraintBreakTimes>" + fetWeight("100");
    for (int d = 1; d <= days; ++d) {
        for (int h : hours) {
            xml += fetSlot("Break_Time", d, h);
        }
    }
    return xml + "</ConstraintBreakTimes>";
}

TEST(FetImport, WeekSplitsAtTheMostEvenBreakElseInHalvesOrAsGiven) {
    // breakHours are break hours on every day; morning is the optional given morning count.
    const struct {
        int hours;
        std::initializer_list<int> breakHours; // breaks on every day
        std::optional<int> morning;
        int expectedMorning;
        int expectedAfternoon;
        MorningSplit split;
    } cases[] = {
        {8, {}, {}, 4, 4, MorningSplit::Half},
        {9, {}, {}, 5, 4, MorningSplit::Half},
        {14, {}, {}, 8, 6, MorningSplit::Half},
        {1, {}, {}, 1, 0, MorningSplit::Half},
        // A short break after two hours and lunch after four: lunch splits more evenly.
        {10, {3, 6}, {}, 4, 4, MorningSplit::Break},
        // Breaks after four and after five periods of nine split equally unevenly: the morning
        // takes the odd period.
        {11, {5, 7}, {}, 5, 4, MorningSplit::Break},
        // A break after one hour would leave seven for the afternoon: too many, so halves.
        {9, {2}, {}, 4, 4, MorningSplit::Half},
        {8, {}, 3, 3, 5, MorningSplit::Given},
        {10, {3, 6}, 5, 5, 3, MorningSplit::Given},
    };
    // Without breaks the morning takes the larger half: 9 gives 5 and 4. Fourteen hours would
    // halve to 7 and 7, but 8 and 6 keeps the afternoon within six. Breaks at H3 and H6 of ten
    // hours leave H1 H2 H4 H5 | H7 to H10, four and four. A break at H2 of nine leaves one and
    // seven, and seven afternoon periods are too many, so the split is in halves. A given morning
    // count wins over the breaks: 5 of the eight periods leaves 3.
    for (const auto& c : cases) {
        FetSchoolText school;
        school.hours = c.hours;
        school.timeConstraints = breaksOnEveryDay(school.days, c.breakHours);
        const Imported imported = import(school, {c.morning});
        // Week's values in order: days, early, morning, afternoon, evening.
        const Week expected{5, 0, c.expectedMorning, c.expectedAfternoon, 0};
        EXPECT_EQ(imported.result.week, expected) << c.hours << " hours";
        EXPECT_EQ(imported.result.split, c.split) << c.hours << " hours";
        // The week section holds exactly one line, the week's own format.
        EXPECT_EQ(imported.list(section::week), Lines{expected.format()});
    }
}

TEST(FetImport, BreakHoursLeaveTheWeekAndABreakOnSomeDaysBlocksEveryClass) {
    FetSchoolText school;
    school.hours = 10;
    // H3 and H6 are breaks every day, H10 on Friday only: periods are H1 H2 H4 H5 | H7 H8 H9 H10.
    school.timeConstraints =
        "<ConstraintBreakTimes>" + fetWeight("100") + fetSlot("Break_Time", 5, 10);
    for (int d = 1; d <= 5; ++d) {
        school.timeConstraints += fetSlot("Break_Time", d, 3) + fetSlot("Break_Time", d, 6);
    }
    school.timeConstraints +=
        "</ConstraintBreakTimes><ConstraintTeacherNotAvailableTimes>" + fetWeight("100") +
        "<Teacher>张三</Teacher>" + fetSlot("Not_Available_Time", 2, 7) +
        fetSlot("Not_Available_Time", 2, 6) + "</ConstraintTeacherNotAvailableTimes>";
    const Imported imported = import(school);
    EXPECT_EQ(imported.result.week, (Week{5, 0, 4, 4, 0}));
    // The break hour H6 is no period: nothing to forbid there.
    EXPECT_EQ(imported.lines(prefix::teacherLimit, "张三"), Lines{"不排:2.5|"});
    // H10 is the eighth period; its Friday-only break keeps the period and forbids Friday's
    // eighth, 5.8, to every class.
    for (const char* name : {"初一1班", "初一2班"}) {
        EXPECT_EQ(imported.lines(prefix::classLimit, name), Lines{"不排:5.8|"});
    }
}

TEST(FetImport, GroupsAreClassesAndAYearsActivityIsAMergedLesson) {
    FetSchoolText school;
    school.students += "<Year><Name>初二</Name></Year>";
    school.activities = fetActivity(1, "数学", {"张三"}, {"初一"}) +
                        fetActivity(2, "语文", {"李四"}, {"初一1班"}) +
                        fetActivity(3, "体育", {"王五"}, {"初二", "初一2班"});
    const Imported imported = import(school);
    // The year 初二 has no groups and becomes a class of its own, listed after the groups of 初一.
    EXPECT_EQ(imported.names(section::className), (Lines{"初一1班", "初一2班", "初二"}));
    // The year-wide 数学 is one merged lesson: each class's line names the other class, with a
    // trailing comma.
    EXPECT_EQ(imported.plan("初一1班", "数学").text(PlanRecord::CombinedClasses), "初一2班,");
    EXPECT_EQ(imported.plan("初一2班", "数学").text(PlanRecord::CombinedClasses), "初一1班,");
    // A lesson of one class stores "不是合班课" in that field.
    EXPECT_EQ(imported.plan("初一1班", "语文").text(PlanRecord::CombinedClasses), "不是合班课");
    EXPECT_EQ(imported.plan("初二", "体育").text(PlanRecord::CombinedClasses), "初一2班,");
    EXPECT_EQ(imported.plan("初一2班", "体育").text(PlanRecord::CombinedClasses), "初二,");
    EXPECT_EQ(imported.result.counts.activities, 3);
    EXPECT_EQ(imported.result.counts.lessons, 3); // a merged lesson is one lesson
    // Five lines: 数学 in two classes, 语文 in one, 体育 in two.
    EXPECT_EQ(imported.result.counts.planLines, 5);
}

TEST(FetImport, SubgroupsBecomeClassesWhenTheyMeetAloneOrShareGroups) {
    FetSchoolText school;
    school.students =
        // A subgroup with lessons of its own splits its year.
        "<Year><Name>初三</Name>"
        "<Group><Name>初三1班</Name><Subgroup><Name>初三1班男</Name></Subgroup>"
        "<Subgroup><Name>初三1班女</Name></Subgroup></Group>"
        "<Group><Name>初三2班</Name></Group></Year>"
        // Groups sharing a subgroup (categories): only subgroups keep the students apart.
        "<Year><Name>高一</Name>"
        "<Group><Name>物理组</Name><Subgroup><Name>甲</Name></Subgroup>"
        "<Subgroup><Name>乙</Name></Subgroup></Group>"
        "<Group><Name>化学组</Name><Subgroup><Name>乙</Name></Subgroup>"
        "<Subgroup><Name>丙</Name></Subgroup></Group></Year>"
        // A subgroup no activity names stays inside its class.
        "<Year><Name>初一</Name><Group><Name>初一1班</Name>"
        "<Subgroup><Name>初一1班甲</Name></Subgroup></Group></Year>";
    // Activities 1 and 2 give each 初三1班 subgroup its own 体育 with its own teacher.
    school.activities = fetActivity(1, "体育", {"王五"}, {"初三1班男"}) +
                        fetActivity(2, "体育", {"李四"}, {"初三1班女"}) +
                        fetActivity(3, "数学", {"张三"}, {"初三1班"}) +
                        fetActivity(4, "语文", {"张三"}, {"初三"}) +
                        fetActivity(5, "数学", {"李四"}, {"物理组"}) +
                        fetActivity(6, "语文", {"王五"}, {"初一1班"});
    school.timeConstraints = "<ConstraintStudentsSetNotAvailableTimes>" + fetWeight("100") +
                             "<Students>初三1班</Students>" + fetSlot("Not_Available_Time", 1, 1) +
                             "</ConstraintStudentsSetNotAvailableTimes>"
                             "<ConstraintStudentsSetNotAvailableTimes>" +
                             fetWeight("100") + "<Students>初一1班甲</Students>" +
                             fetSlot("Not_Available_Time", 1, 2) +
                             "</ConstraintStudentsSetNotAvailableTimes>";
    const Imported imported = import(school);
    // 初三1班 is replaced by its two subgroups because they have lessons of their own, while 初三2班
    // stays. In 高一, 物理组 and 化学组 share 乙, so 甲, 乙 and 丙 become the classes. 初一1班甲 is named by no
    // activity, so 初一1班 stays one class.
    EXPECT_EQ(imported.names(section::className),
              (Lines{"初三1班男", "初三1班女", "初三2班", "甲", "乙", "丙", "初一1班"}));
    EXPECT_EQ(imported.plan("初三1班男", "体育").teacher(), "王五");
    EXPECT_EQ(imported.plan("初三1班女", "体育").teacher(), "李四");
    // The lesson given to 初三1班 becomes a merged lesson of its two subgroups, and the year's 语文 a
    // merged lesson of all three classes of 初三.
    EXPECT_EQ(imported.plan("初三1班男", "数学").text(PlanRecord::CombinedClasses), "初三1班女,");
    EXPECT_EQ(imported.plan("初三2班", "语文").text(PlanRecord::CombinedClasses),
              "初三1班男,初三1班女,");
    // 物理组 covers 甲 and 乙; 丙 has no lesson, so it has no plan lines.
    EXPECT_EQ(imported.plan("乙", "数学").text(PlanRecord::CombinedClasses), "甲,");
    EXPECT_TRUE(imported.lines(prefix::classPlan, "丙").empty());
    // Times of a group are the times of each of its classes; a subgroup's are its class's.
    EXPECT_EQ(imported.lines(prefix::classLimit, "初三1班女"), Lines{"不排:1.1|"});
    // 初三2班 is outside the limited group, so it gets no limit line.
    EXPECT_TRUE(imported.lines(prefix::classLimit, "初三2班").empty());
    // The limit on 初一1班甲 lands on 初一1班, the class it stays inside.
    EXPECT_EQ(imported.lines(prefix::classLimit, "初一1班"), Lines{"不排:1.2|"});
}

TEST(FetImport, ActivityDurationsBecomeDoubleLessonsOrBlocks) {
    const struct {
        std::vector<int> durations;
        const char* weekly;
        const char* count;
        const char* length;
        const char* listed; // the kind counted as not supported, if any
    } cases[] = {
        {{1, 1, 1}, "3节", "不连课", "", nullptr},
        {{2, 2, 1}, "5节", "2次连课", "2节连上", nullptr},
        {{3, 1}, "4节", "1次连课", "3节连上", nullptr},
        {{2, 2, 2, 2, 2, 2, 2, 2}, "16节", "无限制", "2节连上", nullptr},
        {{3, 2},
         "5节",
         "1次连课",
         "3节连上",
         "同一课程连堂节数不一的活动（较短的连堂按单节导入）: 1"},
        // Four morning and four afternoon periods: a block of six fits in neither.
        {{6, 1}, "7节", "不连课", "", "连堂节数超过上午或下午节数或5节的活动（按单节导入）: 1"},
    };
    // Weekly is the sum of the durations: 2 + 2 + 1 gives 5节 with two doubles of length 2. Eight
    // doubles exceed the menu's 7次连课, so 无限制. With 3 and 2 the longer length is kept and the 2
    // counts as two singles. A block of 6 fits neither a four-period morning nor a four-period
    // afternoon, so all seven periods are singles.
    for (const auto& c : cases) {
        FetSchoolText school;
        for (std::size_t k = 0; k < c.durations.size(); ++k) {
            school.activities +=
                fetActivity(static_cast<int>(k) + 1, "数学", {"张三"}, {"初一1班"}, c.durations[k]);
        }
        const Imported imported = import(school);
        const PlanRecord line = imported.plan("初一1班", "数学");
        EXPECT_EQ(line.text(PlanRecord::Weekly), c.weekly);
        EXPECT_EQ(line.text(PlanRecord::DoubleKind), "连课连上");
        EXPECT_EQ(line.text(PlanRecord::DoubleCount), c.count);
        EXPECT_EQ(line.text(PlanRecord::DoubleLength), c.length);
        // notSupported lists each unsupported kind with its count, or nothing.
        EXPECT_EQ(imported.result.notSupported, c.listed ? Lines{c.listed} : Lines{});
    }
}

TEST(FetImport, EachSplitActivityIsALineOfItsOwn) {
    // Two split activities of the same subject, teacher and class would be one line of two
    // double lessons that one part of a day could not hold together with their single periods.
    FetSchoolText school;
    // The last argument ties activities 1 and 2 into one split activity, and 3 and 4 into another.
    school.activities = fetActivity(1, "体育", {"王五"}, {"初一1班"}, 2, true, 1) +
                        fetActivity(2, "体育", {"王五"}, {"初一1班"}, 1, true, 1) +
                        fetActivity(3, "体育", {"王五"}, {"初一1班"}, 2, true, 3) +
                        fetActivity(4, "体育", {"王五"}, {"初一1班"}, 1, true, 3) +
                        fetActivity(5, "语文", {"张三"}, {"初一1班"}, 2) +
                        fetActivity(6, "语文", {"张三"}, {"初一1班"}, 2);
    const Imported imported = import(school);
    // The second split activity gets the course 体育（2）; each line holds one double and one single,
    // 3节.
    for (const char* course : {"体育", "体育（2）"}) {
        const PlanRecord line = imported.plan("初一1班", course);
        EXPECT_EQ(line.text(PlanRecord::Weekly), "3节") << course;
        EXPECT_EQ(line.text(PlanRecord::DoubleCount), "1次连课") << course;
        EXPECT_EQ(line.teacher(), "王五") << course;
    }
    // Activities that are not split still share their line.
    EXPECT_EQ(imported.plan("初一1班", "语文").text(PlanRecord::Weekly), "4节");
    EXPECT_EQ(imported.plan("初一1班", "语文").text(PlanRecord::DoubleCount), "2次连课");
}

TEST(FetImport, FurtherTeachersAreTheLinesTeacherGroup) {
    FetSchoolText school;
    school.activities = fetActivity(1, "体育", {"王五", "李四", "张三"}, {"初一1班"}) +
                        fetActivity(2, "体育", {"张三", "王五", "李四"}, {"初一1班"}, 2) +
                        fetActivity(3, "语文", {}, {"初一2班"});
    const Imported imported = import(school);
    const PlanRecord sports = imported.plan("初一1班", "体育");
    // The first teacher listed is the line's teacher; the rest follow in order, each ending in
    // '&'.
    EXPECT_EQ(sports.teacher(), "王五");
    EXPECT_EQ(sports.text(PlanRecord::TeacherGroup), "李四&张三&");
    // Activity 2 names the same teachers in another order and still joins this line: 1 + 2
    // periods.
    EXPECT_EQ(sports.text(PlanRecord::Weekly), "3节"); // the same three teachers: one line
    // An activity with no teacher gives an empty teacher field.
    EXPECT_EQ(imported.plan("初一2班", "语文").teacher(), "");
}

TEST(FetImport, OneSubjectWithTwoTeachersInAClassGetsAFurtherCourse) {
    FetSchoolText school;
    school.subjects += "<Subject><Name>数学（2）</Name></Subject>";
    school.activities = fetActivity(1, "数学", {"张三"}, {"初一1班"}) +
                        fetActivity(2, "数学", {"李四"}, {"初一1班"}) +
                        fetActivity(3, "数学", {"李四"}, {"初一2班"}) +
                        fetActivity(4, "数学", {"王五"}, {"初一"});
    school.timeConstraints = "<ConstraintActivityPreferredStartingTime>" + fetWeight("100") +
                             "<Activity_Id>2</Activity_Id><Preferred_Day>D1</Preferred_Day>"
                             "<Preferred_Hour>H1</Preferred_Hour>"
                             "</ConstraintActivityPreferredStartingTime>";
    const Imported imported = import(school);
    // The subject named "数学（2）" keeps its name; the made courses step around it.
    EXPECT_EQ(imported.names(section::course),
              (Lines{"数学", "语文", "体育", "数学（2）", "数学（3）", "数学（4）"}));
    // courseVariants pairs each made course with the subject it was made from.
    EXPECT_EQ(imported.result.courseVariants, (std::vector<std::pair<std::string, std::string>>{
                                                  {"数学", "数学（3）"}, {"数学", "数学（4）"}}));
    // The first teacher of 数学 in 初一1班 keeps the course and 李四's lessons there move to 数学（3）, while
    // in 初一2班, where 李四 is the only 数学 teacher of a single class, the plain course stays.
    EXPECT_EQ(imported.plan("初一1班", "数学").teacher(), "张三");
    EXPECT_EQ(imported.plan("初一1班", "数学（3）").teacher(), "李四");
    EXPECT_EQ(imported.plan("初一2班", "数学").teacher(), "李四");
    // The merged lesson needs a course free in both classes.
    EXPECT_EQ(imported.plan("初一1班", "数学（4）").text(PlanRecord::CombinedClasses), "初一2班,");
    EXPECT_EQ(imported.plan("初一2班", "数学（4）").teacher(), "王五");
    // The fixed start of activity 2 follows its lesson into 数学（3）, Monday's first period.
    EXPECT_EQ(imported.lines(prefix::classFixed, "初一1班"), Lines{"数学（3）:1.1|"});
}

TEST(FetImport, NotAvailableTimesBecomeForbiddenPositions) {
    FetSchoolText school;
    school.rooms = "<Room><Name>R1</Name></Room><Room><Name>R2</Name></Room>";
    // Builds a not-available constraint of the given kind and weight, with one slot per listed day
    // and hour.
    const auto notAvailable = [](const char* kind, const char* who, const char* weight,
                                 std::initializer_list<std::pair<int, int>> slots) {
        std::string xml =
            std::string("<Constraint") + kind + "NotAvailableTimes>" + fetWeight(weight) + who;
        for (const auto& [d, h] : slots) {
            xml += fetSlot("Not_Available_Time", d, h);
        }
        return xml + "</Constraint" + kind + "NotAvailableTimes>";
    };
    school.timeConstraints =
        notAvailable("Teacher", "<Teacher>张三</Teacher>", "100", {{1, 1}, {1, 2}}) +
        notAvailable("Teacher", "<Teacher>李四</Teacher>", "50", {{2, 3}, {2, 4}}) +
        notAvailable("Teacher", "<Teacher>李四</Teacher>", "100", {{2, 4}}) +
        notAvailable("StudentsSet", "<Students>初一</Students>", "100", {{4, 8}}) +
        notAvailable("StudentsSet", "<Students>初一1班</Students>", "80", {{4, 7}});
    school.spaceConstraints = notAvailable("Room", "<Room>R1</Room>", "100", {{3, 1}}) +
                              notAvailable("Room", "<Room>R2</Room>", "90", {{3, 2}});
    const Imported imported = import(school);
    // Full weight forbids; a lower weight becomes 尽量不排 for teachers and venues. Where 李四 has both
    // at 2.4, the full-weight 不排 is kept.
    EXPECT_EQ(imported.lines(prefix::teacherLimit, "张三"), Lines{"不排:1.1|不排:1.2|"});
    EXPECT_EQ(imported.lines(prefix::teacherLimit, "李四"), Lines{"尽量不排:2.3|不排:2.4|"});
    EXPECT_EQ(imported.lines(prefix::venueLimit, "R1"), Lines{"不排:3.1|"});
    EXPECT_EQ(imported.lines(prefix::venueLimit, "R2"), Lines{"尽量不排:3.2|"});
    // The year's limit reaches each of its classes.
    EXPECT_EQ(imported.lines(prefix::classLimit, "初一1班"), Lines{"不排:4.8|"});
    EXPECT_EQ(imported.lines(prefix::classLimit, "初一2班"), Lines{"不排:4.8|"});
    // A class limit has no "rather not" form.
    EXPECT_EQ(imported.result.notSupported,
              Lines{"ConstraintStudentsSetNotAvailableTimes（权重低于100%）: 1"});
    // Eight limits: two per teacher, one per room, one per class.
    EXPECT_EQ(imported.result.counts.limits, 8);
}

TEST(FetImport, AFullWeightStartingTimeIsAFixedLessonOfEachOfItsClasses) {
    FetSchoolText school;
    school.activities = fetActivity(1, "数学", {"张三"}, {"初一"}, 2) +
                        fetActivity(2, "语文", {"李四"}, {"初一1班"}) +
                        fetActivity(3, "体育", {"王五"}, {"初一2班"}) +
                        fetActivity(4, "体育", {"王五"}, {"初一2班"}, 1, false);
    // Builds a preferred-starting-time constraint for one activity at a day and an hour, locked or
    // not.
    const auto start = [](int id, const char* weight, int day, int hour, bool locked) {
        return "<ConstraintActivityPreferredStartingTime>" + fetWeight(weight) + "<Activity_Id>" +
               std::to_string(id) + "</Activity_Id><Preferred_Day>D" + std::to_string(day) +
               "</Preferred_Day><Preferred_Hour>H" + std::to_string(hour) +
               "</Preferred_Hour><Permanently_Locked>" + (locked ? "true" : "false") +
               "</Permanently_Locked></ConstraintActivityPreferredStartingTime>";
    };
    school.timeConstraints = start(1, "100", 2, 3, true) + start(2, "100", 1, 1, false) +
                             start(3, "80", 1, 1, true) + start(4, "100", 3, 3, true);
    const Imported imported = import(school);
    // A fixed lesson is written for each period of its duration, 2.3 and 2.4 for a double starting
    // at H3, whether or not the start is locked.
    EXPECT_EQ(imported.lines(prefix::classFixed, "初一1班"), Lines{"语文:1.1|数学:2.3|数学:2.4|"});
    EXPECT_EQ(imported.lines(prefix::classFixed, "初一2班"), Lines{"数学:2.3|数学:2.4|"});
    // Three fixed periods in 初一1班 and two in 初一2班.
    EXPECT_EQ(imported.result.counts.fixedLessons, 5);
    // Activity 4 is inactive and not imported, so its start fixes nothing; activity 3's start at
    // weight 80 is counted as not supported.
    EXPECT_EQ(imported.result.notSupported,
              (Lines{"未启用的活动（未导入）: 1",
                     "ConstraintActivityPreferredStartingTime（权重低于100%）: 1"}));
}

TEST(FetImport, TeacherMaximaBecomeTeacherFeatures) {
    FetSchoolText school;
    // A maximum constraint with an optional teacher; a null teacher gives the form for all
    // teachers.
    const auto maximum = [](const char* tag, const char* weight, const char* teacher,
                            const char* element, int value) {
        return std::string("<") + tag + ">" + fetWeight(weight) +
               (teacher ? std::string("<Teacher_Name>") + teacher + "</Teacher_Name>" : "") + "<" +
               element + ">" + std::to_string(value) + "</" + element + "></" + tag + ">";
    };
    school.timeConstraints =
        maximum("ConstraintTeacherMaxDaysPerWeek", "100", "张三", "Max_Days_Per_Week", 3) +
        maximum("ConstraintTeacherMaxDaysPerWeek", "100", "王五", "Max_Days_Per_Week", 5) +
        maximum("ConstraintTeachersMaxHoursDaily", "100", nullptr, "Maximum_Hours_Daily", 5) +
        maximum("ConstraintTeacherMaxHoursDaily", "100", "李四", "Maximum_Hours_Daily", 2) +
        maximum("ConstraintTeacherMaxHoursDaily", "95", "张三", "Maximum_Hours_Daily", 1);
    const Imported imported = import(school);
    std::vector<TeacherRecord> teachers;
    for (const std::string& line : imported.list(section::teacher)) {
        teachers.push_back(TeacherRecord::parse(line));
    }
    // Three teachers, read in the order the test expects: 张三, 李四, 王五.
    ASSERT_EQ(teachers.size(), 3u);
    EXPECT_EQ(teachers[0].text(TeacherRecord::WeekSpread), "3 天");
    // 张三's own 95-weight maximum is dropped, so the all-teachers maximum of 5 applies.
    EXPECT_EQ(teachers[0].dailyMaximum(), 5);
    // 李四's own maximum of 2 takes the place of the all-teachers 5.
    EXPECT_EQ(teachers[1].text(TeacherRecord::DailyMaximum), "2节");
    // At most five days of a five-day week is no limit at all.
    EXPECT_EQ(teachers[2].text(TeacherRecord::WeekSpread), "较均匀");
    EXPECT_EQ(teachers[2].dailyMaximum(), 5);
    // Only the 95-weight daily maximum is reported.
    EXPECT_EQ(imported.result.notSupported,
              Lines{"ConstraintTeacherMaxHoursDaily（权重低于100%）: 1"});
}

TEST(FetImport, RoomsOfActivitiesAndSubjectsAreTheLinesVenues) {
    FetSchoolText school;
    school.rooms = "<Room><Name>R1</Name></Room><Room><Name>R2</Name></Room>"
                   "<Room><Name>R3</Name><Virtual>true</Virtual></Room>";
    school.activities = fetActivity(1, "数学", {"张三"}, {"初一1班"}) +
                        fetActivity(2, "数学", {"张三"}, {"初一1班"}) +
                        fetActivity(3, "语文", {"李四"}, {"初一"}) +
                        fetActivity(4, "体育", {"王五"}, {"初一2班"});
    school.spaceConstraints =
        "<ConstraintActivityPreferredRoom>" + fetWeight("100") +
        "<Activity_Id>1</Activity_Id><Room>R1</Room></ConstraintActivityPreferredRoom>"
        "<ConstraintActivityPreferredRooms>" +
        fetWeight("100") +
        "<Activity_Id>3</Activity_Id><Preferred_Room>R2</Preferred_Room>"
        "</ConstraintActivityPreferredRooms>"
        "<ConstraintSubjectPreferredRoom>" +
        fetWeight("100") +
        "<Subject>体育</Subject><Room>R3</Room></ConstraintSubjectPreferredRoom>"
        "<ConstraintActivityPreferredRooms>" +
        fetWeight("100") +
        "<Activity_Id>4</Activity_Id><Preferred_Room>R1</Preferred_Room>"
        "<Preferred_Room>R2</Preferred_Room></ConstraintActivityPreferredRooms>";
    const Imported imported = import(school);
    // The line of both 数学 activities takes R1 from activity 1.
    EXPECT_EQ(imported.plan("初一1班", "数学").venue(), "R1");
    EXPECT_EQ(imported.plan("初一1班", "语文").venue(), "R2");
    EXPECT_EQ(imported.plan("初一2班", "语文").venue(), "R2");
    // Activity 4's choice of two rooms is not taken; the subject's room R3 is.
    EXPECT_EQ(imported.plan("初一2班", "体育").venue(), "R3");
    // The merged lesson of two classes is one activity in R2.
    EXPECT_EQ(imported.list(section::venue),
              (Lines{"R1|正常|1个班|", "R2|正常|2个班|", "R3|正常|1个班|"}));
    // The virtual R3 is imported as a plain venue, and each such reduction is reported with its
    // count.
    EXPECT_EQ(imported.result.notSupported,
              (Lines{"虚拟教室（按普通场地导入）: 1",
                     "ConstraintActivityPreferredRooms（从多个教室中任选）: 1",
                     "合班课所用的教室（容量按合班班级数，同一时间可有几个班）: 1"}));
}

TEST(FetImport, WhatTheDocumentCannotExpressIsCountedPerKind) {
    FetSchoolText school;
    school.activities = fetActivity(1, "数学", {"张三"}, {"初一1班"}) +
                        fetActivity(2, "数学", {"张三"}, {"初一1班"}, 1, false) +
                        fetActivity(3, "语文", {"李四"}, {});
    const std::string gaps = "<ConstraintTeacherMaxGapsPerWeek>" + fetWeight("100") +
                             "<Teacher_Name>张三</Teacher_Name><Max_Gaps>2</Max_Gaps>"
                             "</ConstraintTeacherMaxGapsPerWeek>";
    // The kind is reported whatever its weight; the two copies count together.
    const std::string minDays =
        "<ConstraintMinDaysBetweenActivities>" + fetWeight("95") +
        "<Number_of_Activities>2</Number_of_Activities><Activity_Id>1</Activity_Id>"
        "<Activity_Id>2</Activity_Id><MinDays>1</MinDays></ConstraintMinDaysBetweenActivities>";
    // An inactive constraint is not read further: its unknown teacher refuses nothing.
    const std::string inactive = "<ConstraintTeacherNotAvailableTimes>" + fetWeight("100") +
                                 "<Teacher>赵六</Teacher><Active>false</Active>"
                                 "</ConstraintTeacherNotAvailableTimes>";
    school.timeConstraints = minDays + gaps + inactive + minDays;
    school.spaceConstraints =
        "<ConstraintBasicCompulsorySpace>" + fetWeight("100") + "</ConstraintBasicCompulsorySpace>";
    const Imported imported = import(school);
    // ConstraintBasicCompulsorySpace is not listed, and only activity 1 is imported.
    EXPECT_EQ(imported.result.notSupported,
              (Lines{"未启用的活动（未导入）: 1", "没有学生的活动（未导入）: 1",
                     "ConstraintMinDaysBetweenActivities: 2", "ConstraintTeacherMaxGapsPerWeek: 1",
                     "未启用的约束（未导入）: 1"}));
    EXPECT_EQ(imported.result.counts.activities, 1);
}

TEST(FetImport, NamesTheDocumentRefusesAreChangedVisiblyAndKeptApart) {
    FetSchoolText school;
    // The third teacher's name has an ideographic space, not an ASCII one.
    school.teachers = "<Teacher><Name>Mr Smith</Name></Teacher><Teacher><Name>A|B</Name></Teacher>"
                      "<Teacher><Name>Mr　Smith</Name></Teacher>"
                      "<Teacher><Name>course_begin</Name></Teacher>"
                      "<Teacher><Name>张三</Name></Teacher>";
    school.subjects = "<Subject><Name>a,b:c@d&amp;e</Name></Subject>"
                      "<Subject><Name> 语文 </Name></Subject><Subject><Name></Name></Subject>";
    school.rooms = "<Room><Name>Lab\\1</Name></Room><Room><Name>x/y</Name></Room>";
    school.students = "<Year><Name>初一\n3班</Name></Year>";
    school.activities = fetActivity(1, "a,b:c@d&amp;e", {"A|B", "Mr　Smith"}, {"初一\n3班"});
    school.spaceConstraints =
        "<ConstraintActivityPreferredRoom>" + fetWeight("100") +
        "<Activity_Id>1</Activity_Id><Room>x/y</Room></ConstraintActivityPreferredRoom>";
    const Imported imported = import(school);
    EXPECT_EQ(imported.result.renamed, (std::vector<std::pair<std::string, std::string>>{
                                           {"a,b:c@d&e", "a，b：c＠d＆e"},
                                           {" 语文 ", "语文"},
                                           {"", "未命名"},
                                           {"Mr Smith", "Mr　Smith"},
                                           {"A|B", "A｜B"},
                                           {"Mr　Smith", "Mr　Smith（2）"},
                                           {"course_begin", "course＿begin"},
                                           {"Lab\\1", "Lab＼1"},
                                           {"x/y", "x／y"},
                                           {"初一\n3班", "初一　3班"},
                                       }));
    const PlanRecord line = imported.plan("初一　3班", "a，b：c＠d＆e");
    EXPECT_EQ(line.teacher(), "A｜B");
    // The activity follows the renames: its teachers and room carry the new names.
    EXPECT_EQ(line.text(PlanRecord::TeacherGroup), "Mr　Smith（2）&");
    EXPECT_EQ(line.venue(), "x／y");
    for (std::string_view list :
         {section::course, section::teacher, section::venue, section::className}) {
        for (const std::string& name : imported.names(list)) {
            EXPECT_EQ(nameRefusal(name), std::nullopt) << name;
        }
    }
}

TEST(FetImport, DamagedOrForeignFilesAreRefusedWithTheReason) {
    // Builds a valid one-activity school, applies the change to it and returns the XML.
    const auto with = [](auto change) {
        FetSchoolText school;
        school.activities = fetActivity(1, "数学", {"张三"}, {"初一1班"});
        change(school);
        return school.text();
    };
    const std::string valid = with([](FetSchoolText&) {});
    // Swaps the first occurrence of from, which the valid text must contain.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = valid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each case pairs a file text with a fragment its error must contain.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "不是FET文件：不是有效的XML"},
        {"school,days,hours\n", "不是FET文件：不是有效的XML"},
        {valid.substr(0, valid.size() / 2), "不是FET文件：不是有效的XML（第 "},
        {"<?xml version=\"1.0\"?><timetable/>", "不是FET文件：根元素是 <timetable>"},
        {with([](FetSchoolText& s) { s.days = 0; }), "没有设置每周的天数"},
        {with([](FetSchoolText& s) { s.hours = 0; }), "没有设置每天的节数"},
        {with([](FetSchoolText& s) { s.days = 8; }), "每周有 8 天，本软件每周最多 7 天"},
        {with([](FetSchoolText& s) { s.hours = 15; }), "每天有 15 节课"},
        {with([](FetSchoolText& s) { s.students.clear(); }), "没有学生"},
        {with([](FetSchoolText& s) { s.activities += fetActivity(2, "数学", {"赵六"}, {}); }),
         "活动 Id 2 的教师“赵六”没有定义"},
        {with([](FetSchoolText& s) { s.activities += fetActivity(2, "化学", {}, {"初一"}); }),
         "活动 Id 2 的科目“化学”没有定义"},
        {with([](FetSchoolText& s) { s.activities += fetActivity(2, "数学", {}, {"初二"}); }),
         "活动 Id 2 的学生“初二”没有定义"},
        {with([](FetSchoolText& s) { s.activities += fetActivity(1, "数学", {}, {"初一"}); }),
         "有两个活动的 Id 都是 1"},
        {replaced("<Subject>数学</Subject><Students>", "<Students>"), "活动 Id 1 没有科目"},
        {replaced("<Duration>1</Duration>", "<Duration>two</Duration>"), "的节数“two”不是整数"},
        {replaced("<Duration>1</Duration>", "<Duration>0</Duration>"), "的节数 0 不合理"},
        {replaced("<Id>1</Id>", "<Id></Id>"), "活动的 Id“”不是整数"},
        {with([](FetSchoolText& s) {
             s.timeConstraints = "<ConstraintActivityPreferredStartingTime>" + fetWeight("100") +
                                 "<Activity_Id>99</Activity_Id>"
                                 "</ConstraintActivityPreferredStartingTime>";
         }),
         "活动 Id 99 不存在"},
        {with([](FetSchoolText& s) {
             s.timeConstraints = "<ConstraintTeacherNotAvailableTimes>" + fetWeight("100") +
                                 "<Teacher>张三</Teacher>" + fetSlot("Not_Available_Time", 9, 1) +
                                 "</ConstraintTeacherNotAvailableTimes>";
         }),
         "中的星期“D9”没有定义"},
        {with([](FetSchoolText& s) {
             s.timeConstraints = "<ConstraintTeacherNotAvailableTimes>" + fetWeight("heavy") +
                                 "<Teacher>张三</Teacher></ConstraintTeacherNotAvailableTimes>";
         }),
         "的权重“heavy”不是数字"},
        {replaced("<Name>张三</Name>", "<Name>\xE5\xBC</Name>"), "不是UTF-8编码"},
        {replaced("<Name>H2</Name>", "<Name>H1</Name>"), "节次名称“H1”重复"},
        {replaced("<Days_List>", "<Mode>Mornings-Afternoons</Mode><Days_List>"),
         "不支持的FET文件模式：Mornings-Afternoons"},
    };
    // A refused import has no content; only the fragment is compared, not the whole message.
    for (const auto& c : cases) {
        const FetImport result = importFet(c.text);
        EXPECT_FALSE(result.content) << c.reason;
        EXPECT_NE(result.error.find(c.reason), std::string::npos)
            << "expected: " << c.reason << "\n got: " << result.error;
    }
    // With eight hours, morning 1 would leave seven afternoon periods, over six, and 0 and 9 fall
    // outside 1 to 8.
    for (const int morning : {0, 1, 9}) {
        const FetImport result = importFet(valid, {morning});
        EXPECT_FALSE(result.content);
        EXPECT_EQ(result.error, "上午节数 " + std::to_string(morning) +
                                    " 不合适：每天有 8 节课，上午应为 1–8 节，下午 0–6 节");
    }
}

TEST(FetImport, ReadsAFileFromDiskWithAByteOrderMark) {
    FetSchoolText school;
    school.activities = fetActivity(1, "数学", {"张三"}, {"初一1班"});
    const std::filesystem::path path =
        common::testing::uniqueTempFolder("tw_fet_import") / "school.fet";
    // The file starts with the UTF-8 byte order mark and must still import.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" << school.text();
    const FetImport result = importFetFile(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(result.content) << result.error;
    EXPECT_EQ(result.counts.planLines, 1);

    // Once the file is removed, reading the same path fails with a message starting with 无法读取文件.
    const FetImport missing = importFetFile(path);
    EXPECT_FALSE(missing.content);
    EXPECT_EQ(missing.error.rfind("无法读取文件 ", 0), 0u) << missing.error;
}

} // namespace
