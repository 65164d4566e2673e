/*
 * Implements the session's file commands over one condition document and its engine, sharing the
 * current file, the modified flag and the token that names an unsaved school's backups. Opening
 * reads and checks the file first, asking for the password at that point, and only then replaces
 * the document, loads the timetable block into the engine and refreshes. New, open, FET import and
 * close all pass through askToSave, which may call save. Saving falls back to an emergency copy
 * beside the target, and after that to a backup the person places. Automatic backups are grouped
 * by a prefix taken from the current file or, before the first save, from the unsaved token.
 */
#include "tabwright/shell/session.h"

#include "tabwright/document/fet/fet_import.h"

#include "common/fields.h"
#include "tabwright/document/markers.h"
#include "tabwright/document/tz_file.h"
#include "tabwright/engine/scheduler/commands.h"
#include "tabwright/engine/school_file.h"
#include "tabwright/shell/file_names.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <unistd.h>

namespace tabwright::shell {

namespace fs = std::filesystem;
using namespace tabwright::document;
using common::Answer;
using common::MessageKind;

namespace {

// The default clock for backup names; localtime_r fills a local struct instead of a shared static
// one.
std::tm localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// A HOME variable that is unset or empty falls back to the process's working directory.
fs::path homeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) : fs::current_path();
}

std::string fileNameOf(const fs::path& file) { return file.filename().string(); }

// A line count's share of a progress stretch.
LineProgress lineProgress(common::Progress* progress) {
    // Without a Progress the result is an empty function, so the reader gets no callback to call.
    if (!progress) {
        return {};
    }
    // Maps lines done to a percentage; for example 30 of 120 gives 25. The max keeps a total of 0
    // from dividing by zero, so 0 of 0 gives 0.
    return [progress](std::size_t done, std::size_t total) {
        progress->setValue(static_cast<int>(100 * done / std::max<std::size_t>(total, 1)));
    };
}

const std::string kPasswordTitle = "密码验证";
const std::string kPasswordPrompt = "课表密码:";

} // namespace

// The clock starts as localNow and the writer as writeFileVerified; setClock and setFileWriter
// replace them.
Session::Session(common::UserDialogs& dialogs, common::Progress& progress, fs::path settingsFile)
    : m_dialogs(dialogs), m_progress(progress), m_settingsFile(std::move(settingsFile)),
      m_clock(localNow), m_writer(common::writeFileVerified) {}

std::string Session::caption() const {
    std::string caption(kProgramTitle);
    if (m_currentFile) {
        caption += "[" + fileNameOf(*m_currentFile) + "]";
    }
    return caption;
}

fs::path Session::startFolder() const {
    // The remembered folder is used only while it still is a directory. The error_code overload
    // keeps is_directory from throwing on a bad path.
    const std::string remembered = common::IniFile::load(m_settingsFile).value("path", "path");
    std::error_code ec;
    if (!remembered.empty() && fs::is_directory(remembered, ec)) {
        return remembered;
    }
    return homeFolder();
}

void Session::rememberFolder(const fs::path& file) {
    common::IniFile ini = common::IniFile::load(m_settingsFile);
    const std::string folder = fs::absolute(file).parent_path().string();
    // An unchanged folder is not written back, so a plain save does not rewrite path.ini each
    // time.
    if (ini.value("path", "path") == folder) {
        return;
    }
    ini.setValue("path", "path", folder);
    ini.save(m_settingsFile); // losing the folder memory is no reason to fail a save
}

engine::InitResult Session::initialiseEngine() {
    return engine::initialise(m_engine, m_document, m_dialogs);
}

bool Session::engineCurrent() {
    // The engine is rebuilt only when the document's revision differs from the one it was last
    // built from.
    if (m_engine.documentRevision != m_document.revision()) {
        initialiseEngine();
    }
    return m_engine.initialised;
}

void Session::refresh() {
    // When the desktop program has set no refresh callback, the engine is still brought up to
    // date, so callers always get an initialised engine where possible.
    if (m_refresh) {
        m_refresh();
    } else {
        engineCurrent();
    }
}

