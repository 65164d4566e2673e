/*
 * Turns a report buffer into a grid of cells, fits text into cells, and cuts the grid into pages.
 * layoutReport reads the buffer's lines by kind into a ReportGrid, whose cells, row heights,
 * column widths, merges and block starts are grown together by resize and reach; fitRowsToText
 * then raises rows so their text fits, using fitText. The finished grid is read by the size-field
 * setters, replaceAll, copyText, toWorkbook and paginate, which cuts each axis with cut and places
 * the pieces with PagePacker. Row 0 and column 0 carry only a size; layout, copying, export and
 * paging use indices from 1.
 */
#include "tabwright/reports/report_grid.h"

#include "common/fields.h"
#include "common/position.h"
#include "tabwright/document/sections/values.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tabwright::reports {

namespace {

// A shared default cell that the const reader returns for positions outside the grid, so a read
// never grows the grid.
const GridCell& emptyCell() {
    static const GridCell cell;
    return cell;
}

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx); a carriage return counts as
// nothing, so "ab\r" is two.
int codePoints(std::string_view text) {
    int n = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && c != '\r') {
            ++n;
        }
    }
    return n;
}

// Bounds are inclusive and are checked against the grid's maximum size, not its current size.
bool validRange(const GridRange& r) {
    return r.firstRow >= 0 && r.firstColumn >= 0 && r.firstRow <= r.lastRow &&
           r.firstColumn <= r.lastColumn && r.lastRow < kMaxGridRows &&
           r.lastColumn < kMaxGridColumns;
}

// Inclusive overlap on both axes; ranges that only meet at an edge, such as rows 1–2 and rows 3–4,
// do not overlap.
bool overlaps(const GridRange& a, const GridRange& b) {
    return a.firstRow <= b.lastRow && b.firstRow <= a.lastRow && a.firstColumn <= b.lastColumn &&
           b.firstColumn <= a.lastColumn;
}

} // namespace

// ---- metrics ----

int FixedMetrics::width(const std::string& text, const std::string&, int) const {
    // The width is the widest line between "\n"s, in code points, times the fixed character width;
    // font and size play no part. With a character width w, "ab\n汉字c" gives 3w.
    int widest = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line =
            std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
        widest = std::max(widest, codePoints(line));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return widest * m_width;
}

// One line more than the number of newlines, so "a\nb" is two lines high; only empty text has no
// height.
int FixedMetrics::height(const std::string& text, const std::string&, int) const {
    if (text.empty()) {
        return 0;
    }
    return (common::count(text, '\n') + 1) * m_height;
}

// ---- fitting text into a width ----

namespace {

// The characters (code points) of UTF-8 text; a stray byte is a character of its own.
std::vector<std::string_view> characters(std::string_view text) {
    // The length comes from the lead byte alone: a byte below 0xC0, continuation bytes included,
    // is one character, and a sequence cut short by the end of the text is clipped to what is
    // left.
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        out.push_back(text.substr(i, std::min(length, text.size() - i)));
        i += out.back().size();
    }
    return out;
}

// Spaces and the listed punctuation, in both ASCII and full-width forms, end a word after
// themselves.
bool breaksAfter(std::string_view c) {
    static constexpr std::array<std::string_view, 12> kAfter = {" ", "/",  "、", ":",  "：", "&",
                                                                ",", "，", ";",  "；", ">",  "》"};
    return std::find(kAfter.begin(), kAfter.end(), c) != kAfter.end();
}

bool breaksBefore(std::string_view c) { return c == "<" || c == "《"; }

// The words of one line: a word ends after a break character or before "<" and "《".
std::vector<std::string> wordsOf(std::string_view line) {
    // For example, "语文/数学《x》" gives "语文/" (ends at "/"), "数学" (ends before "《") and "《x》" (ends
    // after "》").
    std::vector<std::string> words;
    std::string word;
    for (const std::string_view c : characters(line)) {
        if (breaksBefore(c) && !word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
        word += c;
        if (breaksAfter(c)) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

std::string withoutTrailingSpaces(std::string text) {
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// One line of text cut into lines of at most `room` pixels: whole words while they fit, a word
// wider than a line alone between its characters, evenly.
void wrapLine(const std::string& line, int room, const std::string& font, int size,
              const TextMetrics& metrics, std::vector<std::string>& out) {
    // Marks where this line's output starts, so the end can tell whether the line produced
    // anything.
    const std::size_t before = out.size();
    // Trailing spaces are not measured, so a word that ends in a space fits whenever its visible
    // part does.
    auto fits = [&](const std::string& text) {
        return metrics.width(withoutTrailingSpaces(text), font, size) <= room;
    };
    std::string current;
    auto flush = [&] {
        if (std::string done = withoutTrailingSpaces(std::move(current)); !done.empty()) {
            out.push_back(std::move(done));
        }
        current.clear();
    };
    for (const std::string& word : wordsOf(line)) {
        if (current.empty() && withoutTrailingSpaces(word).empty()) {
            continue; // no line starts with spaces
        }
        // Greedy: the word joins the current line while the two still fit; otherwise the current
        // line is emitted and the word starts the next one.
        if (fits(current + word)) {
            current += word;
            continue;
        }
        flush();
        if (fits(word)) {
            current = word;
            continue;
        }
        // Wider than a line alone: broken between its characters into as few lines as filling
        // them would give, as even as they fit ("道德与" and "法治", not "道德与法" and "治").
        const std::vector<std::string_view> chars = characters(word);
        // First pass, filled greedily; every piece takes at least one character, even a character
        // that is wider than room on its own.
        std::vector<std::string> pieces{std::string()};
        for (const std::string_view c : chars) {
            if (!pieces.back().empty() && !fits(pieces.back() + std::string(c))) {
                pieces.emplace_back();
            }
            pieces.back() += c;
        }
        // Ceiling division, so the even split never has more pieces than the greedy one: 5
        // characters in 2 greedy pieces give per 3 (pieces of 3 and 2), and 7 in 3 give per 3
        // (pieces of 3, 3 and 1).
        const std::size_t per = (chars.size() + pieces.size() - 1) / pieces.size();
        std::vector<std::string> even;
        for (std::size_t i = 0; i < chars.size(); i += per) {
            std::string piece;
            for (std::size_t k = i; k < std::min(i + per, chars.size()); ++k) {
                piece += chars[k];
            }
            even.push_back(std::move(piece));
        }
        // The even pieces replace the greedy ones only when there are as many of them and each one
        // fits at this size.
        if (even.size() == pieces.size() &&
            std::all_of(even.begin(), even.end(), [&](const std::string& p) { return fits(p); })) {
            pieces = std::move(even);
        }
        // Every piece except the last becomes a line of its own; the last stays in current so that
        // the next words can join it.
        for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
            current = std::move(pieces[k]);
            flush();
        }
        current = std::move(pieces.back());
    }
    flush();
    // A line that is empty or holds only spaces still gives one empty line, so blank lines of the
    // text survive wrapping.
    if (out.size() == before) {
        out.emplace_back(); // an empty line stays a line
    }
}

} // namespace

// Lines are kept as they are while some size from the given size down to the floor fits every
// line; only when no size fits are they wrapped, at the floor size. The floor is kMinFontPercent
// of the size, rounded up and at least 1, and a width or size below 1 counts as 1.
FittedText fitText(const std::string& text, const std::string& font, int size, int width,
                   const TextMetrics& metrics) {
    size = std::max(size, 1);
    const int room = std::max(width, 1);
    const int floor = std::max(1, (size * kMinFontPercent + 99) / 100);
    const std::vector<std::string> lines = common::split(text + "\n", '\n');
    for (int s = size; s >= floor; --s) {
        if (std::all_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return metrics.width(line, font, s) <= room;
            })) {
            return {s, lines};
        }
    }
    FittedText fitted{floor, {}};
    for (const std::string& line : lines) {
        wrapLine(line, room, font, floor, metrics, fitted.lines);
    }
    return fitted;
}

