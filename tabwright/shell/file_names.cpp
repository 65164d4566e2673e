/*
 * Derives the names the shell uses for a timetable file's backups and manages those backups on
 * disk. Earlier versions and emergency backups are built from the file's folder plus stem, and
 * rotateEarlierVersions shifts the numbered copies up before the file is rewritten. Automatic
 * backups share a prefix, made from the school's name plus a hash of its absolute path or from an
 * unsaved token, followed by a fixed yyyymmdd-hhmmss-nn.tz tail. stampOf parses that tail, and
 * naming, listing, pruning and renaming all select files through it, so other files in the folder
 * are ignored.
 */
#include "tabwright/shell/file_names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace tabwright::shell {

namespace fs = std::filesystem;

// Keeping the parent path makes every derived name land beside the file itself.
fs::path baseName(const fs::path& file) { return file.parent_path() / file.stem(); }

fs::path earlierVersion(const fs::path& file, int n) {
    // For example, folder/school.tz with n = 3 gives folder/school.备份3, with no extension added.
    return fs::path(baseName(file).string() + ".备份" + std::to_string(n));
}

fs::path emergencyBackupName(const fs::path& file, const std::tm& now) {
    char stamp[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets. The stamp has minute
    // resolution, so two emergency backups in the same minute share a name.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min);
    return fs::path(baseName(file).string() + "紧急备份" + stamp + ".tz");
}

bool rotateEarlierVersions(const fs::path& file) {
    std::error_code ec;
    bool ok = true;
    // Walks downward so each copy reads its source before that source is overwritten; going upward
    // would copy version 1 into every slot. The old top version is overwritten and so dropped.
    for (int n = kEarlierVersions - 1; n >= 1; --n) {
        const fs::path from = earlierVersion(file, n);
        if (fs::exists(from, ec)) {
            // The copy comes before && ok so that an earlier failure does not short-circuit the
            // later copies.
            ok = fs::copy_file(from, earlierVersion(file, n + 1),
                               fs::copy_options::overwrite_existing, ec) &&
                 ok;
        }
    }
    // The current file goes to version 1 last, after the old version 1 has been copied to 2.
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
    // The 32-bit FNV-1a offset basis and prime. Each byte is XORed in and then multiplied,
    // wrapping modulo 2^32.
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    char key[16];
    // Eight zero-padded hex digits, so every key has the same length.
    std::snprintf(key, sizeof key, "%08x", hash);
    return key;
}

// Only its length is used: stampOf requires a name to be exactly the prefix plus this many
// characters.
constexpr std::string_view kStampPattern = "yyyymmdd-hhmmss-nn.tz";

bool isDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string autoBackupPrefix(const fs::path& school) {
    // Two schools with the same file name in different folders get different keys and so different
    // prefixes.
    return school.stem().string() + "-" + pathKey(school) + "-";
}

std::string unsavedBackupPrefix(std::string_view token) {
    return "未命名-" + std::string(token) + "-";
}

namespace {

// The stamp and sequence of a backup name of the prefix ("yyyymmdd-hhmmss", n); nothing for a
// file of another prefix or shape.
std::optional<std::pair<std::string, int>> stampOf(const std::string& name,
                                                   const std::string& prefix) {
    // rfind(prefix, 0) is a starts-with test. The length check also keeps prefix a- from matching
    // files of prefix a-b-, because their names are longer.
    if (name.size() != prefix.size() + kStampPattern.size() || name.rfind(prefix, 0) != 0) {
        return std::nullopt;
    }
    const std::string_view stamp = std::string_view(name).substr(prefix.size());
    // Positions within the 21-character tail: 0–7 date digits, 8 a dash, 9–14 time digits, 15 a
    // dash, 16–17 the sequence, 18–20 ".tz". Only digits are checked, not calendar validity.
    if (!isDigits(stamp.substr(0, 8)) || stamp[8] != '-' || !isDigits(stamp.substr(9, 6)) ||
        stamp[15] != '-' || !isDigits(stamp.substr(16, 2)) || stamp.substr(18) != ".tz") {
        return std::nullopt;
    }
    // Keeps the 15 characters yyyymmdd-hhmmss as the stamp. stoi cannot throw here, since both
    // sequence characters were checked to be digits.
    return std::pair{std::string(stamp.substr(0, 15)), std::stoi(std::string(stamp.substr(16, 2)))};
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    // Errors end the listing quietly, so a missing folder gives an empty list.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        files.push_back(it->path());
    }
    return files;
}

} // namespace