bool Session::askToSave(SaveQuestion question) {
    // A school counts as changed only while m_modified is set, and an empty school is never
    // offered for saving.
    if (!m_modified || !hasSchool()) {
        return true; // nothing that a save would keep
    }
    std::string text;
    MessageKind kind = MessageKind::Question;
    // Only the question shown on exit is a warning; the others are plain questions.
    switch (question) {
    case SaveQuestion::New:
        text = "您是否要保存对当前课表的修改？";
        break;
    case SaveQuestion::Open:
        text = m_currentFile ? "您是否要保存对“" + fileNameOf(*m_currentFile) + "”所作的修改？"
                             : "您是否要保存当前课表？";
        break;
    case SaveQuestion::Exit:
        text = m_currentFile ? "您是否要保存对“" + fileNameOf(*m_currentFile) + "”所作的修改？"
                             : "您是否要保存课表特征？";
        kind = MessageKind::Warning;
        break;
    }
    // Cancel, and any answer not handled below, ends in false, which stops the command that asked.
    switch (m_dialogs.ask(text, common::Buttons::YesNoCancel, kind)) {
    case Answer::Yes:
        return save(); // a cancelled or failed save stops what asked for it
    case Answer::No:
        return true;
    case Answer::Cancel:
        break;
    }
    return false;
}

bool Session::askPassword(const ConditionDocument& incoming) {
    // At most three tries. Cancelling the dialog returns false at once and shows no error; the
    // error message appears only after three wrong passwords.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<std::string> typed =
            m_dialogs.inputText({kPasswordTitle, kPasswordPrompt, true, kPasswordMaxLength, {}});
        if (!typed) {
            return false;
        }
        if (checkPassword(incoming, *typed)) {
            return true;
        }
    }
    m_dialogs.message(MessageKind::Error, "您三次输入的密码均不符，退出！");
    return false;
}

engine::SchoolRead Session::readFile(const fs::path& file, bool askForPassword,
                                     common::Progress* progress) {
    engine::PasswordCheck password;
    // Without askForPassword the check stays an empty function when it is passed to readSchool.
    if (askForPassword) {
        password = [this](const ConditionDocument& incoming) { return askPassword(incoming); };
    }
    engine::SchoolRead read = engine::readSchool(file, password, lineProgress(progress));
    // Only an unreadable file is reported here. A password refusal has already been handled by
    // askPassword, either silently on cancel or with its own error after three tries.
    if (read.refusal == engine::ReadRefusal::Unreadable) {
        m_dialogs.message(MessageKind::Error, "“" + fileNameOf(file) + "”：" + read.error);
    }
    return read;
}

void Session::loadTimetable(const std::optional<std::vector<std::string>>& block,
                            common::Progress* progress) {
    // The warning appears only when the engine kept the timetable pending and loadSchool gave a
    // reason for it.
    const engine::InitResult result =
        engine::loadSchool(m_engine, m_document, block, m_dialogs, lineProgress(progress));
    // The cells wait for conditions that can place them; the person hears why.
    if (m_engine.pendingTimetable && !result.message.empty()) {
        m_dialogs.message(MessageKind::Warning, result.message);
    }
}

bool Session::newTimetable() {
    if (!askToSave(SaveQuestion::New)) {
        return false;
    }
    // Runs only after askToSave allowed it. A fresh token keeps this school's backups apart from
    // those of the previous unsaved one.
    m_modified = false;
    m_document.clear();
    m_invigilation.sheet.reset();
    m_currentFile.reset();
    m_unsavedToken = newUnsavedToken();
    m_engine.reset();
    refresh();
    return true;
}

