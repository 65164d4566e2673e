/*
 * Reads an .xlsx package from memory into a Workbook, and answers with a message instead when the
 * package is damaged, encrypted or over the size caps. readXlsxBytes opens the zip with libzip and
 * hands it to XlsxReader::read. read follows the package and workbook relationships to the
 * workbook part, the shared strings, the styles and then each sheet, in that order, because cells
 * look up shared strings and styles by index. Each sheet's rows are first read by the PlainRows
 * scanner straight from the bytes; if it meets anything it does not handle, the sheet is reset and
 * read again through a pugixml DOM, and both paths feed the same beginRow and addCell. Every part
 * goes through readPart, which counts inflated bytes against the per-part and total caps, and
 * every refusal is a Refusal exception that becomes the error of the ReadResult.
 */
#include "spreadsheet/xlsx_reader.h"

#include "common/codepage.h"
#include "common/file_io.h"

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace spreadsheet {

namespace {

// Caps on untrusted input, far above any school workbook (the largest import, 25,535 rows × 30
// columns, is about 30 MB of sheet XML and 770,000 cells). A file beyond any of them is refused;
// no buffer is sized from what the file declares alone.
constexpr std::uint64_t kMaxFileBytes = 1ull << 30;   // the .xlsx file itself
constexpr std::uint64_t kMaxPartBytes = 256ull << 20; // one part, inflated
constexpr std::uint64_t kMaxTotalBytes = 1ull << 30;  // every part read, inflated, together
constexpr std::size_t kMaxCells = 10'000'000; // cells of the workbook (about 1 GB in memory),
                                              // and shared strings
constexpr std::size_t kMaxSheets = 10'000;

// Date serials run from 1 (1900-01-01) to this (9999-12-31); a date-formatted number outside
// stays a number.
constexpr double kLastDateSerial = 2958465;

// Excel's grid.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// Deflate expands at most 1032-fold, so a deflated entry's compressed size bounds what it holds;
// together with the declared size it sizes the first buffer, which grows only as data arrives.
constexpr std::uint64_t kDeflateRatio = 1032;

// parse_ws_pcdata keeps text nodes made only of white space, so a <t> holding just spaces keeps
// them instead of reading as empty.
constexpr unsigned kXmlOptions = pugi::parse_default | pugi::parse_ws_pcdata;

// Thrown by XlsxReader::refuse and caught only in readXlsxBytes, where message becomes the error
// of the ReadResult.
struct Refusal {
    std::string message;
};

// ---- XML helpers: element names compared without a namespace prefix ("x:c" is "c").

bool named(pugi::xml_node node, const char* local) {
    // The full name is compared first (the first-character test avoids most strcmp calls), then
    // the text after the first colon, so "c" and "x:c" match "c" but "cc" and "x:cc" do not.
    const char* name = node.name();
    if (name[0] == local[0] && std::strcmp(name, local) == 0) {
        return true;
    }
    const char* colon = std::strchr(name, ':');
    return colon && std::strcmp(colon + 1, local) == 0;
}

// Returns the first direct child with that local name, or pugixml's null node; a null node answers
// further child and attribute lookups with empty values, so chained lookups such as
// child(child(root, a), b) need no checks between them.
pugi::xml_node child(pugi::xml_node parent, const char* local) {
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
        if (named(node, local)) {
            return node;
        }
    }
    return {};
}

// Only "1" and "true" count; "TRUE", "yes" and an absent attribute's empty value are all false.
bool truthy(const char* value) {
    return std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The four XML white-space characters; used both to trim numbers and to tokenise tags in
// PlainRows.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The whole trimmed text must be one T as std::from_chars reads it: " 42 " gives 42, while "42x",
// "", "+1" and out-of-range values fail and leave the result unusable.
template <typename T> bool parseValue(std::string_view text, T& value) {
    text = trimmed(text);
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && stop == end && !text.empty();
}

// Also rejects the infinities and NaN that from_chars accepts as "inf" and "nan", so every
// accepted number is finite.
bool parseNumber(std::string_view text, double& value) {
    return parseValue(text, value) && std::isfinite(value);
}

// "_xHHHH_" at position i: the UTF-16 unit, or -1.
long escapedUnit(std::string_view text, std::size_t i) {
    // Needs seven characters from i: '_', 'x', exactly four hex digits, '_'; "_x004G_" gives -1
    // because from_chars stops at the G before the sixth character.
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') {
        return -1;
    }
    unsigned value = 0;
    const auto [stop, ec] = std::from_chars(text.data() + i + 2, text.data() + i + 6, value, 16);
    return ec == std::errc() && stop == text.data() + i + 6 ? static_cast<long>(value) : -1;
}

// Cell texts escape characters XML cannot carry as "_xHHHH_" (a carriage return is "_x000D_", a
// literal "_x" is written "_x005F_x").
void decodeEscapes(std::string& text) {
    // Most texts hold no "_x" and return here without a copy.
    if (text.find("_x") == std::string::npos) {
        return;
    }
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        long unit = escapedUnit(text, i);
        if (unit < 0) {
            out += text[i++];
            continue;
        }
        // A valid escape uses all seven characters; a high surrogate then tries to pair with an
        // escape right after it. Example: "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600, one four-byte UTF-8 character.
        i += 7;
        std::uint32_t code = static_cast<std::uint32_t>(unit);
        if (code >= 0xD800 && code <= 0xDBFF) {
            const long low = escapedUnit(text, i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code =
                    0x10000 + ((code - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
                i += 7;
            } else {
                // An unpaired high surrogate becomes U+FFFD and whatever follows it is read
                // normally; a lone low surrogate below gets the same replacement.
                code = 0xFFFD;
            }
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        common::appendUtf8(out, code);
    }
    text = std::move(out);
}

// Only text and CDATA children are kept; comments or nested elements inside <t> add nothing.
void appendText(pugi::xml_node t, std::string& out) {
    for (pugi::xml_node node = t.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            out += node.value();
        }
    }
}

// The text of a string item: its <t>, or its rich-text runs <r><t> joined; phonetic runs <rPh>
// are left out.
std::string richText(pugi::xml_node item) {
    // Text from <t> and from runs is concatenated in document order and escapes are decoded once
    // over the joined text, so the same decoding applies to shared strings and to the DOM's inline
    // strings.
    std::string out;
    for (pugi::xml_node node = item.first_child(); node; node = node.next_sibling()) {
        if (named(node, "t")) {
            appendText(node, out);
        } else if (named(node, "r")) {
            for (pugi::xml_node run = node.first_child(); run; run = run.next_sibling()) {
                if (named(run, "t")) {
                    appendText(run, out);
                }
            }
        }
    }
    decodeEscapes(out);
    return out;
}

// ---- Cell references.

enum class RefStatus { ok, malformed, outside };

// "AB12" as 0-based row 11 and column 27.
RefStatus parseReference(std::string_view ref, int& row, int& column) {
    // Letters accumulate in bijective base 26, either case (A=1 … Z=26): "XFD" is (24·26+6)·26+4 =
    // 16384, the last column, and "XFE" reaches 16385 and is outside before any digit is read.
    std::size_t i = 0;
    long col = 0;
    while (i < ref.size() &&
           ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        col = col * 26 + ((ref[i] | 0x20) - 'a' + 1);
        if (col > kMaxColumns) {
            return RefStatus::outside;
        }
        ++i;
    }
    // No letters (so a leading '$' too) or letters with no digits after them is malformed.
    if (i == 0 || i == ref.size()) {
        return RefStatus::malformed;
    }
    long r = 0;
    for (std::size_t j = i; j < ref.size(); ++j) {
        if (ref[j] < '0' || ref[j] > '9') {
            return RefStatus::malformed;
        }
        r = r * 10 + (ref[j] - '0');
        if (r > kMaxRows) {
            return RefStatus::outside;
        }
    }
    // Row 0 ("A0") is malformed, while leading zeros are allowed: "A012" is row 12, index 11.
    if (r == 0) {
        return RefStatus::malformed;
    }
    row = static_cast<int>(r - 1);
    column = static_cast<int>(col - 1);
    return RefStatus::ok;
}

// Inverse of parseReference, for messages: column 27 gives c=28, so 'B', then c=1, so 'A', and
// cellName(11, 27) is "AB12".
std::string cellName(int row, int column) {
    std::string letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return letters + std::to_string(row + 1);
}

// ---- Number formats.

// Built-in formats that show a date or time: 14-22 and 45-47 everywhere, and the Chinese
// (zh-CN) locale's dates 27-31, 36, 50-54, 57 and 58, which its Excel writes without a code.
bool isBuiltinDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 31) || id == 36 ||
           (id >= 50 && id <= 54) || id == 57 || id == 58;
}

