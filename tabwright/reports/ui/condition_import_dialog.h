#pragma once

// "从excel导入排课条件": the two ways of importing courses, classes, teachers and plans (a workbook
// file, or the table copied to the clipboard), the import hints, the demonstration video, and the
// panel importing the venues the same two ways. Before every import, when no school type is
// chosen, the person may go to the week window instead.

#include <QDialog>

#include <filesystem>
#include <functional>
#include <string>

class QPushButton;

namespace tabwright::shell {
class Session;
}

namespace tabwright::reports::ui {

class ConditionImportDialog final : public QDialog {
public:
    ConditionImportDialog(shell::Session& session, QWidget* parent);

    // How the school-type question's "是" opens the week window (which lives above this library);
    // parent is this window.
    using WeekWindow = std::function<void(QWidget* parent)>;

    // Opens the window modally.
    static void open(shell::Session& session, WeekWindow weekWindow, QWidget* parent);

    // Tests replace the week window and the clipboard.
    void setWeekWindow(WeekWindow open) { m_weekWindow = std::move(open); }
    void setClipboardText(std::function<std::string()> text) { m_clipboard = std::move(text); }
    void setDataFolder(std::filesystem::path folder) { m_dataFolder = std::move(folder); }
    void setOpenFile(std::function<bool(const std::filesystem::path&)> open) {
        m_openFile = std::move(open);
    }

    // The buttons.
    void importWorkbook();       // "请选择excel数据表导入操作"
    void importClipboard();      // "从表格粘贴数据"
    void importVenueWorkbook();  // "请选择数据文件导入"
    void importVenueClipboard(); // "从表格粘贴数据" of the venue panel
    void showHints();            // "数据导入提示"
    void playVideo();            // "视频演示"

private:
    // The school-type question; false when the week window opened instead.
    bool readyToImport();

    shell::Session& m_session;
    WeekWindow m_weekWindow;
    std::function<std::string()> m_clipboard;
    std::filesystem::path m_dataFolder;
    std::function<bool(const std::filesystem::path&)> m_openFile;
};

} // namespace tabwright::reports::ui
