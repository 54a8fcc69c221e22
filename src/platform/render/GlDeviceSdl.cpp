// The desktop's GL device (see GlDevice.h): an SDL2 window, or SDL's offscreen video
// driver (EGL on Mesa's software renderer) when there is no display. The backend draws
// every frame into a framebuffer of the picture's size (which screenshots read back);
// the window then has it copied onto its drawable and swaps.
//
// The context is deleted only as the process exits (see CloseDeviceAtExit).
#include "platform/core/Log.h"
#include "platform/core/SdlEvents.h"
#include "platform/render/GlDevice.h"
#include "platform/render/GlTexture.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Texture.h"
#include "platform/render/WindowFit.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform {

namespace {

struct Device {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    RenderBackendKind kind = RenderBackendKind::Null;
    bool inUse = false;
};
Device g_device;

// The runtime folder this process made for itself (empty: none), removed at exit.
std::string g_ownRuntimeDir;

void RemoveOwnRuntimeDir() {
    if (g_ownRuntimeDir.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(g_ownRuntimeDir, ec);
    g_ownRuntimeDir.clear();
}

void EnsureRuntimeDir() {
    const char* x = std::getenv("XDG_RUNTIME_DIR");
    if (x && *x) return;
    // SDL complains without one; a private folder (mkdtemp makes it mode 700) in the
    // temporary folder, ours alone, so it goes when the process ends (one per run
    // would otherwise pile up there).
    std::error_code ec;
    std::string tmpl =
        (std::filesystem::temp_directory_path(ec) / "tankfoundry-runtime-XXXXXX").string();
    if (ec) tmpl = "/tmp/tankfoundry-runtime-XXXXXX";
    if (mkdtemp(tmpl.data())) {
        setenv("XDG_RUNTIME_DIR", tmpl.c_str(), 1);
        g_ownRuntimeDir = tmpl;
        std::atexit(RemoveOwnRuntimeDir);
    }
}

// The window's size and position before it went full screen, kept to come back to
// and to remember at quit.
WindowPlacement g_windowed;
bool g_fullscreen = false;

// The usable area of every screen (the desktop less panels and docks).
std::vector<ScreenRect> UsableAreas() {
    std::vector<ScreenRect> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

// Places the new window: the remembered placement when it still fits a screen, else
// the largest window of the settings' shape on the first screen's usable area, less
// the window's frame (known only once the window exists).
void PlaceWindow(SDL_Window* w, const RenderSettings& s) {
    const std::vector<ScreenRect> areas = UsableAreas();
    if (s.placement && WindowFit::Fits(*s.placement, areas)) {
        const WindowPlacement& p = *s.placement;
        SDL_SetWindowSize(w, p.width, p.height);
        SDL_SetWindowPosition(w, p.x, p.y);
    } else if (s.fitToScreen && !areas.empty()) {
        int top = 0, left = 0, bottom = 0, right = 0;
        SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right);  // 0s without a frame
        ScreenRect area = areas.front();
        area.x += left;
        area.y += top;
        area.width -= left + right;
        area.height -= top + bottom;
        const ScreenRect r = WindowFit::Centred(area, s.width, s.height);
        if (r.width > 0 && r.height > 0) {
            SDL_SetWindowSize(w, r.width, r.height);
            SDL_SetWindowPosition(w, r.x, r.y);
        }
    }
    SDL_GetWindowPosition(w, &g_windowed.x, &g_windowed.y);
    SDL_GetWindowSize(w, &g_windowed.width, &g_windowed.height);
    const bool full = s.fullscreen || (s.placement && s.placement->fullscreen);
    if (full && SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) g_fullscreen = true;
}

// The window's icon from a PNG; a missing or unreadable file leaves SDL's default.
void SetWindowIcon(SDL_Window* w, const std::string& file) {
    if (file.empty()) return;
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    auto tex = bytes.empty() ? nullptr : Texture::Decode(bytes.data(), bytes.size());
    if (!tex || tex->channels != 4) {
        Log::Warn("Render", "window icon {} cannot be read", file);
        return;
    }
    // Decoded bottom row first (as GL reads it); SDL wants the top row first.
    const size_t row = size_t(tex->width) * 4;
    std::vector<uint8_t> px(tex->pixels.size());
    for (int y = 0; y < tex->height; ++y)
        std::memcpy(px.data() + size_t(y) * row,
                    tex->pixels.data() + size_t(tex->height - 1 - y) * row, row);
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
            px.data(), tex->width, tex->height, 32, int(row), SDL_PIXELFORMAT_RGBA32)) {
        SDL_SetWindowIcon(w, icon);
        SDL_FreeSurface(icon);
    }
}

// True when SDL fell back to a driver that shows nothing although a window was asked
// for (a DISPLAY that no server answers): the game would run invisibly for ever.
bool InvisibleDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return true;
    const std::string d = driver;
    if (d != "offscreen" && d != "dummy" && d != "evdev") return false;
    // Asked for by name (SDL_VIDEODRIVER=offscreen, as the tests do): meant.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !(asked && d == asked);
}

// At the process's exit, ahead of the libraries' own clean-up: the driver's static
// destructors (LLVM's) page in code of their own, and with the context alive they
// would do it on top of its frame target, programs and textures, raising the peak
// memory of a run just as it ends. Deleting the context first frees those.
void CloseDeviceAtExit() {
    if (!g_device.context) return;
    SDL_GL_MakeCurrent(g_device.window, nullptr);
    SDL_GL_DeleteContext(g_device.context);
    g_device.context = nullptr;
}

