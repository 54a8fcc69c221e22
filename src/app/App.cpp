#include "app/App.h"

#include "app/Autoplay.h"
#include "foundation/DataManager.h"

#include "content/GameScene.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/json/Json.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/script/ScriptedInput.h"
#include "platform/sdk/LocalAdNetwork.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace app {

using namespace platform;

std::string DefaultDataDir() {
    namespace fs = std::filesystem;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
        return (fs::path(x) / "tankfoundry").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / ".local/share/tankfoundry").string();
    return "tankfoundry-data";
}

std::string DefaultStateDir() {
    namespace fs = std::filesystem;
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && *x)
        return (fs::path(x) / "tankfoundry").string();
    if (const char* h = std::getenv("HOME"); h && *h)
        return (fs::path(h) / ".local/state/tankfoundry").string();
    return "tankfoundry-state";
}

namespace {

// Building the scene and drawing the first frame (shader compiles, decoding, glyph and
// mesh building) free much of what they allocate, and the allocator keeps those pages.
// Handed back once the first frame is up and another follows (not on the way out):
// about half a megabyte of the peak, for one to two milliseconds.
void ReturnStartMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

constexpr const char* kWindowFile = "window.json";

// Where the player left the window last time (window.json in the state folder).
std::optional<WindowPlacement> LoadPlacement(const std::string& dir) {
    std::ifstream in(std::filesystem::path(dir) / kWindowFile);
    if (!in) return std::nullopt;
    const Json j = Json::parse(in, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    WindowPlacement p;
    for (auto [key, out] : {std::pair{"x", &p.x}, std::pair{"y", &p.y},
                            std::pair{"width", &p.width}, std::pair{"height", &p.height}}) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return std::nullopt;
        const auto v = it->get<int64_t>();
        if (v < -100000 || v > 100000) return std::nullopt;
        *out = int(v);
    }
    if (auto it = j.find("fullscreen"); it != j.end() && it->is_boolean())
        p.fullscreen = it->get<bool>();
    return p;
}

void SavePlacement(const std::string& dir, const WindowPlacement& p) {
    const Json j = {{"x", p.x},
                    {"y", p.y},
                    {"width", p.width},
                    {"height", p.height},
                    {"fullscreen", p.fullscreen}};
    const auto path = std::filesystem::path(dir) / kWindowFile;
    const auto tmp = std::filesystem::path(dir) / "window.json.tmp";
    {
        std::ofstream out(tmp);
        out << j.dump() << "\n";
        if (!out) return;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
}

bool HasDisplay() {
    const char* d = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (d && *d) || (w && *w);
}

}  // namespace

int RunApp(const AppOptions& o) {
    using Clock = std::chrono::steady_clock;
    const auto startedAt = Clock::now();
    // The run's engine context: every system's state lives in it, and goes with it
    // after the scene (the page runs this same function).
    EngineSettings settings;
    settings.testBuild = o.dev;
    Engine engine(settings);

    const std::string dataDir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    if (ec) {
        std::fprintf(stderr, "tankfoundry: cannot create data folder %s: %s\n", dataDir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    Application::SetDataDir(dataDir);
    const bool headless = o.headless || !HasDisplay();
    Application::SetHeadless(headless);
    Application::ResetQuit();
    // The folder's lock first: a second copy is refused before it opens (and truncates)
    // the running copy's log.
    if (Status st = Prefs::LockDataFolder(dataDir); !st) {
        std::fprintf(stderr, "tankfoundry: %s\n", st.error().c_str());
        return 1;
    }
    // The log (and the window's placement) in the state folder for the player's own
    // data folder; a run with its own --data-dir keeps them there (see App.h).
    const std::string stateDir = o.dataDir.empty() ? DefaultStateDir() : dataDir;
    std::filesystem::create_directories(stateDir, ec);
    LogLevel level = o.dev ? LogLevel::Debug : LogLevel::Info;
    if (!o.logLevel.empty()) Log::ParseLevel(o.logLevel, &level);
    Log::SetLevel(level);
    Log::Open(ec ? dataDir : stateDir);
    Application::CatchQuitSignals();

    if (Status st = Prefs::Open(dataDir); !st) {
        std::fprintf(stderr, "tankfoundry: %s\n", st.error().c_str());
        Log::Close();
        Prefs::UnlockDataFolder();
        return 1;
    }
    const uint64_t seed =
        o.seed ? *o.seed : uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    Random::Seed(seed);
    if (o.level > 0) Prefs::Current().SetInt(Quavel::DataManager::LEVEL + "1", o.level);
    Log::Info("App", "Tank Foundry {} starting ({}, data in {}, assets in {}, seed {})", TF_VERSION,
              headless ? "headless" : "window", dataDir, Resources::Root(), seed);

    int exitCode = 0;
    int framesRun = 0, framesDrawn = 0;
    double gameSeconds = 0;
    {
        Scene scene;
        scene.GetOrAddSystem<PrefsCommitter>();
        // ---- engine backends (renderer: window or offscreen; input: live or scripted;
        // audio device). Each installs its SceneSystem here before the game is built.
        auto& render = scene.GetOrAddSystem<RenderSystem>();
        {
            RenderSettings rs;
            // Headless with nothing to look at (no screenshot, no script that may ask for
            // one, no frame drawn on purpose): no GL context at all. Such a run is pure
            // simulation (balance runs, the bot's battles), and a context it never drew
            // with cost half again its CPU and five times its memory.
            const bool picture =
                !o.screenshot.empty() || !o.script.empty() || o.drawEveryFrame || o.finishEachFrame;
            rs.backend = !headless ? RenderBackendKind::Window
                         : picture ? RenderBackendKind::Offscreen
                                   : RenderBackendKind::Null;
            rs.width = Application::screenWidth();
            rs.height = Application::screenHeight();
            rs.drawEveryFrame = o.drawEveryFrame;
            if (!headless) {
                rs.fitToScreen = true;
                rs.placement = LoadPlacement(stateDir);
                rs.fullscreen = o.fullscreen;
                rs.iconFile = Resources::FindFile("Icons/tankfoundry-64.png").value_or("");
            }
            // Headless, the game still runs without a picture; the reason is in the log.
            // A window that cannot open would leave the game running where nobody sees
            // it: that ends the run, with what to do instead.
            if (Status st = render.Open(rs); !st) {
                std::fprintf(stderr, "tankfoundry: %s\n", st.error().c_str());
                if (!headless) {
                    std::fprintf(stderr,
                                 "tankfoundry: play in a desktop session, run headless "
                                 "(--headless, with --screenshot PATH for a picture), or "
                                 "play on a phone (scripts/play --web)\n");
                    scene.Quit();
                    Prefs::Close();
                    Log::Close();
                    Prefs::UnlockDataFolder();
                    return 1;
                }
            }
        }
        std::string scriptError;
        ScriptedInput* script = InstallInput(scene, o.script, &scriptError);
        if (!scriptError.empty()) {
            std::fprintf(stderr, "tankfoundry: %s\n", scriptError.c_str());
            Prefs::Close();
            return 2;
        }
        if (o.autoplay) {
            Autoplay::Settings bot;
            bot.battles = o.autoplayBattles;
            bot.seed = seed;
            bot.rewardsBefore = o.loadout == "rewards" ? std::max(1, o.level) : 0;
            scene.GetOrAddSystem<InputSystem>().SetSource(std::make_unique<Autoplay>(bot));
        }
        scene.GetOrAddSystem<AudioSystem>();  // opens the sound device on the first sound

        // ---- the game (it ships with the local ad network on; AdNetwork=off turns ads off)
        sdk::LocalAdNetwork::InstallShippedDefaults();
        if (Status st = content::BuildGameScene(scene); !st) {
            std::fprintf(stderr, "tankfoundry: %s\n", st.error().c_str());
            Prefs::Close();
            return 1;
        }

        const float fixedDt = o.frameDt > 0 ? o.frameDt : (headless ? 1.f / 60.f : -1.f);
        int maxFrames = o.frames;
        if (maxFrames < 0 && headless && o.script.empty() && !o.autoplay) maxFrames = 300;
        auto last = Clock::now();
        std::vector<double> frameMs;  // --finish-each-frame: each whole frame
        while (!Application::quitRequested() && (maxFrames < 0 || framesRun < maxFrames)) {
            float dt = fixedDt;
            if (dt <= 0) {
                auto now = Clock::now();
                dt = std::chrono::duration<float>(now - last).count();
                last = now;
            }
            const auto frameStart = Clock::now();
            Application::PumpEvents();
            if (framesRun == 1) ReturnStartMemory();
            scene.Frame(dt);
            // F11 or Alt+Enter (read after the frame, as the game read its keys).
            if (!headless && Input::GetKeyDown(Key::Fullscreen))
                render.SetFullscreen(!render.isFullscreen());
            if (o.finishEachFrame) {
                render.WaitForGpu();
                frameMs.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
            }
            ++framesRun;
            if (script && script->failed()) {
                std::fprintf(stderr, "tankfoundry: %s\n", script->error().c_str());
                exitCode = 2;
                break;
            }
        }
        if (const int sig = Application::quitSignal()) {
            Log::Info("App", "{} received: quitting as a player would",
                      sig == SIGTERM  ? "SIGTERM"
                      : sig == SIGINT ? "SIGINT"
                                      : "a signal");
        }
        gameSeconds = scene.clock().time;
        // The median whole frame once the start is over (the first 60 frames, or half
        // of a shorter run, left out), as the browser benchmark reads the page's.
        if (headless && frameMs.size() >= 2) {
            const size_t skip = std::min<size_t>(60, frameMs.size() / 2);
            std::vector<double> kept(frameMs.begin() + long(skip), frameMs.end());
            std::nth_element(kept.begin(), kept.begin() + long(kept.size() / 2), kept.end());
            std::printf("tankfoundry: median whole frame %.2f ms over frames %zu..%zu\n",
                        kept[kept.size() / 2], skip + 1, frameMs.size());
        }
        // ---- screenshot of the last drawn frame (--screenshot)
        if (!o.screenshot.empty()) {
            if (Status st = render.SaveScreenshot(o.screenshot); st) {
                std::printf("tankfoundry: screenshot written to %s\n", o.screenshot.c_str());
            } else {
                std::fprintf(stderr, "tankfoundry: %s\n", st.error().c_str());
                exitCode = 1;
            }
        }

        if (auto placement = render.windowPlacement()) SavePlacement(stateDir, *placement);
        if (headless && render.backend() != RenderBackendKind::Null) {
            const auto gpu = render.gpuBytes();
            const double mib = 1024.0 * 1024.0;
            std::printf(
                "tankfoundry: gpu memory %.1f MiB (buffers %.1f, textures %.1f, render "
                "targets %.1f)\n",
                double(gpu.total()) / mib, double(gpu.buffers) / mib, double(gpu.textures) / mib,
                double(gpu.targets) / mib);
        }
        scene.Quit();
        framesDrawn = render.framesDrawn();
    }
    Prefs::Close();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - startedAt).count();
    Log::Info("App", "ran {} frames ({:.2f} s of game time) in {:.0f} ms; drew {} of them",
              framesRun, gameSeconds, ms, framesDrawn);
    if (headless) {
        std::printf(
            "tankfoundry: ran %d frames (%.2f s of game time) in %.0f ms, drew %d; data in %s\n",
            framesRun, gameSeconds, ms, framesDrawn, dataDir.c_str());
    }
    Log::Close();
    Prefs::UnlockDataFolder();
    return exitCode;
}

}  // namespace app
