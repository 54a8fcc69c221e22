// RenderSystem: the scene's renderer. Gathers what the cameras see each frame,
// batches it, and draws it through one of three backends:
//   Window     an SDL2 window (portrait, resizable; the picture fills the drawable)
//   Offscreen  SDL's offscreen video driver on Mesa's software renderer: the same
//              frames, drawn into a framebuffer, no display needed
//   Null       no pixels at all (pure logic tests); cameras, the camera rig and
//              the batching statistics still work
// Both GL backends use OpenGL ES 3.0 (GLSL ES 3.00). A system made with
// scene.GetOrAddSystem<RenderSystem>() starts on the Null backend until Open().
//
//   auto& render = scene.GetOrAddSystem<RenderSystem>();
//   render.Open({RenderBackendKind::Offscreen, 540, 1170});
//   ... scene.Frame(dt) ...
//   render.SaveScreenshot("out/frame.png");
//
// Per frame (the scene's Render hook): the virtual-camera rig moves the cameras,
// then every enabled camera draws in
// order of depth: sky or clear, opaque meshes batched by mesh and texture (one
// instanced draw per batch, frustum culled), blob shadows (one draw), then the
// transparent things far to near (transparent meshes, particles, trails, sprites).
// Last come the overlays (the user interface), then the window is presented.
//
// Drawing on demand (RenderSettings::drawEveryFrame = false, offscreen only): every
// frame runs the rig (cameras move as in a window) and the overlays' prepare step; the
// rest waits until someone looks at the picture (SaveScreenshot, ReadPixels,
// ReadPixel) or at the frame's statistics or lighting: then the last frame is culled
// and batched, its particles', trails' and sprites' triangles built and, for a
// picture, rasterised, once, from the state the last frame left (nothing changes the
// scene between frames). The picture is the one an every-frame run shows. Headless
// runs that save a screenshot use this (Mesa's software rasteriser costs a hundred
// times the rest of a frame); headless runs that save none use the Null backend,
// which builds a frame only when its statistics are read.
//
// The window backend also turns window events into the game's: closing the window
// asks Application::Quit(); losing / regaining focus pauses / resumes the scene;
// a resize updates Application::SetScreenSize from the drawable.
#pragma once

#include "platform/core/Result.h"
#include "platform/render/Light.h"
#include "platform/render/WindowFit.h"
#include "platform/scene/Scene.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Camera;
class MeshRenderer;
class BlobShadow;
class DirectionalLight;
class RenderBackend;
class CameraBrain;
class VirtualCamera;
class RenderableComponent;
struct FrameData;
struct CameraPass;

enum class RenderBackendKind { Null, Window, Offscreen };

struct RenderSettings {
    RenderBackendKind backend = RenderBackendKind::Offscreen;
    int width = 540;  // the window's initial size / the offscreen picture's size
    int height = 1170;
    std::string title = "Tank Foundry";
    bool vsync = true;    // window only
    int msaaSamples = 4;  // anti-aliasing samples per pixel (1: off)
    // false: offscreen frames are drawn only when read (see the top of this file).
    // A window always draws every frame.
    bool drawEveryFrame = true;
    // Window only: open at the largest size of width:height's shape that fits the
    // screen's usable area (platform/render/WindowFit.h), unless `placement` (where the
    // player left the window last time) still fits a screen.
    bool fitToScreen = false;
    std::optional<WindowPlacement> placement;
    bool fullscreen = false;
    std::string iconFile;  // a PNG for the window's icon; "" for the system's default
};

// What the last frame drew (tests and benchmarks).
struct RenderStats {
    int drawCalls = 0;  // every draw, sky and overlays' own excluded
    int triangles = 0;
    int visibleRenderers = 0;
    int culledRenderers = 0;
    int batches = 0;
    int cameras = 0;
};

class RenderSystem : public SceneSystem {
public:
    explicit RenderSystem(Scene& scene);
    ~RenderSystem() override;

    // Starts the given backend (closing the one before). A window or offscreen
    // context that cannot start is logged and leaves the Null backend running; the
    // status says why. Sets Application::SetScreenSize to the picture's size.
    Status Open(const RenderSettings& settings);
    void Close();  // back to Null
    RenderBackendKind backend() const;
    int width() const { return width_; }
    int height() const { return height_; }

    // The window's placement, to reopen it there next time (nullopt without a window).
    std::optional<WindowPlacement> windowPlacement() const;
    // Full screen (true) or back to the window; false without a window.
    bool SetFullscreen(bool on);
    bool isFullscreen() const;

    // Writes the last drawn frame as a PNG (folders are created). Fails on the Null
    // backend and before the first frame.
    Status SaveScreenshot(const std::string& path);
    // Whether a frame has been built since the backend opened (a screenshot can be made).
    bool builtFrame() const { return builtFrame_; }
    // The last drawn frame as RGBA8 rows from the top (empty on Null); tests.
    std::vector<uint8_t> ReadPixels();
    // One pixel of the last frame, origin bottom-left (tests), 0..1.
    vec4 ReadPixel(int x, int y);