// ---- the grid ----

void ReportGrid::resize(int rows, int columns) {
    // Both dimensions are clamped to the grid maxima, and rows are then dropped until rows ×
    // columns is within kMaxGridCells. For example, a cap of 100 cells with 30 columns leaves 3
    // rows.
    rows = std::clamp(rows, 0, kMaxGridRows);
    columns = std::clamp(columns, 0, kMaxGridColumns);
    if (columns > 0 && static_cast<long long>(rows) * columns > kMaxGridCells) {
        rows = static_cast<int>(kMaxGridCells / columns);
    }
    // Cells, heights and widths are resized together; rowCount and columnCount read the heights
    // and widths, so all three must stay in step. New rows and columns get the default sizes.
    m_cells.resize(static_cast<std::size_t>(rows));
    for (std::vector<GridCell>& row : m_cells) {
        row.resize(static_cast<std::size_t>(columns));
    }
    m_heights.resize(static_cast<std::size_t>(rows), kDefaultRowHeight);
    m_widths.resize(static_cast<std::size_t>(columns), kDefaultColumnWidth);
    // Merges and block starts that no longer lie inside the grid are dropped, so whatever remains
    // always refers to existing cells.
    std::erase_if(m_merges,
                  [&](const GridRange& r) { return r.lastRow >= rows || r.lastColumn >= columns; });
    std::erase_if(m_blockStarts, [&](int row) { return row >= rows; });
}

int ReportGrid::rowCount() const { return static_cast<int>(m_heights.size()); }

int ReportGrid::columnCount() const { return static_cast<int>(m_widths.size()); }

// Grows the grid only as far as needed for (row, column) to exist and never shrinks it. It refuses
// negative positions, positions past the maxima and growth past the cell cap, returning false and
// leaving the grid unchanged.
bool ReportGrid::reach(int row, int column) {
    if (row < 0 || column < 0 || row >= kMaxGridRows || column >= kMaxGridColumns) {
        return false;
    }
    if (row >= rowCount() || column >= columnCount()) {
        const int rows = std::max(row + 1, rowCount());
        const int columns = std::max(column + 1, columnCount());
        if (static_cast<long long>(rows) * columns > kMaxGridCells) {
            return false;
        }
        resize(rows, columns);
    }
    return true;
}

// A read outside the grid gives the shared empty cell and does not grow the grid.
const GridCell& ReportGrid::cell(int row, int column) const {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) {
        return emptyCell();
    }
    return m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// A write that reach refuses goes to a scratch cell that is reset on each such call, so the write
// is dropped without any error.
GridCell& ReportGrid::cellAt(int row, int column) {
    if (!reach(row, column)) {
        m_scratch = GridCell{};
        return m_scratch;
    }
    return m_cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

std::string ReportGrid::text(int row, int column) const { return cell(row, column).text; }

void ReportGrid::setText(int row, int column, const std::string& text) {
    cellAt(row, column).text = text;
}

// Appends on a new line: adding "物理" to a cell holding "化学" gives "化学\n物理". This is how several
// data lines for one slot stack up in one cell.
void ReportGrid::addText(int row, int column, const std::string& text) {
    GridCell& target = cellAt(row, column);
    target.text = target.text.empty() ? text : target.text + "\n" + text;
}

// Single-cell ranges and ranges outside the maxima are ignored. The grid grows to hold the range,
// and every existing merge that overlaps it is removed first, so merges never overlap one another.
void ReportGrid::merge(const GridRange& range) {
    if (!validRange(range) ||
        (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn)) {
        return;
    }
    reach(range.lastRow, range.lastColumn);
    std::erase_if(m_merges, [&](const GridRange& r) { return overlaps(r, range); });
    m_merges.push_back(range);
}

const std::vector<GridRange>& ReportGrid::merges() const { return m_merges; }

// Returns the first merge that contains the cell; because merges never overlap, no other merge can
// contain it.
std::optional<GridRange> ReportGrid::mergeAt(int row, int column) const {
    for (const GridRange& r : m_merges) {
        if (r.contains(row, column)) {
            return r;
        }
    }
    return std::nullopt;
}

// Out of range gives 0, so sums over sizes treat indices outside the grid as empty.
int ReportGrid::columnWidth(int column) const {
    return column >= 0 && column < columnCount() ? m_widths[static_cast<std::size_t>(column)] : 0;
}

int ReportGrid::rowHeight(int row) const {
    return row >= 0 && row < rowCount() ? m_heights[static_cast<std::size_t>(row)] : 0;
}

// Indices outside the grid are ignored, and negative sizes are stored as 0.
void ReportGrid::setColumnWidth(int column, int pixels) {
    if (column >= 0 && column < columnCount()) {
        m_widths[static_cast<std::size_t>(column)] = std::max(pixels, 0);
    }
}

void ReportGrid::setRowHeight(int row, int pixels) {
    if (row >= 0 && row < rowCount()) {
        m_heights[static_cast<std::size_t>(row)] = std::max(pixels, 0);
    }
}

// Keeps the block starts sorted and free of duplicates, which the binary search in cut relies on.
void ReportGrid::markBlockStart(int row) {
    if (row >= 0 && row < kMaxGridRows &&
        std::find(m_blockStarts.begin(), m_blockStarts.end(), row) == m_blockStarts.end()) {
        m_blockStarts.insert(std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), row),
                             row);
    }
}

const std::vector<int>& ReportGrid::blockStarts() const { return m_blockStarts; }

// Inserts an empty row of default height at row and moves everything from that row down by one. It
// refuses when the row maximum or the cell cap would be passed. A row past the end first pads the
// grid up to that row, so the insert appends.
void ReportGrid::insertRow(int row) {
    if (row < 0 || row >= kMaxGridRows || rowCount() >= kMaxGridRows ||
        static_cast<long long>(std::max(row, rowCount()) + 1) * columnCount() > kMaxGridCells) {
        return;
    }
    if (row > rowCount()) {
        resize(row, columnCount());
    }
    const auto at = static_cast<std::ptrdiff_t>(row);
    m_cells.insert(m_cells.begin() + at,
                   std::vector<GridCell>(static_cast<std::size_t>(columnCount())));
    m_heights.insert(m_heights.begin() + at, kDefaultRowHeight);
    // Merges that start at or below the new row move down whole; merges that span it grow by one
    // row.
    for (GridRange& r : m_merges) {
        if (r.firstRow >= row) {
            ++r.firstRow;
            ++r.lastRow;
        } else if (r.lastRow >= row) {
            ++r.lastRow;
        }
    }
    for (int& start : m_blockStarts) {
        start += start >= row ? 1 : 0;
    }
}