// A custom format is a date when its letters, outside quoted text, escapes and [..] tags, are
// y, m and d alone ("yyyy-mm-dd", 'yyyy"年"m"月"d"日"', "[$-804]yyyy/m/d"). Times ("h:mm"),
// durations ("[h]:mm"), "General" and "0.00E+00" are not.
bool isDateFormatCode(std::string_view code) {
    // One pass: quoted text, the character after '\\', '_' or '*', and bracketed tags are stepped
    // over; any letter other than y, m or d ends at false, and at least one date letter is needed.
    // "yyyy/m/d h:mm" is false at the h, "[Red]0.00" has no date letter, "[mm]:ss" is false at its
    // tag.
    bool dateLetter = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"') {
            const auto end = code.find('"', i + 1);
            // An unclosed quote or bracket stops the scan, and the letters seen before it decide.
            if (end == std::string_view::npos) {
                break;
            }
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i; // an escaped, padding or fill character
        } else if (c == '[') {
            const auto end = code.find(']', i + 1);
            if (end == std::string_view::npos) {
                break;
            }
            const std::string_view tag = code.substr(i + 1, end - i - 1);
            if (!tag.empty() && tag.find_first_not_of("hHmMsS") == std::string_view::npos) {
                return false; // elapsed time
            }
            i = end;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            const char lower = static_cast<char>(c | 0x20);
            if (lower != 'y' && lower != 'm' && lower != 'd') {
                return false;
            }
            dateLetter = true;
        }
    }
    return dateLetter;
}

// Excel stores a column width as characters plus padding (Calibri 11: a digit is 7 pixels, the
// padding 5). Back to the characters a user set, rounded to hundredths as Excel shows them.
double widthInCharacters(double stored) {
    // Example: a stored 8.43 is floor(59.01 + 0.5) = 59 pixels, (59 − 5) / 7 = 7.714…, shown as
    // 7.71; below 12 pixels the whole width is divided by 12, so a stored 1 is 7 pixels, 0.58.
    if (stored <= 0) {
        return 0;
    }
    const double pixels = std::floor(stored * 7 + 0.5);
    const double characters = pixels < 12 ? pixels / 12 : (pixels - 5) / 7;
    return std::floor(characters * 100 + 0.5) / 100;
}

// ---- Parts and relationships.

