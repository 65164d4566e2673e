#pragma once

// One line of the teaching-group section: the group name and its member teachers as "A,B,".

#include "tabwright/document/sections/field_record.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabwright::document {

class TeachingGroupRecord : public FieldRecord {
public:
    enum Field { Name = 1, Members, FieldCount = Members };

    static TeachingGroupRecord parse(std::string_view line);
    static TeachingGroupRecord make(std::string name, const std::vector<std::string>& members);

    const std::string& name() const { return text(Name); }
    std::vector<std::string> members() const;
    // The teacher is one of the listed members.
    bool hasMember(std::string_view teacher) const;
    // The teacher's name occurs anywhere in the member field. This is how the scheduler decides
    // which group limits apply to a teacher, so 张三 also picks up the groups of 张三丰.
    bool mentions(std::string_view teacher) const;

private:
    TeachingGroupRecord() = default;
};

} // namespace tabwright::document
