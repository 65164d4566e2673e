#include "spreadsheet/xlsx_reader.h"

namespace spreadsheet {

ReadResult readXlsx(const std::string& path) { return {std::nullopt, path + "：尚不能读取"}; }

ReadResult readXlsxBytes(std::string_view, const std::string& name) {
    return {std::nullopt, name + "：尚不能读取"};
}

} // namespace spreadsheet
