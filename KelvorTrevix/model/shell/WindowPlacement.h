#pragma once
// Where the application's secondary windows (settings, console) open on screen.
#include <optional>

namespace KelvorTrevix {

// A rectangle in screen coordinates.
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The frame of a secondary window of the given frame size: centred over `over` (the main
// window's frame) when there is one, else over `available` (the usable part of the screen,
// without panels); then moved, and where it is larger shrunk, so that all of it lies inside
// `available`. A window the window manager would place by itself can open half off screen.
ScreenRect secondaryWindowFrame(const std::optional<ScreenRect>& over, int width, int height, const ScreenRect& available);

} // namespace KelvorTrevix
