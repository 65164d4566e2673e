// tabwright: the desktop timetabling program. Assembles the splash and the main window.
#include "common/ui/chinese_locale.h"
#include "common/ui/qt_text.h"
#include "tabwright/shell/session.h"
#include "tabwright/shell/ui/main_window.h"
#include "tabwright/shell/ui/splash_window.h"
#include "tabwright/shell/window_geometry.h"

#include <QApplication>
#include <QScreen>

#include <filesystem>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The name message boxes carry; not a display name, which the window system would append to
    // every window title.
    QApplication::setApplicationName(QStringLiteral("Ordinel排课软件 V2018.88 增强版"));
    tabwright::shell::ui::SplashWindow splash;
    splash.show();
    splash.setProgress(QString(6, u'.'));
    // Dates, file dialogs and message-box buttons in Chinese, whatever the system's language.
    common::ui::useChineseLocale(app);
    splash.setProgress(QString(24, u'.'));
    const std::filesystem::path programFolder =
        common::ui::utf8(QCoreApplication::applicationDirPath());
    tabwright::shell::ui::MainWindow window(tabwright::shell::defaultSettingsFile(programFolder));
    splash.setProgress(QString(36, u'.'));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const auto origin = tabwright::shell::centredOrigin(area.width(), area.height(),
                                                            window.width(), window.height());
        window.move(area.left() + origin.left, area.top() + origin.top);
    }
    splash.setProgress(QString(48, u'.'));
    splash.close();
    window.show();
    // A .tz file named on the command line is opened at start; no argument is needed.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        window.openFile(common::ui::utf8(arguments.at(1)));
    }
    return QApplication::exec();
}
