#pragma once

// Whole-file reading and the verified write every save goes through: write a temporary file beside
// the target, flush it to disk, read it back and compare, then rename it over the target. A failed
// write leaves the old file untouched.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace common {

struct FileResult {
    bool ok = false;
    std::string error;
};

// The file's bytes, or nothing with the reason in error.
std::optional<std::string> readWholeFile(const std::filesystem::path& path, std::string& error);

FileResult writeFileVerified(const std::filesystem::path& path, std::string_view bytes);

// How a file is written: writeFileVerified, or what a test puts in its place (a failing disk).
using FileWriter = std::function<FileResult(const std::filesystem::path&, std::string_view)>;

} // namespace common