std::optional<fs::path> newAutoBackupName(const fs::path& folder, const std::string& prefix,
                                          const std::tm& now) {
    char text[96];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", now.tm_year + 1900,
                  now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    std::string stamp = text;
    int next = 1;
    // After the newest there is: a clock that went back must not make the new one the oldest.
    for (const fs::path& file : filesIn(folder)) {
        // String comparison orders stamps by time because every field is zero-padded to a fixed
        // width. For example, with now at …-120000 and a file at …-120500-03, the new name takes
        // stamp …-120500 and sequence 04. A file with exactly the current stamp and sequence 02
        // raises next to 3.
        if (const auto found = stampOf(file.filename().string(), prefix)) {
            if (found->first > stamp) {
                stamp = found->first;
                next = found->second + 1;
            } else if (found->first == stamp) {
                next = std::max(next, found->second + 1);
            }
        }
    }
    // The sequence has two digits, so a hundredth name in one stamp would not fit the shape
    // stampOf accepts.
    if (next > 99) {
        return std::nullopt;
    }
    char sequence[16];
    std::snprintf(sequence, sizeof sequence, "-%02d.tz", next);
    return folder / (prefix + stamp + sequence);
}

std::vector<AutoBackup> autoBackupsIn(const fs::path& folder, const std::string& prefix) {
    std::vector<AutoBackup> found;
    for (const fs::path& file : filesIn(folder)) {
        const auto stamp = stampOf(file.filename().string(), prefix);
        if (!stamp) {
            continue;
        }
        const std::string& s = stamp->first;
        // s[8] is the dash, so the time fields start at index 9.
        std::string caption = "自动备份 " + s.substr(0, 4) + "-" + s.substr(4, 2) + "-" +
                              s.substr(6, 2) + " " + s.substr(9, 2) + ":" + s.substr(11, 2) + ":" +
                              s.substr(13, 2);
        if (stamp->second > 1) {
            caption += "（" + std::to_string(stamp->second) + "）";
        }
        found.push_back({file, std::move(caption)});
    }
    // Descending by file name puts the newest first, because within one prefix names differ only
    // in the fixed-width stamp and sequence.
    std::sort(found.begin(), found.end(), [](const AutoBackup& a, const AutoBackup& b) {
        return a.file.filename().string() > b.file.filename().string();
    });
    return found;
}

void pruneAutoBackups(const fs::path& folder, const std::string& prefix, int keep,
                      const fs::path& justWritten) {
    const std::vector<AutoBackup> backups = autoBackupsIn(folder, prefix);
    std::error_code ec;
    // Starts at index keep in the newest-first list; a negative keep counts as 0. Removal errors
    // are ignored.
    for (std::size_t i = static_cast<std::size_t>(std::max(keep, 0)); i < backups.size(); ++i) {
        // Spared even when keep is 0.
        if (backups[i].file != justWritten) {
            fs::remove(backups[i].file, ec);
        }
    }
}

void renameAutoBackups(const fs::path& folder, const std::string& from, const std::string& to) {
    std::error_code ec;
    for (const fs::path& file : filesIn(folder)) {
        const std::string name = file.filename().string();
        if (stampOf(name, from)) {
            // Only the prefix is replaced and the tail is kept, so the order is preserved. A
            // failed rename leaves that file under the old prefix.
            fs::rename(file, folder / (to + name.substr(from.size())), ec);
        }
    }
}

fs::path withTzExtension(fs::path file) {
    // A name such as a.期中 already has an extension and gets no ".tz".
    if (!file.has_extension()) {
        file += ".tz";
    }
    return file;
}

} // namespace tabwright::shell