std::string percentDecoded(std::string_view text) {
    // Each "%HH" becomes one byte ("%20" a space); a '%' without two hex digits after it is copied
    // as it is. The decoded bytes are not checked for UTF-8.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned value = 0;
        if (text[i] == '%' && i + 2 < text.size() &&
            std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16).ptr ==
                text.data() + i + 3) {
            out += static_cast<char>(value);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A relationship target as a part name: absolute ("/xl/worksheets/sheet1.xml") or relative to
// the folder of the part that names it ("worksheets/sheet1.xml", "../media/a.png").
std::string resolvePart(std::string_view folder, std::string_view target) {
    // Example: folder "xl/" and target "../media/a.png" join to "xl/../media/a.png", whose ".."
    // drops "xl", giving "media/a.png". A ".." with nothing before it is dropped, and empty and
    // "." segments vanish, so the result never starts with '/' or "..".
    const std::string decoded = percentDecoded(target);
    const std::string path = !decoded.empty() && decoded.front() == '/'
                                 ? decoded.substr(1)
                                 : std::string(folder) + decoded;
    std::vector<std::string_view> segments;
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (segment == "..") {
            if (!segments.empty()) {
                segments.pop_back();
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    std::string out;
    for (const std::string_view segment : segments) {
        if (!out.empty()) {
            out += '/';
        }
        out += segment;
    }
    return out;
}

// Everything up to and including the last '/', e.g. "xl/" for "xl/workbook.xml"; empty for a part
// at the root of the package.
std::string folderOf(const std::string& part) {
    const auto slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

struct Relationship {
    std::string id;
    std::string type;
    std::string part; // resolved
};

// Matching the end of the type accepts any namespace URI before it; the first match wins, and null
// means none.
const Relationship* findByType(const std::vector<Relationship>& relationships,
                               std::string_view typeEnd) {
    for (const Relationship& r : relationships) {
        if (endsWith(r.type, typeEnd)) {
            return &r;
        }
    }
    return nullptr;
}

// One <xf> of cellXfs; a cell's s attribute indexes m_styles in the same order.
struct Style {
    CellFormat format;
    // When set, addCell turns an in-range number of this style into date text.
    bool date = false;
};

struct Font {
    bool bold = false;
    // Points from <sz val>; 0 when the font gives none.
    double size = 0;
};

enum class ValueType { number, shared, inlineString, string, boolean, error, isoDate };

// Empty or "n" is a number, "s" a shared-string index and "str" a formula string; any other value
// starting with 's' falls back to number, and "inlineStr", "b", "e" and "d" are told apart by
// their first letter alone.
ValueType valueType(std::string_view t) {
    if (t.empty()) {
        return ValueType::number;
    }
    switch (t[0]) {
    case 's':
        return t.size() == 1 ? ValueType::shared
                             : (t == "str" ? ValueType::string : ValueType::number);
    case 'i':
        return ValueType::inlineString;
    case 'b':
        return ValueType::boolean;
    case 'e':
        return ValueType::error;
    case 'd':
        return ValueType::isoDate;
    default:
        return ValueType::number;
    }
}

// Where the rows of a sheet part are: the content of its one "<sheetData>" element. Nothing when
// the part is not plain enough for PlainRows: another start tag, or a comment, CDATA section,
// processing instruction, declaration ("<!", "<?") or carriage return among the rows.
struct RowsSpan {
    // Byte offsets into the part: begin just past the '>' of the start tag, end at the '<' of the
    // last matching end tag.
    std::size_t begin = 0;
    std::size_t end = 0;
};

std::optional<RowsSpan> findRows(std::string_view text) {
    // Each occurrence of "sheetData" is tested as a start-tag name: the scan walks back fewer than
    // 32 characters, stopping at '<', '>' or white space, so "<x:sheetData" qualifies while the
    // word inside text or an attribute value does not.
    for (std::size_t at = text.find("sheetData"); at != std::string_view::npos;
         at = text.find("sheetData", at + 1)) {
        std::size_t open = at;
        while (open > 0 && text[open - 1] != '<' && text[open - 1] != '>' &&
               !isSpace(text[open - 1]) && open + 32 > at) {
            --open;
        }
        if (open == 0 || text[open - 1] != '<') {
            continue;
        }
        const std::string_view name = text.substr(open, at + 9 - open);
        // "/sheetData" from an end tag, or "mysheetData", fails here; only the bare name or one
        // ending in ":sheetData" goes on.
        if (name != "sheetData" && name.substr(name.size() - 10) != ":sheetData") {
            continue;
        }
        std::size_t close = at + 9;
        while (close < text.size() && isSpace(text[close])) {
            ++close;
        }
        if (close == text.size() || text[close] != '>') {
            return std::nullopt; // attributes or an empty element
        }
        // The end tag is looked up with the start tag's own prefix; a missing one, or one before
        // begin, gives nothing.
        RowsSpan span{close + 1, text.rfind("</" + std::string(name) + ">")};
        if (span.end == std::string_view::npos || span.end < span.begin ||
            text.substr(span.begin, span.end - span.begin).find('\r') != std::string_view::npos) {
            return std::nullopt;
        }
        // "!" and "?" are rare in cell data, "<" is everywhere: look for the former.
        for (const char mark : {'!', '?'}) {
            for (std::size_t m = text.find(mark, span.begin); m < span.end;
                 m = text.find(mark, m + 1)) {
                // Only '!' or '?' directly after '<' refuses the part, so "a?b" in a value is
                // fine; m starts at begin, which is past a '>', so m - 1 is in the text.
                if (text[m - 1] == '<') {
                    return std::nullopt;
                }
            }
        }
        return span;
    }
    return std::nullopt;
}

// Text after the first colon, or the whole name.
std::string_view localName(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':') {
            return name.substr(i + 1);
        }
    }
    return name;
}

// Text with the predefined and numeric character references decoded, appended to out; false at
// any other reference.
bool appendDecoded(std::string_view text, std::string& out) {
    // Text up to each '&' is copied, then the reference up to its ';' is decoded. "&#65;" and
    // "&#x41;" both give 'A'; a reference of more than eleven characters between '&' and ';', a
    // name such as "&nbsp;", "&#X41;" with an uppercase X, code 0 or a code above 0x10FFFF answers
    // false, which sends the sheet to the DOM.
    for (;;) {
        const auto amp = text.find('&');
        out.append(text.substr(0, amp));
        if (amp == std::string_view::npos) {
            return true;
        }
        const auto semicolon = text.find(';', amp);
        if (semicolon == std::string_view::npos || semicolon - amp > 12) {
            return false;
        }
        const std::string_view entity = text.substr(amp + 1, semicolon - amp - 1);
        if (entity == "lt") {
            out += '<';
        } else if (entity == "gt") {
            out += '>';
        } else if (entity == "amp") {
            out += '&';
        } else if (entity == "quot") {
            out += '"';
        } else if (entity == "apos") {
            out += '\'';
        } else if (entity.size() > 1 && entity[0] == '#') {
            const bool hex = entity[1] == 'x';
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            const auto [stop, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            if (digits.empty() || ec != std::errc() || stop != digits.data() + digits.size() ||
                code == 0 || code > 0x10FFFF) {
                return false;
            }
            common::appendUtf8(out, code);
        } else {
            return false;
        }
        text.remove_prefix(semicolon + 1);
    }
}

// What one <c> element says, from either reading of a sheet. A view with no data is an absent
// attribute.
struct CellSource {
    std::string_view ref;
    std::string_view type;
    std::string_view style;
    std::string_view value; // the text of <v>
    bool hasValue = false;
    // Points at a buffer owned by whoever filled it (PlainRows' m_inline or readCells'
    // inlineText); addCell moves the text out of it.
    std::string* inlineText = nullptr; // the text of <is>, when there is one
    // Set when an <f> child is present; the formula text itself is not kept.
    bool formula = false;
};

// Reads the rows of a sheet part written plainly, as spreadsheet programs write them: elements,
// attributes in quotes, text with the predefined and numeric character references, and none of
// what findRows leaves out. It is the DOM's reading without building the DOM, several times
// faster on a large sheet. At anything else scan() answers false, and the caller reads the part
// through the DOM from the start.
class PlainRows {
public:
    // Holds only pointers into rows, so the caller's bytes must outlive the scan.
    explicit PlainRows(std::string_view rows)
        : m_p(rows.data()), m_end(rows.data() + rows.size()) {}

    // Calls row(r, ht) at each row and cell(CellSource&) at each of its cells.
    template <typename Row, typename Cell> bool scan(Row&& row, Cell&& cell) {
        // At this level, elements other than <row> are skipped whole. An end tag here belongs to
        // nothing inside the span and ends the scan with false, while running out of '<' is
        // success.
        for (;;) {
            if (!toTag()) {
                return true;
            }
            if (atEndTag()) {
                return false;
            }
            std::string_view r;
            std::string_view height;
            Tag tag;
            // Only r and ht of a <row> are kept; the lambda can test tag.local because startTag
            // fills the name before reading attributes.
            const bool read = startTag(tag, [&](std::string_view name, std::string_view value) {
                if (tag.local != "row") {
                    return true;
                }
                if (name == "r") {
                    return attributeValue(value, m_attributes[0], r);
                }
                if (name == "ht") {
                    return attributeValue(value, m_attributes[1], height);
                }
                return true;
            });
            if (!read) {
                return false;
            }
            if (tag.local != "row") {
                if (!skipContent(tag, 0)) {
                    return false;
                }
                continue;
            }
            // r and height may point into m_attributes, which the next cell's attributes
            // overwrite, so row() has to use them before any cell is read; an absent attribute
            // arrives as a null view.
            row(r, height);
            // A self-closing <row/> has no cells, but row() was still called, so the row number
            // still advances.
            if (tag.empty) {
                continue;
            }
            for (;;) {
                if (!toTag()) {
                    return false;
                }
                if (atEndTag()) {
                    if (!endTag(tag.name)) {
                        return false;
                    }
                    break;
                }
                CellSource source;
                if (!cellElement(source)) {
                    return false;
                }
                // cellElement has already skipped any non-<c> element in the row, and that element
                // gives no cell.
                if (m_wasCell) {
                    cell(source);
                }
            }
        }
    }

private:
    struct Tag {
        std::string_view name;
        std::string_view local; // without a prefix
        bool empty = false;     // "<x/>"
    };

    bool atEndTag() const { return m_end - m_p >= 2 && m_p[0] == '<' && m_p[1] == '/'; }

    // To the next "<"; false when there is none. (A loop: the text between tags is short.)
    bool toTag() {
        while (m_p < m_end && *m_p != '<') {
            ++m_p;
        }
        return m_p < m_end;
    }

    static bool nameChar(char c) {
        // Anything but white space, '/', '>', '<', '=' and the two quotes continues a name.
        return !isSpace(c) && c != '/' && c != '>' && c != '<' && c != '=' && c != '"' && c != '\'';
    }

    // At "<": a start tag, its attributes given to attribute(name, value), which may refuse.
    template <typename Attribute> bool startTag(Tag& tag, Attribute&& attribute) {
        // On success m_p is just past ">" or "/>". Example: <c r="A1" s="3"> gives name "c", then
        // attribute("r", "A1") and attribute("s", "3"), with empty false.
        const char* name = ++m_p;
        while (m_p < m_end && nameChar(*m_p)) {
            ++m_p;
        }
        if (m_p == name) {
            return false;
        }
        tag.name = std::string_view(name, static_cast<std::size_t>(m_p - name));
        tag.local = localName(tag.name);
        for (;;) {
            const char* before = m_p;
            while (m_p < m_end && isSpace(*m_p)) {
                ++m_p;
            }
            if (m_p == m_end) {
                return false;
            }
            if (*m_p == '>') {
                ++m_p;
                tag.empty = false;
                return true;
            }
            if (*m_p == '/') {
                if (m_end - m_p < 2 || m_p[1] != '>') {
                    return false;
                }
                m_p += 2;
                tag.empty = true;
                return true;
            }
            if (m_p == before) {
                return false; // attributes are separated by white space
            }
            const char* attributeName = m_p;
            while (m_p < m_end && nameChar(*m_p)) {
                ++m_p;
            }
            const std::string_view nameView(attributeName,
                                            static_cast<std::size_t>(m_p - attributeName));
            while (m_p < m_end && isSpace(*m_p)) {
                ++m_p;
            }
            if (nameView.empty() || m_p == m_end || *m_p != '=') {
                return false;
            }
            ++m_p;
            while (m_p < m_end && isSpace(*m_p)) {
                ++m_p;
            }
            // Both quote styles are accepted; the value runs to the matching quote, and a '<'
            // inside refuses the tag.
            if (m_p == m_end || (*m_p != '"' && *m_p != '\'')) {
                return false;
            }
            const char quote = *m_p++;
            const char* value = m_p;
            // The DOM turns tabs and line feeds in attribute values into spaces: left to it.
            while (m_p < m_end && *m_p != quote) {
                if (*m_p == '<' || *m_p == '\t' || *m_p == '\n') {
                    return false;
                }
                ++m_p;
            }
            if (m_p == m_end) {
                return false;
            }
            // The view points into the part's own bytes; attribute() decides whether it needs
            // decoding.
            const std::string_view valueView(value, static_cast<std::size_t>(m_p++ - value));
            if (!attribute(nameView, valueView)) {
                return false;
            }
        }
    }

    // For tags whose attributes are not needed: each attribute is still parsed, then accepted and
    // dropped.
    static bool noAttributes(std::string_view, std::string_view) { return true; }

    // A value as is, or decoded into scratch when it holds a reference.
    static bool attributeValue(std::string_view raw, std::string& scratch, std::string_view& out) {
        // The result stays valid only until scratch is next written, which is why the r, t and s
        // of one cell each get their own slot in m_attributes.
        bool reference = false;
        for (const char c : raw) {
            reference = reference || c == '&';
        }
        if (!reference) {
            out = raw;
            return true;
        }
        scratch.clear();
        if (!appendDecoded(raw, scratch)) {
            return false;
        }
        out = scratch;
        return true;
    }

    // At "</": the end tag of name.
    bool endTag(std::string_view name) {
        // The end tag must repeat the start tag's name with its prefix, then optional white space
        // and '>': "</c >" passes, "</x:c>" after "<c>" fails.
        m_p += 2;
        if (static_cast<std::size_t>(m_end - m_p) < name.size() ||
            std::string_view(m_p, name.size()) != name) {
            return false;
        }
        m_p += name.size();
        while (m_p < m_end && isSpace(*m_p)) {
            ++m_p;
        }
        if (m_p == m_end || *m_p != '>') {
            return false;
        }
        ++m_p;
        return true;
    }

    // After a start tag: past its element.
    bool skipContent(const Tag& tag, int depth) {
        // Nested elements are walked recursively, each end tag checked against its start tag, and
        // the text between is passed over undecoded. Nesting deeper than 32 levels answers false
        // instead of recursing further.
        if (tag.empty) {
            return true;
        }
        if (depth > 32) {
            return false;
        }
        for (;;) {
            if (!toTag()) {
                return false;
            }
            if (atEndTag()) {
                return endTag(tag.name);
            }
            Tag inner;
            if (!startTag(inner, noAttributes) || !skipContent(inner, depth + 1)) {
                return false;
            }
        }
    }

    // After a start tag of an element that holds only text: the text (raw while it has no
    // reference, else decoded into scratch).
    bool textOf(const Tag& tag, std::string_view& text, std::string& scratch) {
        // An empty element gives an empty view that still has non-null data, so it counts as
        // present. The text must reach an end tag directly: any child element makes this false.
        if (tag.empty) {
            text = std::string_view(m_p, 0);
            return true;
        }
        const char* begin = m_p;
        if (!toTag() || !atEndTag()) {
            return false;
        }
        return attributeValue(std::string_view(begin, static_cast<std::size_t>(m_p - begin)),
                              scratch, text) &&
               endTag(tag.name);
    }

    bool appendTextOf(const Tag& tag, std::string& out) {
        std::string_view text;
        // m_text is a scratch shared by every <t>, so only the appended copy in out survives.
        return textOf(tag, text, m_text) && (out.append(text), true);
    }

    // After <is>: its <t>, or its runs' <t> joined; phonetic runs left out (as richText).
    bool inlineString(const Tag& is, std::string& out) {
        if (is.empty) {
            return true;
        }
        for (;;) {
            if (!toTag()) {
                return false;
            }
            if (atEndTag()) {
                // Escapes are decoded once over everything appended, just before </is> is
                // consumed.
                decodeEscapes(out);
                return endTag(is.name);
            }
            Tag child;
            if (!startTag(child, noAttributes)) {
                return false;
            }
            const std::string_view local = child.local;
            if (local == "t") {
                if (!appendTextOf(child, out)) {
                    return false;
                }
            } else if (local == "r" && !child.empty) {
                for (;;) {
                    if (!toTag()) {
                        return false;
                    }
                    if (atEndTag()) {
                        if (!endTag(child.name)) {
                            return false;
                        }
                        break;
                    }
                    Tag part;
                    if (!startTag(part, noAttributes)) {
                        return false;
                    }
                    if (part.local == "t" ? !appendTextOf(part, out) : !skipContent(part, 0)) {
                        return false;
                    }
                }
            } else if (!skipContent(child, 0)) {
                return false;
            }
        }
    }

    // At "<" inside a row: one element; m_wasCell tells whether it was a <c>.
    bool cellElement(CellSource& source) {
        // Only single-letter attributes of a <c> are looked at; r, t and s decode into separate
        // slots, so all three views in source can coexist.
        Tag tag;
        const bool read = startTag(tag, [&](std::string_view name, std::string_view value) {
            if (name.size() != 1 || tag.local != "c") {
                return true;
            }
            switch (name[0]) {
            case 'r':
                return attributeValue(value, m_attributes[0], source.ref);
            case 't':
                return attributeValue(value, m_attributes[1], source.type);
            case 's':
                return attributeValue(value, m_attributes[2], source.style);
            default:
                return true;
            }
        });
        if (!read) {
            return false;
        }
        // For a non-cell element, scan ignores source because m_wasCell is false.
        m_wasCell = tag.local == "c";
        if (!m_wasCell) {
            return skipContent(tag, 0);
        }
        if (tag.empty) {
            return true;
        }
        for (;;) {
            if (!toTag()) {
                return false;
            }
            if (atEndTag()) {
                return endTag(tag.name);
            }
            Tag child;
            if (!startTag(child, noAttributes)) {
                return false;
            }
            const std::string_view local = child.local;
            // A second <v> replaces the first; m_value is its only scratch, so only the last value
            // is left either way.
            if (local == "v") {
                if (!textOf(child, source.value, m_value)) {
                    return false;
                }
                source.hasValue = true;
            } else if (local == "is") {
                m_inline.clear();
                if (!inlineString(child, m_inline)) {
                    return false;
                }
                source.inlineText = &m_inline;
            } else {
                // <f> and any other child are skipped whole; only the presence of <f> is noted.
                source.formula = source.formula || local == "f";
                if (!skipContent(child, 0)) {
                    return false;
                }
            }
        }
    }

    // The read position; every helper only moves it forward and none moves it past m_end.
    const char* m_p;
    const char* m_end;
    bool m_wasCell = false;
    // Decode buffers for r, then t or ht, then s; attribute views can point into them until they
    // are reused.
    std::string m_attributes[3];
    std::string m_value;
    std::string m_text;
    std::string m_inline;
};

// One reader per workbook: m_strings and m_styles are filled before any sheet, and m_inflated and
// m_cells keep counting across all parts and sheets, so the caps apply to the whole file.
class XlsxReader {
public:
    XlsxReader(zip_t* zip, const std::string& name) : m_zip(zip), m_name(name) {}

    Workbook read();

private:
    // The message starts with the file name and a full-width colon; the exception unwinds to
    // readXlsxBytes.
    [[noreturn]] void refuse(const std::string& what) const { throw Refusal{m_name + "：" + what}; }
    [[noreturn]] void refuseEntry(zip_error_t* error, const std::string& part) const;
    bool readPart(const std::string& part, std::string& bytes);
    void parseXml(std::string& bytes, const std::string& part, pugi::xml_document& document) const;
    std::vector<Relationship> readRelationships(const std::string& relsPart,
                                                const std::string& folder);
    void readSharedStrings(const std::string& part);
    void readStyles(const std::string& part);
    void readSheet(const std::string& part, Sheet& sheet);
    // row numbers the <row> elements that lack r; cellRow is where the current cell goes, which
    // the cell's own reference may move away from row; column is the last cell's column, so a cell
    // without r goes to column + 1.
    struct RowState {
        int row = -1; // the last row begun
        int cellRow = 0;
        int column = -1; // the last cell's
    };
    void readCells(pugi::xml_node sheetData, Sheet& sheet, RowState& state);
    void beginRow(Sheet& sheet, RowState& state, std::string_view r, std::string_view height);
    void addCell(Sheet& sheet, RowState& state, CellSource& source);
    void readColumns(pugi::xml_node cols, Sheet& sheet, int& budget);

    zip_t* m_zip;
    // Held by reference: the name given to the constructor must outlive the reader.
    const std::string& m_name;
    // Inflated bytes of every part read so far, checked against kMaxTotalBytes.
    std::uint64_t m_inflated = 0;
    // Cells stored across all sheets, checked against kMaxCells.
    std::size_t m_cells = 0;
    // From workbookPr's date1904; addCell shifts numeric serials by it before testing for a date.
    bool m_date1904 = false;
    std::vector<std::string> m_strings;
    std::vector<Style> m_styles;
};

// Every branch throws: encryption and unsupported compression get their own messages, running out
// of memory becomes std::bad_alloc (which readXlsxBytes reports), and anything else is reported as
// damage with libzip's own error text.
void XlsxReader::refuseEntry(zip_error_t* error, const std::string& part) const {
    switch (zip_error_code_zip(error)) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
        refuse("文件中的“" + part + "”已加密，无法读取");
    case ZIP_ER_COMPNOTSUPP:
        refuse("文件中的“" + part + "”使用了不支持的压缩方式，无法读取");
    case ZIP_ER_MEMORY:
        throw std::bad_alloc();
    default:
        refuse("文件已损坏：“" + part + "”无法解压（" + zip_error_strerror(error) + "）");
    }
}

// The part's inflated bytes, read in pieces and stopped at the caps; false when there is no such
// entry.
bool XlsxReader::readPart(const std::string& part, std::string& bytes) {
    // The case-insensitive lookup is only a fallback, so a target written
    // "XL/Worksheets/Sheet1.xml" still finds "xl/worksheets/sheet1.xml".
    zip_int64_t index = zip_name_locate(m_zip, part.c_str(), 0);
    if (index < 0) {
        index = zip_name_locate(m_zip, part.c_str(), ZIP_FL_NOCASE);
    }
    if (index < 0) {
        return false;
    }
    const std::string tooLarge = "文件过大：“" + part + "”解压后超过 " +
                                 std::to_string(kMaxPartBytes >> 20) +
                                 " MB，不像学校使用的工作簿，没有读取";
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        refuseEntry(zip_get_error(m_zip), part);
    }
    // A declared size over the cap is refused before reading; an undeclared or understated one is
    // caught as bytes arrive.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > kMaxPartBytes) {
        refuse(tooLarge);
    }
    // The first buffer is the declared size, or 64 KiB when none is declared, but no more than the
    // compressed size can inflate to: a part declaring 200 MB with 1,000 compressed bytes starts
    // at 1,032,064 bytes.
    std::uint64_t expected = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 1 << 16;
    if (stat.valid & ZIP_STAT_COMP_SIZE) {
        expected = std::min(expected, stat.comp_size * kDeflateRatio + 64);
    }
    const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen_index(m_zip, static_cast<zip_uint64_t>(index), 0), &zip_fclose);
    if (!file) {
        refuseEntry(zip_get_error(m_zip), part);
    }
    // One byte more than expected, so that a part longer than it declares shows at once.
    bytes.resize(std::min(expected, kMaxPartBytes) + 1);
    std::uint64_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            // A full buffer doubles, up to the cap plus one byte, so a part larger than the cap is
            // still seen and refused.
            bytes.resize(std::min<std::uint64_t>(bytes.size() * 2, kMaxPartBytes + 1));
        }
        const zip_int64_t n = zip_fread(file.get(), bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            refuseEntry(zip_file_get_error(file.get()), part);
        }
        if (n == 0) {
            break;
        }
        used += static_cast<std::uint64_t>(n);
        if (used > kMaxPartBytes) {
            refuse(tooLarge);
        }
        // This part's bytes so far plus every earlier part's; only a part read to its end is added
        // to m_inflated.
        if (m_inflated + used > kMaxTotalBytes) {
            refuse("文件过大：解压后的内容总计超过 " + std::to_string(kMaxTotalBytes >> 30) +
                   " GB，不像学校使用的工作簿，没有读取");
        }
    }
    m_inflated += used;
    // Drops the one spare byte and any space the data never filled.
    bytes.resize(used);
    return true;
}

