/*
 * Checks changing a timetable's week shape. mapPosition moves one day.period position from an old
 * week to a new one. renumberFileLines applies it to every stored position in the condition and
 * timetable lines, all at once or not at all, and applyWeekToDocument decides what an in-memory
 * document needs. changeWeekInFile rewrites a .tz file while rotating up to five earlier versions,
 * and changeWeek and confirmWeek drive that from a session and its dialogs.
 */
#include "common/testing/temp_folder.h"
#include "tabwright/conditions/week_change.h"

#include "common/file_io.h"
#include "common/progress.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/shell/file_names.h"
#include "tabwright/shell/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;
using namespace tabwright::conditions;
using common::Position;
using tabwright::document::ConditionDocument;
using Lines = std::vector<std::string>;
namespace document = tabwright::document;

namespace {

// Week fields are days, early study, morning, afternoon and evening periods, as the cases below
// show.
constexpr document::Week kOld{5, 0, 4, 3, 0};
constexpr document::Week kNew{5, 1, 4, 2, 0};

TEST(MapPositionTest, KeepsEachPartOfTheDayInItsPlace) {
    struct Case {
        document::Week from, to;
        Position p;
        std::optional<Position> expected;
    };
    // Periods count through the day: early, then morning, afternoon and evening, and each keeps
    // its index within its own part. In kOld, {1, 4} is the fourth morning period and becomes 1
    // early + 4 = 5 in kNew. {2, 7} is the third afternoon period, which kNew lacks. Under {5, 2,
    // 4, 3, 1}, {3, 10} is the first evening period after 2 + 4 + 3 periods, and lands at 1 + 4 +
    // 3 + 1 = 9.
    const Case cases[] = {
        // One early period added, one afternoon period removed.
        {kOld, kNew, {1, 1}, Position{1, 2}},
        {kOld, kNew, {1, 4}, Position{1, 5}}, // fourth morning period
        {kOld, kNew, {2, 5}, Position{2, 6}}, // first afternoon period
        {kOld, kNew, {2, 6}, Position{2, 7}},
        {kOld, kNew, {2, 7}, std::nullopt}, // third afternoon period
        // Early and evening study, shrinking and growing.
        {{5, 2, 4, 3, 1}, {5, 1, 4, 3, 2}, {3, 1}, Position{3, 1}},
        {{5, 2, 4, 3, 1}, {5, 1, 4, 3, 2}, {3, 2}, std::nullopt},
        {{5, 2, 4, 3, 1}, {5, 1, 4, 3, 2}, {3, 3}, Position{3, 2}},
        {{5, 2, 4, 3, 1}, {5, 1, 4, 3, 2}, {3, 10}, Position{3, 9}},
        {{5, 0, 4, 3, 2}, {5, 0, 4, 3, 1}, {1, 9}, std::nullopt},
        {{5, 0, 5, 0, 2}, {5, 0, 4, 2, 1}, {1, 6}, Position{1, 7}}, // evening after no afternoon
        // Fewer mornings, fewer days.
        {{5, 0, 5, 3, 0}, {5, 0, 4, 3, 0}, {1, 5}, std::nullopt},
        {{5, 0, 5, 3, 0}, {5, 0, 4, 3, 0}, {1, 6}, Position{1, 5}},
        {{6, 0, 4, 3, 0}, kOld, {6, 1}, std::nullopt},
        {{6, 0, 4, 3, 0}, kOld, {5, 7}, Position{5, 7}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mapPosition(c.from, c.to, c.p), c.expected)
            << c.from.format() << " -> " << c.to.format() << " at " << c.p.day << "." << c.p.period;
    }
}

// Every kind of stored position, in a six-day week about to become kNew.
Lines conditionLines() {
    // The file starts as {6, 0, 4, 3, 0}, so in kNew every morning period moves up one, and
    // afternoon periods 5 and 6 become 6 and 7. The third afternoon period and all of day 6 have
    // nowhere to go. The 初二9班 limit names no listed class and must stay untouched.
    return {"weekcount_begin",
            "6|0|4|3|0|",
            "weekcount_end",
            "course_begin",
            "语文|自动|",
            "course_end",
            "teacher_begin",
            "张三|较均匀|较连续|自动|自动|自动|正常|李四,:1.4,6.1,2.7,|无所谓|",
            "李四|较均匀|较连续|自动|自动|自动|正常|王五,|无所谓|",
            "teacher_end",
            "classname_begin",
            "初一1班|",
            "classname_end",
            "ground_begin",
            "操场|",
            "ground_end",
            "jiaoyanzhu_begin",
            "语文组|张三,|",
            "jiaoyanzhu_end",
            "keshifenpeizhu_begin",
            "组1|初一1班,|",
            "keshifenpeizhu_end",
            "classlimit@初一1班_begin",
            "不排:1.4|不排:2.7|尽量不排:6.2|",
            "最佳位置:2.5|",
            "classlimit@初一1班_end",
            "groundlimit@操场_begin",
            "不排:3.5|",
            "groundlimit@操场_end",
            "courselimit@语文_begin",
            "不排:1.1|",
            "courselimit@语文_end",
            "teacherlimit@张三_begin",
            "不排:6.3|",
            "teacherlimit@张三_end",
            "classyupai@初一1班_begin",
            "语文:1.4|数学:1.4|",
            "classyupai@初一1班_end",
            "jiaoyanzhulimit@语文组_begin",
            "不排:2.5|",
            "jiaoyanzhulimit@语文组_end",
            "guanlianyupai_begin",
            "联1:2.6|联1:2.7|",
            "guanlianyupai_end",
            "keshifenpei@组1_begin",
            "语文@1:1 节&上午|6:0.5 节&自动|@",
            "keshifenpei@组1_end",
            "classlimit@初二9班_begin", // no such class: left alone
            "不排:2.7|",
            "classlimit@初二9班_end",
            "sheet@初一1班_begin",
            "1.4|1|语文|张三|||||",
            "2.7|1|数学|李四|||||",
            "sheet@初一1班_end"};
}

Lines timetableLines() {
    // The empty line checks that blank timetable lines pass through unchanged.
    return {"sheet@初一1班_begin", "2.5|2|语文|张三|操场||||", "6.4|1|数学|李四||||", "",
            "sheet@初一1班_end"};
}

TEST(RenumberFileLinesTest, RenumbersEveryStoredPositionAndTheWeekLine) {
    Lines conditions = conditionLines();
    Lines timetable = timetableLines();
    const RenumberResult result = renumberFileLines(conditions, timetable, kNew);
    ASSERT_TRUE(result.ok) << result.error;

    Lines expected = conditionLines();
    // Swaps one original line for its expected form, failing loudly if the line is missing, so a
    // mistyped line cannot pass silently.
    const auto set = [&](std::string_view old, std::string now) {
        const auto it = std::find(expected.begin(), expected.end(), old);
        ASSERT_NE(it, expected.end()) << old;
        *it = std::move(now);
    };
    set("6|0|4|3|0|", "5|1|4|2|0|");
    set("张三|较均匀|较连续|自动|自动|自动|正常|李四,:1.4,6.1,2.7,|无所谓|",
        "张三|较均匀|较连续|自动|自动|自动|正常|李四,:1.5,|无所谓|");
    set("不排:1.4|不排:2.7|尽量不排:6.2|", "不排:1.5|");
    set("最佳位置:2.5|", "最佳位置:2.6|");
    set("不排:3.5|", "不排:3.6|");
    set("不排:1.1|", "不排:1.2|");
    set("不排:6.3|", "");
    set("语文:1.4|数学:1.4|", "语文:1.5|数学:1.5|");
    set("不排:2.5|", "不排:2.6|");
    set("联1:2.6|联1:2.7|", "联1:2.7|");
    set("语文@1:1 节&上午|6:0.5 节&自动|@", "语文@1:1 节&上午|@");
    set("1.4|1|语文|张三|||||", "1.5|1|语文|张三|||||");
    set("2.7|1|数学|李四|||||", "");
    // An unmappable position is removed from its item, and a line that loses every item becomes an
    // empty string rather than vanishing, so line counts stay the same. In the keshifenpei line
    // the number before each ':' is mapped as a day alone, so the day-6 entry goes.
    EXPECT_EQ(conditions, expected);
    EXPECT_EQ(timetable, (Lines{"sheet@初一1班_begin", "2.6|2|语文|张三|操场||||", "", "",
                                "sheet@初一1班_end"}));
    // Nine positions are dropped: 6.1 and 2.7 in the teacher line, 2.7 and 6.2 in the class
    // limits, 6.3, the linked 2.7, the day-6 entry, the sheet's 2.7 and the timetable's 6.4.
    EXPECT_EQ(result.dropped, 9);
}

TEST(RenumberFileLinesTest, AnEntityListedTwiceIsRenumberedOnce) {
    Lines conditions = {"weekcount_begin", "5|0|4|3|0|",
                        "weekcount_end",   "classname_begin",
                        "初一1班|",        "初一1班|",
                        "classname_end",   "classlimit@初一1班_begin",
                        "不排:1.1|",       "classlimit@初一1班_end"};
    Lines timetable;
    ASSERT_TRUE(renumberFileLines(conditions, timetable, document::Week{5, 1, 4, 3, 0}).ok);
    // 初一1班 is listed twice, yet the limit moves once, from 1.1 to 1.2, and not on to 1.3.
    EXPECT_EQ(conditions[8], "不排:1.2|");
}

TEST(RenumberFileLinesTest, AnItemHoldingOnlyAPositionKeepsItsShape) {
    Lines conditions = {"weekcount_begin",          "5|0|4|3|0|",    "weekcount_end",
                        "classname_begin",          "初一1班|",      "classname_end",
                        "classlimit@初一1班_begin", "1.1|不排:2.1|", "classlimit@初一1班_end"};
    Lines timetable;
    ASSERT_TRUE(renumberFileLines(conditions, timetable, document::Week{5, 1, 4, 3, 0}).ok);
    // An item that is only a position, with no label, is mapped the same way and stays unlabelled.
    EXPECT_EQ(conditions[7], "1.2|不排:2.2|");
}

TEST(RenumberFileLinesTest, AnythingButANumberChangesNothing) {
    struct Case {
        std::string_view good;
        std::string bad;
    };
    // Each bad value fails the whole call with an error, and leaves both vectors exactly as they
    // were, although the other lines could have been mapped. Nine morning periods count as out of
    // range.
    const Case cases[] = {
        {"6|0|4|3|0|", "6|0|4|3|"},
        {"6|0|4|3|0|", "6|0|9|3|0|"},
        {"最佳位置:2.5|", "最佳位置:二.5|"},
        {"不排:3.5|", "不排|"},
        {"联1:2.6|联1:2.7|", "联1:2.6|联1:|"},
        {"张三|较均匀|较连续|自动|自动|自动|正常|李四,:1.4,6.1,2.7,|无所谓|",
         "张三|较均匀|较连续|自动|自动|自动|正常|李四,:1.4,星期一,|无所谓|"},
        {"语文@1:1 节&上午|6:0.5 节&自动|@", "语文@一:1 节&上午|@"},
        {"2.7|1|数学|李四|||||", "2.x|1|数学|李四|||||"},
    };
    for (const Case& c : cases) {
        Lines conditions = conditionLines();
        *std::find(conditions.begin(), conditions.end(), c.good) = c.bad;
        const Lines before = conditions;
        Lines timetable = timetableLines();
        const RenumberResult result = renumberFileLines(conditions, timetable, kNew);
        EXPECT_FALSE(result.ok) << c.bad;
        EXPECT_FALSE(result.error.empty()) << c.bad;
        EXPECT_EQ(conditions, before) << c.bad;
        EXPECT_EQ(timetable, timetableLines()) << c.bad;
    }

    Lines conditions = conditionLines();
    Lines timetable = timetableLines();
    // A bad day in the timetable block also fails the call, and puts the offending text in the
    // error. The condition lines stay untouched.
    timetable[2] = "第六天|1|数学|李四||||";
    const RenumberResult result = renumberFileLines(conditions, timetable, kNew);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("第六天"), std::string::npos) << result.error;
    EXPECT_EQ(conditions, conditionLines());
}

