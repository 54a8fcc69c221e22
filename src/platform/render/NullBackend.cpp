// The Null backend: draws nothing, so logic tests run without a GL context. Frames
// are still built (cameras, the rig, culling and batching statistics all work).
#include "platform/render/RenderBackend.h"

#include "platform/core/Application.h"

namespace platform {

namespace {
class NullBackend final : public RenderBackend {
public:
    NullBackend() = default;
    RenderBackendKind kind() const override { return RenderBackendKind::Null; }
    void Size(int& w, int& h) const override {
        // Follows the application's screen size, which tests may set at any time.
        w = Application::screenWidth();
        h = Application::screenHeight();
    }
    void Draw(const FrameData&) override {}
    void RunOverlays(const std::function<void(int, int)>&) override {}
    void Present() override {}
    bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};
}  // namespace

std::unique_ptr<RenderBackend> CreateNullBackend(int, int) {
    return std::make_unique<NullBackend>();
}

}  // namespace platform
