/*
 * Builds a complete timetable condition document for a synthetic school of one level from a
 * SchoolSpec. Generator::run performs fixed steps: it fits each grade's weekly hours to the week,
 * creates classes, pairs classes for merged lessons, splits each course's classes among teachers,
 * names them, places sports and computing lessons in venues and spreads early and evening
 * self-study. It then writes every section. Each step reads the PlanLine state that earlier steps
 * left in m_classes, so the order matters. Merged pairs must exist before teachers are assigned,
 * and teachers before self-study. All random choices are drawn from one RandomSource seeded with
 * the spec's seed, in a fixed order of calls.
 */
#include "tools/schoolgen/school_generator.h"

#include "tabwright/document/sections/class_record.h"
#include "tabwright/document/sections/course_record.h"
#include "tabwright/document/sections/linked_group_records.h"
#include "tabwright/document/sections/plan_record.h"
#include "tabwright/document/sections/position_items.h"
#include "tabwright/document/sections/settings_record.h"
#include "tabwright/document/sections/teacher_record.h"
#include "tabwright/document/sections/teaching_group_record.h"
#include "tabwright/document/sections/values.h"
#include "tabwright/document/sections/venue_record.h"
#include "tabwright/document/sections/week_record.h"

#include "common/position.h"
#include "common/random_source.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::tools {

using namespace tabwright::document;
using Level = SchoolSpec::Level;

