// tabwright: the desktop timetabling program. Assembles the main window and nothing else.
#include "tabwright/shell/session.h"
#include "tabwright/shell/ui/main_window.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <filesystem>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Ordinel排课软件 V2018.88 增强版"));
    // Message-box buttons in Chinese.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }
    const std::filesystem::path programFolder =
        QCoreApplication::applicationDirPath().toStdString();
    tabwright::shell::ui::MainWindow window(tabwright::shell::defaultSettingsFile(programFolder));
    window.show();
    // A .tz file named on the command line is opened at start; no argument is needed.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        window.openFile(arguments.at(1).toStdString());
    }
    return QApplication::exec();
}
