#pragma once

// The report grid: a report buffer laid out as a printable table (cells with text and font,
// merged rectangles, column widths and row heights in pixels), the edits of the report editor on
// it (widths and heights typed in characters, replace all), its copies (tab-separated text, a
// workbook), and how it is cut into pages. Row 0 and column 0 are narrow fixed margins; the
// report starts at row 1, column 1. Everything here is headless; the editor window draws it.

#include "spreadsheet/workbook.h"
#include "tabwright/document/week.h"
#include "tabwright/reports/report_buffer.h"

#include <optional>
#include <string>
#include <vector>

namespace tabwright::reports {

inline constexpr const char* kDefaultFont = "宋体";
inline constexpr int kDefaultFontSize = 12;
inline constexpr int kDefaultRowHeight = 30;
inline constexpr int kDefaultColumnWidth = 64;
// The largest grid: positions beyond are never stored (a report line pointing there is skipped).
inline constexpr int kMaxGridRows = 100000;
inline constexpr int kMaxGridColumns = 2000;
// And at most this many cells (about 80 MB); the whole school of a large school across or
// stacked teacher timetables of 500 teachers need well under a fifth of it.
inline constexpr long long kMaxGridCells = 1'000'000;
// The widest column and the highest row the size fields and the layout memory set.
inline constexpr int kMaxCellPixels = 2000;

// Text extents in pixels. The window measures with its fonts; tests and the command-line tool use
// FixedMetrics.
class TextMetrics {
public:
    virtual ~TextMetrics() = default;
    virtual int width(const std::string& text, const std::string& font, int size) const = 0;
    virtual int height(const std::string& text, const std::string& font, int size) const = 0;
};

// Every character (code point) the same width and height at every size: w汉 = width, h汉 = height.
// A text is as wide as its longest line and as high as its lines ("\n" breaks a line; "\r" takes
// no room); the empty text has no extent.
class FixedMetrics final : public TextMetrics {
public:
    FixedMetrics(int width = 16, int height = 16) : m_width(width), m_height(height) {}
    int width(const std::string& text, const std::string& font, int size) const override;
    int height(const std::string& text, const std::string& font, int size) const override;

private:
    int m_width;
    int m_height;
};

// How a cell's text is drawn in a width of pixels. The text keeps its size when every one of its
// lines fits; else the largest smaller size down to kMinFontPercent of it (at least 1) at which
// they all fit on their lines; only when even that floor is too wide are lines wrapped, at the
// floor size, between words: after a space, "/", "、", ":", "&", "," or ";" (and their full-width
// forms), after ">" or "》", before "<" or "《". A word still wider than the width alone is broken
// between its characters, as evenly as the lines allow. Lines keep the text's own breaks; trailing
// spaces are dropped where a line is wrapped. The layout raises rows for these lines and the
// painter draws them.
inline constexpr int kMinFontPercent = 60;
struct FittedText {
    int fontSize = kDefaultFontSize;
    std::vector<std::string> lines;

    friend bool operator==(const FittedText&, const FittedText&) = default;
};
FittedText fitText(const std::string& text, const std::string& font, int size, int width,
                   const TextMetrics& metrics);

struct GridCell {
    std::string text; // may hold line breaks
    std::string fontName = kDefaultFont;
    int fontSize = kDefaultFontSize;
    bool leftBorder = true;
    bool rightBorder = true;

    friend bool operator==(const GridCell&, const GridCell&) = default;
};

// A rectangle of cells, inclusive.
struct GridRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool contains(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    friend bool operator==(const GridRange&, const GridRange&) = default;
};

class ReportGrid {
public:
    // Counts include the fixed row 0 and column 0. Growing keeps cells; new rows get the default
    // height, new columns the default width.
    void resize(int rows, int columns);
    int rowCount() const;
    int columnCount() const;

    // Positions outside the grid: text() is empty and cell() answers a default cell; setters grow
    // the grid as needed (up to kMaxGridRows × kMaxGridColumns; a negative position or one beyond
    // gives a scratch cell whose changes are dropped).
    const GridCell& cell(int row, int column) const;
    GridCell& cellAt(int row, int column); // grows the grid
    std::string text(int row, int column) const;
    void setText(int row, int column, const std::string& text);
    // Adds the text after a line break when the cell already holds text.
    void addText(int row, int column, const std::string& text);

