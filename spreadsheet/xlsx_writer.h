#pragma once

// Writes a workbook as .xlsx through the verified write: a temporary file beside the target,
// checked, then renamed over it. Texts are always strings, never formulas.

#include "common/file_io.h"
#include "spreadsheet/workbook.h"

#include <filesystem>

namespace spreadsheet {

common::FileResult writeXlsx(const Workbook& workbook, const std::filesystem::path& path);

} // namespace spreadsheet
