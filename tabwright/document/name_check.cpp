/*
 * Checks names given to the document: characterRefusal rejects a name holding any byte of a fixed
 * table, and nameRefusal also rejects a name equal to a marker line. Both give the message text or
 * nothing. classPhrase makes a class name read as a class.
 */
#include "tabwright/document/name_check.h"

#include "tabwright/document/markers.h"

namespace tabwright::document {

namespace {

struct Refused {
    char character;
    const char* shown;
};

// Scanned in this order, so for "a@b c" the space is reported, not the "@".
constexpr Refused kRefused[] = {
    {'|', "“|”"}, {' ', "空格"}, {'\n', "换行"}, {'\r', "回车"},
    {',', "“,”"}, {'&', "“&”"},  {':', "“:”"},   {'@', "“@”"},
};

} // namespace

bool isMarkerLine(std::string_view line) {
    // Entity markers need no check in nameRefusal: they contain "@", which characterRefusal
    // already refuses.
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

std::optional<std::string> characterRefusal(std::string_view name, std::string_view field) {
    for (const Refused& r : kRefused) {
        // Single ASCII bytes never occur inside multi-byte UTF-8 characters, so full-width forms
        // such as "｜" pass.
        if (name.find(r.character) != std::string_view::npos) {
            return std::string(field) + "“" + std::string(name) + "”中含有不能使用的字符" +
                   r.shown + "！";
        }
    }
    return std::nullopt;
}

std::optional<std::string> nameRefusal(std::string_view name, std::string_view field) {
    if (auto refusal = characterRefusal(name, field)) {
        return refusal;
    }
    // The character test runs first, so a name with both faults reports the character.
    if (isMarkerLine(name)) {
        return "“" + std::string(name) + "”是系统保留字，不能作为名称使用！";
    }
    return std::nullopt;
}

std::string classPhrase(std::string_view className) {
    constexpr std::string_view kBan = "班";
    std::string phrase(className);
    // "初一1" gives "初一1班"; "初一1班" is kept as it is.
    if (!className.ends_with(kBan)) {
        phrase += kBan;
    }
    return phrase;
}

} // namespace tabwright::document
