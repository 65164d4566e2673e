/*
 * Looks texts up in a menu by exact comparison, with indexOf falling back to the default index,
 * and builds runs of numbered menu texts.
 */
#include "tabwright/document/sections/value_set.h"

#include <algorithm>

namespace tabwright::document {

bool ValueSet::contains(std::string_view text) const {
    return std::find(values.begin(), values.end(), text) != values.end();
}

std::size_t ValueSet::indexOf(std::string_view text) const {
    const auto it = std::find(values.begin(), values.end(), text);
    return it == values.end() ? defaultIndex : static_cast<std::size_t>(it - values.begin());
}

// Empty when first exceeds last; numberedValues(2, 3, "节") gives "2节", "3节".
std::vector<std::string> numberedValues(int first, int last, std::string_view unit) {
    std::vector<std::string> values;
    for (int n = first; n <= last; ++n) {
        values.push_back(std::to_string(n) + std::string(unit));
    }
    return values;
}

} // namespace tabwright::document
