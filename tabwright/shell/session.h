#pragma once

// One open timetable: the condition document, the engine with its live timetable, the current
// file and the modified flag, and the file commands over them. Everything speaks to the person
// through UserDialogs and Progress, so the desktop program only wires menus to these calls.

#include "common/ini_file.h"
#include "common/progress.h"
#include "common/user_dialogs.h"
#include "tabwright/document/condition_document.h"
#include "tabwright/document/password.h"
#include "tabwright/document/tz_codec.h"
#include "tabwright/engine/engine.h"
#include "tabwright/engine/initialisation.h"
#include "tabwright/engine/school_file.h"
#include "tabwright/invigilation/invigilation_data.h"
#include "tabwright/reports/print_settings.h"
#include "tabwright/reports/report_buffer.h"
#include "tabwright/shell/file_names.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tabwright::shell {

inline constexpr std::string_view kProgramTitle = "Ordinel排课软件 V2018.88 增强版";
inline constexpr std::string_view kTzFilter = "课表特征文件(*.tz)|*.tz";
inline constexpr std::string_view kFetFilter = "FET文件(*.fet)|*.fet";

inline constexpr std::string_view kNothingToSave = "还没有打开或建立课表，没有可以保存的内容。";

enum class OpenOutcome { Opened, Cancelled, Refused, PasswordRefused };

class Session {
public:
    // settingsFile: where path.ini lives (see defaultSettingsFile).
    Session(common::UserDialogs& dialogs, common::Progress& progress,
            std::filesystem::path settingsFile);

    document::ConditionDocument& document() { return m_document; }
    const document::ConditionDocument& document() const { return m_document; }
    engine::Engine& engine() { return m_engine; }
    const engine::Engine& engine() const { return m_engine; }

    common::UserDialogs& dialogs() { return m_dialogs; }
    common::Progress& progress() { return m_progress; }
    bool modified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    const std::optional<std::filesystem::path>& currentFile() const { return m_currentFile; }
    // The program title, with "[" + file name + "]" while a file is current.
    std::string caption() const;
    // path.ini; the report editor's layout memory lives in the same folder.
    const std::filesystem::path& settingsFile() const { return m_settingsFile; }
    // Where file dialogs start: the folder remembered in path.ini, else the user's home.
    std::filesystem::path startFolder() const;

    // Rebuilds the engine tables from the document. A timetable that could not be loaded when
    // its file was opened is loaded by the first initialisation that succeeds.
    engine::InitResult initialiseEngine();
    // The engine built from the document as it is now: initialises only when the document changed
    // since the last initialisation (or there was none). True when the tables are built.
    bool engineCurrent();

    // True when there is a school to save: a current file, conditions, or a timetable.
    bool hasSchool() const;

    // File commands. Each returns false when it was cancelled or failed.
    bool newTimetable();
    OpenOutcome open();
    OpenOutcome openFile(const std::filesystem::path& file);
    bool save();
    bool backup();
    bool restore(int n);
    // Automatic backups of this school (see file_names.h), kept in the folder "自动备份" beside
    // path.ini. autoBackup writes one of the school as it is now and keeps the newest
    // kAutoBackups; false, after saying so, when it could not be written (nothing is changed).
    bool autoBackup();
    std::vector<AutoBackup> autoBackups() const;
    std::filesystem::path autoBackupFolder() const;
    // Before a command clears placed lessons: asks (engine::clearingQuestion, No the default)
    // and, on Yes, takes a backup; true when the command may go on.
    bool confirmClearing(int lessons);
    // Loads a backup as "课表恢复" loads an earlier version: the current file stays, the school
    // counts as changed, no password is asked. The school as it was is backed up first, so a
    // wrong choice can be undone the same way.
    bool restoreBackup(const std::filesystem::path& file);
    bool importConditions();
    // "导入FET文件…": a new, unsaved school from a file of the peer timetabler's format; tells
    // what was imported and what was left out. A refused file changes nothing.
    bool importFet();
    // The close query: true when the program may close.
    bool closeQuery();

