/*
 * Keeps the document's password as the single line between its section markers, normally written
 * as a tag followed by a libsodium password-hash string, while untagged clear-text lines are still
 * compared directly. checkPassword reads the stored line and verifies the typed text either
 * through libsodium's verifier or through a comparison of fixed-size digests. changePassword
 * checks the old password first, then appends, removes or rewrites the section. Hashing and
 * verifying call ensureSodium before touching libsodium.
 */
#include "tabwright/document/password.h"

#include <cstdio>
#include <sodium.h>
#include <stdexcept>

namespace tabwright::document {

namespace {

// Prefix that tells a hashed line from a clear-text one; it is stripped before the hash reaches
// libsodium and added on writing.
constexpr std::string_view kHashTag = "hash:";

const Marker& passwordMarker() {
    // Built once on first use and shared by every lookup, append and removal below, so all of them
    // use the same begin and end lines.
    static const Marker marker = singletonSection(section::password);
    return marker;
}

void ensureSodium() {
    // sodium_init fails only with a negative result; repeated calls after a success are harmless,
    // so calling it before each use is enough.
    if (sodium_init() < 0) {
        throw std::runtime_error("the password library could not start");
    }
}

// Compares without leaking, through timing, how much of the guess was right.
bool sameText(std::string_view a, std::string_view b) {
    // Both texts are first reduced to digests of the same size, so the constant-time comparison
    // below does not depend on either text's length.
    unsigned char hashA[crypto_generichash_BYTES];
    unsigned char hashB[crypto_generichash_BYTES];
    crypto_generichash(hashA, sizeof hashA, reinterpret_cast<const unsigned char*>(a.data()),
                       a.size(), nullptr, 0);
    crypto_generichash(hashB, sizeof hashB, reinterpret_cast<const unsigned char*>(b.data()),
                       b.size(), nullptr, 0);
    return sodium_memcmp(hashA, hashB, sizeof hashA) == 0;
}

std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (char c : text) {
        // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "密码" is six bytes but
        // counts as two.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

} // namespace

std::string hashPassword(std::string_view password) {
    ensureSodium();
    char hashed[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hashed, password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("not enough memory to protect the password");
    }
    // libsodium's string carries its own salt and cost parameters, so the stored line needs
    // nothing else.
    return std::string(kHashTag) + hashed;
}

namespace {

// A stored hash names its own cost. One from a crafted file could ask for gigabytes or hours, so
// hashes costing more than the ones written here are refused unchecked.
bool acceptableCost(const std::string& hash) {
    // The encoded hash names its parameters as "$m=<KiB>,t=<passes>,p=<lanes>"; a hash without
    // them, or with any of the three unreadable, is refused.
    const std::size_t at = hash.find("$m=");
    unsigned long long memory = 0;
    unsigned long long passes = 0;
    unsigned long long lanes = 0;
    if (at == std::string::npos ||
        std::sscanf(hash.c_str() + at, "$m=%llu,t=%llu,p=%llu", &memory, &passes, &lanes) != 3) {
        return false;
    }
    // m counts KiB, hence the factor 1024 before comparing with the byte limit: m=65536 stands for
    // 64 MiB.
    return memory * 1024 <= crypto_pwhash_MEMLIMIT_MODERATE &&
           passes <= crypto_pwhash_OPSLIMIT_MODERATE && lanes <= 4;
}

} // namespace

bool isHashedPassword(std::string_view line) { return line.substr(0, kHashTag.size()) == kHashTag; }

bool hasPasswordSection(const ConditionDocument& document) {
    return document.hasSection(passwordMarker());
}

bool hasPassword(const ConditionDocument& document) {
    return document.singleLine(passwordMarker()).has_value();
}

bool checkPassword(const ConditionDocument& document, std::string_view typed) {
    const std::optional<std::string> stored = document.singleLine(passwordMarker());
    if (!stored) {
        // A document without a stored password line opens for any text, the empty one included.
        return true;
    }
    if (isHashedPassword(*stored)) {
        ensureSodium();
        const std::string hash = stored->substr(kHashTag.size());
        // A hash whose cost is out of range is rejected before the verifier runs, so the typed
        // text is never hashed at that cost.
        return acceptableCost(hash) &&
               crypto_pwhash_str_verify(hash.c_str(), typed.data(), typed.size()) == 0;
    }
    return sameText(*stored, typed);
}

PasswordChange changePassword(ConditionDocument& document, std::string_view oldPassword,
                              std::string_view newPassword, std::string_view repeated) {
    PasswordChange change;
    // The checks run in this order, so the first failing one decides the message; with no password
    // stored, any old text passes.
    if (!checkPassword(document, oldPassword)) {
        change.message = "您的旧密码输入不正确！";
        return change;
    }
    if (newPassword != repeated) {
        change.message = "您两次输入新密码不相同！";
        return change;
    }
    if (characterCount(newPassword) > kPasswordMaxLength) {
        change.message = "密码不能超过255个字符！";
        return change;
    }
    // Without a section, an empty new password means there is nothing to set: close and modified
    // stay false and no message is given.
    if (!hasPasswordSection(document)) {
        if (newPassword.empty()) {
            return change;
        }
        document.appendLine(passwordMarker().begin);
        document.appendLine(hashPassword(newPassword));
        document.appendLine(passwordMarker().end);
        change.close = change.modified = true;
        return change;
    }
    // An empty new password clears the protection by removing the whole section, markers included.
    if (newPassword.empty()) {
        document.removeSection(passwordMarker());
        change.close = change.modified = true;
        return change;
    }
    const std::optional<LineRange> range = document.sectionRange(passwordMarker());
    if (!range || range->last != range->first + 2) {
        return change; // a damaged section is left alone
    }
    document.lines()[static_cast<std::size_t>(range->first + 1)] = hashPassword(newPassword);
    change.close = change.modified = true;
    return change;
}

} // namespace tabwright::document
