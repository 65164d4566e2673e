/*
 * Provides two menu actions: a basic-data export that runs under a Qt progress window over the
 * parent, and a small modal template-export dialog. The dialog stacks three buttons in one column.
 * The copy and folder buttons are created disabled and nothing here connects them; only the video
 * button is connected, to playVideo. The data folder defaults to the application folder, and the
 * file opener defaults to the desktop URL handler. The setters can replace both before playVideo
 * uses them.
 */
#include "tabwright/reports/ui/excel_export.h"

#include "common/ui/qt_text.h"
#include "common/ui/qt_user_dialogs.h"
#include "tabwright/reports/basic_export.h"
#include "tabwright/reports/ui/centred_window.h"
#include "tabwright/shell/help_files.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tabwright::reports::ui {

using common::ui::qt;
using common::ui::utf8;

void exportBasicData(shell::Session& session, QWidget* parent) {
    // The progress window lives on the stack only for the length of runBasicExport and is
    // destroyed as soon as the export returns.
    common::ui::QtProgress progress(parent);
    runBasicExport(session, progress);
}

TemplateExportWindow::TemplateExportWindow(common::UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs),
      m_dataFolder(utf8(QCoreApplication::applicationDirPath())),
      m_openFile([](const std::filesystem::path& file) {
          // The path is made absolute and given forward slashes before it becomes a file URL, so a
          // relative data folder still opens the right file; the result is whether the desktop
          // accepted the URL.
          return QDesktopServices::openUrl(
              QUrl::fromLocalFile(qt(std::filesystem::absolute(file).generic_string())));
      }) {
    setWindowTitle(QStringLiteral("将课表导出到Excel模板"));
    setModal(true);
    // Each button is parented to the dialog, so Qt deletes it with the window. With autoDefault
    // off, a focused button does not become the dialog's default for Enter.
    const auto button = [this](const char* text, const char* name) {
        auto* b = new QPushButton(qt(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(180);
        return b;
    };
    m_copy = button("复制课表内容", "copy");
    m_folder = button("打开Excel模板文件夹", "folder");
    m_video = button("视频演示", "video");
    m_copy->setEnabled(false);
    m_folder->setEnabled(false);
    connect(m_video, &QPushButton::clicked, this, [this] { playVideo(); });

    auto* layout = new QVBoxLayout(this);
    for (QPushButton* b : {m_copy, m_folder, m_video}) {
        layout->addWidget(b);
    }
    adjustSize();
}

void TemplateExportWindow::open(shell::Session&, common::UserDialogs& dialogs, QWidget* parent) {
    // One flag is shared by every call. A second request while the modal loop is running returns
    // at once, and the flag is cleared only after exec returns.
    static bool showing = false;
    if (showing) {
        return;
    }
    showing = true;
    // The window is a stack object, so it is destroyed when open returns; each opening builds
    // fresh buttons.
    TemplateExportWindow window(dialogs, parent);
    centreOnScreen(window);
    window.exec();
    showing = false;
}

void TemplateExportWindow::playVideo() {
    shell::playHelpVideo("print-excel.webm", m_dataFolder, m_dialogs, m_openFile);
}

} // namespace tabwright::reports::ui