void ReportGrid::clear() {
    m_cells.clear();
    m_merges.clear();
    m_widths.clear();
    m_heights.clear();
    m_blockStarts.clear();
}

// ---- laying a report out ----

namespace {

constexpr int kTitleFontSize = 20;
constexpr int kPartFontSize = 10;

struct Block {
    std::string name; // the title (kind 1) or the object's name (kinds 2 and 4)
    std::vector<std::string> data;
};

// The numbered blocks from line `from` on: "1<@>begin", its name, its data lines, "1<@>end", then
// block 2 and so on while the next begin line exists. A block without its end line ends at the
// next begin line or at the end of the lines.
std::vector<Block> readBlocks(const std::vector<std::string>& lines, std::size_t from) {
    std::vector<Block> blocks;
    std::size_t i = std::min(from, lines.size());
    for (int n = 1;; ++n) {
        const std::string begin = std::to_string(n) + "<@>begin";
        const std::string end = std::to_string(n) + "<@>end";
        const std::string next = std::to_string(n + 1) + "<@>begin";
        const auto found =
            std::find(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end(), begin);
        if (found == lines.end()) {
            break;
        }
        std::size_t j = static_cast<std::size_t>(found - lines.begin()) + 1;
        Block block;
        if (j < lines.size() && lines[j] != end && lines[j] != next) {
            block.name = lines[j++];
        }
        for (; j < lines.size() && lines[j] != end && lines[j] != next; ++j) {
            block.data.push_back(lines[j]);
        }
        blocks.push_back(std::move(block));
        i = j;
    }
    return blocks;
}

struct DataLine {
    std::string text;
    int first = 0;  // day (timetables) or column (plain table)
    int second = 0; // period or row
};

// "text|a.b|": the position is the last field, the text everything before it (a text may itself
// hold "|").
std::optional<DataLine> readDataLine(const std::string& line) {
    if (line.size() < 2 || line.back() != '|') {
        return std::nullopt;
    }
    const std::size_t separator = line.rfind('|', line.size() - 2);
    if (separator == std::string::npos) {
        return std::nullopt;
    }
    const std::optional<common::Position> position = common::parsePosition(
        std::string_view(line).substr(separator + 1, line.size() - separator - 2));
    if (!position) {
        return std::nullopt;
    }
    return DataLine{line.substr(0, separator), position->day, position->period};
}

std::string dayName(int day) {
    const auto& names = document::values::dayNames;
    return day >= 1 && day <= static_cast<int>(names.size())
               ? std::string(names[static_cast<std::size_t>(day - 1)])
               : std::string();
}

void setTitle(ReportGrid& grid, int row, int lastColumn, const std::string& title) {
    GridCell& cell = grid.cellAt(row, 1);
    cell.text = title;
    cell.fontSize = kTitleFontSize;
    grid.merge({row, 1, row, std::max(lastColumn, 1)});
}

struct Part {
    int first;
    int count;
    const char* name;
};

std::array<Part, 4> partsOf(const document::Week& week) {
    return {{{1, week.earlycount, "早自习"},
             {week.firstMorning(), week.morningcount, "上午"},
             {week.firstAfternoon(), week.afternooncount, "下午"},
             {week.firstEvening(), week.eveningcount, "晚自习"}}};
}

// Each block becomes one timetable: its title two rows above r0, the day names one row above, the
// period numbers down column 1, and a merged part-of-day row just above the first period of each
// part. The next block starts two rows after this one's last row, plus one when empty rows are on.
void layStacked(ReportGrid& grid, const ReportBuffer& buffer, const LayoutOptions& options,
                const TextMetrics& metrics) {
    const document::Week& week = options.week;
    const int days = std::max(week.daycount, 0);
    const int periods = std::max(week.periodcount(), 0);
    // Column 1 holds the period numbers, so data starts at column 2 or later; lastColumn covers
    // both the part-of-day merge through days + 1 and the last data column.
    const int c0 = std::max(buffer.firstDataColumn, 2);
    const int lastColumn = std::max(days + 1, c0 + days - 1);
    const int partHeight = metrics.height("早", kDefaultFont, kPartFontSize) + 7;
    const std::array<Part, 4> parts = partsOf(week);
    int r0 = std::max(buffer.firstDataRow, 3);
    for (const Block& block : readBlocks(buffer.lines, 0)) {
        if (r0 - 2 >= kMaxGridRows) {
            break;
        }
        // Rows of the block once the part-of-day rows stand above each part's first period.
        int partRows = 0;
        std::array<int, 4> partRow{};
        for (std::size_t k = 0; k < parts.size(); ++k) {
            if (parts[k].count > 0) {
                // For example, with r0 = 3, an early part of 2 periods and the next part starting
                // at period 3: row 3 is the early part row, rows 4–5 are periods 1–2, row 6 is the
                // next part row and row 7 is period 3.
                partRow[k] = r0 + parts[k].first - 1 + partRows++;
            }
        }
        auto periodRow = [&](int period) {
            int above = 0;
            for (const Part& part : parts) {
                above += part.count > 0 && part.first <= period ? 1 : 0;
            }
            return r0 + period - 1 + above;
        };
        const int lastRow = r0 + periods + partRows - 1;
        // The grid grows to hold this block's rows, plus the empty row when it is on, so the
        // writes below never rely on reach.
        grid.resize(std::max(grid.rowCount(), lastRow + 1 + (options.emptyRowAfterBlocks ? 1 : 0)),
                    std::max(grid.columnCount(), lastColumn + 1));

        // The title row is recorded as the block's start, so paging keeps each title with its
        // timetable.
        const int titleRow = r0 - 2;
        setTitle(grid, titleRow, lastColumn, block.name);
        grid.markBlockStart(titleRow);
        for (const std::string& line : block.data) {
            const std::optional<DataLine> data = readDataLine(line);
            if (data && week.contains(data->first, data->second)) {
                grid.addText(periodRow(data->second), c0 + data->first - 1, data->text);
            }
        }
        // The empty row loses its side borders and is merged across the full width of the
        // timetable.
        if (options.emptyRowAfterBlocks) {
            const int emptyRow = lastRow + 1;
            for (int c = 1; c <= lastColumn; ++c) {
                GridCell& cell = grid.cellAt(emptyRow, c);
                cell.leftBorder = false;
                cell.rightBorder = false;
            }
            grid.merge({emptyRow, 1, emptyRow, lastColumn});
        }
        for (int d = 1; d <= days; ++d) {
            grid.setText(r0 - 1, c0 + d - 1, dayName(d));
        }
        for (int p = 1; p <= periods; ++p) {
            grid.setText(periodRow(p), 1, std::to_string(week.numberInPart(p)));
        }
        for (std::size_t k = 0; k < parts.size(); ++k) {
            if (parts[k].count > 0) {
                GridCell& cell = grid.cellAt(partRow[k], 1);
                cell.text = parts[k].name;
                cell.fontSize = kPartFontSize;
                grid.merge({partRow[k], 1, partRow[k], days + 1});
                grid.setRowHeight(partRow[k], partHeight);
            }
        }
        // Moves past the title row, the day-name row, this block's part and period rows and the
        // optional empty row.
        r0 = (options.emptyRowAfterBlocks ? 1 : 0) + r0 + partRows + periods + 2;
    }
}

void layHorizontal(ReportGrid& grid, const ReportBuffer& buffer, const document::Week& week) {
    const int days = std::max(week.daycount, 0);
    const int periods = std::max(week.periodcount(), 0);
    const int lastColumn = std::max(periods * days + 1, 1);
    const int r0 = std::max(buffer.firstDataRow, 4);
    grid.resize(std::max(grid.rowCount(), r0), std::max(grid.columnCount(), lastColumn + 1));
    setTitle(grid, 1, lastColumn, buffer.lines.front());
    grid.merge({2, 1, 3, 1});
    for (int d = 1; d <= days; ++d) {
        const int first = (d - 1) * periods + 2;
        grid.setText(2, first, dayName(d));
        grid.merge({2, first, 2, d * periods + 1});
        for (int p = 1; p <= periods; ++p) {
            grid.setText(3, first + p - 1, week.periodLabel(p));
        }
    }
    int row = r0;
    for (const Block& block : readBlocks(buffer.lines, 1)) {
        grid.setText(row, 1, block.name);
        for (const std::string& line : block.data) {
            const std::optional<DataLine> data = readDataLine(line);
            if (data && week.contains(data->first, data->second)) {
                grid.addText(row, (data->first - 1) * periods + data->second + 1, data->text);
            }
        }
        ++row;
    }
}

// The transpose of the horizontal layout: one column per block from c0, and one row per slot from
// row 3. Day names go in column 1, each merged down its periods, and period labels go in column 2.
// With 8 periods, day 2 period 3 goes to row (2 − 1) × 8 + 3 + 2 = 13.
void layVertical(ReportGrid& grid, const ReportBuffer& buffer, const document::Week& week) {
    const int days = std::max(week.daycount, 0);
    const int periods = std::max(week.periodcount(), 0);
    const int c0 = std::max(buffer.firstDataColumn, 3);
    grid.resize(std::max(grid.rowCount(), periods * days + 3), std::max(grid.columnCount(), c0));
    grid.merge({2, 1, 2, 2});
    for (int d = 1; d <= days; ++d) {
        const int first = (d - 1) * periods + 3;
        grid.setText(first, 1, dayName(d));
        grid.merge({first, 1, d * periods + 2, 1});
        for (int p = 1; p <= periods; ++p) {
            grid.setText(first + p - 1, 2, week.periodLabel(p));
        }
    }
    int column = c0;
    for (const Block& block : readBlocks(buffer.lines, 1)) {
        grid.setText(2, column, block.name);
        for (const std::string& line : block.data) {
            const std::optional<DataLine> data = readDataLine(line);
            if (data && week.contains(data->first, data->second)) {
                grid.addText((data->first - 1) * periods + data->second + 2, column, data->text);
            }
        }
        ++column;
    }
    // The title is set last, so its merge reaches the last block column that was added.
    setTitle(grid, 1, grid.columnCount() - 1, buffer.lines.front());
}

void layTable(ReportGrid& grid, const ReportBuffer& buffer) {
    const int r0 = std::max(buffer.firstDataRow, 2);
    const int c0 = std::max(buffer.firstDataColumn, 1);
    grid.resize(std::max(grid.rowCount(), 2), std::max(grid.columnCount(), 2));
    for (std::size_t i = 1; i < buffer.lines.size(); ++i) {
        const std::optional<DataLine> data = readDataLine(buffer.lines[i]);
        if (data && data->first >= 1 && data->second >= 1 && data->first <= kMaxGridColumns - c0 &&
            data->second <= kMaxGridRows - r0) {
            grid.addText(r0 + data->second - 1, c0 + data->first - 1, data->text);
        }
    }
    setTitle(grid, 1, grid.columnCount() - 1, buffer.lines.front());
}

// Two columns under a header row: the class from field 1 of each record line, and the text
// adjustmentDescription builds from it. Column 2 is 35 "汉" characters wide, lines without "|" are
// skipped, and rows stop at the grid maximum.
void layAdjustments(ReportGrid& grid, const ReportBuffer& buffer, const document::Week& week,
                    const TextMetrics& metrics) {
    grid.resize(std::max(grid.rowCount(), 3), std::max(grid.columnCount(), 3));
    grid.setColumnWidth(2, 35 * metrics.width("汉", kDefaultFont, kDefaultFontSize));
    setTitle(grid, 1, 2, buffer.lines.front());
    grid.setText(2, 1, "班级");
    grid.setText(2, 2, "调课说明");
    int row = 3;
    for (std::size_t i = 1; i < buffer.lines.size() && row < kMaxGridRows; ++i) {
        const std::string& line = buffer.lines[i];
        if (line.find('|') == std::string::npos) {
            continue;
        }
        grid.setText(row, 1, common::field(line, '|', 1));
        grid.setText(row, 2, adjustmentDescription(line, week));
        ++row;
    }
}

// Kind 6: the title merged across row 1, the exam times along row 2 from column 2, the rooms down
// column 1 from row 3, each cell's invigilators and, when its last field is "1", its subjects one
// per line below them, the row raised for them. Cell lines outside the dimensions are skipped.
void layInvigilation(ReportGrid& grid, const ReportBuffer& buffer, const TextMetrics& metrics) {
    const auto begin =
        std::find(buffer.lines.begin(), buffer.lines.end(), "jiankaosheetreport_begin");
    std::size_t i = begin == buffer.lines.end()
                        ? 0
                        : static_cast<std::size_t>(begin - buffer.lines.begin()) + 1;
    const std::string title = i < buffer.lines.size() ? buffer.lines[i++] : std::string();
    const std::string dimensions = i < buffer.lines.size() ? buffer.lines[i++] : std::string();
    // The exam and room counts come from fields 1 and 2 of the dimensions line and are clamped so
    // the header row and column still fit. A count that is missing or not an integer is 0, and
    // then every cell line is skipped.
    const int exams =
        std::clamp(common::strictInteger(common::field(dimensions, '|', 1)).value_or(0), 0,
                   kMaxGridColumns - 2);
    const int rooms = std::clamp(
        common::strictInteger(common::field(dimensions, '|', 2)).value_or(0), 0, kMaxGridRows - 3);
    grid.resize(std::max(grid.rowCount(), rooms + 3), std::max(grid.columnCount(), exams + 2));
    setTitle(grid, 1, exams + 1, title);
    const int line = metrics.height("汉", kDefaultFont, kDefaultFontSize);
    for (; i < buffer.lines.size() && buffer.lines[i] != "jiankaosheetreport_end"; ++i) {
        // Fields of a cell line: 0 the exam index, 1 the exam time, 2 the room index, 3 the room
        // name, 4 the invigilators, 5 the comma-separated subjects and 6 the subject flag. Indices
        // count from 0, so exam 0 in room 0 lands at row 3, column 2.
        const std::vector<std::string> f = common::split(buffer.lines[i], '|');
        if (f.size() < 7) {
            continue;
        }
        const std::optional<int> exam = common::strictInteger(f[0]);
        const std::optional<int> room = common::strictInteger(f[2]);
        if (!exam || !room || *exam < 0 || *room < 0 || *exam >= exams || *room >= rooms) {
            continue;
        }
        const int row = *room + 3;
        const int column = *exam + 2;
        grid.setText(2, column, f[1]);
        grid.setText(row, 1, f[3]);
        std::string text = f[4];
        if (f[6] == "1") {
            int subjects = 0;
            for (const std::string& subject : common::split(f[5], ',')) {
                if (!subject.empty()) {
                    text += "\n" + subject;
                    ++subjects;
                }
            }
            // One line for the invigilators, one per subject, plus 3 pixels: 2 subjects with a
            // 12-pixel line give 39. The row is only ever raised here.
            const int needed = (subjects + 1) * line + 3;
            if (subjects > 0 && grid.rowHeight(row) < needed) {
                grid.setRowHeight(row, std::min(needed, kMaxCellPixels));
            }
        }
        grid.setText(row, column, text);
    }
}

// Kinds 7 and 8: "c.r|text|" puts the text at column c + 1, row r + 1 of a grid of at least two
// columns and three rows; a text of several lines sets its row's height.
void layInvigilationGrid(ReportGrid& grid, const ReportBuffer& buffer, const TextMetrics& metrics) {
    grid.resize(std::max(grid.rowCount(), 3), std::max(grid.columnCount(), 2));
    const int line = metrics.height("汉", kDefaultFont, kDefaultFontSize);
    for (const std::string& entry : buffer.lines) {
        const std::size_t bar = entry.find('|');
        if (bar == std::string::npos || entry.size() < bar + 2 || entry.back() != '|') {
            continue;
        }
        const std::string position = entry.substr(0, bar);
        const std::size_t dot = position.find('.');
        if (dot == std::string::npos) {
            continue;
        }
        const std::optional<int> c = common::strictInteger(position.substr(0, dot));
        const std::optional<int> r = common::strictInteger(position.substr(dot + 1));
        // The bounds keep r + 1 and c + 1 inside the grid maxima.
        if (!c || !r || *c < 0 || *r < 0 || *c >= kMaxGridColumns - 1 || *r >= kMaxGridRows - 1) {
            continue;
        }
        const std::string text = entry.substr(bar + 1, entry.size() - bar - 2);
        grid.setText(*r + 1, *c + 1, text);
        if (const int returns = common::count(text, '\n'); returns > 0) {
            // Newlines × line height + 5, capped: two newlines with a 12-pixel line give 29. The
            // height is set outright, so the last multi-line entry in a row decides that row's
            // height.
            grid.setRowHeight(*r + 1, std::min(returns * line + 5, kMaxCellPixels));
        }
    }
}

// A row is raised, never lowered, until each of its own cells' text fits as the painter draws it
// (fitText at the column's width: a smaller size first, wrapped lines only below its floor);
// merged cells keep the height their range gives them. The layout memory, applied afterwards,
// still has the last word.
void fitRowsToText(ReportGrid& grid, const TextMetrics& metrics) {
    for (int row = 1; row < grid.rowCount(); ++row) {
        int needed = 0;
        for (int column = 1; column < grid.columnCount(); ++column) {
            const GridCell& cell = grid.cell(row, column);
            // Merged cells are skipped, so their rows are not raised for them; the room is the
            // column width less 2 pixels.
            if (cell.text.empty() || grid.mergeAt(row, column)) {
                continue;
            }
            const FittedText fitted = fitText(cell.text, cell.fontName, cell.fontSize,
                                              grid.columnWidth(column) - 2, metrics);
            const int lineHeight = metrics.height("汉", cell.fontName, fitted.fontSize);
            // Lines × the height of "汉" at the fitted size + 6: 2 lines at 12 pixels need 30.
            needed = std::max(needed, static_cast<int>(fitted.lines.size()) * lineHeight + 6);
        }
        if (needed > grid.rowHeight(row)) {
            grid.setRowHeight(row, std::min(needed, kMaxCellPixels));
        }
    }
}

} // namespace

