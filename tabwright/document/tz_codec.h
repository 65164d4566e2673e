#pragma once

// The .tz file: every logical line URL-style encoded on one CRLF line. Logical lines are
// GB18030 bytes on disk and UTF-8 in the program.
//
// Content: "condition_begin", the condition document, "condition_end", then, when a timetable
// exists, "sheetinformation_begin", a "sheet@" + class section per class, "sheetinformation_end".

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::document {

// Byte by byte: ASCII letters and digits are copied, a space becomes "+", every other byte
// "%" and two upper-case hex digits. Lines of any length are encoded whole.
std::string encodeLine(std::string_view bytes);

// "+" gives a space, "%" with two hex digits (either case) that byte, anything else is copied.
// Nothing when a "%" is not followed by two hex digits: such a line is kept exactly as stored.
std::optional<std::string> decodeLine(std::string_view stored);

struct TzContent {
    std::vector<std::string> conditionLines;
    // The lines between the timetable block's markers; nothing when the file has no timetable.
    std::optional<std::vector<std::string>> timetableLines;
};

struct TzReadResult {
    std::optional<TzContent> content;
    std::string error; // why the file was refused
};

// Reports decoding progress as lines done of the total.
using LineProgress = std::function<void(std::size_t done, std::size_t total)>;

inline constexpr const char* kNotASchoolFile =
    "不是课表文件（找不到排课条件），没有打开，文件也没有改动。";

// Reads the bytes of a .tz file. Lines may end in CRLF or LF, the last one may lack its break.
// Lines outside the two blocks are ignored. A file without the condition block is no school file
// and is refused (kNotASchoolFile); so is a block whose end marker is missing, or a line in a
// block whose bytes are not GB18030, with a message naming the line.
TzReadResult parseTz(std::string_view fileBytes, const LineProgress& progress = {});

struct TzWriteResult {
    std::string bytes;
    std::string error; // empty on success
};

// The file bytes of the content: every line encoded, each followed by CR LF.
TzWriteResult formatTz(const TzContent& content);

} // namespace tabwright::document