void XlsxReader::parseXml(std::string& bytes, const std::string& part,
                          pugi::xml_document& document) const {
    // load_buffer_inplace parses inside bytes and the document keeps pointers into it, so bytes
    // must stay alive and unchanged while the document is used; the offset in the message is a
    // byte offset into the inflated part.
    const pugi::xml_parse_result result =
        document.load_buffer_inplace(bytes.data(), bytes.size(), kXmlOptions);
    if (!result) {
        refuse("文件已损坏：“" + part + "”不是有效的XML（在第 " + std::to_string(result.offset) +
               " 字节处）");
    }
}

std::vector<Relationship> XlsxReader::readRelationships(const std::string& relsPart,
                                                        const std::string& folder) {
    // A missing .rels part gives an empty list, and callers then fall back to default part names.
    std::vector<Relationship> out;
    std::string bytes;
    if (!readPart(relsPart, bytes)) {
        return out;
    }
    pugi::xml_document document;
    parseXml(bytes, relsPart, document);
    for (pugi::xml_node node = document.document_element().first_child(); node;
         node = node.next_sibling()) {
        if (!named(node, "Relationship") ||
            std::strcmp(node.attribute("TargetMode").value(), "External") == 0) {
            continue;
        }
        // A missing Id, Type or Target gives an empty string; each target is resolved against the
        // folder of the part the .rels describes.
        out.push_back({node.attribute("Id").value(), node.attribute("Type").value(),
                       resolvePart(folder, node.attribute("Target").value())});
    }
    return out;
}

