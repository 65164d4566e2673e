#pragma once

// Names of classes, courses, teachers, venues and groups are written into document lines, so a
// name must not hold a separator or a line break, nor be a whole marker line: either would
// silently corrupt the document. Entry points refuse such names with the text returned here.

#include <optional>
#include <string>
#include <string_view>

namespace tabwright::document {

// The message that refuses the name, or nothing when it is fine. Empty names are the caller's
// matter.
std::optional<std::string> nameRefusal(std::string_view name);

bool isMarkerLine(std::string_view line);

} // namespace tabwright::document
