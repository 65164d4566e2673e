#pragma once

// Lists of names kept in text files, one name per line. Schools export them in GB18030 or, from
// newer tools, in UTF-8; every name list of the program is read here.

#include "common/user_dialogs.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabwright::conditions {

// The text split at line breaks; a trailing "\r" stays with its line.
std::vector<std::string> splitLines(const std::string& text);

// The names of a text file's bytes: UTF-8 when the bytes are valid UTF-8 (a byte order mark
// dropped), else GB18030; one per line, line breaks (LF or CR LF) removed, empty lines skipped.
// Nothing when the bytes are neither.
std::optional<std::vector<std::string>> nameFileLines(std::string_view bytes);

// Asks for a text file and reads its names as nameFileLines does. Nothing when the user cancelled
// or the file cannot be read or is not text (the user is told).
std::optional<std::vector<std::string>>
chooseNameFile(common::UserDialogs& dialogs, const std::string& title, const std::string& filter);

} // namespace tabwright::conditions