// A missing part leaves the table empty, so any later "s" cell refuses the file. Only <si> items
// take an index, in document order, which is the index cells use.
void XlsxReader::readSharedStrings(const std::string& part) {
    std::string bytes;
    if (!readPart(part, bytes)) {
        return;
    }
    pugi::xml_document document;
    parseXml(bytes, part, document);
    const pugi::xml_node root = document.document_element();
    // Reserve what the file says, but never more than its bytes can hold (an item is "<si/>").
    const std::size_t declared = root.attribute("uniqueCount").as_uint();
    // Example: a 1,000-byte part declaring uniqueCount 4,000,000,000 reserves 200 entries.
    m_strings.reserve(std::min(declared, bytes.size() / 5));
    for (pugi::xml_node item = root.first_child(); item; item = item.next_sibling()) {
        if (named(item, "si")) {
            // The cap counts items as they are read, whatever uniqueCount says.
            if (m_strings.size() == kMaxCells) {
                refuse("共享字符串超过 " + std::to_string(kMaxCells) +
                       " 个，不像学校使用的工作簿，没有读取");
            }
            m_strings.push_back(richText(item));
        }
    }
}

// Without a styles part m_styles stays empty and every cell gets the plain style.
void XlsxReader::readStyles(const std::string& part) {
    std::string bytes;
    if (!readPart(part, bytes)) {
        return;
    }
    pugi::xml_document document;
    parseXml(bytes, part, document);
    const pugi::xml_node root = document.document_element();

    std::map<int, std::string> codes;
    for (pugi::xml_node node = child(root, "numFmts").first_child(); node;
         node = node.next_sibling()) {
        if (named(node, "numFmt")) {
            // Custom codes by id; a later duplicate of an id replaces the earlier code.
            codes[node.attribute("numFmtId").as_int(-1)] = node.attribute("formatCode").value();
        }
    }
    std::vector<Font> fonts;
    for (pugi::xml_node node = child(root, "fonts").first_child(); node;
         node = node.next_sibling()) {
        if (!named(node, "font")) {
            continue;
        }
        Font font;
        const pugi::xml_node bold = child(node, "b");
        const pugi::xml_attribute boldValue = bold.attribute("val");
        // A <b/> without val is bold; with val it must be "1" or "true".
        font.bold = bold && (!boldValue || truthy(boldValue.value()));
        font.size = child(node, "sz").attribute("val").as_double();
        fonts.push_back(font);
    }
    // The first font is the default: a style whose size equals it gets fontSize 0, meaning no size
    // of its own.
    const double defaultSize = fonts.empty() ? 0 : fonts.front().size;

    for (pugi::xml_node node = child(root, "cellXfs").first_child(); node;
         node = node.next_sibling()) {
        if (!named(node, "xf")) {
            continue;
        }
        Style style;
        const int formatId = node.attribute("numFmtId").as_int();
        const auto code = codes.find(formatId);
        // An id with a custom code is judged by that code, otherwise by the built-in id, and a
        // text style is never a date: numFmtId 14 with no code is a date, 164 with "yyyy-mm-dd" is
        // a date, and 49 is text.
        style.format.text = code == codes.end() ? formatId == 49 : code->second == "@";
        style.date = !style.format.text && (code == codes.end() ? isBuiltinDateFormat(formatId)
                                                                : isDateFormatCode(code->second));
        // A fontId outside the fonts leaves bold and fontSize at their CellFormat defaults.
        const unsigned fontId = node.attribute("fontId").as_uint();
        if (fontId < fonts.size()) {
            style.format.bold = fonts[fontId].bold;
            const double size = fonts[fontId].size;
            style.format.fontSize = size > 0 && size != defaultSize ? size : 0;
        }
        const pugi::xml_node alignment = child(node, "alignment");
        const std::string_view horizontal = alignment.attribute("horizontal").value();
        // Only "center" and "centerContinuous" count as centred.
        style.format.centred = horizontal == "center" || horizontal == "centerContinuous";
        style.format.wrap = truthy(alignment.attribute("wrapText").value());
        // Pushed even when nothing was set, so positions stay aligned with the s attribute of
        // cells.
        m_styles.push_back(style);
    }
}

