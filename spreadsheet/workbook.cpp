/*
 * Keeps each sheet's cells sparsely, as rows sorted by row number that each hold entries sorted by
 * column. setCell keeps both orders, counts the distinct cells and grows the sheet's extent, while
 * cell, findRow and cellsInRow look cells up by binary search. numberText writes a double as plain
 * decimal digits with no exponent, and dateText turns a 1900-system serial into a date.
 * readWorkbook picks the .xlsx or .xls reader from the file's first bytes.
 */
#include "spreadsheet/workbook.h"

#include "spreadsheet/xls_reader.h"
#include "spreadsheet/xlsx_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace spreadsheet {

// Overwriting an existing cell keeps m_count unchanged; only a new position adds one. A row is
// created only together with its first cell, so no row is ever left empty, which the Cells
// iterator relies on.
void Sheet::setCell(int row, int column, Cell cell) {
    if (row < 0 || column < 0) {
        return;
    }
    // Readers add cells row by row, left to right: that is two push_backs.
    auto rowIt = m_cellRows.end();
    if (m_cellRows.empty() || m_cellRows.back().row < row) {
        // Rows of a sheet are mostly alike: room for as many cells as the row before.
        const std::size_t expected = m_cellRows.empty() ? 0 : m_cellRows.back().entries.size();
        rowIt = m_cellRows.insert(m_cellRows.end(), Row{row, {}});
        rowIt->entries.reserve(expected);
    } else if (m_cellRows.back().row == row) {
        rowIt = std::prev(m_cellRows.end());
    } else {
        // This branch runs only when the last row's number is above row, so lower_bound never
        // returns end and rowIt can be dereferenced.
        rowIt = std::lower_bound(m_cellRows.begin(), m_cellRows.end(), row,
                                 [](const Row& r, int wanted) { return r.row < wanted; });
        if (rowIt->row != row) {
            rowIt = m_cellRows.insert(rowIt, Row{row, {}});
        }
    }
    std::vector<Entry>& entries = rowIt->entries;
    if (entries.empty() || entries.back().column < column) {
        entries.push_back({column, std::move(cell)});
        ++m_count;
    } else {
        // Here the last entry's column is at least column, so at is never end.
        const auto at =
            std::lower_bound(entries.begin(), entries.end(), column,
                             [](const Entry& e, int wanted) { return e.column < wanted; });
        if (at->column == column) {
            at->cell = std::move(cell);
        } else {
            entries.insert(at, {column, std::move(cell)});
            ++m_count;
        }
    }
    // The extent only grows: a cell set at row 4, column 2 makes rowCount at least 5 and
    // columnCount at least 3, and overwriting a cell never shrinks them.
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

// The last row is checked first because readers look up the row they are filling; other rows need
// a binary search, and a row with no cells gives nullptr.
const Sheet::Row* Sheet::findRow(int row) const {
    if (!m_cellRows.empty() && m_cellRows.back().row == row) {
        return &m_cellRows.back();
    }
    const auto it = std::lower_bound(m_cellRows.begin(), m_cellRows.end(), row,
                                     [](const Row& r, int wanted) { return r.row < wanted; });
    return it != m_cellRows.end() && it->row == row ? &*it : nullptr;
}

// If firstColumn is greater than lastColumn, or the row has no cells, the result is empty. Each
// CellEntry refers to a cell inside the sheet's vectors, so a later setCell that inserts can move
// the cell it names.
std::vector<CellEntry> Sheet::cellsInRow(int row, int firstColumn, int lastColumn) const {
    std::vector<CellEntry> found;
    if (const Row* r = findRow(row)) {
        auto it = std::lower_bound(r->entries.begin(), r->entries.end(), firstColumn,
                                   [](const Entry& e, int wanted) { return e.column < wanted; });
        for (; it != r->entries.end() && it->column <= lastColumn; ++it) {
            found.push_back({row, it->column, it->cell});
        }
    }
    return found;
}

// Both sides walk in row, then column order, so they are equal only when the same cells sit at the
// same positions with equal kind, text, number and format.
bool operator==(const Sheet::Cells& a, const Sheet::Cells& b) {
    if (a.size() != b.size()) {
        return false;
    }
    return std::equal(a.begin(), a.end(), b.begin(), [](const CellEntry& x, const CellEntry& y) {
        return x.row == y.row && x.column == y.column && x.cell == y.cell;
    });
}

void Sheet::setText(int row, int column, std::string text, CellFormat format) {
    setCell(row, column, Cell{CellKind::Text, std::move(text), 0, format});
}

void Sheet::setNumber(int row, int column, double value, CellFormat format) {
    setCell(row, column, Cell{CellKind::Number, {}, value, format});
}

void Sheet::setBoolean(int row, int column, bool value) {
    // A boolean keeps its value as the text "TRUE" or "FALSE", so text() returns it without any
    // conversion.
    setCell(row, column, Cell{CellKind::Boolean, value ? "TRUE" : "FALSE", 0, {}});
}

const Cell* Sheet::cell(int row, int column) const {
    const Row* r = findRow(row);
    if (!r) {
        return nullptr;
    }
    const auto it = std::lower_bound(r->entries.begin(), r->entries.end(), column,
                                     [](const Entry& e, int wanted) { return e.column < wanted; });
    return it != r->entries.end() && it->column == column ? &it->cell : nullptr;
}

std::string Sheet::text(int row, int column) const {
    const Cell* c = cell(row, column);
    if (!c) {
        return {};
    }
    // Only numbers are turned into text on demand; booleans and text return their stored string.
    return c->kind == CellKind::Number ? numberText(c->number) : c->text;
}

// A negative or reversed range is dropped without notice. Ranges that overlap or repeat are kept
// as they are given.
void Sheet::merge(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    if (firstRow < 0 || firstColumn < 0 || lastRow < firstRow || lastColumn < firstColumn) {
        return;
    }
    m_merges.push_back({firstRow, firstColumn, lastRow, lastColumn});
}

void Sheet::setColumnWidth(int column, double width) {
    // Setting the same column again replaces its width; a negative width leaves the earlier value
    // in place.
    if (column >= 0 && width >= 0) {
        m_widths[column] = width;
    }
}

void Sheet::setRowHeight(int row, double height) {
    if (row >= 0 && height >= 0) {
        m_heights[row] = height;
    }
}

// The returned reference points into m_sheets, so a later addSheet can move the sheets and leave
// it dangling.
Sheet& Workbook::addSheet(std::string name) { return m_sheets.emplace_back(std::move(name)); }

Sheet* Workbook::sheet(std::size_t index) {
    return index < m_sheets.size() ? &m_sheets[index] : nullptr;
}

const Sheet* Workbook::sheet(std::size_t index) const {
    return index < m_sheets.size() ? &m_sheets[index] : nullptr;
}

// The name must match exactly, including case, and the first sheet that matches wins.
const Sheet* Workbook::sheet(std::string_view name) const {
    for (const Sheet& s : m_sheets) {
        if (s.name() == name) {
            return &s;
        }
    }
    return nullptr;
}

std::string numberText(double value) {
    if (!std::isfinite(value)) {
        return {};
    }
    // Non-finite values give empty text. The comparison is also true for -0, so -0 gives "0" with
    // no sign.
    if (value == 0) {
        return "0"; // also -0
    }
    // The shortest text that reads back as the same double; an exponent ("1e-07", "1.5e+20") is
    // written out as plain digits.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) {
        return {};
    }
    const std::string shortest(buffer, end);
    const auto e = shortest.find('e');
    if (e == std::string::npos) {
        return shortest;
    }
    const bool negative = shortest.front() == '-';
    // The sign is set aside and the decimal point removed, leaving only the mantissa digits.
    // Example: "1e-07" gives mantissa "1", exponent -7 and integerDigits 1-7 = -6, so the result
    // is "0." followed by six zeros and "1". "1.5e+20" gives "15" and integerDigits 21, so 19
    // zeros follow.
    std::string mantissa = shortest.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    const int exponent = std::stoi(shortest.substr(e + 1));
    const auto point = mantissa.find('.');
    int integerDigits =
        point == std::string::npos ? static_cast<int>(mantissa.size()) : static_cast<int>(point);
    if (point != std::string::npos) {
        mantissa.erase(point, 1);
    }
    integerDigits += exponent;
    std::string digits;
    if (integerDigits <= 0) {
        digits = "0." + std::string(static_cast<std::size_t>(-integerDigits), '0') + mantissa;
    } else if (integerDigits >= static_cast<int>(mantissa.size())) {
        digits =
            mantissa + std::string(static_cast<std::size_t>(integerDigits) - mantissa.size(), '0');
    } else {
        digits = mantissa.substr(0, static_cast<std::size_t>(integerDigits)) + "." +
                 mantissa.substr(static_cast<std::size_t>(integerDigits));
    }
    return (negative ? "-" : "") + digits;
}