    // The password dialog's OK button.
    document::PasswordChange changePassword(std::string_view oldPassword,
                                            std::string_view newPassword,
                                            std::string_view repeated);

    // After the week change rewrote the file: no file is current, the engine starts afresh.
    void forgetCurrentFile() {
        m_currentFile.reset();
        m_unsavedToken = newUnsavedToken();
        m_engine.reset();
    }
    // The school type chosen in the week window (0-3), kept for the program run only; the Excel
    // import of conditions reads it.
    std::optional<int> schoolType() const { return m_schoolType; }
    void setSchoolType(int type) { m_schoolType = type; }

    // The current file's earlier versions move up by one and the file becomes version 1 (used by
    // the week change before it rewrites the file).
    bool rotateEarlierVersions();

    // Called where the main grid would be refreshed from the engine; the desktop program sets it.
    void setRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }
    // The clock used for emergency backup names (tests fix it).
    void setClock(std::function<std::tm()> clock) { m_clock = std::move(clock); }

    // The last report a print command built, for the report editor.
    reports::ReportBuffer& reportBuffer() { return m_report; }
    // The print-item settings and titles, kept for the program run.
    reports::PrintSettings& printSettings() { return m_printSettings; }
    // The three boxes of the timetable import window, kept for the program run.
    struct TimetableImportOptions {
        bool force = false;     // "强制导入(冲突课程也导入)"
        bool skipBlanks = true; // "空白位置不导入"
        bool clearFirst = true; // "导入课程前清空该班课程表"
    };
    TimetableImportOptions& timetableImportOptions() { return m_timetableImport; }
    // The invigilation options (for the program run) and sheet (until new, open or restore).
    invigilation::InvigilationState& invigilation() { return m_invigilation; }

    // How files are written (tests put a failing disk here).
    void setFileWriter(common::FileWriter writer) { m_writer = std::move(writer); }

private:
    // A file to read, chosen by the person; nothing when cancelled or not a regular file.
    std::optional<std::string> chooseFileToRead(const std::string& title, std::string_view filter,
                                                const std::string& extension);
    enum class SaveQuestion { New, Open, Exit };
    // Asks whether to save the changes; false when the command must not go on.
    bool askToSave(SaveQuestion question);
    // Asks for the password of a document read from a file; false when refused or cancelled.
    bool askPassword(const document::ConditionDocument& incoming);
    // Reads and decodes a .tz file, telling the person when it is refused; the password of a
    // protected file is asked when askForPassword.
    engine::SchoolRead readFile(const std::filesystem::path& file, bool askForPassword,
                                common::Progress* progress);
    // Loads the school of a file into the document and engine without changing the current file.
    bool restoreFrom(const std::filesystem::path& file);
    bool restoreContent(document::TzContent&& content);
    // The name prefix of this school's automatic backups; a school without a file has its own.
    std::string backupPrefix() const;
    static std::string newUnsavedToken();
    // Loads a timetable block into the engine after the document changed.
    void loadTimetable(const std::optional<std::vector<std::string>>& block,
                       common::Progress* progress);
    void refresh();
    void rememberFolder(const std::filesystem::path& file);

    common::UserDialogs& m_dialogs;
    common::Progress& m_progress;
    std::filesystem::path m_settingsFile;
    document::ConditionDocument m_document;
    engine::Engine m_engine;
    std::optional<std::filesystem::path> m_currentFile;
    std::string m_unsavedToken = newUnsavedToken(); // keys the backups until the first save
    bool m_modified = false;
    std::optional<int> m_schoolType;
    std::function<void()> m_refresh;
    std::function<std::tm()> m_clock;
    common::FileWriter m_writer;
    reports::ReportBuffer m_report;
    reports::PrintSettings m_printSettings;
    TimetableImportOptions m_timetableImport;
    invigilation::InvigilationState m_invigilation;
};

// path.ini beside the program when that folder is writable, otherwise in the user's
// configuration folder.
std::filesystem::path defaultSettingsFile(const std::filesystem::path& programFolder);

} // namespace tabwright::shell
