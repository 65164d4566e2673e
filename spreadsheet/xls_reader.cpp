#include "spreadsheet/xls_reader.h"

#include "common/codepage.h"
#include "common/file_io.h"

#include <freexl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {

namespace {

// Caps far above any school workbook (the largest import is 25,535 rows of about 30 columns).
// The cell cap counts rows × columns as the sheets declare them, all sheets together: the reading
// library sets aside room for every cell of that grid when it opens the file.
constexpr std::uintmax_t kMaxXlsBytes = 256u << 20;
constexpr std::uint64_t kMaxXlsCells = 5'000'000;
constexpr std::size_t kMaxXlsSheets = 1024;

std::uint16_t u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t u32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(u16(bytes, at)) |
           static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}

// The streams of a compound document, enough to find the workbook stream. The reading library
// is not given a file whose structure this cannot follow: it trusts too much of what it reads.
class CompoundFile {
public:
    explicit CompoundFile(std::string_view bytes) : m_bytes(bytes) {}

    std::optional<std::string> stream(std::string_view wanted) {
        if (m_bytes.size() < 512 || (m_fat.empty() && !readFat())) {
            return std::nullopt;
        }
        const std::optional<std::string> directory = chain(u32(m_bytes, 0x30), m_fat, false);
        if (!directory || directory->size() < 128) {
            return std::nullopt;
        }
        // The reading library takes every entry's name length as it stands: longer than the
        // 64 bytes a name has room for, and it reads beyond the entry.
        for (std::size_t at = 0; at + 128 <= directory->size(); at += 128) {
            if (u16(*directory, at + 0x40) > 64) {
                return std::nullopt;
            }
        }
        const std::uint32_t cutoff = u32(m_bytes, 0x38);
        for (std::size_t at = 0; at + 128 <= directory->size(); at += 128) {
            const std::string_view entry = std::string_view(*directory).substr(at, 128);
            if (entry[0x42] != 2 || !nameIs(entry, wanted)) {
                continue;
            }
            const std::uint32_t size = u32(entry, 0x78);
            const std::uint32_t start = u32(entry, 0x74);
            std::optional<std::string> data;
            if (size < cutoff) {
                data = miniStream(*directory, start);
            } else {
                data = chain(start, m_fat, false);
            }
            if (!data) {
                return std::nullopt;
            }
            data->resize(std::min<std::size_t>(data->size(), size));
            return data;
        }
        return std::nullopt;
    }

private:
    static bool nameIs(std::string_view entry, std::string_view wanted) {
        const std::uint16_t length = u16(entry, 0x40);
        if (length != (wanted.size() + 1) * 2) {
            return false;
        }
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            const std::uint16_t c = u16(entry, i * 2);
            const auto lower = [](unsigned ch) { return ch >= 'A' && ch <= 'Z' ? ch + 32 : ch; };
            if (lower(c) != lower(static_cast<unsigned char>(wanted[i]))) {
                return false;
            }
        }
        return true;
    }

    std::optional<std::string_view> sector(std::uint32_t id) const {
        const std::uint64_t at = (static_cast<std::uint64_t>(id) + 1) << m_shift;
        if (at + m_sectorSize > m_bytes.size()) {
            return std::nullopt;
        }
        return m_bytes.substr(at, m_sectorSize);
    }

    bool readFat() {
        m_shift = u16(m_bytes, 0x1E);
        if (m_shift != 9 && m_shift != 12) {
            return false;
        }
        m_sectorSize = std::size_t{1} << m_shift;
        const std::size_t sectors = m_bytes.size() / m_sectorSize;
        const std::uint32_t fatCount = u32(m_bytes, 0x2C);
        if (fatCount > sectors) {
            return false;
        }
        std::vector<std::uint32_t> fatSectors;
        for (std::size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) {
            fatSectors.push_back(u32(m_bytes, 0x4C + i * 4));
        }
        std::uint32_t next = u32(m_bytes, 0x44);
        for (std::size_t hops = 0; fatSectors.size() < fatCount && hops <= sectors; ++hops) {
            const std::optional<std::string_view> s = sector(next);
            if (!s) {
                return false;
            }
            for (std::size_t i = 0; i + 4 < m_sectorSize && fatSectors.size() < fatCount; i += 4) {
                fatSectors.push_back(u32(*s, i));
            }
            next = u32(*s, m_sectorSize - 4);
        }
        if (fatSectors.size() < fatCount) {
            return false;
        }
        m_fat.reserve(fatCount * (m_sectorSize / 4));
        for (const std::uint32_t id : fatSectors) {
            const std::optional<std::string_view> s = sector(id);
            if (!s) {
                return false;
            }
            for (std::size_t i = 0; i < m_sectorSize; i += 4) {
                m_fat.push_back(u32(*s, i));
            }
        }
        return true;
    }

    // The bytes of a chain of sectors (mini sectors of the given mini stream when mini).
    std::optional<std::string> chain(std::uint32_t id, const std::vector<std::uint32_t>& fat,
                                     bool mini, std::string_view miniData = {}) const {
        std::string out;
        const std::size_t size = mini ? 64 : m_sectorSize;
        for (std::size_t hops = 0; id != 0xFFFFFFFE; ++hops) {
            if (id >= fat.size() || hops >= fat.size()) {
                return std::nullopt;
            }
            if (mini) {
                if ((static_cast<std::uint64_t>(id) + 1) * 64 > miniData.size()) {
                    return std::nullopt;
                }
                out.append(miniData.substr(static_cast<std::size_t>(id) * 64, size));
            } else {
                const std::optional<std::string_view> s = sector(id);
                if (!s) {
                    return std::nullopt;
                }
                out.append(*s);
            }
            id = fat[id];
        }
        return out;
    }

    std::optional<std::string> miniStream(const std::string& directory, std::uint32_t start) {
        const std::optional<std::string> miniFatBytes = chain(u32(m_bytes, 0x3C), m_fat, false);
        const std::optional<std::string> miniData = chain(u32(directory, 0x74), m_fat, false);
        if (!miniFatBytes || !miniData) {
            return std::nullopt;
        }
        std::vector<std::uint32_t> miniFat;
        for (std::size_t i = 0; i + 4 <= miniFatBytes->size(); i += 4) {
            miniFat.push_back(u32(*miniFatBytes, i));
        }
        return chain(start, miniFat, true, *miniData);
    }

    std::string_view m_bytes;
    unsigned m_shift = 9;
    std::size_t m_sectorSize = 512;
    std::vector<std::uint32_t> m_fat;
};

