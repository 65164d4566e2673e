#pragma once

// Reading and writing whole .tz files: the codec of tz_codec.h over the verified file write.

#include "common/file_io.h"
#include "tabwright/document/tz_codec.h"

#include <filesystem>
#include <functional>
#include <string>

namespace tabwright::document {

TzReadResult readTzFile(const std::filesystem::path& path, const LineProgress& progress = {});

// Encodes the content and writes it through the writer (the verified write when none is given).
// beforeWrite runs once the content is encoded and before anything is written; an error text it
// returns stops the write with that error.
common::FileResult writeTzFile(const std::filesystem::path& path, const TzContent& content,
                               const common::FileWriter& writer = {},
                               const std::function<std::string()>& beforeWrite = {});

} // namespace tabwright::document
