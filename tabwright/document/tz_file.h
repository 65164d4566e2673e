#pragma once

// Reading and writing whole .tz files: the codec of tz_codec.h over the verified file write.

#include "common/file_io.h"
#include "tabwright/document/tz_codec.h"

#include <filesystem>

namespace tabwright::document {

TzReadResult readTzFile(const std::filesystem::path& path, const LineProgress& progress = {});

common::FileResult writeTzFile(const std::filesystem::path& path, const TzContent& content);

} // namespace tabwright::document