namespace {

// ---- What a school of each level teaches ------------------------------------------------------

const char* const kChinese = "语文";
const char* const kMaths = "数学";
const char* const kEnglish = "英语";
const char* const kSports = "体育";
const char* const kMusic = "音乐";
const char* const kComputing = "信息技术";
const char* const kClassMeeting = "班会";

// These names go both into plan lines and into the venue section, so one constant keeps the two
// spellings identical.
const char* const kGround = "操场";
const char* const kGym = "体育馆";
const char* const kComputerRoom = "机房";

// A teacher's weekly load band, used when partition cuts a course's classes into runs. kMinLoad
// also sets the smallest school-wide music total that chooseMergedPairs leaves after merging.
constexpr int kMinLoad = 10;
constexpr int kMaxLoad = 18;
// The cap on one course's weekly periods when fitGradesToWeek tops up a grade.
constexpr int kMostWeekly = 9;

// distribution and timing are written verbatim into course records. main also sets the cut floor
// in fitGradesToWeek and the load target in partition.
struct CourseInfo {
    const char* name;
    const char* distribution;
    const char* timing;
    bool main;
    bool science;
};

// One row of a grade's weekly table, before fitting to the week.
struct Lesson {
    const char* course;
    int weekly;
    bool doubleLesson = false; // one two-period block a week: experiments, composition
};

// Every course name in grades, topUp, earlyCourses and eveningCourses must match an entry of
// courses exactly, because isMain and SchoolClass::line find courses by string comparison.
struct LevelInfo {
    std::vector<CourseInfo> courses;         // in the order of the course section
    std::vector<std::vector<Lesson>> grades; // weekly hours, one table per grade
    std::vector<const char*> gradeNames;
    int firstGrade;          // the school-wide grade number of the level's first grade
    const char* elective;    // the course of the grade's linked elective group
    const char* groupSuffix; // the linked group's name after the grade name
    // Courses that get more periods when a longer week leaves the plans short, in that order.
    std::vector<const char*> topUp;
    std::vector<const char*> earlyCourses;   // morning reading
    std::vector<const char*> eveningCourses; // supervised evening study
};

// The tables read best as a grid. A "true" third value marks a line with one double lesson a
// week; weekly hours over five days get doubles from the scheduler's own rule anyway.
// clang-format off
const LevelInfo& primaryInfo() {
    // Built once on first call and returned by reference; Generator keeps only the reference.
    static const LevelInfo info{
        .courses = {
            {kChinese, "自动", "尽量早些", true, false}, {kMaths, "自动", "尽量早些", true, true},
            {kEnglish, "自动", "尽量早些", true, false}, {"科学", "自动", "自动", false, true},
            {"道德与法治", "自动", "自动", false, false}, {kSports, "自动", "自动", false, false},
            {kMusic, "下午多", "自动", false, false},    {"美术", "下午多", "自动", false, false},
            {kComputing, "自动", "自动", false, true},   {"劳动", "下午多", "自动", false, false},
            {"书法", "下午多", "自动", false, false},
            {"综合实践", "下午多", "自动", false, false},
            {kClassMeeting, "自动", "尽量晚些", false, false},
            {"社团活动", "自动", "自动", false, false}},
        .grades = {
            {{kChinese, 8}, {kMaths, 5}, {kEnglish, 2}, {"道德与法治", 2}, {"科学", 1},
             {kSports, 4}, {kMusic, 2}, {"美术", 2}, {"劳动", 1}, {"书法", 1}, {"综合实践", 1},
             {kClassMeeting, 1}, {"社团活动", 2}},
            {{kChinese, 8}, {kMaths, 5}, {kEnglish, 2}, {"道德与法治", 2}, {"科学", 1},
             {kSports, 4}, {kMusic, 2}, {"美术", 2}, {kComputing, 1}, {"劳动", 1}, {"书法", 1},
             {"综合实践", 1}, {kClassMeeting, 1}, {"社团活动", 2}},
            {{kChinese, 7}, {kMaths, 5}, {kEnglish, 3}, {"道德与法治", 2}, {"科学", 2},
             {kSports, 3}, {kMusic, 2}, {"美术", 2}, {kComputing, 1}, {"劳动", 1}, {"书法", 1},
             {"综合实践", 1}, {kClassMeeting, 1}, {"社团活动", 2}},
            {{kChinese, 7}, {kMaths, 5}, {kEnglish, 3}, {"道德与法治", 2}, {"科学", 2},
             {kSports, 3}, {kMusic, 2}, {"美术", 2}, {kComputing, 1}, {"劳动", 1}, {"书法", 1},
             {"综合实践", 1}, {kClassMeeting, 1}, {"社团活动", 2}},
            {{kChinese, 6, true}, {kMaths, 5}, {kEnglish, 3}, {"道德与法治", 3}, {"科学", 2},
             {kSports, 3}, {kMusic, 2}, {"美术", 2}, {kComputing, 1}, {"劳动", 1}, {"书法", 1},
             {"综合实践", 1}, {kClassMeeting, 1}, {"社团活动", 2}},
            {{kChinese, 6, true}, {kMaths, 5}, {kEnglish, 3}, {"道德与法治", 3}, {"科学", 2},
             {kSports, 3}, {kMusic, 2}, {"美术", 2}, {kComputing, 1}, {"劳动", 1}, {"书法", 1},
             {"综合实践", 1}, {kClassMeeting, 1}, {"社团活动", 2}}},
        .gradeNames = {"一年级", "二年级", "三年级", "四年级", "五年级", "六年级"},
        .firstGrade = 1,
        .elective = "社团活动",
        .groupSuffix = "社团",
        .topUp = {kChinese, kMaths, kEnglish, "科学"},
        .earlyCourses = {kChinese, kEnglish},
        .eveningCourses = {kMaths, kChinese, kEnglish}};
    return info;
}

const LevelInfo& juniorInfo() {
    static const LevelInfo info{
        .courses = {
            {kChinese, "自动", "尽量早些", true, false}, {kMaths, "自动", "尽量早些", true, true},
            {kEnglish, "自动", "尽量早些", true, false}, {"物理", "自动", "自动", false, true},
            {"化学", "自动", "自动", false, true},       {"生物", "自动", "自动", false, true},
            {"道德与法治", "自动", "自动", false, false}, {"历史", "自动", "自动", false, false},
            {"地理", "自动", "自动", false, true},       {kSports, "自动", "自动", false, false},
            {kMusic, "下午多", "自动", false, false},    {"美术", "下午多", "自动", false, false},
            {kComputing, "自动", "自动", false, true},
            {kClassMeeting, "自动", "尽量晚些", false, false},
            {"选修", "自动", "自动", false, false}},
        .grades = {
            {{kChinese, 5}, {kMaths, 5}, {kEnglish, 5}, {"道德与法治", 2}, {"历史", 2},
             {"地理", 2}, {"生物", 2}, {kSports, 3}, {kMusic, 1}, {"美术", 1}, {kComputing, 2},
             {kClassMeeting, 1}, {"选修", 2}},
            {{kChinese, 5}, {kMaths, 5}, {kEnglish, 5}, {"物理", 3, true}, {"道德与法治", 2},
             {"历史", 2}, {"地理", 2}, {"生物", 2}, {kSports, 3}, {kMusic, 1}, {"美术", 1},
             {kClassMeeting, 1}, {"选修", 1}},
            {{kChinese, 5, true}, {kMaths, 5}, {kEnglish, 5}, {"物理", 3, true}, {"化学", 3, true},
             {"道德与法治", 2}, {"历史", 2}, {kSports, 3}, {kMusic, 1}, {"美术", 1},
             {kComputing, 1}, {kClassMeeting, 1}, {"选修", 1}}},
        .gradeNames = {"初一", "初二", "初三"},
        .firstGrade = 7,
        .elective = "选修",
        .groupSuffix = "选修",
        .topUp = {kMaths, kChinese, kEnglish, "物理", "化学"},
        .earlyCourses = {kChinese, kEnglish},
        .eveningCourses = {kMaths, kChinese, kEnglish, "物理", "化学"}};
    return info;
}

const LevelInfo& seniorInfo() {
    static const LevelInfo info{
        .courses = {
            {kChinese, "自动", "尽量早些", true, false}, {kMaths, "自动", "尽量早些", true, true},
            {kEnglish, "自动", "尽量早些", true, false}, {"物理", "自动", "自动", false, true},
            {"化学", "自动", "自动", false, true},       {"生物", "自动", "自动", false, true},
            {"思想政治", "自动", "自动", false, false},  {"历史", "自动", "自动", false, false},
            {"地理", "自动", "自动", false, true},       {kSports, "自动", "自动", false, false},
            {kMusic, "下午多", "自动", false, false},    {"美术", "下午多", "自动", false, false},
            {kComputing, "自动", "自动", false, true},   {"通用技术", "自动", "自动", false, true},
            {kClassMeeting, "自动", "尽量晚些", false, false},
            {"选修", "自动", "自动", false, false}},
        .grades = {
            {{kChinese, 5}, {kMaths, 5}, {kEnglish, 5}, {"物理", 4, true}, {"化学", 3, true},
             {"生物", 3}, {"思想政治", 2}, {"历史", 2}, {"地理", 2}, {kSports, 3}, {kMusic, 1},
             {"美术", 1}, {kComputing, 1}, {"通用技术", 1}, {kClassMeeting, 1}, {"选修", 2}},
            {{kChinese, 5, true}, {kMaths, 6}, {kEnglish, 5}, {"物理", 4, true}, {"化学", 4, true},
             {"生物", 3, true}, {"思想政治", 2}, {"历史", 2}, {"地理", 2}, {kSports, 3},
             {kMusic, 1}, {"美术", 1}, {kComputing, 1}, {"通用技术", 1}, {kClassMeeting, 1},
             {"选修", 1}},
            {{kChinese, 5, true}, {kMaths, 6}, {kEnglish, 5}, {"物理", 4}, {"化学", 4},
             {"生物", 3}, {"思想政治", 2}, {"历史", 2}, {"地理", 2}, {kSports, 3}, {kMusic, 1},
             {"美术", 1}, {kComputing, 1}, {"通用技术", 1}, {kClassMeeting, 1}, {"选修", 1}}},
        .gradeNames = {"高一", "高二", "高三"},
        .firstGrade = 10,
        .elective = "选修",
        .groupSuffix = "选修",
        .topUp = {kMaths, kChinese, kEnglish, "物理", "化学", "生物"},
        .earlyCourses = {kChinese, kEnglish},
        .eveningCourses = {kMaths, kChinese, kEnglish, "物理", "化学", "生物"}};
    return info;
}
// clang-format on

const LevelInfo& levelInfo(Level level) {
    // Senior leaves the switch and takes the final return, as does any value outside the three
    // listed.
    switch (level) {
    case Level::Primary:
        return primaryInfo();
    case Level::Junior:
        return juniorInfo();
    case Level::Senior:
        break;
    }
    return seniorInfo();
}

// ---- Teacher names ----------------------------------------------------------------------------

// The most common surnames first: they are drawn more often, as they are in a staff room.
const char* const kSurnames[] = {
    "王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐", "孙", "马", "朱", "胡",
    "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯", "邓", "曹",
    "彭", "曾", "肖", "田", "董", "袁", "潘", "于", "蒋", "蔡", "余", "杜", "叶", "程", "苏",
    "魏", "吕", "丁", "任", "沈", "姚", "卢", "姜", "崔", "钟", "谭", "陆", "汪", "范", "金",
    "石", "廖", "贾", "夏", "韦", "付", "方", "白", "邹", "孟", "熊", "秦", "邱", "江", "尹",
    "薛", "闫", "段", "雷", "侯", "龙", "史", "陶", "黎", "贺", "顾", "毛", "郝", "龚", "邵",
    "万", "钱", "严", "覃", "武", "戴", "莫", "孔", "向", "汤"};
// Half of all surname draws come only from the first this many entries of kSurnames.
constexpr int kCommonSurnames = 20;

const char* const kGivenCharacters[] = {
    "伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "娟", "涛",
    "明", "超", "霞", "平", "刚", "英", "华", "玲", "红", "建", "斌", "辉", "鹏", "宇", "浩",
    "凯", "俊", "峰", "亮", "飞", "婷", "雪", "燕", "琳", "倩", "慧", "晶", "颖", "欣", "佳",
    "悦", "晨", "阳", "帆", "志", "国", "海", "春", "梅", "兰", "凤", "云", "秀", "萍", "莉",
    "丹", "宁", "欢", "晓", "东", "振", "立", "新", "成", "家", "荣", "德", "庆", "永", "健",
    "波", "彬", "骏", "瑶", "璐", "薇", "蕾", "婧", "琴", "思", "雨", "文", "玉", "桂", "秋"};

// Gives an array's element count as an int, the type RandomSource::below takes.
template <typename T, std::size_t N> int countOf(const T (&)[N]) { return static_cast<int>(N); }

// ---- The school being built -------------------------------------------------------------------

struct PlanLine {
    std::string course;
    int weekly = 0;
    bool doubleLesson = false;
    int teacher = -1;
    std::string venue;
    int mergedWith = -1; // the other class of a merged pair
    int early = 0;
    int evening = 0;
};

struct SchoolClass {
    std::string name;
    int grade = 0; // 0-based within the level
    std::vector<PlanLine> plan;

