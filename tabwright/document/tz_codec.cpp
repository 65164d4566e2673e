/*
 * Converts between the bytes of a .tz file and TzContent. Reading splits the file into lines and
 * percent-decodes each one. It then finds the condition and timetable blocks by their marker lines
 * and converts each block's lines from GB18030 to UTF-8. Writing does the reverse: it frames the
 * blocks with markers, converts them to GB18030, and encodes every line followed by CR LF.
 * Failures come back as message text in the result, and a failed read leaves content empty.
 */
#include "tabwright/document/tz_codec.h"

#include "common/codepage.h"
#include "tabwright/document/markers.h"

#include <algorithm>

namespace tabwright::document {

namespace {

// The value of one hex digit in either case, or -1 for any other character, which decodeLine
// treats as a malformed escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Only ASCII letters and digits pass through unescaped, so a literal '+' or '%' is always escaped
// and the decoder never confuses it with an encoded space or an escape.
bool isPlain(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Splits on LF and drops one trailing CR per line, so CRLF and LF files give the same lines. A
// final line break adds no empty line: "a\r\nb\n" gives {"a", "b"}, and empty input gives no
// lines. The views point into the caller's bytes, which must outlive them.
std::vector<std::string_view> splitFileLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = next;
    }
    return lines;
}

// The number is a 1-based file line.
std::string lineRefusal(std::size_t lineNumber) {
    return "课表文件第 " + std::to_string(lineNumber) +
           " 行含有无法识别的文字编码，文件可能已损坏，没有打开。";
}

} // namespace

std::string encodeLine(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The buffer is sized for the worst case of three characters per byte and trimmed at the end;
    // the bytes "a b," become "a+b%2C", 6 of the 12 reserved.
    std::string encoded(bytes.size() * 3, '\0');
    char* out = encoded.data();
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (isPlain(c)) {
            *out++ = ch;
        } else if (c == ' ') {
            *out++ = '+';
        } else {
            *out++ = '%';
            *out++ = kHex[c >> 4];
            *out++ = kHex[c & 0x0F];
        }
    }
    encoded.resize(static_cast<std::size_t>(out - encoded.data()));
    return encoded;
}

