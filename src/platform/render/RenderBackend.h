// Engine-internal: the interface behind RenderSystem. A backend draws a FrameData,
// runs the overlays, presents, and reads the picture back.
#pragma once

#include "platform/core/Result.h"
#include "platform/render/FrameData.h"
#include "platform/render/RenderSystem.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

struct WindowCallbacks {
    std::function<void()> onQuit;
    std::function<void(bool focused)> onFocus;
    std::function<void(int w, int h)> onResize;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual RenderBackendKind kind() const = 0;
    // Current picture size in pixels.
    virtual void Size(int& w, int& h) const = 0;
    virtual void Draw(const FrameData& frame) = 0;
    // Calls fn with the overlay GL state documented in RenderSystem.h.
    virtual void RunOverlays(const std::function<void(int, int)>& fn) = 0;
    virtual void Present() = 0;
    // A frame that is not drawn: frees GPU objects whose owners went away.
    virtual void SkipFrame() {}
    // Waits until the GPU has finished everything drawn so far.
    virtual void Finish() {}
    // RGBA8 rows from the top; false when there is no picture.
    virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) = 0;
};

std::unique_ptr<RenderBackend> CreateNullBackend(int w, int h);
// The open window's placement (its windowed size and position, and whether it is
// full screen); nullopt without a window.
std::optional<WindowPlacement> CurrentWindowPlacement();
// Full screen on the window's screen, or back to the window it was; false without a
// window or when the window system refuses.
bool SetWindowFullscreen(bool on);
// Window or offscreen GL backend; null with `error` filled when it cannot start.
std::unique_ptr<RenderBackend> CreateGlBackend(const RenderSettings& settings,
                                               const WindowCallbacks& callbacks,
                                               std::string& error);

}  // namespace platform