    // A linear search by course name. It returns nullptr when the class's grade table lacks the
    // course, e.g. primary grade one has no computing. Callers that dereference the result have
    // first checked that the grade teaches the course.
    PlanLine* line(std::string_view course) {
        for (PlanLine& l : plan) {
            if (l.course == course) {
                return &l;
            }
        }
        return nullptr;
    }
};

// course is the single course taught. name stays empty until nameTeachers runs.
struct Teacher {
    std::string name;
    std::string course;
};

// One piece of a teacher's work: a class, or a merged pair taught as one lesson.
struct Unit {
    std::vector<int> classes;
    int hours = 0;
    int grade = 0;
};

std::string periodsText(int n) { return std::to_string(n) + "节"; }

std::vector<std::string> formatted(const std::vector<FieldRecord>& records) {
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const FieldRecord& r : records) {
        lines.push_back(r.format());
    }
    return lines;
}

// Every spec or week check throws invalid_argument, which main reports with exit code 2.
void require(bool ok, const std::string& what) {
    if (!ok) {
        throw std::invalid_argument("schoolgen: " + what);
    }
}

class Generator {
public:
    // Checks are made before any work. m_regular counts only morning and afternoon cells; e.g. the
    // junior defaults give 5 * (4 + 3) = 35.
    explicit Generator(const SchoolSpec& params)
        : m_params(params), m_info(levelInfo(params.level)), m_random(params.seed) {
        const int maxGrades = static_cast<int>(m_info.grades.size());
        require(params.grades >= 1 && params.grades <= maxGrades,
                "grades must be 1-" + std::to_string(maxGrades) + " for this level");
        require(params.classesPerGrade >= 1 && params.classesPerGrade <= 30,
                "classes per grade must be 1-30");
        require(params.days >= 5 && params.days <= 7, "days must be 5-7");
        require(params.early >= 0 && params.early <= 4, "early periods must be 0-4");
        require(params.morning >= 3 && params.morning <= 8, "morning periods must be 3-8");
        require(params.afternoon >= 0 && params.afternoon <= 6, "afternoon periods must be 0-6");
        require(params.evening >= 0 && params.evening <= 6, "evening periods must be 0-6");
        m_regular = params.days * (params.morning + params.afternoon);
    }

    // The calls must keep this order; see the steps each one reads.
    ConditionDocument run() {
        fitGradesToWeek();
        buildClasses();
        chooseMergedPairs();
        assignTeachers();
        nameTeachers();
        placeInVenues();
        allocateSelfStudy(false);
        allocateSelfStudy(true);
        return write();
    }

private:
    // ---- Periods ------------------------------------------------------------------------------

    int morningPeriod(int k) const { return m_params.early + k; }
    int afternoonPeriod(int k) const { return m_params.early + m_params.morning + k; }
    int eveningPeriod(int k) const {
        return m_params.early + m_params.morning + m_params.afternoon + k;
    }

    // Students go home on the last evening of the week, so no class has evening study then.
    bool lastEveningFree() const { return m_params.evening > 0; }
    int earlyCells() const { return m_params.days * m_params.early; }
    // The last evening is excluded; junior defaults give (5 - 1) * 2 = 8 evening cells, against 5
    // * 1 = 5 early cells.
    int eveningCells() const { return (m_params.days - 1) * m_params.evening; }

