#include "platform/core/Page.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <functional>

namespace platform::browser {

namespace {

bool g_saveWritten = false;
bool g_started = false;

// Copies the in-memory save folder to IndexedDB (the shell's tfSyncSave, which never
// runs two syncs at once and runs one more when asked during a sync).
EM_JS(void, SyncSaveToBrowser, (), {
    if (Module.tfSyncSave) Module.tfSyncSave();
});

EM_JS(int, BrowserKeepsStorage, (), { return Module.tfStorageKept ? 1 : 0; });

// Resolves on the browser's next animation frame; a hidden page gets none, so the game
// waits there until it is shown again. A tab whose game moved to another tab
// (Module.tfFrozen, page.js) waits for good: it never writes the save again.
EM_ASYNC_JS(void, WaitAnimationFrame, (), {
    if (Module.tfBeforeWait) Module.tfBeforeWait();
    await new Promise(function(resolve) {
        requestAnimationFrame(function() { if (!Module.tfFrozen) resolve(); });
    });
    if (Module.tfOnFrame) Module.tfOnFrame();
});

std::function<void(bool)> g_visibility;

void Pause(bool shown) {
    if (g_visibility)
        g_visibility(shown);
    else
        Application::SetFocused(shown);
}

// Between two frames (the game waits for the next one): the renderer's focus callback
// pauses or resumes the scene, as a window's focus does on the desktop.
EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    const bool shown = !e->hidden;
    Log::Info("Page", "page {}", shown ? "shown: the game goes on" : "hidden: the game pauses");
    Pause(shown);
    // A phone may close a hidden tab without asking: what the pause saved goes out now.
    if (!shown) {
        g_saveWritten = false;
        SyncSaveToBrowser();
    }
    return false;
}

void Start() {
    if (g_started) return;
    g_started = true;
    emscripten_set_visibilitychange_callback(nullptr, false, &OnVisibility);
    if (!BrowserKeepsStorage())
        Log::Warn("Page", "the browser refused storage: progress will not be kept");
}

}  // namespace

// The page's call (page.js) before the game moves to another tab: the game pauses as
// when the page is hidden, which saves; the page then copies the save out and stops.
extern "C" EMSCRIPTEN_KEEPALIVE void tf_page_pause() {
    Log::Info("Page", "the game moves to another tab: it pauses");
    Pause(false);
}

void SetVisibilityListener(std::function<void(bool shown)> listener) {
    g_visibility = std::move(listener);
}

void SaveWritten() {
    g_saveWritten = true;
}

bool storageKept() {
    return BrowserKeepsStorage() != 0;
}

}  // namespace platform::browser

namespace platform {

// Ends a frame: syncs the save if it was written, then waits for the browser's next
// animation frame (the events of the wait reach the input queues meanwhile). On the
// stack at the wait, by name: browser/asyncify-stack.txt.
void Application::PumpEvents() {
    browser::Start();
    if (browser::g_saveWritten) {
        browser::g_saveWritten = false;
        browser::SyncSaveToBrowser();
    }
    browser::WaitAnimationFrame();
}

}  // namespace platform
