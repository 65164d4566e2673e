/*
 * Builds, in one scan, a map from each marker-shaped line to the ascending positions where it
 * occurs, and answers section lookups from that map instead of scanning the lines again. The keys
 * view the document's own line strings, so any edit to the lines leaves the index unusable.
 */
#include "tabwright/document/section_index.h"

#include <algorithm>

namespace tabwright::document {

namespace {

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool looksLikeMarker(std::string_view line) {
    // Matches by suffix only, so a content line ending in one of these texts is indexed too;
    // lookups still find entries only by the exact marker text.
    return endsWith(line, "_begin") || endsWith(line, "_end") || endsWith(line, "@begin") ||
           endsWith(line, "@end");
}

} // namespace

SectionIndex::SectionIndex(const ConditionDocument& document) : m_document(document) {
    const auto& lines = document.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (looksLikeMarker(lines[i])) {
            m_markers[lines[i]].push_back(static_cast<int>(i));
        }
    }
}

bool SectionIndex::hasSection(const Marker& marker) const {
    return m_markers.find(marker.begin) != m_markers.end();
}

std::optional<LineRange> SectionIndex::sectionRange(const Marker& marker) const {
    const auto begin = m_markers.find(marker.begin);
    const auto end = m_markers.find(marker.end);
    if (begin == m_markers.end() || end == m_markers.end()) {
        return std::nullopt;
    }
    // A section runs from the first begin marker to the first end marker after it: begins at 3 and
    // 9 with ends at 1 and 7 give the range 3..7.
    const int first = begin->second.front();
    const auto last = std::upper_bound(end->second.begin(), end->second.end(), first);
    if (last == end->second.end()) {
        return std::nullopt;
    }
    return LineRange{first, *last};
}

std::vector<std::string> SectionIndex::sectionLines(const Marker& marker) const {
    const auto range = sectionRange(marker);
    if (!range) {
        return {};
    }
    const auto& lines = m_document.lines();
    // Only the lines strictly between the markers; an empty vector when the section is missing or
    // never closed.
    return {lines.begin() + range->first + 1, lines.begin() + range->last};
}

} // namespace tabwright::document
