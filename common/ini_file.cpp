/*
 * Parses INI text into ordered sections of key/value entries, looks values up and sets them by
 * section and key, and writes the whole structure back through the verified file write. Parsing
 * drops blank lines, comment lines, lines before the first section and lines without '=', so
 * text() rebuilds only section headers and entries, each entry as "key=value" with no spaces.
 */
#include "common/ini_file.h"

#include "common/fields.h"

namespace common {

namespace {

std::string_view stripCarriageReturn(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

} // namespace

IniFile IniFile::load(const std::filesystem::path& path) {
    std::string error;
    const std::optional<std::string> bytes = readWholeFile(path, error);
    return bytes ? parse(*bytes) : IniFile{};
}

IniFile IniFile::parse(std::string_view text) {
    IniFile ini;
    std::size_t start = 0;
    // Using <= lets a last line without a line feed be read; a text ending in a line feed gives
    // one more empty line, which is skipped.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string line = trim(stripCarriageReturn(text.substr(start, end - start)));
        start = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            // "[]" gives a section with an empty name.
            ini.m_sections.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        // Splits at the first '=', so values may themselves contain '='.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos || ini.m_sections.empty()) {
            continue;
        }
        ini.m_sections.back().entries.push_back(
            {trim(line.substr(0, equals)), trim(line.substr(equals + 1))});
    }
    return ini;
}

std::string IniFile::value(std::string_view section, std::string_view key) const {
    // Sections sharing a name are searched in order, so the first matching key wins.
    for (const Section& s : m_sections) {
        if (s.name == section) {
            for (const Entry& e : s.entries) {
                if (e.key == key) {
                    return e.value;
                }
            }
        }
    }
    return {};
}

void IniFile::setValue(std::string_view section, std::string_view key, std::string_view value) {
    for (Section& s : m_sections) {
        if (s.name == section) {
            for (Entry& e : s.entries) {
                if (e.key == key) {
                    e.value = std::string(value);
                    return;
                }
            }
            // Only the first section with this name receives a new key; an unknown section is
            // appended at the end.
            s.entries.push_back({std::string(key), std::string(value)});
            return;
        }
    }
    m_sections.push_back({std::string(section), {{std::string(key), std::string(value)}}});
}

std::string IniFile::text() const {
    std::string text;
    for (const Section& s : m_sections) {
        text += "[" + s.name + "]\n";
        for (const Entry& e : s.entries) {
            text += e.key + "=" + e.value + "\n";
        }
    }
    return text;
}

FileResult IniFile::save(const std::filesystem::path& path) const {
    std::error_code ec;
    if (path.has_parent_path()) {
        // A failure here is ignored; writeFileVerified then cannot create its temporary and
        // reports that instead.
        std::filesystem::create_directories(path.parent_path(), ec);
    }
    return writeFileVerified(path, text());
}

} // namespace common
