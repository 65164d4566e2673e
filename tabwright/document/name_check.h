#pragma once

// Names of classes, courses, teachers, venues and groups are written into document lines, so a
// name must not hold a separator or a line break, nor be a whole marker line: either would
// silently corrupt the document. Entry points refuse such names with the text returned here.

#include <optional>
#include <string>
#include <string_view>

namespace tabwright::document {

// The message that refuses the name, or nothing when it is fine. field names what was typed
// ("课程名称", "教研组名称"); the message begins with it. Empty names are the caller's matter.
std::optional<std::string> nameRefusal(std::string_view name, std::string_view field = "名称");

// The same for the characters alone: a separator, a space or a line break in the name. Whole
// names (a marker line) are left to the caller, which may refuse them with its own text.
std::optional<std::string> characterRefusal(std::string_view name, std::string_view field = "名称");

bool isMarkerLine(std::string_view line);

// A class named in a message: the name followed by "班", unless it already ends in "班"
// ("初一4班" stays as it is, "初一(4)" becomes "初一(4)班").
std::string classPhrase(std::string_view className);

} // namespace tabwright::document
