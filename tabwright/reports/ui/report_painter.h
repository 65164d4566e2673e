#pragma once

// Draws the report grid: on screen through the editor's table, on paper and into PDF through
// these functions, page by page as paginate() cuts it. Fonts the machine lacks ("宋体" of a
// remembered layout) are drawn with an installed Chinese font.

#include "tabwright/reports/report_grid.h"

#include <QFont>
#include <QString>

#include <string>

class QPagedPaintDevice;
class QPainter;

namespace tabwright::reports::ui {

// The family to draw a layout's font name with: the name itself when installed, else an installed
// font that has Chinese characters.
QString drawableFamily(const std::string& fontName);
QFont gridFont(const std::string& fontName, int pointSize);

// Text extents measured with the fonts the grid is drawn with.
class QtTextMetrics final : public TextMetrics {
public:
    int width(const std::string& text, const std::string& font, int size) const override;
    int height(const std::string& text, const std::string& font, int size) const override;
};

// A4, landscape for the horizontal and vertical lists.
bool landscapeFor(ReportKind kind);

// Paints every page of the grid onto the device (a printer or a PDF writer), its page layout
// already set. Grid pixels are scaled to the page's printable width when the table is wider
// (never below half size; wider tables go on further pages across). False when nothing could be
// painted (the device refused the painter).
bool paintReport(QPagedPaintDevice& device, const ReportGrid& grid, ReportKind kind);

// One page slice at the painter's origin, at the given scale. A cell's text is drawn as fitText
// fits it into the cell's width: a smaller size before wrapped lines.
void paintSlice(QPainter& painter, const ReportGrid& grid, const PageSlice& slice, double scale);

} // namespace tabwright::reports::ui
