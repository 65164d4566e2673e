/*
 * Turns an invigilation sheet into grids for display, handles hand adjustments to the sheet's
 * cells, and exports grids as an xlsx workbook or as report lines. invigilationTable, countsView
 * and detailsView each build a ViewGrid from the sheet's cells through Sheet::at(exam, room); the
 * last two share the first-seen counts from invigilationCounts. Adjustments go through a
 * PendingSelection: one clickCell call records the names and cell to move, and a later clickCell,
 * removePending or a repeat click on the same cell uses or drops it. copyRow feeds both workbook
 * paths, and ViewGrid::text lets it and gridReport read any cell index.
 */
#include "tabwright/invigilation/result_views.h"

#include "spreadsheet/xlsx_writer.h"

#include <algorithm>

namespace tabwright::invigilation {

namespace {

// Exact, case-sensitive match of whole strings.
bool listed(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Strips every '\n' and '\r', so an exam time or subject text with line breaks stays on one line
// in a detail cell.
std::string withoutLineFeeds(std::string text) {
    std::erase(text, '\n');
    std::erase(text, '\r');
    return text;
}

// Whether a name is listed in some cell of the exam time.
bool listedAt(const Sheet& sheet, int exam, std::string_view name) {
    for (int room = 0; room < sheet.roomCount; ++room) {
        if (listed(sheet.at(exam, room).invigilators, name)) {
            return true;
        }
    }
    return false;
}

// Gives each row its own vector of columns, so at() can write any cell inside the size chosen
// here.
std::vector<std::vector<std::string>> emptyCells(int rows, int columns) {
    return std::vector<std::vector<std::string>>(
        static_cast<std::size_t>(rows),
        std::vector<std::string>(static_cast<std::size_t>(columns)));
}

// Indexes without the range check of ViewGrid::text, so callers only pass cells within the size
// they gave emptyCells.
std::string& at(ViewGrid& grid, int row, int column) {
    return grid.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

} // namespace

// Any index outside the grid reads as an empty string, so copyRow and gridReport can ask for any
// cell without failing.
std::string ViewGrid::text(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
        return {};
    }
    return cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// Two spaces go only between names, so {"A","B"} gives "A  B" and one name gives just that name.
std::string invigilatorsShown(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : "  ") + name;
    }
    return text;
}

// Each name is followed by two spaces, so {"A","B"} gives "A  B  " and an empty list gives "".
std::string invigilatorsPrinted(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += name + "  ";
    }
    return text;
}

// Row 0 holds the exam times and column 0 the room names; 3 exams and 5 rooms give 6 rows by 4
// columns. With no sheet or no cells, the grid is still at least 2 by 2, so its fixed row and
// column have one body cell beside them.
ViewGrid invigilationTable(const Sheet* sheet, bool subjectsInTable) {
    ViewGrid grid;
    grid.view = View::Table;
    grid.fixedRows = 1;
    grid.fixedColumns = 1;
    const int exams = sheet ? std::max(sheet->examCount, 0) : 0;
    const int rooms = sheet ? std::max(sheet->roomCount, 0) : 0;
    const int columns = std::max(exams + 1, 2);
    grid.cells = emptyCells(std::max(rooms + 1, 2), columns);
    grid.widths.assign(static_cast<std::size_t>(columns), ColumnWidth{"2005-11-25", 2, 0});
    if (!sheet || sheet->empty()) {
        return grid;
    }
    // Each column title comes from the exam's cell in room 0, and each row title from the room's
    // cell in exam 0.
    for (int x = 0; x < exams; ++x) {
        at(grid, 0, x + 1) = sheet->at(x, 0).examTime;
    }
    for (int r = 0; r < rooms; ++r) {
        at(grid, r + 1, 0) = sheet->at(0, r).roomName;
        for (int x = 0; x < exams; ++x) {
            const SheetCell& cell = sheet->at(x, r);
            std::string text = invigilatorsShown(cell.invigilators);
            // The subjects go on a second line of the cell, below the names.
            if (subjectsInTable) {
                text += "\n" + cell.subjects;
            }
            at(grid, r + 1, x + 1) = std::move(text);
        }
    }
    return grid;
}

