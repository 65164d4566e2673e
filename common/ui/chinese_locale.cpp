/*
 * Sets Qt's default locale to Chinese (China) and loads qtbase's Chinese translation from Qt's
 * translation folder.
 */
#include "common/ui/chinese_locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace common::ui {

bool useChineseLocale(QCoreApplication& app) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(&app); // lives as long as the application
    if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // On a failed load the translator is deleted at once instead of living on as a child of
        // app; the default locale stays Chinese.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

} // namespace common::ui
