#pragma once

// Separator-terminated field lists, the shape of every content line of the condition document:
// each field is followed by its separator, so "a|b|c|" holds three fields and text after the last
// separator is never a field.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Field n (1-based) of the line: the text between the (n-1)-th and the n-th separator, or the
// empty text when the line holds fewer than n separators (or n < 1).
std::string field(std::string_view line, char separator, int n);

// Every field in order; text after the last separator is dropped.
std::vector<std::string> split(std::string_view line, char separator);

// Number of occurrences of the character.
int count(std::string_view text, char character);

// The fields joined back, each followed by the separator.
std::string join(const std::vector<std::string>& fields, char separator);

// The value of the first run of decimal digits, or -1 when there is none
// ("12节" 12, "0 节" 0, "1.5节" 1, "自动" -1). Very long runs saturate at INT_MAX.
int firstnumber(std::string_view text);

// The value of the first run of digits and full stops read as a decimal number, or -1 when there
// is none or the run holds no digit ("1.5节" 1.5, "2.5.1" 2.5).
double firstdecimal(std::string_view text);

// A whole text that is a decimal integer with an optional sign ("12", "-3"); nothing otherwise,
// also on overflow.
std::optional<int> strictInteger(std::string_view text);

// The strict integer when it lies in low..high, otherwise the fallback.
int integerInRange(std::string_view text, int low, int high, int fallback);

// The shortest decimal text of a number: 3 gives "3", 3.5 gives "3.5".
std::string decimalText(double value);

// Removes leading and trailing ASCII spaces and ideographic spaces (U+3000).
std::string trim(std::string_view text);

// The line rebuilt from its fields with field n replaced. A line without a separator comes back
// unchanged; text after the last separator is dropped; an n beyond the last field replaces nothing.
std::string setField(std::string_view line, char separator, int n, std::string_view value);

} // namespace common