// Names appear in the order first met while scanning sheet.cells. A name listed twice in one cell
// counts twice. The search is linear, so the cost grows with names times listings.
std::vector<std::pair<std::string, int>> invigilationCounts(const Sheet& sheet) {
    std::vector<std::pair<std::string, int>> counts;
    for (const SheetCell& cell : sheet.cells) {
        for (const std::string& name : cell.invigilators) {
            const auto found = std::find_if(counts.begin(), counts.end(),
                                            [&](const auto& c) { return c.first == name; });
            if (found == counts.end()) {
                counts.emplace_back(name, 1);
            } else {
                ++found->second;
            }
        }
    }
    return counts;
}

std::optional<ViewGrid> countsView(const Sheet& sheet) {
    if (sheet.empty()) {
        return std::nullopt;
    }
    const std::vector<std::pair<std::string, int>> counts = invigilationCounts(sheet);
    const int n = static_cast<int>(counts.size());
    // Rows are n ÷ 4 rounded up, and names fill each name/count pair of columns top to bottom. For
    // n = 10 that gives 3 rows: i 0–2 in pair 0, 3–5 in pair 1, 6–8 in pair 2, and i 9 at row 1 of
    // pair 3. With n = 0 only the title row is left, and the division below never runs.
    const int rows = (n + 3) / 4;
    ViewGrid grid;
    grid.view = View::Counts;
    grid.cells = emptyCells(rows + 1, 8);
    grid.widths.assign(8, ColumnWidth{"监考教师", 1, 3});
    // Four name/count pairs give eight columns: 0/1, 2/3, 4/5 and 6/7.
    for (int pair = 0; pair < 4; ++pair) {
        at(grid, 0, 2 * pair) = "监考教师";
        at(grid, 0, 2 * pair + 1) = "监考次数";
    }
    for (int i = 0; i < n; ++i) {
        const int pair = i / rows;
        const int row = 1 + i % rows;
        at(grid, row, 2 * pair) = counts[static_cast<std::size_t>(i)].first;
        at(grid, row, 2 * pair + 1) = std::to_string(counts[static_cast<std::size_t>(i)].second);
    }
    return grid;
}

// One row per invigilator in counts order. The columns are the exam times plus a last count
// column, so exams + 2 in all.
std::optional<ViewGrid> detailsView(const Sheet& sheet, bool subjectsInDetails) {
    if (sheet.empty()) {
        return std::nullopt;
    }
    const std::vector<std::pair<std::string, int>> counts = invigilationCounts(sheet);
    const int exams = sheet.examCount;
    ViewGrid grid;
    grid.view = View::Details;
    grid.fixedRows = 1;
    grid.fixedColumns = 1;
    grid.cells = emptyCells(static_cast<int>(counts.size()) + 1, exams + 2);
    grid.widths.assign(static_cast<std::size_t>(exams + 2), ColumnWidth{});
    at(grid, 0, 0) = "监考教师";
    at(grid, 0, exams + 1) = "监考次数";
    for (int x = 0; x < exams; ++x) {
        at(grid, 0, x + 1) = sheet.at(x, 0).examTime;
        // Each exam column's width is taken from its exam time text.
        grid.widths[static_cast<std::size_t>(x + 1)] = ColumnWidth{sheet.at(x, 0).examTime, 1, 4};
    }
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const std::string& name = counts[i].first;
        at(grid, row, 0) = name;
        at(grid, row, exams + 1) = std::to_string(counts[i].second);
        // Each cell listing the name puts its room in that exam's column. Cells whose examIndex is
        // outside 0..exams-1 are skipped. When a name sits in two rooms of one exam, the later
        // cell in sheet.cells wins.
        for (const SheetCell& cell : sheet.cells) {
            if (cell.examIndex >= 0 && cell.examIndex < exams && listed(cell.invigilators, name)) {
                std::string text = cell.roomName;
                if (subjectsInDetails) {
                    text += " (" + cell.subjects + ")";
                }
                at(grid, row, cell.examIndex + 1) = withoutLineFeeds(std::move(text));
            }
        }
    }
    return grid;
}