TEST(ApplyWeekToDocumentTest, AppendsOnlyAMissingWeekAndComparesTheFields) {
    ConditionDocument missing({"course_begin", "语文|", "course_end"});
    // A document without a week section simply gets one appended at its end.
    EXPECT_EQ(applyWeekToDocument(missing, kNew), WeekDocumentStep::Appended);
    EXPECT_EQ(missing.lines(), (Lines{"course_begin", "语文|", "course_end", "weekcount_begin",
                                      "5|1|4|2|0|", "weekcount_end"}));

    const Lines stored = {"weekcount_begin", "5|0|4|3|0|", "weekcount_end"};
    ConditionDocument same(stored);
    EXPECT_EQ(applyWeekToDocument(same, kOld), WeekDocumentStep::Unchanged);
    ConditionDocument different(stored);
    // A different stored week is reported as a Change but not written, so the document keeps its
    // old lines.
    EXPECT_EQ(applyWeekToDocument(different, kNew), WeekDocumentStep::Change);
    EXPECT_EQ(different.lines(), stored);
    ConditionDocument empty({"weekcount_begin", "weekcount_end"});
    // An empty week section also counts as a Change.
    EXPECT_EQ(applyWeekToDocument(empty, kOld), WeekDocumentStep::Change);
}

class ChangeWeekTest : public ::testing::Test {
protected:
    // Each test starts from a fresh folder holding 学校.tz with both the condition block and the
    // timetable block.
    void SetUp() override {
        m_folder = common::testing::uniqueTempFolder("tw_week");
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_file = m_folder / "学校.tz";
        ASSERT_TRUE(
            tabwright::document::writeTzFile(m_file, {conditionLines(), timetableLines()}).ok);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string bytesOf(const fs::path& path) {
        std::string error;
        // A file that cannot be read becomes '(missing)', so comparing a removed version with real
        // bytes fails as an ordinary mismatch.
        return common::readWholeFile(path, error).value_or("(missing)");
    }

    fs::path m_folder;
    fs::path m_file;
};

TEST_F(ChangeWeekTest, RewritesTheFileAndKeepsFiveEarlierVersions) {
    std::vector<std::string> before;
    const document::Week shapes[] = {{6, 0, 4, 3, 1}, {6, 0, 4, 3, 0}};
    // Adding and removing an evening period in turn drops no stored position, yet changes the week
    // line every time, so all six rewrites succeed.
    for (int change = 0; change < 6; ++change) {
        before.push_back(bytesOf(m_file));
        const WeekChangeOutcome outcome = changeWeekInFile(m_file, shapes[change % 2]);
        ASSERT_TRUE(outcome.ok) << outcome.message;
        EXPECT_EQ(outcome.message,
                  "已成功完成修改！请重新打开课表文件：“" + fs::absolute(m_file).string() + "”!");
    }
    // Version n holds the file as it was before the (7 - n)-th change; the first state is gone.
    for (int n = 1; n <= 5; ++n) {
        // before[6 - n]: version 1 holds the state just before the sixth change, and version 5 the
        // state before the second.
        EXPECT_EQ(bytesOf(tabwright::shell::earlierVersion(m_file, n)), before[6 - n]) << n;
    }
    // At most five versions are kept, so the original content is gone.
    EXPECT_FALSE(fs::exists(tabwright::shell::earlierVersion(m_file, 6)));

    const auto read = tabwright::document::readTzFile(m_file);
    ASSERT_TRUE(read.content) << read.error;
    // Six changes end on shapes[1], which equals the starting week.
    EXPECT_EQ(read.content->conditionLines[1], "6|0|4|3|0|");
}

TEST_F(ChangeWeekTest, RenumbersBothBlocksOnDisk) {
    const WeekChangeOutcome outcome = changeWeekInFile(m_file, kNew);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    const auto read = tabwright::document::readTzFile(m_file);
    // Both blocks are rewritten: the timetable's 2.5 becomes 2.6 and its day-6 line is emptied.
    ASSERT_TRUE(read.content && read.content->timetableLines);
    EXPECT_EQ(read.content->conditionLines[1], "5|1|4|2|0|");
    EXPECT_EQ((*read.content->timetableLines)[1], "2.6|2|语文|张三|操场||||");
    EXPECT_EQ((*read.content->timetableLines)[2], "");
}

TEST_F(ChangeWeekTest, AFailureLeavesTheFileAndItsVersionsAlone) {
    Lines bad = conditionLines();
    *std::find(bad.begin(), bad.end(), "最佳位置:2.5|") = "最佳位置:1.x|";
    ASSERT_TRUE(tabwright::document::writeTzFile(m_file, {bad, timetableLines()}).ok);
    // The 1.x value makes renumbering fail.
    const std::string original = bytesOf(m_file);
    ASSERT_TRUE(common::writeFileVerified(tabwright::shell::earlierVersion(m_file, 1), "v1").ok);

    const WeekChangeOutcome outcome = changeWeekInFile(m_file, kNew);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.message.find("1.x"), std::string::npos) << outcome.message;
    // The file keeps its bytes, version 1 keeps 'v1' and no version 2 appears, so nothing was
    // rotated.
    EXPECT_EQ(bytesOf(m_file), original);
    EXPECT_EQ(bytesOf(tabwright::shell::earlierVersion(m_file, 1)), "v1");
    EXPECT_FALSE(fs::exists(tabwright::shell::earlierVersion(m_file, 2)));