// A value the reading library does not give right, from the cell's own record: a BOOLERR cell
// (the library gives booleans and errors alike as the numbers 0 and 1) or the cached result of a
// FORMULA cell (the library gives formula cells empty).
struct Cached {
    enum class Kind { boolean, error, number, text };
    std::uint16_t row = 0;
    std::uint16_t column = 0;
    Kind kind = Kind::number;
    std::uint8_t code = 0; // the boolean, or the error code
    double number = 0;
    std::string text;
    bool formula = false;
    bool awaitingText = false; // a string result: its text is in the STRING record after it
};

// The characters of a BIFF8 string (flags, then 8-bit or UTF-16LE characters) as UTF-8; rich-text
// runs and extra data after them are not part of the text.
std::string biff8Text(std::string_view data, std::size_t at, std::size_t count) {
    if (at >= data.size()) {
        return {};
    }
    const auto flags = static_cast<unsigned char>(data[at]);
    at += 1 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    const bool wide = (flags & 0x01) != 0;
    std::u16string units;
    for (std::size_t i = 0; i < count && at + (wide ? 2 : 1) <= data.size(); ++i) {
        units += wide ? static_cast<char16_t>(u16(data, at)) : static_cast<unsigned char>(data[at]);
        at += wide ? 2 : 1;
    }
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00u);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        common::appendUtf8(out, code);
    }
    return out;
}

// What the workbook stream says before the reading library is given the file: encryption, the
// size of the sheets' grids, the sheet shown when the file was saved.
struct Survey {
    bool understood = false;
    bool encrypted = false;
    bool damaged = false; // sheets that do not start where the workbook says
    std::uint64_t cells = 0;
    std::size_t sheets = 0;
    std::vector<std::size_t> worksheetTabs; // the tab index of each worksheet, in order
    std::vector<std::uint32_t> worksheetOffsets;
    std::optional<std::size_t> activeTab;
    std::map<std::size_t, std::vector<Cached>> cached; // by where the sheet starts
};

