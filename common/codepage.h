#pragma once

// Legacy code pages exist only at file boundaries and in rules that count bytes. Inside the
// program every text is UTF-8. Files are written in GB18030, which equals CP936 for every CP936
// character and can also carry whatever else the user typed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace common {

struct Conversion {
    std::string text;
    bool ok = false;
    // On failure: the offset in the input of the first byte that could not be converted.
    std::size_t badOffset = 0;
};

// GB18030 (and so CP936/GBK) bytes to UTF-8. Bad or truncated byte sequences are reported, never
// guessed at.
Conversion gb18030ToUtf8(std::string_view bytes);

// UTF-8 to GB18030. Fails only on malformed UTF-8.
Conversion utf8ToGb18030(std::string_view utf8);

struct LinesConversion {
    std::vector<std::string> lines;
    bool ok = false;
    std::size_t badLine = 0; // on failure: the first line that does not convert
};

// Many lines in one go (a file's worth), with the same results as converting them one by one.
LinesConversion gb18030ToUtf8Lines(const std::vector<std::string_view>& lines);
LinesConversion utf8ToGb18030Lines(const std::vector<std::string_view>& lines);

// The length in bytes the text takes in the file's code page: one byte for ASCII, two for a CP936
// character, four for characters beyond CP936. Malformed UTF-8 counts one byte per byte.
std::size_t cp936Length(std::string_view utf8);

bool isValidUtf8(std::string_view text);
// Appends one code point (up to U+10FFFF) in UTF-8.
void appendUtf8(std::string& out, std::uint32_t code);
bool isAscii(std::string_view text);

} // namespace common
