#pragma once

// Reads a legacy .xls (BIFF8) file into a workbook. Formula cells come back empty: the library
// that reads the format does not give their cached values.

#include "spreadsheet/workbook.h"

#include <string>

namespace spreadsheet {

ReadResult readXls(const std::string& path);

} // namespace spreadsheet
