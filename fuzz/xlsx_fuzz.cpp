// Fuzz target: the .xlsx reader. An input whose first byte is even is the file itself (the zip
// layer: central directory, local headers, compression, checksums). An odd first byte makes the
// rest a workbook's parts, separated by NUL bytes, in the order of kParts; they are packed here
// into a stored zip with correct checksums, so that mutations reach the XML reading (relationships,
// shared strings, styles, cell references, rows, widths, merges) instead of failing the checksum.
// Checks that nothing crashes, that a refusal names the file, and that what is read holds
// together.
#include "spreadsheet/xlsx_reader.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A failed check aborts, and the fuzzing engine records the input as a crash.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The NUL-separated pieces after the selector byte become these parts, in this order. An input
// with fewer pieces leaves the later parts out of the zip.
constexpr const char* kParts[] = {
    "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml",
    "xl/styles.xml",   "xl/worksheets/sheet1.xml",   "xl/worksheets/sheet2.xml",
    "_rels/.rels"};

// Table-driven CRC-32 of the kind zip headers carry. The 256-entry table is built once, on the
// first call, and the register starts and ends inverted. A wrong checksum would make the reader
// refuse an entry before its XML is read, which is why the packed parts need correct ones.
std::uint32_t crc32(std::string_view data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const unsigned char b : data) {
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    }
    return c ^ 0xFFFFFFFFu;
}

// Zip fields are little-endian: 0x1234 is written as the byte 0x34 and then 0x12.
void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A zip of stored entries.
std::string zipOf(const std::vector<std::pair<std::string, std::string_view>>& entries) {
    // Local headers and their data go into out, while the matching central records collect in
    // directory, which is appended after all the data.
    std::string out;
    std::string directory;
    for (const auto& [name, data] : entries) {
        // The central record must point back at its local header, so the offset is taken before
        // that header is written.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32(data);
        // Both headers share the middle fields. Only the central record has a version-made-by
        // field before them and five more fields after them.
        for (std::string* header : {&out, &directory}) {
            const bool central = header == &directory;
            put32(*header, central ? 0x02014b50 : 0x04034b50);
            if (central) {
                put16(*header, 20);
            }
            put16(*header, 20);
            put16(*header, 0);
            put16(*header, 0);
            put16(*header, 0);
            // DOS date with day 1, month 1 and year offset 0, that is 1980-01-01; the time is 0.
            put16(*header, 0x21);
            put32(*header, crc);
            // Stored entries are not compressed, so the compressed and uncompressed sizes are both
            // the length of the data.
            put32(*header, static_cast<std::uint32_t>(data.size()));
            put32(*header, static_cast<std::uint32_t>(data.size()));
            put16(*header, static_cast<std::uint32_t>(name.size()));
            put16(*header, 0);
            if (central) {
                put16(*header, 0);
                put16(*header, 0);
                put16(*header, 0);
                put32(*header, 0);
                put32(*header, offset);
            }
            *header += name;
        }
        // Data follows only the local header; the central record carries none.
        out += data;
    }
    // End record: disk numbers 0, the entry count twice, the directory's size and offset, and an
    // empty comment.
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put16(out, static_cast<std::uint32_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

// A refusal must begin with the file name and a full-width colon. An accepted workbook must have
// no error and at least one sheet, and its active sheet, cells, merges and widths must fall within
// the sheets and a grid of 1048576 rows by 16384 columns.
void checkResult(const spreadsheet::ReadResult& result, const std::string& name) {
    if (!result.workbook) {
        check(result.error.rfind(name + "：", 0) == 0);
        return;
    }
    check(result.error.empty());
    const spreadsheet::Workbook& book = *result.workbook;
    check(!book.sheets().empty());
    check(book.activeSheet() < book.sheets().size());
    for (const spreadsheet::Sheet& sheet : book.sheets()) {
        check(sheet.rowCount() <= 1048576 && sheet.columnCount() <= 16384);
        for (const auto& [row, column, cell] : sheet.cells()) {
            check(row >= 0 && row < sheet.rowCount());
            check(column >= 0 && column < sheet.columnCount());
            const std::string text = sheet.text(row, column);
            // A boolean cell must read back as TRUE or FALSE and nothing else.
            if (cell.kind == spreadsheet::CellKind::Boolean) {
                check(text == "TRUE" || text == "FALSE");
            }
        }
        for (const spreadsheet::Merge& merge : sheet.merges()) {
            check(merge.firstRow <= merge.lastRow && merge.firstColumn <= merge.lastColumn);
            check(merge.lastRow < 1048576 && merge.lastColumn < 16384);
        }
        for (const auto& [column, width] : sheet.columnWidths()) {
            check(column >= 0 && column < 16384 && width >= 0);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string name = "fuzz.xlsx";
    // An empty input or an even first byte is passed on as the file's own bytes, so mutations
    // there exercise the zip reading itself.
    if (bytes.empty() || (data[0] & 1) == 0) {
        checkResult(spreadsheet::readXlsxBytes(bytes, name), name);
        return 0;
    }
    std::vector<std::pair<std::string, std::string_view>> entries;
    // Drops the selector byte. For "\x01AB\0CD", xl/workbook.xml gets "AB" and the relationships
    // part gets "CD". For "\x01\0X", workbook.xml is empty and the relationships part gets "X".
    std::string_view rest = bytes.substr(1);
    for (const char* part : kParts) {
        if (rest.empty()) {
            break;
        }
        const auto end = rest.find('\0');
        entries.emplace_back(part, rest.substr(0, end));
        // With no further NUL, the rest becomes the last part. A trailing NUL also leaves rest
        // empty, so the loop then stops without adding an empty part.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    checkResult(spreadsheet::readXlsxBytes(zipOf(entries), name), name);
    return 0;
}