// ---- adjustments

bool PendingSelection::isHighlighted(int e, int r) const {
    // highlighted holds (exam, room) pairs filled by clickCell's first click.
    return std::find(highlighted.begin(), highlighted.end(), std::pair{e, r}) != highlighted.end();
}

// The first click, with nothing pending, only records the chosen names and cell and highlights
// every cell that holds any of them. It returns false because the sheet is unchanged. A click on
// the pending cell cancels. Any other click swaps the same number of names between the two cells.
bool clickCell(Sheet& sheet, PendingSelection& pending, int exam, int room,
               common::UserDialogs& dialogs) {
    if (!sheet.contains(exam, room)) {
        return false;
    }
    SheetCell& clicked = sheet.at(exam, room);
    if (!pending.active()) {
        if (clicked.invigilators.empty()) {
            return false;
        }
        const std::vector<std::string> chosen =
            dialogs.choose({std::string(kChooseToWorkOn), clicked.invigilators, true, {}, false});
        if (chosen.empty()) {
            return false;
        }
        pending.exam = exam;
        pending.room = room;
        pending.names = chosen;
        pending.highlighted.clear();
        for (int x = 0; x < sheet.examCount; ++x) {
            for (int r = 0; r < sheet.roomCount; ++r) {
                const std::vector<std::string>& names = sheet.at(x, r).invigilators;
                if (std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return listed(chosen, n); })) {
                    pending.highlighted.emplace_back(x, r);
                }
            }
        }
        return false;
    }
    if (pending.isPending(exam, room)) {
        pending.drop();
        return false;
    }
    // The second choice must pick exactly as many names as the first: with 2 pending names,
    // picking 1 or 3 is refused with the warning.
    const std::size_t m = pending.names.size();
    std::string title = "请选择 " + std::to_string(m) + " 位监考教师进行对换";
    if (m > 1) {
        title += "(按住Ctrl键可多选)";
    }
    const std::vector<std::string> chosen =
        dialogs.choose({title, clicked.invigilators, m > 1, {}, false});
    if (chosen.size() != m) {
        dialogs.message(common::MessageKind::Warning, std::string(kCountsDiffer));
        return false;
    }
    SheetCell& from = sheet.at(pending.exam, pending.room);
    // Within one exam time names only change rooms. Across exam times, a chosen name already on
    // duty at the pending exam, or a pending name already on duty at the clicked exam, would be
    // listed twice at one time, so the swap is refused.
    if (exam != pending.exam) {
        auto busy = [&](const std::vector<std::string>& names, int time) {
            for (const std::string& name : names) {
                if (listedAt(sheet, time, name)) {
                    dialogs.message(common::MessageKind::Warning, "<" + name + ">监考教师在 " +
                                                                      sheet.at(time, 0).examTime +
                                                                      " 已有监考科目!");
                    return true;
                }
            }
            return false;
        };
        if (busy(chosen, pending.exam) || busy(pending.names, exam)) {
            return false;
        }
    }
    // Places are found before anything moves, each name at its first place not yet taken.
    auto places = [](const std::vector<std::string>& list, const std::vector<std::string>& names) {
        std::vector<std::size_t> found;
        for (const std::string& name : names) {
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i] == name && std::find(found.begin(), found.end(), i) == found.end()) {
                    found.push_back(i);
                    break;
                }
            }
        }
        return found;
    };
    // The j-th pending name takes the slot of the j-th chosen name and the reverse. With pending
    // {A,B} and chosen {C,D}, C's slot gets A, D's gets B, and in the pending cell A's slot gets C
    // and B's gets D. Repeated names map to separate slots.
    const std::vector<std::size_t> to = places(clicked.invigilators, chosen);
    const std::vector<std::size_t> back = places(from.invigilators, pending.names);
    // If a name cannot be placed, the selection is dropped and nothing is moved.
    if (to.size() != m || back.size() != m) {
        pending.drop();
        return false;
    }
    for (std::size_t j = 0; j < m; ++j) {
        clicked.invigilators[to[j]] = pending.names[j];
        from.invigilators[back[j]] = chosen[j];
    }
    pending.drop();
    return true;
}