std::optional<std::string> decodeLine(std::string_view stored) {
    // Decoding never lengthens the text, so the stored size is enough; the string is trimmed to
    // what was written.
    std::string decoded(stored.size(), '\0');
    char* out = decoded.data();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char c = stored[i];
        if (c == '+') {
            *out++ = ' ';
        } else if (c == '%') {
            // An escape needs positions i+1 and i+2 inside the text; "%4" at the end of a line
            // fails here rather than reading past it.
            if (i + 2 >= stored.size()) {
                return std::nullopt;
            }
            const int high = hexValue(stored[i + 1]);
            const int low = hexValue(stored[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            *out++ = static_cast<char>(high * 16 + low);
            // Together with the loop's ++i this moves past all three characters of the escape.
            i += 2;
        } else {
            *out++ = c;
        }
    }
    decoded.resize(static_cast<std::size_t>(out - decoded.data()));
    return decoded;
}

// Every line is decoded first, with progress reported per line, so that every marker search
// compares decoded text.
TzReadResult parseTz(std::string_view fileBytes, const LineProgress& progress) {
    const std::vector<std::string_view> stored = splitFileLines(fileBytes);
    std::vector<std::string> raw; // decoded bytes, or the stored text when undecodable
    raw.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        std::optional<std::string> decoded = decodeLine(stored[i]);
        // An undecodable line is kept as stored, so marker searches still see it and a block
        // containing it still goes to the GB18030 conversion.
        raw.push_back(decoded ? std::move(*decoded) : std::string(stored[i]));
        if (progress) {
            progress(i + 1, stored.size());
        }
    }

    // Returns the index of the first raw line equal to the marker at or after from, or raw.size()
    // when there is none; this is why callers compare the result with raw.size().
    auto find = [&raw](std::string_view marker, std::size_t from) {
        return static_cast<std::size_t>(
            std::find(raw.begin() + static_cast<long>(from), raw.end(), marker) - raw.begin());
    };
    TzReadResult result;
    TzContent content;
    // Converts raw lines first+1 .. last-1 to UTF-8, refusing bytes that are not GB18030.
    auto takeBlock = [&](std::size_t first, std::size_t last,
                         std::vector<std::string>& into) -> bool {
        const std::vector<std::string_view> bytes(raw.begin() + static_cast<long>(first) + 1,
                                                  raw.begin() + static_cast<long>(last));
        common::LinesConversion text = common::gb18030ToUtf8Lines(bytes);
        if (!text.ok) {
            result.error = lineRefusal(first + 2 + text.badLine);
            return false;
        }
        into = std::move(text.lines);
        return true;
    };

    // Every school file starts with its conditions; a file without them (a text, a PDF, a
    // workbook) is no school file, and opening it as an empty school would let a save destroy it.
    const std::size_t conditionFirst = find(conditionBegin, 0);
    if (conditionFirst >= raw.size()) {
        result.error = kNotASchoolFile;
        return result;
    }
    // The search for the end marker starts after the begin marker, so the pair always encloses a
    // range, possibly an empty one.
    const std::size_t conditionLast = find(conditionEnd, conditionFirst + 1);
    if (conditionLast >= raw.size()) {
        result.error = "课表文件不完整：找不到排课条件的结束标记，文件可能已损坏，没有打开。";
        return result;
    }
    if (!takeBlock(conditionFirst, conditionLast, content.conditionLines)) {
        return result;
    }
    // The timetable block is optional and is searched from the start of the file. Without its
    // begin marker, timetableLines stays nullopt, which formatTz reads as "write no timetable
    // block".
    const std::size_t timetableFirst = find(timetableBegin, 0);
    if (timetableFirst < raw.size()) {
        const std::size_t timetableLast = find(timetableEnd, timetableFirst + 1);
        if (timetableLast >= raw.size()) {
            result.error = "课表文件不完整：找不到课表数据的结束标记，文件可能已损坏，没有打开。";
            return result;
        }
        // The optional must hold a vector before takeBlock can move the converted lines into it.
        content.timetableLines.emplace();
        if (!takeBlock(timetableFirst, timetableLast, *content.timetableLines)) {
            return result;
        }
    }
    result.content = std::move(content);
    return result;
}

TzWriteResult formatTz(const TzContent& content) {
    // These views point into content's strings and the marker constants, so content must outlive
    // the conversion below.
    std::vector<std::string_view> lines;
    lines.reserve(content.conditionLines.size() +
                  (content.timetableLines ? content.timetableLines->size() : 0) + 4);
    lines.push_back(conditionBegin);
    lines.insert(lines.end(), content.conditionLines.begin(), content.conditionLines.end());
    lines.push_back(conditionEnd);
    if (content.timetableLines) {
        lines.push_back(timetableBegin);
        lines.insert(lines.end(), content.timetableLines->begin(), content.timetableLines->end());
        lines.push_back(timetableEnd);
    }
    TzWriteResult result;
    const common::LinesConversion bytes = common::utf8ToGb18030Lines(lines);
    if (!bytes.ok) {
        // badLine indexes the combined list, markers included, so it names the offending text
        // directly; the message quotes at most its first 40 bytes.
        const std::string_view bad = lines[bytes.badLine];
        result.error = "课表中有一行文字无法转换为文件编码，没有保存：" +
                       std::string(bad.substr(0, std::min<std::size_t>(bad.size(), 40)));
        return result;
    }
    std::size_t size = 0;
    for (const std::string& line : bytes.lines) {
        // Reserves encodeLine's worst case of three characters per byte, plus CR LF for each line.
        size += line.size() * 3 + 2;
    }
    result.bytes.reserve(size);
    for (const std::string& line : bytes.lines) {
        result.bytes += encodeLine(line);
        result.bytes += "\r\n";
    }
    return result;
}

} // namespace tabwright::document
