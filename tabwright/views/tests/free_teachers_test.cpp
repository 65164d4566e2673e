#include "common/testing/temp_folder.h"
#include "tabwright/views/free_teachers.h"

#include "tabwright/views/tests/view_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tabwright::views;
using common::Answer;
using tabwright::views::fixture::Lines;
using tabwright::views::fixture::planLine;

namespace {

// Week 5|1|4|3|1: early is period 1, the morning 2..5, the afternoon 6..8, the evening 9.
// 甲 teaches grades 7 and 8, 乙 grade 7, 丙 grades 7 to 9, 丁 the second half of a split period
// in grade 8, 戊 a co-taught lesson (empty teacher field, teacher group "戊&"); 己 teaches
// nothing, or the classes without a grade when they are there.
Lines finderSchool(bool ungraded = false) {
    Lines lines = {"weekcount_begin",
                   "5|1|4|3|1|",
                   "weekcount_end",
                   "course_begin",
                   "语文|自动|自动|是|不是|正常|无所谓||",
                   "数学|自动|自动|是|是|正常|无所谓||",
                   "英语|自动|自动|是|不是|正常|无所谓||",
                   "美术|自动|自动|不是|不是|正常|无所谓||",
                   "音乐|自动|自动|不是|不是|正常|无所谓||",
                   "体育|自动|自动|不是|不是|正常|无所谓||",
                   "course_end",
                   "teacher_begin",
                   "甲|",
                   "乙|",
                   "丙|",
                   "丁|",
                   "戊|",
                   "己|",
                   "teacher_end",
                   "classname_begin",
                   "七1|正常|7 年级|",
                   "八1|正常|8 年级|",
                   "九1|正常|9 年级|"};
    if (ungraded) {
        lines.insert(lines.end(), {"十班|正常||", "十一班|正常||"});
    }
    lines.insert(lines.end(),
                 {"classname_end", "classplan@七1_begin", planLine("语文", "乙", "5节"),
                  planLine("数学", "甲", "5节"), planLine("英语", "丙", "5节"), "classplan@七1_end",
                  "classplan@八1_begin", planLine("数学", "甲", "5节"),
                  planLine("美术", "丙", "0.5节", "", "不是合班课", "0 节", "音乐"),
                  planLine("音乐", "丁", "0.5节", "", "不是合班课", "0 节", "美术"),
                  planLine("体育", "", "2节", "", "不是合班课", "0 节", "", "戊&"),
                  "classplan@八1_end", "classplan@九1_begin", planLine("英语", "丙", "5节"),
                  "classplan@九1_end"});
    if (ungraded) {
        lines.insert(lines.end(), {"classplan@十班_begin", planLine("语文", "己", "5节"),
                                   "classplan@十班_end", "classplan@十一班_begin",
                                   planLine("语文", "己", "5节"), "classplan@十一班_end"});
    }
    return lines;
}

struct Finder {
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    tabwright::shell::Session session{
        dialogs, progress, common::testing::uniqueTempFolder("tw_views_tests") / "path.ini"};
    FreeTeacherState state;

    explicit Finder(bool ungraded = false) {
        session.document() = tabwright::document::ConditionDocument(finderSchool(ungraded));
        EXPECT_TRUE(session.initialiseEngine().ok);
        auto& e = session.engine();
        const int seven = e.classIndex("七1");
        const int eight = e.classIndex("八1");
        // Monday morning 3 (row 4): 美术 of 丙 and, as second half, 音乐 of 丁.
        *e.cell(eight, {1, 4}) = {
            tabwright::engine::cellstatus::placed, "1.4", "美术", "丙", "", "音乐", "丁", "", ""};
        e.putLine(eight, 3, {1, 5}); // Monday morning 4: 体育, co-taught by 戊
        // Just outside Monday morning 3 to 4: 乙 in morning 2, 甲 in afternoon 1.
        e.putLine(seven, 0, {1, 3});
        e.putLine(eight, 0, {1, 6});
        e.putLine(seven, 1, {2, 2}); // Tuesday morning 1: 数学 of 甲
    }

    const tabwright::engine::Engine& engine() const { return session.engine(); }
    const tabwright::document::Week& week() const { return session.engine().week; }

