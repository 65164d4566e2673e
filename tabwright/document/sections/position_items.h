#pragma once

// The lines of the position sections: limits ("classlimit@", "courselimit@", "teacherlimit@",
// "groundlimit@", "jiaoyanzhulimit@") and fixed lessons ("classyupai@", "guanlianyupai"). Each line
// is a run of items value ":" position "|", e.g. 不排:1.3|不排:1.4|. Items, not lines, are the
// unit: a line break falls wherever the previous line passed 200 bytes.

#include <string>
#include <vector>

namespace tabwright::document {

struct PositionItem {
    // "不排", "尽量不排", "最佳位置", a course name or a linked group name.
    std::string value;
    // A position text, day "." period.
    std::string position;

    friend bool operator==(const PositionItem&, const PositionItem&) = default;
};

// Every item of the lines in order. An item is split at its last ":"; an item without one is kept
// with an empty position so that nothing is dropped on the way back.
std::vector<PositionItem> parsePositionItems(const std::vector<std::string>& lines);

// The section's lines: items day by day, period by period (an odd/even pair keeps its order;
// positions that do not parse go last), a new line started after the item that takes the current
// line beyond 200 bytes in the file's code page.
std::vector<std::string> formatPositionItems(std::vector<PositionItem> items);

} // namespace tabwright::document
