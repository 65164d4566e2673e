/*
 * Converts between the lines of a position section and a flat list of items. parsePositionItems
 * splits each line at "|" and each item at its last ":". formatPositionItems sorts the items by
 * position and packs them back into lines, measuring length in the file's code page.
 */
#include "tabwright/document/sections/position_items.h"

#include "common/codepage.h"
#include "common/position.h"
#include "tabwright/document/sections/field_record.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace tabwright::document {

namespace {

constexpr std::size_t kLineBytes = 200;

// Sorts by (day, period); a position that does not parse gets the largest key and goes after all
// others.
std::pair<int, int> sortKey(const PositionItem& item) {
    const auto position = common::parsePosition(item.position);
    return position ? std::pair{position->day, position->period} : std::pair{INT_MAX, INT_MAX};
}

} // namespace

std::vector<PositionItem> parsePositionItems(const std::vector<std::string>& lines) {
    std::vector<PositionItem> items;
    for (const std::string& line : lines) {
        for (std::string& item : listItems(line, '|')) {
            if (item.empty()) {
                continue;
            }
            // Splitting at the last colon lets a value itself contain ":".
            const std::size_t colon = item.rfind(':');
            if (colon == std::string::npos) {
                items.push_back({std::move(item), {}});
            } else {
                items.push_back({item.substr(0, colon), item.substr(colon + 1)});
            }
        }
    }
    return items;
}

std::vector<std::string> formatPositionItems(std::vector<PositionItem> items) {
    // A stable sort keeps items at the same position, such as an odd/even pair, in their original
    // order.
    std::stable_sort(items.begin(), items.end(), [](const PositionItem& a, const PositionItem& b) {
        return sortKey(a) < sortKey(b);
    });
    std::vector<std::string> lines;
    std::string line;
    std::size_t bytes = 0;
    for (const PositionItem& item : items) {
        const std::string text = item.value + ":" + item.position + "|";
        line += text;
        bytes += common::cp936Length(text);
        // The limit is checked after the item is appended, so a line can pass 200 bytes by up to
        // one item: at 195 bytes, an item of 12 bytes closes the line at 207.
        if (bytes > kLineBytes) {
            lines.push_back(std::move(line));
            line.clear();
            bytes = 0;
        }
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace tabwright::document