bool OpenDevice(const RenderSettings& s, std::string& error) {
    if (g_device.context) {
        if (g_device.kind != s.backend) {
            error = "a renderer of another kind already runs in this process";
            return false;
        }
        if (s.backend == RenderBackendKind::Window)
            SDL_SetWindowSize(g_device.window, s.width, s.height);
        SDL_GL_MakeCurrent(g_device.window, g_device.context);
        return true;
    }
    EnsureRuntimeDir();
    if (s.backend == RenderBackendKind::Offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    if (s.backend == RenderBackendKind::Window && InvisibleDriver()) {
        const char* d = std::getenv("DISPLAY");
        const char* wl = std::getenv("WAYLAND_DISPLAY");
        error = std::string("no display server answers (DISPLAY=") + (d ? d : "") +
                ", WAYLAND_DISPLAY=" + (wl ? wl : "") + "), so no window can open";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // we draw into our own framebuffer
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (s.backend == RenderBackendKind::Window)
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    else
        flags |= SDL_WINDOW_HIDDEN;
    g_device.window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, s.width, s.height, flags);
    if (!g_device.window) {
        error = std::string("SDL window: ") + SDL_GetError();
        return false;
    }
    g_device.context = SDL_GL_CreateContext(g_device.window);
    if (!g_device.context) {
        error = std::string("OpenGL ES 3.0 context: ") + SDL_GetError();
        SDL_DestroyWindow(g_device.window);
        g_device.window = nullptr;
        return false;
    }
    if (s.backend == RenderBackendKind::Window) {
        PlaceWindow(g_device.window, s);
        SetWindowIcon(g_device.window, s.iconFile);
    }
    SDL_GL_MakeCurrent(g_device.window, g_device.context);
    // Registered after the driver loaded, so it runs before the driver's own handlers.
    std::atexit(CloseDeviceAtExit);
    if (s.backend == RenderBackendKind::Window) SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
    g_device.kind = s.backend;
    Log::Info("Render", "{} renderer: {} ({}, {})",
              s.backend == RenderBackendKind::Window ? "window" : "offscreen",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), SDL_GetCurrentVideoDriver());
    return true;
}

// The watching backend's window events, and its SDL event listener (0: none).
gldevice::WindowEvents g_events;
int g_listener = 0;

void OnEvent(const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
        if (g_events.onQuit) g_events.onQuit();
    } else if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST:
                if (g_events.onFocus) g_events.onFocus(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                if (g_events.onFocus) g_events.onFocus(true);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (g_events.onResize) g_events.onResize();
                break;
            default:
                break;
        }
    }
}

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
    if (SDL_GL_GetCurrentContext() != g_device.context)
        SDL_GL_MakeCurrent(g_device.window, g_device.context);
}

unsigned FrameColorFormat() {
    return GL_RGBA8;
}
int WindowSamples(int samples) {
    return samples;
}
void DrawableSize(int& w, int& h) {
    SDL_GL_GetDrawableSize(g_device.window, &w, &h);
}
void ResizeSurface(int, int) {}  // the window's drawable is already that size
void SurfaceSize(int& w, int& h) {
    SDL_GL_GetDrawableSize(g_device.window, &w, &h);
}
void NoteWindowFrame(int, int, int) {}

void WatchWindow(WindowEvents events) {
    g_events = std::move(events);
    g_listener = sdl::AddEventListener(OnEvent);
}
void UnwatchWindow() {
    if (g_listener) sdl::RemoveEventListener(g_listener);
    g_listener = 0;
    g_events = {};
}

bool PresentDirect(unsigned, int, int, int, int, int) {
    return false;
}
void Swap() {
    SDL_GL_SwapWindow(g_device.window);
}
void AfterScenePasses() {
    // The 3D passes go to the software renderer's threads now: they draw them while this
    // thread records the overlays (and, in the first frame, compiles the interface's
    // shader variant) instead of all of it waiting for the resolve.
    glFlush();
}

}  // namespace gldevice

namespace gl {
void* CurrentContext() {
    return SDL_GL_GetCurrentContext();
}
}  // namespace gl

std::optional<WindowPlacement> CurrentWindowPlacement() {
    if (!g_device.window || g_device.kind != RenderBackendKind::Window) return std::nullopt;
    WindowPlacement p = g_windowed;
    if (!g_fullscreen) {
        SDL_GetWindowPosition(g_device.window, &p.x, &p.y);
        SDL_GetWindowSize(g_device.window, &p.width, &p.height);
    }
    p.fullscreen = g_fullscreen;
    return p;
}

bool SetWindowFullscreen(bool on) {
    if (!g_device.window || g_device.kind != RenderBackendKind::Window) return false;
    if (on == g_fullscreen) return true;
    if (on) {
        SDL_GetWindowPosition(g_device.window, &g_windowed.x, &g_windowed.y);
        SDL_GetWindowSize(g_device.window, &g_windowed.width, &g_windowed.height);
    }
    if (SDL_SetWindowFullscreen(g_device.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warn("Render", "full screen cannot be {}: {}", on ? "entered" : "left",
                  SDL_GetError());
        return false;
    }
    g_fullscreen = on;
    if (!on) {
        SDL_SetWindowSize(g_device.window, g_windowed.width, g_windowed.height);
        SDL_SetWindowPosition(g_device.window, g_windowed.x, g_windowed.y);
    }
    Log::Info("Render", "{}", on ? "full screen" : "windowed");
    return true;
}

}  // namespace platform
