#include "tabwright/shell/file_names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace tabwright::shell {

namespace fs = std::filesystem;

fs::path baseName(const fs::path& file) { return file.parent_path() / file.stem(); }

fs::path earlierVersion(const fs::path& file, int n) {
    return fs::path(baseName(file).string() + ".备份" + std::to_string(n));
}

fs::path emergencyBackupName(const fs::path& file, const std::tm& now) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min);
    return fs::path(baseName(file).string() + "紧急备份" + stamp + ".tz");
}

bool rotateEarlierVersions(const fs::path& file) {
    std::error_code ec;
    bool ok = true;
    for (int n = kEarlierVersions - 1; n >= 1; --n) {
        const fs::path from = earlierVersion(file, n);
        if (fs::exists(from, ec)) {
            ok = fs::copy_file(from, earlierVersion(file, n + 1),
                               fs::copy_options::overwrite_existing, ec) &&
                 ok;
        }
    }
    if (fs::exists(file, ec)) {
        ok = fs::copy_file(file, earlierVersion(file, 1), fs::copy_options::overwrite_existing,
                           ec) &&
             ok;
    }
    return ok;
}

namespace {

// FNV-1a of the absolute path: stable across runs and builds, unlike std::hash.
std::string pathKey(const fs::path& file) {
    std::error_code ec;
    const std::string text = fs::absolute(file, ec).lexically_normal().string();
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    char key[16];
    std::snprintf(key, sizeof key, "%08x", hash);
    return key;
}

constexpr std::string_view kStampPattern = "yyyymmdd-hhmmss-nn.tz";

bool isDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string autoBackupPrefix(const std::optional<fs::path>& school) {
    if (!school) {
        return "未命名-";
    }
    return school->stem().string() + "-" + pathKey(*school) + "-";
}

fs::path newAutoBackupName(const fs::path& folder, const std::optional<fs::path>& school,
                           const std::tm& now) {
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    // One more than the newest of this second, so that a pruned oldest number is never reused.
    const std::string start = autoBackupPrefix(school) + stamp;
    int next = 1;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == start.size() + 5 && name.rfind(start, 0) == 0 &&
            isDigits(std::string_view(name).substr(start.size(), 2))) {
            next = std::max(next, std::stoi(name.substr(start.size(), 2)) + 1);
        }
    }
    char sequence[16];
    std::snprintf(sequence, sizeof sequence, "%02d.tz", std::min(next, 99));
    return folder / (start + sequence);
}

std::vector<AutoBackup> autoBackupsIn(const fs::path& folder,
                                      const std::optional<fs::path>& school) {
    const std::string prefix = autoBackupPrefix(school);
    std::vector<AutoBackup> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kStampPattern.size() || name.rfind(prefix, 0) != 0) {
            continue;
        }
        const std::string_view stamp = std::string_view(name).substr(prefix.size());
        // yyyymmdd-hhmmss-nn.tz
        if (!isDigits(stamp.substr(0, 8)) || stamp[8] != '-' || !isDigits(stamp.substr(9, 6)) ||
            stamp[15] != '-' || !isDigits(stamp.substr(16, 2)) || stamp.substr(18) != ".tz") {
            continue;
        }
        const std::string s(stamp);
        found.push_back({it->path(), "自动备份 " + s.substr(0, 4) + "-" + s.substr(4, 2) + "-" +
                                         s.substr(6, 2) + " " + s.substr(9, 2) + ":" +
                                         s.substr(11, 2) + ":" + s.substr(13, 2)});
    }
    std::sort(found.begin(), found.end(), [](const AutoBackup& a, const AutoBackup& b) {
        return a.file.filename().string() > b.file.filename().string();
    });
    return found;
}

void pruneAutoBackups(const fs::path& folder, const std::optional<fs::path>& school, int keep) {
    const std::vector<AutoBackup> backups = autoBackupsIn(folder, school);
    std::error_code ec;
    for (std::size_t i = static_cast<std::size_t>(std::max(keep, 0)); i < backups.size(); ++i) {
        fs::remove(backups[i].file, ec);
    }
}

fs::path withTzExtension(fs::path file) {
    if (!file.has_extension()) {
        file += ".tz";
    }
    return file;
}

} // namespace tabwright::shell
