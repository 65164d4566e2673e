/*
 * Draws a fixed-size, frameless start-up window: labels for name, version and progress placed at
 * fixed coordinates, over a painted gradient, emblem and separator line. The constructor centres
 * it on the primary screen. setProgress repaints the progress label at once, so new text shows
 * even while start-up work keeps the event loop from running.
 */
#include "tabwright/shell/ui/splash_window.h"

#include "tabwright/shell/window_geometry.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace tabwright::shell::ui {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setFixedSize(width, height);
    // Closing only hides the window; its owner still decides when it is deleted.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* name = new QLabel(QStringLiteral("Ordinel排课软件"), this);
    name->setObjectName(QStringLiteral("name"));
    QFont large = name->font();
    large.setPointSize(20);
    large.setBold(true);
    name->setFont(large);
    name->setStyleSheet(QStringLiteral("color: white;"));
    // The name starts at x 96, right of the emblem, which spans x 20 to 84.
    name->setGeometry(96, 40, width - 104, 44);

    auto* version = new QLabel(QStringLiteral("V2018.88"), this);
    version->setObjectName(QStringLiteral("version"));
    version->setStyleSheet(QStringLiteral("color: white;"));
    version->setGeometry(98, 88, width - 104, 20);

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setStyleSheet(QStringLiteral("color: white;"));
    // With height 192 the progress line sits at y 162, below the separator drawn at y 156.
    m_progress->setGeometry(12, height - 30, width - 24, 20);

    centreOn(nullptr);
}

void SplashWindow::setProgress(const QString& text) {
    m_progress->setText(text);
    // repaint() paints now instead of queueing an update that a blocked event loop would not
    // deliver.
    m_progress->repaint();
}

QString SplashWindow::progress() const { return m_progress->text(); }

void SplashWindow::centreOn(const QScreen* screen) {
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen reported at all, the window keeps its current position.
    if (!screen) {
        return;
    }
    const QRect area = screen->geometry();
    const WindowOrigin origin = centredOrigin(area.width(), area.height(), width, height);
    // The screen's own left and top are added so the window lands on that screen even when it is
    // not at the desktop origin.
    move(area.left() + origin.left, area.top() + origin.top);
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(28, 78, 150));
    sky.setColorAt(1, QColor(10, 30, 70));
    painter.fillRect(rect(), sky);

    // The emblem: a small timetable of coloured cells.
    const QRect board(20, 36, 64, 64);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawRoundedRect(board, 6, 6);
    const QColor cells[] = {QColor(255, 214, 90), QColor(120, 210, 140), QColor(240, 120, 110),
                            QColor(150, 190, 255)};
    painter.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The colour index cycles through the four colours; for example row 1, column 2 gives
            // (1 + 4) % 4 = 1, the green.
            painter.setBrush(cells[(row + 2 * column) % 4]);
            // Cells are 14 pixels with a 17-pixel step from an 8-pixel inset, so column 2 spans x
            // 62 to 76, inside the board's right edge at 84.
            painter.drawRect(board.left() + 8 + column * 17, board.top() + 8 + row * 17, 14, 14);
        }
    }
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // A faint line across the window, 36 pixels above the bottom, separating the progress text
    // from the picture.
    painter.drawLine(12, height - 36, width - 12, height - 36);
}

} // namespace tabwright::shell::ui
