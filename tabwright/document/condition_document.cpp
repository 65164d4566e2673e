#include "tabwright/document/condition_document.h"

#include <algorithm>

namespace tabwright::document {

void ConditionDocument::appendLines(const std::vector<std::string>& lines) {
    ++m_revision;
    m_lines.insert(m_lines.end(), lines.begin(), lines.end());
}

int ConditionDocument::findLine(std::string_view marker) const {
    const auto it = std::find(m_lines.begin(), m_lines.end(), marker);
    return it == m_lines.end() ? -1 : static_cast<int>(it - m_lines.begin());
}

std::optional<LineRange> ConditionDocument::sectionRange(const Marker& marker) const {
    const int first = findLine(marker.begin);
    if (first < 0) {
        return std::nullopt;
    }
    const auto end = std::find(m_lines.begin() + first + 1, m_lines.end(), marker.end);
    if (end == m_lines.end()) {
        return std::nullopt;
    }
    return LineRange{first, static_cast<int>(end - m_lines.begin())};
}

std::vector<std::string> ConditionDocument::sectionLines(const Marker& marker) const {
    const auto range = sectionRange(marker);
    if (!range) {
        return {};
    }
    return {m_lines.begin() + range->first + 1, m_lines.begin() + range->last};
}

std::optional<std::string> ConditionDocument::singleLine(const Marker& marker) const {
    const auto range = sectionRange(marker);
    if (!range || range->last != range->first + 2) {
        return std::nullopt;
    }
    return m_lines[static_cast<std::size_t>(range->first + 1)];
}

void ConditionDocument::deleteRange(int first, int last) {
    if (first < 0 || last < first || last >= lineCount()) {
        return;
    }
    ++m_revision;
    m_lines.erase(m_lines.begin() + first, m_lines.begin() + last + 1);
}

void ConditionDocument::removeSection(const Marker& marker) {
    if (const auto range = sectionRange(marker)) {
        deleteRange(range->first, range->last);
    } else if (const int first = findLine(marker.begin); first >= 0) {
        // A begin without its end: only the marker goes, so a new section written after it is
        // not read together with whatever followed the old begin.
        deleteRange(first, first);
    }
}

void ConditionDocument::replaceSection(const Marker& marker,
                                       const std::vector<std::string>& content) {
    removeSection(marker);
    if (content.empty()) {
        return;
    }
    ++m_revision;
    m_lines.push_back(marker.begin);
    appendLines(content);
    m_lines.push_back(marker.end);
}

void ConditionDocument::addLineToListSection(const Marker& marker, std::string line) {
    ++m_revision;
    int begin = findLine(marker.begin);
    if (begin < 0) {
        m_lines.push_back(marker.begin);
        m_lines.push_back(marker.end);
        begin = lineCount() - 2;
    }
    // The end that closes this section is the first one after its begin; a section that lost its
    // end gets one right after the begin, so the line never swallows the sections that follow.
    const auto from = m_lines.begin() + begin + 1;
    auto end = std::find(from, m_lines.end(), marker.end);
    if (end == m_lines.end()) {
        end = m_lines.insert(from, marker.end);
    }
    m_lines.insert(end, std::move(line));
}

} // namespace tabwright::document
