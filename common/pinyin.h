#pragma once

// Pinyin helpers for lists of Chinese names: initials for searching by typing ("zs" finds 张三),
// the keyword of a name, and ordering by pinyin with ICU's Chinese collation.

#include <string>
#include <string_view>
#include <vector>

namespace common {

// For each character: a Chinese character gives the upper-case initial of its pinyin ('?' when
// it has no reading), an ASCII letter or digit itself in upper case, a full-width letter or digit
// its ASCII form in upper case; anything else nothing. At most 255 characters.
std::string pinyinInitials(std::string_view utf8);

// The keyword of a name: its first character when that is not ASCII (a Chinese name's first
// character), otherwise its first two characters.
std::string keywordOf(std::string_view utf8);

// The texts sorted by pinyin (Chinese collation; Latin after Chinese). Stable for equal texts.
std::vector<std::string> sortedByPinyin(std::vector<std::string> texts);

} // namespace common