// The grid the reading library sets aside for one sheet: the one its DIMENSIONS record declares,
// or, without one, the one its cells reach. A sheet with cells is sound only with one DIMENSIONS
// record before them that holds them all, each cell once, and multiple-cell records as long as
// their columns say: otherwise the library drops cells and loses the memory of their text, or
// reads past its buffer.
struct Extent {
    std::size_t at = 0;     // where its BOF record is
    std::uint16_t kind = 0; // of the BOF record: 0x0005 the workbook's own, 0x0020 a chart, ...
    int dimensions = 0;     // DIMENSIONS records seen
    std::uint64_t declaredRows = 0;
    std::uint64_t declaredColumns = 0;
    std::uint64_t rows = 0;
    std::uint64_t columns = 0;
    bool cellBeforeDimensions = false;
    bool broken = false;     // a cell twice, a multiple-cell record of the wrong length
    int lastFormat = -1;     // the highest cell format (XF) index its cells use
    std::vector<bool> taken; // over the declared grid, once it is known to be within the cap
    bool biff8 = true;
    std::vector<Cached> cached;

    std::uint64_t cells() const { return std::max(declaredRows * declaredColumns, rows * columns); }

    bool sound() const {
        if (dimensions == 0) {
            return rows == 0; // nothing to set aside
        }
        return dimensions == 1 && !cellBeforeDimensions && !broken && rows <= declaredRows &&
               columns <= declaredColumns;
    }

    void note(std::uint16_t type, std::string_view data) {
        switch (type) {
        case 0x0200: { // DIMENSIONS: first row, one past the last row, the same for columns
            ++dimensions;
            std::uint64_t firstRow = 0;
            std::uint64_t firstColumn = 0;
            if (data.size() >= 14) { // BIFF8: 32-bit row numbers
                firstRow = u32(data, 0);
                declaredRows = u32(data, 4);
                firstColumn = u16(data, 8);
                declaredColumns = u16(data, 10);
            } else if (data.size() >= 10) { // BIFF5
                firstRow = u16(data, 0);
                declaredRows = u16(data, 2);
                firstColumn = u16(data, 4);
                declaredColumns = u16(data, 6);
            }
            // Beyond the format's 65,536 rows and 256 columns, or turned round, the library
            // gives up on the file and loses the grids it set aside.
            broken = broken || firstRow > declaredRows || firstColumn > declaredColumns ||
                     declaredRows > 65536 || declaredColumns > 256;
            break;
        }
        case 0x00BD: // MULRK, MULBLANK: the last column at the end, 6 or 2 bytes a cell
        case 0x00BE:
            if (data.size() < 6 || u16(data, data.size() - 2) < u16(data, 2) ||
                data.size() != 6 + (type == 0x00BD ? 6u : 2u) *
                                       (u16(data, data.size() - 2) - u16(data, 2) + 1u)) {
                broken = true;
                break;
            }
            for (unsigned column = u16(data, 2); column <= u16(data, data.size() - 2); ++column) {
                cell(u16(data, 0), static_cast<std::uint16_t>(column));
                const std::size_t format = 4 + (column - u16(data, 2)) * (type == 0x00BD ? 6u : 2u);
                lastFormat = std::max<int>(lastFormat, u16(data, format));
            }
            break;
        case 0x0207: // STRING: the text of the string formula just before
            if (biff8 && !cached.empty() && cached.back().awaitingText && data.size() >= 3) {
                cached.back().text = biff8Text(data, 2, u16(data, 0));
            }
            if (!cached.empty()) {
                cached.back().awaitingText = false;
            }
            break;
        case 0x0205: // BOOLERR
            if (data.size() >= 8) {
                Cached value;
                value.row = u16(data, 0);
                value.column = u16(data, 2);
                value.kind = data[7] != 0 ? Cached::Kind::error : Cached::Kind::boolean;
                value.code = static_cast<std::uint8_t>(data[6]);
                cached.push_back(std::move(value));
            }
            [[fallthrough]];
        case 0x0006: // FORMULA, BLANK, NUMBER, LABEL, RK, LABELSST, RSTRING
        case 0x0201:
        case 0x0203:
        case 0x0204:
        case 0x027E:
        case 0x00FD:
        case 0x00D6:
            if (data.size() >= 6 && fixedSizeFits(type, data.size())) {
                cell(u16(data, 0), u16(data, 2));
                lastFormat = std::max<int>(lastFormat, u16(data, 4));
                if (type == 0x0006 && data.size() >= 14) {
                    cached.push_back(formulaResult(data));
                }
            } else {
                broken = true;
            }
            break;
        default:
            break;
        }
    }

