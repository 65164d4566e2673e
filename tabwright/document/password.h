#pragma once

// The timetable password travels inside the document ("password_begin", one line,
// "password_end"). It is stored as a salted hash; a clear-text line written by older files is
// still accepted and replaced by a hash at the next change.

#include "tabwright/document/condition_document.h"

#include <string>
#include <string_view>

namespace tabwright::document {

inline constexpr std::size_t kPasswordMaxLength = 255; // characters

// True when the document has no valid password section (exactly one line between the
// markers) or the text matches it. Comparison is exact and takes the same time for any guess.
bool checkPassword(const ConditionDocument& document, std::string_view typed);

// Whether the document asks for a password when opened.
bool hasPassword(const ConditionDocument& document);

// Whether the password section is present at all (a damaged one included).
bool hasPasswordSection(const ConditionDocument& document);

struct PasswordChange {
    bool close = false;    // the dialog closes: the change was made
    bool modified = false; // the document changed
    std::string message;   // shown when the dialog stays open, if any
};

// The OK button of the password dialog: checks the old password and the repetition, then
// sets, changes or removes the password.
PasswordChange changePassword(ConditionDocument& document, std::string_view oldPassword,
                              std::string_view newPassword, std::string_view repeated);

// The stored form of a password (a tagged salted hash).
std::string hashPassword(std::string_view password);
bool isHashedPassword(std::string_view line);

} // namespace tabwright::document
