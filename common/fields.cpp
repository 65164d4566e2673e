/*
 * Parses and rebuilds separator-terminated field lines and reads numbers out of free text. field,
 * split and setField locate fields by scanning for the separator, join writes each field back
 * followed by one, and setField is split followed by join, so a round trip drops any text after
 * the last separator. The number readers look only at ASCII digits and signal no number with -1 or
 * an empty optional instead of throwing.
 */
#include "common/fields.h"

#include <charconv>
#include <climits>

namespace common {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

} // namespace

std::string field(std::string_view line, char separator, int n) {
    if (n < 1) {
        return {};
    }
    std::size_t start = 0;
    // Example: "a|b|c|" with n = 2 stops at the second separator (index 3) and returns "b".
    for (int i = 1;; ++i) {
        const std::size_t end = line.find(separator, start);
        if (end == std::string_view::npos) {
            return {};
        }
        if (i == n) {
            return std::string(line.substr(start, end - start));
        }
        start = end + 1;
    }
}

std::vector<std::string> split(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Fields are cut only at separators that are found, so a line without one yields no fields.
    for (std::size_t end = line.find(separator); end != std::string_view::npos;
         end = line.find(separator, start)) {
        fields.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

int count(std::string_view text, char character) {
    int n = 0;
    for (char c : text) {
        n += c == character ? 1 : 0;
    }
    return n;
}

std::string join(const std::vector<std::string>& fields, char separator) {
    std::string line;
    for (const std::string& f : fields) {
        line += f;
        line += separator;
    }
    return line;
}

int firstnumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !isDigit(text[i])) {
        ++i;
    }
    if (i == text.size()) {
        return -1;
    }
    // Clamping at each step keeps value at most INT_MAX, so value * 10 never overflows long long;
    // a minus sign is skipped like any non-digit, so "-3" gives 3.
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) {
            value = INT_MAX;
        }
    }
    return static_cast<int>(value);
}

double firstdecimal(std::string_view text) {
    auto inRun = [](char c) { return isDigit(c) || c == '.'; };
    std::size_t i = 0;
    while (i < text.size() && !inRun(text[i])) {
        ++i;
    }
    std::size_t end = i;
    while (end < text.size() && inRun(text[end])) {
        ++end;
    }
    const std::string_view run = text.substr(i, end - i);
    // An empty run (no digit or full stop anywhere in the text) also lands here, so front() below
    // never sees an empty run.
    if (run.find_first_of("0123456789") == std::string_view::npos) {
        return -1;
    }
    // A leading full stop reads as "0." so that ".5" is one half.
    const std::string number = run.front() == '.' ? "0" + std::string(run) : std::string(run);
    double value = -1;
    // from_chars reads the longest number it can, so "2.5.1" gives 2.5.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    return result.ec == std::errc() ? value : -1;
}

std::optional<int> strictInteger(std::string_view text) {
    // from_chars accepts a leading minus but not a plus, so the plus is stripped here; "+-3" is
    // refused because from_chars would otherwise read -3.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Refuses empty text, text with anything after the digits such as "12a", and values outside
    // int.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

int integerInRange(std::string_view text, int low, int high, int fallback) {
    const std::optional<int> value = strictInteger(text);
    // Both bounds are inclusive.
    return value && *value >= low && *value <= high ? *value : fallback;
}

std::string decimalText(double value) {
    char buffer[64];
    // to_chars with no format writes the shortest text that reads back to the same value.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string trim(std::string_view text) {
    // Strips ASCII spaces and ideographic spaces in any mix; substr clamps to the text's size, so
    // a text shorter than three bytes simply fails the compare.
    for (;;) {
        if (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        } else if (text.substr(0, kIdeographicSpace.size()) == kIdeographicSpace) {
            text.remove_prefix(kIdeographicSpace.size());
        } else {
            break;
        }
    }
    for (;;) {
        if (!text.empty() && text.back() == ' ') {
            text.remove_suffix(1);
        } else if (text.size() >= kIdeographicSpace.size() &&
                   text.substr(text.size() - kIdeographicSpace.size()) == kIdeographicSpace) {
            text.remove_suffix(kIdeographicSpace.size());
        } else {
            break;
        }
    }
    return std::string(text);
}

std::string setField(std::string_view line, char separator, int n, std::string_view value) {
    std::vector<std::string> fields = split(line, separator);
    // No separator means no fields; returning the line here keeps join from turning it into the
    // empty text.
    if (fields.empty()) {
        return std::string(line);
    }
    // Example: "a|b|c" with n = 1 and "x" gives "x|b|".
    if (n >= 1 && n <= static_cast<int>(fields.size())) {
        fields[static_cast<std::size_t>(n - 1)] = std::string(value);
    }
    return join(fields, separator);
}

} // namespace common
