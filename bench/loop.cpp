// The game loop's costs, headless and undrawn (no renderer: the game's own work):
// a full round Home -> Playing -> Home repeated 100 times on one scene, with the time
// each transition takes (the state write and everything it runs in that call: the
// menus, the arena map's clone, the display tank, the saves, the camera) and the
// process's resident memory after 10 and after 100 rounds. Each round plays 0.5 s of
// battle and 2.5 s at home (the chest delivers the bubble every return).
//
//   cmake --preset release && cmake --build --preset release
//   build/release/bench_loop
// Counters: rss10_MB, rss100_MB, growth_pct (100 vs 10 rounds, to stay within 5 %),
// toPlaying_ms / toHome_ms (mean) and their _max, per transition; homeMap_ms and
// homeForge_ms, the two big steps of entering Home (the arena's clone, the display
// tank with the saved parts) timed alone. Goals: each transition at most 5 ms and the
// growth within 5 %; scripts/bench prints these figures against them.
#include "content/GameScene.h"
#include "flow/Game.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

using namespace platform;
using namespace Quavel;

namespace {

double RssMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_LoopHomePlayingHome(benchmark::State& state) {
    tfbench::BenchData data("loop");
    Log::SetQuiet(true);
    for (auto _ : state) {
        Scene scene;
        if (!content::BuildGameScene(scene).ok()) {
            state.SkipWithError("scene build failed");
            break;
        }
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) scene.Frame(1.f / 60.f);
        };
        frames(150);
        Game* game = QVBehaviour::GAME.get();
        using Clock = std::chrono::steady_clock;
        double toPlaying = 0, toHome = 0, maxPlaying = 0, maxHome = 0, rss10 = 0;
        const int rounds = 100;
        for (int r = 1; r <= rounds; ++r) {
            auto t0 = Clock::now();
            game->set_state(Game::States::Playing);
            const double a = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            frames(30);
            t0 = Clock::now();
            game->set_state(Game::States::Home);
            const double b = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            frames(150);
            toPlaying += a;
            toHome += b;
            maxPlaying = std::max(maxPlaying, a);
            maxHome = std::max(maxHome, b);
            if (r == 10) rss10 = RssMB();
        }
        const double rss100 = RssMB();
        // The two big steps of entering Home, alone: the arena's clone, the display tank.
        double reset = 0, forge = 0;
        for (int i = 0; i < 10; ++i) {
            auto t0 = Clock::now();
            game->Reset();
            reset += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            frames(2);
            t0 = Clock::now();
            game->ActivationForge();
            forge += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            frames(2);
        }
        state.counters["homeMap_ms"] = reset / 10;
        state.counters["homeForge_ms"] = forge / 10;
        state.counters["rss10_MB"] = rss10;
        state.counters["rss100_MB"] = rss100;
        state.counters["growth_pct"] = rss10 > 0 ? (rss100 - rss10) / rss10 * 100.0 : 0.0;
        state.counters["toPlaying_ms"] = toPlaying / rounds;
        state.counters["toHome_ms"] = toHome / rounds;
        state.counters["toPlaying_max_ms"] = maxPlaying;
        state.counters["toHome_max_ms"] = maxHome;
        scene.Quit();
    }
    Log::SetQuiet(false);
}
BENCHMARK(BM_LoopHomePlayingHome)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
