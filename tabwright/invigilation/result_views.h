#pragma once

// The three views of the arranged sheet as text grids (6 the invigilation table, 7 the counts,
// 8 the details), the adjustments by hand on view 6 (the pending selection and its swap, removal,
// setting a cell), the shown view as a workbook and the print buffers of the three kinds.

#include "common/progress.h"
#include "common/user_dialogs.h"
#include "spreadsheet/workbook.h"
#include "tabwright/invigilation/invigilation_data.h"
#include "tabwright/reports/report_buffer.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabwright::invigilation {

enum class View { Table = 6, Counts = 7, Details = 8 };

inline constexpr std::string_view kChooseToWorkOn = "请选择要操作的监考教师(按住Ctrl键可多选)";
inline constexpr std::string_view kCountsDiffer = "您要对换的监考教师数量不相等，对换不能完成!";
inline constexpr std::string_view kChooseCell = "请选择要操作的单元格!";
inline constexpr std::string_view kArrangeFirst = "自动排监考表后，才能手动安排!";
inline constexpr std::string_view kChooseByHand = "请选择监考教师(按住Ctrl键可多选)";
inline constexpr std::string_view kSaveViewTitle = "请输入文件名";
inline constexpr std::string_view kSaveViewFilter = "Excel 文件(*.xlsx)|*.xlsx";
inline constexpr std::string_view kCopyProgressCaption = "正复制到Excel,请稍候...";

// A column is as wide as `times` × the width of `measure` + `extra` pixels; an empty measure
// keeps the grid's default width.
struct ColumnWidth {
    std::string measure;
    int times = 1;
    int extra = 0;
    friend bool operator==(const ColumnWidth&, const ColumnWidth&) = default;
};

// A view as the result grid shows it. Line breaks in texts are "\n".
struct ViewGrid {
    View view = View::Table;
    int fixedRows = 0;
    int fixedColumns = 0;
    std::vector<std::vector<std::string>> cells; // [row][column]
    std::vector<ColumnWidth> widths;             // per column

    int rowCount() const { return static_cast<int>(cells.size()); }
    int columnCount() const { return cells.empty() ? 0 : static_cast<int>(cells.front().size()); }
    std::string text(int row, int column) const;
};

// The invigilators of a cell as view 6 and the printed table show them: separated by two spaces
// (view 6), each followed by two spaces (print).
std::string invigilatorsShown(const std::vector<std::string>& names);
std::string invigilatorsPrinted(const std::vector<std::string>& names);

// View 6: a header row of exam times and a header column of rooms (at least two rows and two
// columns, also without a sheet); the data cell of (exam, room) at row room + 1, column exam + 1.
ViewGrid invigilationTable(const Sheet* sheet, bool subjectsInTable);
// View 7, when the sheet has rooms and exam times.
std::optional<ViewGrid> countsView(const Sheet& sheet);
// View 8, when the sheet has rooms and exam times.
std::optional<ViewGrid> detailsView(const Sheet& sheet, bool subjectsInDetails);

// Every name in the sheet in order of first appearance (exam time by exam time, room by room),
// with the number of cells listing it.
std::vector<std::pair<std::string, int>> invigilationCounts(const Sheet& sheet);

// The pending selection of view 6: a cell, the names chosen in it and the cells highlighted.
struct PendingSelection {
    int exam = -1;
    int room = -1;
    std::vector<std::string> names;
    std::vector<std::pair<int, int>> highlighted; // (exam, room)

    bool active() const { return exam >= 0 && room >= 0; }
    bool isPending(int e, int r) const { return active() && e == exam && r == room; }
    bool isHighlighted(int e, int r) const;
    void drop() { *this = PendingSelection{}; }
};

// A click on the data cell (exam, room) of view 6: chooses the pending names, drops them, or
// swaps them with names chosen in the clicked cell. True when the sheet changed.
bool clickCell(Sheet& sheet, PendingSelection& pending, int exam, int room,
               common::UserDialogs& dialogs);
// "清除当前所选择的监考教师": the pending names leave their cell. True when the sheet changed.
bool removePending(Sheet& sheet, PendingSelection& pending, common::UserDialogs& dialogs);
// "在所选单元格安排监考教师" on the data cell (exam, room): the chosen names become the cell's.
// gridNames are the names of the invigilator grid. True when the sheet changed.
bool setByHand(Sheet* sheet, int exam, int room, const std::vector<std::string>& gridNames,
               common::UserDialogs& dialogs);

// The view on the first sheet of a workbook, grid cell (r, c) at row r, column c (1-based in the
// spreadsheet program: r + 1, c + 1), every cell text.
spreadsheet::Workbook viewWorkbook(const ViewGrid& grid);
// "存为Excel 文件": asks for a file and writes the view as .xlsx. The file written, or nothing
// when cancelled or failed (then said).
std::optional<std::filesystem::path> saveViewAsWorkbook(const ViewGrid& grid,
                                                        common::UserDialogs& dialogs,
                                                        common::Progress& progress,
                                                        const std::filesystem::path& startFolder);

// "打       印": kind 6 from the sheet; kinds 7 and 8 from the shown grid ("c.r|text|").
reports::ReportBuffer tableReport(const Sheet& sheet, bool subjectsInTable);
reports::ReportBuffer gridReport(const ViewGrid& grid);

} // namespace tabwright::invigilation
