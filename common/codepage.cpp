/*
 * Converts text between GB18030 file bytes and the program's UTF-8 through per-thread iconv
 * converters, and checks and measures UTF-8 with its own sequence walker. Converter::convert runs
 * iconv into a growing buffer and reports the offset of the first byte it cannot convert.
 * gb18030ToUtf8 first rewrites any CP936 euro byte, and utf8ToGb18030 uses sequenceLength to find
 * where malformed input begins. convertLines batches a file's lines into one conversion and falls
 * back to one-by-one conversion to name the failing line. Each conversion resets the shared
 * thread-local converter's shift state first, so calls need no particular order.
 */
#include "common/codepage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace common {

namespace {

// One converter per direction and thread; iconv handles keep state and are not shareable.
class Converter {
public:
    // Throws when iconv cannot convert between the two names; since the converters are
    // function-local thread_locals, the exception comes out of the first conversion on each
    // thread.
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {
        if (m_handle == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(m_handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    Conversion convert(std::string_view input) {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr); // reset shift state
        Conversion result;
        // Starts at twice the input plus 16 bytes, e.g. 36 for a 10-byte input; E2BIG below
        // doubles it, so this first guess only saves reallocations.
        result.text.resize(input.size() * 2 + 16);
        // iconv takes a non-const input pointer but only advances it; inLeft counts the bytes not
        // yet consumed.
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        std::size_t produced = 0;
        while (inLeft > 0) {
            // The output pointer is recomputed from produced on each pass because resizing may
            // move the string's buffer.
            char* out = result.text.data() + produced;
            std::size_t outLeft = result.text.size() - produced;
            const std::size_t rc = iconv(m_handle, &in, &inLeft, &out, &outLeft);
            // Counted before the error check so that output written before an E2BIG stop is kept
            // across the resize.
            produced = result.text.size() - outLeft;
            // Any result other than -1 means iconv consumed the whole input.
            if (rc != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                result.text.resize(result.text.size() * 2);
                continue;
            }
            // EILSEQ (bad sequence) or EINVAL (sequence cut off at the end).
            result.text.clear();
            // iconv leaves in at the start of the bad sequence, so this is the index of its first
            // byte: with 3 of 10 bytes left, the offset is 7.
            result.badOffset = input.size() - inLeft;
            return result;
        }
        result.text.resize(produced);
        result.ok = true;
        return result;
    }

private:
    iconv_t m_handle;
};

// Each thread builds this converter on first use and reuses it afterwards; the first name is the
// target encoding.
Converter& toUtf8() {
    thread_local Converter converter("UTF-8", "GB18030");
    return converter;
}

Converter& fromUtf8() {
    thread_local Converter converter("GB18030", "UTF-8");
    return converter;
}

// Length of the UTF-8 sequence starting at text[i], or 0 when it is malformed.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
    // The lead byte fixes the length and supplies the payload bits; a continuation byte (10xxxxxx)
    // or a byte from 0xF8 up as a lead is malformed.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned int codePoint = 0;
    if (lead < 0x80) {
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed.
    if (i + length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (c & 0x3F);
    }
    // Rejects encodings longer than needed (C0 80 decodes to 0 in two bytes), UTF-16 surrogate
    // values and anything past U+10FFFF, such as F4 90 80 80, which decodes to 0x110000.
    const bool overlong = (length == 2 && codePoint < 0x80) || (length == 3 && codePoint < 0x800) ||
                          (length == 4 && codePoint < 0x10000);
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (overlong || surrogate || codePoint > 0x10FFFF) {
        return 0;
    }
    return length;
}

} // namespace

// CP936 files may hold the single byte 0x80 for the euro sign, which GB18030 writes as A2 E3.
// Lead bytes are found by walking the sequences, so a trail byte is never mistaken for it.
static std::string withCp936Euro(std::string_view bytes) {
    // Anything other than a lone 0x80 is copied unchanged; a lead from 0x81 followed by an ASCII
    // digit starts a four-byte sequence, any other following byte a two-byte one.
    std::string fixed;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x80) {
            fixed += "\xA2\xE3";
            ++i;
            continue;
        }
        std::size_t length = 1;
        if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + 1]);
            length = next >= 0x30 && next <= 0x39 ? 4 : 2;
        }
        // A sequence cut off at the end is copied as it is, so iconv reports it later.
        length = std::min(length, bytes.size() - i);
        fixed.append(bytes.substr(i, length));
        i += length;
    }
    return fixed;
}