// Row 0 and column 0 are sized to two "汉" characters before any kind is laid out. An empty buffer
// returns just that 1 × 1 grid, for which paginate gives no pages.
ReportGrid layoutReport(const ReportBuffer& buffer, const LayoutOptions& options,
                        const TextMetrics& metrics) {
    ReportGrid grid;
    grid.resize(1, 1);
    grid.setColumnWidth(0, metrics.width("汉汉", kDefaultFont, kDefaultFontSize));
    grid.setRowHeight(0, metrics.height("汉汉", kDefaultFont, kDefaultFontSize));
    if (buffer.lines.empty()) {
        return grid;
    }
    switch (buffer.kind) {
    case ReportKind::Stacked:
        layStacked(grid, buffer, options, metrics);
        break;
    case ReportKind::Horizontal:
        layHorizontal(grid, buffer, options.week);
        break;
    case ReportKind::Table:
        layTable(grid, buffer);
        break;
    case ReportKind::Vertical:
        layVertical(grid, buffer, options.week);
        break;
    case ReportKind::Adjustments:
        layAdjustments(grid, buffer, options.week, metrics);
        break;
    case ReportKind::Invigilation:
        layInvigilation(grid, buffer, metrics);
        break;
    case ReportKind::InvigilationCounts:
    case ReportKind::InvigilationDetails:
        layInvigilationGrid(grid, buffer, metrics);
        break;
    case ReportKind::None:
        break;
    }
    // Runs after every kind, so rows are raised only after all text is in place.
    fitRowsToText(grid, metrics);
    return grid;
}

