// The page's GL device (see GlDevice.h): the page's canvas with a WebGL2 context,
// sized to the canvas's place on the page times the device's pixel ratio (capped).
// The page shows the canvas when a frame's callback returns: there is no swap.
#include "platform/core/Log.h"
#include "platform/core/Page.h"
#include "platform/render/GlDevice.h"
#include "platform/render/GlTexture.h"
#include "platform/render/RenderBackend.h"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <string>

namespace platform {

namespace {

constexpr const char* kCanvas = "#canvas";
struct Device {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    RenderBackendKind kind = RenderBackendKind::Null;
    bool inUse = false;
};
Device g_device;

// The page draws at the phone's density up to 2 device pixels a CSS pixel: a 3x phone
// (1170 x 2532) draws 780 x 1688 and the browser scales it up, which on a phone's
// screen is hard to tell from full density and costs 2.25x less to fill.
constexpr double kMaxDrawRatio = 2.0;
double DrawRatio() {
    return std::min(emscripten_get_device_pixel_ratio(), kMaxDrawRatio);
}
// Multisampling by density: 4x at low density, 2x from 1.75 device pixels a CSS pixel
// on, where the pixels are small enough that 2x hides the stairs, so a 2x or 3x phone
// fills 2 samples per pixel of its (capped) frame.
int PageSamples() {
    return DrawRatio() >= 1.75 ? 2 : 4;
}

// The canvas's size on the page in drawing pixels (device pixels, capped: DrawRatio).
void CanvasDrawableSize(int& w, int& h) {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = DrawRatio();
    w = int(cssW * ratio + 0.5);
    h = int(cssH * ratio + 0.5);
}

bool OpenDevice(const RenderSettings& s, std::string& error) {
    if (g_device.context) {
        emscripten_webgl_make_context_current(g_device.context);
        return true;
    }
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = false;
    a.depth = false;  // we draw into our own framebuffer
    a.stencil = false;
    a.antialias = false;
    a.preserveDrawingBuffer = false;
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    g_device.context = emscripten_webgl_create_context(kCanvas, &a);
    if (g_device.context <= 0) {
        g_device.context = 0;
        error = "this browser has no WebGL2";
        return false;
    }
    emscripten_webgl_make_context_current(g_device.context);
    int w = 0, h = 0;
    CanvasDrawableSize(w, h);
    if (w > 0 && h > 0) emscripten_set_canvas_element_size(kCanvas, w, h);
    g_device.kind = s.backend;
    Log::Info("Render", "page renderer: {} ({})",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

// The watching backend's window events.
gldevice::WindowEvents g_events;

EM_BOOL OnPageResize(int, const EmscriptenUiEvent*, void*) {
    if (g_events.onResize) g_events.onResize();
    return false;
}

// Whether this browser takes the multisampled frame resolved straight into the canvas
// (see PresentDirect): tried once per process, since the context is the process's.
enum class Direct { Untried, Works, Refused };
Direct g_directPresent = Direct::Untried;

}  // namespace

namespace gldevice {

bool Open(const RenderSettings& s, std::string& error) {
    return OpenDevice(s, error);
}
bool InUse() {
    return g_device.inUse;
}
void SetInUse(bool inUse) {
    g_device.inUse = inUse;
}
void MakeCurrent() {
    if (emscripten_webgl_get_current_context() != g_device.context)
        emscripten_webgl_make_context_current(g_device.context);
}

// The canvas's context has no alpha (the page never shows through), so its drawing
// buffer is RGB8; the frame matches it, so that it can be resolved straight into it
// (PresentDirect). Nothing reads the frame's alpha: every blend takes the source's.
unsigned FrameColorFormat() {
    return GL_RGB8;
}
int WindowSamples(int samples) {
    return std::min(samples, PageSamples());
}
void DrawableSize(int& w, int& h) {
    CanvasDrawableSize(w, h);
}
void ResizeSurface(int w, int h) {
    emscripten_set_canvas_element_size(kCanvas, w, h);
}
// The backend's Draw sized the canvas to the frame this frame already.
void SurfaceSize(int& w, int& h) {
    emscripten_get_canvas_element_size(kCanvas, &w, &h);
}
void NoteWindowFrame(int w, int h, int samples) {
    Log::Info("Render", "the page draws {} x {} ({} drawing pixels a CSS pixel), {} x multisampled",
              w, h, DrawRatio(), samples);
}

void WatchWindow(WindowEvents events) {
    g_events = std::move(events);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, &OnPageResize);
    // A hidden page is a window without focus.
    browser::SetVisibilityListener([](bool shown) {
        if (g_events.onFocus) g_events.onFocus(shown);
    });
}
void UnwatchWindow() {
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, nullptr);
    browser::SetVisibilityListener(nullptr);
    g_events = {};
}

// The multisampled frame averaged straight into the canvas: one full-screen pass
// instead of two (into the resolve target, then copied onto the canvas), which on a
// software rasteriser is a good part of the frame. It needs the canvas's own format
// (FrameColorFormat) and its size; the first time, one glGetError tells whether this
// browser takes it, and if not the frame goes the usual way from then on. The
// backend's resolve target stays for ReadPixels.
bool PresentDirect(unsigned fbo, int samples, int w, int h, int dw, int dh) {
    if (samples <= 1 || dw != w || dh != h || g_directPresent == Direct::Refused) return false;
    if (g_directPresent == Direct::Untried)  // an earlier call's error is not this blit's
        for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
        }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (g_directPresent == Direct::Untried) {
        // Once per process, never per frame: a GL query waits for the browser's
        // renderer.
        g_directPresent = glGetError() == GL_NO_ERROR ? Direct::Works : Direct::Refused;
        if (g_directPresent == Direct::Refused) {
            Log::Info("Render", "the page resolves its frame through a copy");
            return false;
        }
    }
    return true;
}
void Swap() {}  // the page shows the canvas when the frame's callback returns
// Nothing flushed here: a phone's tiled GPU would end its render pass, writing the
// multisampled frame out and reading it back in for the interface.
void AfterScenePasses() {}

}  // namespace gldevice

namespace gl {
void* CurrentContext() {
    return reinterpret_cast<void*>(emscripten_webgl_get_current_context());
}
}  // namespace gl

// The page is the browser's: its size and full screen are the browser's to change.
std::optional<WindowPlacement> CurrentWindowPlacement() {
    return std::nullopt;
}
bool SetWindowFullscreen(bool) {
    return false;
}

}  // namespace platform