    // The cached result of a FORMULA record: a double, or, marked by 0xFFFF in its last two
    // bytes, a string (in the next STRING record), a boolean, an error or an empty string.
    static Cached formulaResult(std::string_view data) {
        Cached value;
        value.row = u16(data, 0);
        value.column = u16(data, 2);
        value.formula = true;
        if (u16(data, 12) != 0xFFFF) {
            std::uint64_t bits = 0;
            for (int i = 7; i >= 0; --i) {
                bits =
                    bits << 8 | static_cast<unsigned char>(data[6 + static_cast<std::size_t>(i)]);
            }
            value.number = std::bit_cast<double>(bits);
            return value;
        }
        switch (data[6]) {
        case 0:
            value.kind = Cached::Kind::text;
            value.awaitingText = true;
            break;
        case 1:
            value.kind = Cached::Kind::boolean;
            value.code = static_cast<std::uint8_t>(data[8]);
            break;
        case 2:
            value.kind = Cached::Kind::error;
            value.code = static_cast<std::uint8_t>(data[8]);
            break;
        default:
            value.kind = Cached::Kind::text; // an empty string
            break;
        }
        return value;
    }

    // Cell records of one size have that size in every sound file; a longer one swallows the
    // records after it, which the library then never meets.
    static bool fixedSizeFits(std::uint16_t type, std::size_t size) {
        switch (type) {
        case 0x0201: // BLANK
            return size == 6;
        case 0x0203: // NUMBER
            return size == 14;
        case 0x0205: // BOOLERR
            return size == 8;
        case 0x027E: // RK, LABELSST
        case 0x00FD:
            return size == 10;
        default:
            return true;
        }
    }

    void cell(std::uint16_t row, std::uint16_t column) {
        cellBeforeDimensions = cellBeforeDimensions || dimensions == 0;
        rows = std::max<std::uint64_t>(rows, row + 1u);
        columns = std::max<std::uint64_t>(columns, column + 1u);
        if (dimensions != 1 || row >= declaredRows || column >= declaredColumns ||
            declaredRows * declaredColumns > kMaxXlsCells) {
            return; // not sound, or refused for its size anyway
        }
        if (taken.empty()) {
            taken.resize(static_cast<std::size_t>(declaredRows * declaredColumns));
        }
        const auto index = static_cast<std::size_t>(row * declaredColumns + column);
        broken = broken || taken[index];
        taken[index] = true;
    }
};

// Strings whose length runs beyond their record: the reading library copies as many bytes as the
// length says, past the end of its buffer. These checks hold for every sound file.

// A string at `at` of a record: its length in one or two bytes, then (BIFF8) its flags, then its
// characters. Rich-text runs and extra data after the characters are not copied, so not checked.
bool stringFits(std::string_view data, std::size_t at, bool biff8, bool oneByteLength) {
    const std::size_t lengthBytes = oneByteLength ? 1 : 2;
    if (at + lengthBytes > data.size()) {
        return false;
    }
    const std::size_t count =
        oneByteLength ? static_cast<unsigned char>(data[at]) : std::size_t{u16(data, at)};
    at += lengthBytes;
    if (!biff8) {
        return at + count <= data.size();
    }
    if (at + 1 > data.size()) {
        return false;
    }
    const auto flags = static_cast<unsigned char>(data[at]);
    at += 1 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    return at + count * ((flags & 0x01) ? 2 : 1) <= data.size();
}

