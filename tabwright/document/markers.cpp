/*
 * Builds section marker lines and recognises begin lines. Singleton and entity markers are their
 * key with "_begin" or "_end"; the two student sections use "@begin" and "@end" instead.
 * sectionKeyOfBeginLine checks the student markers first, then looks the key up in the singleton
 * names and the entity prefixes.
 */
#include "tabwright/document/markers.h"

namespace tabwright::document {

Marker singletonSection(std::string_view name) {
    // "weekcount" gives "weekcount_begin" and "weekcount_end".
    return {std::string(name) + "_begin", std::string(name) + "_end"};
}

Marker entitySection(std::string_view prefix, std::string_view entity) {
    // "classplan@" and "初一1班" give "classplan@初一1班_begin"; the entity text is not checked.
    std::string key = std::string(prefix) + std::string(entity);
    return {key + "_begin", key + "_end"};
}

const Marker& studentSection() {
    // Built once on the first call; callers get a reference to the same object.
    static const Marker marker{"student@begin", "student@end"};
    return marker;
}

const Marker& studentGroupSection() {
    static const Marker marker{"student_zhu@begin", "student_zhu@end"};
    return marker;
}

const std::vector<std::string_view>& singletonSectionNames() {
    // Built once; the order here is the catalogue order callers see.
    static const std::vector<std::string_view> names{
        section::week,
        section::course,
        section::className,
        section::teacher,
        section::venue,
        section::teachingGroup,
        section::linkedGroup,
        section::linkedFixed,
        section::hourGroup,
        section::settings,
        section::exchange,
        section::password,
        section::examSheet,
        section::examRoom,
        section::examTeacher,
        section::examDetail,
        section::examSession,
        section::examOptions,
        section::adjustmentRecord,
    };
    return names;
}

const std::vector<std::string_view>& entityPrefixes() {
    static const std::vector<std::string_view> prefixes{
        prefix::classPlan,    prefix::classLimit, prefix::courseLimit,
        prefix::teacherLimit, prefix::venueLimit, prefix::teachingGroupLimit,
        prefix::classFixed,   prefix::linkedPlan, prefix::hourAllocation,
        prefix::sheet,
    };
    return prefixes;
}

std::string sectionKeyOfBeginLine(std::string_view line) {
    // Checked first because these lines end in "@begin", which the suffix test below would reject.
    if (line == studentSection().begin) {
        return "student";
    }
    if (line == studentGroupSection().begin) {
        return "student_zhu";
    }
    constexpr std::string_view suffix = "_begin";
    // The line must be longer than the suffix, so "_begin" alone opens nothing.
    if (line.size() <= suffix.size() || line.substr(line.size() - suffix.size()) != suffix) {
        return {};
    }
    const std::string_view key = line.substr(0, line.size() - suffix.size());
    for (std::string_view name : singletonSectionNames()) {
        if (key == name) {
            return std::string(key);
        }
    }
    for (std::string_view p : entityPrefixes()) {
        // The key must be longer than the prefix, so "classplan@_begin", with no entity, opens
        // nothing.
        if (key.size() > p.size() && key.substr(0, p.size()) == p) {
            return std::string(key);
        }
    }
    return {};
}

} // namespace tabwright::document