    bool add(int day, FreePart part, std::optional<int> from, std::optional<int> to) {
        FreeDayEntry entry;
        entry[static_cast<std::size_t>(part)] = {true, from, to};
        return addFreeCondition(session, state, day, entry);
    }
    std::vector<std::string> storeTexts() const {
        std::vector<std::string> texts;
        for (const FreeStoreLine& line : freeStoreLines(state, week())) {
            texts.push_back(line.text);
        }
        return texts;
    }
    std::optional<std::string> query(const GradeFilter& filter = {},
                                     const std::function<void()>& setGrades = {}) {
        return queryFreeTeachers(session, state, filter, setGrades);
    }
};

} // namespace

TEST(FreeTeacherStore, StoresPartPeriodsAsGridRowsAndLoadsThemBack) {
    Finder f;
    ASSERT_TRUE(f.add(1, FreePart::Morning, 3, 4));
    EXPECT_EQ(f.storeTexts(), std::vector<std::string>{"星期一（上午3--4；）"});
    const FreeDayCondition& monday = f.state.days[0];
    EXPECT_TRUE(monday.active);
    EXPECT_EQ(monday.parts[1], (FreePartCondition{true, 4, 5})); // E + 3, E + 4

    // Another entry for the day leaves its unticked parts as stored; each part has its offset.
    FreeDayEntry more;
    more[0] = {true, 1, 1};
    more[2] = {true, 2, 3};
    more[3] = {true, 1, 1};
    ASSERT_TRUE(addFreeCondition(f.session, f.state, 1, more));
    EXPECT_EQ(f.state.days[0].parts[2], (FreePartCondition{true, 7, 8})); // E + M + 2, + 3
    EXPECT_EQ(f.state.days[0].parts[3], (FreePartCondition{true, 9, 9}));
    ASSERT_TRUE(f.add(3, FreePart::Afternoon, 1, 1));
    EXPECT_EQ(f.storeTexts(),
              (std::vector<std::string>{"星期一（早自习1--1；上午3--4；下午2--3；晚自习1--1；）",
                                        "星期三（下午1--1；）"}));

    // Choosing a day shows its parts within their part; a day without conditions 1 and 1.
    const FreeDayEntry wednesday = storedFreeEntry(f.state, f.week(), 3);
    EXPECT_EQ(wednesday[2], (FreePartEntry{true, 1, 1}));
    EXPECT_EQ(wednesday[1], (FreePartEntry{false, 1, 1}));
    EXPECT_EQ(storedFreeEntry(f.state, f.week(), 1)[1], (FreePartEntry{true, 3, 4}));
    for (const FreePartEntry& part : storedFreeEntry(f.state, f.week(), 2)) {
        EXPECT_EQ(part, (FreePartEntry{false, 1, 1}));
    }

    deleteFreeCondition(f.state, 1);
    EXPECT_EQ(f.storeTexts(), std::vector<std::string>{"星期三（下午1--1；）"});
    EXPECT_EQ(storedFreeEntry(f.state, f.week(), 1)[1], (FreePartEntry{false, 1, 1}));
    EXPECT_TRUE(f.dialogs.shown().empty());
}

TEST(FreeTeacherStore, InvalidRangesStoreNothingSilently) {
    const struct {
        std::optional<int> from, to;
        const char* what;
    } cases[] = {{3, 2, "reversed"},           {0, 2, "period 0"},
                 {std::nullopt, 2, "empty"},   {3, std::nullopt, "empty"},
                 {4, 5, "beyond the morning"}, {-1, 1, "negative"}};
    for (const auto& c : cases) {
        Finder f;
        EXPECT_TRUE(f.add(1, FreePart::Morning, c.from, c.to)) << c.what;
        EXPECT_TRUE(f.storeTexts().empty()) << c.what;
        EXPECT_EQ(f.state.days[0], FreeDayCondition{}) << c.what;
        EXPECT_TRUE(f.dialogs.shown().empty()) << c.what;
    }
    // An invalid part beside a valid one: only the valid one is stored, an earlier value kept.
    Finder f;
    ASSERT_TRUE(f.add(1, FreePart::Morning, 1, 2));
    FreeDayEntry entry;
    entry[1] = {true, 3, 2};
    entry[2] = {true, 1, 3};
    ASSERT_TRUE(addFreeCondition(f.session, f.state, 1, entry));
    EXPECT_EQ(f.storeTexts(), std::vector<std::string>{"星期一（上午1--2；下午1--3；）"});
}

