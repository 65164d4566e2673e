#include "tabwright/engine/passes/double_lessons.h"

#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace tabwright::engine;
using namespace tabwright::engine::school_fixture;
using common::Position;

namespace {

using Blocks = std::vector<std::vector<int>>;

const std::uint64_t kSeeds[] = {1, 2, 3, 5, 8, 13, 21, 34, 55, 89};

class DoubleLessonsTest : public SchoolTest {
protected:
    std::optional<TeacherPlacement> placement;
    std::optional<common::RandomSource> random;
    std::optional<DoubleLessons> doubles;

    void begin(std::uint64_t seed = 1, RunOptions options = {}) {
        start();
        placement.emplace(*rules);
        random.emplace(seed);
        doubles.emplace(*placement, *random, options);
    }
    GroupItem item(std::string_view className, std::string_view course, Position p) const {
        return {cls(className), line(className, course), p};
    }
    // The runs of a course in a class: for each day, the periods holding it.
    std::map<int, std::vector<int>> periodsByDay(std::string_view className,
                                                 std::string_view course) const {
        std::map<int, std::vector<int>> days;
        for (const std::string& p : positionsOf(className, course)) {
            const Position position = *common::parsePosition(p);
            days[position.day].push_back(position.period);
        }
        return days;
    }
    // Days on which the teacher has a block: two adjacent periods of one course in one class and
    // one day part.
    std::map<int, int> blocksByDay(std::string_view teacherName) const {
        std::map<int, int> blocks;
        const weekstructure& week = engine.week;
        for (int c = 0; c < static_cast<int>(engine.timetable.size()); ++c) {
            for (int d = 1; d <= week.daycount; ++d) {
                for (int p = week.firstMorning(); p < week.lastAfternoon(); ++p) {
                    const classsheetinfm* a = engine.cell(c, {d, p});
                    const classsheetinfm* b = engine.cell(c, {d, p + 1});
                    if (week.isMorning(p) == week.isMorning(p + 1) && a->occupied() &&
                        b->occupied() && a->teacher == teacherName && a->course == b->course) {
                        ++blocks[d];
                    }
                }
            }
        }
        return blocks;
    }
};

std::string sortedText(std::vector<PlacementGroup> groups) {
    std::vector<std::string> texts;
    for (PlacementGroup& group : groups) {
        std::sort(group.begin(), group.end(), [](const GroupItem& a, const GroupItem& b) {
            return std::tie(a.classIndex, a.lineIndex, a.position.day, a.position.period) <
                   std::tie(b.classIndex, b.lineIndex, b.position.day, b.position.period);
        });
        texts.push_back(groupText(group));
    }
    std::sort(texts.begin(), texts.end());
    std::string all;
    for (const std::string& text : texts) {
        all += text + "\n";
    }
    return all;
}

// ---- Which teachers get a block pass ---------------------------------------------------------

TEST_F(DoubleLessonsTest, OnlyLinesWithLinksOrADayQuotaOfTwoAskForBlocks) {
    school.plans = {
        {"初一1班",
         {lesson("语文", "张三", "5节"), lesson("英语", "李四", "5节"),
          lesson("物理", "王五", "5节")}},
        {"初一2班",
         {lesson("数学", "张三", "5节", {{pf::linkCount, "1次连课"}, {pf::linkLength, "2节连上"}}),
          lesson("音乐", "赵六", "5节")}},
    };
    school.add("keshifenpeizhu", {"组一|初一1班,|"});
    school.add("keshifenpei@组一", {"英语@3:2 节&自动|@", "物理@1:1 节&自动|2:1 节&上午|@"});
    begin();
    const auto lineOf = [&](std::string_view teacherName) {
        return doubles->doubleLessonLine(teacher(teacherName));
    };
    ASSERT_TRUE(lineOf("张三").has_value()); // the first assignment asking for blocks
    EXPECT_EQ(*lineOf("张三"), (CandidateLine{cls("初一2班"), line("初一2班", "数学")}));
    ASSERT_TRUE(lineOf("李四").has_value()); // a quota of 2 on Wednesday
    EXPECT_EQ(*lineOf("李四"), (CandidateLine{cls("初一1班"), line("初一1班", "英语")}));
    EXPECT_FALSE(lineOf("王五").has_value()); // quotas of 1 only
    EXPECT_FALSE(lineOf("赵六").has_value());

    // Neither pass runs for them, though their lessons are all still to be placed.
    const auto before = engine.timetable;
    doubles->run(teacher("王五"));
    doubles->run(teacher("赵六"));
    EXPECT_EQ(engine.timetable, before);
}

// ---- Counters and consecutive periods --------------------------------------------------------

TEST_F(DoubleLessonsTest, CountersCountTheFirstRunOfADayAndSplitDays) {
    school.plans = {
        {"初一1班",
         {lesson("语文", "张三", "9节", {{pf::linkCount, "2次连课"}, {pf::linkLength, "2节连上"}}),
          lesson("数学", "李四", "6节", {{pf::linkCount, "1次连课"}, {pf::linkLength, "3节连上"}}),
          lesson("英语", "王五", "5节")}}};
    begin();
    for (const Position p : {Position{1, 2}, Position{1, 3}, // a run from period 2 ...
                             Position{1, 5}, Position{1, 6}, // ... and a second one, not counted
                             Position{2, 4}, Position{2, 5}, // a run across the noon, from 4
                             Position{3, 1}, Position{4, 6}, Position{4, 7}}) {
        put("初一1班", "语文", p);
    }
    for (const Position p :
         {Position{5, 1}, Position{5, 2}, Position{5, 5}, Position{5, 6}, Position{5, 7}}) {
        put("初一1班", "数学", p);
    }
    struct Case {
        const char* course;
        int blocksDone;
        int blockStartSum;
        int splitDays;
    };
    const Case cases[] = {
        {"语文", 3, 2 + 4 + 6, 2},
        {"数学", 1, 5, 1}, // two in a row are no block of three
        {"英语", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const BlockCounters counters = doubles->counters(cls("初一1班"), line("初一1班", c.course));
        EXPECT_EQ(counters.blocksDone, c.blocksDone) << c.course;
        EXPECT_EQ(counters.blockStartSum, c.blockStartSum) << c.course;
        EXPECT_EQ(counters.splitDays, c.splitDays) << c.course;
    }
}

TEST_F(DoubleLessonsTest, ConsecutivePeriodsAndFixedPairs) {
    struct Case {
        const char* name;
        const char* week;
        bool fixedPairs;
        const char* teacher; // whose class 初一1班 has link counts adding up to 7
        std::vector<int> periods;
        int length;
        Blocks expected;
    };
    const Case cases[] = {
        {"five mornings",
         "5|0|5|3|0|",
         false,
         "",
         {1, 2, 3, 4, 5},
         2,
         {{1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {"five mornings, pairs",
         "5|0|5|3|0|",
         true,
         "",
         {1, 2, 3, 4, 5},
         2,
         {{1, 2}, {3, 4}, {4, 5}}},
        {"four mornings, pairs", "5|0|4|3|0|", true, "", {1, 2, 3, 4}, 2, {{1, 2}, {3, 4}}},
        {"four afternoons, pairs", "5|0|4|4|0|", true, "", {5, 6, 7, 8}, 2, {{5, 6}, {7, 8}}},
        {"three afternoons, pairs", "5|0|4|3|0|", true, "", {5, 6, 7}, 2, {{5, 6}, {6, 7}}},
        {"an early period first", "5|1|4|3|0|", true, "", {2, 3, 4, 5}, 2, {{2, 3}, {4, 5}}},
        {"blocks of three",
         "5|0|5|3|0|",
         true,
         "",
         {1, 2, 3, 4, 5},
         3,
         {{1, 2, 3}, {2, 3, 4}, {3, 4, 5}}},
        {"gaps", "5|0|5|3|0|", false, "", {1, 2, 4, 5}, 2, {{1, 2}, {4, 5}}},
        {"too few", "5|0|5|3|0|", false, "", {3}, 2, {}},
        {"many links", "5|0|4|3|0|", false, "张三", {1, 2, 3, 4}, 2, {{1, 2}, {3, 4}}},
        {"many links, morning and afternoon teacher",
         "5|0|4|3|0|",
         false,
         "李四",
         {1, 2, 3, 4},
         2,
         {{1, 2}, {2, 3}, {3, 4}}},
    };
    for (const Case& c : cases) {
        school.week = {c.week};
        school.teacher("李四", {{tf::linkType, "上、下午"}});
        school.plans = {{"初一1班",
                         {lesson("语文", "张三", "9节",
                                 {{pf::linkCount, "4次连课"}, {pf::linkLength, "2节连上"}}),
                          lesson("数学", "李四", "8节",
                                 {{pf::linkCount, "3次连课"}, {pf::linkLength, "2节连上"}})}},
                        {"初一2班", {lesson("语文", "王五", "5节")}}};
        RunOptions options;
        options.doublesInFixedPairs = c.fixedPairs;
        begin(1, options);
        const std::string_view className = *c.teacher ? "初一1班" : "初一2班";
        const int t = *c.teacher ? teacher(c.teacher) : teacher("王五");
        EXPECT_EQ(doubles->consecutivePeriods(c.periods, c.length, cls(className), t), c.expected)
            << c.name;
    }
}

// ---- Block candidates of a day ---------------------------------------------------------------

// 张三 has one double lesson in each of two classes; the morning has four periods.
TEST_F(DoubleLessonsTest, BlockCandidatesFollowTheTeachersLinkType) {
    const Changes link = {{pf::linkCount, "1次连课"}, {pf::linkLength, "2节连上"}};
    struct Case {
        const char* name;
        Changes teacher;
        DayPart part;
        bool otherDayPart;
        std::vector<std::vector<std::pair<const char*, std::vector<int>>>> candidates;
    };
    const std::vector<std::vector<std::pair<const char*, std::vector<int>>>> chineseAlone = {
        {{"语文", {1, 2}}}, {{"语文", {2, 3}}}, {{"语文", {3, 4}}}};
    const Case cases[] = {
        // Both on one morning; the first block keeps off the last morning period, as the
        // teacher's share of periods around noon counts as reached.
        {"same morning", {}, DayPart::Morning, false, {{{"语文", {1, 2}}, {"数学", {3, 4}}}}},
        {"same morning, two periods around noon allowed",
         {{tf::unwanted, "2"}},
         DayPart::Morning,
         false,
         {{{"语文", {1, 2}}, {"数学", {3, 4}}}, {{"语文", {3, 4}}, {"数学", {1, 2}}}}},
        {"same morning, at most three",
         {{tf::maxPerMorning, "3"}},
         DayPart::Morning,
         false,
         chineseAlone},
        {"morning and afternoon",
         {{tf::linkType, "上、下午"}},
         DayPart::Morning,
         true,
         chineseAlone},
        {"mornings of different days",
         {{tf::linkType, "不同天的上午"}},
         DayPart::Morning,
         false,
         chineseAlone},
        {"either",
         {{tf::linkType, "无所谓"}},
         DayPart::Morning,
         true,
         {{{"语文", {1, 2}}, {"数学", {3, 4}}}}},
        // Four periods do not fit into an afternoon of three.
        {"same afternoon",
         {{tf::linkType, "同天下午"}},
         DayPart::Afternoon,
         false,
         {{{"语文", {5, 6}}}, {{"语文", {6, 7}}}}},
    };
    for (const Case& c : cases) {
        school.teacher("张三", c.teacher);
        school.plans = {{"初一1班", {lesson("语文", "张三", "5节", link)}},
                        {"初一2班", {lesson("数学", "张三", "5节", link)}}};
        begin();
        const std::string className[] = {"初一1班", "初一2班"};
        std::vector<PlacementGroup> expected;
        for (const auto& blocks : c.candidates) {
            PlacementGroup group;
            for (const auto& [course, periods] : blocks) {
                const std::string owner = std::string(course) == "语文" ? "初一1班" : "初一2班";
                for (int p : periods) {
                    group.push_back(item(owner, course, {1, p}));
                }
            }
            expected.push_back(group);
        }
        const BlockCandidates found = doubles->blockCandidates(teacher("张三"), c.part, 1);
        EXPECT_EQ(found.otherDayPart, c.otherDayPart) << c.name;
        EXPECT_EQ(sortedText(found.candidates), sortedText(expected)) << c.name;
    }
}

// Three lines of 张三 ask for blocks: 初一1班 has one block from period 1, 初一2班 one from period
// 5, 初一3班 none. The line with the fewest blocks comes first and the next fewest second, the
// first found on ties (初一1班); only the order of those two looks at the start sums. Guards
// against: the start sum already decides the choice, and 初一2班 (from period 5) gets the second
// block.
class ThreeDoubleLinesTest : public DoubleLessonsTest {
protected:
    ThreeDoubleLinesTest() {
        const Changes link = {{pf::linkCount, "2次连课"}, {pf::linkLength, "2节连上"}};
        school.plans = {{"初一1班", {lesson("语文", "张三", "6节", link)}},
                        {"初一2班", {lesson("数学", "张三", "6节", link)}},
                        {"初一3班", {lesson("英语", "张三", "6节", link)}}};
        begin();
        put("初一1班", "语文", {2, 1});
        put("初一1班", "语文", {2, 2});
        put("初一2班", "数学", {3, 5});
        put("初一2班", "数学", {3, 6});
    }
};

TEST_F(ThreeDoubleLinesTest, TheLeastAdvancedLinesGetTheBlocksOfADay) {
    const BlockCandidates found = doubles->blockCandidates(teacher("张三"), DayPart::Morning, 1);
    const std::vector<PlacementGroup> expected = {
        {item("初一3班", "英语", {1, 1}), item("初一3班", "英语", {1, 2}),
         item("初一1班", "语文", {1, 3}), item("初一1班", "语文", {1, 4})}};
    EXPECT_EQ(sortedText(found.candidates), sortedText(expected));
}

// The third line is left over; as it may go in either day part (it has no quota that day), the
// other day part is to be tried as well. Guards against: only a left-over line with a quota of 2 or
// more asks for it.
TEST_F(ThreeDoubleLinesTest, ALeftOverLineOfEitherDayPartAsksForTheOtherDayPart) {
    EXPECT_TRUE(doubles->blockCandidates(teacher("张三"), DayPart::Morning, 1).otherDayPart);
}

// A candidate larger than a simple double lesson of one class is not drawn at random: the
// candidates are tried in their order, so the first that fits is placed. Here every candidate is
// a block of three periods (three items) and all fit, so the first must be the one placed. Guards
// against: the size is counted in lines, not items, and a random candidate goes first.
TEST_F(DoubleLessonsTest, CandidatesBeyondASimpleDoubleAreTriedInOrder) {
    school.plans = {{"初一1班", {lesson("语文", "张三", "9节")}},
                    {"初一2班", {lesson("数学", "张三", "9节")}}};
    for (std::uint64_t seed : kSeeds) {
        begin(seed);
        const std::vector<PlacementGroup> candidates = {
            {item("初一1班", "语文", {1, 1}), item("初一1班", "语文", {1, 2}),
             item("初一1班", "语文", {1, 3})},
            {item("初一1班", "语文", {2, 1}), item("初一1班", "语文", {2, 2}),
             item("初一1班", "语文", {2, 3})},
            {item("初一1班", "语文", {3, 5}), item("初一1班", "语文", {3, 6}),
             item("初一1班", "语文", {3, 7})},
        };
        EXPECT_EQ(doubles->tryCandidates(candidates), 1) << "seed " << seed;
        EXPECT_EQ(positionsOf("初一1班", "语文"), (Lines{"1.1", "1.2", "1.3"})) << "seed " << seed;
    }
}

TEST_F(DoubleLessonsTest, TryingCandidatesCountsTheLinesOfThePlacedGroup) {
    school.plans = {{"初一1班", {lesson("语文", "张三", "9节")}},
                    {"初一2班", {lesson("数学", "张三", "9节")}}};
    begin();
    // The first cannot be placed (张三 teaches both at 1.2); the second holds two lines.
    put("初一2班", "数学", {2, 7});
    const std::vector<PlacementGroup> candidates = {
        {item("初一1班", "语文", {1, 1}), item("初一1班", "语文", {1, 2}),
         item("初一2班", "数学", {1, 2}), item("初一2班", "数学", {1, 3})},
        {item("初一1班", "语文", {1, 1}), item("初一1班", "语文", {1, 2}),
         item("初一2班", "数学", {1, 3}), item("初一2班", "数学", {1, 4})},
    };
    EXPECT_EQ(doubles->tryCandidates(candidates), 2);
    EXPECT_EQ(positionsOf("初一2班", "数学"), (Lines{"1.3", "1.4", "2.7"}));
    EXPECT_EQ(doubles->tryCandidates({}), 0);
    const auto before = engine.timetable;
    EXPECT_EQ(doubles->tryCandidates(
                  {{item("初一2班", "数学", {2, 6}), item("初一2班", "数学", {2, 7})}}),
              0);
    EXPECT_EQ(engine.timetable, before);
}

// ---- The consecutive pass ----------------------------------------------------------------------

TEST_F(DoubleLessonsTest, ConsecutivePassPlacesEachBlockInAdjacentPeriods) {
    for (const char* length : {"2节连上", "3节连上"}) {
        const int periods = length[0] - '0';
        for (std::uint64_t seed : kSeeds) {
            school.plans = {{"初一1班",
                             {lesson("语文", "张三", "5节",
                                     {{pf::linkCount, "1次连课"}, {pf::linkLength, length}}),
                              lesson("数学", "李四", "5节")}}};
            begin(seed);
            doubles->run(teacher("张三"));
            const auto days = periodsByDay("初一1班", "语文");
            ASSERT_EQ(days.size(), 1u) << length << " seed " << seed;
            const std::vector<int>& block = days.begin()->second;
            ASSERT_EQ(static_cast<int>(block.size()), periods) << length << " seed " << seed;
            for (int k = 1; k < periods; ++k) {
                EXPECT_EQ(block[static_cast<std::size_t>(k)], block.front() + k) << length;
            }
            EXPECT_EQ(engine.week.isMorning(block.front()), engine.week.isMorning(block.back()))
                << length << " seed " << seed;
            EXPECT_TRUE(positionsOf("初一1班", "数学").empty()); // another teacher's line
        }
    }
}

// A teacher "上、下午" gets a morning block only together with an afternoon block that day.
TEST_F(DoubleLessonsTest, MorningBlockGoesWhenTheAfternoonBlockCannotFollow) {
    const Changes link = {{pf::linkCount, "1次连课"}, {pf::linkLength, "2节连上"}};
    for (bool afternoonsFree : {true, false}) {
        for (std::uint64_t seed : kSeeds) {
            school.teacher("张三", {{tf::linkType, "上、下午"}});
            school.plans = {{"初一1班", {lesson("语文", "张三", "5节", link)}},
                            {"初一2班", {lesson("数学", "张三", "5节", link)}}};
            school.extra.clear();
            if (!afternoonsFree) {
                std::string limits;
                for (int d = 1; d <= 5; ++d) {
                    for (int p = 5; p <= 7; ++p) {
                        limits += "不排:" + common::positionText(d, p) + "|";
                    }
                }
                school.add("teacherlimit@张三", {limits});
            }
            begin(seed);
            doubles->run(teacher("张三"));
            std::map<int, std::pair<int, int>> halves; // day: morning, afternoon lessons
            for (const char* name : {"初一1班", "初一2班"}) {
                for (const auto& [day, periods] :
                     periodsByDay(name, std::string(name) == "初一1班" ? "语文" : "数学")) {
                    for (int p : periods) {
                        (engine.week.isMorning(p) ? halves[day].first : halves[day].second)++;
                    }
                }
            }
            for (const auto& [day, counts] : halves) {
                EXPECT_EQ(counts.first, counts.second)
                    << "day " << day << " seed " << seed << " afternoons free " << afternoonsFree;
            }
            EXPECT_EQ(halves.empty(), !afternoonsFree) << "seed " << seed;
        }
    }
}

TEST_F(DoubleLessonsTest, MorningsOfDifferentDaysGiveAtMostOneBlockADay) {
    const Changes link = {{pf::linkCount, "2次连课"}, {pf::linkLength, "2节连上"}};
    for (std::uint64_t seed : kSeeds) {
        school.teacher("张三", {{tf::linkType, "不同天的上午"}});
        school.plans = {{"初一1班", {lesson("语文", "张三", "5节", link)}},
                        {"初一2班", {lesson("数学", "张三", "5节", link)}}};
        begin(seed);
        doubles->run(teacher("张三"));
        const std::map<int, int> blocks = blocksByDay("张三");
        int total = 0;
        for (const auto& [day, count] : blocks) {
            EXPECT_EQ(count, 1) << "day " << day << " seed " << seed;
            total += count;
        }
        EXPECT_EQ(total, 4) << "seed " << seed;
        for (const char* name : {"初一1班", "初一2班"}) {
            for (const auto& [day, periods] :
                 periodsByDay(name, std::string(name) == "初一1班" ? "语文" : "数学")) {
                for (int p : periods) {
                    EXPECT_TRUE(engine.week.isMorning(p)) << name << " " << day << "." << p;
                }
            }
        }
    }
}

// ---- The spread pass ---------------------------------------------------------------------------

// Wednesday comes first (a quota of 2); without an available afternoon that day the pass ends for
// the whole week.
TEST_F(DoubleLessonsTest, SpreadPassEndsAtTheFirstDayWithoutAnAfternoon) {
    for (bool wednesdayAfternoon : {true, false}) {
        for (std::uint64_t seed : kSeeds) {
            school.plans = {{"初一1班",
                             {lesson("语文", "张三", "6节",
                                     {{pf::linkType, "连课分散"},
                                      {pf::linkCount, "2次连课"},
                                      {pf::linkLength, "2节连上"}})}}};
            school.extra.clear();
            school.add("keshifenpeizhu", {"组一|初一1班,|"});
            school.add("keshifenpei@组一", {"语文@3:2 节&自动|@"});
            if (!wednesdayAfternoon) {
                school.add("teacherlimit@张三", {"不排:3.5|不排:3.6|不排:3.7|"});
            }
            begin(seed);
            doubles->run(teacher("张三"));
            const auto days = periodsByDay("初一1班", "语文");
            if (!wednesdayAfternoon) {
                EXPECT_TRUE(days.empty()) << "seed " << seed;
                continue;
            }
            // One lesson in the morning and one in the afternoon, on two days, Wednesday first.
            ASSERT_EQ(days.size(), 2u) << "seed " << seed;
            EXPECT_TRUE(days.contains(3)) << "seed " << seed;
            for (const auto& [day, periods] : days) {
                ASSERT_EQ(periods.size(), 2u) << "day " << day << " seed " << seed;
                EXPECT_TRUE(engine.week.isMorning(periods[0])) << day;
                EXPECT_TRUE(engine.week.isAfternoon(periods[1])) << day;
            }
        }
    }
}

} // namespace
