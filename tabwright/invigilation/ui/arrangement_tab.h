#pragma once

// "第4步：自动排设监考表": the options, the arrangement, the three result views, the adjustments by
// hand, Excel and printing. It lives inside the invigilation window, which lends it the steps of
// the other tabs through WindowLink.

#include "tabwright/invigilation/invigilation_data.h"
#include "tabwright/invigilation/result_views.h"
#include "tabwright/reports/report_buffer.h"
#include "tabwright/shell/session.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace tabwright::invigilation::ui {

// What tab 4 needs of the window around it.
struct WindowLink {
    // Saves the three tabs; false when refused (its message shown).
    std::function<bool()> save;
    // Loads the tables from the document and the plan tree (ask: the occupied-periods question
    // may be asked); nothing on failure (its message shown).
    std::function<std::optional<Tables>(bool ask)> loadTables;
    // The distinct trimmed names of the invigilator grid, in grid order.
    std::function<std::vector<std::string>()> invigilatorNames;
    // Sets the window's modified flag.
    std::function<void()> setModified;
    // Opens "考试时间占用设置".
    std::function<void()> openOccupiedPeriods;
};

class ArrangementTab final : public QWidget {
public:
    // The tick boxes of the two option groups, in the order shown.
    enum class Option {
        SubjectFirst,
        SubjectAvoid,
        GradeFirst,
        GradeAvoid,
        SameRoom,
        AvoidSameRoom,
        UnexaminedGradesOff,
        AvoidLessons,
        SubjectsInTable,
        SubjectsInDetails,
    };

    // The boxes show the session's options; the grid shows the session's sheet (view 6).
    ArrangementTab(shell::Session& session, WindowLink link, QWidget* parent);

    QCheckBox* optionBox(Option option) const { return m_boxes.at(option); }
    QTableWidget* grid() const { return m_grid; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* setButton() const { return m_set; }
    View view() const { return m_view; }
    const ViewGrid& shown() const { return m_shown; }
    const PendingSelection& pending() const { return m_pending; }
    // The grid's texts, row by row.
    std::vector<std::vector<std::string>> gridTexts() const;

    // Arrangements draw from a generator seeded from the clock unless a seed is set here.
    void setSeed(std::optional<std::uint64_t> seed) { m_seed = seed; }
    // How the report editor is opened over the session's report buffer (tests look at it
    // instead of a modal window).
    void setOpenReport(std::function<void()> open) { m_openReport = std::move(open); }

    // "排设监考表"; true when a new sheet was made (and shown).
    bool arrange();
    // "提       示"
    void showHint();
    // "显示监考表", "统计各教师监考次数", "显示各教师监考明细表"; false when the view could
    // not be shown (no sheet, or the tables did not load for the details).
    bool showView(View view);
    // A click on a cell of the grid (view 6 only).
    void cellClicked(int row, int column);
    // "清除当前所选择的监考教师"
    void removeSelected();
    // "在所选单元格安排监考教师" on the grid's current cell.
    void setSelectedByHand();
    // "存为Excel 文件"
    std::optional<std::filesystem::path> saveAsExcel();
    // "打       印": the shown view into the session's report buffer, then the report editor.
    bool print();

private:
    void build();
    void optionToggled(Option option, bool on);
    void redraw();
    void fill(const ViewGrid& grid);
    void sheetChanged(bool changed);
    Sheet* sheet();

    shell::Session& m_session;
    WindowLink m_link;
    std::map<Option, QCheckBox*> m_boxes;
    QTableWidget* m_grid = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_set = nullptr;
    View m_view = View::Table;
    ViewGrid m_shown;
    PendingSelection m_pending;
    std::optional<std::uint64_t> m_seed;
    std::function<void()> m_openReport;
    bool m_loading = false;
};

} // namespace tabwright::invigilation::ui
