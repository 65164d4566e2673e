#pragma once

// Where a window goes when it is centred on the screen: half the spare room on each axis, and 10
// on an axis where the window does not fit.

namespace tabwright::shell {

constexpr int centredCoordinate(int screenExtent, int windowExtent) {
    return windowExtent > screenExtent ? 10 : (screenExtent - windowExtent) / 2;
}

struct WindowOrigin {
    int left = 0;
    int top = 0;

    bool operator==(const WindowOrigin&) const = default;
};

constexpr WindowOrigin centredOrigin(int screenWidth, int screenHeight, int windowWidth,
                                     int windowHeight) {
    return {centredCoordinate(screenWidth, windowWidth),
            centredCoordinate(screenHeight, windowHeight)};
}

} // namespace tabwright::shell
