#pragma once

// The timetable view window: one class's, teacher's or venue's week over TimetableView, the
// adjustment's buttons in class mode, the lock in teacher mode, the floating teacher timetable,
// the popup and the "why not here" tooltip. Everything it shows comes from the logic.

#include "tabwright/shell/session.h"
#include "tabwright/views/timetable_view.h"

#include <QDialog>
#include <QFont>
#include <QPoint>

#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tabwright::conditions::ui {
class FloatingTimetable;
}

namespace tabwright::views::ui {

// What the view keeps from one opening to the next (the window itself is made each time).
struct ViewWindowState {
    ViewSettings settings;
    std::optional<QFont> font;
    // Set from the popup ("表格宽度", "表格高度"); until then the grid fits its texts.
    std::optional<int> columnWidth;
    std::optional<int> rowHeight;
    std::optional<QPoint> floatingPosition;
};

class TimetableWindow final : public QDialog {
public:
    TimetableWindow(shell::Session& session, ViewWindowState& state, QWidget* parent);
    ~TimetableWindow() override;

    // The one entry point: a menu command (no name: the chooser asks) or a given name (the grid
    // popup, the check window, the floating timetable). Shows the view modally; false when it
    // could not be shown.
    static bool open(shell::Session& session, ViewWindowState& state, ViewMode mode,
                     const std::string& name, QWidget* parent);

    // Builds the view without showing it modally (open() and the tests).
    bool start(ViewMode mode, const std::string& name);

    TimetableView& view() { return m_view; }
    QTableWidget* grid() const { return m_grid; }
    QLabel* statusLabel() const { return m_status; }
    conditions::ui::FloatingTimetable* floating() const { return m_floating; }

    // What the grid's mouse does, for the widgets and the tests.
    void clickCell(int row, int column);
    void doubleClickCell(int row, int column);
    void choosePopup(int row, int column, int item);
    QString toolTipAt(int row, int column);
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void build();
    void popup(const QPoint& at);
    void showFloating(bool shown);
    void followTeacher(common::Position position);
    void animate(common::Position from, common::Position to);
    void askSize(bool width);
    void fitCells();

    shell::Session& m_session;
    ViewWindowState& m_state;
    TimetableView m_view;
    QTableWidget* m_grid = nullptr;
    QLabel* m_status = nullptr;
    std::array<QCheckBox*, 4> m_options{};
    std::array<QPushButton*, 3> m_navigation{};
    QCheckBox* m_lock = nullptr;
    QCheckBox* m_showTeacher = nullptr;
    QCheckBox* m_smart = nullptr;
    QCheckBox* m_animation = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
    std::vector<QWidget*> m_classOnly;
    conditions::ui::FloatingTimetable* m_floating = nullptr;
    bool m_refreshing = false;
};

} // namespace tabwright::views::ui
