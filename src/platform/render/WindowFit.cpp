#include "platform/render/WindowFit.h"

#include <algorithm>
#include <cstdint>

namespace platform {

ScreenRect WindowFit::Largest(int areaW, int areaH, int shapeW, int shapeH) {
    if (areaW <= 0 || areaH <= 0 || shapeW <= 0 || shapeH <= 0) return {};
    // Whichever side binds; 64-bit products, since desktop sizes times phone sizes
    // stay far below the limit but the arguments are anyone's.
    int w = areaW;
    int h = int(int64_t(areaW) * shapeH / shapeW);
    if (h > areaH) {
        h = areaH;
        w = int(int64_t(areaH) * shapeW / shapeH);
    }
    return {0, 0, w, h};
}

ScreenRect WindowFit::Centred(const ScreenRect& area, int shapeW, int shapeH) {
    ScreenRect r = Largest(area.width, area.height, shapeW, shapeH);
    r.x = area.x + (area.width - r.width) / 2;
    r.y = area.y + (area.height - r.height) / 2;
    return r;
}

bool WindowFit::Fits(const WindowPlacement& p, const std::vector<ScreenRect>& areas) {
    if (p.width < kMinSide || p.height < kMinSide) return false;
    return std::any_of(areas.begin(), areas.end(), [&](const ScreenRect& a) {
        return p.x >= a.x && p.y >= a.y && int64_t(p.x) + p.width <= int64_t(a.x) + a.width &&
               int64_t(p.y) + p.height <= int64_t(a.y) + a.height;
    });
}

}  // namespace platform
