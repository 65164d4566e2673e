#pragma once

// The position editor window: the week grid of one class's, course's, teacher's, venue's or
// teaching group's limits, or of fixed lessons, over PositionEditor. A left click sets or clears a
// cell, a right click marks it for copying.

#include "common/ui/guarded_dialog.h"
#include "tabwright/conditions/position_editor.h"

#include <filesystem>
#include <functional>
#include <string>

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace tabwright::conditions::ui {

class PositionDialog final : public common::ui::GuardedDialog {
public:
    PositionDialog(shell::Session& session, PositionCase kind, std::string entity, QWidget* parent);

    PositionEditor& editor() { return m_editor; }
    QTableWidget* grid() const { return m_grid; }
    QListWidget* lessonList() const { return m_lessons; }

    void clickCell(int row, int column);
    void markCell(int row, int column);
    // "确        定": saves and closes.
    void confirm();
    void refresh();

    // Where "视频演示" looks for help/videos/positions.webm and how it opens the file.
    void setDataFolder(std::filesystem::path folder) { m_dataFolder = std::move(folder); }
    void setFileOpener(std::function<bool(const std::filesystem::path&)> open) {
        m_openFile = std::move(open);
    }

protected:
    bool mayClose() override;

private:
    void playVideo();

    shell::Session& m_session;
    PositionEditor m_editor;
    QTableWidget* m_grid = nullptr;
    QListWidget* m_lessons = nullptr;
    std::array<QRadioButton*, 3> m_restrictions{};
    QCheckBox* m_partners = nullptr;
    std::filesystem::path m_dataFolder;
    std::function<bool(const std::filesystem::path&)> m_openFile;
};

} // namespace tabwright::conditions::ui
