#pragma once

// The main window: menus and tool bar wired to the session and the scheduling commands, the
// whole-school grid, the two-panel status bar and the close query.

#include "common/random_source.h"
#include "common/ui/qt_user_dialogs.h"
#include "tabwright/conditions/position_editor.h"
#include "tabwright/engine/run_options.h"
#include "tabwright/shell/main_grid.h"
#include "tabwright/shell/session.h"
#include "tabwright/views/free_teachers.h"
#include "tabwright/views/view_lines.h"

#include <QMainWindow>

#include <filesystem>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QStackedWidget;

namespace tabwright::engine {
class SchedulingCommands;
struct RunSummary;
} // namespace tabwright::engine

namespace tabwright::views::ui {
struct ViewWindowState;
} // namespace tabwright::views::ui

namespace tabwright::shell::ui {

class GridWidget;

class MainWindow final : public QMainWindow {
public:
    explicit MainWindow(const std::filesystem::path& settingsFile, QWidget* parent = nullptr);
    ~MainWindow() override;

    Session& session() { return *m_session; }
    MainGrid& grid() { return *m_grid; }
    GridWidget* gridWidget() { return m_gridWidget; }
    // True while the start-up picture covers the grid.
    bool pictureShown() const;
    common::ui::QtProgress& progress() { return *m_progress; }
    // Opens a file as the open command does after its dialog.
    void openFile(const std::filesystem::path& file);
    // Runs a scheduling command by its handler; false while another run is active.
    // report: say afterwards what the run placed, missed and relaxed (not after a clearing).
    bool runCommand(engine::RunSummary (engine::SchedulingCommands::*handler)(),
                    bool report = true);
    // The status bar's text (after a run: how many lessons are placed and missing).
    QString statusText() const;
    // The menu action with this caption (tests click them).
    QAction* action(const QString& caption) const;
    void refreshAll();
    // The timetable view in a mode: for a name, or (empty) after the chooser; the main grid is
    // rebuilt when it closes.
    // After a window that changed the timetable: the grid afresh, selection cleared.
    void showChangedTimetable();
    // "第1步：周课时节数设置与修改", also from the Excel import's school-type question.
    void openWeekWindow(QWidget* parent);
    void openView(views::ViewMode mode, const std::string& name);
    // A position editor case from the "排课条件" menu: its prerequisites, the entity, the window.
    void openPositions(conditions::PositionCase kind);

protected:
    void closeEvent(QCloseEvent* event) override;
    void openSchedulingSettings();

private:
    // The file menu's items that the tool bar repeats.
    struct FileActions {
        QAction* newFile = nullptr;
        QAction* open = nullptr;
        QAction* save = nullptr;
    };

    // The menu bar from left to right, then the tool bar.
    void buildMenus();
    FileActions buildFileMenu();
    void buildConditionsMenu();
    void buildSchedulingMenu();
    void buildViewMenu();
    void buildInvigilationMenu();
    void buildStatisticsMenu();
    void buildPrintMenu();
    void buildHelpMenu();
    void buildToolBar(const FileActions& file);
    // A menu item; one that changes the timetable is disabled while a run is active.
    QAction* addItem(QMenu* menu, const QString& caption, std::function<void()> handler,
                     bool changesTimetable = false);
    void updateCaption();
    // "已排 X/Y 节，未排 N 节" for the timetable as it stands, once it has lessons.
    void showPlacedCount();
    void setRunning(bool running);
    void changePassword();
    static std::filesystem::path dataFolder();

    std::unique_ptr<common::ui::QtUserDialogs> m_dialogs;
    std::unique_ptr<common::ui::QtProgress> m_progress;
    std::unique_ptr<Session> m_session;
    std::filesystem::path m_settingsFile; // path.ini
    std::unique_ptr<MainGrid> m_grid;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_picture = nullptr; // covers the grid until a file is open or tables are built
    GridWidget* m_gridWidget = nullptr;
    QLabel* m_status = nullptr;
    engine::RunOptions m_options;
    bool m_running = false;
    QList<QAction*> m_timetableActions; // disabled while a run is active
    // The view's options, grid font and sizes, kept while the program runs.
    std::unique_ptr<views::ui::ViewWindowState> m_viewState;
    // The free-teacher finder's condition store and upper grade ticks, kept while the program runs.
    views::FreeTeacherState m_freeTeachers;
};

} // namespace tabwright::shell::ui
