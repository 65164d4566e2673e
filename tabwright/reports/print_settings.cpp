/*
 * Resets the cell items, checks and stores the two batch titles, and fills a name into a title;
 * applyTitles checks both fields before it stores either, so a rejected pair leaves both titles in
 * use as they were.
 */
#include "tabwright/reports/print_settings.h"

namespace tabwright::reports {

void PrintSettings::tickAllItems() {
    wholeSchool = {true, true, true};
    classes = {true, true, true};
    teachers = {true, true, true};
    venues = {true, true, true};
}

std::optional<std::string> PrintSettings::applyTitles(const std::string& teacherField,
                                                      const std::string& classField) {
    // An empty field passes this check, because an empty field means the title in use stays as it
    // is.
    const auto withoutMark = [](const std::string& field) {
        return !field.empty() && field.find('@') == std::string::npos;
    };
    if (withoutMark(teacherField)) {
        return "格式错误！你的教师课表名称设置里面没有“@”";
    }
    if (withoutMark(classField)) {
        return "格式错误！你的班级课表名称设置里面没有“@”";
    }
    if (!teacherField.empty()) {
        teacherTitle = teacherField;
    }
    if (!classField.empty()) {
        classTitle = classField;
    }
    return std::nullopt;
}

// Only the first "@" is replaced, so titleFor("@@", "A") gives "A@"; a title with no "@" comes
// back unchanged.
std::string titleFor(const std::string& title, const std::string& name) {
    std::string text = title;
    const std::size_t at = text.find('@');
    if (at != std::string::npos) {
        text.replace(at, 1, name);
    }
    return text;
}

} // namespace tabwright::reports
