/*
 * Reads whole files and saves files through a temporary copy that is synced to disk, read back and
 * compared before rename puts it over the target. Errors come back as user-facing text in
 * FileResult::error or in the error out-parameter rather than as exceptions, and a failed save
 * removes the temporary it made.
 */
#include "common/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

std::string systemError() { return std::strerror(errno); }

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked, so the loop continues from where it stopped; an
        // interrupted call is retried.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    // The error_code overload makes a missing or inaccessible path return false instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "文件不存在或不是普通文件：" + path.string();
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "无法读取文件：" + path.string();
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) {
        error = "读取文件时出错：" + path.string();
        return std::nullopt;
    }
    return std::move(bytes).str();
}

FileResult writeFileVerified(const std::filesystem::path& path, std::string_view bytes) {
    FileResult result;
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // The temporary sits in the target's own folder so the final rename stays within one file
    // system; mkstemp replaces the XXXXXX in pattern in place.
    std::string pattern = (folder / (path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        result.error = "无法在“" + folder.string() + "”中写入文件：" + systemError();
        return result;
    }
    const std::filesystem::path temporary = pattern;
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // errno is read before close, which may overwrite it.
    const std::string writeError = written ? std::string() : systemError();
    ::close(fd);
    std::string readError;
    const std::optional<std::string> back =
        written ? readWholeFile(temporary, readError) : std::nullopt;
    std::error_code ec;
    // Comparing the read-back bytes catches a disk that accepted the write but returns different
    // data.
    if (!written || !back || *back != bytes) {
        std::filesystem::remove(temporary, ec);
        result.error = !written ? "写入文件失败：" + writeError
                                : "写入后核对文件内容不一致，没有保存：" + path.string();
        return result;
    }
    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::chmod(temporary.c_str(), old.st_mode & 07777);
    } else {
        // umask can only be read by setting it, so it is set to 0 and immediately restored.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temporary.c_str(), 0666 & ~mask);
    }
    // rename replaces an existing target in a single step.
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        result.error = "无法替换文件：" + path.string();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace common
