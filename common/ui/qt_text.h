#pragma once

// Text crosses into Qt only in ui/ folders, and only through these: everything below is UTF-8
// std::string.

#include <QString>

#include <string>
#include <string_view>

namespace common::ui {

inline QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string utf8(const QString& text) { return text.toStdString(); }

// A message for a box: the logic breaks its lines with "\r".
inline QString messageText(std::string_view text) { return qt(text).replace('\r', '\n'); }

} // namespace common::ui
