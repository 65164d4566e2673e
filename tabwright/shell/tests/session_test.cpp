/*
 * Exercises Session end to end against real files in a per-test temporary folder: opening .tz
 * files into the condition document and the engine, saving and its fallbacks, the questions asked
 * before changes are discarded, passwords, automatic backups, rotation of earlier versions, and
 * importing conditions and FET files. Dialog answers, file names and texts are queued in advance
 * and progress is recorded. The clock and the file writer are replaced through setClock and
 * setFileWriter, so timestamped names and failing writes can be produced on demand. The session's
 * settings file sits in a settings subfolder of the test folder, so a test can see whether a step
 * wrote it.
 */
#include "tabwright/shell/session.h"

#include "tabwright/document/tests/fet_test_school.h"

#include "common/file_io.h"
#include "common/testing/scripted_dialogs.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/shell/file_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace tabwright::shell;
using namespace tabwright::document;
using common::Answer;
using common::testing::RecordingProgress;
using common::testing::ScriptedDialogs;
using Lines = std::vector<std::string>;

namespace {

// Two classes, two courses and a five-day week of 4 morning plus 3 afternoon periods. The last
// three lines are the adjustment record, which a save drops, so saved conditions are compared with
// this list minus three lines.
Lines schoolLines() {
    return {"weekcount_begin",
            "5|0|4|3|0|",
            "weekcount_end",
            "course_begin",
            "语文|自动|自动|是|不是|正常|无所谓||",
            "数学|自动|自动|是|是|正常|无所谓||",
            "course_end",
            "teacher_begin",
            "张三|",
            "李四|",
            "teacher_end",
            "classname_begin",
            "初一1班|",
            "初一2班|",
            "classname_end",
            "classplan@初一1班_begin",
            "语文|张三|6节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "数学|李四|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "classplan@初一1班_end",
            "classplan@初一2班_begin",
            "数学|李四|5节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||",
            "classplan@初一2班_end",
            "tiaokejilu_begin",
            "调课记录",
            "tiaokejilu_end"};
}

class SessionTest : public ::testing::Test {
protected:
    // The folder of this test, known before the session is built (path.ini and its backups).
    static fs::path testFolder() {
        // The test name plus the process id keeps tests and parallel runs apart. It is static
        // because m_folder, and through it the session's settings path, are initialised from it
        // before SetUp runs.
        return fs::temp_directory_path() /
               ("tw_session_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
    }

    void SetUp() override {
        // Clears anything left by an earlier crashed run with the same name before recreating the
        // folder.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        // A fixed clock makes the minute stamps in emergency and automatic backup names
        // predictable.
        m_session.setClock([] {
            std::tm t{};
            t.tm_year = 126;
            t.tm_mon = 11;
            t.tm_mday = 13;
            t.tm_hour = 9;
            t.tm_min = 5;
            return t;
        });
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // A .tz file with the school and a timetable block.
    fs::path writeSchool(const std::string& name, const Lines& conditions,
                         std::optional<Lines> timetable = std::nullopt) {
        const fs::path path = m_folder / name;
        // EXPECT instead of ASSERT, because ASSERT cannot be used in a function that returns a
        // value; the path is returned even when the write fails.
        EXPECT_TRUE(writeTzFile(path, {conditions, timetable}).ok);
        return path;
    }

    TzContent readBack(const fs::path& path) {
        TzReadResult read = readTzFile(path);
        EXPECT_TRUE(read.content) << read.error;
        // After a failed read the test is already marked failed; empty content is returned so the
        // caller's comparisons can still run.
        return read.content.value_or(TzContent{});
    }

    fs::path m_folder = testFolder();
    ScriptedDialogs m_dialogs;
    RecordingProgress m_progress;
    // Declared after m_folder, and members are initialised in declaration order, so the folder
    // already exists as a value when the settings path is built from it.
    Session m_session{m_dialogs, m_progress, m_folder / "settings" / "path.ini"};
};

// Timetable block containing entries that must not load: day 6 beyond a five-day week, period 9
// beyond the 7 periods of a day, and a sheet for a class the document lacks. A save after opening
// writes only what was loaded.
const Lines kBlock = {"sheet@初一1班_begin",   "1.1|4|语文|张三||||||", "2.3|2|数学|李四||||||",
                      "6.1|4|语文|张三||||||", "1.9|4|语文|张三||||||", "sheet@初一1班_end",
                      "sheet@初一2班_begin",   "3.2|4|数学|李四||",     "sheet@初一2班_end",
                      "sheet@已删除班_begin",  "1.1|4|语文|张三||||||", "sheet@已删除班_end"};

} // namespace

TEST_F(SessionTest, OpenLoadsConditionsAndCellsAndSaveWritesThemBack) {
    const fs::path file = writeSchool("school.tz", schoolLines(), kBlock);
    ASSERT_EQ(m_session.openFile(file), OpenOutcome::Opened);
    EXPECT_FALSE(m_session.modified());
    EXPECT_EQ(m_session.caption(), "Ordinel排课软件 V2018.88 增强版[school.tz]");
    EXPECT_EQ(m_session.document().lines(), schoolLines());
    auto& engine = m_session.engine();
    EXPECT_EQ(engine.cell(0, {1, 1})->course, "语文");
    EXPECT_EQ(engine.cell(0, {2, 3})->status, tabwright::engine::cellstatus::fixed);
    EXPECT_EQ(engine.cell(1, {3, 2})->teacher, "李四");
    EXPECT_FALSE(engine.cell(0, {6, 1})->occupied()); // beyond the last day: not loaded
    // Right after opening, the snapshot matches the loaded timetable.
    EXPECT_EQ(engine.timetablesnapshot, engine.timetable);
    const std::vector<int> values = m_progress.values();
    EXPECT_EQ(m_progress.events().front().text, "打开课表进度");
    EXPECT_EQ(values.back(), 100);
    EXPECT_FALSE(m_progress.isOpen());

    // A change made through the engine is saved as changed; the adjustment record is not kept.
    engine.putLine(0, 1, {4, 4});
    m_session.setModified(true);
    ASSERT_TRUE(m_session.save());
    EXPECT_FALSE(m_session.modified());
    const TzContent saved = readBack(file);
    Lines expected = schoolLines();
    // Drops the three adjustment-record lines at the end of schoolLines.
    expected.resize(expected.size() - 3);
    EXPECT_EQ(saved.conditionLines, expected);
    EXPECT_EQ(*saved.timetableLines,
              (Lines{"sheet@初一1班_begin", "1.1|4|语文|张三||||||", "2.3|2|数学|李四||||||",
                     "4.4|4|数学|李四||||||", "sheet@初一1班_end", "sheet@初一2班_begin",
                     "3.2|4|数学|李四||||||", "sheet@初一2班_end"}));
    // path.ini remembers the folder; the next dialogs start there.
    EXPECT_EQ(m_session.startFolder(), m_folder);
    // A second save straight after is just as good.
    ASSERT_TRUE(m_session.save());
    // Neither save showed any message.
    EXPECT_TRUE(m_dialogs.shown().empty());
}

TEST_F(SessionTest, SaveAsksForANameFirstAndCancelSavesNothing) {
    m_session.document() = ConditionDocument(schoolLines());
    m_session.setModified(true);
    // std::nullopt acts as a cancelled file dialog, so the first save writes nothing and leaves
    // the school modified.
    m_dialogs.queueFile(std::nullopt);
    EXPECT_FALSE(m_session.save());
    EXPECT_TRUE(m_session.modified());
    EXPECT_FALSE(m_session.currentFile());

    // The name is given without an extension; the saved file gains .tz.
    m_dialogs.queueFile((m_folder / "新课表").string());
    ASSERT_TRUE(m_session.save());
    EXPECT_EQ(m_dialogs.fileRequests().back().title, "请输入课表名称");
    EXPECT_EQ(m_dialogs.fileRequests().back().filter, "课表特征文件(*.tz)|*.tz");
    EXPECT_EQ(*m_session.currentFile(), m_folder / "新课表.tz");
    EXPECT_TRUE(fs::exists(m_folder / "新课表.tz"));
    EXPECT_FALSE(readBack(m_folder / "新课表.tz").timetableLines); // no timetable yet
}

TEST_F(SessionTest, AFailedSaveKeepsTheOldFileAndMakesAnEmergencyBackup) {
    const fs::path file = writeSchool("school.tz", schoolLines(), kBlock);
    ASSERT_EQ(m_session.openFile(file), OpenOutcome::Opened);
    std::string error;
    const std::string before = *common::readWholeFile(file, error);
    m_session.setModified(true);
    // Only writes to the school file fail, so the emergency backup beside it still goes through
    // writeFileVerified.
    m_session.setFileWriter([&file](const fs::path& path, std::string_view bytes) {
        if (path == file) {
            return common::FileResult{false, "disk full"};
        }
        return common::writeFileVerified(path, bytes);
    });
    EXPECT_FALSE(m_session.save());
    EXPECT_TRUE(m_session.modified());
    // The failed save leaves the old file's bytes untouched.
    EXPECT_EQ(*common::readWholeFile(file, error), before);
    // Built from the base name, the emergency marker, the fixed clock's year-to-minute stamp and
    // .tz.
    const fs::path emergency = m_folder / "school紧急备份202612130905.tz";
    EXPECT_TRUE(fs::exists(emergency));
    EXPECT_EQ(m_dialogs.shownTexts(),
              Lines{"请检查您是否具体磁盘修改权限，您的课表文件保存失败!现已为您紧急备份到：" +
                    emergency.string()});
    // A failed save does not record the folder in the settings file.
    EXPECT_FALSE(fs::exists(m_folder / "settings" / "path.ini"));
    EXPECT_FALSE(m_progress.isOpen());

    // When even the emergency backup fails, the person is asked where to put a copy.
    m_session.setFileWriter([](const fs::path&, std::string_view) {
        return common::FileResult{false, "disk full"};
    });
    m_dialogs.queueFile(std::nullopt);
    EXPECT_FALSE(m_session.save());
    EXPECT_EQ(
        m_dialogs.shownTexts().back(),
        "您的课表文件保存失败！稍候请检查您是否具体磁盘写入权限，现在请插入U盘把课表保存到U盘");
    // Checks that every queued answer and file was consumed by the session's questions.
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
}

TEST_F(SessionTest, AskToSaveAndItsCancellations) {
    const fs::path file = writeSchool("school.tz", schoolLines());
    const fs::path other =
        writeSchool("other.tz", {"weekcount_begin", "5|0|4|3|0|", "weekcount_end"});
    ASSERT_EQ(m_session.openFile(file), OpenOutcome::Opened);
    m_session.setModified(true);

    // Cancel at the save question stops the open and keeps the current file.
    m_dialogs.queueAnswer(Answer::Cancel);
    EXPECT_EQ(m_session.openFile(other), OpenOutcome::Cancelled);
    EXPECT_EQ(m_dialogs.shownTexts().back(), "您是否要保存对“school.tz”所作的修改？");
    EXPECT_EQ(*m_session.currentFile(), file);

    // Yes with a save that fails: the open does not go on.
    m_session.setFileWriter([](const fs::path&, std::string_view) {
        return common::FileResult{false, "x"};
    });
    m_dialogs.queueAnswer(Answer::Yes);
    m_dialogs.queueFile(std::nullopt); // the backup offered after the failed emergency backup
    EXPECT_EQ(m_session.openFile(other), OpenOutcome::Cancelled);
    EXPECT_EQ(*m_session.currentFile(), file);
    m_session.setFileWriter(common::writeFileVerified);

    m_dialogs.queueAnswer(Answer::Cancel);
    // Cancel at the closing question returns false, which keeps the program open.
    EXPECT_FALSE(m_session.closeQuery());
    EXPECT_EQ(m_dialogs.shown().back().kind, common::MessageKind::Warning);
    m_dialogs.queueAnswer(Answer::No);
    // No discards the changes; newTimetable then clears the document, the current file, the
    // caption's file name and the engine.
    EXPECT_TRUE(m_session.newTimetable());
    EXPECT_EQ(m_dialogs.shownTexts().back(), "您是否要保存对当前课表的修改？");
    EXPECT_TRUE(m_session.document().empty());
    EXPECT_FALSE(m_session.currentFile());
    EXPECT_EQ(m_session.caption(), "Ordinel排课软件 V2018.88 增强版");
    EXPECT_TRUE(m_session.engine().timetable.empty());
    // An empty school has nothing to save: no question.
    m_session.setModified(true);
    // An empty document returns true without asking, even with modified set.
    EXPECT_TRUE(m_session.closeQuery());

    m_session.document().appendLine("weekcount_begin");
    m_session.setModified(true);
    m_dialogs.queueAnswer(Answer::Cancel);
    EXPECT_FALSE(m_session.closeQuery());
    // With no current file the question names no file.
    EXPECT_EQ(m_dialogs.shownTexts().back(), "您是否要保存课表特征？");
    // Yes with no file and a cancelled save dialog: the program stays open.
    m_dialogs.queueAnswer(Answer::Yes);
    m_dialogs.queueFile(std::nullopt);
    EXPECT_FALSE(m_session.closeQuery());
    m_session.setModified(false);
    EXPECT_TRUE(m_session.closeQuery());
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
}

TEST_F(SessionTest, PasswordIsAskedBeforeAnythingChanges) {
    const fs::path first = writeSchool("first.tz", schoolLines(), kBlock);
    ASSERT_EQ(m_session.openFile(first), OpenOutcome::Opened);
    // Going from no password to no password reports close as false.
    ASSERT_TRUE(m_session.changePassword("", "", "").close == false);
    ConditionDocument locked(schoolLines());
    ASSERT_TRUE(tabwright::document::changePassword(locked, "", "Abc密", "Abc密").close);
    const fs::path protectedFile = writeSchool("locked.tz", locked.lines());
    const Lines before = m_session.document().lines();

    // A cancelled password prompt refuses the open at once.
    m_dialogs.queueText(std::nullopt);
    EXPECT_EQ(m_session.openFile(protectedFile), OpenOutcome::PasswordRefused);
    EXPECT_EQ(m_dialogs.textRequests().back().title, "密码验证");
    EXPECT_EQ(m_dialogs.textRequests().back().prompt, "课表密码:");
    EXPECT_TRUE(m_dialogs.textRequests().back().masked);
    EXPECT_EQ(m_dialogs.textRequests().back().maxLength, 255u);

    // Three wrong tries, including a case difference and a prefix of the real password, use up the
    // attempts.
    for (const char* wrong : {"abc密", "Abc", ""}) {
        m_dialogs.queueText(wrong);
    }
    EXPECT_EQ(m_session.openFile(protectedFile), OpenOutcome::PasswordRefused);
    EXPECT_EQ(m_dialogs.shownTexts().back(), "您三次输入的密码均不符，退出！");
    // The refused open leaves the document, the current file and the engine as they were.
    EXPECT_EQ(m_session.document().lines(), before);
    EXPECT_EQ(*m_session.currentFile(), first);
    EXPECT_EQ(m_session.engine().cell(0, {1, 1})->course, "语文");

    // One wrong try followed by the right one still opens.
    m_dialogs.queueText("x");
    m_dialogs.queueText("Abc密");
    EXPECT_EQ(m_session.openFile(protectedFile), OpenOutcome::Opened);
    EXPECT_EQ(*m_session.currentFile(), protectedFile);
}

TEST_F(SessionTest, PasswordsAreNeverStoredInTheClear) {
    const fs::path file = writeSchool("school.tz", schoolLines());
    ASSERT_EQ(m_session.openFile(file), OpenOutcome::Opened);
    const PasswordChange set = m_session.changePassword("", "校长的密码", "校长的密码");
    ASSERT_TRUE(set.close);
    EXPECT_TRUE(m_session.modified());
    ASSERT_TRUE(m_session.save());
    // No saved line may contain the password's text.
    for (const std::string& line : readBack(file).conditionLines) {
        EXPECT_EQ(line.find("校长的密码"), std::string::npos) << line;
    }
    m_session.setModified(false);
    EXPECT_TRUE(m_session.changePassword("校长的密码", "", "").close);
    EXPECT_TRUE(m_session.modified()); // removing a password is a change to save
}

TEST_F(SessionTest, ATimetableWhoseConditionsFailIsKeptUntilItCanBeLoaded) {
    Lines noCourses = schoolLines();
    // Erases the course section (its begin line, two courses and end line), so initialising the
    // engine fails on open while the file still opens.
    noCourses.erase(noCourses.begin() + 3, noCourses.begin() + 7);
    const fs::path file = writeSchool("school.tz", noCourses, kBlock);
    ASSERT_EQ(m_session.openFile(file), OpenOutcome::Opened);
    EXPECT_EQ(m_dialogs.shownTexts(), Lines{"没有输入课程特征，课程特征初始化失败！"});
    EXPECT_TRUE(m_session.engine().timetable.empty() ||
                !m_session.engine().cell(0, {1, 1})->occupied());
    m_session.setModified(true);
    ASSERT_TRUE(m_session.save());
    // The block that could not be loaded is written back exactly as read, out-of-range entries
    // included, instead of being dropped.
    EXPECT_EQ(readBack(file).timetableLines, kBlock);

    // The courses come back: the first successful initialisation loads the kept cells.
    m_session.document() = ConditionDocument(schoolLines());
    // The first successful initialisation afterwards loads the kept block into the engine.
    ASSERT_TRUE(m_session.initialiseEngine().ok);
    EXPECT_EQ(m_session.engine().cell(0, {1, 1})->course, "语文");
    EXPECT_FALSE(tabwright::engine::timetableToWrite(m_session.engine())->empty());
    EXPECT_EQ(tabwright::engine::timetableToWrite(m_session.engine())->front(),
              "sheet@初一1班_begin");
}

TEST_F(SessionTest, DamagedFilesAreRefusedAndChangeNothing) {
    const fs::path good = writeSchool("good.tz", schoolLines(), kBlock);
    ASSERT_EQ(m_session.openFile(good), OpenOutcome::Opened);
    const fs::path truncated = m_folder / "truncated.tz";
    // A condition section that begins but never ends.
    ASSERT_TRUE(common::writeFileVerified(truncated, "condition%5Fbegin\r\ncourse%5Fbegin\r\n").ok);
    const fs::path binary = m_folder / "binary.tz";
    ASSERT_TRUE(common::writeFileVerified(
                    binary, std::string("condition%5Fbegin\r\n\xD5%FF\x01\r\ncondition%5Fend", 40))
                    .ok);
    for (const fs::path& bad : {truncated, binary}) {
        EXPECT_EQ(m_session.openFile(bad), OpenOutcome::Refused);
        // Each refusal names the file in its message and leaves the school opened before
        // untouched.
        EXPECT_NE(m_dialogs.shownTexts().back().find(bad.filename().string()), std::string::npos);
        EXPECT_EQ(*m_session.currentFile(), good);
        EXPECT_EQ(m_session.document().lines(), schoolLines());
        EXPECT_EQ(m_session.engine().cell(0, {1, 1})->course, "语文");
    }
}

TEST_F(SessionTest, FilesThatAreNoSchoolAreRefusedAndNeverSavedOver) {
    // A text and a PDF chosen by mistake: refused by name, no school opened, and a save that
    // follows has nothing to write over them.
    const std::string pdfBytes =
        std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n") +
        std::string(4000, '\x7F');
    const fs::path pdf = m_folder / "report.pdf";
    const fs::path text = m_folder / "notes.txt";
    ASSERT_TRUE(common::writeFileVerified(pdf, pdfBytes).ok);
    ASSERT_TRUE(common::writeFileVerified(text, "课表要点\r\n第二行\r\n").ok);
    for (const fs::path& file : {pdf, text}) {
        EXPECT_EQ(m_session.openFile(file), OpenOutcome::Refused);
        const std::string shown = m_dialogs.shownTexts().back();
        EXPECT_NE(shown.find(file.filename().string()), std::string::npos) << shown;
        EXPECT_NE(shown.find("不是课表文件"), std::string::npos) << shown;
        EXPECT_FALSE(m_session.currentFile());
        EXPECT_FALSE(m_session.hasSchool());
    }
    // With no school there is nothing to save: the session says so instead of asking for a name.
    EXPECT_FALSE(m_session.save()); // no name is even asked
    EXPECT_TRUE(m_dialogs.fileRequests().empty());
    EXPECT_EQ(m_dialogs.shownTexts().back(), kNothingToSave);
    std::string error;
    // The PDF's bytes are unchanged.
    EXPECT_EQ(common::readWholeFile(pdf, error), pdfBytes);
    EXPECT_FALSE(m_session.currentFile());
}

TEST_F(SessionTest, AutomaticBackupsAreListedNewestFirstAndTheLastTenKept) {
    const fs::path file = writeSchool("school.tz", schoolLines(), kBlock);
    ASSERT_EQ(m_session.openFile(file), OpenOutcome::Opened);
    EXPECT_TRUE(m_session.autoBackups().empty());
    // Twelve backups with a different document each time; only the newest ten stay, so the oldest
    // kept ends with 第3次.
    for (int n = 1; n <= 12; ++n) {
        m_session.document().appendLine("第" + std::to_string(n) + "次");
        ASSERT_TRUE(m_session.autoBackup());
    }
    std::vector<AutoBackup> backups = m_session.autoBackups();
    ASSERT_EQ(backups.size(), 10u);
    // Twelve in one second (the test's clock): told apart by their number.
    EXPECT_EQ(backups.front().caption, "自动备份 2026-12-13 09:05:00（12）");
    EXPECT_EQ(readBack(backups.front().file).conditionLines.back(), "第12次");
    EXPECT_EQ(readBack(backups.back().file).conditionLines.back(), "第3次");
    EXPECT_TRUE(readBack(backups.front().file).timetableLines);
    // A clock that went back still files the next one as the newest.
    m_session.setClock([] {
        std::tm t{};
        t.tm_year = 120;
        t.tm_mday = 1;
        return t;
    });
    m_session.document().appendLine("第13次");
    // The newest backup is still listed first after the clock went back, so ordering cannot follow
    // the timestamp alone.
    ASSERT_TRUE(m_session.autoBackup());
    backups = m_session.autoBackups();
    ASSERT_EQ(backups.size(), 10u);
    EXPECT_EQ(readBack(backups.front().file).conditionLines.back(), "第13次");

    // Restoring one backs up the school as it is first, then brings the chosen one back as
    // changed, the current file unchanged, even when it is the oldest the list keeps.
    ASSERT_TRUE(m_session.restoreBackup(backups.back().file));
    EXPECT_EQ(m_session.document().lines().back(), "第4次");
    EXPECT_EQ(m_session.engine().cell(0, {1, 1})->course, "语文");
    EXPECT_TRUE(m_session.modified());
    EXPECT_EQ(*m_session.currentFile(), file);
    EXPECT_EQ(readBack(m_session.autoBackups().front().file).conditionLines.back(), "第13次");
    // A backup file that does not exist is refused.
    EXPECT_FALSE(m_session.restoreBackup(m_folder / "missing.tz"));

    // Another school's backups stay apart, even with the same file name elsewhere.
    fs::create_directories(m_folder / "other");
    const fs::path other = m_folder / "other" / "school.tz";
    fs::copy_file(file, other);
    // Clears the modified flag so opening the other file asks no save question.
    m_session.setModified(false);
    ASSERT_EQ(m_session.openFile(other), OpenOutcome::Opened);
    EXPECT_TRUE(m_session.autoBackups().empty());
}

TEST_F(SessionTest, AnUnsavedSchoolHasBackupsOfItsOwnThatItsFirstSaveKeeps) {
    m_session.document() = ConditionDocument(schoolLines());
    ASSERT_TRUE(m_session.autoBackup());
    ASSERT_EQ(m_session.autoBackups().size(), 1u);
    // Another unsaved school does not see them.
    m_dialogs.queueAnswer(Answer::No);
    m_session.setModified(true);
    ASSERT_TRUE(m_session.newTimetable());
    EXPECT_TRUE(m_session.autoBackups().empty());
    m_session.document() = ConditionDocument(schoolLines());
    ASSERT_TRUE(m_session.autoBackup());
    m_dialogs.queueFile((m_folder / "saved.tz").string());
    ASSERT_TRUE(m_session.save());
    // Only this unsaved school's backup carries over to the saved file; the other unsaved school's
    // backup is not listed.
    ASSERT_EQ(m_session.autoBackups().size(), 1u);
    EXPECT_EQ(readBack(m_session.autoBackups().front().file).conditionLines, schoolLines());
}

TEST_F(SessionTest, EarlierVersionsRotateAndRestore) {
    const fs::path file = m_folder / "a.期中.tz";
    // Only the last extension is removed; the inner dot stays.
    EXPECT_EQ(baseName(file), m_folder / "a.期中");
    EXPECT_EQ(earlierVersion(file, 2), m_folder / "a.期中.备份2");
    // Schools whose names differ before .tz get different version files.
    EXPECT_NE(earlierVersion(file, 1), earlierVersion(m_folder / "a.期末.tz", 1));

    Lines v1 = schoolLines();
    v1.push_back("v1");
    writeSchool("a.期中.tz", v1, kBlock);
    ASSERT_EQ(m_session.openFile(file), OpenOutcome::Opened);
    // Rotation copies the file on disk into version 1 and moves older versions up by one, so after
    // two rotations version 1 holds v2, version 2 holds v1 and there is no version 3.
    ASSERT_TRUE(m_session.rotateEarlierVersions());
    Lines v2 = schoolLines();
    v2.push_back("v2");
    writeSchool("a.期中.tz", v2);
    ASSERT_TRUE(m_session.rotateEarlierVersions());
    EXPECT_EQ(readBack(earlierVersion(file, 1)).conditionLines, v2);
    EXPECT_EQ(readBack(earlierVersion(file, 2)).conditionLines, v1);
    EXPECT_FALSE(fs::exists(earlierVersion(file, 3)));

    // A version that does not exist fails and leaves modified false.
    EXPECT_FALSE(m_session.restore(3));
    EXPECT_FALSE(m_session.modified());
    // Restoring loads the version with the same bounds as an open, marks the school changed, keeps
    // the current file and asks no password.
    ASSERT_TRUE(m_session.restore(2));
    EXPECT_TRUE(m_session.modified());
    EXPECT_EQ(m_session.document().lines(), v1);
    EXPECT_EQ(*m_session.currentFile(), file);
    EXPECT_EQ(m_session.engine().cell(0, {1, 1})->course, "语文");
    EXPECT_FALSE(m_session.engine().cell(0, {6, 1})->occupied()); // bounds as in open
    EXPECT_TRUE(m_dialogs.textRequests().empty());
}

TEST_F(SessionTest, ImportConditionsOfCommonClassesOnly) {
    Lines ours = schoolLines();
    // Replaces 初一2班 in the class list, so the document has 初一1班 and 初一3班 and only 初一1班 is common
    // to both files.
    ours[13] = "初一3班|"; // the document has 初一1班 and 初一3班
    m_session.document() = ConditionDocument(ours);
    Lines theirs = schoolLines();
    // The source also gains a plan for 初一3班, a class it does not list but the document does, plus
    // a settings section.
    theirs.insert(theirs.end(),
                  {"classplan@初一3班_begin", "音乐||1节|", "classplan@初一3班_end",
                   "paikeset_begin", "1|1|1|1|1|1|1|1|1|3|0|1|1|1|1|0|0|0|0|", "paikeset_end"});
    // Changes the source's 初一1班 语文 line so the import can be seen.
    theirs[16] = "语文|王五|7节||连课连上|自动||自动|不是合班课|无同步课|0 节|0 节|无所谓|||||";
    ConditionDocument locked(theirs);
    ASSERT_TRUE(tabwright::document::changePassword(locked, "", "pw", "pw").close);
    const fs::path source = writeSchool("source.tz", locked.lines());

    m_dialogs.queueFile(source.string());
    m_dialogs.queueText("pw");
    // Only plans are chosen: 初一1班 takes the source's plan and 初一3班 gets its plan, while the
    // settings and password sections stay out.
    m_dialogs.queueChoice({"班级教学计划"});
    ASSERT_TRUE(m_session.importConditions());
    EXPECT_TRUE(m_session.modified());
    EXPECT_EQ(m_dialogs.choiceRequests().back().title, "请选择要导入哪些排课条件");
    // Twelve kinds of condition are offered, with multiple choice allowed.
    EXPECT_EQ(m_dialogs.choiceRequests().back().items.size(), 12u);
    EXPECT_TRUE(m_dialogs.choiceRequests().back().multiple);
    const ConditionDocument& doc = m_session.document();
    EXPECT_EQ(doc.sectionLines(entitySection(prefix::classPlan, "初一1班")).front(), theirs[16]);
    EXPECT_EQ(doc.sectionLines(entitySection(prefix::classPlan, "初一3班")), Lines{"音乐||1节|"});
    EXPECT_FALSE(doc.hasSection(singletonSection(section::settings)));
    EXPECT_FALSE(doc.hasSection(singletonSection(section::password)));

    m_dialogs.queueFile(source.string());
    m_dialogs.queueText("pw");
    // Choosing the settings this time brings the settings section in.
    m_dialogs.queueChoice({"自动排课设置", "周课时节数特征"});
    ASSERT_TRUE(m_session.importConditions());
    EXPECT_TRUE(doc.hasSection(singletonSection(section::settings)));

    // The other file's password must be right; nothing chosen imports nothing.
    m_session.setModified(false);
    m_dialogs.queueFile(source.string());
    // Cancelling the source's password prompt imports nothing.
    m_dialogs.queueText(std::nullopt);
    EXPECT_FALSE(m_session.importConditions());
    m_dialogs.queueFile(source.string());
    m_dialogs.queueText("pw");
    // An empty choice imports nothing and leaves the school unmodified.
    m_dialogs.queueChoice({});
    EXPECT_FALSE(m_session.importConditions());
    EXPECT_FALSE(m_session.modified());
}

TEST_F(SessionTest, EmergencyNamesAndSettingsFolder) {
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    // Each field of the stamp is zero-padded to two digits, and the month shown is tm_mon plus
    // one.
    EXPECT_EQ(emergencyBackupName(m_folder / "课表.tz", t),
              m_folder / "课表紧急备份202601020304.tz");
    EXPECT_EQ(defaultSettingsFile(m_folder), m_folder / "path.ini");
    // With no remembered folder the dialogs start in the HOME directory.
    EXPECT_EQ(m_session.startFolder(), fs::path(std::getenv("HOME")));
}

TEST_F(SessionTest, OpenDialogAndProgress) {
    const fs::path file = writeSchool("school.tz", schoolLines(), kBlock);
    m_dialogs.queueFile(std::nullopt);
    EXPECT_EQ(m_session.open(), OpenOutcome::Cancelled);
    EXPECT_EQ(m_dialogs.fileRequests().back().title, "请选择要打开的课表文件");
    EXPECT_EQ(m_dialogs.fileRequests().back().mode, common::FileMode::Open);
    // A file that does not exist cancels the open before any progress is shown.
    m_dialogs.queueFile((m_folder / "missing.tz").string());
    EXPECT_EQ(m_session.open(), OpenOutcome::Cancelled);
    EXPECT_TRUE(m_progress.events().empty());

    m_dialogs.queueFile(file.string());
    ASSERT_EQ(m_session.open(), OpenOutcome::Opened);
    // Decoding up to 35, then 45, a step per class up to 75, and 100.
    const std::vector<int> values = m_progress.values();
    EXPECT_EQ(values.front(), 0);
    // With two classes the per-class steps land at 60 and 75 after 45.
    const std::vector<int> loading{35, 45, 60, 75};
    EXPECT_NE(std::search(values.begin(), values.end(), loading.begin(), loading.end()),
              values.end());
    EXPECT_EQ(values.back(), 100);
    // Progress never goes backwards.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

TEST_F(SessionTest, BackupWritesACopyAndChangesNothingElse) {
    const fs::path file = writeSchool("school.tz", schoolLines(), kBlock);
    ASSERT_EQ(m_session.openFile(file), OpenOutcome::Opened);
    m_session.setModified(true);
    m_dialogs.queueFile((m_folder / "copy").string());
    // backup writes a copy without adopting it: the current file, caption, modified flag and
    // settings file all stay as they were.
    ASSERT_TRUE(m_session.backup());
    EXPECT_EQ(*m_session.currentFile(), file);
    EXPECT_TRUE(m_session.modified());
    EXPECT_EQ(m_session.caption(), "Ordinel排课软件 V2018.88 增强版[school.tz]");
    EXPECT_FALSE(fs::exists(m_folder / "settings" / "path.ini"));
    // The copy keeps the adjustment record, which only a save drops.
    EXPECT_EQ(readBack(m_folder / "copy.tz").conditionLines, schoolLines());
    const std::vector<int> values = m_progress.values();
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(std::vector<int>(values.end() - 3, values.end()), (std::vector<int>{0, 10, 100}));
    // The fifth event from the end must carry the backup progress title.
    EXPECT_EQ(m_progress.events().rbegin()[4].text, "课表备份进度");
}

TEST_F(SessionTest, AFirstSaveThatFailsLeavesNoCurrentFile) {
    m_session.document() = ConditionDocument(schoolLines());
    m_session.setModified(true);
    m_session.setFileWriter([](const fs::path&, std::string_view) {
        return common::FileResult{false, "x"};
    });
    m_dialogs.queueFile((m_folder / "new.tz").string());
    // The first queued name answers the save dialog; this second one cancels the copy offered
    // after the emergency backup failed too.
    m_dialogs.queueFile(std::nullopt); // the copy offered after the emergency backup failed too
    EXPECT_FALSE(m_session.save());
    // A failed first save adopts no name, so the caption shows no file.
    EXPECT_FALSE(m_session.currentFile());
    EXPECT_EQ(m_session.caption(), "Ordinel排课软件 V2018.88 增强版");
}

TEST_F(SessionTest, AReadOnlyFolderKeepsTheOldFile) {
    const fs::path folder = m_folder / "readonly";
    fs::create_directories(folder);
    const fs::path file = folder / "school.tz";
    ASSERT_TRUE(writeTzFile(file, {schoolLines(), kBlock}).ok);
    ASSERT_EQ(m_session.openFile(file), OpenOutcome::Opened);
    std::string error;
    const std::string before = *common::readWholeFile(file, error);
    // Read and execute only: the file can still be read, but nothing new can be created in the
    // folder.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // A probe file that can be written means the current user is not bound by folder permissions,
    // and the test is skipped.
    if (std::ofstream(folder / "probe").good()) {
        fs::permissions(folder, fs::perms::owner_all);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    m_session.setModified(true);
    // The emergency backup in the same folder fails too, so the copy dialog is offered and this
    // cancels it.
    m_dialogs.queueFile(std::nullopt);
    EXPECT_FALSE(m_session.save());
    // Permissions go back straight after the save so TearDown can remove the folder.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_TRUE(m_session.modified());
    EXPECT_EQ(*common::readWholeFile(file, error), before);
    EXPECT_NE(m_dialogs.shownTexts().back().find("保存失败"), std::string::npos);
}

TEST_F(SessionTest, ImportingClassesAndPlansTogetherBringsThePlansOfTheImportedClasses) {
    m_session.document() = ConditionDocument({"classname_begin", "旧班|", "classname_end"});
    const fs::path source = writeSchool("source.tz", schoolLines());
    m_dialogs.queueFile(source.string());
    // Classes and plans together: the imported class list replaces 旧班 and each imported class
    // brings its plan, two lines for 初一1班 and one for 初一2班.
    m_dialogs.queueChoice({"班级名称及特征", "班级教学计划"});
    ASSERT_TRUE(m_session.importConditions());
    EXPECT_EQ(m_dialogs.fileRequests().back().title, "请选择要导入排课条件的课表文件");
    const ConditionDocument& doc = m_session.document();
    EXPECT_EQ(doc.sectionLines(singletonSection(section::className)),
              (Lines{"初一1班|", "初一2班|"}));
    EXPECT_EQ(doc.sectionLines(entitySection(prefix::classPlan, "初一1班")).size(), 2u);
    EXPECT_EQ(doc.sectionLines(entitySection(prefix::classPlan, "初一2班")).size(), 1u);

    // Plans alone: a class the document lacks brings nothing.
    m_session.document() = ConditionDocument({"classname_begin", "初一2班|", "classname_end"});
    m_dialogs.queueFile(source.string());
    m_dialogs.queueChoice({"班级教学计划"});
    ASSERT_TRUE(m_session.importConditions());
    EXPECT_FALSE(m_session.document().hasSection(entitySection(prefix::classPlan, "初一1班")));
    EXPECT_TRUE(m_session.document().hasSection(entitySection(prefix::classPlan, "初一2班")));
}

TEST_F(SessionTest, RotationKeepsFiveEarlierVersions) {
    const fs::path file = m_folder / "a.tz";
    ASSERT_EQ(m_session.openFile(writeSchool("a.tz", schoolLines())), OpenOutcome::Opened);
    for (int version = 1; version <= 6; ++version) {
        Lines lines = schoolLines();
        lines.push_back("v" + std::to_string(version));
        writeSchool("a.tz", lines);
        // Six rotations with five kept: version n holds v(7−n), so version 1 is v6, version 5 is
        // v2, and v1 is gone.
        ASSERT_TRUE(m_session.rotateEarlierVersions());
    }
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(readBack(earlierVersion(file, n)).conditionLines.back(),
                  "v" + std::to_string(7 - n));
    }
    EXPECT_FALSE(fs::exists(earlierVersion(file, 6)));
}

TEST_F(SessionTest, AKeptTimetableIsLoadedByAnyLaterInitialisation) {
    Lines noCourses = schoolLines();
    noCourses.erase(noCourses.begin() + 3, noCourses.begin() + 7);
    const fs::path file = writeSchool("school.tz", noCourses, kBlock);
    ASSERT_EQ(m_session.openFile(file), OpenOutcome::Opened);
    m_session.document() = ConditionDocument(schoolLines());
    // A command initialises the engine directly, then changes a lesson and the file is saved.
    ASSERT_TRUE(
        tabwright::engine::initialise(m_session.engine(), m_session.document(), m_dialogs).ok);
    // Places 初一2班's first plan line, 数学 taught by 李四, at day 5 period 4.
    m_session.engine().putLine(1, 0, {5, 4});
    m_session.setModified(true);
    ASSERT_TRUE(m_session.save());
    const Lines saved = *readBack(file).timetableLines;
    EXPECT_NE(std::find(saved.begin(), saved.end(), "5.4|4|数学|李四||||||"), saved.end());
    // The save holds both the new lesson and a lesson from the kept block.
    EXPECT_NE(std::find(saved.begin(), saved.end(), "1.1|4|语文|张三||||||"), saved.end());
}

TEST_F(SessionTest, ImportingAFetFileMakesANewUnsavedSchoolAndSaysWhatCame) {
    tabwright::document::testing::FetSchoolText fet;
    fet.activities = tabwright::document::testing::fetActivity(1, "数学", {"张三"}, {"初一1班"});
    fet.timeConstraints = "<ConstraintTeachersMaxGapsPerWeek><Weight_Percentage>100"
                          "</Weight_Percentage><Max_Gaps>1</Max_Gaps>"
                          "</ConstraintTeachersMaxGapsPerWeek>";
    const fs::path good = m_folder / "school.fet";
    std::ofstream(good) << fet.text();
    const fs::path bad = m_folder / "bad.fet";
    // Truncated XML that the importer must refuse.
    std::ofstream(bad) << "<fet><Days_List>";

    // A refused file is named with why, and nothing changes.
    m_session.document() = ConditionDocument({"classname_begin", "旧班|", "classname_end"});
    const ConditionDocument before = m_session.document();
    m_dialogs.queueFile(bad.string());
    EXPECT_FALSE(m_session.importFet());
    EXPECT_EQ(m_session.document().lines(), before.lines());
    // The refusal names the file followed by its reason.
    EXPECT_NE(m_dialogs.shownTexts().back().find("bad.fet："), std::string::npos);

    m_session.setModified(false);
    m_dialogs.queueFile(good.string());
    ASSERT_TRUE(m_session.importFet());
    EXPECT_EQ(m_dialogs.fileRequests().back().filter, "FET文件(*.fet)|*.fet");
    EXPECT_EQ(m_session.document().sectionLines(singletonSection(section::className)).size(), 2u);
    EXPECT_FALSE(m_session.currentFile());
    EXPECT_TRUE(m_session.modified());
    EXPECT_TRUE(m_session.engine().initialised);
    const std::string said = m_dialogs.shownTexts().back();
    // rfind from position 0 checks that the message starts with the prefix.
    EXPECT_EQ(said.rfind("已导入 ", 0), 0u) << said;
    // The summary names the time constraint element that was in the file.
    EXPECT_NE(said.find("ConstraintTeachersMaxGapsPerWeek"), std::string::npos) << said;
}
