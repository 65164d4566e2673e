/*
 * Draws a report grid on paged Qt devices and supplies Qt-based text measurement to the layout
 * code. Grid geometry is in 1/96-inch pixels and font sizes are in points. gridFont turns points
 * into pixel sizes, so measuring, the screen table, paper and PDF use the same units. paintReport
 * picks a scale that shrinks a too-wide table to the page width, but never below half size. It
 * then asks paginate for pages in grid pixels at that scale and paints each page's slices with
 * paintSlice. paintSlice draws merged areas once and then every cell they do not cover.
 */
#include "tabwright/reports/ui/report_painter.h"

#include "common/ui/qt_text.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace tabwright::reports::ui {

using common::ui::qt;

namespace {

constexpr double kGridDpi = 96.0; // grid pixels are 1/96 inch

// Grid font sizes are points; drawn in grid pixels so screen, paper and PDF agree.
int pixelSize(int pointSize) {
    // For example, 9 pt becomes 9 * 96 / 72 = 12 pixels and 10 pt becomes 13.33, rounded to 13.
    // Tiny sizes never drop below 1 pixel.
    return std::max(1, static_cast<int>(std::lround(pointSize * kGridDpi / 72.0)));
}

} // namespace

QString drawableFamily(const std::string& fontName) {
    // The cache lasts for the whole process, and the first lookup of a name decides its family
    // from then on.
    static std::map<std::string, QString> known;
    const auto found = known.find(fontName);
    if (found != known.end()) {
        return found->second;
    }
    QString family = qt(fontName);
    // When a name is empty or unknown, the fallback is "WenQuanYi Micro Hei" if it is among the
    // Simplified Chinese families, else the first such family, else the default QFont family.
    if (fontName.empty() || !QFontDatabase::hasFamily(family)) {
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        if (chinese.contains(QStringLiteral("WenQuanYi Micro Hei"))) {
            family = QStringLiteral("WenQuanYi Micro Hei");
        } else if (!chinese.isEmpty()) {
            family = chinese.front();
        } else {
            family = QFont().family();
        }
    }
    known.emplace(fontName, family);
    return family;
}

QFont gridFont(const std::string& fontName, int pointSize) {
    QFont font(drawableFamily(fontName));
    font.setPixelSize(pixelSize(pointSize));
    return font;
}

