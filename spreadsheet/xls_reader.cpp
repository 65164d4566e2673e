#include "spreadsheet/xls_reader.h"

namespace spreadsheet {

ReadResult readXls(const std::string& path) { return {std::nullopt, path + "：尚不能读取"}; }

} // namespace spreadsheet