namespace {

// Counts days from 1970-01-01 in the proleptic Gregorian calendar. Years are shifted to start in
// March, which puts the leap day at the end of the year, and 400-year eras of 146097 days keep
// negative years correct.
long daysFromCivil(long y, long m, long d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

std::string dateText(double serial) {
    // 1900-01-01 .. 9999-12-31; compared as a double first, so no value is cast out of range.
    if (!(serial >= 1 && serial < 2958466)) {
        return numberText(serial);
    }
    // The fraction, which holds the time of day, is dropped.
    const long days = static_cast<long>(std::floor(serial));
    // The 1900 system counts a 29 February 1900 that never was: serials from 61 on are a day
    // ahead, and 60 itself has no date.
    long z = (days < 61 ? daysFromCivil(1899, 12, 31) : daysFromCivil(1899, 12, 30)) + days;
    // From here the code inverts daysFromCivil. Adding the offset back counts days from
    // 0000-03-01, which are then split into era, year of era, day of year and month.
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const long d = doy - (153 * mp + 2) / 5 + 1;
    const long m = mp < 10 ? mp + 3 : mp - 9;
    const long y = yoe + era * 400 + (m <= 2);
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04ld-%02ld-%02ld", y, m, d);
    return buffer;
}

ReadResult readWorkbook(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    // A file that is missing or gives fewer than 4 bytes fails here. A shorter read of at least 4
    // bytes leaves the rest of head zero-filled.
    if (!in && in.gcount() < 4) {
        return {std::nullopt, path + "：无法读取文件，或文件不是Excel工作簿"};
    }
    // A zip container goes to the .xlsx reader whatever the file's extension.
    if (head[0] == 'P' && head[1] == 'K') {
        return readXlsx(path);
    }
    static const unsigned char ole[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (std::equal(std::begin(ole), std::end(ole), reinterpret_cast<unsigned char*>(head))) {
        return readXls(path);
    }
    return {std::nullopt, path + "：文件不是Excel工作簿（.xlsx 或 .xls）"};
}

} // namespace spreadsheet
