#pragma once

// A window's push button: its caption, an object name the tests find it by, and no auto-default,
// so Enter in a field never presses it.

#include <QPushButton>
#include <QString>

namespace common::ui {

inline QPushButton* namedButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

inline QPushButton* namedButton(const char* caption, const char* name, QWidget* parent) {
    return namedButton(QString::fromUtf8(caption), name, parent);
}

} // namespace common::ui
