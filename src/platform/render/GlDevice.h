// Engine-internal: the process's one GL context and the surface it shows on. On the
// desktop (GlDeviceSdl.cpp) an SDL2 window, or SDL's offscreen video driver (EGL on
// Mesa's software renderer) when there is no display; in the browser (GlDevicePage.cpp)
// the page's canvas with a WebGL2 context (WebGL2 is GLES 3.0: the same shaders). The
// backend (GlBackend.cpp) draws every frame into a framebuffer of its own and reaches
// the platform only through these calls, so it holds no platform code itself.
//
// The context is made on first use and kept for the whole process (meshes and textures
// keep their GPU copies across scenes and tests); one backend draws with it at a time.
// It stays out of the engine context on purpose: tests make an engine context each,
// and a GL context (with its window, frame target and compiled programs) made and
// deleted for each would cost every test the driver's start-up. What hangs on the GL
// context stays process-wide with it: the program cache (GlBackend.cpp), the release
// queue (GpuRelease.h) and the GPU memory ledger (GpuMemory.cpp, keyed by GL context).
// Only src/platform/render/*.cpp include this (it exposes no GL or SDL headers).
#pragma once

#include "platform/render/RenderSystem.h"

#include <functional>
#include <string>

namespace platform::gldevice {

// Opens the context for `s` (a window or offscreen), or makes the open one current
// again (a window takes the settings' size); false with `error` filled when it cannot,
// or when the open one is of another kind.
bool Open(const RenderSettings& s, std::string& error);
// Whether a backend draws with the context now.
bool InUse();
void SetInUse(bool inUse);
// Makes the context current unless it already is (tests may make their own current).
void MakeCurrent();

// The frame target's colour format (a GLenum): what the surface can take straight.
unsigned FrameColorFormat();
// The samples a window's frame uses when `samples` (already within the GL's limit)
// are asked for.
int WindowSamples(int samples);
// The window's drawable size in pixels, as the surface would have it now (0s when
// unknown).
void DrawableSize(int& w, int& h);
// The surface takes the drawable size the frame now has (after DrawableSize changed).
void ResizeSurface(int w, int h);
// The size of the surface the frame is presented onto, in pixels.
void SurfaceSize(int& w, int& h);
// Logged once when a window backend starts: its frame's size and samples.
void NoteWindowFrame(int w, int h, int samples);

// What the window tells its backend. Only one backend watches at a time.
struct WindowEvents {
    std::function<void()> onQuit;               // closed by the player
    std::function<void(bool focused)> onFocus;  // focus (or, in the page, visibility)
    std::function<void()> onResize;             // the drawable may have a new size
};
void WatchWindow(WindowEvents events);
void UnwatchWindow();

// Presents the multisampled frame `fbo` (samples, w x h) straight onto a surface of
// dw x dh where the platform can; false when the frame must go the usual way (a
// resolve, a copy onto the surface, then Swap).
bool PresentDirect(unsigned fbo, int samples, int w, int h, int dw, int dh);
// Shows what was copied onto the surface.
void Swap();
// Called after a frame's 3D passes, before the overlays are recorded.
void AfterScenePasses();

}  // namespace platform::gldevice
