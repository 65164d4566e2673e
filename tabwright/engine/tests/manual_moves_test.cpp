/*
 * Tests the hand-move checker of a timetable: whether one lesson may go to a target, how the
 * exchange switches turn refusals into notices, the order in which the rules refuse, moving merged
 * classes together, listing targets, offering to clear a misplaced half period, and swapping two
 * cells. The fixture builds a school of three classes over a five-day week. Each case calls
 * begin() with an optional switch line, then sets up cells with put/block, and compares answers,
 * records and the timetable. Cases that vary the switches copy the school first and restore it
 * afterwards, because begin adds an exchangeset section to it.
 */
#include "tabwright/engine/moves/manual_moves.h"

#include "tabwright/engine/tests/school_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace tabwright::engine;
using namespace tabwright::engine::school_fixture;
using common::Position;

namespace {

// Builds an allowing Answer whose notice text defaults to empty, so allow() means allowed with
// nothing to tell.
Answer allow(std::string notices = {}) { return {true, std::move(notices)}; }

// Eight "1|" fields, one per switch, in the order listed by the last test: MoveFixed,
// UseForbidden, WarnCombined, WarnFixed, WarnForbidden, WarnUneven, AllowBothHalves,
// WarnBothHalves.
const std::string kAllOn = "1|1|1|1|1|1|1|1|";

// 5 days of 1 early (1), 4 morning (2-5), 3 afternoon (6-8) and 1 evening (9) period.
class ManualMovesTest : public SchoolTest {
protected:
    // 赵六 is locked and 钱七 may not teach in both halves of a day. 初一1班's 数学 is merged with 初一2班 and
    // 初一3班, so 李四 teaches all three at once. 英语 and 音乐 both use 机房, so they collide. 张三 teaches 语文
    // in 初一1班 and 初一2班, which lets a target clash with the teacher's other class.
    ManualMovesTest() {
        school.week = {"5|1|4|3|1|"};
        school.teacher("赵六", {{tf::locked, "1"}});
        school.teacher("钱七", {{tf::ampm, "不能同时出现"}});
        school.teacher("孙八", {});
        school.plans = {
            {"初一1班",
             {lesson("语文", "张三", "5节"),
              lesson("数学", "李四", "5节", {{pf::merged, "初一2班,初一3班,"}}),
              lesson("英语", "王五", "4节", {{pf::venue, "机房"}}), lesson("物理", "赵六", "3节"),
              lesson("美术", "钱七", "2节"), lesson("体育", "孙八", "0.5节")}},
            {"初一2班",
             {lesson("语文", "张三", "5节"), lesson("数学", "李四", "5节"),
              lesson("音乐", "钱七", "2节", {{pf::venue, "机房"}})}},
            {"初一3班", {lesson("语文", "孙八", "5节"), lesson("数学", "李四", "5节")}},
        };
    }

    // Empty until begin() runs, so check and the other helpers must be called after begin.
    std::optional<ManualMoves> moves;