    // ---- Plans --------------------------------------------------------------------------------

    bool isMain(std::string_view course) const {
        for (const CourseInfo& c : m_info.courses) {
            if (course == c.name) {
                return c.main;
            }
        }
        return false;
    }

    // Lines nobody but the class itself teaches: the class meeting (the class teacher holds it)
    // and the elective, whose teachers meet regrouped students rather than a class.
    bool hasTeacher(std::string_view course) const {
        // These lines keep teacher -1 and are left out of teacher assignment, load cutting and
        // teaching groups.
        return course != kClassMeeting && course != m_info.elective;
    }

    // The tables suit five days of seven or nine regular periods; another week gets main-subject
    // periods added or minor-subject periods taken away until the plan fills 90-95% of it.
    // Within the accepted ranges a week can be too long for a level (seven long days of junior
    // school): that is refused rather than planned thin.
    void fitGradesToWeek() {
        // low is 90% of the regular cells rounded up, and high leaves at least one cell (or 5%)
        // empty. For 35 cells, low = 32 and high = 34. The junior first grade's 33 periods already
        // fit.
        const int low = (m_regular * 9 + 9) / 10;
        const int high = m_regular - std::max(1, m_regular / 20);
        for (int g = 0; g < m_params.grades; ++g) {
            std::vector<Lesson> lessons = m_info.grades[static_cast<std::size_t>(g)];
            auto total = [&lessons] {
                int sum = 0;
                for (const Lesson& l : lessons) {
                    sum += l.weekly;
                }
                return sum;
            };
            // Nine periods a week is as far as one course goes.
            for (bool grew = true; grew && total() < low;) {
                grew = false;
                for (const char* course : m_info.topUp) {
                    for (Lesson& l : lessons) {
                        if (total() < low && std::string_view(l.course) == course &&
                            l.weekly < kMostWeekly) {
                            ++l.weekly;
                            grew = true;
                        }
                    }
                }
            }
            // Reached when every topUp course of the grade stands at kMostWeekly or is absent.
            require(total() >= low, "the week is too long for the grade's courses");
            // One period at a time is taken from the largest minor course that has a teacher and
            // at least 2 periods. A main course with at least 3 is cut only when no such minor
            // course remains. Ties go to the earlier table row because the comparison is strict.
            // For example, senior grade one loses its fourth physics period first.
            while (total() > high) {
                Lesson* largest = nullptr;
                for (const bool main : {false, true}) {
                    for (Lesson& l : lessons) {
                        const int floor = main ? 3 : 2;
                        if (isMain(l.course) == main && hasTeacher(l.course) && l.weekly >= floor &&
                            (!largest || l.weekly > largest->weekly)) {
                            largest = &l;
                        }
                    }
                    if (largest) {
                        break;
                    }
                }
                require(largest != nullptr, "the week is too short for the grade's courses");
                --largest->weekly;
            }
            // m_grades is indexed by the 0-based grade and used by every later step in place of
            // the level tables.
            m_grades.push_back(std::move(lessons));
        }
    }

    // For grade 0, number 2 gives the first grade name followed by "(2)班".
    std::string className(int grade, int number) const {
        return std::string(m_info.gradeNames[static_cast<std::size_t>(grade)]) + "(" +
               std::to_string(number) + ")班";
    }

    // Classes are stored grade by grade and numbered from 1, the layout classIndex relies on. A
    // double lesson is dropped where cutting left fewer than 2 weekly periods.
    void buildClasses() {
        for (int g = 0; g < m_params.grades; ++g) {
            for (int n = 1; n <= m_params.classesPerGrade; ++n) {
                SchoolClass c;
                c.name = className(g, n);
                c.grade = g;
                for (const Lesson& l : m_grades[static_cast<std::size_t>(g)]) {
                    PlanLine line;
                    line.course = l.course;
                    line.weekly = l.weekly;
                    line.doubleLesson = l.doubleLesson && l.weekly >= 2;
                    c.plan.push_back(line);
                }
                m_classes.push_back(std::move(c));
            }
        }
    }

    // With 4 classes per grade, grade 1 number 3 is index 1 * 4 + 3 - 1 = 6.
    int classIndex(int grade, int number) const {
        return grade * m_params.classesPerGrade + number - 1;
    }

    // Reads the fitted table, returning 0 when the grade does not teach the course.
    int gradeWeekly(int grade, std::string_view course) const {
        for (const Lesson& l : m_grades[static_cast<std::size_t>(grade)]) {
            if (course == l.course) {
                return l.weekly;
            }
        }
        return 0;
    }

    // Counts class-periods, as if no lessons were merged.
    int schoolTotal(std::string_view course) const {
        int total = 0;
        for (int g = 0; g < m_params.grades; ++g) {
            total += gradeWeekly(g, course) * m_params.classesPerGrade;
        }
        return total;
    }

    // The sports ground's capacity: as many classes as keep it at least 80% used.
    int groundCapacity() const {
        // Take the sports class-periods divided by 80% of the regular cells, rounded down. Three
        // junior grades of 4 classes with 3 sports periods give 360 / 280 = 1, so merged sports
        // would not fit; 8 classes per grade give 2.
        return std::clamp(schoolTotal(kSports) * 10 / (8 * m_regular), 1, 15);
    }

