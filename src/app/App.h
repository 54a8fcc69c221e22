// The game's host: reads the options, opens the data folder (log, save), builds the
// scene from content and runs the frame loop, in a window or headless.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct AppOptions {
    bool headless = false;
    std::string dataDir;           // empty: $XDG_DATA_HOME/tankfoundry
    std::optional<uint64_t> seed;  // empty: seeded from the clock
    int frames = -1;               // -1: until quit (headless without script: 300)
    float frameDt = -1.f;          // -1: real time in a window, 1/60 s headless
    std::string script;
    std::string screenshot;
    bool dev = false;
    // Headless runs draw only the frames someone looks at (screenshots); this draws
    // every frame, as a window does (benchmarks, measuring the renderer).
    bool drawEveryFrame = false;
};

// The default data folder: $XDG_DATA_HOME/tankfoundry or ~/.local/share/tankfoundry.
std::string DefaultDataDir();

// Runs the game; returns the process exit status.
int RunApp(const AppOptions& options);

}  // namespace app