// Removes the first listing of each pending name from the pending cell. The selection is dropped
// after any active call, whether or not a name was found. The result is true only if a name was
// removed.
bool removePending(Sheet& sheet, PendingSelection& pending, common::UserDialogs& dialogs) {
    if (!pending.active()) {
        dialogs.message(common::MessageKind::Warning, std::string(kChooseCell));
        return false;
    }
    bool changed = false;
    if (sheet.contains(pending.exam, pending.room)) {
        std::vector<std::string>& list = sheet.at(pending.exam, pending.room).invigilators;
        for (const std::string& name : pending.names) {
            const auto found = std::find(list.begin(), list.end(), name);
            if (found != list.end()) {
                list.erase(found);
                changed = true;
            }
        }
    }
    pending.drop();
    return changed;
}

// The choices are the grid's names first, then any other names on the sheet, each listed once in
// first-seen order. An empty choice clears a cell that held names.
bool setByHand(Sheet* sheet, int exam, int room, const std::vector<std::string>& gridNames,
               common::UserDialogs& dialogs) {
    if (!sheet) {
        dialogs.message(common::MessageKind::Warning, std::string(kArrangeFirst));
        return false;
    }
    if (!sheet->contains(exam, room)) {
        return false;
    }
    std::vector<std::string> items;
    for (const std::string& name : gridNames) {
        if (!listed(items, name)) {
            items.push_back(name);
        }
    }
    for (const SheetCell& cell : sheet->cells) {
        for (const std::string& name : cell.invigilators) {
            if (!listed(items, name)) {
                items.push_back(name);
            }
        }
    }
    const std::vector<std::string> chosen =
        dialogs.choose({std::string(kChooseByHand), items, true, {}, false});
    for (const std::string& name : chosen) {
        // A chosen name already in another room at the same exam time refuses the whole choice,
        // and the cell is left as it was.
        for (int r = 0; r < sheet->roomCount; ++r) {
            if (r != room && listed(sheet->at(exam, r).invigilators, name)) {
                dialogs.message(common::MessageKind::Warning, name + " 教师在 <" +
                                                                  sheet->at(exam, r).examTime +
                                                                  "> 已有监考科目!");
                return false;
            }
        }
    }
    std::vector<std::string>& list = sheet->at(exam, room).invigilators;
    // Only an identical list in the same order counts as unchanged; the same names reordered are
    // written and return true.
    if (list == chosen) {
        return false;
    }
    list = chosen;
    return true;
}

// ---- Excel and printing

namespace {

// Writes only non-empty cells, as text, and turns on wrapping when the text holds a line feed.
void copyRow(const ViewGrid& grid, int row, spreadsheet::Sheet& sheet) {
    for (int c = 0; c < grid.columnCount(); ++c) {
        const std::string text = grid.text(row, c);
        if (!text.empty()) {
            spreadsheet::CellFormat format;
            format.text = true;
            format.wrap = text.find('\n') != std::string::npos;
            sheet.setText(row, c, text, format);
        }
    }
}

} // namespace

// Builds the same sheet as saveViewAsWorkbook but with no file choice or progress.
spreadsheet::Workbook viewWorkbook(const ViewGrid& grid) {
    spreadsheet::Workbook book;
    spreadsheet::Sheet& sheet = book.addSheet("Sheet1");
    for (int r = 0; r < grid.rowCount(); ++r) {
        copyRow(grid, r, sheet);
    }
    return book;
}