int QtTextMetrics::width(const std::string& text, const std::string& font, int size) const {
    const QFontMetrics metrics(gridFont(font, size));
    int widest = 0;
    // Multi-line text is as wide as its widest line.
    for (const QString& line : qt(text).split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

int QtTextMetrics::height(const std::string& text, const std::string& font, int size) const {
    const QFontMetrics metrics(gridFont(font, size));
    // Height is the line height times the line count. "a\nb" counts 2 lines, and empty text still
    // counts 1, since splitting it yields one element.
    return metrics.height() * static_cast<int>(qt(text).split(QLatin1Char('\n')).size());
}

bool landscapeFor(ReportKind kind) {
    // Only these two kinds print in landscape; every other kind is portrait.
    return kind == ReportKind::Horizontal || kind == ReportKind::Vertical;
}

void paintSlice(QPainter& painter, const ReportGrid& grid, const PageSlice& slice, double scale) {
    // Left edges of the slice's columns and top edges of its rows, one past the end too.
    std::vector<double> xs{0};
    for (const int column : slice.columns) {
        // For example, column widths 50 and 80 at scale 0.5 give xs = 0, 25, 65.
        xs.push_back(xs.back() + grid.columnWidth(column) * scale);
    }
    std::vector<double> ys{0};
    for (const int row : slice.rows) {
        ys.push_back(ys.back() + grid.rowHeight(row) * scale);
    }

    painter.save();
    // A zero-width pen is cosmetic: it draws one device pixel at any scale.
    painter.setPen(QPen(Qt::black, 0));
    const auto drawCell = [&](const GridCell& cell, const QRectF& box) {
        // The top and bottom edges are always drawn; the left and right edges depend on the cell's
        // border flags.
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        if (cell.leftBorder) {
            painter.drawLine(box.topLeft(), box.bottomLeft());
        }
        if (cell.rightBorder) {
            painter.drawLine(box.topRight(), box.bottomRight());
        }
        if (!cell.text.empty()) {
            // Fitted and drawn in grid pixels, so the lines measured are the lines drawn at any
            // scale.
            const double width = box.width() / scale;
            const double height = box.height() / scale;
            const FittedText fitted =
                fitText(cell.text, cell.fontName, cell.fontSize,
                        static_cast<int>(std::floor(width + 1e-6)) - 2, QtTextMetrics{});
            QStringList lines;
            for (const std::string& line : fitted.lines) {
                lines.push_back(qt(line));
            }
            painter.save();
            painter.translate(box.topLeft());
            // After the translate and scale, text is laid out in grid pixels. The fitted size from
            // fitText is used, which may be smaller than the cell's own size.
            painter.scale(scale, scale);
            painter.setFont(gridFont(cell.fontName, fitted.fontSize));
            painter.drawText(QRectF(1, 1, width - 2, height - 2), Qt::AlignCenter,
                             lines.join(QLatin1Char('\n')));
            painter.restore();
        }
    };

    // Merged rectangles: the part of each that lies on the page, drawn once.
    std::vector<std::pair<int, int>> covered;
    for (const GridRange& merge : grid.merges()) {
        // These are positions within the slice, not grid indexes, so they index xs and ys
        // directly.
        int firstRow = -1, lastRow = -1, firstColumn = -1, lastColumn = -1;
        for (std::size_t i = 0; i < slice.rows.size(); ++i) {
            if (slice.rows[i] >= merge.firstRow && slice.rows[i] <= merge.lastRow) {
                firstRow = firstRow < 0 ? static_cast<int>(i) : firstRow;
                lastRow = static_cast<int>(i);
            }
        }
        for (std::size_t i = 0; i < slice.columns.size(); ++i) {
            if (slice.columns[i] >= merge.firstColumn && slice.columns[i] <= merge.lastColumn) {
                firstColumn = firstColumn < 0 ? static_cast<int>(i) : firstColumn;
                lastColumn = static_cast<int>(i);
            }
        }
        // A merge with no row or no column on this page is skipped.
        if (firstRow < 0 || firstColumn < 0) {
            continue;
        }
        const QRectF box(QPointF(xs[static_cast<std::size_t>(firstColumn)],
                                 ys[static_cast<std::size_t>(firstRow)]),
                         QPointF(xs[static_cast<std::size_t>(lastColumn) + 1],
                                 ys[static_cast<std::size_t>(lastRow) + 1]));
        // A merge split across pages is drawn as a separate box on each page, each showing the
        // text of the merge's top-left grid cell.
        drawCell(grid.cell(merge.firstRow, merge.firstColumn), box);
        for (int r = firstRow; r <= lastRow; ++r) {
            for (int c = firstColumn; c <= lastColumn; ++c) {
                covered.emplace_back(r, c);
            }
        }
    }
    // Sorting lets the cell loop test each slice position with binary_search.
    std::sort(covered.begin(), covered.end());
    for (std::size_t r = 0; r < slice.rows.size(); ++r) {
        for (std::size_t c = 0; c < slice.columns.size(); ++c) {
            if (std::binary_search(covered.begin(), covered.end(),
                                   std::make_pair(static_cast<int>(r), static_cast<int>(c)))) {
                continue;
            }
            const QRectF box(QPointF(xs[c], ys[r]), QPointF(xs[c + 1], ys[r + 1]));
            drawCell(grid.cell(slice.rows[r], slice.columns[c]), box);
        }
    }
    painter.restore();
}

bool paintReport(QPagedPaintDevice& device, const ReportGrid& grid, ReportKind kind) {
    // For example, a 1200 dpi printer gives 12.5 device units per grid pixel.
    const double devicePerGrid = device.logicalDpiX() / kGridDpi;
    const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const double pageWidth = page.width() / devicePerGrid;
    const double pageHeight = page.height() / devicePerGrid;
    double tableWidth = 0;
    // Column 0 is left out of the width used for scaling.
    for (int column = 1; column < grid.columnCount(); ++column) {
        tableWidth += grid.columnWidth(column);
    }
    // For example, a 1200-pixel table on a 1000-pixel page gets a scale of about 0.833. A
    // 2500-pixel table would need 0.4, which is raised to 0.5, so that table spreads across pages.
    double scale = tableWidth > pageWidth ? pageWidth / tableWidth : 1.0;
    scale = std::max(scale, 0.5);
    // The page in grid pixels at that scale. A table scaled to the width fits it, whatever the
    // rounding of the division: its last column never goes alone onto further pages.
    int gridWidth = static_cast<int>(std::floor(pageWidth / scale + 1e-6));
    // The width is raised only when the table was actually shrunk to fit. If the floor gives 1199
    // for a 1200-pixel table, the width becomes 1200. A table held at 0.5 is wider than twice the
    // page and is not raised.
    if (tableWidth > pageWidth && tableWidth * 0.5 <= pageWidth) {
        gridWidth = std::max(gridWidth, static_cast<int>(tableWidth));
    }
    const int gridHeight = static_cast<int>(std::floor(pageHeight / scale + 1e-6));
    // paginate works in unscaled grid pixels, so the page size passed is the page divided by the
    // scale.
    const std::vector<Page> pages = paginate(grid, kind, gridWidth, gridHeight);
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    bool first = true;
    for (const Page& sheet : pages) {
        // Each page after the first needs a new device page. If that fails, the painter is ended
        // and false is returned.
        if (!first && !device.newPage()) {
            painter.end();
            return false;
        }
        first = false;
        for (const PageSlice& slice : sheet.slices) {
            painter.save();
            // The painter scales to device units first and then moves to the slice's offset, which
            // is given in grid pixels times the scale.
            painter.scale(devicePerGrid, devicePerGrid);
            painter.translate(slice.x * scale, slice.y * scale);
            paintSlice(painter, grid, slice, scale);
            painter.restore();
        }
    }
    // The result of ending the painter becomes the overall result, so a device that fails to
    // finish reports false.
    return painter.end();
}

} // namespace tabwright::reports::ui