Conversion gb18030ToUtf8(std::string_view bytes) {
    // ASCII bytes are identical in both encodings, so they are copied without touching iconv.
    if (isAscii(bytes)) {
        return {std::string(bytes), true, 0};
    }
    // Only inputs holding a 0x80 byte pay for the rewrite.
    if (bytes.find('\x80') == std::string_view::npos) {
        return toUtf8().convert(bytes);
    }
    // The rewrite makes the text one byte longer per euro, so a failure offset from this
    // conversion would not match the caller's bytes.
    Conversion result = toUtf8().convert(withCp936Euro(bytes));
    if (!result.ok) {
        // Report the offset in the bytes as given.
        result = toUtf8().convert(bytes);
    }
    return result;
}

bool isAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

Conversion utf8ToGb18030(std::string_view utf8) {
    if (isAscii(utf8)) {
        return {std::string(utf8), true, 0};
    }
    // iconv refuses malformed UTF-8 itself; the walk below only finds where.
    Conversion converted = fromUtf8().convert(utf8);
    // The walk stops at the first malformed sequence; if it finds none, the offset is the input's
    // size.
    if (!converted.ok) {
        Conversion failed;
        std::size_t i = 0;
        while (i < utf8.size()) {
            const std::size_t length = sequenceLength(utf8, i);
            if (length == 0) {
                break;
            }
            i += length;
        }
        failed.badOffset = i;
        return failed;
    }
    return converted;
}

namespace {

// Joins the lines with line feeds, which neither code page uses inside a character, converts once
// and splits again. Lines holding a line feed themselves, or a failure, go line by line.
LinesConversion convertLines(const std::vector<std::string_view>& lines,
                             Conversion (*convert)(std::string_view)) {
    LinesConversion result;
    // Converts each line alone; the first failure sets badLine to its index and clears the lines
    // converted so far.
    auto oneByOne = [&] {
        result.lines.clear();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            Conversion c = convert(lines[i]);
            if (!c.ok) {
                result.badLine = i;
                result.lines.clear();
                return result;
            }
            result.lines.push_back(std::move(c.text));
        }
        result.ok = true;
        return result;
    };
    std::size_t total = 0;
    for (std::string_view line : lines) {
        if (line.find('\n') != std::string_view::npos) {
            return oneByOne();
        }
        // Each line adds one byte for its line feed, so the reserve fits the joined text exactly.
        total += line.size() + 1;
    }
    std::string joined;
    joined.reserve(total);
    for (std::string_view line : lines) {
        joined.append(line);
        joined += '\n';
    }
    // Example: lines "a" and "b" become "a\nb\n"; the split below takes the text before each line
    // feed.
    const Conversion converted = convert(joined);
    if (!converted.ok) {
        return oneByOne();
    }
    result.lines.reserve(lines.size());
    std::size_t start = 0;
    // Every line was joined with exactly one line feed and no character's conversion produces one,
    // so the converted text holds one line feed per line.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t end = converted.text.find('\n', start);
        result.lines.emplace_back(converted.text, start, end - start);
        start = end + 1;
    }
    result.ok = true;
    return result;
}

} // namespace

LinesConversion gb18030ToUtf8Lines(const std::vector<std::string_view>& lines) {
    return convertLines(lines, gb18030ToUtf8);
}

LinesConversion utf8ToGb18030Lines(const std::vector<std::string_view>& lines) {
    return convertLines(lines, utf8ToGb18030);
}

// Each ASCII or malformed byte counts one; a valid multi-byte character counts its GB18030 size,
// or its UTF-8 size when conversion fails; empty text gives 0.
std::size_t cp936Length(std::string_view utf8) {
    std::size_t total = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t length = sequenceLength(utf8, i);
        if (length == 0) {
            ++total;
            ++i;
        } else if (length == 1) {
            ++total;
            ++i;
        } else {
            // Only non-ASCII characters need the converter; GB18030 gives 2 or 4 bytes.
            const Conversion c = fromUtf8().convert(utf8.substr(i, length));
            total += c.ok ? c.text.size() : length;
            i += length;
        }
    }
    return total;
}

// Empty text is valid; the walk stops at the first sequence that sequenceLength rejects.
bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = sequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// The branch depends on the value alone: 0xE9 is below 0x800, so it becomes 0xC0 | 3 = C3 and then
// 0x80 | 0x29 = A9.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace common