// The shared strings: the SST record and the CONTINUE records after it, every string whole. A
// string's characters may go on in the next CONTINUE, which then starts with fresh flags.
bool sharedStringsFit(const std::vector<std::string_view>& parts) {
    if (parts.empty() || parts[0].size() < 8) {
        return false;
    }
    std::size_t part = 0;
    std::size_t at = 8;
    const auto left = [&] { return parts[part].size() - at; };
    // Skips bytes that may run on into the next parts.
    const auto skip = [&](std::uint64_t n) {
        while (n > 0) {
            if (left() == 0) {
                if (++part == parts.size()) {
                    return false;
                }
                at = 0;
                continue;
            }
            const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(n, left()));
            at += step;
            n -= step;
        }
        return true;
    };
    const std::uint32_t strings = u32(parts[0], 4);
    for (std::uint32_t i = 0; i < strings; ++i) {
        if (left() == 0 && part + 1 < parts.size()) { // a string may start a CONTINUE
            ++part;
            at = 0;
        }
        if (left() < 3) {
            return false;
        }
        std::size_t count = u16(parts[part], at);
        auto flags = static_cast<unsigned char>(parts[part][at + 2]);
        at += 3;
        std::uint64_t runs = 0;
        std::uint64_t extra = 0;
        if ((flags & 0x08) != 0) {
            if (left() < 2) {
                return false;
            }
            runs = 4u * u16(parts[part], at);
            at += 2;
        }
        if ((flags & 0x04) != 0) {
            if (left() < 4) {
                return false;
            }
            extra = u32(parts[part], at);
            at += 4;
        }
        while (count > 0) {
            if (left() == 0) {
                if (++part == parts.size() || parts[part].empty()) {
                    return false;
                }
                flags = static_cast<unsigned char>(parts[part][0]);
                at = 1;
                continue;
            }
            const std::size_t width = (flags & 0x01) ? 2 : 1;
            const std::size_t step = std::min(count, left() / width);
            if (step == 0) {
                return false;
            }
            at += step * width;
            count -= step;
        }
        if (!skip(runs + extra)) {
            return false;
        }
    }
    return true;
}

// Whether the strings of the records the reading library reads fit in them.
bool stringsFit(std::uint16_t type, std::string_view data, bool biff8) {
    switch (type) {
    case 0x0031: // FONT: the name after 14 bytes
        return stringFits(data, 14, biff8, true);
    case 0x0085: // BOUNDSHEET: the name after 6 bytes
        return stringFits(data, 6, biff8, true);
    case 0x041E: // FORMAT
        return stringFits(data, 2, biff8, !biff8);
    case 0x0204: // LABEL, RSTRING: the text after row, column and format
    case 0x00D6:
        return stringFits(data, 6, biff8, false);
    case 0x0207: // STRING
        return stringFits(data, 0, biff8, false);
    default:
        return true;
    }
}

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kGlobals = 0x0005;
constexpr std::uint16_t kChart = 0x0020;

