// Fuzz target: any bytes as a .xls file. The reading library takes a file name, so each input is
// written to one temporary file first. Checks that nothing crashes, reads out of bounds or runs
// out of memory, that a refusal names the file, and that what is read stays within the caps.
#include "spreadsheet/workbook.h"
#include "spreadsheet/xls_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string& temporaryPath() {
    static std::string path;
    return path;
}

void removeTemporary() { std::remove(temporaryPath().c_str()); }

const std::string& temporaryFile() {
    std::string& path = temporaryPath();
    if (path.empty()) {
        path = (std::filesystem::temp_directory_path() / "xls_fuzz-XXXXXX").string();
        const int fd = ::mkstemp(path.data());
        check(fd >= 0);
        ::close(fd);
        std::atexit(removeTemporary);
    }
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = temporaryFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr);
    check(std::fwrite(data, 1, size, file) == size);
    check(std::fclose(file) == 0);

    const spreadsheet::ReadResult read = spreadsheet::readXls(path);
    if (!read.workbook) {
        check(read.error.rfind(path + "：", 0) == 0);
        return 0;
    }
    std::size_t cells = 0;
    for (const spreadsheet::Sheet& sheet : read.workbook->sheets()) {
        for (const auto& [row, column, cell] : sheet.cells()) {
            check(!sheet.text(row, column).empty() || cell.kind == spreadsheet::CellKind::Text);
        }
        cells += sheet.cells().size();
    }
    check(cells <= 5'000'000);
    check(read.workbook->activeSheet() == 0 ||
          read.workbook->activeSheet() < read.workbook->sheets().size());
    return 0;
}