    const WeekChangeOutcome missing = changeWeekInFile(m_folder / "无此文件.tz", kNew);
    // A missing file fails without creating any version.
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(fs::exists(tabwright::shell::earlierVersion(m_folder / "无此文件.tz", 1)));
}

TEST_F(ChangeWeekTest, TheSessionNeedsACurrentFileAndIsEmptiedAfterwards) {
    common::testing::ScriptedDialogs dialogs;
    common::testing::RecordingProgress progress;
    tabwright::shell::Session session(dialogs, progress, m_folder / "settings" / "path.ini");
    session.document().appendLine("weekcount_begin");
    // A session with no current file refuses and keeps its document.
    EXPECT_FALSE(changeWeek(session, kNew).ok);
    EXPECT_FALSE(session.document().empty());

    ASSERT_EQ(session.openFile(m_file), tabwright::shell::OpenOutcome::Opened);
    session.setModified(true);
    const WeekChangeOutcome outcome = changeWeek(session, kNew);
    ASSERT_TRUE(outcome.ok) << outcome.message;
    // On success the session empties its document and clears the modified flag that was set just
    // before, and version 1 exists.
    EXPECT_TRUE(session.document().empty());
    EXPECT_FALSE(session.modified());
    EXPECT_TRUE(fs::exists(tabwright::shell::earlierVersion(m_file, 1)));
}

