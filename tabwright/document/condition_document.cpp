#include "tabwright/document/condition_document.h"

#include <algorithm>

namespace tabwright::document {

void ConditionDocument::appendLines(const std::vector<std::string>& lines) {
    m_lines.insert(m_lines.end(), lines.begin(), lines.end());
}

int ConditionDocument::findLine(std::string_view marker) const {
    const auto it = std::find(m_lines.begin(), m_lines.end(), marker);
    return it == m_lines.end() ? -1 : static_cast<int>(it - m_lines.begin());
}

std::optional<LineRange> ConditionDocument::sectionRange(const Marker& marker) const {
    const int first = findLine(marker.begin);
    const int last = findLine(marker.end);
    if (first < 0 || last <= first) {
        return std::nullopt;
    }
    return LineRange{first, last};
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
    m_lines.erase(m_lines.begin() + first, m_lines.begin() + last + 1);
}

void ConditionDocument::removeSection(const Marker& marker) {
    const int first = findLine(marker.begin);
    const int last = findLine(marker.end);
    if (first >= 0 && last >= 0) {
        deleteRange(first, last);
    }
}

void ConditionDocument::replaceSection(const Marker& marker,
                                       const std::vector<std::string>& content) {
    removeSection(marker);
    if (content.empty()) {
        return;
    }
    m_lines.push_back(marker.begin);
    appendLines(content);
    m_lines.push_back(marker.end);
}

void ConditionDocument::addLineToListSection(const Marker& marker, std::string line) {
    int end = findLine(marker.end);
    if (findLine(marker.begin) < 0 || end < 0) {
        if (findLine(marker.begin) < 0) {
            m_lines.push_back(marker.begin);
        }
        if (end < 0) {
            m_lines.push_back(marker.end);
        }
        end = findLine(marker.end);
    }
    m_lines.insert(m_lines.begin() + end, std::move(line));
}

} // namespace tabwright::document
