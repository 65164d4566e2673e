/*
 * Builds the demo condition document from the fixed tables below: the week layout, the courses,
 * twelve classes, one teacher record per assignment, two venues, three teaching groups, a plan
 * section per class, and the limit and fixed-lesson sections. Each section is assembled as typed
 * records, turned into lines by section() and stored with replaceSection, except the teaching
 * groups, which are appended line by line with addLineToListSection. The assignments table feeds
 * the teacher records, the teaching group members and, through teacherOf, every plan line's
 * teacher, so those three stay in step. The day-part constants both write the week record and
 * place every limit and fixed lesson, so changing the week moves those positions with it.
 */
#include "tools/demo_school/demo_school.h"

#include "tabwright/document/sections/class_record.h"
#include "tabwright/document/sections/course_record.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/sections/position_items.h"
#include "tabwright/document/sections/settings_record.h"
#include "tabwright/document/sections/teacher_record.h"
#include "tabwright/document/sections/teaching_group_record.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/document/sections/venue_record.h"
#include "tabwright/document/sections/week_record.h"

#include "common/position.h"

#include <map>
#include <string>
#include <vector>

namespace tabwright::tools {

using namespace tabwright::document;

namespace {

// Five days; one early self-study, four morning, three afternoon and two evening periods:
// period 1 early, 2-5 morning, 6-8 afternoon, 9-10 evening.
constexpr int kDays = 5;
// These counts go to WeekRecord::make and also into morningPeriod, afternoonPeriod and the Friday
// evening loop, so a change here shifts every position written further down.
constexpr int kEarly = 1;
constexpr int kMorning = 4;
constexpr int kAfternoon = 3;
constexpr int kEvening = 2;

// One course record: distribution and timing are stored as given, while main and science become
// values::yes or values::no.
struct Course {
    const char* name;
    const char* distribution;
    const char* timing;
    bool main;
    bool science;
};

// The grade plans, the assignments and the venue choices in buildDemoSchool refer to these courses
// by exactly the same strings.
const Course kCourses[] = {
    {"语文", "自动", "尽量早些", true, false}, {"数学", "自动", "尽量早些", true, true},
    {"英语", "自动", "尽量早些", true, false}, {"物理", "自动", "自动", false, true},
    {"化学", "自动", "自动", false, true},     {"道德与法治", "自动", "自动", false, false},
    {"历史", "自动", "自动", false, false},    {"地理", "自动", "自动", false, true},
    {"生物", "自动", "自动", false, true},     {"体育", "下午多", "尽量晚些", false, false},
    {"音乐", "下午多", "自动", false, false},  {"美术", "下午多", "自动", false, false},
    {"信息技术", "自动", "自动", false, true}, {"班会", "自动", "尽量晚些", false, false},
};

// weekly is the regular count for the week; early and evening are written as separate plan fields
// only when positive, so {"语文", 6, 2, 1} gives "6节" weekly, "2节" early and "1节" evening.
struct Lesson {
    const char* course;
    int weekly;
    int early;
    int evening;
};

// Weekly hours per grade, as a junior secondary school plans them.
const std::vector<Lesson> kGradeLessons[3] = {
    {{"语文", 6, 2, 1},
     {"数学", 5, 0, 2},
     {"英语", 5, 2, 1},
     {"道德与法治", 2, 0, 0},
     {"历史", 2, 0, 0},
     {"地理", 2, 0, 0},
     {"生物", 2, 0, 0},
     {"体育", 3, 0, 0},
     {"音乐", 1, 0, 0},
     {"美术", 1, 0, 0},
     {"信息技术", 1, 0, 0},
     {"班会", 1, 0, 0}},
    {{"语文", 5, 2, 1},
     {"数学", 5, 0, 2},
     {"英语", 5, 2, 1},
     {"物理", 3, 0, 1},
     {"道德与法治", 2, 0, 0},
     {"历史", 2, 0, 0},
     {"地理", 2, 0, 0},
     {"生物", 2, 0, 0},
     {"体育", 3, 0, 0},
     {"音乐", 1, 0, 0},
     {"美术", 1, 0, 0},
     {"班会", 1, 0, 0}},
    {{"语文", 6, 2, 1},
     {"数学", 6, 0, 2},
     {"英语", 5, 2, 1},
     {"物理", 3, 0, 1},
     {"化学", 3, 0, 1},
     {"道德与法治", 2, 0, 0},
     {"历史", 2, 0, 0},
     {"体育", 3, 0, 0},
     {"班会", 1, 0, 0}},
};

// Indexed by grade 0 to 2, the same index kGradeLessons and the Assignment pairs use.
const char* const kGradeNames[3] = {"初一", "初二", "初三"};
constexpr int kClassesPerGrade = 4;

// className(1, 3) is the second grade name followed by "(3)班"; this string keys the class record,
// the class's plan section and its limit and fixed sections, all of which are built through this
// function.
std::string className(int grade, int number) {
    return std::string(kGradeNames[grade]) + "(" + std::to_string(number) + ")班";
}

// Who teaches what: a teacher teaches one course to the listed classes (grade, class number).
struct Assignment {
    const char* teacher;
    const char* course;
    std::vector<std::pair<int, int>> classes;
};

// Pairs grade g with each listed class number: grade(0, {1, 2}) gives (0, 1) and (0, 2).
std::vector<std::pair<int, int>> grade(int g, std::initializer_list<int> numbers) {
    std::vector<std::pair<int, int>> classes;
    for (int n : numbers) {
        classes.emplace_back(g, n);
    }
    return classes;
}

// Every class of each listed grade: grades({0, 1}) gives eight pairs, numbers 1 to
// kClassesPerGrade in each grade.
std::vector<std::pair<int, int>> grades(std::initializer_list<int> gs) {
    std::vector<std::pair<int, int>> classes;
    for (int g : gs) {
        for (int n = 1; n <= kClassesPerGrade; ++n) {
            classes.emplace_back(g, n);
        }
    }
    return classes;
}

// Built once, on the first call, as a function-local static and returned by reference, so the
// teacher loop, the teaching group loop and teacherOf all read the same list in the same order.
const std::vector<Assignment>& assignments() {
    static const std::vector<Assignment> list{
        {"王丽娟", "语文", grade(0, {1, 2})},
        {"陈静", "语文", grade(0, {3, 4})},
        {"刘海峰", "语文", grade(1, {1, 2})},
        {"赵雪梅", "语文", grade(1, {3, 4})},
        {"孙志强", "语文", grade(2, {1, 2})},
        {"周慧敏", "语文", grade(2, {3, 4})},
        {"李建国", "数学", grade(0, {1, 2})},
        {"吴晓东", "数学", grade(0, {3, 4})},
        {"郑国平", "数学", grade(1, {1, 2})},
        {"黄玉兰", "数学", grade(1, {3, 4})},
        {"何俊", "数学", grade(2, {1, 2})},
        {"马丽", "数学", grade(2, {3, 4})},
        {"张敏", "英语", grade(0, {1, 2})},
        {"林小芳", "英语", grade(0, {3, 4})},
        {"高洁", "英语", grade(1, {1, 2})},
        {"罗文", "英语", grade(1, {3, 4})},
        {"梁晓燕", "英语", grade(2, {1, 2})},
        {"宋佳", "英语", grade(2, {3, 4})},
        {"韩磊", "物理", grade(1, {1, 2, 3, 4})},
        {"唐明", "物理", grade(2, {1, 2, 3, 4})},
        {"冯丽华", "化学", grade(2, {1, 2, 3, 4})},
        {"许红", "道德与法治", grades({0, 1})},
        {"邓伟", "道德与法治", grade(2, {1, 2, 3, 4})},
        {"曹雅琴", "历史", grades({0, 1})},
        {"彭涛", "历史", grade(2, {1, 2, 3, 4})},
        {"曾凡", "地理", grades({0, 1})},
        {"萧燕", "生物", grades({0, 1})},
        {"田刚", "体育", grade(0, {1, 2, 3, 4})},
        {"董军", "体育", grade(1, {1, 2, 3, 4})},
        {"袁飞", "体育", grade(2, {1, 2, 3, 4})},
        {"潘悦", "音乐", grades({0, 1})},
        {"蒋艺", "美术", grades({0, 1})},
        {"余晨", "信息技术", grade(0, {1, 2, 3, 4})},
    };
    return list;
}

// Linear search in list order: the first assignment with this course that lists (g, number) wins,
// and a later one for the same class and course would never be reached.
std::string teacherOf(const std::string& course, int g, int number) {
    for (const Assignment& a : assignments()) {
        if (course == a.course) {
            for (const auto& [ag, an] : a.classes) {
                if (ag == g && an == number) {
                    return a.teacher;
                }
            }
        }
    }
    return {}; // the class meeting is held by the class teacher, who needs no plan entry
}

// One formatted line per record, in the order given, which becomes the section's line order.
std::vector<std::string> section(const std::vector<FieldRecord>& records) {
    std::vector<std::string> lines;
    for (const FieldRecord& r : records) {
        lines.push_back(r.format());
    }
    return lines;
}

// periodsText(3) gives "3节", the form the week counts in every plan and teacher field take.
std::string periodsText(int n) { return std::to_string(n) + "节"; }

// Period numbers of the day parts.
int morningPeriod(int k) { return kEarly + k; }
// afternoonPeriod(3) = 1 + 4 + 3 = 8, the last afternoon period; morningPeriod(1) = 1 + 1 = 2, the
// first period after the early one.
int afternoonPeriod(int k) { return kEarly + kMorning + k; }

} // namespace

// Starts from an empty document on every call, so the result depends only on the tables above; the
// test comparing against the committed example file relies on that.
ConditionDocument buildDemoSchool() {
    ConditionDocument doc;
    doc.replaceSection(singletonSection(section::week),
                       {WeekRecord::make(kDays, kEarly, kMorning, kAfternoon, kEvening).format()});

    std::vector<FieldRecord> courses;
    for (const Course& c : kCourses) {
        CourseRecord record = CourseRecord::newRow(c.name);
        record.set(CourseRecord::WeeklyDistribution, c.distribution);
        record.set(CourseRecord::TimeArrangement, c.timing);
        record.set(CourseRecord::MainSubject, std::string(c.main ? values::yes : values::no));
        record.set(CourseRecord::Science, std::string(c.science ? values::yes : values::no));
        courses.push_back(record);
    }
    doc.replaceSection(singletonSection(section::course), section(courses));

    std::vector<FieldRecord> classes;
    for (int g = 0; g < 3; ++g) {
        for (int n = 1; n <= kClassesPerGrade; ++n) {
            ClassRecord record = ClassRecord::newRow(className(g, n));
            // g + 7 gives grade texts 7 to 9 for grade indexes 0 to 2.
            record.set(ClassRecord::Grade, std::to_string(g + 7) + " 年级");
            classes.push_back(record);
        }
    }
    doc.replaceSection(singletonSection(section::className), section(classes));

    std::vector<FieldRecord> teachers;
    for (const Assignment& a : assignments()) {
        TeacherRecord record = TeacherRecord::newRow(a.teacher);
        // Only the Chinese and maths teachers get a daily maximum of "3节"; the others keep
        // whatever newRow put in that field.
        if (std::string(a.course) == "语文" || std::string(a.course) == "数学") {
            record.set(TeacherRecord::DailyMaximum, "3节");
        }
        teachers.push_back(record);
    }
    doc.replaceSection(singletonSection(section::teacher), section(teachers));

    // The sports ground holds three classes at a time, the computer room one.
    VenueRecord ground = VenueRecord::newRow("操场");
    // Capacity is counted in classes: the ground takes "3个班", the computer room "1个班".
    ground.set(VenueRecord::Capacity, "3个班");
    VenueRecord computerRoom = VenueRecord::newRow("机房");
    computerRoom.set(VenueRecord::Capacity, "1个班");
    doc.replaceSection(singletonSection(section::venue), section({ground, computerRoom}));

    // Teachers per course in assignment order; each of the three courses below has six teachers.
    std::map<std::string, std::vector<std::string>> byCourse;
    for (const Assignment& a : assignments()) {
        byCourse[a.course].push_back(a.teacher);
    }
    // Each iteration appends one line to the teaching group section, so the three groups appear in
    // this order.
    for (const char* course : {"语文", "数学", "英语"}) {
        doc.addLineToListSection(
            singletonSection(section::teachingGroup),
            TeachingGroupRecord::make(std::string(course) + "组", byCourse[course]).format());
    }

    for (int g = 0; g < 3; ++g) {
        for (int n = 1; n <= kClassesPerGrade; ++n) {
            std::vector<FieldRecord> plan;
            for (const Lesson& lesson : kGradeLessons[g]) {
                const std::string course = lesson.course;
                PlanRecord record = PlanRecord::newRow(course);
                // teacherOf returns an empty string when no assignment covers the class and
                // course, as for the class meeting, and that empty text is what the plan line
                // stores.
                record.set(PlanRecord::Teacher, teacherOf(course, g, n));
                // Only the regular weekly count is always set; early and evening counts follow
                // below.
                record.set(PlanRecord::Weekly, periodsText(lesson.weekly));
                // The else-if chain gives a course at most one of a venue or double-lesson
                // settings, and the double lesson applies only to physics at grade index 1.
                if (course == "体育") {
                    record.set(PlanRecord::Venue, "操场");
                } else if (course == "信息技术") {
                    record.set(PlanRecord::Venue, "机房");
                } else if (course == "物理" && g == 1) {
                    // Second-year physics has one double lesson a week for experiments.
                    record.set(PlanRecord::DoubleCount, "1次连课");
                    record.set(PlanRecord::DoubleLength, "2节连上");
                }
                // A zero count leaves the field unset rather than writing "0节".
                if (lesson.early > 0) {
                    record.set(PlanRecord::EarlyWeekly, periodsText(lesson.early));
                }
                if (lesson.evening > 0) {
                    record.set(PlanRecord::EveningWeekly, periodsText(lesson.evening));
                }
                plan.push_back(record);
            }
            // One plan section per class, keyed by its name, with lines in kGradeLessons order.
            doc.replaceSection(entitySection(prefix::classPlan, className(g, n)), section(plan));
        }
    }

    // Sports never in the first morning period; the class meeting is held on Friday's last
    // afternoon period in every class.
    std::vector<PositionItem> sports;
    // Days 1 to 5, each at morningPeriod(1) = period 2.
    for (int day = 1; day <= kDays; ++day) {
        sports.push_back({"不排", common::positionText(day, morningPeriod(1))});
    }
    doc.replaceSection(entitySection(prefix::courseLimit, "体育"), formatPositionItems(sports));
    for (int g = 0; g < 3; ++g) {
        for (int n = 1; n <= kClassesPerGrade; ++n) {
            // Every class gets the same fixed lesson at day 5, afternoonPeriod(3) = period 8.
            doc.replaceSection(
                entitySection(prefix::classFixed, className(g, n)),
                formatPositionItems({{"班会", common::positionText(5, afternoonPeriod(3))}}));
        }
    }
    // The English group meets on Wednesday afternoons; a head of year keeps Monday's first two
    // morning periods free and would rather not teach in Friday's last period; the third year
    // has no evening study on Friday.
    std::vector<PositionItem> meeting;
    // Day 3, periods 6, 7 and 8, one "不排" item each.
    for (int k = 1; k <= kAfternoon; ++k) {
        meeting.push_back({"不排", common::positionText(3, afternoonPeriod(k))});
    }
    doc.replaceSection(entitySection(prefix::teachingGroupLimit, "英语组"),
                       formatPositionItems(meeting));
    // Day 1 periods 2 and 3 are hard limits, and day 5 period 8 is the soft "尽量不排" one.
    doc.replaceSection(
        entitySection(prefix::teacherLimit, "李建国"),
        formatPositionItems({{"不排", common::positionText(1, morningPeriod(1))},
                             {"不排", common::positionText(1, morningPeriod(2))},
                             {"尽量不排", common::positionText(5, afternoonPeriod(3))}}));
    // Only the classes of grade index 2; the periods are 1 + 4 + 3 + k, that is 9 and 10 on day 5.
    for (int n = 1; n <= kClassesPerGrade; ++n) {
        std::vector<PositionItem> friday;
        for (int k = 1; k <= kEvening; ++k) {
            friday.push_back({"不排", common::positionText(5, kEarly + kMorning + kAfternoon + k)});
        }
        doc.replaceSection(entitySection(prefix::classLimit, className(2, n)),
                           formatPositionItems(friday));
    }

    // The settings section holds a single line, the defaults record.
    doc.replaceSection(singletonSection(section::settings), {SettingsRecord::defaults().format()});
    return doc;
}

} // namespace tabwright::tools