    // The switches line, or none for a document without the section.
    void begin(const std::string& switches = {}) {
        // With no switch line the document has no exchangeset section, and ManualMoves falls back
        // to its defaults (see the last test in the anonymous namespace).
        if (!switches.empty()) {
            school.add("exchangeset", {switches});
        }
        start();
        // Built from the school as it stands at this call; later changes to school take effect
        // only after another begin.
        moves.emplace(*rules, school.build());
    }
    // Folds moveCheck's bool result and its message out-parameter into one Answer, so a single
    // EXPECT_EQ checks both.
    Answer check(std::string_view className, std::string_view course, Position target) {
        std::string message;
        const bool allowed =
            moves->moveCheck(cls(className), line(className, course), target, message);
        return {allowed, message};
    }
};

// Period 1 is early, 2-8 regular (morning and afternoon together) and 9 evening. Positions of the
// same kind match on any day, so 1.5 and 1.6 match. The refusal names the kind of the first
// position: {1,3} against {1,1} gives the regular message, and {1,1} against {2,2} gives the early
// one.
TEST(DayPartsCompatible, EarlyRegularAndEveningPeriodsStayApart) {
    const weekstructure week{5, 1, 4, 3, 1};
    const std::string early = "早自习课程不能与非早自习课程互换！";
    const std::string evening = "晚自习课程不能与非晚自习课程交换课程互换！";
    const std::string regular = "上、下午课程不能与非上下午课程交换课程互换！";
    struct Case {
        Position a;
        Position b;
        std::string message; // empty: compatible
    };
    const Case cases[] = {
        {{1, 1}, {2, 1}, ""},      {{1, 1}, {2, 2}, early},   {{1, 9}, {3, 9}, ""},
        {{1, 9}, {1, 8}, evening}, {{1, 3}, {1, 9}, regular}, {{1, 3}, {1, 1}, regular},
        {{1, 3}, {5, 8}, ""},      {{1, 5}, {1, 6}, ""},
    };
    for (const Case& c : cases) {
        std::string message;
        // message must stay empty when the two positions are compatible.
        EXPECT_EQ(dayPartsCompatible(week, c.a, c.b, message), c.message.empty())
            << common::positionText(c.a) << " " << common::positionText(c.b);
        EXPECT_EQ(message, c.message);
    }
}

// 2.3 holds a fixed 英语, 2.4 is blocked, and 3.2 is a "不排" position of 语文 through courselimit.
// Period 3 reads as "上午第2节" because period 1 is the early period.
TEST_F(ManualMovesTest, SwitchesDecideOnFixedBlockedAndForbiddenTargets) {
    school.add("courselimit@语文", {"不排:3.2|"});
    const std::string fixedRefusal = "由于初一1班星期二上午第2节预排了‘英语’课程或该课程属关联课!\r"
                                     "若确实要调整，请重新设置‘调课设置’！";
    const std::string fixedNotice =
        "提示：初一1班星期二上午第2节预排了‘英语’课程或该课程是关联课！";
    const std::string blockedRefusal =
        "初一1班星期二上午第3节设置了‘不排’!若确实要在该位置排设课程，\r"
        "请重新设置‘课程互换设置’！";
    const std::string blockedNotice = "提示:初一1班星期二上午第3节设置了‘不排’！";
    const std::string forbidden = "“语文”课程已在‘排课限制’中设置了‘不排’，\r";
    const Position fixedCell{2, 3};
    const Position blockedCell{2, 4};
    const Position forbiddenCell{3, 2};
    struct Case {
        std::string switches;
        Position target;
        Answer expected;
    };
    const Case cases[] = {
        // Without the section: fixed, blocked and "不排" positions are all refused.
        {"", fixedCell, refuse(fixedRefusal)},
        {"", blockedCell, refuse(blockedRefusal)},
        {"", forbiddenCell, refuse(forbidden + "必须取消设置后，才能排在该位置！")},
        {"", {4, 4}, allow()},
        // Fixed lessons may be replaced (1), with (4) or without their notice.
        {"1|0|1|1|1|0|0|1|", fixedCell, allow(fixedNotice)},
        {"1|0|1|0|1|0|0|1|", fixedCell, allow()},
        {"1|0|1|1|1|0|0|1|", blockedCell, refuse(blockedRefusal)},
        // Blocked and "不排" positions may be used (2), with (5) or without their notice.
        {"0|1|1|1|1|0|0|1|", blockedCell, allow(blockedNotice)},
        {"0|1|1|1|0|0|0|1|", blockedCell, allow()},
        {"0|1|1|1|1|0|0|1|", fixedCell, refuse(fixedRefusal)},
        {"0|1|1|1|1|0|0|1|", forbiddenCell, allow(forbidden)},
        {"0|1|1|1|0|0|0|1|", forbiddenCell, allow()},
    };
    for (const Case& c : cases) {
        // begin() adds an exchangeset section, so without this copy and the restore below,
        // sections from earlier cases would pile up.
        School plain = school;
        begin(c.switches);
        put("初一1班", "英语", fixedCell, cellstatus::fixed);
        block("初一1班", blockedCell);
        // The 语文 lesson being moved is never placed, so only the target's state decides the
        // answer.
        EXPECT_EQ(check("初一1班", "语文", c.target), c.expected)
            << "[" << c.switches << "] " << common::positionText(c.target);
        school = plain;
    }
}

// A locked teacher is refused before anything else and ignores every switch. Next comes the
// both-halves rule, then a clash with the teacher's other classes, then the venue.
TEST_F(ManualMovesTest, RulesRefuseInTheirOrder) {
    const std::string locked =
        "<赵六>教师的课程已锁定，不能调整该教师课程！若确定要调整该教师课程，"
        "请进入该教师任课表，取消对这个教师的锁定！";
    const std::string bothHalves =
        "教师：钱七，已在<初一2班>班 该天上午安排了课程，根据教师特征设置：不能\r"
        "在某天上午或下午同时安排课程，该天教师下午不能再安排课程";
    struct Case {
        std::string switches;
        const char* course;
        Position target;
        Answer expected;
    };
    const Case cases[] = {
        // A locked teacher's lesson stays whatever the switches.
        {"", "物理", {3, 3}, refuse(locked)},
        {kAllOn, "物理", {3, 3}, refuse(locked)},
        {kAllOn, "物理", {2, 3}, refuse(locked)}, // onto a fixed lesson
        {kAllOn, "物理", {2, 4}, refuse(locked)}, // onto a blocked cell
        // "不能同时出现": refused unless switch 7 allows it; switch 8 gives the notice.
        {"", "美术", {4, 6}, refuse(bothHalves)},
        {"0|0|1|1|1|0|1|1|", "美术", {4, 6}, allow("提示：" + bothHalves)},
        {"0|0|1|1|1|0|1|0|", "美术", {4, 6}, allow()},
        {"", "美术", {4, 3}, allow()},
        // Then the teacher's other classes, then the venue.
        {"", "语文", {3, 4}, refuse("“张三”教师已在星期三上午第3节初一2班任教“语文”课程!")},
        {"", "英语", {5, 5}, refuse("“机房”在星期五上午第4节课已有1个班安排了课程！")},
    };
    for (const Case& c : cases) {
        School plain = school;
        begin(c.switches);
        // 音乐 at 4.2 puts 钱七 in a morning, so 美术 at 4.6 (an afternoon) breaks the both-halves rule
        // while 4.3 does not. 语文 at 3.4 keeps 张三 busy, and 音乐 at 5.5 takes 机房 away from 英语.
        put("初一1班", "英语", {2, 3}, cellstatus::fixed);
        block("初一1班", {2, 4});
        put("初一2班", "音乐", {4, 2});
        put("初一2班", "语文", {3, 4});
        put("初一2班", "音乐", {5, 5});
        EXPECT_EQ(check("初一1班", c.course, c.target), c.expected)
            << "[" << c.switches << "] " << c.course << " " << common::positionText(c.target);
        school = plain;
    }
    // "尽量不同时出现" never refuses, but the notice comes by default.
    school.teacher("钱七", {{tf::ampm, "尽量不同时出现"}});
    begin();
    put("初一2班", "音乐", {4, 2});
    EXPECT_EQ(check("初一1班", "美术", {4, 6}), allow("提示：" + bothHalves));
    // Outside the week (the staging row) is no target.
    EXPECT_FALSE(check("初一1班", "美术", {6, 3}).allowed);
}

// Switch 6 (WarnUneven) is on in the switched cases; both notices then come back joined by "\r",
// the uneven one first. With the defaults the same timetable gives no notice.
TEST_F(ManualMovesTest, UnevenDaysAndDayMaximaAreNoticesWhenAsked) {
    const std::string uneven = "初一1班：英语 课星期一课程偏多！";
    const std::string morningFull = "“王五”的上午课时数已达到3节，若该天确实要设置该门课程，\r"
                                    "请在‘教师特征输入’中重新设置‘每天上午最多课时数’！\r"
                                    "或将‘周课时分布’设为“较集中”";
    struct Case {
        std::string switches;
        int mondayLessons;
        Answer expected;
    };
    // 英语: 4 a week, so more than round(4 / 4) + 1 = 2 on one day is uneven; 王五 teaches 4 a
    // week, so 3 in a morning reach the automatic morning maximum.
    const Case cases[] = {
        {"0|0|1|1|1|1|0|1|", 3, allow(uneven + "\r" + morningFull)},
        {"0|0|1|1|1|1|0|1|", 2, allow()},
        {"", 3, allow()},
    };
    for (const Case& c : cases) {
        School plain = school;
        begin(c.switches);
        // Starts at period 2 because period 1 is the early period; three lessons fill 1.2 to 1.4.
        for (int p = 2; p < 2 + c.mondayLessons; ++p) {
            put("初一1班", "英语", {1, p});
        }
        EXPECT_EQ(check("初一1班", "英语", {1, 5}), c.expected)
            << "[" << c.switches << "] " << c.mondayLessons;
        school = plain;
    }
}

// All or nothing: when the second partner refuses after the first has been placed, the records and
// the timetable must equal their state before the call.
TEST_F(ManualMovesTest, MergedLessonsMoveTogetherOrNotAtAll) {
    const Position p{1, 3};
    // The partners in the line's list order; the second one refuses, after the first has moved.
    enum class Second { Free, Other, Fixed, Blocked, WeekFull };
    enum class First { Free, AlreadyThere };
    struct Case {
        const char* name;
        First first;
        Second second;
        bool moved;
    };
    const Case cases[] = {
        {"both partners free", First::Free, Second::Free, true},
        {"a partner already there", First::AlreadyThere, Second::Free, true},
        {"another course", First::Free, Second::Other, false},
        {"a fixed lesson", First::Free, Second::Fixed, false},
        {"a blocked cell", First::Free, Second::Blocked, false},
        {"the week's lessons reached", First::Free, Second::WeekFull, false},
    };
    for (const Case& c : cases) {
        begin();
        const Lines partners =
            engine.planLineOf(cls("初一1班"), line("初一1班", "数学"))->mergedClasses;
        // Without this stop, partners[1] below would read past the end of the list.
        ASSERT_EQ(partners.size(), 2u);
        const std::string& first = partners[0];
        const std::string& second = partners[1];
        put("初一1班", "数学", p); // the lesson moved by hand
        if (c.first == First::AlreadyThere) {
            // A partner that already holds the lesson at p adds no record, as the expected records
            // below show.
            put(first, "数学", p, cellstatus::fixed);
        }
        switch (c.second) {
        case Second::Free:
            break;
        case Second::Other:
            put(second, "语文", p);
            break;
        case Second::Fixed:
            put(second, "语文", p, cellstatus::fixed);
            break;
        case Second::Blocked:
            block(second, p);
            break;
        case Second::WeekFull:
            // Five 数学 at period 6 reach the plan's 5 a week, so a sixth at p is refused with the
            // week-count message instead of the merged-class one.
            for (int d = 1; d <= 5; ++d) {
                put(second, "数学", {d, 6});
            }
            break;
        }
        const auto before = engine.timetable;
        // Starts with an earlier entry to show that a successful move appends "class|d.p|" records
        // and a refused one leaves the list untouched.
        std::vector<std::string> records{"earlier|2.2|"};
        std::string message;
        EXPECT_EQ(
            moves->mergedClassMove(cls("初一1班"), line("初一1班", "数学"), p, message, records),
            c.moved)
            << c.name;
        if (!c.moved) {
            EXPECT_EQ(message, c.second == Second::WeekFull
                                   ? "“" + second + "：数学”课程本周课时数已达到教学计划的5节！"
                                   : "‘" + second + ":数学’是合班课，调整后该课程不再合班同时上！")
                << c.name;
            EXPECT_EQ(records, Lines{"earlier|2.2|"}) << c.name;
            EXPECT_EQ(engine.timetable, before) << c.name << ": nothing moves";
            continue;
        }
        EXPECT_TRUE(message.empty()) << c.name;
        Lines expected{"earlier|2.2|"};
        if (c.first == First::Free) {
            expected.push_back(first + "|1.3|");
        }
        expected.push_back(second + "|1.3|");
        EXPECT_EQ(records, expected) << c.name;
        for (const std::string& partner : partners) {
            EXPECT_EQ(at(partner, p).course, "数学") << c.name;
            EXPECT_EQ(at(partner, p).teacher, "李四") << c.name;
        }
        EXPECT_EQ(at(second, p).status, cellstatus::placed) << c.name;
    }
}

// 语文 at 1.3 is a regular period, so its targets are periods 2-8 of every day, minus itself and the
// refused cells. An occupied cell counts only if the exchange works both ways: 3.5 is refused
// because 英语 may not come back to 1.3, while 数学 at 4.2 is accepted.
TEST_F(ManualMovesTest, TargetsAreTheFreePositionsOfTheSameDayPartKind) {
    school.add("courselimit@英语", {"不排:1.3|"});
    begin();
    put("初一1班", "语文", {1, 3});                    // the selected lesson
    put("初一1班", "英语", {2, 3}, cellstatus::fixed); // refused: fixed
    block("初一1班", {2, 4});                          // refused: blocked
    put("初一2班", "语文", {2, 5});                    // refused: 张三 is busy
    put("初一1班", "英语", {3, 5});                    // refused: 英语 may not come to 1.3
    put("初一1班", "数学", {4, 2});                    // an exchange both ways is fine
    Lines expected;
    for (int d = 1; d <= 5; ++d) {
        for (int p = 2; p <= 8; ++p) {
            const std::string t = common::positionText(d, p);
            if (t != "1.3" && t != "2.3" && t != "2.4" && t != "2.5" && t != "3.5") {
                expected.push_back(t);
            }
        }
    }
    EXPECT_EQ(moves->targets("初一1班", {1, 3}, dialogs), expected);

    put("初一1班", "语文", {2, 1});
    // An early lesson is offered only period 1 of the other days, and an evening lesson only
    // period 9.
    EXPECT_EQ(moves->targets("初一1班", {2, 1}, dialogs), (Lines{"1.1", "3.1", "4.1", "5.1"}));
    put("初一1班", "语文", {4, 9});
    EXPECT_EQ(moves->targets("初一1班", {4, 9}, dialogs), (Lines{"1.9", "2.9", "3.9", "5.9"}));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(ManualMovesTest, AWholeLessonInASecondHalfIsOfferedForClearing) {
    const std::string question =
        "数学　课程没有半节课？但却排在了半节课的位置上，是否清除这个位置上的课程。";
    // The same setup runs once for each answer; a single queued answer is enough because only one
    // question is asked.
    for (const auto answer : {common::Answer::Yes, common::Answer::No}) {
        begin();
        // 数学 is a whole-period line placed as a second half, so a question is asked. 体育 is 0.5节,
        // so no question is asked for it.
        putSplit("初一1班", "语文", "数学", {4, 4});
        putSplit("初一1班", "语文", "体育", {5, 4}); // a half-period line: nothing to ask
        common::testing::ScriptedDialogs asked;
        asked.queueAnswer(answer);
        moves->targets("初一1班", {4, 4}, asked);
        moves->targets("初一1班", {5, 4}, asked);
        EXPECT_EQ(asked.shownTexts(), Lines{question});
        const classsheetinfm& cell = at("初一1班", {4, 4});
        EXPECT_EQ(cell.course, "语文");
        // Yes clears the second course, teacher and venue; either answer leaves the first half's
        // 语文 in place.
        if (answer == common::Answer::Yes) {
            EXPECT_TRUE(cell.secondCourse.empty() && cell.secondTeacher.empty() &&
                        cell.secondVenue.empty());
        } else {
            EXPECT_EQ(cell.secondCourse, "数学");
            EXPECT_EQ(cell.secondTeacher, "李四");
        }
        EXPECT_EQ(at("初一1班", {5, 4}).secondCourse, "体育");
    }
}

TEST_F(ManualMovesTest, SwitchesComeFromTheDocumentOrTheirDefaults) {
    using Switch = tabwright::document::ExchangeRecord::Switch;
    begin();
    for (const auto& [which, on] :
         {std::pair{Switch::MoveFixed, false}, std::pair{Switch::UseForbidden, false},
          std::pair{Switch::WarnCombined, true}, std::pair{Switch::WarnFixed, true},
          std::pair{Switch::WarnForbidden, true}, std::pair{Switch::WarnUneven, false},
          std::pair{Switch::AllowBothHalves, false}, std::pair{Switch::WarnBothHalves, true}}) {
        EXPECT_EQ(moves->switches().isOn(which), on) << static_cast<int>(which);
    }
    School plain = school;
    // Field 1 turns MoveFixed on and field 8 turns WarnBothHalves off, against their defaults.
    begin("1|1|0|0|0|1|1|0|");
    EXPECT_TRUE(moves->switches().isOn(Switch::MoveFixed));
    EXPECT_FALSE(moves->switches().isOn(Switch::WarnBothHalves));
    school = plain;
}

} // namespace

// Each refused swap must leave the records empty and the timetable unchanged. An outside-the-week
// target or a swap with itself is refused with an empty message.
TEST_F(ManualMovesTest, ASwapChecksBothLessonsAndChangesNothingWhenRefused) {
    begin();
    put("初一1班", "语文", {1, 3});
    put("初一1班", "英语", {2, 5});
    put("初一2班", "音乐", {1, 3}); // 机房 taken at 1.3
    put("初一2班", "语文", {3, 4}); // 张三 busy at 3.4
    const auto before = engine.timetable;
    const int c = cls("初一1班");
    struct Case {
        Position from;
        Position to;
        std::string refusal;
    };
    const Case cases[] = {
        {{1, 3}, {1, 1}, "上、下午课程不能与非上下午课程交换课程互换！"},
        {{1, 3}, {3, 4}, "“张三”教师已在星期三上午第3节初一2班任教“语文”课程!"},
        // 语文 may go to 2.5, but 英语 cannot come back to 1.3.
        {{1, 3}, {2, 5}, "“机房”在星期一上午第2节课已有1个班安排了课程！"},
        {{1, 3}, {6, 3}, ""}, // outside the week
        {{1, 3}, {1, 3}, ""}, // the same lesson
    };
    for (const Case& k : cases) {
        const SwapResult result = moves->swap(c, k.from, k.to);
        EXPECT_FALSE(result.swapped) << common::positionText(k.to);
        EXPECT_EQ(result.refusal, k.refusal) << common::positionText(k.to);
        EXPECT_TRUE(result.records.empty());
        EXPECT_EQ(engine.timetable, before) << common::positionText(k.to);
    }
    // Allowed: both cells change, and the notices of both checks are joined.
    const SwapResult moved = moves->swap(c, {2, 5}, {4, 3});
    EXPECT_TRUE(moved.swapped);
    EXPECT_TRUE(moved.refusal.empty());
    EXPECT_EQ(at("初一1班", {4, 3}).course, "英语");
    EXPECT_FALSE(at("初一1班", {2, 5}).occupied());
}

// All three classes hold 数学 at 1.4. When 初一3班 is busy at 4.2, 初一1班 still moves but no partner
// does; 初一2班 stays empty at 4.2 and the warning explains why.
TEST_F(ManualMovesTest, ASwapTakesMergedClassesAlongOrWarns) {
    const Position from{1, 4};
    const Position to{4, 2};
    for (const bool partnerBusy : {false, true}) {
        School plain = school;
        begin();
        for (const char* name : {"初一1班", "初一2班", "初一3班"}) {
            put(name, "数学", from);
        }
        if (partnerBusy) {
            put("初一3班", "语文", to);
        }
        const SwapResult result = moves->swap(cls("初一1班"), from, to);
        EXPECT_TRUE(result.swapped);
        EXPECT_EQ(at("初一1班", to).course, "数学");
        if (partnerBusy) {
            // Nothing of the merged move stays; the warning says why (on by default).
            EXPECT_TRUE(result.records.empty());
            EXPECT_EQ(result.warning, "‘初一3班:数学’是合班课，调整后该课程不再合班同时上！");
            EXPECT_FALSE(at("初一2班", to).occupied());
        } else {
            Lines expected; // in the line's order of merged classes
            for (const std::string& partner :
                 engine.planLineOf(cls("初一1班"), line("初一1班", "数学"))->mergedClasses) {
                expected.push_back(partner + "|4.2|");
            }
            EXPECT_EQ(result.records, expected);
            EXPECT_TRUE(result.warning.empty());
            EXPECT_EQ(at("初一3班", to).course, "数学");
        }
        school = plain;
    }
    // With the warning switched off the swap says nothing.
    begin("0|0|0|1|1|0|0|1|");
    put("初一1班", "数学", from);
    put("初一3班", "语文", to);
    const SwapResult quiet = moves->swap(cls("初一1班"), from, to);
    EXPECT_TRUE(quiet.swapped);
    EXPECT_TRUE(quiet.warning.empty());
}