Workbook XlsxReader::read() {
    // This path is used when the package relationships are missing or name no office document.
    std::string workbookPart = "xl/workbook.xml";
    const std::vector<Relationship> package = readRelationships("_rels/.rels", "");
    if (const Relationship* main = findByType(package, "/officeDocument")) {
        workbookPart = main->part;
    }

    // Sheets in workbook order, which becomes their order and index in the Workbook.
    struct SheetEntry {
        std::string name;
        std::string relationship;
    };
    std::vector<SheetEntry> entries;
    std::size_t active = 0;
    {
        std::string bytes;
        if (!readPart(workbookPart, bytes)) {
            refuse("文件不是Excel工作簿：其中没有工作簿内容（" + workbookPart + "）");
        }
        pugi::xml_document document;
        parseXml(bytes, workbookPart, document);
        const pugi::xml_node root = document.document_element();
        if (!named(root, "workbook")) {
            refuse("文件不是Excel工作簿：“" + workbookPart + "”不是工作簿内容");
        }
        // Absent elements give pugixml's null node, so date1904 reads false and activeTab 0.
        m_date1904 = truthy(child(root, "workbookPr").attribute("date1904").value());
        active = child(child(root, "bookViews"), "workbookView").attribute("activeTab").as_uint();
        for (pugi::xml_node node = child(root, "sheets").first_child(); node;
             node = node.next_sibling()) {
            if (!named(node, "sheet")) {
                continue;
            }
            if (entries.size() == kMaxSheets) {
                refuse("工作表超过 " + std::to_string(kMaxSheets) +
                       " 张，不像学校使用的工作簿，没有读取");
            }
            // A <sheet> without a name gets an empty one; its relationship is the value of the
            // last attribute whose name ends in ":id".
            SheetEntry entry{node.attribute("name").value(), {}};
            // r:id, whatever the prefix of the relationships namespace is called
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                if (endsWith(a.name(), ":id")) {
                    entry.relationship = a.value();
                }
            }
            entries.push_back(std::move(entry));
        }
    }
    if (entries.empty()) {
        refuse("工作簿中没有工作表");
    }

    const std::string folder = folderOf(workbookPart);
    // Example: "xl/workbook.xml" has folder "xl/" and relationships in
    // "xl/_rels/workbook.xml.rels".
    const std::string relsPart = folder + "_rels/" + workbookPart.substr(folder.size()) + ".rels";
    const std::vector<Relationship> relationships = readRelationships(relsPart, folder);
    const Relationship* strings = findByType(relationships, "/sharedStrings");
    // Shared strings and styles are read before any sheet, because addCell indexes both; each
    // falls back to its default name next to the workbook part.
    readSharedStrings(strings ? strings->part : folder + "sharedStrings.xml");
    const Relationship* styles = findByType(relationships, "/styles");
    readStyles(styles ? styles->part : folder + "styles.xml");

    // Keys view the ids inside relationships, which outlives the map; emplace keeps the first
    // relationship of a duplicated id.
    std::map<std::string_view, const Relationship*> byId; // the first of an id
    for (const Relationship& r : relationships) {
        byId.emplace(r.id, &r);
    }
    Workbook book;
    for (SheetEntry& entry : entries) {
        const auto it = byId.find(entry.relationship);
        // A sheet whose relationship id is empty or not among the workbook's relationships refuses
        // the whole file.
        if (entry.relationship.empty() || it == byId.end()) {
            refuse("文件已损坏：找不到工作表“" + entry.name + "”的内容");
        }
        const Relationship* found = it->second;
        Sheet& sheet = book.addSheet(std::move(entry.name));
        // Chart and dialog sheets have no cells: they stay empty so that the indices hold.
        if (endsWith(found->type, "/worksheet")) {
            readSheet(found->part, sheet);
        }
    }
    // An activeTab beyond the sheets falls back to the first sheet.
    book.setActiveSheet(active < book.sheets().size() ? active : 0);
    return book;
}