TEST(FreeTeacherStore, RefusesAMissingDayOrADayBeyondTheWeek) {
    Finder f;
    EXPECT_FALSE(f.add(0, FreePart::Morning, 1, 2));
    EXPECT_FALSE(f.add(6, FreePart::Morning, 1, 2)); // Saturday in a five-day week
    EXPECT_EQ(f.dialogs.shownTexts(), (std::vector<std::string>{"您还没有选择该查询条件的天数！",
                                                                "该课表没有该天的课程！"}));
    EXPECT_TRUE(f.state.empty());
}

TEST(FreeTeacherStore, WithoutConditionsTheQueryAsksForThemFirst) {
    Finder f;
    EXPECT_EQ(f.query(), std::nullopt);
    ASSERT_TRUE(f.add(1, FreePart::Morning, 3, 4));
    ASSERT_TRUE(f.add(2, FreePart::Morning, 1, 1));
    EXPECT_TRUE(f.query().has_value());
    clearFreeConditions(f.state);
    EXPECT_TRUE(f.storeTexts().empty());
    EXPECT_EQ(f.query(), std::nullopt);
    const std::string empty = "请点击“加入条件库”按钮，把查询条件加入条件库方能查询！";
    EXPECT_EQ(f.dialogs.shownTexts(), (std::vector<std::string>{empty, empty}));
}

TEST(FreeTeacherQuery, TeachersOfEitherHalfAndOfATeacherGroupAreBusy) {
    Finder f;
    ASSERT_TRUE(f.add(1, FreePart::Morning, 3, 4));
    // 丙 has the first half at row 4, 丁 the second, 戊 the co-taught lesson at row 5; 乙 and 甲
    // teach just before and after the range.
    EXPECT_EQ(f.query(), "甲\n乙\n己");
    EXPECT_TRUE(busyAt(f.engine(), f.engine().teacherIndex("丁"), {1, 4}));
    EXPECT_FALSE(busyAt(f.engine(), f.engine().teacherIndex("戊"), {1, 4}));
    EXPECT_TRUE(busyAt(f.engine(), f.engine().teacherIndex("戊"), {1, 5}));
    // Every stored time must be free.
    ASSERT_TRUE(f.add(2, FreePart::Morning, 1, 1));
    EXPECT_EQ(f.query(), "乙\n己");
    // Over the whole of Monday morning only 己 is free.
    ASSERT_TRUE(f.add(1, FreePart::Morning, 1, 4));
    EXPECT_EQ(f.query(), "己");
    ASSERT_TRUE(f.add(1, FreePart::Evening, 1, 1));
    f.session.engine().putLine(f.engine().classIndex("七1"), 0, {1, 9});
    f.session.engine().cell(f.engine().classIndex("七1"), {1, 9})->teacher = "己"; // by hand
    EXPECT_EQ(f.query(), "没有符合查询条件的空课教师！");
}

TEST(FreeTeacherQuery, GradeFilterStrictAndNot) {
    Finder f;
    ASSERT_TRUE(f.add(1, FreePart::Morning, 3, 4)); // free: 甲 (7, 8), 乙 (7), 己 (none)
    std::set<int> all;
    for (int g = 1; g <= 12; ++g) {
        all.insert(g);
    }
    const struct {
        GradeFilter filter;
        const char* result;
    } cases[] = {
        {{{}, false}, "甲\n乙\n己"},
        {{all, true}, "甲\n乙\n己"},
        {{{7, 8}, true}, "甲"},
        {{{7, 8}, false}, "甲\n乙"},
        {{{7}, true}, "乙"},
        {{{8}, false}, "甲"},
        {{{9}, false}, "没有符合查询条件的空课教师！"},
        {{{7, 8, 9}, true}, "没有符合查询条件的空课教师！"}, // 丙 teaches these but is busy
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.query(c.filter), c.result) << c.result;
    }
    EXPECT_EQ(teacherGrades(f.engine(), f.engine().teacherIndex("丙")), (std::set<int>{7, 8, 9}));
    EXPECT_TRUE(f.dialogs.shown().empty()); // every class has a grade: nothing asked

    // 甲's grade-8 class loses its grade: 甲 still teaches grade 7 (not strict), but no longer
    // exactly the ticked grades.
    const int jia = f.engine().teacherIndex("甲");
    for (const auto& a : f.engine().teacherloadtable[static_cast<std::size_t>(jia)].assignments) {
        auto& grade = f.session.engine().classtable[static_cast<std::size_t>(a.classIndex)].grade;
        if (grade == 8) {
            grade = -1;
        }
    }
    EXPECT_EQ(teacherGrades(f.engine(), jia), (std::set<int>{0, 7}));
    EXPECT_TRUE(passesGradeFilter(f.engine(), jia, {{7}, false}));
    EXPECT_FALSE(passesGradeFilter(f.engine(), jia, {{7}, true}));
}

