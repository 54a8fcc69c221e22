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
    // Headless: wait after each frame until the renderer has finished drawing it (the
    // browser benchmark's page frames end the same way, so the two compare alike).
    bool finishEachFrame = false;
    // The bot plays (app/Autoplay.h); with autoplayBattles > 0 the game quits after
    // that many battles.
    bool autoplay = false;
    int autoplayBattles = 0;
    // Start at this level (0: the saved one). For balance runs and demos.
    int level = 0;
    // "rewards": the bot is handed the parts that the rewards of the levels before
    // `level` would have given; "starter": only the first-launch equipment.
    std::string loadout = "starter";
    // Open the window full screen (F11 and Alt+Enter switch in the game).
    bool fullscreen = false;
    // "debug", "info", "warn", "error"; empty: info, or debug in a test build (--dev).
    std::string logLevel;
};

// Where the log and the window's placement live when the data folder is the default
// one: $XDG_STATE_HOME/tankfoundry, or ~/.local/state/tankfoundry. A run with its own
// --data-dir keeps them in that folder instead, so runs side by side (tests, balance
// runs) never share one log.
std::string DefaultStateDir();

// The default data folder: $XDG_DATA_HOME/tankfoundry or ~/.local/share/tankfoundry.
std::string DefaultDataDir();

// Runs the game; returns the process exit status.
int RunApp(const AppOptions& options);

}  // namespace app