void XlsxReader::readSheet(const std::string& part, Sheet& sheet) {
    std::string bytes;
    // A missing sheet part refuses the file, unlike missing shared strings or styles.
    if (!readPart(part, bytes)) {
        refuse("文件已损坏：缺少工作表“" + sheet.name() + "”的内容（" + part + "）");
    }
    std::string rest; // the part without its rows; parsed in place, so it outlives document
    pugi::xml_document document;
    bool rowsRead = false;
    if (const std::optional<RowsSpan> span = findRows(bytes)) {
        // The rows through PlainRows, the rest of the part (widths, merges) through the DOM.
        rest = bytes.substr(0, span->begin) + bytes.substr(span->end);
        parseXml(rest, part, document);
        const std::size_t cellsBefore = m_cells;
        RowState state;
        PlainRows rows(std::string_view(bytes).substr(span->begin, span->end - span->begin));
        rowsRead = rows.scan(
            [&](std::string_view r, std::string_view height) { beginRow(sheet, state, r, height); },
            [&](CellSource& cell) { addCell(sheet, state, cell); });
        // On a false scan the cells already stored are dropped: the sheet is rebuilt with only its
        // name and the cell count is rolled back, so the DOM pass starts from nothing. A Refusal
        // from beginRow or addCell is not caught here and ends the read.
        if (!rowsRead) {
            sheet = Sheet(sheet.name());
            m_cells = cellsBefore;
        }
    }
    if (!rowsRead) {
        // Loading the whole part into document replaces the tree built from rest.
        parseXml(bytes, part, document);
        RowState state;
        // Every sheetData child of the root is read, with one RowState carried across them.
        for (pugi::xml_node node = document.document_element().first_child(); node;
             node = node.next_sibling()) {
            if (named(node, "sheetData")) {
                readCells(node, sheet, state);
            }
        }
    }
    // Widths and merges after the cells: a width range is cut at the last column used.
    const pugi::xml_node root = document.document_element();
    // One budget is shared by all <cols> elements of the sheet.
    int widthBudget = kMaxColumns;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (named(node, "cols")) {
            readColumns(node, sheet, widthBudget);
        } else if (named(node, "mergeCells")) {
            for (pugi::xml_node merge = node.first_child(); merge; merge = merge.next_sibling()) {
                if (!named(merge, "mergeCell")) {
                    continue;
                }
                const std::string_view ref = merge.attribute("ref").value();
                const auto colon = ref.find(':');
                int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
                // Both corners must parse and differ, and they are put in order, so "C5:A1" merges
                // rows 0–4 and columns 0–2; a single-cell or malformed range is ignored.
                if (colon != std::string_view::npos &&
                    parseReference(ref.substr(0, colon), r1, c1) == RefStatus::ok &&
                    parseReference(ref.substr(colon + 1), r2, c2) == RefStatus::ok &&
                    (r1 != r2 || c1 != c2)) {
                    sheet.merge(std::min(r1, r2), std::min(c1, c2), std::max(r1, r2),
                                std::max(c1, c2));
                }
            }
        }
    }
}

void XlsxReader::readColumns(pugi::xml_node cols, Sheet& sheet, int& budget) {
    // A range past the last used column is cut there, so one "A:XFD" style range does not become
    // 16,384 widths. Valid files have disjoint ranges: once the ranges have covered as many
    // columns as the grid has, the rest (overlapping, as only a damaged file's can) is ignored.
    for (pugi::xml_node node = cols.first_child(); node; node = node.next_sibling()) {
        if (!named(node, "col")) {
            continue;
        }
        const pugi::xml_attribute widthAttribute = node.attribute("width");
        double width = 0;
        int first = 0, last = 0;
        // A <col> is skipped when its width is missing, not a finite number or negative, or its
        // min and max are not plain integers with min from 1 to 16384 and max at least min.
        if (!widthAttribute || !parseNumber(widthAttribute.value(), width) || width < 0 ||
            !parseValue(std::string_view(node.attribute("min").value()), first) ||
            !parseValue(std::string_view(node.attribute("max").value()), last) || first < 1 ||
            first > kMaxColumns || last < first) {
            continue;
        }
        // Example: min 1 and max 16384 on a sheet whose columnCount() is 5 gives last 5 and uses 5
        // of the budget; last never drops below first, so a range starting past the used columns
        // still sets its first column.
        last = std::max(first, std::min({last, kMaxColumns, sheet.columnCount()}));
        budget -= last - first + 1;
        if (budget < 0) {
            return;
        }
        const double characters = widthInCharacters(width);
        for (int column = first; column <= last; ++column) {
            sheet.setColumnWidth(column - 1, characters);
        }
    }
}

// The rows among the children of sheetData, through the DOM.
void XlsxReader::readCells(pugi::xml_node sheetData, Sheet& sheet, RowState& state) {
    // Reused for every cell: addCell moves out of it, and the next <is> assigns it afresh.
    std::string inlineText;
    for (pugi::xml_node row = sheetData.first_child(); row; row = row.next_sibling()) {
        if (!named(row, "row")) {
            continue;
        }
        std::string_view r;
        std::string_view height;
        for (pugi::xml_attribute a = row.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            // Only attributes named exactly "r" and "ht" are read; prefixed ones are ignored, as
            // in PlainRows.
            if (name[0] == 'r' && name[1] == 0) {
                r = a.value();
            } else if (std::strcmp(name, "ht") == 0) {
                height = a.value();
            }
        }
        beginRow(sheet, state, r, height);
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (!named(c, "c")) {
                continue;
            }
            CellSource source;
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                const char* name = a.name();
                // Only single-character names are read, as in PlainRows: r, t and s.
                if (name[0] == 0 || name[1] != 0) {
                    continue;
                }
                switch (name[0]) {
                case 'r':
                    source.ref = a.value();
                    break;
                case 't':
                    source.type = a.value();
                    break;
                case 's':
                    source.style = a.value();
                    break;
                default:
                    break;
                }
            }
            for (pugi::xml_node node = c.first_child(); node; node = node.next_sibling()) {
                if (named(node, "v")) {
                    // child_value gives the first text child of <v>; a later <v> replaces it.
                    source.value = node.child_value();
                    source.hasValue = true;
                } else if (named(node, "is")) {
                    inlineText = richText(node);
                    source.inlineText = &inlineText;
                } else if (named(node, "f")) {
                    source.formula = true;
                }
            }
            addCell(sheet, state, source);
        }
    }
}

// Cuts at 32 bytes, stepping back over UTF-8 continuation bytes (10xxxxxx) so no character is
// split, then adds "…": if byte 32 continues a character that starts at byte 31, the cut is 31
// bytes.
std::string shown(std::string_view text) {
    if (text.size() <= 32) {
        return std::string(text);
    }
    std::size_t cut = 32;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "…";
}

void XlsxReader::beginRow(Sheet& sheet, RowState& state, std::string_view r,
                          std::string_view height) {
    // A present r must be a whole number from 1 to the grid's row count: r="3" gives index 2, and
    // a following row without r gets index 3. An absent r takes the row after the last one begun.
    if (r.data()) {
        long number = 0;
        if (!parseValue(r, number) || number < 1) {
            refuse("文件已损坏：工作表“" + sheet.name() + "”的行号“" + shown(r) + "”无效");
        }
        if (number > kMaxRows) {
            refuse("文件已损坏：工作表“" + sheet.name() + "”的行号 " + shown(r) +
                   " 超出了Excel的最大行数 " + std::to_string(kMaxRows));
        }
        state.row = static_cast<int>(number - 1);
    } else if (++state.row >= kMaxRows) {
        refuse("文件已损坏：工作表“" + sheet.name() + "”的行数超出了Excel的最大行数 " +
               std::to_string(kMaxRows));
    }
    double rowHeight = 0;
    // A height that does not parse as a finite number is ignored, not refused.
    if (height.data() && parseNumber(height, rowHeight)) {
        sheet.setRowHeight(state.row, rowHeight);
    }
    // Cells start in this row, just before column A, so a first cell without r lands in column 0.
    state.cellRow = state.row;
    state.column = -1;
}

