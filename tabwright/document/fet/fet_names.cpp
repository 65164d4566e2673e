/*
 * Maps names from the file to names the document can hold and keeps them unique: documentName
 * cleans one name, NameTable::add remembers each original's cleaned, de-duplicated name and
 * records changes, addDerived makes numbered extra names, and find looks up an added original.
 */
#include "tabwright/document/fet/fet_names.h"

#include "tabwright/document/name_check.h"

namespace tabwright::document::fet {

namespace {

// The document's separators and line breaks, and the path separators: names end up in the file
// names of exports.
const char* fullWidth(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
        return "　";
    case '|':
        return "｜";
    case ',':
        return "，";
    case '&':
        return "＆";
    case ':':
        return "：";
    case '@':
        return "＠";
    case '/':
        return "／";
    case '\\':
        return "＼";
    default:
        return nullptr;
    }
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

std::string documentName(std::string_view name) {
    while (!name.empty() && isBlank(name.front())) {
        name.remove_prefix(1);
    }
    while (!name.empty() && isBlank(name.back())) {
        name.remove_suffix(1);
    }
    std::string out;
    for (char c : name) {
        if (const char* wide = fullWidth(c)) {
            out += wide;
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            out += c; // other control characters carry nothing a name needs
        }
    }
    // A name made only of blanks or control characters becomes 未命名.
    if (out.empty()) {
        return "未命名";
    }
    // When isMarkerLine accepts the cleaned name, each underscore becomes a full-width one.
    if (isMarkerLine(out)) {
        std::string changed;
        for (char c : out) {
            changed += c == '_' ? std::string("＿") : std::string(1, c);
        }
        out = changed;
    }
    return out;
}

const std::string& NameTable::add(const std::string& original) {
    if (const auto found = m_byOriginal.find(original); found != m_byOriginal.end()) {
        return found->second;
    }
    const std::string name = unique(documentName(original));
    m_used.insert(name);
    if (name != original) {
        m_renamed.emplace_back(original, name);
    }
    return m_byOriginal.emplace(original, name).first->second;
}

// Numbering starts at （2） even when the base is free, and the name belongs to no original, so find
// never returns it.
std::string NameTable::addDerived(const std::string& base) {
    std::string name;
    for (int n = 2;; ++n) {
        name = base + "（" + std::to_string(n) + "）";
        if (!m_used.contains(name)) {
            break;
        }
    }
    m_used.insert(name);
    return name;
}

const std::string* NameTable::find(const std::string& original) const {
    const auto found = m_byOriginal.find(original);
    return found == m_byOriginal.end() ? nullptr : &found->second;
}

std::string NameTable::unique(const std::string& name) const {
    if (!m_used.contains(name)) {
        return name;
    }
    for (int n = 2;; ++n) {
        std::string candidate = name + "（" + std::to_string(n) + "）";
        if (!m_used.contains(candidate)) {
            return candidate;
        }
    }
}

} // namespace tabwright::document::fet
