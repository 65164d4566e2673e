/*
 * Writes a Workbook to .xlsx by having libxlsxwriter build the file at a temporary path, reading
 * those bytes back and handing them to common::writeFileVerified for the real target. writeXlsx
 * first checks every sheet's name, bounds, numbers and merges and adds all worksheets, so a bad
 * sheet refuses the save before any cell is written. writeSheet then writes each sheet's merges,
 * cells, column widths and row heights, with one Formats cache shared by all sheets. TemporaryFile
 * and WorkbookGuard clean up the temporary path and an unclosed workbook on every early return,
 * and cellName gives the A1-style positions used in the messages.
 */
#include "spreadsheet/xlsx_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace spreadsheet {

namespace {

// The sheet limits of the format; positions beyond them are refused before anything is written.
constexpr int kMaxRows = LXW_ROW_MAX;
constexpr int kMaxColumns = LXW_COL_MAX;

// "A1"-style name of a cell, for messages.
std::string cellName(int row, int column) {
    std::string letters;
    // Zero-based column to bijective base 26, with letters prepended from the right. For example,
    // cellName(0, 27): c = 28 gives 'B' and then c = 1; that gives 'A' and then c = 0, so the
    // result is "AB1".
    for (int c = column + 1; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return letters + std::to_string(row + 1);
}

// The file libxlsxwriter writes to, in the system's temporary folder; removed however writing
// ends.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    // The error_code overload keeps a failed removal from throwing out of the destructor. An empty
    // path means create() never succeeded, so there is nothing to remove.
    ~TemporaryFile() {
        if (!m_path.empty()) {
            std::error_code ec;
            std::filesystem::remove(m_path, ec);
        }
    }

    bool create() {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
        if (ec) {
            return false;
        }
        // mkstemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer.
        // The file is created exclusively, so the name cannot collide with an existing file.
        std::string pattern = (folder / "tw-xlsx-XXXXXX").string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            return false;
        }
        ::close(fd);
        // The path is stored only after the file exists, so the destructor never removes a file it
        // did not create.
        m_path = pattern;
        return true;
    }

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Frees a workbook that was not closed (closing writes the file; an abandoned one is only freed).
struct WorkbookGuard {
    // Owned until handed to workbook_close; writeXlsx sets it to null first so the destructor does
    // not free it a second time.
    lxw_workbook* book = nullptr;
    WorkbookGuard() = default;
    WorkbookGuard(const WorkbookGuard&) = delete;
    WorkbookGuard& operator=(const WorkbookGuard&) = delete;
    ~WorkbookGuard() {
        if (book) {
            lxw_workbook_free(book);
        }
    }
};

// One lxw_format per distinct CellFormat; the default format is no format at all.
class Formats {
public:
    explicit Formats(lxw_workbook* book) : m_book(book) {}

    // Null for the default format, and when the library cannot make one (failed()).
    lxw_format* get(const CellFormat& format) {
        // A null format makes libxlsxwriter use its default, so plain cells need no lxw_format at
        // all.
        if (format == CellFormat{}) {
            return nullptr;
        }
        // Equal field values share one lxw_format, so a workbook gets one library format per
        // distinct combination and not one per cell.
        const auto key =
            std::make_tuple(format.text, format.bold, format.fontSize, format.centred, format.wrap);
        const auto it = m_formats.find(key);
        if (it != m_formats.end()) {
            return it->second;
        }
        lxw_format* made = workbook_add_format(m_book);
        // The failure is only recorded; the cell is then written unformatted, and writeXlsx checks
        // failed() after each sheet and refuses the save.
        if (!made) {
            m_failed = true;
            return nullptr;
        }
        if (format.text) {
            // "@" is the spreadsheet Text number format, so digit strings in such cells are shown
            // as text.
            format_set_num_format(made, "@");
        }
        if (format.bold) {
            format_set_bold(made);
        }
        // A size of zero or less leaves the library's default font size.
        if (format.fontSize > 0) {
            format_set_font_size(made, format.fontSize);
        }
        if (format.centred) {
            // Horizontal and vertical alignment are separate properties, so both calls are needed
            // to centre on both axes.
            format_set_align(made, LXW_ALIGN_CENTER);
            format_set_align(made, LXW_ALIGN_VERTICAL_CENTER);
        }
        if (format.wrap) {
            format_set_text_wrap(made);
        }
        m_formats.emplace(key, made);
        return made;
    }

