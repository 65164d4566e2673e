#pragma once

// The programs speak Chinese whatever the machine's language: dates, day names and number
// formats from the Chinese locale, and Qt's own texts (file dialogs, calendar, message-box
// buttons) from its Chinese translation.

class QCoreApplication;

namespace common::ui {

// Sets the default locale to Chinese (China) and installs Qt's Chinese translation; true when the
// translation was found (the locale is set either way).
bool useChineseLocale(QCoreApplication& app);

} // namespace common::ui