std::optional<std::string> Session::chooseFileToRead(const std::string& title,
                                                     std::string_view filter,
                                                     const std::string& extension) {
    const std::optional<std::string> chosen = m_dialogs.chooseFile(
        {common::FileMode::Open, title, std::string(filter), extension, startFolder().string()});
    std::error_code ec;
    // A cancelled dialog, a missing path or a folder all give nothing, so callers only ever read
    // regular files.
    if (!chosen || !fs::is_regular_file(*chosen, ec)) {
        return std::nullopt;
    }
    return chosen;
}

OpenOutcome Session::open() {
    const std::optional<std::string> chosen =
        chooseFileToRead("请选择要打开的课表文件", kTzFilter, "tz");
    if (!chosen) {
        return OpenOutcome::Cancelled;
    }
    return openFile(*chosen);
}

OpenOutcome Session::openFile(const fs::path& file) {
    if (!askToSave(SaveQuestion::Open)) {
        return OpenOutcome::Cancelled;
    }
    m_progress.open("打开课表进度");
    m_progress.setValue(0);
    // Reading takes the first 35 %, the gap to 45 is the password, loading the cells 45-75 and
    // drawing the rest.
    common::ProgressSteps steps(m_progress, {35, 10, 30, 25});
    // The password is asked before anything changes: refusing it leaves the open timetable as
    // it was.
    engine::SchoolRead read = readFile(file, true, &steps.step(0));
    // Nothing in the session has changed yet at this point, so closing the progress is all the
    // cleanup needed.
    if (!read.content) {
        m_progress.close();
        return read.refusal == engine::ReadRefusal::Password ? OpenOutcome::PasswordRefused
                                                             : OpenOutcome::Refused;
    }
    // From here on the old school is replaced: the file counts as unchanged, and the invigilation
    // sheet is dropped because it belonged to the previous document.
    m_modified = false;
    m_currentFile = file;
    m_document = ConditionDocument(std::move(read.content->conditionLines));
    m_invigilation.sheet.reset();
    steps.finish(1);
    loadTimetable(read.content->timetableLines, &steps.step(2));
    // The snapshot is taken after the timetable block is loaded and before the refresh.
    m_engine.takeSnapshot();
    steps.finish(2);
    refresh();
    m_progress.setValue(100);
    m_progress.close();
    return OpenOutcome::Opened;
}

bool Session::hasSchool() const {
    // Any one of the four is enough. A pending timetable counts even while the engine table is
    // empty.
    return m_currentFile || !m_document.lines().empty() || !m_engine.timetable.empty() ||
           m_engine.pendingTimetable.has_value();
}