Survey survey(std::string_view file) {
    Survey result;
    CompoundFile compound(file);
    std::optional<std::string> stream = compound.stream("Workbook");
    if (!stream) {
        stream = compound.stream("Book");
    }
    if (!stream) {
        return result;
    }
    const std::string_view bytes = *stream;
    result.understood = true;
    // Record by record. Each substream runs from a BOF to its EOF; a chart inside a sheet is a
    // substream within the sheet's.
    std::set<std::uint32_t> sheetOffsets;
    std::set<std::size_t> topLevel; // where the outermost substreams start
    std::vector<Extent> open;
    std::uint64_t inOrder = 0;
    // The first BOF says which format the records have; BIFF5 strings have no flags.
    const bool biff8 = bytes.size() < 6 || u16(bytes, 4) != 0x0500;
    std::int64_t formats = 0; // XF records
    const auto close = [&] {
        inOrder += open.back().cells();
        // A cell format the workbook does not have: the library gives up, losing memory.
        result.damaged =
            result.damaged || !open.back().sound() || open.back().lastFormat >= formats;
        if (open.size() == 1 && !open.back().cached.empty()) {
            result.cached[open.back().at] = std::move(open.back().cached);
        }
        open.pop_back();
    };
    for (std::size_t at = 0; at + 4 <= bytes.size();) {
        const std::uint16_t type = u16(bytes, at);
        const std::size_t length = u16(bytes, at + 2);
        if (length > bytes.size() - at - 4) { // the library gives up there, losing memory
            result.damaged = true;
            return result;
        }
        const std::string_view data = bytes.substr(at + 4, length);
        if (type == 0x002F) { // FILEPASS: what follows is encrypted
            result.encrypted = true;
            return result;
        }
        if (type == 0x00E0) {
            ++formats;
        }
        if (type == 0x003D && !result.activeTab && data.size() >= 12) { // WINDOW1
            result.activeTab = u16(data, 10);
        }
        if (type == 0x0085 && data.size() >= 6) { // BOUNDSHEET: worksheets have type 0
            if (data[5] == 0) {
                result.worksheetTabs.push_back(result.sheets);
                result.worksheetOffsets.push_back(u32(data, 0));
            }
            ++result.sheets;
            // Two sheets at one place make the reading library lose memory.
            result.damaged = result.damaged || !sheetOffsets.insert(u32(data, 0)).second;
        }
        if (!stringsFit(type, data, biff8)) {
            result.damaged = true;
            return result;
        }
        if (type == 0x00FC) { // SST, and the CONTINUE records that carry it on
            std::vector<std::string_view> parts = {data};
            for (std::size_t next = at + 4 + length;
                 next + 4 <= bytes.size() && u16(bytes, next) == 0x003C;) {
                const std::size_t size =
                    std::min<std::size_t>(u16(bytes, next + 2), bytes.size() - next - 4);
                parts.push_back(bytes.substr(next + 4, size));
                next += 4 + size;
            }
            if (!sharedStringsFit(parts)) {
                result.damaged = true;
                return result;
            }
        }
        if (type == kBof) {
            const std::uint16_t kind = data.size() >= 4 ? u16(data, 2) : 0;
            // The workbook's own substream comes first and alone; only a chart sits inside a
            // sheet. The reading library takes anything else inside as a sheet and loses it.
            const bool sound = open.empty() ? (at == 0) == (kind == kGlobals)
                                            : kind == kChart && open.back().kind != kGlobals;
            if (!sound || open.size() >= 4) {
                result.damaged = true;
                return result;
            }
            if (open.empty()) {
                topLevel.insert(at);
            }
            open.push_back({});
            open.back().at = at;
            open.back().kind = kind;
            open.back().biff8 = biff8;
        } else if (type == kEof && !open.empty()) {
            close();
        } else if (!open.empty()) {
            open.back().note(type, data);
        }
        at += 4 + length;
    }
    if (!open.empty()) { // a substream without its EOF
        result.damaged = true;
        return result;
    }
    if (result.sheets > kMaxXlsSheets) {
        return result;
    }
    // Every sheet starts where the workbook says, and every substream after the workbook's own is
    // a sheet the workbook lists: the reading library goes through the records in order and loses
    // memory over a sheet it meets unlisted or never meets.
    topLevel.erase(0);
    result.damaged = result.damaged || topLevel.size() != sheetOffsets.size() ||
                     !std::equal(topLevel.begin(), topLevel.end(), sheetOffsets.begin());
    result.cells = inOrder;
    return result;
}

// Closes the reading library's handle however reading ends.
struct Handle {
    const void* handle = nullptr;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle) {
            freexl_close(handle);
        }
    }
};

std::string libraryProblem(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return "无法打开文件";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "内存不足，不能读取";
    case FREEXL_UNSUPPORTED_CHARSET:
        return "工作簿的字符编码不受支持";
    case FREEXL_INVALID_CHARACTER:
        return "工作簿中有无法识别的字符";
    default:
        return "文件已损坏，或不是Excel工作簿（.xls）";
    }
}

// What a cell with an error shows.
std::string errorText(std::uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    default:
        return "#N/A";
    }
}

} // namespace