// The week window's OK, headless: every question and message goes through the dialogs.
class ConfirmWeekTest : public ChangeWeekTest {
protected:
    // The session's settings path lies in a temporary folder of its own, apart from the .tz
    // folder.
    ConfirmWeekTest()
        : m_session(m_dialogs, m_progress,
                    common::testing::uniqueTempFolder("tw_cw") / "path.ini") {}

    void openFile() {
        ASSERT_EQ(m_session.openFile(m_file), tabwright::shell::OpenOutcome::Opened);
        // Clearing modified after opening lets the tests tell whether confirmWeek set it.
        m_session.setModified(false);
    }

    common::testing::ScriptedDialogs m_dialogs;
    common::SilentProgress m_progress;
    tabwright::shell::Session m_session;
};

TEST_F(ConfirmWeekTest, TheSchoolTypeComesFirstThenANewWeekIsStored) {
    // Without a school type, confirmWeek asks for one, stays open and stores nothing.
    EXPECT_EQ(confirmWeek(m_session, m_dialogs, kNew, std::nullopt), WeekConfirmOutcome::Stay);
    EXPECT_EQ(m_dialogs.shownTexts(), Lines{"请选择学校所属类型！"});
    EXPECT_FALSE(m_session.modified());
    EXPECT_FALSE(m_session.schoolType());

    // With no file open, the new week goes straight into the document and the window closes.
    EXPECT_EQ(confirmWeek(m_session, m_dialogs, kNew, 2), WeekConfirmOutcome::Close);
    EXPECT_EQ(m_session.schoolType(), 2);
    EXPECT_TRUE(m_session.modified());
    EXPECT_EQ(m_session.document().sectionLines(document::singletonSection("weekcount")),
              Lines{"5|1|4|2|0|"});
    // The same week again: closes without a question, still counts as a change.
    m_session.setModified(false);
    EXPECT_EQ(confirmWeek(m_session, m_dialogs, kNew, 2), WeekConfirmOutcome::Close);
    EXPECT_TRUE(m_session.modified());
    EXPECT_EQ(m_dialogs.shown().size(), 1u);
}