bool Session::save() {
    // Nothing to keep: writing an empty school would only replace whatever file was chosen.
    if (!hasSchool()) {
        m_dialogs.message(MessageKind::Information, std::string(kNothingToSave));
        return false;
    }
    // A first save that fails leaves the document without a current file, as it was.
    const std::optional<fs::path> before = m_currentFile;
    if (!m_currentFile) {
        const std::optional<std::string> chosen =
            m_dialogs.chooseFile({common::FileMode::Save, "请输入课表名称", std::string(kTzFilter),
                                  "tz", startFolder().string()});
        if (!chosen) {
            return false;
        }
        // The chosen name gets the .tz extension through withTzExtension before anything is
        // written.
        m_currentFile = withTzExtension(*chosen);
    }
    m_progress.open("存储进度");
    m_progress.setValue(0);
    const TzContent content = engine::contentToSave(m_document, m_engine);
    m_progress.setValue(10);
    const common::FileResult written =
        writeTzFile(*m_currentFile, content, m_writer, [&]() -> std::string {
            m_progress.setValue(95);
            return {};
        });
    if (!written.ok) {
        // Only a failed write is worth an emergency copy; content that cannot be encoded
        // fails the same way everywhere.
        const bool encoded = formatTz(content).error.empty();
        // The emergency name is built from the target path and the session clock, so tests with a
        // fixed clock get a fixed name.
        const fs::path emergency = emergencyBackupName(*m_currentFile, m_clock());
        std::error_code ec;
        // A copy counts only when the content encodes, its write reports success and the file can
        // be found afterwards.
        const bool backedUp =
            encoded && writeTzFile(emergency, content, m_writer).ok && fs::exists(emergency, ec);
        m_progress.setValue(100);
        m_progress.close();
        // Three outcomes: content that cannot be encoded shows the write error itself; a
        // successful copy shows its path; otherwise the person is asked to save elsewhere through
        // backup().
        if (!encoded) {
            m_dialogs.message(MessageKind::Error, written.error);
        } else if (backedUp) {
            m_dialogs.message(
                MessageKind::Error,
                "请检查您是否具体磁盘修改权限，您的课表文件保存失败!现已为您紧急备份到：" +
                    emergency.string());
        } else {
            m_dialogs.message(MessageKind::Error, "您的课表文件保存失败！稍候请检查您是否具体磁盘写"
                                                  "入权限，现在请插入U盘把课表保存到U盘");
            // backup() opens its own save dialog, and its result does not change this save's
            // false.
            backup();
        }
        // A failed first save leaves no current file, so the next save asks for a name again.
        m_currentFile = before;
        return false;
    }
    m_modified = false;
    // Only a first save, when there was no file before, moves the token-named backups to the
    // file's prefix.
    if (!before) {
        // The backups taken before the first save belong to the file now.
        renameAutoBackups(autoBackupFolder(), unsavedBackupPrefix(m_unsavedToken),
                          autoBackupPrefix(*m_currentFile));
    }
    // The folder is remembered only after a successful write.
    rememberFolder(*m_currentFile);
    m_progress.setValue(100);
    m_progress.close();
    return true;
}

bool Session::backup() {
    if (!hasSchool()) {
        m_dialogs.message(MessageKind::Information, std::string(kNothingToSave));
        return false;
    }
    const std::optional<std::string> chosen =
        m_dialogs.chooseFile({common::FileMode::Save, "请输入课表名称", std::string(kTzFilter),
                              "tz", startFolder().string()});
    if (!chosen) {
        return false;
    }
    m_progress.open("课表备份进度");
    m_progress.setValue(0);
    // A backup writes a separate copy; the current file and the modified flag stay as they were.
    const TzContent content = engine::contentOf(m_document, m_engine);
    m_progress.setValue(10);
    const common::FileResult written = writeTzFile(withTzExtension(*chosen), content, m_writer);
    m_progress.setValue(100);
    m_progress.close();
    if (!written.ok) {
        m_dialogs.message(MessageKind::Error, "课表备份失败：" + written.error);
    }
    return written.ok;
}

bool Session::restore(int n) {
    std::error_code ec;
    // Earlier versions are looked up from the current file, so without a file on disk there is
    // nothing to restore.
    if (!m_currentFile || !fs::exists(*m_currentFile, ec)) {
        return false;
    }
    const fs::path version = earlierVersion(*m_currentFile, n);
    if (!fs::is_regular_file(version, ec)) {
        return false;
    }
    return restoreFrom(version);
}

bool Session::restoreFrom(const fs::path& file) {
    // An earlier version asks for no password.
    std::optional<TzContent> content = readFile(file, false, nullptr).content;
    return content && restoreContent(std::move(*content));
}

bool Session::restoreContent(TzContent&& content) {
    // The current file is kept, but the school counts as changed, so closing or opening will offer
    // a save.
    m_modified = true;
    m_document = ConditionDocument(std::move(content.conditionLines));
    m_invigilation.sheet.reset();
    loadTimetable(content.timetableLines, nullptr);
    refresh();
    return true;
}

fs::path Session::autoBackupFolder() const { return m_settingsFile.parent_path() / "自动备份"; }

std::string Session::newUnsavedToken() {
    // Random, so two unsaved schools, in this run or another, never share their backups.
    std::random_device device;
    char token[32];
    // Two 32-bit draws, each printed as eight hex digits, give a 16-character token; the 32-byte
    // buffer leaves room for wider values.
    std::snprintf(token, sizeof token, "%08x%08x", device(), device());
    return token;
}

