#pragma once

// The report buffer: the lines a print command builds for the report editor, with the report's
// kind and the grid row and column where its data starts. Each print command replaces it.

#include <string>
#include <vector>

namespace tabwright::reports {

enum class ReportKind {
    None = 0,
    Stacked = 1,    // one timetable block after another
    Horizontal = 2, // timetables side by side, line 0 the title
    Table = 3,      // a plain table, line 0 the title
    Vertical = 4,   // timetables one under another, line 0 the title
    // The invigilation reports: the table (a begin line, the title, the dimensions, a line per
    // cell, an end line), the counts and the details ("c.r|text|" per grid cell).
    Invigilation = 6,
    InvigilationCounts = 7,
    InvigilationDetails = 8,
    Adjustments = 10,
};

struct ReportBuffer {
    std::vector<std::string> lines;
    ReportKind kind = ReportKind::None;
    int firstDataRow = 0;
    int firstDataColumn = 0;

    // An empty buffer of the kind, with the kind's first data row and column.
    static ReportBuffer ofKind(ReportKind kind);

    // Kinds 1, 2 and 4: appends the next numbered block ("n<@>begin", its title or name, the data
    // lines, "n<@>end").
    void appendBlock(const std::string& title, const std::vector<std::string>& dataLines);
    // Kind 3: one cell of the plain table ("text|column.row|").
    void appendCell(const std::string& text, int column, int row);

    friend bool operator==(const ReportBuffer&, const ReportBuffer&) = default;

private:
    int m_blocks = 0;
};

// A data line of a timetable block: the cell text, "|", the position text and "|".
std::string reportDataLine(const std::string& text, int day, int period);

} // namespace tabwright::reports