    bool failed() const { return m_failed; }

private:
    lxw_workbook* m_book;
    // The key's order matches the make_tuple in get(): text, bold, fontSize, centred, wrap.
    std::map<std::tuple<bool, bool, double, bool, bool>, lxw_format*> m_formats;
    bool m_failed = false;
};

// Why a sheet name cannot be written, or nothing. Names are compared without regard to ASCII
// case, as the spreadsheet programs do.
std::string sheetNameProblem(lxw_workbook* book, const std::string& name) {
    if (name.empty()) {
        return "工作表名不能为空";
    }
    std::string lower = name;
    // Only ASCII A–Z are lowered, byte by byte through unsigned char, so the bytes of multi-byte
    // UTF-8 names pass unchanged.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    // Refused in any case, for example "History" or "HISTORY".
    if (lower == "history") {
        return "工作表名“" + name + "”是保留名称";
    }
    // The library compares the name against sheets already added to this book. writeXlsx adds each
    // sheet right after checking it, so a later duplicate is caught here.
    switch (workbook_validate_sheet_name(book, name.c_str())) {
    case LXW_NO_ERROR:
        return {};
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
        return "工作表名“" + name + "”超过31个字符";
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
        return "工作表名“" + name + "”含有不允许的字符（[ ] : * ? / \\）";
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
        return "工作表名“" + name + "”不能以单引号开头或结尾";
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
        return "工作表名“" + name + "”重复";
    default:
        return "工作表名“" + name + "”不能使用";
    }
}

// Why the sheet's positions, merges and numbers cannot be written, or nothing.
std::string sheetProblem(const Sheet& sheet) {
    const std::string where = "工作表“" + sheet.name() + "”";
    // Row and column counts are compared with the limits, while widths and heights are keyed by
    // zero-based index, so there the last entry's index must stay below the limit.
    if (sheet.rowCount() > kMaxRows || sheet.columnCount() > kMaxColumns ||
        (!sheet.columnWidths().empty() && sheet.columnWidths().rbegin()->first >= kMaxColumns) ||
        (!sheet.rowHeights().empty() && sheet.rowHeights().rbegin()->first >= kMaxRows)) {
        return where + "超出了" + std::to_string(kMaxRows) + "行、" + std::to_string(kMaxColumns) +
               "列的范围";
    }
    for (const auto& [row, column, cell] : sheet.cells()) {
        // NaN and infinities have no number form in the file, so they refuse the save.
        if (cell.kind == CellKind::Number && !std::isfinite(cell.number)) {
            return where + "的单元格" + cellName(row, column) + "不是有效的数值";
        }
    }
    // A copy, because it is sorted below and the sheet is const.
    std::vector<Merge> merges = sheet.merges();
    for (const Merge& m : merges) {
        if (m.lastRow >= kMaxRows || m.lastColumn >= kMaxColumns) {
            return where + "的合并区域超出了范围";
        }
    }
    // Sorting by first row lets the inner loop stop at the first later merge that starts below
    // merge i's last row, since every merge after it starts at least as low.
    std::sort(merges.begin(), merges.end(),
              [](const Merge& a, const Merge& b) { return a.firstRow < b.firstRow; });
    for (std::size_t i = 0; i < merges.size(); ++i) {
        for (std::size_t j = i + 1; j < merges.size() && merges[j].firstRow <= merges[i].lastRow;
             ++j) {
            // Rows already intersect because of the loop bound, so the merges overlap when their
            // column ranges intersect too. For example, A1:B2 and B2:C3 share B2 and give
            // "A1与B2重叠".
            if (merges[j].firstColumn <= merges[i].lastColumn &&
                merges[i].firstColumn <= merges[j].lastColumn) {
                return where + "的合并区域" + cellName(merges[i].firstRow, merges[i].firstColumn) +
                       "与" + cellName(merges[j].firstRow, merges[j].firstColumn) + "重叠";
            }
        }
    }
    return {};
}

// Readers take "_xHHHH_" in a cell text as an escaped character: a text that holds one literally
// has its "_" written as "_x005F_", so "_x0041_" reads back as itself and not as "A".
std::string escapedText(const std::string& text) {
    // True when the seven characters at i are "_x", four hex digits and "_". The size test comes
    // first, so no index reads past the end.
    const auto literal = [&text](std::size_t i) {
        return i + 7 <= text.size() && text[i] == '_' && text[i + 1] == 'x' && text[i + 6] == '_' &&
               std::all_of(text.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                           text.begin() + static_cast<std::ptrdiff_t>(i) + 6,
                           [](char h) { return std::isxdigit(static_cast<unsigned char>(h)); });
    };
    // Most texts hold no "_x" and are returned unchanged, without copying them character by
    // character.
    if (text.find("_x") == std::string::npos) {
        return text;
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For example, "_x0041_" becomes "_x005F_x0041_": the escape for "_" is put before the
        // literal's leading underscore.
        out += literal(i) ? std::string("_x005F") : std::string();
        out += text[i];
    }
    return out;
}

lxw_error writeCell(lxw_worksheet* worksheet, int row, int column, const Cell& cell,
                    lxw_format* format) {
    // The casts rely on sheetProblem having kept positions inside the format's limits.
    const auto r = static_cast<lxw_row_t>(row);
    const auto c = static_cast<lxw_col_t>(column);
    switch (cell.kind) {
    case CellKind::Number:
        return worksheet_write_number(worksheet, r, c, cell.number, format);
    case CellKind::Boolean:
        // Only the exact text "TRUE" writes true; any other text writes false.
        return worksheet_write_boolean(worksheet, r, c, cell.text == "TRUE", format);
    case CellKind::Text:
        break;
    }
    // Always a string, never a formula: "=1+2" stays the text it is.
    return worksheet_write_string(worksheet, r, c, escapedText(cell.text).c_str(), format);
}

std::string cellError(const Sheet& sheet, int row, int column, lxw_error error) {
    const std::string where = "工作表“" + sheet.name() + "”的单元格" + cellName(row, column);
    // The library refuses strings longer than 32767 characters, so this case gets its own message.
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
        return where + "的文字超过32767个字符";
    }
    return where + "无法写入（" + lxw_strerror(error) + "）";
}

