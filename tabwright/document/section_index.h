#pragma once

// A read-only index of a document's marker lines, for readers that look up many sections in one
// pass (initialisation looks up a limit section per teacher, course and venue). It gives the same
// answers as the document's own linear lookups and must not outlive an unchanged document.

#include "tabwright/document/condition_document.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace tabwright::document {

class SectionIndex {
public:
    explicit SectionIndex(const ConditionDocument& document);

    bool hasSection(const Marker& marker) const;
    std::optional<LineRange> sectionRange(const Marker& marker) const;
    std::vector<std::string> sectionLines(const Marker& marker) const;

private:
    const ConditionDocument& m_document;
    // Every line that ends like a marker, with the indexes where it stands, in order.
    std::unordered_map<std::string_view, std::vector<int>> m_markers;
};

} // namespace tabwright::document