void XlsxReader::addCell(Sheet& sheet, RowState& state, CellSource& source) {
    // A cell without a position follows the one before.
    if (source.ref.data()) {
        switch (parseReference(source.ref, state.cellRow, state.column)) {
        case RefStatus::ok:
            break;
        case RefStatus::malformed:
            refuse("文件已损坏：工作表“" + sheet.name() + "”中的单元格位置“" + shown(source.ref) +
                   "”无效");
        case RefStatus::outside:
            refuse("文件已损坏：工作表“" + sheet.name() + "”中的单元格位置“" + shown(source.ref) +
                   "”超出了Excel的范围（最多 1048576 行、16384 列）");
        }
    } else if (++state.column >= kMaxColumns) {
        refuse("文件已损坏：工作表“" + sheet.name() + "”第 " + std::to_string(state.cellRow + 1) +
               " 行的单元格超出了Excel的最大列数 16384");
    }

    // A cell without s uses the first xf as the default; an s that does not parse or points past
    // cellXfs gets the plain style.
    static const Style plain;
    const Style* style = m_styles.empty() ? &plain : &m_styles.front();
    if (source.style.data()) {
        unsigned index = 0;
        style =
            parseValue(source.style, index) && index < m_styles.size() ? &m_styles[index] : &plain;
    }
    Cell cell;
    cell.format = style->format;
    const ValueType kind = valueType(source.type);
    if (kind == ValueType::inlineString) {
        // An inline-string cell with no <is> is left out.
        if (!source.inlineText) {
            return;
        }
        cell.text = std::move(*source.inlineText);
    } else if (!source.hasValue) {
        // A formula without its cached value reads as empty; a cell with neither is only
        // formatting and is left out.
        if (!source.formula || kind == ValueType::shared) {
            return;
        }
    } else {
        const std::string_view v = source.value;
        switch (kind) {
        case ValueType::shared: {
            std::size_t index = 0;
            // Any shared index that does not parse or is past the table refuses the file, and
            // cellName gives the position for the message.
            if (!parseValue(v, index) || index >= m_strings.size()) {
                refuse("文件已损坏：工作表“" + sheet.name() + "”的单元格 " +
                       cellName(state.cellRow, state.column) + " 引用了不存在的共享字符串");
            }
            cell.text = m_strings[index];
            break;
        }
        case ValueType::string:
            cell.text = v;
            decodeEscapes(cell.text);
            break;
        case ValueType::error:
            cell.text = v;
            break;
        case ValueType::boolean: {
            const std::string_view b = trimmed(v);
            cell.kind = CellKind::Boolean;
            // Any other text, including "0" and "false", becomes FALSE.
            cell.text = b == "1" || b == "true" || b == "TRUE" ? "TRUE" : "FALSE";
            break;
        }
        case ValueType::isoDate:
            // "2023-03-15T00:00:00": the date part
            cell.text = v.substr(0, v.find('T'));
            break;
        case ValueType::number:
        case ValueType::inlineString: {
            double number = 0;
            // A number that does not parse is kept as text, not refused.
            if (!parseNumber(v, number)) {
                cell.text = v;
                break;
            }
            // A 1904-based serial is moved onto the 1900 base: 0 becomes 1462.
            const double serial = m_date1904 ? number + 1462 : number;
            // Only a date style turns a number into text, and only from serial 1 up to the whole
            // last day after kLastDateSerial; anything else is stored as a number.
            if (style->date && serial >= 1 && serial < kLastDateSerial + 1) {
                cell.text = dateText(serial);
            } else {
                cell.kind = CellKind::Number;
                cell.number = number;
            }
            break;
        }
        }
    }
    // Only stored cells count; the cells left out returned earlier.
    if (++m_cells > kMaxCells) {
        refuse("单元格超过 " + std::to_string(kMaxCells) + " 个，不像学校使用的工作簿，没有读取");
    }
    sheet.setCell(state.cellRow, state.column, std::move(cell));
}

std::string notZipMessage(std::string_view bytes, const std::string& name) {
    // Picks the message for bytes without a zip signature: an empty file, a compound file that
    // contains an EncryptionInfo stream name, any other compound file, or anything else. The
    // compound-file test compares the first eight bytes with kCompoundFile, and the stream name is
    // searched for in the whole file.
    static constexpr unsigned char kCompoundFile[] = {0xD0, 0xCF, 0x11, 0xE0,
                                                      0xA1, 0xB1, 0x1A, 0xE1};
    if (bytes.empty()) {
        return name + "：文件是空的，不是Excel工作簿";
    }
    if (bytes.size() >= sizeof kCompoundFile &&
        std::memcmp(bytes.data(), kCompoundFile, sizeof kCompoundFile) == 0) {
        // An encrypted .xlsx is a compound file with an "EncryptionInfo" stream (UTF-16 name).
        static constexpr char kEncryptionInfo[] = "E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0";
        if (bytes.find(std::string_view(kEncryptionInfo, sizeof kEncryptionInfo - 1)) !=
            std::string_view::npos) {
            return name + "：文件已加密（设有打开密码），不是可以直接读取的Excel工作簿；"
                          "请在Excel中取消密码后另存，再试一次";
        }
        return name + "：文件不是 .xlsx 格式的Excel工作簿（可能是 .xls 文件或其他文档）";
    }
    return name + "：文件不是Excel工作簿（.xlsx）";
}

} // namespace

ReadResult readXlsx(const std::string& path) {
    std::error_code ec;
    // A size known to exceed the cap refuses before reading; if file_size fails, readWholeFile
    // reports the error instead.
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > kMaxFileBytes) {
        return {std::nullopt, path + "：文件过大（超过 " + std::to_string(kMaxFileBytes >> 30) +
                                  " GB），不像学校使用的工作簿，没有读取"};
    }
    std::string error;
    const std::optional<std::string> bytes = common::readWholeFile(path, error);
    if (!bytes) {
        return {std::nullopt, error};
    }
    return readXlsxBytes(*bytes, path);
}

ReadResult readXlsxBytes(std::string_view bytes, const std::string& name) {
    // Only the first two bytes are checked against the zip signature, and anything under four
    // bytes is refused. The size cap is repeated for callers that pass bytes directly.
    if (bytes.size() < 4 || bytes[0] != 'P' || bytes[1] != 'K') {
        return {std::nullopt, notZipMessage(bytes, name)};
    }
    if (bytes.size() > kMaxFileBytes) {
        return {std::nullopt, name + "：文件过大（超过 " + std::to_string(kMaxFileBytes >> 30) +
                                  " GB），不像学校使用的工作簿，没有读取"};
    }
    zip_error_t error;
    zip_error_init(&error);
    // The 0 flag tells libzip not to free the buffer, which stays the caller's; bytes must outlive
    // zip, as they do within this call.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!zip) {
        const int code = zip_error_code_zip(&error);
        zip_error_fini(&error);
        // This code frees source only when opening fails; once the archive is open, it owns the
        // source.
        if (source) {
            zip_source_free(source);
        }
        if (code == ZIP_ER_MEMORY) {
            return {std::nullopt, name + "：内存不足，无法读取这个工作簿"};
        }
        return {std::nullopt, name + "：文件已损坏或不完整，无法作为Excel工作簿（.xlsx）读取"};
    }
    zip_error_fini(&error);
    // zip_discard closes without writing anything back, on every way out, exceptions included.
    const std::unique_ptr<zip_t, decltype(&zip_discard)> owner(zip, &zip_discard);
    // Only Refusal and std::bad_alloc become messages; any other exception passes to the caller.
    try {
        return {XlsxReader(zip, name).read(), {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.message};
    } catch (const std::bad_alloc&) {
        return {std::nullopt, name + "：内存不足，无法读取这个工作簿"};
    }
}

} // namespace spreadsheet
