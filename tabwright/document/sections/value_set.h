#pragma once

// The fixed menu values of a document field, in menu order, and the value new rows get.

#include <string>
#include <string_view>
#include <vector>

namespace tabwright::document {

struct ValueSet {
    std::vector<std::string> values;
    std::size_t defaultIndex = 0;

    const std::string& defaultValue() const { return values[defaultIndex]; }
    bool contains(std::string_view text) const;
    // Index of the text, or the default's index when the text is not in the set.
    std::size_t indexOf(std::string_view text) const;
};

// first..last, each followed by the unit ("1节".."13节").
std::vector<std::string> numberedValues(int first, int last, std::string_view unit);

} // namespace tabwright::document