// Fields of a record line: 2 the position; 3 and 6 the original course; 4 and 7 its teachers; 5
// and 8 its venues; 9 and 12 the new course; 10 and 13 its teachers; 11 and 14 its venues. Each
// pair is joined with nothing between. The result has the form: day and period, then
// "原<course>课程(teachers:venues)—》 改上:<course>课程(teachers:venues)".
std::string adjustmentDescription(const std::string& recordLine, const document::Week& week) {
    auto f = [&](int n) { return common::field(recordLine, '|', n); };
    // "(teachers:venues)" of one side; nothing without a teacher.
    auto people = [&](int teacher, int venue) {
        const std::string teachers = f(teacher) + f(teacher + 3);
        if (teachers.empty()) {
            return std::string();
        }
        const std::string venues = f(venue) + f(venue + 3);
        return "(" + teachers + (venues.empty() ? "" : ":" + venues) + ")";
    };
    std::string text;
    if (const std::optional<common::Position> position = common::parsePosition(f(2))) {
        text += dayName(position->day);
        // The period name is added only for a period that belongs to a part of the day; the day
        // name is added whenever the position parses.
        if (week.partOf(position->period)) {
            text += week.periodName(position->period);
        }
    }
    text += "原<" + f(3) + f(6) + ">课程" + people(4, 5);
    text += "—》 改上:<" + f(9) + f(12) + ">课程" + people(10, 11);
    return text;
}