    // Two classes of a grade take sports together. A ground for one class cannot hold a merged
    // lesson, and keeping merged sports apart would leave it under-used, so small schools merge
    // music instead, as far as the music teacher's load allows.
    void chooseMergedPairs() {
        // A single class per grade has no partner to merge with.
        if (m_params.classesPerGrade < 2) {
            return;
        }
        const std::string_view course = groundCapacity() >= 2 ? kSports : kMusic;
        // Each merged pair saves its teacher one grade's weekly periods. The saving is counted so
        // music never drops below kMinLoad school-wide. With 3 junior grades of 4 classes and 1
        // period each (12 in all), the first two grades merge, leaving 10, and the third is
        // skipped.
        int musicLeft = schoolTotal(kMusic);
        for (int g = 0; g < m_params.grades; ++g) {
            const int weekly = gradeWeekly(g, course);
            if (weekly == 0 || (course == kMusic && musicLeft - weekly < kMinLoad)) {
                continue;
            }
            musicLeft -= weekly;
            // The pair is two adjacent classes of the grade, numbers first and first + 1. Both
            // lines point at each other.
            const int first = 1 + m_random.below(m_params.classesPerGrade - 1);
            const int a = classIndex(g, first);
            const int b = classIndex(g, first + 1);
            m_classes[static_cast<std::size_t>(a)].line(course)->mergedWith = b;
            m_classes[static_cast<std::size_t>(b)].line(course)->mergedWith = a;
        }
    }

    // ---- Teachers -----------------------------------------------------------------------------

