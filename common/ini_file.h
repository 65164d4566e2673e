#pragma once

// A small INI file: "[section]" lines and "key=value" lines, kept in order so that writing back
// changes only what was set. Unreadable files read as empty.

#include "common/file_io.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace common {

class IniFile {
public:
    static IniFile load(const std::filesystem::path& path);
    static IniFile parse(std::string_view text);

    // The value, or the empty text when the section or key is missing.
    std::string value(std::string_view section, std::string_view key) const;
    void setValue(std::string_view section, std::string_view key, std::string_view value);
    std::string text() const;
    FileResult save(const std::filesystem::path& path) const;

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> m_sections;
};

} // namespace common
