#pragma once

// Names derived from the current timetable file: its earlier versions (base + ".备份" + n) and
// emergency backups (base + "紧急备份" + yyyymmddhhnn + ".tz"). The base is the file's folder and
// name without its last extension, so "a.期中.tz" and "a.期末.tz" keep apart.

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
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
// "<file name>-<path key>-yyyymmdd-hhmmss-nn.tz" so the backups of one school (its file's whole
// path; "未命名" before the first save) sort oldest to newest and never mix with another's.
inline constexpr int kAutoBackups = 10;

struct AutoBackup {
    std::filesystem::path file;
    std::string caption; // "自动备份 yyyy-mm-dd hh:mm:ss"
};

// The name prefix of a school's backups.
std::string autoBackupPrefix(const std::optional<std::filesystem::path>& school);
// A new backup name in the folder that no file has yet.
std::filesystem::path newAutoBackupName(const std::filesystem::path& folder,
                                        const std::optional<std::filesystem::path>& school,
                                        const std::tm& now);
// The school's backups in the folder, newest first.
std::vector<AutoBackup> autoBackupsIn(const std::filesystem::path& folder,
                                      const std::optional<std::filesystem::path>& school);
// Removes the school's backups beyond the newest keep.
void pruneAutoBackups(const std::filesystem::path& folder,
                      const std::optional<std::filesystem::path>& school, int keep);

// The name with ".tz" added when it has no extension.
std::filesystem::path withTzExtension(std::filesystem::path file);

} // namespace tabwright::shell
