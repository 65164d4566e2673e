/*
 * Wraps one teaching-group line as a field record. parse reads an existing line, make writes the
 * name and the member list through listText, and members reads that field back through listItems.
 * hasMember and mentions both read the Members field but match differently: hasMember compares
 * whole items, mentions searches the raw text.
 */
#include "tabwright/document/sections/teaching_group_record.h"

#include <algorithm>

namespace tabwright::document {

TeachingGroupRecord TeachingGroupRecord::parse(std::string_view line) {
    TeachingGroupRecord record;
    record.assign(line);
    return record;
}

TeachingGroupRecord TeachingGroupRecord::make(std::string name,
                                              const std::vector<std::string>& members) {
    TeachingGroupRecord record;
    record.set(Name, std::move(name));
    record.set(Members, listText(members));
    return record;
}

std::vector<std::string> TeachingGroupRecord::members() const { return listItems(text(Members)); }

bool TeachingGroupRecord::hasMember(std::string_view teacher) const {
    const std::vector<std::string> names = members();
    // Whole items only, so 张三 does not match a group that lists 张三丰.
    return std::find(names.begin(), names.end(), teacher) != names.end();
}

bool TeachingGroupRecord::mentions(std::string_view teacher) const {
    // An empty name would match every group; no teacher has one.
    return !teacher.empty() && text(Members).find(teacher) != std::string::npos;
}

} // namespace tabwright::document
