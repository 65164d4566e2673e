/*
 * Turns skin files into the application's style sheet. applySkin reads a skin.ini through
 * readSkinFile and then the sheet it names through applyStyleSheetFile, so the application-wide
 * sheet changes only after both reads succeed. Start-up and the skin command both go through
 * applySkin, with the built-in empty sheet as the last resort at start-up.
 */
#include "tabwright/shell/ui/skin_loader.h"

#include "common/ui/qt_text.h"
#include "tabwright/shell/skins.h"

#include <QApplication>
#include <QFile>

namespace fs = std::filesystem;

namespace tabwright::shell::ui {

QString builtInStyleSheet() {
    // The platform's own look: the grid paints its cell colours itself either way.
    return {};
}

void applyBuiltInSkin() { qApp->setStyleSheet(builtInStyleSheet()); }

bool applyStyleSheetFile(const fs::path& styleSheet) {
    QFile file(common::ui::qt(styleSheet.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A read error after a successful open also leaves the current sheet in place, rather than
    // applying a partial file.
    if (file.error() != QFileDevice::NoError) {
        return false;
    }
    qApp->setStyleSheet(QString::fromUtf8(bytes));
    return true;
}

bool applySkin(const fs::path& skinIni, std::string* error) {
    const SkinSheet sheet = readSkinFile(skinIni);
    if (!sheet.styleSheet) {
        if (error) {
            *error = sheet.error;
        }
        return false;
    }
    if (!applyStyleSheetFile(*sheet.styleSheet)) {
        if (error) {
            *error = "无法读取样式表文件：" + sheet.styleSheet->generic_string();
        }
        return false;
    }
    return true;
}

void applyStartupSkin(const fs::path& settingsFile) {
    const std::optional<fs::path> remembered = rememberedSkin(settingsFile);
    if (!remembered || !applySkin(*remembered)) {
        applyBuiltInSkin();
    }
}

bool chooseSkin(std::string_view caption, const fs::path& dataFolder,
                const fs::path& settingsFile) {
    // Qualified because the unqualified name would find this function first and call it again.
    const SkinChoice choice = shell::chooseSkin(caption, dataFolder, settingsFile);
    return choice.skinFile && applySkin(*choice.skinFile);
}

} // namespace tabwright::shell::ui