// Writes one sheet's cells, merges, widths and heights; the error, or nothing.
std::string writeSheet(lxw_worksheet* worksheet, const Sheet& sheet, Formats& formats) {
    // Merges first; the cells a merge hides (all but its first) are not written.
    std::set<std::pair<int, int>> hidden;
    // Maps each merge's top-left position to a centred version of that cell's format, or the
    // default format when the cell is empty. The cell loop writes the real value there with this
    // format.
    std::map<std::pair<int, int>, lxw_format*> mergeFirst;
    for (const Merge& m : sheet.merges()) {
        const Cell* first = sheet.cell(m.firstRow, m.firstColumn);
        CellFormat centred = first ? first->format : CellFormat{};
        centred.centred = true;
        lxw_format* format = formats.get(centred);
        mergeFirst[{m.firstRow, m.firstColumn}] = format;
        // A one-cell merge still gets its centred format through mergeFirst, but no merge_range
        // call.
        if (m.firstRow == m.lastRow && m.firstColumn == m.lastColumn) {
            continue; // one cell: nothing to merge, only centred
        }
        // The empty string fills the merged range with the format. The top-left cell's real value
        // is written over it in the cell loop below.
        const lxw_error error = worksheet_merge_range(
            worksheet, static_cast<lxw_row_t>(m.firstRow), static_cast<lxw_col_t>(m.firstColumn),
            static_cast<lxw_row_t>(m.lastRow), static_cast<lxw_col_t>(m.lastColumn), "", format);
        if (error != LXW_NO_ERROR) {
            return "工作表“" + sheet.name() + "”的合并区域" + cellName(m.firstRow, m.firstColumn) +
                   "无法写入（" + lxw_strerror(error) + "）";
        }
        // Capped at the sheet's last row, so a merge reaching past the data does not visit rows
        // that cannot hold cells.
        const int lastRow = std::min(m.lastRow, sheet.rowCount() - 1);
        for (int row = m.firstRow; row <= lastRow; ++row) {
            for (const CellEntry& e : sheet.cellsInRow(row, m.firstColumn, m.lastColumn)) {
                if (e.row != m.firstRow || e.column != m.firstColumn) {
                    // Cells covered by a merge other than its first are skipped, so they do not
                    // overwrite the merged range.
                    hidden.insert({e.row, e.column});
                }
            }
        }
    }

    // Consecutive cells mostly share a format: look it up only when it changes.
    CellFormat lastFormat;
    // Starting from the default format with a null pointer matches what formats.get returns for
    // the default, so leading plain cells need no lookup.
    lxw_format* format = nullptr;
    for (const auto& [row, column, cell] : sheet.cells()) {
        // Sheets without merges skip both lookups for each cell.
        if (!mergeFirst.empty() || !hidden.empty()) {
            const std::pair<int, int> position{row, column};
            if (hidden.count(position)) {
                continue;
            }
            const auto first = mergeFirst.find(position);
            if (first != mergeFirst.end()) {
                // A merge's first cell uses its centred format and bypasses lastFormat, so the
                // cache still holds the previous plain cell's format.
                const lxw_error error = writeCell(worksheet, row, column, cell, first->second);
                if (error != LXW_NO_ERROR) {
                    return cellError(sheet, row, column, error);
                }
                continue;
            }
        }
        if (!(cell.format == lastFormat)) {
            lastFormat = cell.format;
            format = formats.get(cell.format);
        }
        const lxw_error error = writeCell(worksheet, row, column, cell, format);
        if (error != LXW_NO_ERROR) {
            return cellError(sheet, row, column, error);
        }
    }

    for (const auto& [column, width] : sheet.columnWidths()) {
        const auto c = static_cast<lxw_col_t>(column);
        // Each width is set for a single column (first and last both c), with no column format.
        if (worksheet_set_column(worksheet, c, c, width, nullptr) != LXW_NO_ERROR) {
            return "工作表“" + sheet.name() + "”第" + std::to_string(column + 1) +
                   "列的宽度无法写入";
        }
    }
    for (const auto& [row, height] : sheet.rowHeights()) {
        if (worksheet_set_row(worksheet, static_cast<lxw_row_t>(row), height, nullptr) !=
            LXW_NO_ERROR) {
            return "工作表“" + sheet.name() + "”第" + std::to_string(row + 1) + "行的高度无法写入";
        }
    }
    return {};
}

} // namespace

