#pragma once

// Lists of names kept in text files, one name per line, as schools export them (GB18030).

#include "common/user_dialogs.h"

#include <optional>
#include <string>
#include <vector>

namespace tabwright::conditions {

// The text split at line breaks; a trailing "\r" stays with its line.
std::vector<std::string> splitLines(const std::string& text);

// Asks for a text file and reads its lines. Nothing when the user cancelled or the file cannot
// be read or is not text (the user is told).
std::optional<std::vector<std::string>>
chooseNameFile(common::UserDialogs& dialogs, const std::string& title, const std::string& filter);

} // namespace tabwright::conditions
