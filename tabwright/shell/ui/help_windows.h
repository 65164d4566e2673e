#pragma once

// The operating guide and the video demonstration window.

#include <QDialog>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>

class QListWidget;
class QPushButton;

namespace tabwright::shell::ui {

// How the help windows reach the outside world; tests replace both.
struct HelpActions {
    std::function<bool(const QUrl&)> open;                // hand a file to the system; false
                                                          // when it has nothing to open it with
    std::function<void(QWidget*, const QString&)> inform; // an information box
};

// QDesktopServices::openUrl (the desktop's handler: a video player or web browser for the
// recordings, a browser for the manual) and QMessageBox::information.
HelpActions systemHelpActions();

// Opens help/help.chm (or help/index.html, the manual as shipped) under the data folder with the
// system's viewer, or says that it is missing or that nothing could show it.
void openOperatingGuide(QWidget* parent, const std::filesystem::path& dataFolder,
                        const HelpActions& actions = systemHelpActions());

// "常见问题视频演示": pick a topic and play its recording (help/videos/ under the data folder);
// a missing recording or player is said in an information box.
class VideoDemoDialog final : public QDialog {
public:
    explicit VideoDemoDialog(std::filesystem::path dataFolder, QWidget* parent = nullptr,
                             HelpActions actions = systemHelpActions());

    QListWidget* topics() const { return m_topics; }
    QPushButton* playButton() const { return m_play; }
    QPushButton* closeButton() const { return m_close; }
    void play();

private:
    std::filesystem::path m_dataFolder;
    HelpActions m_actions;
    QListWidget* m_topics = nullptr;
    QPushButton* m_play = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace tabwright::shell::ui