std::string Session::backupPrefix() const {
    return m_currentFile ? autoBackupPrefix(*m_currentFile) : unsavedBackupPrefix(m_unsavedToken);
}

bool Session::autoBackup() {
    const fs::path folder = autoBackupFolder();
    std::error_code ec;
    // A failure to create the folder is ignored here and shows up as the write failure below.
    fs::create_directories(folder, ec);
    const std::string prefix = backupPrefix();
    // newAutoBackupName gives nothing when no free name is left for this second; that case is
    // reported like a failed write.
    const std::optional<fs::path> file = newAutoBackupName(folder, prefix, m_clock());
    const common::FileResult written =
        file ? writeTzFile(*file, engine::contentOf(m_document, m_engine), m_writer)
             : common::FileResult{false, "同一秒内的自动备份太多"};
    if (!written.ok) {
        m_dialogs.message(MessageKind::Error, "自动备份没有成功，课表没有改动：" + written.error);
        return false;
    }
    // Pruning runs only after a successful write, keeping the newest kAutoBackups under this
    // prefix.
    pruneAutoBackups(folder, prefix, kAutoBackups, *file);
    return true;
}

std::vector<AutoBackup> Session::autoBackups() const {
    return autoBackupsIn(autoBackupFolder(), backupPrefix());
}

bool Session::confirmClearing(int lessons) {
    // The backup is taken only on Yes. Either No or a failed backup stops the clearing command.
    return m_dialogs.ask(engine::clearingQuestion(lessons), common::Buttons::YesNoDefaultNo,
                         MessageKind::Warning) == Answer::Yes &&
           autoBackup();
}

bool Session::restoreBackup(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return false;
    }
    std::optional<TzContent> content = readFile(file, false, nullptr).content;
    // The school as it is goes into the list first (read before, as the list may drop the
    // oldest to make room).
    if (!content || (hasSchool() && !autoBackup())) {
        return false;
    }
    return restoreContent(std::move(*content));
}

bool Session::importFet() {
    const std::optional<std::string> chosen =
        chooseFileToRead("请选择要导入的FET文件", kFetFilter, "fet");
    if (!chosen) {
        return false;
    }
    // The file is converted before the save question, so a refused file leaves the session
    // untouched and asks nothing.
    document::FetImport imported = document::importFetFile(*chosen);
    if (!imported.content) {
        m_dialogs.message(MessageKind::Warning, *chosen + "：" + imported.error);
        return false;
    }
    if (!askToSave(SaveQuestion::New)) {
        return false;
    }
    // The imported school has no file and a new token, and it starts out modified, so it is
    // offered for saving.
    m_document = ConditionDocument(std::move(imported.content->conditionLines));
    m_invigilation.sheet.reset();
    m_currentFile.reset();
    m_unsavedToken = newUnsavedToken();
    loadTimetable(imported.content->timetableLines, nullptr);
    m_modified = true;
    refresh();
    m_dialogs.message(MessageKind::Information,
                      "已导入 " + *chosen + "\r" +
                          common::join(document::importSummary(imported), '\r'));
    return true;
}

