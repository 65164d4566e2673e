#pragma once

// Names derived from the current timetable file: its earlier versions (base + ".备份" + n) and
// emergency backups (base + "紧急备份" + yyyymmddhhnn + ".tz"). The base is the file's folder and
// name without its last extension, so "a.期中.tz" and "a.期末.tz" keep apart.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::shell {

inline constexpr int kEarlierVersions = 5;

std::filesystem::path baseName(const std::filesystem::path& file);
std::filesystem::path earlierVersion(const std::filesystem::path& file, int n);
std::filesystem::path emergencyBackupName(const std::filesystem::path& file, const std::tm& now);

// Before the current file is rewritten in place: version 4 becomes 5, 3 becomes 4, 2 becomes 3,
// 1 becomes 2 (each only when it exists, bytes unchanged), then the file as it is on disk becomes
// version 1. False when a copy failed.
bool rotateEarlierVersions(const std::filesystem::path& file);

// Automatic backups, kept before work that may replace a timetable: in one folder, named
// prefix + "yyyymmdd-hhmmss-nn.tz", where the prefix tells one school's backups from another's
// (its file's name and a key of its whole path, or a key of its own while it has no file), so they
// sort oldest to newest and never mix.
inline constexpr int kAutoBackups = 10;

struct AutoBackup {
    std::filesystem::path file;
    std::string
        caption; // "自动备份 yyyy-mm-dd hh:mm:ss", with "（n）" for a second one that second
};

// The prefix of a saved school's backups, and of one not saved yet (token: the session's own).
std::string autoBackupPrefix(const std::filesystem::path& school);
std::string unsavedBackupPrefix(std::string_view token);
// A new backup name that sorts after every backup of the prefix in the folder, even when the
// clock went back; nothing when a hundred were taken in one second.
std::optional<std::filesystem::path> newAutoBackupName(const std::filesystem::path& folder,
                                                       const std::string& prefix,
                                                       const std::tm& now);
// The prefix's backups in the folder, newest first.
std::vector<AutoBackup> autoBackupsIn(const std::filesystem::path& folder,
                                      const std::string& prefix);
// Removes the prefix's backups beyond the newest keep, never the one just written.
void pruneAutoBackups(const std::filesystem::path& folder, const std::string& prefix, int keep,
                      const std::filesystem::path& justWritten);
// Gives the backups of one prefix another (a school saved for the first time keeps its backups).
void renameAutoBackups(const std::filesystem::path& folder, const std::string& from,
                       const std::string& to);

// The name with ".tz" added when it has no extension.
std::filesystem::path withTzExtension(std::filesystem::path file);

} // namespace tabwright::shell
