/*
 * Tests the .xlsx reader on fixture files and on zips built in memory. A hand-written zip writer
 * lets each test feed exact part bytes to readXlsxBytes: stored entries with their CRC, or a raw
 * deflate stream with whatever size and checksum the test declares. workbookZip wraps one sheet
 * with the workbook and relationship parts that lead to it. The tests cover refusals and their
 * messages, decompression caps, cell positions, dates chosen by number format, and agreement
 * between the plain and DOM readings of a sheet.
 */
#include "common/testing/temp_folder.h"
#include "spreadsheet/xlsx_reader.h"

#include "common/file_io.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

using namespace spreadsheet;

namespace {

// The fixtures folder comes from TW_TEST_DATA_DIR, defined at build time.
const std::string kData = TW_TEST_DATA_DIR;

// If the file cannot be read, the test is marked failed and an empty string is returned, which the
// reader then refuses.
std::string fixture(const std::string& name) {
    std::string error;
    const auto bytes = common::readWholeFile(kData + "/" + name, error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or("");
}

// ---- A zip written by hand: stored entries with their CRC, or raw deflate data with whatever
// size a test declares.

std::uint32_t crc32Update(std::uint32_t crc, std::string_view data) {
    // The 256-entry table is built once, on the first call, with the reflected CRC-32 polynomial
    // that zip uses.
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
    // Inverting the register on entry and on exit lets calls be chained:
    // crc32Update(crc32Update(0, a), b) equals the CRC of a followed by b. bomb relies on this to
    // checksum hundreds of megabytes one run at a time.
    std::uint32_t c = ~crc;
    for (const unsigned char b : data) {
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    }
    return ~c;
}

std::uint32_t crc32(std::string_view data) { return crc32Update(0, data); }

// Each field goes into the headers as given. The declared size and CRC are independent of data, so
// a test can make them disagree with it.
struct Entry {
    std::string name;
    std::string data; // as stored in the zip
    // 0 is stored and 8 is deflate; the broken-input test sets 9 to reach the
    // unsupported-compression refusal.
    std::uint16_t method = 0;
    std::uint32_t size = 0; // uncompressed, as declared
    std::uint32_t crc = 0;
    // Setting bit 0 marks the entry as encrypted, which the broken-input test uses.
    std::uint16_t flags = 0;
};

// A stored entry with its true size and CRC, which the reader accepts unless a test alters it
// afterwards.
Entry stored(std::string name, std::string data) {
    const auto size = static_cast<std::uint32_t>(data.size());
    const std::uint32_t crc = crc32(data);
    return {std::move(name), std::move(data), 0, size, crc, 0};
}

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The compressed size written is the data's length, while the uncompressed size is the declared
// one. This lets a bomb declare far less than it inflates to.
std::string zipOf(const std::vector<Entry>& entries) {
    std::string out;
    std::string directory;
    for (const Entry& e : entries) {
        // The central record must point back at the local header, so the offset is taken before
        // that header is written.
        const auto offset = static_cast<std::uint32_t>(out.size());
        for (std::string* header : {&out, &directory}) {
            const bool central = header == &directory;
            put32(*header, central ? 0x02014b50 : 0x04034b50);
            if (central) {
                put16(*header, 20); // made by
            }
            put16(*header, 20); // needed
            put16(*header, e.flags);
            put16(*header, e.method);
            put16(*header, 0);    // time
            put16(*header, 0x21); // 1980-01-01
            put32(*header, e.crc);
            put32(*header, static_cast<std::uint32_t>(e.data.size()));
            put32(*header, e.size);
            put16(*header, static_cast<std::uint32_t>(e.name.size()));
            put16(*header, 0); // extra
            if (central) {
                put16(*header, 0); // comment
                put16(*header, 0); // disk
                put16(*header, 0); // internal attributes
                put32(*header, 0); // external attributes
                put32(*header, offset);
            }
            *header += e.name;
        }
        out += e.data;
    }
    // End record: disk numbers 0, the entry count twice, the directory's size and offset, and an
    // empty comment length.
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

// A raw deflate stream in one fixed-code block: prefix, then `repeats` times 258 copies of the
// prefix's last byte (13 bits each), then suffix. How a zip bomb inflates a thousandfold.
std::string deflated(std::string_view prefix, std::uint64_t repeats, std::string_view suffix) {
    // Whole bytes go to out. Bits not yet filling a byte wait in accumulator, and count says how
    // many are waiting.
    std::string out;
    std::uint32_t accumulator = 0;
    int count = 0;
    // Bytes are written as soon as 8 bits are pending, so fewer than 8 wait between calls. With n
    // at most 9, the 32-bit accumulator never overflows.
    auto bits = [&](std::uint32_t value, int n) { // least significant bit first
        accumulator |= value << count;
        count += n;
        while (count >= 8) {
            out += static_cast<char>(accumulator & 0xFF);
            accumulator >>= 8;
            count -= 8;
        }
    };
    // The code's bits are mirrored before writing. For example, 0xC5 = 11000101 is written as
    // 10100011, so a reader taking bits from the least significant end meets the code's top bit
    // first.
    auto code = [&](std::uint32_t value, int n) { // Huffman codes go most significant bit first
        std::uint32_t reversed = 0;
        for (int i = 0; i < n; ++i) {
            reversed |= ((value >> i) & 1) << (n - 1 - i);
        }
        bits(reversed, n);
    };
    // Fixed literal codes: bytes 0 to 143 take 8 bits counting from 0x30, and bytes 144 to 255
    // take 9 bits counting from 0x190. For example, '<' (60) is 0x6C.
    auto literal = [&](unsigned char b) {
        if (b < 144) {
            code(0x30 + b, 8);
        } else {
            code(0x190 + b - 144, 9);
        }
    };
    // Block header: the final-block bit, then block type 1, which selects the fixed codes.
    bits(1, 1); // last block
    bits(1, 2); // fixed codes
    for (const char c : prefix) {
        literal(static_cast<unsigned char>(c));
    }
    for (std::uint64_t i = 0; i < repeats; ++i) {
        // Each length/distance pair copies 258 bytes from one byte back, which means 258 more
        // copies of the last byte written. The prefix must therefore not be empty.
        code(0xC5, 8); // length 258
        code(0, 5);    // distance 1
    }
    for (const char c : suffix) {
        literal(static_cast<unsigned char>(c));
    }
    // End of block is symbol 256, whose fixed code is seven zero bits.
    code(0, 7); // end of block
    // Pushes any pending bits out as a last whole byte; if none are pending, nothing is written.
    bits(0, 7); // flush
    return out;
}

// A part of prefix, megabytes of the prefix's last byte, and suffix. Its checksum is left 0
// unless asked for: a reader that stops at a cap never gets to check it.
Entry bomb(std::string name, std::string_view prefix, std::uint64_t megabytes,
           std::string_view suffix, std::uint32_t declaredSize = 0, bool checksum = false) {
    // For 300 MB: 314,572,800 / 258 gives 1,219,274 runs, inflating to 314,572,692 bytes plus the
    // prefix and suffix. At 13 bits per run that is about 1.98 million compressed bytes, which the
    // test keeps under 2 MiB.
    const std::uint64_t repeats = (megabytes << 20) / 258;
    const std::uint64_t size = prefix.size() + repeats * 258 + suffix.size();
    std::uint32_t crc = 0;
    // The CRC is chained over the prefix, each run of 258 copies and the suffix, in the order
    // inflation yields them. This is needed only when the reader inflates the whole part and so
    // reaches the checksum.
    if (checksum) {
        crc = crc32Update(0, prefix);
        // prefix.back() requires a non-empty prefix, the same byte the distance-1 copies repeat.
        const std::string run(258, prefix.back());
        for (std::uint64_t i = 0; i < repeats; ++i) {
            crc = crc32Update(crc, run);
        }
        crc = crc32Update(crc, suffix);
    }
    // A declaredSize of 0 means the true size, cut to 32 bits as the header field holds it.
    return {std::move(name),
            deflated(prefix, repeats, suffix),
            8,
            declaredSize ? declaredSize : static_cast<std::uint32_t>(size),
            crc,
            0};
}

// The main and relationship namespaces. The r: prefix is what the r:id attributes in workbookXml
// refer to.
constexpr const char* kMain =
    R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// Sheet i is named "S" followed by i and has the relationship id "rId" followed by i. extra goes
// before <sheets>, where one test places workbookPr.
std::string workbookXml(int sheets, const std::string& extra = "") {
    std::string xml = std::string("<workbook ") + kMain + ">" + extra + "<sheets>";
    for (int i = 1; i <= sheets; ++i) {
        const std::string n = std::to_string(i);
        xml += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    }
    return xml + "</sheets></workbook>";
}

// rIdN targets worksheets/sheetN.xml, relative to xl/. Styles and shared strings are always
// listed, even when workbookZip leaves those parts out, and readOrFail succeeding on such zips
// shows the reader gets by without them.
std::string relsXml(int sheets) {
    std::string xml = "<Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    for (int i = 1; i <= sheets; ++i) {
        const std::string n = std::to_string(i);
        xml += "<Relationship Id=\"rId" + n + "\" Type=\"" + type +
               "worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    }
    xml += "<Relationship Id=\"rIdS\" Type=\"" + type + "styles\" Target=\"styles.xml\"/>";
    xml += "<Relationship Id=\"rIdT\" Type=\"" + type +
           "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    return xml + "</Relationships>";
}

std::string sheetXml(const std::string& sheetData) {
    return std::string("<worksheet ") + kMain + "><sheetData>" + sheetData +
           "</sheetData></worksheet>";
}

// A one-sheet workbook around the given parts; an empty part is left out.
std::string workbookZip(const std::string& sheet, const std::string& styles = "",
                        const std::string& strings = "", const std::string& workbookExtra = "") {
    // Only the workbook, its relationships and the sheet are always present.
    std::vector<Entry> entries{stored("xl/workbook.xml", workbookXml(1, workbookExtra)),
                               stored("xl/_rels/workbook.xml.rels", relsXml(1)),
                               stored("xl/worksheets/sheet1.xml", sheet)};
    if (!styles.empty()) {
        entries.push_back(stored("xl/styles.xml", styles));
    }
    if (!strings.empty()) {
        entries.push_back(stored("xl/sharedStrings.xml", strings));
    }
    return zipOf(entries);
}

// On failure, the EXPECT records the error and an empty Workbook is returned. The caller's ASSERT
// on the sheet count then stops the test before it reads a missing sheet.
Workbook readOrFail(std::string_view bytes) {
    ReadResult result = readXlsxBytes(bytes, "t.xlsx");
    EXPECT_TRUE(result.workbook) << result.error;
    return result.workbook.value_or(Workbook{});
}

struct Expected {
    int row;
    int column;
    const char* text;
    CellKind kind;
};

// An ASSERT inside a helper returns from the helper only. A missing cell skips the later expected
// cells, but the test goes on.
void expectCells(const Sheet& sheet, const std::vector<Expected>& expected) {
    for (const Expected& e : expected) {
        const Cell* cell = sheet.cell(e.row, e.column);
        ASSERT_TRUE(cell) << sheet.name() << " " << e.row << "," << e.column;
        EXPECT_EQ(sheet.text(e.row, e.column), e.text)
            << sheet.name() << " " << e.row << "," << e.column;
        EXPECT_EQ(cell->kind, e.kind) << sheet.name() << " " << e.row << "," << e.column;
    }
}

// Short names keep each expected cell on one short line in the tables.
constexpr CellKind T = CellKind::Text;
constexpr CellKind N = CellKind::Number;
constexpr CellKind B = CellKind::Boolean;

} // namespace

TEST(XlsxReaderFiles, WorkbookMadeByOpenpyxl) {
    const ReadResult result = readXlsx(kData + "/xlsx_openpyxl.xlsx");
    ASSERT_TRUE(result.workbook) << result.error;
    const Workbook& book = *result.workbook;
    ASSERT_EQ(book.sheets().size(), 2u);
    // Unlike the hand-written fixture, this workbook shows its first sheet.
    EXPECT_EQ(book.activeSheet(), 0u);

    const Sheet& scores = book.sheets()[0];
    EXPECT_EQ(scores.name(), "成绩表");
    expectCells(scores, {{0, 0, "2024学年 期中成绩", T},
                         {1, 1, "姓名", T},
                         {2, 0, "007", T},
                         {2, 1, "张三\n李四", T},
                         {2, 2, "1.5", N},
                         {2, 3, "2023-03-15", T}, // yyyy-mm-dd
                         {3, 0, " ", T},
                         {3, 1, "TRUE", B},
                         {3, 2, "", T},             // a formula openpyxl wrote without its value
                         {3, 3, "2024-02-29", T},   // built-in 14
                         {4, 2, "95.5", N},         // shown "96" by its format, read as stored
                         {4, 3, "2024-09-01", T}}); // yyyy"年"m"月"d"日"
    EXPECT_EQ(scores.rowCount(), 5);
    EXPECT_EQ(scores.columnCount(), 4);
    // Every format field not named here must keep its default.
    EXPECT_EQ(scores.cell(0, 0)->format,
              (CellFormat{.bold = true, .fontSize = 16, .centred = true}));
    EXPECT_TRUE(scores.cell(1, 0)->format.bold);
    EXPECT_TRUE(scores.cell(2, 0)->format.text);
    EXPECT_FALSE(scores.cell(2, 2)->format.text);
    EXPECT_TRUE(scores.cell(2, 1)->format.wrap);
    EXPECT_EQ(scores.merges(), (std::vector<Merge>{{0, 0, 0, 3}}));
    EXPECT_EQ(scores.rowHeights(), (std::map<int, double>{{0, 30}}));
    // Widths in characters as Excel shows them: 20.7109375 stored is 20, 12 stored is 11.29.
    EXPECT_EQ(scores.columnWidths(), (std::map<int, double>{{1, 20}, {2, 11.29}}));

    const Sheet& second = book.sheets()[1];
    EXPECT_EQ(second.name(), "第二页");
    expectCells(second, {{0, 0, "0.0000001", N}, {1, 0, "25535", N}, {0, 1, "<a> & 'b'", T}});
}

TEST(XlsxReaderFiles, HandWrittenParts) {
    const ReadResult result = readXlsx(kData + "/xlsx_handmade.xlsx");
    ASSERT_TRUE(result.workbook) << result.error;
    const Workbook& book = *result.workbook;
    ASSERT_EQ(book.sheets().size(), 2u);
    EXPECT_EQ(book.activeSheet(), 1u);

    // Target "/xl/worksheets/sheet1.xml": absolute.
    const Sheet& list = book.sheets()[0];
    EXPECT_EQ(list.name(), "名单");
    expectCells(list, {{0, 0, "姓名", T},
                       {0, 1, "张三 Zhang", T}, // rich-text runs joined, phonetic run left out
                       {0, 2, " ", T},
                       {1, 0, "2023-03-15", T}, // built-in 14
                       {1, 1, "2023-03-15", T}, // yyyy"年"m"月"d"日"
                       {1, 2, "2023-03-15", T}, // built-in 31 of the Chinese locale
                       {1, 3, "45001", N},      // a formula's cached value
                       {1, 4, "ab", T},
                       {1, 5, "TRUE", B},
                       {1, 6, "#DIV/0!", T},
                       {1, 7, "", T}, // a formula without a cached value
                       {2, 0, "李四", T},
                       {2, 1, "第一行\r\n第二行", T},
                       {2, 2, "007", T},
                       {2, 3, "1.5", N},
                       {2, 4, "FALSE", B},
                       {3, 0, "7", N}}); // a row without a number follows the one before
    EXPECT_EQ(list.cells().size(), 17u) << "a cell with only a style is left out";
    EXPECT_EQ(list.cell(0, 0)->format, (CellFormat{.bold = true, .fontSize = 14, .centred = true}));
    EXPECT_TRUE(list.cell(2, 2)->format.text);
    EXPECT_EQ(list.merges(), (std::vector<Merge>{{0, 0, 0, 2}}));
    EXPECT_EQ(list.columnWidths(), (std::map<int, double>{{0, 20}, {1, 20}}));
    EXPECT_EQ(list.rowHeights(), (std::map<int, double>{{0, 30}}));

    // Target "worksheets/sheet2.xml": relative; its elements carry a namespace prefix.
    const Sheet& summary = book.sheets()[1];
    EXPECT_EQ(summary.name(), "汇总");
    expectCells(summary, {{1, 1, "王五", T}, {1, 2, "95.5", N}});
}

// The .xlsx is copied under a .xls name, and readWorkbook must still read it, since it picks the
// reader by content.
TEST(XlsxReaderFiles, ReadWorkbookTakesAZipWhateverItsName) {
    const auto path = common::testing::uniqueTempFolder("xlsx_reader_test_成绩") / "成绩.xls";
    std::filesystem::copy_file(kData + "/xlsx_handmade.xlsx", path,
                               std::filesystem::copy_options::overwrite_existing);
    const ReadResult result = readWorkbook(path.string());
    // Removing the copy before the assertions means a failure does not leave it behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(result.workbook) << result.error;
    EXPECT_EQ(result.workbook->sheets()[1].text(1, 1), "王五");

    // Even for a path that cannot exist, the error must name the path.
    const std::string missing = "/nonexistent/成绩.xlsx";
    const ReadResult none = readXlsx(missing);
    EXPECT_FALSE(none.workbook);
    EXPECT_NE(none.error.find(missing), std::string::npos) << none.error;
}

TEST(XlsxReaderBadInput, RefusedWithAMessageNamingTheFile) {
    const std::string valid = fixture("xlsx_handmade.xlsx");
    // Eight signature bytes and 504 zeros make a 512-byte compound-document header, which the
    // reader must tell apart from a zip.
    std::string compound = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(504, '\0');
    // The length 28 is passed explicitly because the literal contains NUL bytes, which would
    // otherwise end it after its first character; it holds 14 characters of two bytes each.
    const std::string encrypted =
        compound + std::string("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
    Entry crcBroken = stored("xl/worksheets/sheet1.xml", sheetXml(""));
    // Changing one byte near the end leaves the declared CRC stale, so the entry fails to
    // decompress.
    crcBroken.data[crcBroken.data.size() - 3] = 'X';
    Entry locked = stored("xl/worksheets/sheet1.xml", sheetXml(""));
    locked.flags = 1; // traditional zip encryption
    Entry deflate64 = stored("xl/worksheets/sheet1.xml", sheetXml(""));
    deflate64.method = 9;
    // Each altered sheet entry is wrapped in an otherwise valid one-sheet workbook, so only that
    // entry's fault is met.
    auto withSheet = [](Entry sheet) {
        return zipOf({stored("xl/workbook.xml", workbookXml(1)),
                      stored("xl/_rels/workbook.xml.rels", relsXml(1)), std::move(sheet)});
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "文件是空的"},
        {"text", "学号,姓名\n1,张三\n", "不是Excel工作簿"},
        {"encrypted workbook", encrypted, "已加密"},
        {"compound document", compound, "不是 .xlsx 格式"},
        {"PK and no zip", "PK\x03\x04 and nothing else", "已损坏或不完整"},
        {"truncated", valid.substr(0, valid.size() / 2), "已损坏或不完整"},
        {"truncated end", valid.substr(0, valid.size() - 5), "已损坏或不完整"},
        {"no workbook part", zipOf({stored("[Content_Types].xml", "<Types/>")}),
         "没有工作簿内容（xl/workbook.xml）"},
        {"workbook not XML", zipOf({stored("xl/workbook.xml", "<workbook><sheets>")}),
         "“xl/workbook.xml”不是有效的XML"},
        {"another document", zipOf({stored("xl/workbook.xml", "<document/>")}), "不是工作簿内容"},
        {"no sheets", zipOf({stored("xl/workbook.xml", workbookXml(0))}), "没有工作表"},
        {"sheet without relationship", zipOf({stored("xl/workbook.xml", workbookXml(1))}),
         "找不到工作表“S1”"},
        {"sheet part missing",
         zipOf({stored("xl/workbook.xml", workbookXml(1)),
                stored("xl/_rels/workbook.xml.rels", relsXml(1))}),
         "缺少工作表“S1”的内容（xl/worksheets/sheet1.xml）"},
        {"sheet not XML", workbookZip("\x89PNG\r\n\x1A\n binary"),
         "“xl/worksheets/sheet1.xml”不是有效的XML"},
        {"sheet cut short", workbookZip(sheetXml("<row r=\"1\">").substr(0, 80)), "不是有效的XML"},
        {"shared string out of range",
         workbookZip(sheetXml(R"(<row r="1"><c r="B1" t="s"><v>3</v></c></row>)"), "",
                     "<sst><si><t>a</t></si></sst>"),
         "单元格 B1 引用了不存在的共享字符串"},
        {"row beyond the grid", workbookZip(sheetXml(R"(<row r="1048577"><c><v>1</v></c></row>)")),
         "超出了Excel的最大行数"},
        {"cell row beyond the grid",
         workbookZip(sheetXml(R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)")),
         "“A1048577”超出了Excel的范围"},
        {"column beyond the grid",
         workbookZip(sheetXml(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")),
         "“XFE1”超出了Excel的范围"},
        {"huge reference",
         workbookZip(
             sheetXml(R"(<row r="1"><c r="AAAAAAAAAA99999999999999999999"><v>1</v></c></row>)")),
         "超出了Excel的范围"},
        {"malformed reference", workbookZip(sheetXml(R"(<row r="1"><c r="1A"><v>1</v></c></row>)")),
         "单元格位置“1A”无效"},
        {"bad row number", workbookZip(sheetXml(R"(<row r="-3"><c><v>1</v></c></row>)")),
         "行号“-3”无效"},
        {"checksum", withSheet(crcBroken), "“xl/worksheets/sheet1.xml”无法解压"},
        {"encrypted entry", withSheet(locked), "已加密"},
        {"unsupported compression", withSheet(deflate64), "不支持的压缩方式"},
    };
    // Every refusal must begin with the file name and a full-width colon, and must contain the
    // case's message.
    for (const auto& c : cases) {
        const ReadResult result = readXlsxBytes(c.bytes, "坏文件.xlsx");
        EXPECT_FALSE(result.workbook) << c.what;
        EXPECT_EQ(result.error.rfind("坏文件.xlsx：", 0), 0u) << c.what << ": " << result.error;
        EXPECT_NE(result.error.find(c.message), std::string::npos)
            << c.what << ": " << result.error;
    }
}

TEST(XlsxReaderBadInput, ZipBombsStopAtTheCaps) {
    const std::string prefix = "<worksheet><sheetData> ";
    const std::vector<Entry> head{stored("xl/workbook.xml", workbookXml(1)),
                                  stored("xl/_rels/workbook.xml.rels", relsXml(1))};
    const struct {
        const char* what;
        std::uint32_t declared; // 0: the true size
    } cases[] = {{"declared", 0}, {"declared small", 1000}};
    for (const auto& c : cases) {
        std::vector<Entry> entries = head;
        entries.push_back(bomb("xl/worksheets/sheet1.xml", prefix, 300, "", c.declared));
        const std::string bytes = zipOf(entries);
        // Under 2 MiB compressed against 300 MB inflated.
        EXPECT_LT(bytes.size(), 2u << 20) << c.what;
        const auto start = std::chrono::steady_clock::now();
        const ReadResult result = readXlsxBytes(bytes, "炸弹.xlsx");
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        EXPECT_FALSE(result.workbook) << c.what;
        EXPECT_EQ(result.error, "炸弹.xlsx：文件过大：“xl/worksheets/sheet1.xml”解压后超过 256 MB，"
                                "不像学校使用的工作簿，没有读取")
            << c.what;
        // The loose bound of 20 seconds checks that reading stops at the cap rather than inflating
        // everything.
        EXPECT_LT(seconds.count(), 20) << c.what;
    }

    // Each part under its cap, together over the total: five sheets of 250 MB of valid XML.
    std::vector<Entry> entries{stored("xl/workbook.xml", workbookXml(5)),
                               stored("xl/_rels/workbook.xml.rels", relsXml(5))};
    // One entry is copied five times under different names. Each 250 MB part is under the 256 MB
    // cap and is inflated whole, so it needs a true checksum and a closing suffix. Otherwise it
    // would be refused for a bad CRC or bad XML before the total cap is reached.
    const Entry sheet = bomb("", prefix, 250, "</sheetData></worksheet>", 0, true);
    for (int i = 1; i <= 5; ++i) {
        entries.push_back(sheet);
        entries.back().name = "xl/worksheets/sheet" + std::to_string(i) + ".xml";
    }
    const ReadResult result = readXlsxBytes(zipOf(entries), "炸弹.xlsx");
    EXPECT_FALSE(result.workbook);
    EXPECT_NE(result.error.find("炸弹.xlsx：文件过大：解压后的内容总计超过 1 GB"),
              std::string::npos)
        << result.error;
}

// Without references, a cell follows the previous cell in its row, and a row follows the previous
// row. After C2 comes D2, and the unnumbered third row is row index 2.
TEST(XlsxReaderCells, PositionsFromReferencesOrOrder) {
    const struct {
        const char* what;
        const char* sheetData;
        std::vector<Expected> cells;
        int rows;
        int columns;
    } cases[] = {
        {"last cell of the grid",
         R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)",
         {{1048575, 16383, "1", N}},
         1048576,
         16384},
        {"letters and digits",
         R"(<row r="12"><c r="AB12"><v>2</v></c></row>)",
         {{11, 27, "2", N}},
         12,
         28},
        {"without references",
         R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c r="C2"><v>3</v></c><c><v>4</v></c></row><row><c><v>5</v></c></row>)",
         {{0, 0, "1", N}, {0, 1, "2", N}, {1, 2, "3", N}, {1, 3, "4", N}, {2, 0, "5", N}},
         3,
         4},
        {"row numbers out of order",
         R"(<row r="5"><c r="B5"><v>1</v></c></row><row r="2"><c r="A2"><v>2</v></c></row>)",
         {{4, 1, "1", N}, {1, 0, "2", N}},
         5,
         2},
        {"inline string and a value that is no number",
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t>甲</t></is></c><c r="B1"><v>abc</v></c><c r="C1" t="d"><v>2024-09-01T00:00:00</v></c></row>)",
         {{0, 0, "甲", T}, {0, 1, "abc", T}, {0, 2, "2024-09-01", T}},
         1,
         3},
    };
    // Counts are the highest index plus one, so a single cell at XFD1048576 gives 1048576 rows and
    // 16384 columns.
    for (const auto& c : cases) {
        const Workbook book = readOrFail(workbookZip(sheetXml(c.sheetData)));
        ASSERT_EQ(book.sheets().size(), 1u) << c.what;
        const Sheet& sheet = book.sheets()[0];
        expectCells(sheet, c.cells);
        EXPECT_EQ(sheet.cells().size(), c.cells.size()) << c.what;
        EXPECT_EQ(sheet.rowCount(), c.rows) << c.what;
        EXPECT_EQ(sheet.columnCount(), c.columns) << c.what;
    }
}

TEST(XlsxReaderCells, DatesByNumberFormat) {
    const struct {
        int id;
        const char* code; // a custom format with that id, or a built-in one
        const char* text;
    } cases[] = {
        {14, nullptr, "2023-03-15"},
        {22, nullptr, "2023-03-15"},
        {31, nullptr, "2023-03-15"}, // Chinese locale: yyyy"年"m"月"d"日"
        {57, nullptr, "2023-03-15"}, // Chinese locale: yyyy"年"m"月"
        {0, nullptr, "45000.5"},
        {2, nullptr, "45000.5"},
        {32, nullptr, "45000.5"}, // Chinese locale: a time
        {49, nullptr, "45000.5"}, // text
        {164, "yyyy-mm-dd", "2023-03-15"},
        {164, "yyyy\"年\"m\"月\"d\"日\"", "2023-03-15"},
        {164, "yyyy年m月d日", "2023-03-15"},
        {164, "[$-804]yyyy/m/d;@", "2023-03-15"},
        {164, "[DBNum1][$-804]yyyy\"年\"m\"月\"", "2023-03-15"},
        {164, "d-mmm-yy", "2023-03-15"},
        {164, "0.00", "45000.5"},
        {164, "General", "45000.5"},
        {164, "h:mm", "45000.5"},
        {164, "[h]:mm:ss", "45000.5"},
        {164, "mm:ss", "45000.5"},
        {164, "yyyy-mm-dd hh:mm", "45000.5"},
        {164, "0.00E+00", "45000.5"},
        {164, "\"day \"0", "45000.5"},
        {164, "[Red]0;[Blue]-0", "45000.5"},
        {164, "@", "45000.5"},
        {14, "0.0", "45000.5"}, // a built-in id redefined by the file
    };
    for (const auto& c : cases) {
        const std::string id = std::to_string(c.id);
        std::string styles = std::string("<styleSheet ") + kMain + ">";
        if (c.code) {
            std::string code;
            // Quotes become &quot; because the format code sits inside a double-quoted attribute.
            for (const char ch : std::string_view(c.code)) {
                code += ch == '"' ? std::string("&quot;") : std::string(1, ch);
            }
            styles +=
                "<numFmts><numFmt numFmtId=\"" + id + "\" formatCode=\"" + code + "\"/></numFmts>";
        }
        // Style 1 uses the tested id, and the cell's s="1" selects it.
        styles += "<fonts><font><sz val=\"11\"/></font></fonts><cellXfs><xf numFmtId=\"0\"/>"
                  "<xf numFmtId=\"" +
                  id + "\" fontId=\"0\"/></cellXfs></styleSheet>";
        // 45000.5 is noon on 2023-03-15. Formats showing only a date give the day, while formats
        // with a time, or with no date, keep the number.
        const Workbook book = readOrFail(workbookZip(
            sheetXml(R"(<row r="1"><c r="A1" s="1"><v>45000.5</v></c></row>)"), styles));
        ASSERT_EQ(book.sheets().size(), 1u) << c.id << " " << (c.code ? c.code : "");
        EXPECT_EQ(book.sheets()[0].text(0, 0), c.text) << c.id << " " << (c.code ? c.code : "");
    }

    // A date-formatted number outside the dates (a time, a negative) stays a number.
    for (const char* value : {"0.25", "-5", "2958466", "1e300"}) {
        // 0.25 has no day, -5 lies before the first date, 2958466 is one past 9999-12-31, and
        // 1e300 is far beyond it.
        const Workbook book = readOrFail(workbookZip(
            sheetXml(std::string(R"(<row r="1"><c r="A1" s="1"><v>)") + value + "</v></c></row>"),
            std::string("<styleSheet ") + kMain +
                "><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"));
        ASSERT_EQ(book.sheets().size(), 1u) << value;
        EXPECT_EQ(book.sheets()[0].cell(0, 0)->kind, CellKind::Number) << value;
    }

    // The 1904 date system counts from 1904-01-01.
    const Workbook book = readOrFail(workbookZip(
        sheetXml(R"(<row r="1"><c r="A1" s="1"><v>45000</v></c></row>)"),
        std::string("<styleSheet ") + kMain +
            "><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>",
        "", "<workbookPr date1904=\"1\"/>"));
    ASSERT_EQ(book.sheets().size(), 1u);
    // The same serial 45000 that gives 2023-03-15 in the 1900 system gives 2027-03-16 here,
    // because the count starts later.
    EXPECT_EQ(book.sheets()[0].text(0, 0), "2027-03-16");
}

// Plainly written rows are read without a DOM; anything else (a comment, a carriage return, an
// element inside a value) sends the whole part through the DOM. Both readings must agree.
TEST(XlsxReaderCells, PlainAndDomReadingsAgree) {
    // String 0 is "甲". String 1 joins its two runs into "乙丙", and its phonetic run is left out.
    const std::string strings = std::string("<sst ") + kMain +
                                "><si><t>甲</t></si><si><r><t>乙</t></r><r><t>丙</t></r>"
                                "<rPh><t>x</t></rPh></si></sst>";
    const std::string styles = std::string("<styleSheet ") + kMain +
                               "><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>"
                               "</styleSheet>";
    // Row 1 holds rich inline text with entity and character references, a cell without a
    // reference that follows as B1, and a reference with spaces and single quotes. It also has a
    // padded date value, a style-only cell and a formula string with an escaped carriage return.
    // Row 2 follows as row index 1. Row 4 has no cells.
    const std::vector<std::string> rows = {
        R"(<row r="1" ht="20"><c r="A1" t="inlineStr"><is><r><t>张</t></r><r><rPr><b/></rPr>)"
        R"(<t xml:space="preserve">三 &amp; &#20004;&#x4E24;</t></r><rPh><t>x</t></rPh></is></c>)"
        R"(<c t="s"><v>1</v></c><c r = 'D1' s="1"><v> 45000 </v></c><c r="E1" s="1"/>)"
        R"(<c r="F1" t="str"><f>A1</f><v>a_x000D_b &lt;c&gt;</v></c></row>)",
        R"(<row><c r="A&#50;" t="b"><v>0</v></c><c t="e"><v>#N/A</v></c><c><f>1/0</f></c>)"
        R"(<c t="inlineStr"><is><t/></is></c><c><v/></c><extLst><ext><x/></ext></extLst></row>)",
        R"(<row r="4" spans="1:2"/><row r="5"><c r="B5" t="s"><v>0</v></c></row>)",
    };
    // lead goes before the first row, and separator goes after every row.
    auto sheetOf = [&](const std::string& separator, const std::string& lead) {
        std::string data = lead;
        for (const std::string& row : rows) {
            data += row + separator;
        }
        return sheetXml(data);
    };
    // The plain reading serves as the reference that every other reading must match.
    const Workbook plain = readOrFail(workbookZip(sheetOf("", ""), styles, strings));
    ASSERT_EQ(plain.sheets().size(), 1u);
    const Sheet& expected = plain.sheets()[0];
    expectCells(expected, {{0, 0, "张三 & 两两", T},
                           {0, 1, "乙丙", T},
                           {0, 3, "2023-03-15", T},
                           {0, 5, "a\rb <c>", T},
                           {1, 0, "FALSE", B},
                           {1, 1, "#N/A", T},
                           {1, 2, "", T},
                           {1, 3, "", T},
                           {1, 4, "", T},
                           {4, 1, "甲", T}});
    // Ten cells: four in row 1 (E1 has only a style and is left out), five in row 2 and B5.
    EXPECT_EQ(expected.cells().size(), 10u);
    EXPECT_EQ(expected.rowHeights(), (std::map<int, double>{{0, 20}}));

    const struct {
        const char* what;
        std::string sheet;
    } variants[] = {
        {"a comment", sheetOf("", "<!-- made by hand -->")},
        {"carriage returns", sheetOf("\r\n", "")},
    };
    // Each variant goes through the DOM, and it must give the same cells and row heights as the
    // plain reading.
    for (const auto& v : variants) {
        const Workbook other = readOrFail(workbookZip(v.sheet, styles, strings));
        ASSERT_EQ(other.sheets().size(), 1u) << v.what;
        EXPECT_EQ(other.sheets()[0].cells(), expected.cells()) << v.what;
        EXPECT_EQ(other.sheets()[0].rowHeights(), expected.rowHeights()) << v.what;
    }

    // A part that turns out not to be plain late is read again through the DOM, whole.
    const Workbook late = readOrFail(workbookZip(
        sheetXml(rows[0] + R"(<row r="9"><c r="A9"><v>1<i/>2</v></c></row>)"), styles, strings));
    ASSERT_EQ(late.sheets().size(), 1u);
    // The whole part is read again through the DOM, giving the four cells of rows[0] plus A9,
    // whose text is the "1" before the element.
    EXPECT_EQ(late.sheets()[0].cells().size(), 5u);
    EXPECT_EQ(late.sheets()[0].text(8, 0), "1");
}
