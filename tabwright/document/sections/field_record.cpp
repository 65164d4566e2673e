/*
 * Splits a stored line on its separator into numbered fields and keeps whatever follows the last
 * separator apart as a tail, which format appends after the fields so a parsed line is written
 * back unchanged. Subclasses fill themselves through assign and name their fields by number.
 */
#include "tabwright/document/sections/field_record.h"

#include "common/fields.h"

namespace tabwright::document {

FieldRecord FieldRecord::parse(std::string_view line, char separator) {
    FieldRecord record(separator);
    record.assign(line);
    return record;
}

void FieldRecord::assign(std::string_view line) {
    m_fields = common::split(line, m_separator);
    const std::size_t last = line.rfind(m_separator);
    // With no separator in the line, the whole line becomes the tail.
    m_tail =
        last == std::string_view::npos ? std::string(line) : std::string(line.substr(last + 1));
}

std::string FieldRecord::format() const { return common::join(m_fields, m_separator) + m_tail; }

const std::string& FieldRecord::text(int n) const {
    static const std::string empty;
    // Numbers out of range, 0 and negatives included, get a shared empty string, so readers of
    // short lines need no size checks.
    return n >= 1 && n <= fieldCount() ? m_fields[static_cast<std::size_t>(n - 1)] : empty;
}

void FieldRecord::set(int n, std::string value) {
    if (n < 1) {
        return;
    }
    if (n > fieldCount()) {
        // Setting field 5 of a two-field record first adds empty fields 3 and 4; numbers below 1
        // are ignored.
        m_fields.resize(static_cast<std::size_t>(n));
    }
    m_fields[static_cast<std::size_t>(n - 1)] = std::move(value);
}

void FieldRecord::truncate(int n) {
    // Only shortens: a count at or beyond the current size, or a negative one, leaves the record
    // unchanged.
    if (n >= 0 && n < fieldCount()) {
        m_fields.resize(static_cast<std::size_t>(n));
    }
}

std::vector<std::string> listItems(std::string_view text, char separator) {
    std::vector<std::string> items = common::split(text, separator);
    const std::size_t last = text.rfind(separator);
    const std::string_view rest = last == std::string_view::npos ? text : text.substr(last + 1);
    // Keeps an unterminated last item: in "A,B" the rest "B" is added here, while "A,B," leaves an
    // empty rest and adds nothing.
    if (!rest.empty()) {
        items.emplace_back(rest);
    }
    return items;
}

std::string listText(const std::vector<std::string>& items, char separator) {
    return common::join(items, separator);
}

} // namespace tabwright::document
