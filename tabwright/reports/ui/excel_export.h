#pragma once

// "将排课基本数据导出到Excel " with a progress window, and the small window "将课表导出到Excel模板"
// ("课表导出到Excel模板"): two buttons shown disabled and the video demonstration.

#include "common/user_dialogs.h"

#include <QDialog>

#include <filesystem>
#include <functional>

class QPushButton;

namespace tabwright::shell {
class Session;
}

namespace tabwright::reports::ui {

// The menu command: the session's chooser and save dialog, a progress window over parent.
void exportBasicData(shell::Session& session, QWidget* parent);

class TemplateExportWindow final : public QDialog {
public:
    TemplateExportWindow(common::UserDialogs& dialogs, QWidget* parent);

    // Opens the window modally, centred on the screen; nothing when it is already showing.
    static void open(shell::Session& session, common::UserDialogs& dialogs, QWidget* parent);

    QPushButton* copyButton() const { return m_copy; }
    QPushButton* folderButton() const { return m_folder; }
    QPushButton* videoButton() const { return m_video; }

    // "视频演示": help/videos/print-excel.webm under the data folder.
    void playVideo();

    void setDataFolder(std::filesystem::path folder) { m_dataFolder = std::move(folder); }
    void setOpenFile(std::function<bool(const std::filesystem::path&)> open) {
        m_openFile = std::move(open);
    }

private:
    common::UserDialogs& m_dialogs;
    QPushButton* m_copy = nullptr;
    QPushButton* m_folder = nullptr;
    QPushButton* m_video = nullptr;
    std::filesystem::path m_dataFolder;
    std::function<bool(const std::filesystem::path&)> m_openFile;
};

} // namespace tabwright::reports::ui
