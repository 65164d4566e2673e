#pragma once

// The timetable view as logic: one class's, teacher's or venue's week, its texts, status bar,
// navigation over the section lines, popup captions, double clicks, the teacher lock and the
// print buffer. In class mode the manual adjustment works on the same class (adjustment.h). The
// window paints what this says; positions are (day, period) with the holding area at day
// daycount + 1 in class mode.

#include "common/position.h"
#include "tabwright/reports/report_buffer.h"
#include "tabwright/shell/session.h"
#include "tabwright/views/adjustment.h"
#include "tabwright/views/view_lines.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tabwright::views {

// What the view keeps between openings: the display options and the adjustment's check boxes.
struct ViewSettings {
    DisplayOptions options;
    AdjustmentOptions adjustment;
    bool floatingTimetable = false;
};

// The answer to "表格宽度" or "表格高度": its first run of digits when above 0.
std::optional<int> gridSizeFrom(const std::string& answer);

enum class CellColour { Plain, ButtonFace, Holding, Selected, Candidate, SameCourse };

class TimetableView {
public:
    TimetableView(shell::Session& session, ViewSettings& settings, std::uint64_t seed);

    // "班级课表查看与调整", "教师课表查看", "场地课表查看": initialise, choose a name, build. False
    // when nothing is to be shown (a message has said why, or the chooser was cancelled).
    bool openFromMenu(ViewMode mode);
    // The grid popup, the timetable check and the floating timetable open a given name.
    bool openFor(ViewMode mode, const std::string& name);

    ViewMode mode() const { return m_mode; }
    const std::string& name() const { return m_name; }
    // The class shown in class mode, else -1.
    int classIndex() const;
    std::string title() const;
    const std::vector<ViewLine>& lines() const { return m_lines; }

    // Grid shape: data columns (days, and the holding area in class mode) and period rows.
    int columns() const;
    int rows() const;
    std::string columnHeader(int day) const;
    // The period named by its day part and its number within it ("上午3").
    std::string rowHeader(int period) const;
    // A red line under the last early, morning and afternoon period.
    bool redLineAfter(int period) const;
    std::string text(common::Position position) const;
    CellColour colour(common::Position position) const;
    std::string status() const;

    // Captions of the three modes' controls.
    std::array<std::string, 3> optionCaptions() const;
    std::array<std::string, 3> navigationCaptions() const;

    void setOptions(const DisplayOptions& options);
    const DisplayOptions& options() const { return m_settings.options; }
    // Rebuilds the lines from the engine (after a change).
    void refill();

    void showUnplaced();
    void previous();
    void next();
    void other();

    // The popup's first two captions for a right click at the position.
    std::array<std::string, 2> popupCaptions(common::Position position) const;
    // Item 1 or 2 of the popup as captioned for the position.
    void choosePopup(common::Position position, int item);
    void doubleClick(common::Position position);

    // The teacher lock, teacher mode only.
    bool locked() const;
    void setLocked(bool locked);

    reports::ReportBuffer print() const;

    // Class mode: the adjustment of the class shown.
    Adjustment& adjustment() { return m_adjustment; }
    const Adjustment& adjustment() const { return m_adjustment; }
    // A left click on a data cell (class mode; the other modes ignore it).
    void click(common::Position position);

    // The teacher the floating timetable follows after a click at the position: the cell's
    // teacher, else the first of its plan line; -1 when there is none.
    int floatingTeacher(common::Position position) const;

private:
    // Builds the lines for a name in a mode; false when the name cannot be shown.
    bool build(ViewMode mode, const std::string& name);
    bool switchTo(ViewMode mode, const std::string& name);
    std::vector<std::string> sectionNames() const;
    void navigateTo(const std::string& name);
    int teacherIndex() const;
    std::vector<std::pair<std::string, std::string>> venuePlanLines() const;

    shell::Session& m_session;
    ViewSettings& m_settings;
    ViewMode m_mode = ViewMode::Class;
    std::string m_name;
    // The venue title reads "] 使用详情" as opened and "]使用详情" after moving on.
    bool m_navigated = false;
    std::vector<ViewLine> m_lines;
    std::map<std::pair<int, int>, std::string> m_texts;
    Adjustment m_adjustment;
};

} // namespace tabwright::views
