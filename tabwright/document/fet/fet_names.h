#pragma once

// Names from a .fet file as the document can hold them. Separators, path separators and line
// breaks take their full-width forms ("|" → "｜", "/" → "／", a space → "　"), a name equal to a
// marker line gets a full-width "＿", so the change is visible; a name that then equals another
// one of its kind gets "（2）", "（3）", ...

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabwright::document::fet {

// The name with every character the document refuses in its full-width form; surrounding
// white space dropped; "未命名" for a name with nothing left.
std::string documentName(std::string_view name);

// The names of one kind (courses, teachers, venues or classes): each original gets one unique
// document name. Every change is recorded in the shared list of renames.
class NameTable {
public:
    explicit NameTable(std::vector<std::pair<std::string, std::string>>& renamed)
        : m_renamed(renamed) {}

    // The document name of the original, made on first use.
    const std::string& add(const std::string& original);
    // A further name made from a document name ("数学" → "数学（2）"), unique in the table, not
    // recorded as a rename.
    std::string addDerived(const std::string& base);
    // The document name of an original already added; nullptr when there is none.
    const std::string* find(const std::string& original) const;

private:
    std::string unique(const std::string& name) const;

    std::vector<std::pair<std::string, std::string>>& m_renamed;
    std::map<std::string, std::string> m_byOriginal;
    std::set<std::string> m_used;
};

} // namespace tabwright::document::fet