// Returns the path written, or nothing when the file choice is cancelled or empty, or when writing
// fails after its error message.
std::optional<std::filesystem::path> saveViewAsWorkbook(const ViewGrid& grid,
                                                        common::UserDialogs& dialogs,
                                                        common::Progress& progress,
                                                        const std::filesystem::path& startFolder) {
    const std::optional<std::string> file =
        dialogs.chooseFile({common::FileMode::Save, std::string(kSaveViewTitle),
                            std::string(kSaveViewFilter), "xlsx", startFolder.generic_string()});
    if (!file || file->empty()) {
        return std::nullopt;
    }
    std::filesystem::path path = *file;
    // Only ".xlsx" and ".XLSX" are kept as they are; any other extension, including other cases
    // such as ".Xlsx", gets ".xlsx" appended.
    if (path.extension() != ".xlsx" && path.extension() != ".XLSX") {
        path += ".xlsx"; // never workbook content under another name
    }
    progress.open(std::string(kCopyProgressCaption));
    progress.setValue(0);
    spreadsheet::Workbook book;
    spreadsheet::Sheet& sheet = book.addSheet("Sheet1");
    for (int r = 0; r < grid.rowCount(); ++r) {
        copyRow(grid, r, sheet);
        // Progress runs after each row: 4 rows report 25, 50, 75 and 100. A grid with no rows
        // skips the loop, so there is no division by zero.
        progress.setValue((r + 1) * 100 / grid.rowCount());
        progress.keepAlive();
    }
    const common::FileResult written = spreadsheet::writeXlsx(book, path);
    progress.setValue(100);
    progress.close();
    if (!written.ok) {
        dialogs.message(common::MessageKind::Error, "监考表没有保存：" + written.error);
        return std::nullopt;
    }
    return path;
}

// Lines run as the begin marker, the title, "exams|rooms|", then one line per cell with exam times
// outer and rooms inner, then the end marker.
reports::ReportBuffer tableReport(const Sheet& sheet, bool subjectsInTable) {
    reports::ReportBuffer buffer = reports::ReportBuffer::ofKind(reports::ReportKind::Invigilation);
    buffer.lines.push_back("jiankaosheetreport_begin");
    buffer.lines.push_back("监考表");
    buffer.lines.push_back(std::to_string(sheet.examCount) + "|" + std::to_string(sheet.roomCount) +
                           "|");
    for (int x = 0; x < sheet.examCount; ++x) {
        for (int r = 0; r < sheet.roomCount; ++r) {
            const SheetCell& cell = sheet.at(x, r);
            // Cell line fields are exam index, exam time, room index, room name, the printed
            // names, the subjects, and the subjectsInTable flag as "1" or "0", each ending in "|".
            buffer.lines.push_back(std::to_string(cell.examIndex) + "|" + cell.examTime + "|" +
                                   std::to_string(cell.roomIndex) + "|" + cell.roomName + "|" +
                                   invigilatorsPrinted(cell.invigilators) + "|" + cell.subjects +
                                   "|" + (subjectsInTable ? "1" : "0") + "|");
        }
    }
    buffer.lines.push_back("jiankaosheetreport_end");
    return buffer;
}

reports::ReportBuffer gridReport(const ViewGrid& grid) {
    reports::ReportBuffer buffer = reports::ReportBuffer::ofKind(
        grid.view == View::Details ? reports::ReportKind::InvigilationDetails
                                   : reports::ReportKind::InvigilationCounts);
    // Cells are written column by column as "c.r|text|", so a 2-column by 3-row grid gives 0.0,
    // 0.1, 0.2, 1.0, 1.1, 1.2.
    for (int c = 0; c < grid.columnCount(); ++c) {
        for (int r = 0; r < grid.rowCount(); ++r) {
            buffer.lines.push_back(std::to_string(c) + "." + std::to_string(r) + "|" +
                                   grid.text(r, c) + "|");
        }
    }
    return buffer;
}

} // namespace tabwright::invigilation