TEST_F(ConfirmWeekTest, ADifferentWeekAsksThenCancelKeepsEverything) {
    openFile();
    const std::string original = bytesOf(m_file);
    // The opened file's week is 6|0|4|3|0, so kNew differs and a warning question is asked. Cancel
    // keeps the file, the current file and the version list.
    m_dialogs.queueAnswer(common::Answer::Cancel);
    EXPECT_EQ(confirmWeek(m_session, m_dialogs, kNew, 1), WeekConfirmOutcome::Cancel);
    ASSERT_EQ(m_dialogs.shown().size(), 1u);
    EXPECT_EQ(m_dialogs.shown()[0].text.rfind("注意：您真的要修改周课时特征吗？", 0), 0u);
    EXPECT_EQ(bytesOf(m_file), original);
    EXPECT_EQ(m_session.currentFile(), m_file);
    EXPECT_FALSE(fs::exists(tabwright::shell::earlierVersion(m_file, 1)));
}

TEST_F(ConfirmWeekTest, NoRenumbersTheFileAndForgetsIt) {
    openFile();
    // Answering No takes the renumbering path: the file is rewritten, a success message follows,
    // and the session forgets the file.
    m_dialogs.queueAnswer(common::Answer::No);
    EXPECT_EQ(confirmWeek(m_session, m_dialogs, kNew, 1), WeekConfirmOutcome::Rewritten);
    const Lines texts = m_dialogs.shownTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1],
              "已成功完成修改！请重新打开课表文件：“" + fs::absolute(m_file).string() + "”!");
    EXPECT_FALSE(m_session.currentFile());
    EXPECT_TRUE(m_session.document().empty());
    EXPECT_FALSE(m_session.modified());
    EXPECT_EQ(tabwright::document::readTzFile(m_file).content->conditionLines[1], "5|1|4|2|0|");
}

