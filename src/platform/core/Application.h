// Facts about the running application that any layer may ask: the data folder,
// whether this is a test build (--dev), the screen size in pixels, and the
// request to quit. The app (src/app) fills them in at start-up; they belong to the
// current engine context (platform/core/Engine.h).
#pragma once

#include <string>

namespace platform {

class Application {
public:
    static const std::string& dataDir();
    static void SetDataDir(std::string dir);

    // A test build: the base's debug logging is on and developer keys work (the
    // context's setting, EngineSettings::testBuild).
    static bool isTestBuild();

    // Whether a window/offscreen renderer drives the frames (false in pure logic tests).
    static bool isHeadless();
    static void SetHeadless(bool on);

    // Screen size in pixels (the window's drawable or the offscreen target).
    static int screenWidth();
    static int screenHeight();
    static void SetScreenSize(int w, int h);

    // Asks the main loop to quit as a player would at the end of this frame.
    static void Quit();
    // True after Quit() or a caught quit signal.
    static bool quitRequested();
    static void ResetQuit();

    // SIGTERM and SIGINT (a container stop, `timeout`, Ctrl-C) ask the main loop to
    // quit as a player would, in every mode: the window system's own handlers, which
    // only the window backend would hear, are turned off. A second signal ends the
    // process at once. Call before the renderer opens.
    static void CatchQuitSignals();
    // The signal that asked to quit, or 0.
    static int quitSignal();

    // Reads the window system's pending events (pointer, keys, resize, focus, the
    // quit request) and hands them to the engine's listeners. The main loop calls it
    // once per frame, before Scene::Frame; it does nothing without a window system.
    static void PumpEvents();

    static bool isFocused();
    static void SetFocused(bool f);
};

}  // namespace platform
