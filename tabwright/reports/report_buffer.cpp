/*
 * Creates report buffers and appends their lines. ofKind sets the kind's first data row and
 * column, and appendBlock, appendCell and reportDataLine write lines in the forms that the layout
 * in report_grid.cpp reads back.
 */
#include "tabwright/reports/report_buffer.h"

namespace tabwright::reports {

ReportBuffer ReportBuffer::ofKind(ReportKind kind) {
    ReportBuffer buffer;
    buffer.kind = kind;
    // The invigilation-count, invigilation-detail, None and adjustment kinds keep 0 for both
    // fields; the layout functions raise these fields to their own minimums where they read them.
    switch (kind) {
    case ReportKind::Stacked:
        buffer.firstDataRow = 3;
        buffer.firstDataColumn = 2;
        break;
    case ReportKind::Horizontal:
        buffer.firstDataRow = 4;
        buffer.firstDataColumn = 1;
        break;
    case ReportKind::Table:
        buffer.firstDataRow = 2;
        buffer.firstDataColumn = 1;
        break;
    case ReportKind::Vertical:
        buffer.firstDataRow = 2;
        buffer.firstDataColumn = 3;
        break;
    case ReportKind::Invigilation:
        buffer.firstDataRow = 3;
        buffer.firstDataColumn = 2;
        break;
    case ReportKind::InvigilationCounts:
    case ReportKind::InvigilationDetails:
    case ReportKind::None:
    case ReportKind::Adjustments:
        break;
    }
    return buffer;
}

void ReportBuffer::appendBlock(const std::string& title,
                               const std::vector<std::string>& dataLines) {
    // m_blocks counts up from 1 on each call, so blocks are numbered 1, 2, 3 in order; readBlocks
    // searches for exactly that sequence and stops at the first number it cannot find.
    const std::string number = std::to_string(++m_blocks);
    lines.push_back(number + "<@>begin");
    lines.push_back(title);
    lines.insert(lines.end(), dataLines.begin(), dataLines.end());
    lines.push_back(number + "<@>end");
}

// The column comes first, then the row: text "A" at column 2, row 5 gives the line "A|2.5|".
void ReportBuffer::appendCell(const std::string& text, int column, int row) {
    lines.push_back(text + "|" + std::to_string(column) + "." + std::to_string(row) + "|");
}

// Same shape as a cell line, with day and period as the position: "数学" on day 3, period 2 gives
// "数学|3.2|".
std::string reportDataLine(const std::string& text, int day, int period) {
    return text + "|" + std::to_string(day) + "." + std::to_string(period) + "|";
}

} // namespace tabwright::reports