    // Merged rectangles; the text of a merge is its first cell's.
    void merge(const GridRange& range);
    const std::vector<GridRange>& merges() const;
    // The merge covering the position, if any.
    std::optional<GridRange> mergeAt(int row, int column) const;

    // Sizes of positions outside the grid: 0, and setting them does nothing. Negative sizes are 0.
    int columnWidth(int column) const;
    int rowHeight(int row) const;
    void setColumnWidth(int column, int pixels);
    void setRowHeight(int row, int pixels);

    // Kind 1: the title rows where its blocks start, in order, so that pages keep a block that
    // fits on one page together.
    void markBlockStart(int row);
    const std::vector<int>& blockStarts() const;

    // Inserts an empty row before `row`: cells, merges, block starts and heights below move down
    // by one; a merge across the row grows by one.
    void insertRow(int row);
    void clear();

private:
    bool reach(int row, int column); // grows the grid to hold the position; false beyond the limits

    std::vector<std::vector<GridCell>> m_cells; // [row][column]
    std::vector<GridRange> m_merges;
    std::vector<int> m_blockStarts;
    GridCell m_scratch;
    std::vector<int> m_widths;
    std::vector<int> m_heights;
};

struct LayoutOptions {
    document::Week week;
    // "在教师、班级课程表后面插入一个空行" of the print-item settings (kind 1).
    bool emptyRowAfterBlocks = false;
};

// Opening steps 1 and 2 of the editor: the fixed margins sized to "汉汉", then the report drawn by
// its kind (1, 2, 3, 4, 6, 7, 8, 10). A buffer of no kind or without lines gives the margins only.
ReportGrid layoutReport(const ReportBuffer& buffer, const LayoutOptions& options,
                        const TextMetrics& metrics);

// Kind 10's description of one adjustment-record line ("星期一上午第1节原<语文>课程(张三)—》
// 改上:<数学>课程(李四)"); the class is field 1 of the line.
std::string adjustmentDescription(const std::string& recordLine, const document::Week& week);

// The width and height fields: the number read from the first run of digits and points. Only
// digits, ".", backspace and Enter are typed into them (acceptedKey).
bool acceptedFieldCharacter(char c);
std::optional<double> fieldNumber(const std::string& text);
// Every listed column becomes trunc(w汉 × characters) + 5 pixels wide (at most kMaxCellPixels;
// columns outside the grid are passed over); false when the number is not above 0 (nothing
// changes). w汉 and h汉 are measured in the default font and size.
bool setWidthsInCharacters(ReportGrid& grid, const std::vector<int>& columns, double characters,
                           const TextMetrics& metrics);
// Every listed row becomes trunc(h汉 × characters) + 6 pixels high, in the same way.
bool setHeightsInCharacters(ReportGrid& grid, const std::vector<int>& rows, double characters,
                            const TextMetrics& metrics);

// "全部替换": every occurrence in every cell, row by row; the number of cells changed. An empty
// find text changes nothing and answers nullopt.
std::optional<int> replaceAll(ReportGrid& grid, const std::string& find,
                              const std::string& replacement);
// The message after replacing: "一共替换了 N 处" or "没有找到您要替换的内容".
std::string replaceMessage(int changedCells);

// The cells of a range as tab-separated text, each row ended by "\n" (rows and columns from 1
// up; the fixed margins are never copied; the range is cut to the grid). A text with a tab, a
// line break or a quote is quoted, its quotes doubled; a merged rectangle's text stands in its
// first cell only. The whole table when range is nullopt.
std::string copyText(const ReportGrid& grid, const std::optional<GridRange>& range);

// The grid as a one-sheet workbook for "保存到Excel": row r, column c of the grid (from 1) at
// row r − 1, column c − 1; every text a text cell, centred, with its font size (14 and more
// bold), wrapped when it holds a line break; merges kept and centred; widths in characters as
// pixels / 7 (a character of the sheet's default font), heights in points as pixels × 0.75. Font
// names are not carried (the sheet's default font).
spreadsheet::Workbook toWorkbook(const ReportGrid& grid, const std::string& sheetName);

// How the grid is cut into pieces and the pieces put on pages of a printable area (pixels at the
// grid's scale); the fixed margins are not printed. Pieces break between rows, never through a
// merged rectangle that fits on a page; kinds 2 and 4 repeat their header rows below the title
// (kind 2: days and periods, rows 2 and 3; kind 4: the names, row 2) on every later piece down,
// and their name columns (kind 2: column 1; kind 4: days and periods, columns 1 and 2) on every
// piece across; a title merged across the whole table (not kind 1) stands above the first
// columns only. A row or column larger than a page goes alone on its page. Columns that do not
// fit across make further pieces, left to right.
// Pieces go on pages in reading order of what a timetable is: kind 1 timetable by timetable
// (rows), each whole when it fits on a page (else cut from where the page has room on); kind 4
// column by column, down first; the others band of rows by band, across first. A page takes the
// next piece beside the pieces of its current shelf when there is room across (timetable kinds 1,
// 2 and 4 only), else below them, else the piece starts a new page; kPageGap pixels stand between
// pieces, except where a piece goes on from the one above it (same columns, the next row): that
// joins it. So a last class whose pieces fit on one page takes one page. No pages for a grid
// without cells or a page without area.
inline constexpr int kPageGap = 16;
struct PageSlice {
    std::vector<int> rows;    // grid rows of this piece, repeated header rows first
    std::vector<int> columns; // grid columns of this piece, repeated name columns first
    int x = 0;                // its top left corner on the page, grid pixels
    int y = 0;
};
struct Page {
    std::vector<PageSlice> slices; // in the order placed
};
std::vector<Page> paginate(const ReportGrid& grid, ReportKind kind, int pageWidth, int pageHeight);

// The layout memory "printparameter.dll": one block per report kind, "k@begin" … "k@end", a line
// per cell "column|row|width|height|font size|font name|". Text in GB18030 on disk; these
// functions work on the UTF-8 lines.
class LayoutMemory {
public:
    // For applying, malformed lines, lines outside a block and blocks of unknown kinds are
    // skipped; widths and heights are clamped to 1..2000 pixels, font sizes to 4..96; an empty
    // font name is the default font. A begin line inside a block, or the end of the lines, ends
    // the open block with what it holds. A kind's second block adds to its first. Nothing fails.
    // Whatever is not rewritten by remember() is written back exactly as read, damaged lines and
    // other programs' blocks included. lines: UTF-8.
    static LayoutMemory parse(const std::vector<std::string>& lines);
    // The file's bytes (GB18030, lines ended by CR LF or LF). A line that is not GB18030 is kept
    // as it is for writing back and never applied.
    static LayoutMemory read(std::string_view fileBytes);
    // The lines to write (UTF-8; lines that could not be decoded left out) and the file's bytes
    // (GB18030, CR LF, undecodable lines as they were).
    std::vector<std::string> lines() const;
    std::string fileBytes() const;

    bool has(int kind) const;
    // Opening step 3: widths of existing columns, heights of existing rows, font size and name of
    // existing cells. A font name the machine lacks is the window's to map.
    void apply(int kind, ReportGrid& grid) const;
    // Closing: this kind's blocks replaced by one block of the grid's cells (columns and rows
    // from 1 to the last, column by column), where its first block stood or else at the end; the
    // rest stays as it was. Kinds other than 1-4, 6-8 and 10 are not remembered.
    void remember(int kind, const ReportGrid& grid);

private:
    struct Entry {
        int column = 0;
        int row = 0;
        int width = 0;
        int height = 0;
        int fontSize = kDefaultFontSize;
        std::string fontName;
    };
    struct Line {
        std::string bytes;               // as stored
        std::optional<std::string> text; // UTF-8, when it could be decoded
    };
    static LayoutMemory fromLines(std::vector<Line> lines);
    std::vector<Line> written() const;

    std::vector<Line> m_lines;                                // as read
    std::vector<std::pair<int, std::vector<Entry>>> m_blocks; // parsed, in file order
    std::vector<int> m_remembered;                            // kinds rewritten since reading
};

} // namespace tabwright::reports