common::FileResult writeXlsx(const Workbook& workbook, const std::filesystem::path& path) {
    const std::string name = path.string();
    const auto fail = [&name](const std::string& why) {
        return common::FileResult{false, name + "：" + why};
    };

    // Declared before book so that, on any return, the workbook is freed before its temporary file
    // is removed.
    TemporaryFile temporary;
    if (!temporary.create()) {
        return fail("无法在临时文件夹中建立文件，没有保存");
    }
    WorkbookGuard book;
    // libxlsxwriter writes this path only when the workbook is closed.
    book.book = workbook_new(temporary.path().c_str());
    if (!book.book) {
        return fail("无法建立Excel工作簿，没有保存");
    }

    // Every name and position is checked before any sheet is written.
    std::vector<lxw_worksheet*> worksheets;
    // Each sheet is checked and then added at once, so the duplicate-name check sees the names of
    // all earlier sheets.
    for (const Sheet& sheet : workbook.sheets()) {
        std::string problem = sheetNameProblem(book.book, sheet.name());
        if (problem.empty()) {
            problem = sheetProblem(sheet);
        }
        if (!problem.empty()) {
            return fail(problem + "，没有保存");
        }
        lxw_worksheet* worksheet = workbook_add_worksheet(book.book, sheet.name().c_str());
        if (!worksheet) {
            return fail("工作表“" + sheet.name() + "”无法建立，没有保存");
        }
        worksheets.push_back(worksheet);
    }

    Formats formats(book.book);
    for (std::size_t i = 0; i < worksheets.size(); ++i) {
        // worksheets was filled in the same order as workbook.sheets(), so index i names the same
        // sheet in both.
        const std::string problem = writeSheet(worksheets[i], workbook.sheets()[i], formats);
        if (!problem.empty()) {
            return fail(problem + "，没有保存");
        }
        if (formats.failed()) {
            return fail("内存不足，没有保存");
        }
    }
    // An out-of-range active index leaves the library's default active sheet.
    if (workbook.activeSheet() < worksheets.size()) {
        worksheet_activate(worksheets[workbook.activeSheet()]);
    }

    lxw_workbook* closing = book.book;
    // Without clearing the guard, its destructor would free the workbook again after
    // workbook_close has freed it.
    book.book = nullptr; // closing frees it, whatever the outcome
    const lxw_error closed = workbook_close(closing);
    if (closed != LXW_NO_ERROR) {
        return fail(std::string("写入Excel文件失败（") + lxw_strerror(closed) + "），没有保存");
    }
    std::string readError;
    // The finished file is read back whole so the target is written only through the verified
    // write.
    const std::optional<std::string> bytes = common::readWholeFile(temporary.path(), readError);
    if (!bytes) {
        return fail(readError + "，没有保存");
    }
    common::FileResult result = common::writeFileVerified(path, *bytes);
    if (!result.ok) {
        // Gets the same path prefix as the messages from fail().
        result.error = name + "：" + result.error;
    }
    return result;
}

} // namespace spreadsheet
