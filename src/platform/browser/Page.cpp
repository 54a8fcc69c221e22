#include "platform/core/Page.h"

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <functional>

namespace platform::browser {

namespace {

// Whether this frame wrote the save, whether the page's callbacks are installed, and
// who hears the page's visibility, in the current engine context.
struct PageState {
    bool saveWritten = false;
    bool started = false;
    std::function<void(bool)> visibility;
};
PageState& S() {
    return Engine::Current().Get<PageState>();
}

// Copies the in-memory save folder to IndexedDB (the shell's tfSyncSave, which never
// runs two syncs at once and runs one more when asked during a sync).
// clang-format off
EM_JS(void, SyncSaveToBrowser, (), {
    if (Module.tfSyncSave) Module.tfSyncSave();
});

EM_JS(int, BrowserKeepsStorage, (), { return Module.tfStorageKept ? 1 : 0; });
// clang-format on

// Resolves on the browser's next animation frame; a hidden page gets none, so the game
// waits there until it is shown again. A tab whose game moved to another tab
// (Module.tfFrozen, page.js) waits for good: it never writes the save again.
// clang-format off
EM_ASYNC_JS(void, WaitAnimationFrame, (), {
    if (Module.tfBeforeWait) Module.tfBeforeWait();
    await new Promise(function(resolve) {
        requestAnimationFrame(function() { if (!Module.tfFrozen) resolve(); });
    });
    if (Module.tfOnFrame) Module.tfOnFrame();
});
// clang-format on

void Pause(bool shown) {
    if (S().visibility)
        S().visibility(shown);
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
        S().saveWritten = false;
        SyncSaveToBrowser();
    }
    return false;
}

void Start() {
    if (S().started) return;
    S().started = true;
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
    S().visibility = std::move(listener);
}

void SaveWritten() {
    S().saveWritten = true;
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
    if (browser::S().saveWritten) {
        browser::S().saveWritten = false;
        browser::SyncSaveToBrowser();
    }
    browser::WaitAnimationFrame();
}

}  // namespace platform