    // An overlay draws after the 3D pass of every frame, in the order added, with its
    // own GL calls on the renderer's context, in screen pixels of widthPx x heightPx.
    // `prepare`, when given, runs in every frame's render step before any drawing, drawn
    // or not: the CPU half (layout, geometry) that `draw` then puts on the screen. A
    // frame drawn later on demand calls only `draw`, so it shows what `prepare` built.
    // GL state when it is called: the frame's framebuffer bound (draw into it; if you
    // bind another, bind the one you found back: glGetIntegerv(GL_FRAMEBUFFER_BINDING)),
    // viewport (0, 0, widthPx, heightPx), depth test and depth writes off, face culling
    // off, scissor off, blending on with (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) for colour and
    // (ONE, ONE_MINUS_SRC_ALPHA) for alpha, texture unit 0 active, no program, vertex
    // array or buffers bound. The overlay may leave any state changed: the renderer sets
    // what it needs each frame. Overlays are not called on the Null backend.
    using Overlay = std::function<void(int widthPx, int heightPx)>;
    int AddOverlay(Overlay draw, Overlay prepare = nullptr);
    void RemoveOverlay(int id);

    // Lighting used when the scene has no DirectionalLight.
    Lighting defaultLighting;
    // The lighting of the last frame (a DirectionalLight's, or defaultLighting).
    const Lighting& lighting() const;

    // What the last frame draws (built now if nothing needed it yet).
    const RenderStats& stats() const;
    // Bytes the game holds on the GPU now (buffers, textures, render targets), as
    // counted where they are allocated; 0 on the Null backend.
    struct GpuBytes {
        size_t buffers = 0, textures = 0, targets = 0;
        size_t total() const { return buffers + textures + targets; }
    };
    GpuBytes gpuBytes() const;
    // Frames the rasteriser has drawn so far (on demand: only those that were read).
    int framesDrawn() const { return framesDrawn_; }
    bool drawsEveryFrame() const { return drawEveryFrame_; }
    // Waits until the GPU has drawn every frame so far (benchmarks time whole frames).
    void WaitForGpu();

    // --- registration (the components call these themselves) ---
    void Register(Camera* c);
    void Register(MeshRenderer* r);
    void Register(BlobShadow* s);
    void Register(DirectionalLight* l);
    void Register(RenderableComponent* r);
    void Register(CameraBrain* b);
    void Register(VirtualCamera* v);
    // Enabled cameras on active nodes, in drawing order.
    std::vector<Camera*> ActiveCameras();
    std::vector<VirtualCamera*> ActiveVirtualCameras();

    // SceneSystem
    void Render() override;
    void OnApplicationQuit() override {}

private:
    void UpdateRig();
    // The frame, one step per pass of each camera (see the top of this file).
    void BuildFrame(FrameData& frame);
    CameraPass CameraPassOf(const Camera& cam, const FrameData& frame);
    void CollectMeshes(FrameData& frame, CameraPass& pass, const std::array<vec4, 6>& planes,
                       uint32_t mask);
    void CollectShadows(FrameData& frame, CameraPass& pass, const std::array<vec4, 6>& planes,
                        uint32_t mask);
    void CollectDynamics(FrameData& frame, CameraPass& pass, const Camera& cam, uint32_t passIndex);
    void CountPass(const CameraPass& pass);
    // The particles', trails' and sprites' triangles of a built frame, once, before it
    // is drawn.
    void BuildGeometry(FrameData& frame);
    void BuildKeptFrame() const;  // culls and batches the last frame, once
    void DrawKeptFrame();         // rasterises the frame built last, once
    struct BatchGroups;
    std::unique_ptr<BatchGroups> groups_;

    Scene& scene_;
    std::unique_ptr<RenderBackend> backend_;
    int width_ = 0, height_ = 0;
    bool builtFrame_ = false;  // a frame was built (and can be drawn)
    bool frameDrawn_ = false;  // the frame built last is on the picture
    // The kept frame's batches are those of the last frame's state (a frame is built
    // when it is drawn, or its statistics or lighting are read: see BuildKeptFrame).
    mutable bool frameCurrent_ = false;
    bool drawEveryFrame_ = true;
    int framesDrawn_ = 0;
    Lighting lighting_;
    RenderStats stats_;
    std::unique_ptr<FrameData> frame_;
    struct OverlayEntry {
        int id;
        Overlay draw, prepare;
    };
    std::vector<OverlayEntry> overlays_;
    int nextOverlay_ = 0;
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<MeshRenderer>> renderers_;
    std::vector<Ref<BlobShadow>> shadows_;
    std::vector<Ref<DirectionalLight>> lights_;
    std::vector<Ref<RenderableComponent>> renderables_;
    std::vector<Ref<CameraBrain>> brains_;
    std::vector<Ref<VirtualCamera>> virtualCameras_;
};

}  // namespace platform
