#pragma once

// A content line of the condition document as a record of fields. Every field keeps its text
// exactly as stored, fields beyond the layout and text after the last separator included, so that
// formatting a parsed line gives the same bytes back.

#include <string>
#include <string_view>
#include <vector>

namespace tabwright::document {

class FieldRecord {
public:
    explicit FieldRecord(char separator = '|') : m_separator(separator) {}
    FieldRecord(std::vector<std::string> fields, char separator = '|')
        : m_fields(std::move(fields)), m_separator(separator) {}

    static FieldRecord parse(std::string_view line, char separator = '|');

    // Every field followed by the separator, then any text that followed the last separator.
    std::string format() const;

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    // Field n (1-based); the empty text beyond the last field.
    const std::string& text(int n) const;
    // Sets field n, padding with empty fields when the record is shorter.
    void set(int n, std::string value);
    // Drops fields beyond n.
    void truncate(int n);

    const std::vector<std::string>& fields() const { return m_fields; }
    const std::string& tail() const { return m_tail; }
    char separator() const { return m_separator; }

protected:
    void assign(std::string_view line);

private:
    std::vector<std::string> m_fields;
    std::string m_tail;
    char m_separator;
};

// A list written "A,B," (every item followed by the separator) as its items. A missing final
// separator is tolerated: the last item counts too.
std::vector<std::string> listItems(std::string_view text, char separator = ',');
// Items joined, each followed by the separator.
std::string listText(const std::vector<std::string>& items, char separator = ',');

} // namespace tabwright::document
