#pragma once

// The condition document: one school's conditions, settings and invigilation data as an ordered
// list of text lines in sections. It has no change observer on purpose: each command sets or
// clears the session's modified flag itself, since some clear it and then change the document.
// Its revision grows with every change (writable access to the lines counts as one), so the
// engine can tell whether its tables were built from the document as it is now.

#include "tabwright/document/markers.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::document {

struct LineRange {
    int first = -1; // index of the begin marker
    int last = -1;  // index of the end marker
};

class ConditionDocument {
public:
    ConditionDocument() = default;
    explicit ConditionDocument(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
    ConditionDocument(const ConditionDocument&) = default;
    ConditionDocument(ConditionDocument&&) = default;
    // A document put in place of another is a change of it: the revision moves past both.
    ConditionDocument& operator=(const ConditionDocument& other) {
        m_lines = other.m_lines;
        m_revision = std::max(m_revision, other.m_revision) + 1;
        return *this;
    }
    ConditionDocument& operator=(ConditionDocument&& other) noexcept {
        m_lines = std::move(other.m_lines);
        m_revision = std::max(m_revision, other.m_revision) + 1;
        return *this;
    }

    const std::vector<std::string>& lines() const { return m_lines; }
    std::vector<std::string>& lines() {
        ++m_revision;
        return m_lines;
    }
    std::uint64_t revision() const { return m_revision; }
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    bool empty() const { return m_lines.empty(); }
    void clear() {
        ++m_revision;
        m_lines.clear();
    }
    void appendLine(std::string line) {
        ++m_revision;
        m_lines.push_back(std::move(line));
    }
    void appendLines(const std::vector<std::string>& lines);

    // Index of the first line equal to the marker, or -1.
    int findLine(std::string_view marker) const;

    // Whether the begin marker is present (a section without its end has no content).
    bool hasSection(const Marker& marker) const { return findLine(marker.begin) >= 0; }

    // The first begin marker and the first end marker after it, when there is one.
    std::optional<LineRange> sectionRange(const Marker& marker) const;

    // The content lines between the first begin marker and the end marker that follows it;
    // empty when either is missing.
    std::vector<std::string> sectionLines(const Marker& marker) const;

    // The one content line of a section that is valid only with exactly one (week, password):
    // the end marker must be exactly two lines after the begin marker.
    std::optional<std::string> singleLine(const Marker& marker) const;

    // Deletes lines first..last inclusive; nothing when first is -1, last < first or last is
    // beyond the last line.
    void deleteRange(int first, int last);

    // Removes the section, then appends begin, content and end at the end of the document
    // unless the content is empty.
    void replaceSection(const Marker& marker, const std::vector<std::string>& content);

    // Deletes the section, begin through end; a begin marker without an end loses the marker.
    void removeSection(const Marker& marker);

    // Creates the section at the end when missing (and gives a section that lost its end a new
    // one right after its begin), then inserts the line just before its end marker.
    void addLineToListSection(const Marker& marker, std::string line);

private:
    std::vector<std::string> m_lines;
    std::uint64_t m_revision = 0;
};

} // namespace tabwright::document
