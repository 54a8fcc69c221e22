// The game loop's costs, headless and undrawn (no renderer: the game's own work):
// a full round Home -> Playing -> Home repeated 100 times on one scene, with the time
// each transition takes (the state write and everything it runs in that call: the
// menus, the arena map's clone, the display tank, the saves, the camera, then the
// frames after it until the screen is steady: the first frames start the new nodes)
// and the process's resident memory after 10 and after 100 rounds. Steady: the first
// frame within 1.5x of a normal frame of that screen (the median of 60 frames of it
// before the first round); frames are this thread's CPU time. Each round plays 0.5 s of
// battle and 2.5 s at home (the chest delivers the bubble every return).
//
//   cmake --preset release && cmake --build --preset release
//   build/release/bench_loop
// Counters: rss10_MB, rss100_MB, growth_pct (100 vs 10 rounds, to stay within 5 %),
// toPlaying_ms / toHome_ms (mean: the change and its unsteady frames) and their _max,
// toHome_frames (mean unsteady frames after entering Home), toHome_change_ms (the
// state write alone); homeMap_ms and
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
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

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
        auto cpuMs = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
        };
        // A normal frame of a screen: the median of 60.
        auto normalFrame = [&] {
            std::vector<double> ms;
            for (int i = 0; i < 60; ++i) {
                const double t0 = cpuMs();
                scene.Frame(1.f / 60.f);
                ms.push_back(cpuMs() - t0);
            }
            std::sort(ms.begin(), ms.end());
            return ms[ms.size() / 2];
        };
        // Frames until one is within 1.5x of `normal` (at most 60); their time, and
        // how many came before the steady one.
        auto settle = [&](double normal, int* count) {
            double spent = 0;
            *count = 0;
            for (int i = 0; i < 60; ++i) {
                const double t0 = cpuMs();
                scene.Frame(1.f / 60.f);
                const double ms = cpuMs() - t0;
                if (ms <= 1.5 * normal) break;
                spent += ms;
                ++*count;
            }
            return spent;
        };
        frames(150);
        Game* game = QVBehaviour::GAME.get();
        const double normalHome = normalFrame();
        game->set_state(Game::States::Playing);
        frames(30);
        const double normalBattle = normalFrame();
        game->set_state(Game::States::Home);
        frames(150);
        double toPlaying = 0, toHome = 0, maxPlaying = 0, maxHome = 0, rss10 = 0;
        double homeChange = 0, homeFrames = 0;
        const int rounds = 100;
        for (int r = 1; r <= rounds; ++r) {
            int unsteady = 0;
            double t0 = cpuMs();
            game->set_state(Game::States::Playing);
            const double a = cpuMs() - t0 + settle(normalBattle, &unsteady);
            frames(30);
            t0 = cpuMs();
            game->set_state(Game::States::Home);
            const double change = cpuMs() - t0;
            const double b = change + settle(normalHome, &unsteady);
            homeChange += change;
            homeFrames += unsteady;
            frames(150);
            toPlaying += a;
            toHome += b;
            maxPlaying = std::max(maxPlaying, a);
            maxHome = std::max(maxHome, b);
            if (r == 10) rss10 = RssMB();
        }
        const double rss100 = RssMB();
        using Clock = std::chrono::steady_clock;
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
        state.counters["toHome_change_ms"] = homeChange / rounds;
        state.counters["toHome_frames"] = homeFrames / rounds;
        state.counters["normalHome_ms"] = normalHome;
        state.counters["normalBattle_ms"] = normalBattle;
        scene.Quit();
    }
    Log::SetQuiet(false);
}
BENCHMARK(BM_LoopHomePlayingHome)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
