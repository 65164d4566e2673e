#pragma once

// A workbook as both programs exchange it: named sheets of text and number cells, with the few
// things a school's sheet needs to look right (text-formatted cells, merged centred ranges,
// column widths, row heights, bold and sized fonts). Written as .xlsx, read from .xlsx or .xls
// (xlsx_writer.h, xlsx_reader.h, xls_reader.h; readWorkbook picks the reader by the content).

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spreadsheet {

struct CellFormat {
    bool text = false; // number format "@": the cell is text even when it looks like a number
    bool bold = false;
    double fontSize = 0;  // 0: the default size
    bool centred = false; // horizontally and vertically
    bool wrap = false;

    friend bool operator==(const CellFormat&, const CellFormat&) = default;
};

enum class CellKind { Text, Number, Boolean };

struct Cell {
    CellKind kind = CellKind::Text;
    std::string text; // Text: the text; Boolean: "TRUE" or "FALSE"
    double number = 0;
    CellFormat format;

    friend bool operator==(const Cell&, const Cell&) = default;
};

// A merged range, 0-based and inclusive; its first cell holds the value, centred.
struct Merge {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    friend bool operator==(const Merge&, const Merge&) = default;
};

// A cell with its position, as a sheet's cells are walked.
struct CellEntry {
    int row = 0;
    int column = 0;
    const Cell& cell;
};

class Sheet {
    struct Entry {
        int column = 0;
        Cell cell;
    };
    struct Row {
        int row = 0;
        std::vector<Entry> entries; // by column
    };

public:
    // The cells row by row, left to right.
    class Cells {
    public:
        class iterator {
        public:
            using value_type = CellEntry;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            CellEntry operator*() const { return {m_row->row, m_entry->column, m_entry->cell}; }
            iterator& operator++() {
                if (++m_entry == m_row->entries.end()) {
                    // Rows are never left empty, so the next one starts with a cell.
                    ++m_row;
                    m_entry = m_row == m_end ? EntryIt{} : m_row->entries.begin();
                }
                return *this;
            }
            iterator operator++(int) {
                iterator old = *this;
                ++*this;
                return old;
            }
            friend bool operator==(const iterator& a, const iterator& b) {
                return a.m_row == b.m_row && a.m_entry == b.m_entry;
            }

        private:
            friend class Cells;
            using RowIt = std::vector<Row>::const_iterator;
            using EntryIt = std::vector<Entry>::const_iterator;
            iterator(RowIt row, RowIt end)
                : m_row(row), m_end(end), m_entry(row == end ? EntryIt{} : row->entries.begin()) {}
            RowIt m_row{};
            RowIt m_end{};
            EntryIt m_entry{};
        };

        iterator begin() const { return {m_rows->begin(), m_rows->end()}; }
        iterator end() const { return {m_rows->end(), m_rows->end()}; }
        std::size_t size() const { return m_count; }
        bool empty() const { return m_count == 0; }
        friend bool operator==(const Cells& a, const Cells& b);

    private:
        friend class Sheet;
        Cells(const std::vector<Row>* rows, std::size_t count) : m_rows(rows), m_count(count) {}
        const std::vector<Row>* m_rows;
        std::size_t m_count;
    };

    explicit Sheet(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }

    // Rows and columns are 0-based. Negative positions are ignored.
    void setText(int row, int column, std::string text, CellFormat format = {});
    void setNumber(int row, int column, double value, CellFormat format = {});
    void setBoolean(int row, int column, bool value);
    void setCell(int row, int column, Cell cell);
    const Cell* cell(int row, int column) const;
    // What the cell says: its text, a number in its shortest decimal form ("5", "1.5"), "TRUE" /
    // "FALSE"; empty for an empty cell.
    std::string text(int row, int column) const;

    // One past the last row and column that hold a cell.
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    Cells cells() const { return {&m_cellRows, m_count}; }
    // The cells of one row from firstColumn to lastColumn, left to right.
    std::vector<CellEntry> cellsInRow(int row, int firstColumn, int lastColumn) const;

    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn);
    const std::vector<Merge>& merges() const { return m_merges; }

    // Widths in characters, heights in points.
    void setColumnWidth(int column, double width);
    void setRowHeight(int row, double height);
    const std::map<int, double>& columnWidths() const { return m_widths; }
    const std::map<int, double>& rowHeights() const { return m_heights; }

private:
    std::string m_name;
    const Row* findRow(int row) const;

    // Rows that hold a cell, by row number: appending in reading order is a push_back, and
    // filling a sheet column by column finds its row by a binary search.
    std::vector<Row> m_cellRows;
    std::size_t m_count = 0;
    int m_rows = 0;
    int m_columns = 0;
    std::vector<Merge> m_merges;
    std::map<int, double> m_widths;
    std::map<int, double> m_heights;
};

class Workbook {
public:
    Sheet& addSheet(std::string name);
    std::vector<Sheet>& sheets() { return m_sheets; }
    const std::vector<Sheet>& sheets() const { return m_sheets; }
    Sheet* sheet(std::size_t index);
    const Sheet* sheet(std::size_t index) const;
    const Sheet* sheet(std::string_view name) const;
    // The sheet shown when the file was opened (the first unless the file says otherwise).
    std::size_t activeSheet() const { return m_active; }
    void setActiveSheet(std::size_t index) { m_active = index; }

private:
    std::vector<Sheet> m_sheets;
    std::size_t m_active = 0;
};

// A number in its shortest decimal form: 5, 1.5, 0.1, 1E-7 as 0.0000001, no exponent for the
// values a school sheet holds.
std::string numberText(double value);

// A date serial number (the 1900 system) as yyyy-MM-dd.
std::string dateText(double serial);

struct ReadResult {
    std::optional<Workbook> workbook;
    std::string error; // names the file and what is wrong with it
};

// Reads a .xlsx or .xls file, chosen by its first bytes (a zip or a compound document), whatever
// its name says.
ReadResult readWorkbook(const std::string& path);

} // namespace spreadsheet
