/*
 * Turns UTF-8 names into search initials through a generated table indexed by code point, picks a
 * name's keyword, and sorts texts with ICU's Chinese collator. A lenient decoder, next, feeds both
 * pinyinInitials and keywordOf; it never fails, so any byte string can be passed. The collator is
 * built once per thread, and plain byte order is used when ICU cannot create it.
 */
#include "common/pinyin.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace common {

namespace {

#include "common/pinyin_initials_table.inc"

constexpr char32_t kPinyinLast = kPinyinFirst + sizeof(kPinyinInitials) - 2;

// Decodes one UTF-8 character at i; a malformed byte comes back as itself.
char32_t next(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Continuation bytes are not checked; a stray continuation byte, a lead from 0xF8 up or a
    // truncated sequence is read as a single byte.
    int length = lead < 0x80             ? 1
                 : (lead & 0xE0) == 0xC0 ? 2
                 : (lead & 0xF0) == 0xE0 ? 3
                 : (lead & 0xF8) == 0xF0 ? 4
                                         : 1;
    if (i + static_cast<std::size_t>(length) > text.size()) {
        length = 1;
    }
    // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four; C3 A9 gives 0xE9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        c = (c << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    return c;
}

bool isHan(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3007;
}

} // namespace

std::string pinyinInitials(std::string_view utf8) {
    std::string initials;
    // The limit is checked before each character and each adds at most one byte, so the result
    // never exceeds 255.
    for (std::size_t i = 0; i < utf8.size() && initials.size() < 255;) {
        const char32_t c = next(utf8, i);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            initials += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        } else if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) ||
                   (c >= 0xFF41 && c <= 0xFF5A)) {
            // Full-width forms sit 0xFEE0 above ASCII: U+FF21 becomes 0x41, 'A'.
            const char32_t ascii = c - 0xFEE0;
            initials += static_cast<char>(ascii >= 'a' && ascii <= 'z' ? ascii - 'a' + 'A' : ascii);
        } else if (c >= kPinyinFirst && c <= kPinyinLast) {
            // The table is consulted before isHan, so '?' marks only Chinese characters outside
            // its range.
            initials += kPinyinInitials[c - kPinyinFirst];
        } else if (isHan(c)) {
            initials += '?';
        }
    }
    return initials;
}

std::string keywordOf(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    std::size_t i = 0;
    const char32_t first = next(utf8, i);
    // A malformed lead byte also decodes to 0x80 or more, so it comes back alone.
    if (first >= 0x80) {
        return std::string(utf8.substr(0, i));
    }
    // Takes two bytes, or the whole text when it is shorter.
    return std::string(utf8.substr(0, std::min<std::size_t>(2, utf8.size())));
}

std::vector<std::string> sortedByPinyin(std::vector<std::string> texts) {
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale("zh"), status));
    if (!collator) {
        std::stable_sort(texts.begin(), texts.end());
        return texts;
    }
    std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
        UErrorCode error = U_ZERO_ERROR;
        // Only UCOL_LESS orders a before b, and stable_sort keeps texts the collator calls equal
        // in their input order.
        return collator->compareUTF8(a, b, error) == UCOL_LESS;
    });
    return texts;
}

} // namespace common