    // The course's classes in school order, cut into consecutive runs of 10-18 periods, each run
    // one teacher. Main subjects aim at two classes of one grade, as a class teacher's load;
    // other subjects at 12-16 periods across grades. Only when no cut keeps every run in the
    // band (too few periods in all) may a run fall short.
    std::vector<std::vector<Unit>> partition(const std::vector<Unit>& units, bool main) {
        // Main courses aim at twice the first unit's hours within the band; e.g. 5 maths periods
        // give a target of 10, 8 primary Chinese periods give 16.
        const int target =
            main ? std::clamp(2 * units.front().hours, kMinLoad, kMaxLoad) : 12 + m_random.below(5);
        // The penalty is charged per grade spanned by a run, since units come in grade order. It
        // is large for main courses, so their runs stay within one grade.
        const long gradePenalty = main ? 60 : 2;
        const std::size_t n = units.size();
        constexpr long kNone = std::numeric_limits<long>::max();
        // The first pass demands every run reach kMinLoad. If no cut manages that, the second pass
        // allows runs of any size.
        for (const int low : {kMinLoad, 1}) {
            std::vector<long> best(n + 1, kNone);
            std::vector<std::size_t> from(n + 1, 0);
            best[0] = 0;
            for (std::size_t i = 1; i <= n; ++i) {
                int sum = 0;
                // best[i] is the cheapest cost of cutting the first i units. Each run ending at
                // unit i is tried by growing it backwards from j = i - 1. Four main units of 5
                // hours with target 10 give two runs of 10 at cost 0, since a single run of 20
                // exceeds kMaxLoad.
                for (std::size_t j = i; j-- > 0;) {
                    sum += units[j].hours;
                    // A unit above the band can only stand alone.
                    if (sum > kMaxLoad && j + 1 < i) {
                        break;
                    }
                    // continue rather than break, since taking more units can still lift the sum
                    // to the lower bound.
                    if (sum < low || best[j] == kNone) {
                        continue;
                    }
                    const long miss = sum - target;
                    const long cost = best[j] + miss * miss +
                                      gradePenalty * (units[i - 1].grade - units[j].grade);
                    if (cost < best[i]) {
                        best[i] = cost;
                        from[i] = j;
                    }
                }
            }
            if (best[n] == kNone) {
                continue;
            }
            std::vector<std::vector<Unit>> runs;
            // from[i] holds the start of the run ending at i. Walking back and inserting at the
            // front restores school order.
            for (std::size_t i = n; i > 0; i = from[i]) {
                runs.emplace(runs.begin(), units.begin() + static_cast<std::ptrdiff_t>(from[i]),
                             units.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return runs;
        }
        return {units}; // unreachable: single units are always allowed at the lower bound 1
    }

    // Teachers are appended course by course in course-table order, each run becoming one teacher
    // whose index is set on every class of its units.
    void assignTeachers() {
        for (const CourseInfo& course : m_info.courses) {
            if (!hasTeacher(course.name)) {
                continue;
            }
            std::vector<Unit> units;
            for (int c = 0; c < static_cast<int>(m_classes.size()); ++c) {
                const PlanLine* line = m_classes[static_cast<std::size_t>(c)].line(course.name);
                // The higher-indexed class of a merged pair is skipped, because it joined its
                // partner's unit already.
                if (!line || (line->mergedWith >= 0 && line->mergedWith < c)) {
                    continue;
                }
                Unit unit{{c}, line->weekly, m_classes[static_cast<std::size_t>(c)].grade};
                if (line->mergedWith >= 0) {
                    unit.classes.push_back(line->mergedWith);
                }
                units.push_back(std::move(unit));
            }
            // A course no fitted grade teaches gets no teacher.
            if (units.empty()) {
                continue;
            }
            for (const std::vector<Unit>& run : partition(units, course.main)) {
                const int t = static_cast<int>(m_teachers.size());
                m_teachers.push_back({{}, course.name});
                for (const Unit& unit : run) {
                    for (int c : unit.classes) {
                        m_classes[static_cast<std::size_t>(c)].line(course.name)->teacher = t;
                    }
                }
            }
        }
    }

    // Surname and one or two given characters. No name may contain another: teaching groups
    // find their members by the name occurring in the member list.
    void nameTeachers() {
        std::vector<std::string> names;
        const int surnames = countOf(kSurnames);
        const int given = countOf(kGivenCharacters);
        for (Teacher& teacher : m_teachers) {
            for (;;) {
                // Half of the draws take a surname only from the common ones. The given name is
                // one character when below(5) returns 0 or 1, otherwise two.
                const int s = m_random.below(2) == 0 ? m_random.below(kCommonSurnames)
                                                     : m_random.below(surnames);
                std::string name = kSurnames[s];
                const int length = m_random.below(5) < 2 ? 1 : 2;
                for (int k = 0; k < length; ++k) {
                    name += kGivenCharacters[m_random.below(given)];
                }
                // Containment is checked both ways, so a two-character name is refused if it
                // occurs inside an existing three-character name and vice versa. The draw repeats
                // until a name passes.
                const bool clash = std::any_of(names.begin(), names.end(), [&](const auto& other) {
                    return other.find(name) != std::string::npos ||
                           name.find(other) != std::string::npos;
                });
                if (!clash) {
                    names.push_back(name);
                    teacher.name = std::move(name);
                    break;
                }
            }
        }
    }

    // ---- Venues -------------------------------------------------------------------------------

    // The ground takes sports lessons in random order until it is 84% used, never beyond 90%;
    // the rest go to the gym. A merged pair needs room for both classes at once.
    void placeInVenues() {
        m_groundCapacity = groundCapacity();
        // enough is 84% of the ground's cells rounded up, and most is 90% rounded down. A capacity
        // of 2 with 35 regular cells gives 70 cells, enough = 59 and most = 63.
        const int capacityCells = m_groundCapacity * m_regular;
        const int enough = (capacityCells * 84 + 99) / 100;
        const int most = capacityCells * 90 / 100;
        std::vector<Unit> units;
        for (int c = 0; c < static_cast<int>(m_classes.size()); ++c) {
            const PlanLine* line = m_classes[static_cast<std::size_t>(c)].line(kSports);
            if (!line || (line->mergedWith >= 0 && line->mergedWith < c)) {
                continue;
            }
            Unit unit{{c}, line->weekly, 0};
            if (line->mergedWith >= 0) {
                unit.classes.push_back(line->mergedWith);
            }
            units.push_back(std::move(unit));
        }
        // Shuffling decides which classes end up on the ground, so the choice does not always
        // favour the lower grades.
        shuffle(units);
        int inGround = 0;
        for (const Unit& unit : units) {
            // Demand is counted in class-periods: a merged pair of 3 weekly periods needs 6.
            const int demand = unit.hours * static_cast<int>(unit.classes.size());
            // Once inGround reaches enough, every later unit goes to the gym, even a small one.
            const bool fits = inGround < enough && inGround + demand <= most &&
                              static_cast<int>(unit.classes.size()) <= m_groundCapacity;
            if (fits) {
                inGround += demand;
            } else {
                m_gymDemand += demand;
            }
            for (int c : unit.classes) {
                m_classes[static_cast<std::size_t>(c)].line(kSports)->venue = fits ? kGround : kGym;
            }
        }
        // Computer rooms enough to keep them at most 70% used.
        for (SchoolClass& c : m_classes) {
            if (PlanLine* line = c.line(kComputing)) {
                line->venue = kComputerRoom;
                m_computingDemand += line->weekly;
            }
        }
    }

    // A Fisher–Yates pass from the end, swapping each position with one drawn by
    // m_random.below(i).
    template <typename T> void shuffle(std::vector<T>& items) {
        for (std::size_t i = items.size(); i > 1; --i) {
            const int j = m_random.below(static_cast<int>(i));
            std::swap(items[i - 1], items[static_cast<std::size_t>(j)]);
        }
    }

    // ---- Self-study ---------------------------------------------------------------------------

    // Each class gets its share round by round, so that a teacher of several classes spreads
    // over all of them; a line goes only to a teacher with a free cell left. Every class and
    // every teacher stays within the cells of the day part, and since the cells are the same for
    // all, such a plan can always be laid out (a bipartite graph of degree d has a d-colouring).
    void allocateSelfStudy(bool evening) {
        const int cells = evening ? eveningCells() : earlyCells();
        if (cells <= 0) {
            return;
        }
        // Morning reading fills all but one early cell; evening study about three quarters.
        const int target = evening ? (cells * 3 + 2) / 4 : cells - 1;
        const std::vector<const char*>& courses =
            evening ? m_info.eveningCourses : m_info.earlyCourses;
        // Each teacher starts with one free count per cell of the day part. Each class-period
        // given to one of the teacher's lines uses one, including both classes of a merged pair.
        // The counts reset on the second call.
        std::vector<int> free(m_teachers.size(), cells);
        for (int round = 0; round < target; ++round) {
            for (SchoolClass& c : m_classes) {
                PlanLine* chosen = nullptr;
                // Among listed courses whose teacher still has a free cell, the line with the
                // fewest periods so far wins. Ties go to the earlier course in the list. A class
                // with no eligible line gets nothing that round.
                for (const char* course : courses) {
                    PlanLine* line = c.line(course);
                    if (!line || line->teacher < 0 ||
                        free[static_cast<std::size_t>(line->teacher)] == 0) {
                        continue;
                    }
                    const int have = evening ? line->evening : line->early;
                    if (!chosen || have < (evening ? chosen->evening : chosen->early)) {
                        chosen = line;
                    }
                }
                if (chosen) {
                    ++(evening ? chosen->evening : chosen->early);
                    --free[static_cast<std::size_t>(chosen->teacher)];
                }
            }
        }
    }

    // ---- The document -------------------------------------------------------------------------

    static std::string capacityText(int classes) {
        // Counts above 15 are written as unlimited. The ground's clamp keeps it at 15 at most, but
        // the gym and computer room are not clamped.
        return classes > 15 ? std::string("无限制") : std::to_string(classes) + "个班";
    }

    ConditionDocument write() {
        ConditionDocument doc;
        doc.replaceSection(singletonSection(section::week),
                           {WeekRecord::make(m_params.days, m_params.early, m_params.morning,
                                             m_params.afternoon, m_params.evening)
                                .format()});
        // Every course of the level is written, even one no fitted grade teaches.
        writeCourses(doc);
        writeClasses(doc);
        writeTeachers(doc);
        writeVenues(doc);
        writePlans(doc);
        writeLimits(doc);
        writeLinkedGroups(doc);
        doc.replaceSection(singletonSection(section::settings),
                           {SettingsRecord::defaults().format()});
        return doc;
    }

    void writeCourses(ConditionDocument& doc) const {
        std::vector<FieldRecord> courses;
        for (const CourseInfo& c : m_info.courses) {
            CourseRecord record = CourseRecord::newRow(c.name);
            record.set(CourseRecord::WeeklyDistribution, c.distribution);
            record.set(CourseRecord::TimeArrangement, c.timing);
            record.set(CourseRecord::MainSubject, std::string(c.main ? values::yes : values::no));
            record.set(CourseRecord::Science, std::string(c.science ? values::yes : values::no));
            courses.push_back(record);
        }
        doc.replaceSection(singletonSection(section::course), formatted(courses));
    }

    void writeClasses(ConditionDocument& doc) const {
        std::vector<FieldRecord> classes;
        for (const SchoolClass& c : m_classes) {
            ClassRecord record = ClassRecord::newRow(c.name);
            // Grades are numbered school-wide: junior grade index 1 is written as 8.
            record.set(ClassRecord::Grade, std::to_string(m_info.firstGrade + c.grade) + " 年级");
            classes.push_back(record);
        }
        doc.replaceSection(singletonSection(section::className), formatted(classes));
    }

    void writeTeachers(ConditionDocument& doc) const {
        std::vector<FieldRecord> teachers;
        for (const Teacher& t : m_teachers) {
            teachers.push_back(TeacherRecord::newRow(t.name));
        }
        doc.replaceSection(singletonSection(section::teacher), formatted(teachers));
        // One teaching group per course, named after the course plus "组", holding its teachers.
        // Courses with no teacher get no group, which keeps group membership matching the names
        // nameTeachers made distinct.
        for (const CourseInfo& course : m_info.courses) {
            std::vector<std::string> members;
            for (const Teacher& t : m_teachers) {
                if (t.course == course.name) {
                    members.push_back(t.name);
                }
            }
            if (!members.empty()) {
                doc.addLineToListSection(
                    singletonSection(section::teachingGroup),
                    TeachingGroupRecord::make(std::string(course.name) + "组", members).format());
            }
        }
    }

    void writeVenues(ConditionDocument& doc) const {
        std::vector<FieldRecord> venues;
        VenueRecord ground = VenueRecord::newRow(kGround);
        ground.set(VenueRecord::Capacity, capacityText(m_groundCapacity));
        venues.push_back(ground);
        if (m_gymDemand > 0) {
            // Room for two classes at least, so that a merged pair fits; 60% used at most.
            const int needed = (m_gymDemand * 10 + 6 * m_regular - 1) / (6 * m_regular);
            VenueRecord gym = VenueRecord::newRow(kGym);
            gym.set(VenueRecord::Capacity, capacityText(std::max(2, needed)));
            venues.push_back(gym);
        }
        if (m_computingDemand > 0) {
            // Computer room capacity is class-periods over 70% of the regular cells, rounded up.
            // Junior schools of 4 classes per grade need 12 periods, giving (120 + 244) / 245 = 1.
            const int needed = (m_computingDemand * 10 + 7 * m_regular - 1) / (7 * m_regular);
            VenueRecord room = VenueRecord::newRow(kComputerRoom);
            room.set(VenueRecord::Capacity, capacityText(std::max(1, needed)));
            venues.push_back(room);
        }
        doc.replaceSection(singletonSection(section::venue), formatted(venues));
    }

    void writePlans(ConditionDocument& doc) const {
        for (std::size_t ci = 0; ci < m_classes.size(); ++ci) {
            const SchoolClass& c = m_classes[ci];
            std::vector<FieldRecord> plan;
            for (const PlanLine& line : c.plan) {
                PlanRecord record = PlanRecord::newRow(line.course);
                if (line.teacher >= 0) {
                    record.set(PlanRecord::Teacher,
                               m_teachers[static_cast<std::size_t>(line.teacher)].name);
                }
                record.set(PlanRecord::Weekly, periodsText(line.weekly));
                record.set(PlanRecord::Venue, line.venue);
                if (line.doubleLesson) {
                    record.set(PlanRecord::DoubleCount, "1次连课");
                    record.set(PlanRecord::DoubleLength, "2节连上");
                    // Some classes want the pair spread over the day rather than back to back.
                    if (line.mergedWith < 0 && ci % 3 != 0) {
                        record.set(PlanRecord::DoubleKind, ci % 3 == 1 ? "连课分散" : "分在上下午");
                    }
                }
                // Each class of a merged pair lists the other, so the link appears from both
                // sides.
                if (line.mergedWith >= 0) {
                    record.set(
                        PlanRecord::CombinedClasses,
                        listText({m_classes[static_cast<std::size_t>(line.mergedWith)].name}));
                }
                if (line.early > 0) {
                    record.set(PlanRecord::EarlyWeekly, periodsText(line.early));
                }
                if (line.evening > 0) {
                    record.set(PlanRecord::EveningWeekly, periodsText(line.evening));
                }
                plan.push_back(record);
            }
            doc.replaceSection(entitySection(prefix::classPlan, c.name), formatted(plan));
        }
    }

    void writeLimits(ConditionDocument& doc) {
        // morningPeriod(1) is the first regular period, after any early ones, so morning reading
        // is never restricted.
        const int days = m_params.days;
        // Music and art never in the first period, sports rather not: main subjects come first.
        std::vector<PositionItem> minor;
        std::vector<PositionItem> sports;
        for (int d = 1; d <= days; ++d) {
            minor.push_back(
                {std::string(values::forbidden), common::positionText(d, morningPeriod(1))});
            sports.push_back(
                {std::string(values::ratherNot), common::positionText(d, morningPeriod(1))});
        }
        for (const char* course : {kMusic, "美术"}) {
            doc.replaceSection(entitySection(prefix::courseLimit, course),
                               formatPositionItems(minor));
        }
        doc.replaceSection(entitySection(prefix::courseLimit, kSports),
                           formatPositionItems(sports));

        // Every class holds its meeting in the last period of a day chosen per grade.
        const int meetingPeriod = m_params.afternoon > 0 ? afternoonPeriod(m_params.afternoon)
                                                         : morningPeriod(m_params.morning);
        std::vector<int> meetingDay;
        for (int g = 0; g < m_params.grades; ++g) {
            meetingDay.push_back(1 + m_random.below(days));
        }
        for (const SchoolClass& c : m_classes) {
            doc.replaceSection(
                entitySection(prefix::classFixed, c.name),
                formatPositionItems(
                    {{kClassMeeting,
                      common::positionText(meetingDay[static_cast<std::size_t>(c.grade)],
                                           meetingPeriod)}}));
        }
        // Every evening period of the last day is forbidden for every class, matching the cells
        // eveningCells leaves out.
        if (lastEveningFree()) {
            std::vector<PositionItem> lastEvening;
            for (int k = 1; k <= m_params.evening; ++k) {
                lastEvening.push_back(
                    {std::string(values::forbidden), common::positionText(days, eveningPeriod(k))});
            }
            for (const SchoolClass& c : m_classes) {
                doc.replaceSection(entitySection(prefix::classLimit, c.name),
                                   formatPositionItems(lastEvening));
            }
        }

        // A quarter of the staff have an afternoon off (part-time, further study, young
        // children); an eighth would rather not teach one first period; a few in the school
        // office are at its Monday morning meeting.
        std::vector<int> order(m_teachers.size());
        for (std::size_t t = 0; t < order.size(); ++t) {
            order[t] = static_cast<int>(t);
        }
        shuffle(order);
        const std::size_t count = order.size();
        // Limits go out in shuffled order: (count + 2) / 4 teachers lose one whole afternoon, the
        // next count / 8 would rather skip one first period, and the next min(3, count / 15) are
        // barred from day 1's first two regular periods. With 40 teachers that is 10, 5 and 2.
        const std::size_t afternoonOff = m_params.afternoon > 0 ? (count + 2) / 4 : 0;
        const std::size_t ratherNot = count / 8;
        const std::size_t office = std::min<std::size_t>(3, count / 15);
        std::vector<std::vector<PositionItem>> limits(count);
        for (std::size_t k = 0; k < count; ++k) {
            std::vector<PositionItem>& items = limits[static_cast<std::size_t>(order[k])];
            if (k < afternoonOff) {
                const int day = 1 + m_random.below(days);
                for (int p = 1; p <= m_params.afternoon; ++p) {
                    items.push_back({std::string(values::forbidden),
                                     common::positionText(day, afternoonPeriod(p))});
                }
            } else if (k < afternoonOff + ratherNot) {
                items.push_back({std::string(values::ratherNot),
                                 common::positionText(1 + m_random.below(days), morningPeriod(1))});
            } else if (k < afternoonOff + ratherNot + office) {
                for (int p = 1; p <= 2; ++p) {
                    items.push_back({std::string(values::forbidden),
                                     common::positionText(1, morningPeriod(p))});
                }
            }
        }
        // Teachers drawn for no limit get no section at all.
        for (std::size_t t = 0; t < count; ++t) {
            if (!limits[t].empty()) {
                doc.replaceSection(entitySection(prefix::teacherLimit, m_teachers[t].name),
                                   formatPositionItems(limits[t]));
            }
        }
    }

    // Each grade's elective runs in all its classes at once, students regrouped by choice.
    void writeLinkedGroups(ConditionDocument& doc) const {
        for (int g = 0; g < m_params.grades; ++g) {
            // A grade whose fitted table lacks the elective gets no linked group.
            const int periods = gradeWeekly(g, m_info.elective);
            if (periods == 0) {
                continue;
            }
            const std::string group =
                std::string(m_info.gradeNames[static_cast<std::size_t>(g)]) + m_info.groupSuffix;
            // The group name goes into the shared list section, and its members get an entity
            // section under the same name.
            doc.addLineToListSection(singletonSection(section::linkedGroup), group);
            std::vector<FieldRecord> members;
            for (const SchoolClass& c : m_classes) {
                if (c.grade == g) {
                    // Every class of the grade joins with the grade's full elective periods.
                    members.push_back(
                        LinkedMemberRecord::make(c.name, m_info.elective, periods, {}, {}, 0));
                }
            }
            doc.replaceSection(entitySection(prefix::linkedPlan, group), formatted(members));
        }
    }

    const SchoolSpec m_params;
    // Refers to a static table from levelInfo, so it outlives every Generator.
    const LevelInfo& m_info;
    // Every random choice comes from here in the fixed order of run's steps, so reordering any
    // call changes the whole output for a seed.
    common::RandomSource m_random;
    // Regular cells per week, the base for fitting, ground capacity and venue sizes.
    int m_regular = 0;
    std::vector<std::vector<Lesson>> m_grades;
    std::vector<SchoolClass> m_classes;
    std::vector<Teacher> m_teachers;
    // Set by placeInVenues and read by writeVenues.
    int m_groundCapacity = 1;
    // Class-periods sent to the gym; the gym record is written only when positive.
    int m_gymDemand = 0;
    int m_computingDemand = 0;
};

} // namespace

// Sets grades and the day parts per level; days and the other fields keep SchoolSpec's own
// defaults. main overrides grades afterwards when --grades is given.
SchoolSpec SchoolSpec::forLevel(Level level, int classesPerGrade, std::uint64_t seed) {
    SchoolSpec params;
    params.level = level;
    params.classesPerGrade = classesPerGrade;
    params.seed = seed;
    switch (level) {
    case Level::Primary:
        params.grades = 6;
        params.early = 1;
        params.morning = 4;
        params.afternoon = 3;
        params.evening = 0;
        break;
    case Level::Junior:
        params.grades = 3;
        params.early = 1;
        params.morning = 4;
        params.afternoon = 3;
        params.evening = 2;
        break;
    case Level::Senior:
        params.grades = 3;
        params.early = 1;
        params.morning = 5;
        params.afternoon = 4;
        params.evening = 3;
        break;
    }
    return params;
}

// Matches exact lowercase words only; anything else yields nullopt, which main reports as an
// unknown level.
std::optional<SchoolSpec::Level> parseLevel(std::string_view text) {
    if (text == "primary") {
        return Level::Primary;
    }
    if (text == "junior") {
        return Level::Junior;
    }
    if (text == "senior") {
        return Level::Senior;
    }
    return std::nullopt;
}

// A fresh Generator per call, so no state carries between schools. Out-of-range specs throw
// invalid_argument.
ConditionDocument generateSchool(const SchoolSpec& params) { return Generator(params).run(); }

} // namespace tabwright::tools