TEST(FreeTeacherQuery, AClassWithoutAGradeAsksWhatToDo) {
    const GradeFilter seventh{{7}, true};
    auto gradeClasses = [](Finder& f) {
        for (std::string& line : f.session.document().lines()) {
            if (line == "十班|正常||" || line == "十一班|正常||") {
                line.replace(line.size() - 1, 0, "7 年级");
            }
        }
    };
    {
        // No for both classes: 己, whose classes have no grade, is of no grade.
        Finder f(true);
        ASSERT_TRUE(f.add(1, FreePart::Morning, 3, 4));
        f.dialogs.queueAnswer(Answer::No);
        f.dialogs.queueAnswer(Answer::No);
        int opened = 0;
        EXPECT_EQ(f.query(seventh, [&] { ++opened; }), "乙");
        EXPECT_EQ(opened, 0);
        ASSERT_EQ(f.dialogs.shown().size(), 2u);
        EXPECT_EQ(f.dialogs.shown()[0].text, std::string(kFreeGradeQuestion));
        EXPECT_TRUE(f.dialogs.allAnswersUsed());
        // Without a filter nobody is asked.
        EXPECT_EQ(f.query(), "甲\n乙\n己");
        EXPECT_EQ(f.dialogs.shown().size(), 2u);
    }
    {
        // Yes opens the entity window; the grades set there count and the other class is no
        // longer asked about.
        Finder f(true);
        ASSERT_TRUE(f.add(1, FreePart::Morning, 3, 4));
        f.dialogs.queueAnswer(Answer::Yes);
        int opened = 0;
        EXPECT_EQ(f.query(seventh,
                          [&] {
                              ++opened;
                              gradeClasses(f);
                          }),
                  "乙\n己");
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(f.dialogs.shown().size(), 1u);
        EXPECT_EQ(
            f.engine().classtable[static_cast<std::size_t>(f.engine().classIndex("十班"))].grade,
            7);
    }
    {
        // Cancel ends the query at the first class.
        Finder f(true);
        ASSERT_TRUE(f.add(1, FreePart::Morning, 3, 4));
        f.dialogs.queueAnswer(Answer::Cancel);
        int opened = 0;
        EXPECT_EQ(f.query(seventh, [&] { ++opened; }), std::nullopt);
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(f.dialogs.shown().size(), 1u);
    }
}

TEST(FreeTeacherQuery, AFailingInitialisationSaysWhyEverywhere) {
    Finder f;
    ASSERT_TRUE(f.add(1, FreePart::Morning, 3, 4));
    f.session.document() =
        tabwright::document::ConditionDocument(Lines{"course_begin", "course_end"});
    EXPECT_FALSE(prepareFreeTeachers(f.session));
    EXPECT_FALSE(f.add(1, FreePart::Morning, 1, 1));
    EXPECT_EQ(f.query(), std::nullopt);
    const auto texts = f.dialogs.shownTexts();
    ASSERT_EQ(texts.size(), 3u);
    const std::string_view endings[] = {kFreeCannotOpen, kFreeCannotStore, kFreeCannotQuery};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_TRUE(texts[i].ends_with("\r" + std::string(endings[i]))) << texts[i];
    }
    EXPECT_EQ(f.storeTexts(), std::vector<std::string>{"星期一（上午3--4；）"}); // kept
}
