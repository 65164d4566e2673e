#include "tabwright/shell/file_names.h"

#include <cstdio>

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

fs::path withTzExtension(fs::path file) {
    if (!file.has_extension()) {
        file += ".tz";
    }
    return file;
}

} // namespace tabwright::shell
