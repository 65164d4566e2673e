#include "spreadsheet/xlsx_writer.h"

namespace spreadsheet {

common::FileResult writeXlsx(const Workbook&, const std::filesystem::path& path) {
    return {false, path.string() + "：尚不能写入"};
}

} // namespace spreadsheet