bool Session::importConditions() {
    const std::optional<std::string> chosen =
        chooseFileToRead("请选择要导入排课条件的课表文件", kTzFilter, "tz");
    if (!chosen) {
        return false;
    }
    std::optional<TzContent> content = readFile(*chosen, true, nullptr).content;
    if (!content) {
        return false;
    }
    const ConditionDocument source(std::move(content->conditionLines));
    // The order of these captions is their index for isChosen: 0-4 are whole sections, 5-10
    // per-entity sections and 11 the settings.
    static const std::vector<std::string> kItems = {
        "周课时节数特征", "全校课程名称及特征", "班级名称及特征", "教师姓名及特征",
        "场地名称及特征", "班级教学计划",       "班级排课限制",   "场地排课限制",
        "教师排课限制",   "课程排课限制",       "课程预先安排",   "自动排课设置"};
    const std::vector<std::string> chosenItems =
        m_dialogs.choose({"请选择要导入哪些排课条件", kItems, true, {}});
    // An empty choice cancels before the modified flag is set, so nothing counts as changed.
    if (chosenItems.empty()) {
        return false;
    }
    m_modified = true;
    auto isChosen = [&chosenItems](std::size_t item) {
        return std::find(chosenItems.begin(), chosenItems.end(), kItems[item]) != chosenItems.end();
    };
    // A whole section: the imported one replaces the document's when the file has it.
    auto importWhole = [&](std::string_view name) {
        // The replaced section moves to the end of the document, after its other sections.
        const Marker marker = singletonSection(name);
        if (!source.sectionRange(marker)) {
            return; // absent, or damaged in the other file: keep ours
        }
        m_document.removeSection(marker);
        m_document.appendLine(marker.begin);
        m_document.appendLines(source.sectionLines(marker));
        m_document.appendLine(marker.end);
    };
    // Per-entity sections for the entities the document has.
    auto importEntities = [&](std::string_view listSection, std::string_view entityPrefix) {
        // Only entities listed in this document are looked at, each named by field 1 of its line.
        // Entities that exist only in the source file are ignored.
        for (const std::string& line : m_document.sectionLines(singletonSection(listSection))) {
            const std::string name = common::field(line, '|', 1);
            const Marker marker = entitySection(entityPrefix, name);
            if (source.sectionRange(marker)) {
                m_document.removeSection(marker);
                m_document.appendLine(marker.begin);
                m_document.appendLines(source.sectionLines(marker));
                m_document.appendLine(marker.end);
            }
        }
    };
    // Same order as the first five captions, so index i picks its section.
    const std::string_view wholeSections[] = {section::week, section::course, section::className,
                                              section::teacher, section::venue};
    for (std::size_t i = 0; i < 5; ++i) {
        if (isChosen(i)) {
            importWhole(wholeSections[i]);
        }
    }
    // Plans, class limits and fixed lessons all go by the class list; venue, teacher and course
    // limits go by their own lists.
    if (isChosen(5)) {
        importEntities(section::className, prefix::classPlan);
    }
    if (isChosen(6)) {
        importEntities(section::className, prefix::classLimit);
    }
    if (isChosen(7)) {
        importEntities(section::venue, prefix::venueLimit);
    }
    if (isChosen(8)) {
        importEntities(section::teacher, prefix::teacherLimit);
    }
    if (isChosen(9)) {
        importEntities(section::course, prefix::courseLimit);
    }
    if (isChosen(10)) {
        importEntities(section::className, prefix::classFixed);
    }
    if (isChosen(11)) {
        importWhole(section::settings);
    }
    // One refresh after all chosen sections are copied.
    refresh();
    return true;
}

bool Session::closeQuery() { return askToSave(SaveQuestion::Exit); }

PasswordChange Session::changePassword(std::string_view oldPassword, std::string_view newPassword,
                                       std::string_view repeated) {
    PasswordChange change =
        document::changePassword(m_document, oldPassword, newPassword, repeated);
    // The school counts as changed only when the password change actually rewrote the document.
    if (change.modified) {
        m_modified = true;
    }
    return change;
}

bool Session::rotateEarlierVersions() {
    // Without a current file there is nothing to rotate, and the result is false.
    return m_currentFile && shell::rotateEarlierVersions(*m_currentFile);
}

fs::path defaultSettingsFile(const fs::path& programFolder) {
    // A writable program folder keeps path.ini beside the program. Otherwise it goes to
    // XDG_CONFIG_HOME, or ~/.config when that variable is unset or empty, under a tabwright
    // folder.
    if (::access(programFolder.c_str(), W_OK) == 0) {
        return programFolder / "path.ini";
    }
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path base = config && *config ? fs::path(config) : homeFolder() / ".config";
    return base / "tabwright" / "path.ini";
}

} // namespace tabwright::shell