// ---- the size fields ----

bool acceptedFieldCharacter(char c) {
    // Digits and "." are accepted, plus backspace, carriage return and newline.
    return (c >= '0' && c <= '9') || c == '.' || c == '\b' || c == '\r' || c == '\n';
}

std::optional<double> fieldNumber(const std::string& text) {
    // Negative, infinite or NaN values give nothing.
    const double value = common::firstdecimal(text);
    if (value < 0 || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

namespace {

bool setSizes(ReportGrid& grid, const std::vector<int>& lines, double characters, int unit,
              int extra, bool columns) {
    // Written as !(characters > 0) so that NaN also fails; in that case nothing changes and false
    // is returned.
    if (!(characters > 0) || !std::isfinite(characters)) {
        return false;
    }
    // trunc(unit × characters) + extra, capped at kMaxCellPixels: a unit of 12, 2.5 characters and
    // extra 5 give 35. Indices outside the grid are ignored by the setters.
    const double pixels = std::trunc(static_cast<double>(unit) * characters) + extra;
    const int size = static_cast<int>(std::min(pixels, static_cast<double>(kMaxCellPixels)));
    for (const int line : lines) {
        if (columns) {
            grid.setColumnWidth(line, size);
        } else {
            grid.setRowHeight(line, size);
        }
    }
    return true;
}

} // namespace

bool setWidthsInCharacters(ReportGrid& grid, const std::vector<int>& columns, double characters,
                           const TextMetrics& metrics) {
    // One unit is the width of "汉" at the default font; 5 pixels are added to the width (the
    // height setter below adds 6).
    return setSizes(grid, columns, characters, metrics.width("汉", kDefaultFont, kDefaultFontSize),
                    5, true);
}

bool setHeightsInCharacters(ReportGrid& grid, const std::vector<int>& rows, double characters,
                            const TextMetrics& metrics) {
    return setSizes(grid, rows, characters, metrics.height("汉", kDefaultFont, kDefaultFontSize), 6,
                    false);
}

// ---- replace, copy, workbook ----

std::optional<int> replaceAll(ReportGrid& grid, const std::string& find,
                              const std::string& replacement) {
    // An empty search text gives nothing, because it would match everywhere.
    if (find.empty()) {
        return std::nullopt;
    }
    int changed = 0;
    // Scans from row 0 and column 0, so the size-only row and column are included; cellAt stays
    // inside the grid here, so nothing grows.
    for (int r = 0; r < grid.rowCount(); ++r) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            std::string& text = grid.cellAt(r, c).text;
            std::size_t at = text.find(find);
            if (at == std::string::npos) {
                continue;
            }
            // The search resumes after the replacement, so a replacement that contains the search
            // text is not replaced again: "a" → "aa" in "a" gives "aa". The count is of changed
            // cells, not of occurrences.
            for (; at != std::string::npos; at = text.find(find, at + replacement.size())) {
                text.replace(at, find.size(), replacement);
            }
            ++changed;
        }
    }
    return changed;
}

std::string replaceMessage(int changedCells) {
    return changedCells > 0 ? "一共替换了 " + std::to_string(changedCells) + " 处"
                            : "没有找到您要替换的内容";
}

