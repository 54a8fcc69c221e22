// Engine-internal, browser build only (implemented in platform/browser/Page.cpp): the
// page around the game. The game's frame loop stays the desktop's `while` loop;
// between two frames Application::PumpEvents (browser/Page.cpp) hands the page back to
// the browser until the next animation frame (Asyncify unwinds the loop and resumes
// it), so a hidden page, which gets no animation frames, pauses the game as a phone
// does. The save folder lives on the browser's IndexedDB (IDBFS, mounted by the page
// shell before main); a frame that wrote the save syncs it, and so does hiding the page.
#pragma once

#include <functional>

namespace platform::browser {

// Told when the page is hidden (false) or shown again (true): the page renderer passes
// it on as the window's focus, which pauses and resumes the scene. None: focus only.
void SetVisibilityListener(std::function<void(bool shown)> listener);

// A save commit landed in the data folder: it is copied to the browser's storage at
// the end of this frame.
void SaveWritten();

// False when the browser refused persistent storage (a private window): the game
// plays, and says that its progress will not be kept.
bool storageKept();

}  // namespace platform::browser