ReadResult readXls(const std::string& path) {
    const auto fail = [&path](const std::string& why) {
        return ReadResult{std::nullopt, path + "：" + why};
    };
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        return fail("无法读取文件");
    }
    if (size > kMaxXlsBytes) {
        return fail("文件太大（超过" + std::to_string(kMaxXlsBytes >> 20) + " MB），不能读取");
    }
    std::string readError;
    const std::optional<std::string> bytes = common::readWholeFile(path, readError);
    if (!bytes) {
        return fail("无法读取文件");
    }
    const Survey found = survey(*bytes);
    if (!found.understood) {
        return fail(libraryProblem(FREEXL_CRAFTED_FILE));
    }
    const std::string encrypted =
        "工作簿设有密码（已加密），不能读取；请在Excel中取消密码后另存，再导入";
    if (found.encrypted) {
        return fail(encrypted);
    }
    if (found.sheets > kMaxXlsSheets) {
        return fail("工作表太多（超过" + std::to_string(kMaxXlsSheets) + "个），不能读取");
    }
    const auto tooLarge = [&](std::uint64_t cells) {
        return fail("工作表太大（" + std::to_string(cells) + "个单元格的范围，最多" +
                    std::to_string(kMaxXlsCells) + "个），不能读取");
    };
    if (found.cells > kMaxXlsCells) {
        return tooLarge(found.cells);
    }
    if (found.damaged) {
        return fail(libraryProblem(FREEXL_CRAFTED_FILE));
    }

    Handle xls;
    const int opened = freexl_open(path.c_str(), &xls.handle);
    if (opened != FREEXL_OK || !xls.handle) {
        return fail(libraryProblem(opened == FREEXL_OK ? FREEXL_CRAFTED_FILE : opened));
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_PASSWORD, &info) != FREEXL_OK) {
        return fail(libraryProblem(FREEXL_CRAFTED_FILE));
    }
    if (info == FREEXL_BIFF_OBFUSCATED) {
        return fail(encrypted);
    }
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK) {
        return fail(libraryProblem(FREEXL_CRAFTED_FILE));
    }
    if (sheetCount > kMaxXlsSheets) {
        return fail("工作表太多（超过" + std::to_string(kMaxXlsSheets) + "个），不能读取");
    }

    Workbook workbook;
    std::uint64_t cells = 0;
    for (unsigned int index = 0; index < sheetCount; ++index) {
        const auto sheetIndex = static_cast<unsigned short>(index);
        const char* name = nullptr;
        int code = freexl_get_worksheet_name(xls.handle, sheetIndex, &name);
        if (code == FREEXL_OK) {
            code = freexl_select_active_worksheet(xls.handle, sheetIndex);
        }
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (code == FREEXL_OK) {
            code = freexl_worksheet_dimensions(xls.handle, &rows, &columns);
        }
        if (code != FREEXL_OK) {
            return fail(libraryProblem(code));
        }
        cells += static_cast<std::uint64_t>(rows) * columns;
        if (cells > kMaxXlsCells) {
            return tooLarge(cells);
        }
        Sheet& sheet = workbook.addSheet(name ? name : "");
        for (unsigned int row = 0; row < rows; ++row) {
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue value{};
                code = freexl_get_cell_value(xls.handle, row, column, &value);
                if (code != FREEXL_OK) {
                    return fail(libraryProblem(code));
                }
                const int r = static_cast<int>(row);
                switch (value.type) {
                case FREEXL_CELL_INT:
                    // Booleans and errors come as 0 and 1 too: told apart below.
                    sheet.setNumber(r, column, value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    if (std::isfinite(value.value.double_value)) { // no spreadsheet stores others
                        sheet.setNumber(r, column, value.value.double_value);
                    }
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    // Dates come as text already: "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", "hh:mm:ss".
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    sheet.setText(r, column, value.value.text_value ? value.value.text_value : "");
                    break;
                default:
                    // Empty, and formula cells: their cached values are taken from the records.
                    break;
                }
            }
        }
    }
    // What the library does not say, the workbook stream does: the sheet shown (counted over all
    // tabs, chart sheets too), which numbers are booleans or errors, and what formulas gave.
    if (found.worksheetTabs.size() == sheetCount) {
        if (found.activeTab) {
            const auto tab =
                std::find(found.worksheetTabs.begin(), found.worksheetTabs.end(), *found.activeTab);
            if (tab != found.worksheetTabs.end()) {
                workbook.setActiveSheet(
                    static_cast<std::size_t>(tab - found.worksheetTabs.begin()));
            }
        }
        for (std::size_t index = 0; index < sheetCount; ++index) {
            const auto cached = found.cached.find(found.worksheetOffsets[index]);
            if (cached == found.cached.end()) {
                continue;
            }
            Sheet& sheet = workbook.sheets()[index];
            for (const Cached& value : cached->second) {
                // A BOOLERR cell the library did not read stays out, as every cell it does not.
                if (!value.formula && !sheet.cell(value.row, value.column)) {
                    continue;
                }
                switch (value.kind) {
                case Cached::Kind::boolean:
                    sheet.setBoolean(value.row, value.column, value.code != 0);
                    break;
                case Cached::Kind::error:
                    sheet.setText(value.row, value.column, errorText(value.code));
                    break;
                case Cached::Kind::number:
                    if (std::isfinite(value.number)) {
                        sheet.setNumber(value.row, value.column, value.number);
                    }
                    break;
                case Cached::Kind::text:
                    sheet.setText(value.row, value.column, value.text);
                    break;
                }
            }
        }
    }
    return {std::move(workbook), {}};
}

} // namespace spreadsheet
