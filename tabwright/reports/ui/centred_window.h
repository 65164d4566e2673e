#pragma once

// Places a window in the middle of the primary screen, by the program's one centring rule.

#include "tabwright/shell/window_geometry.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace tabwright::reports::ui {

inline void centreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const shell::WindowOrigin origin =
            shell::centredOrigin(area.width(), area.height(), window.frameGeometry().width(),
                                 window.frameGeometry().height());
        window.move(area.left() + origin.left, area.top() + origin.top);
    }
}

} // namespace tabwright::reports::ui
