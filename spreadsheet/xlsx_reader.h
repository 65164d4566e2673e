#pragma once

// Reads an .xlsx file (a zip of XML parts) into a workbook. Untrusted input: entry sizes, the
// total inflated size and the number of cells are capped far above any school workbook.

#include "spreadsheet/workbook.h"

#include <string>
#include <string_view>

namespace spreadsheet {

ReadResult readXlsx(const std::string& path);
// The same over the file's bytes (the fuzz target); name is used in the messages.
ReadResult readXlsxBytes(std::string_view bytes, const std::string& name);

} // namespace spreadsheet