TEST_F(ConfirmWeekTest, ATimetableNotOnDiskIsSavedFirstAndACancelledSaveStays) {
    // A differing week with no file on disk needs saving first. After the queued No, the cancelled
    // save dialog leaves the stored week and returns Stay.
    m_session.document().appendLines({"weekcount_begin", "5|0|4|3|0|", "weekcount_end"});
    m_dialogs.queueAnswer(common::Answer::No);
    m_dialogs.queueFile(std::nullopt); // the save dialog is cancelled
    EXPECT_EQ(confirmWeek(m_session, m_dialogs, kNew, 1), WeekConfirmOutcome::Stay);
    EXPECT_EQ(m_session.document().sectionLines(document::singletonSection("weekcount")),
              Lines{"5|0|4|3|0|"});
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
}

TEST_F(ConfirmWeekTest, AWeekOutsideTheLimitsOpensTheWindowOnTheDefaults) {
    // The week every reader refuses: nine morning periods.
    ConditionDocument nine({"weekcount_begin", "5|0|9|3|0|", "weekcount_end"});
    // An out-of-range week shows one error and falls back to Week{}. A valid one is returned as
    // stored, and an empty document falls back silently.
    EXPECT_EQ(weekForWindow(nine, m_dialogs), document::Week{});
    EXPECT_EQ(m_dialogs.shownTexts(), Lines{"数据文件初始化错误！"});
    ConditionDocument stored({"weekcount_begin", "6|1|4|4|2|", "weekcount_end"});
    EXPECT_EQ(weekForWindow(stored, m_dialogs), (document::Week{6, 1, 4, 4, 2}));
    EXPECT_EQ(weekForWindow(ConditionDocument{}, m_dialogs), document::Week{});
    EXPECT_EQ(m_dialogs.shown().size(), 1u);
}

} // namespace
