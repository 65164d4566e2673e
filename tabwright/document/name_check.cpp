#include "tabwright/document/name_check.h"

#include "tabwright/document/markers.h"

namespace tabwright::document {

namespace {

struct Refused {
    char character;
    const char* shown;
};

constexpr Refused kRefused[] = {
    {'|', "“|”"}, {' ', "空格"}, {'\n', "换行"}, {'\r', "回车"},
    {',', "“,”"}, {'&', "“&”"},  {':', "“:”"},   {'@', "“@”"},
};

} // namespace

bool isMarkerLine(std::string_view line) {
    if (line == conditionBegin || line == conditionEnd || line == timetableBegin ||
        line == timetableEnd || line == studentSection().begin || line == studentSection().end ||
        line == studentGroupSection().begin || line == studentGroupSection().end) {
        return true;
    }
    for (std::string_view name : singletonSectionNames()) {
        const Marker marker = singletonSection(name);
        if (line == marker.begin || line == marker.end) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> nameRefusal(std::string_view name) {
    for (const Refused& r : kRefused) {
        if (name.find(r.character) != std::string_view::npos) {
            return "名称“" + std::string(name) + "”中含有不能使用的字符" + r.shown + "！";
        }
    }
    if (isMarkerLine(name)) {
        return "“" + std::string(name) + "”是系统保留字，不能作为名称使用！";
    }
    return std::nullopt;
}

} // namespace tabwright::document
