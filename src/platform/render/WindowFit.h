// WindowFit: where a desktop window of the game goes. The game is a phone's portrait
// picture, so on a desktop its window keeps the phone's shape and takes the largest
// size of that shape that fits the screen's usable area (the desktop less its panels
// and docks, less the window's own frame). A placement the player left the window in
// (size, position, full screen) is reused when it still fits one of the screens; a
// screen unplugged since, or a resolution lowered, falls back to the fitted size.
#pragma once

#include <optional>
#include <vector>

namespace platform {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// A window's size and position in desktop pixels, and whether it was full screen.
struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
};

class WindowFit {
public:
    // The smallest window kept (pixels per side): a smaller one is a mistake to undo.
    static constexpr int kMinSide = 200;

    // The largest width x height of the shape shapeW:shapeH (rounded down to whole
    // pixels) inside areaW x areaH. Zero when the area or the shape is empty.
    static ScreenRect Largest(int areaW, int areaH, int shapeW, int shapeH);
    // Largest() centred in `area`.
    static ScreenRect Centred(const ScreenRect& area, int shapeW, int shapeH);
    // Whether `p` lies wholly inside one of `areas` and is at least kMinSide a side.
    static bool Fits(const WindowPlacement& p, const std::vector<ScreenRect>& areas);
};

}  // namespace platform
