#pragma once

// Names derived from the current timetable file: its earlier versions (base + ".备份" + n) and
// emergency backups (base + "紧急备份" + yyyymmddhhnn + ".tz"). The base is the file's folder and
// name without its last extension, so "a.期中.tz" and "a.期末.tz" keep apart.

#include <ctime>
#include <filesystem>

namespace tabwright::shell {

inline constexpr int kEarlierVersions = 5;

std::filesystem::path baseName(const std::filesystem::path& file);
std::filesystem::path earlierVersion(const std::filesystem::path& file, int n);
std::filesystem::path emergencyBackupName(const std::filesystem::path& file, const std::tm& now);

// Before the current file is rewritten in place: version 4 becomes 5, 3 becomes 4, 2 becomes 3,
// 1 becomes 2 (each only when it exists, bytes unchanged), then the file as it is on disk becomes
// version 1. False when a copy failed.
bool rotateEarlierVersions(const std::filesystem::path& file);

// The name with ".tz" added when it has no extension.
std::filesystem::path withTzExtension(std::filesystem::path file);

} // namespace tabwright::shell