namespace {

// Text holding a tab, carriage return, newline or quote is wrapped in quotes, with each inner
// quote doubled: a"b becomes "a""b".
std::string quoted(const std::string& text) {
    if (text.find_first_of("\t\r\n\"") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (const char c : text) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

// The text a cell shows: a cell under a merge other than its first shows nothing.
std::string shownText(const ReportGrid& grid, int row, int column) {
    const std::optional<GridRange> merge = grid.mergeAt(row, column);
    if (merge && (merge->firstRow != row || merge->firstColumn != column)) {
        return {};
    }
    return grid.text(row, column);
}

} // namespace

std::string copyText(const ReportGrid& grid, const std::optional<GridRange>& range) {
    // Rows and columns from 1, clipped to the range when one is given; a range entirely outside
    // the grid, or an empty grid, gives empty text.
    GridRange whole{1, 1, grid.rowCount() - 1, grid.columnCount() - 1};
    if (range) {
        whole.firstRow = std::max(whole.firstRow, range->firstRow);
        whole.firstColumn = std::max(whole.firstColumn, range->firstColumn);
        whole.lastRow = std::min(whole.lastRow, range->lastRow);
        whole.lastColumn = std::min(whole.lastColumn, range->lastColumn);
    }
    std::string out;
    for (int r = whole.firstRow; r <= whole.lastRow; ++r) {
        for (int c = whole.firstColumn; c <= whole.lastColumn; ++c) {
            if (c > whole.firstColumn) {
                out += '\t';
            }
            out += quoted(shownText(grid, r, c));
        }
        // Cells are separated by tabs and each row ends with "\n", including the last row.
        out += '\n';
    }
    return out;
}

// Grid index 1 becomes sheet index 0. Empty cells are not written, cells of 14 points or more are
// bold, and text with a newline wraps. Merges that touch row 0 or column 0 are left out.
spreadsheet::Workbook toWorkbook(const ReportGrid& grid, const std::string& sheetName) {
    spreadsheet::Workbook book;
    spreadsheet::Sheet& sheet = book.addSheet(sheetName);
    for (int r = 1; r < grid.rowCount(); ++r) {
        for (int c = 1; c < grid.columnCount(); ++c) {
            const GridCell& cell = grid.cell(r, c);
            if (cell.text.empty()) {
                continue;
            }
            spreadsheet::CellFormat format;
            format.text = true;
            format.centred = true;
            format.bold = cell.fontSize >= 14;
            format.fontSize = cell.fontSize;
            format.wrap = cell.text.find('\n') != std::string::npos;
            sheet.setText(r - 1, c - 1, cell.text, format);
        }
    }
    for (const GridRange& m : grid.merges()) {
        if (m.firstRow >= 1 && m.firstColumn >= 1) {
            sheet.merge(m.firstRow - 1, m.firstColumn - 1, m.lastRow - 1, m.lastColumn - 1);
        }
    }
    // A character of the sheet's default font is about 7 pixels wide; a point is 4/3 pixels.
    for (int c = 1; c < grid.columnCount(); ++c) {
        // For example, 70 pixels becomes 10 characters, and a 20-pixel row becomes 15 points.
        sheet.setColumnWidth(c - 1, grid.columnWidth(c) / 7.0);
    }
    for (int r = 1; r < grid.rowCount(); ++r) {
        sheet.setRowHeight(r - 1, grid.rowHeight(r) * 0.75);
    }
    return book;
}

// ---- pages ----

namespace {

// One direction of the grid (rows or columns) to be cut into pages.
struct Axis {
    // first and last bound the indices to cut (inclusive); sizes is indexed by grid index, so
    // index 0 is present but not cut.
    int first = 1;
    int last = 0;
    std::vector<int> sizes;                 // by grid index
    std::vector<int> repeated;              // put first on every later page
    int noBreakBefore = 0;                  // the first page does not end before this index
    std::vector<std::pair<int, int>> spans; // merged rectangles along this direction
    std::vector<int> blockStarts;           // kept together when they fit

    // Inclusive on both ends; from > to gives 0.
    long long sum(int from, int to) const {
        long long total = 0;
        for (int i = from; i <= to; ++i) {
            total += sizes[static_cast<std::size_t>(i)];
        }
        return total;
    }
    long long sum(const std::vector<int>& items) const {
        long long total = 0;
        for (const int i : items) {
            total += sizes[static_cast<std::size_t>(i)];
        }
        return total;
    }
};

// The axis cut into pieces of at most `page` (the first piece at most `firstRoom`, when given).
std::vector<std::vector<int>> cut(const Axis& axis, int page, long long firstRoom = -1) {
    std::vector<int> repeated = axis.repeated;
    // Headers that take up a whole page or more are dropped, so later pages always have positive
    // room for content.
    long long repeatedSize = axis.sum(repeated);
    if (repeatedSize >= page) {
        repeated.clear();
        repeatedSize = 0;
    }
    std::vector<std::vector<int>> pages;
    int start = axis.first;
    while (start <= axis.last) {
        // The first piece gets the whole page, or firstRoom when given; later pieces get the page
        // less the repeated headers.
        const long long room =
            pages.empty() ? (firstRoom >= 0 ? firstRoom : page) : page - repeatedSize;
        int end = start; // one past the last that fits
        for (long long used = 0;
             end <= axis.last && used + axis.sizes[static_cast<std::size_t>(end)] <= room; ++end) {
            used += axis.sizes[static_cast<std::size_t>(end)];
        }
        int lastOnPage = axis.last;
        if (end == start) {
            lastOnPage = start; // larger than a page: alone
        } else if (end <= axis.last) {
            // Break after `b`: not through a merge that fits on a page, not inside the first
            // page's header, before a block that fits on a page.
            auto allowed = [&](int b) {
                if (pages.empty() && b + 1 < axis.noBreakBefore) {
                    return false;
                }
                // A merge that fits on a whole page is never cut, even where the first piece
                // has less room.
                const long long whole = pages.empty() ? page : page - repeatedSize;
                return std::none_of(axis.spans.begin(), axis.spans.end(), [&](const auto& s) {
                    return s.first <= b && b < s.second && axis.sum(s.first, s.second) <= whole;
                });
            };
            int b = end - 1;
            // Finds the last block start at or before end. If it lies after start and its block
            // fits on a later page, the break moves to just before it, so the block starts the
            // next page. With start 1, end 20 and block starts 5, 15 and 30, the break falls after
            // 14 when rows 15–29 fit.
            const auto next =
                std::upper_bound(axis.blockStarts.begin(), axis.blockStarts.end(), end);
            if (next != axis.blockStarts.begin() && *(next - 1) > start) {
                const int blockStart = *(next - 1);
                const int blockEnd = next == axis.blockStarts.end() ? axis.last : *next - 1;
                if (axis.sum(blockStart, blockEnd) <= page - repeatedSize) {
                    b = blockStart - 1;
                }
            }
            // Walks back to the nearest allowed break; it may go below the block-start break
            // chosen above.
            while (b >= start && !allowed(b)) {
                --b;
            }
            if (b < start && pages.empty() && firstRoom >= 0) {
                firstRoom = -1; // no allowed break in the room left: start on a new page
                continue;
            }
            // With no allowed break, the page ends at the last index that fits.
            lastOnPage = b >= start ? b : end - 1;
        }
        // Later pieces begin with the repeated header indices; the first piece already holds the
        // headers among its own indices.
        std::vector<int> items = pages.empty() ? std::vector<int>{} : repeated;
        for (int i = start; i <= lastOnPage; ++i) {
            items.push_back(i);
        }
        pages.push_back(std::move(items));
        start = lastOnPage + 1;
    }
    return pages;
}

// Pieces put on pages in the order given: beside the pieces of the current shelf when there is
// room across (and `across` allows it), else on a new shelf below, else on a new page. A piece
// that goes on where the piece above it ends (the same columns, the next rows) joins it without
// a gap, so consecutive timetables of one column read as one table.
class PagePacker {
public:
    PagePacker(int width, int height, bool across)
        : m_width(width), m_height(height), m_across(across) {}

    // The height left below the current shelf for a piece of these columns starting at `row`.
    long long roomBelow(const std::vector<int>& columns, int row) const {
        // With no shelf yet, or a page taken by an oversized piece, the whole page height is
        // available.
        if (m_pages.empty() || m_pages.back().slices.empty() || m_full) {
            return m_height;
        }
        // A piece that continues the single piece above needs no gap.
        return m_height - m_shelfTop - m_shelfHeight - (continues(columns, row) ? 0 : kPageGap);
    }

    void place(PageSlice piece, long long width, long long height, bool newShelf) {
        if (piece.rows.empty() || piece.columns.empty()) {
            return;
        }
        // A piece larger than the page goes alone on its page.
        const bool oversized = width > m_width || height > m_height;
        if (!oversized && !m_full && !m_pages.empty() && !m_pages.back().slices.empty()) {
            Page& page = m_pages.back();
            const long long x = m_shelfRight + kPageGap;
            // Beside the shelf only when across placement is on, the piece does not ask for a new
            // shelf, and it fits both across and down from the shelf's top.
            if (m_across && !newShelf && x + width <= m_width && m_shelfTop + height <= m_height) {
                put(page, std::move(piece), x, m_shelfTop);
                m_shelfRight = x + width;
                m_shelfHeight = std::max(m_shelfHeight, height);
                ++m_shelfPieces;
                return;
            }
            // A continuing piece is appended to the rows of the slice above, instead of becoming a
            // slice of its own, and the shelf grows by its height.
            const bool joins = continues(piece.columns, piece.rows.front());
            const long long top = m_shelfTop + m_shelfHeight + (joins ? 0 : kPageGap);
            if (top + height <= m_height) {
                if (joins) {
                    std::vector<int>& rows = page.slices.back().rows;
                    rows.insert(rows.end(), piece.rows.begin(), piece.rows.end());
                    m_shelfHeight += height;
                    return;
                }
                put(page, std::move(piece), 0, top);
                m_shelfTop = top;
                m_shelfHeight = height;
                m_shelfRight = width;
                m_shelfPieces = 1;
                return;
            }
        }
        // An empty last page is reused; otherwise a new page is started.
        if (m_pages.empty() || !m_pages.back().slices.empty()) {
            m_pages.emplace_back();
        }
        put(m_pages.back(), std::move(piece), 0, 0);
        m_shelfTop = 0;
        m_shelfHeight = height;
        m_shelfRight = width;
        m_shelfPieces = 1;
        // An oversized piece fills its page, so the next piece goes to a new page.
        m_full = oversized;
    }

    std::vector<Page> pages() && { return std::move(m_pages); }

private:
    // The shelf is the one piece above, of the same columns, ending the row before `row`.
    bool continues(const std::vector<int>& columns, int row) const {
        // Only a shelf with one piece at x = 0 can be continued; a shelf with pieces side by side
        // never can.
        if (m_pages.empty() || m_pages.back().slices.empty() || m_shelfPieces != 1) {
            return false;
        }
        const PageSlice& above = m_pages.back().slices.back();
        return above.x == 0 && above.columns == columns && !above.rows.empty() &&
               above.rows.back() + 1 == row;
    }

    static void put(Page& page, PageSlice piece, long long x, long long y) {
        piece.x = static_cast<int>(x);
        piece.y = static_cast<int>(y);
        page.slices.push_back(std::move(piece));
    }

    long long m_width;
    long long m_height;
    bool m_across;
    std::vector<Page> m_pages;
    // The current shelf's top, height and right edge in page pixels, and how many pieces it holds.
    long long m_shelfTop = 0;
    long long m_shelfHeight = 0;
    long long m_shelfRight = 0;
    int m_shelfPieces = 0;
    bool m_full = false; // the page holds a piece larger than itself
};

} // namespace

// Cuts a laid-out grid into pages of the given pixel size. Columns are cut once into column pages,
// rows are cut according to the kind, and each row piece is placed once for every column page.
// Horizontal reports repeat rows 2–3 and column 1 on later pages, and vertical reports repeat row
// 2 and columns 1–2. Grids without a row or column past index 0, or page sizes below 1, give no
// pages.
std::vector<Page> paginate(const ReportGrid& grid, ReportKind kind, int pageWidth, int pageHeight) {
    if (grid.rowCount() < 2 || grid.columnCount() < 2 || pageWidth < 1 || pageHeight < 1) {
        return {};
    }
    Axis rows;
    Axis columns;
    rows.last = grid.rowCount() - 1;
    columns.last = grid.columnCount() - 1;
    // Sizes include index 0 so that positions match grid indices; cutting itself starts at index
    // 1.
    for (int r = 0; r < grid.rowCount(); ++r) {
        rows.sizes.push_back(grid.rowHeight(r));
    }
    for (int c = 0; c < grid.columnCount(); ++c) {
        columns.sizes.push_back(grid.columnWidth(c));
    }
    for (const GridRange& m : grid.merges()) {
        rows.spans.emplace_back(m.firstRow, m.lastRow);
        columns.spans.emplace_back(m.firstColumn, m.lastColumn);
    }
    // Indices past the axis's last are not repeated, and the first page is never broken before the
    // end of the header.
    auto headers = [](Axis& axis, int from, int to) {
        for (int i = from; i <= std::min(to, axis.last); ++i) {
            axis.repeated.push_back(i);
        }
        axis.noBreakBefore = to + 1;
    };
    if (kind == ReportKind::Horizontal) {
        headers(rows, 2, 3);
        headers(columns, 1, 1);
    } else if (kind == ReportKind::Vertical) {
        headers(rows, 2, 2);
        headers(columns, 1, 2);
    }
    const std::vector<std::vector<int>> columnPages = cut(columns, pageWidth);
    // A title merged across the whole table stands above the first columns only.
    const std::optional<GridRange> title = grid.mergeAt(1, 1);
    const bool titleAcross = kind != ReportKind::Stacked && title && title->firstRow == 1 &&
                             title->lastRow == 1 && title->firstColumn == 1 &&
                             title->lastColumn == columns.last;
    // Only timetable kinds may place pieces side by side.
    const bool timetables = kind == ReportKind::Stacked || kind == ReportKind::Horizontal ||
                            kind == ReportKind::Vertical;
    PagePacker packer(pageWidth, pageHeight, timetables);
    auto place = [&](const std::vector<int>& pieceRows, std::size_t columnPage, bool newShelf) {
        PageSlice piece{pieceRows, columnPages[columnPage]};
        if (titleAcross && columnPage > 0) {
            // Later column pages drop row 1, so a title merged across the whole table is printed
            // only once.
            std::erase(piece.rows, 1);
        }
        packer.place(piece, columns.sum(piece.columns), rows.sum(piece.rows), newShelf);
    };

    if (kind == ReportKind::Stacked) {
        // Timetable by timetable (rows above the first one count as one): whole when it fits on
        // a page, else cut from where the page has room on.
        std::vector<int> starts{rows.first};
        // Only block starts after row 1 split the rows; the rows above the first such start form
        // one timetable.
        for (const int start : grid.blockStarts()) {
            if (start > rows.first && start <= rows.last) {
                starts.push_back(start);
            }
        }
        for (std::size_t k = 0; k < starts.size(); ++k) {
            Axis block = rows;
            block.first = starts[k];
            block.last = k + 1 < starts.size() ? starts[k + 1] - 1 : rows.last;
            block.blockStarts.clear();
            std::vector<std::vector<int>> pieces;
            const bool fits = block.sum(block.first, block.last) <= pageHeight;
            if (fits) {
                pieces.emplace_back();
                for (int r = block.first; r <= block.last; ++r) {
                    pieces.back().push_back(r);
                }
            } else {
                // A timetable too tall for a page is cut starting in the room below the current
                // shelf; if not even its first row fits there, the cut starts from a full page.
                long long room = packer.roomBelow(columnPages.front(), block.first);
                if (room < rows.sizes[static_cast<std::size_t>(block.first)]) {
                    room = pageHeight;
                }
                pieces = cut(block, pageHeight, room);
            }
            for (const std::vector<int>& piece : pieces) {
                for (std::size_t c = 0; c < columnPages.size(); ++c) {
                    // Pieces of a cut timetable ask for a new shelf, so they are never set beside
                    // another piece.
                    place(piece, c, !fits);
                }
            }
        }
    } else if (kind == ReportKind::Vertical) {
        // A timetable is a column: down its rows first, then the next columns.
        const std::vector<std::vector<int>> rowPages = cut(rows, pageHeight);
        // Column-major order: every row page of one column page is placed before the next column
        // page.
        for (std::size_t c = 0; c < columnPages.size(); ++c) {
            for (const std::vector<int>& rowPage : rowPages) {
                place(rowPage, c, false);
            }
        }
    } else {
        // Row-major order: each row page is placed across all of its column pages before the next
        // row page.
        for (const std::vector<int>& rowPage : cut(rows, pageHeight)) {
            for (std::size_t c = 0; c < columnPages.size(); ++c) {
                place(rowPage, c, false);
            }
        }
    }
    return std::move(packer).pages();
}

} // namespace tabwright::reports
