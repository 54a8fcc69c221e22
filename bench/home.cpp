// The home screen's costs: the headless start-up of the game to its first drawn
// frame, and one frame of the home screen with a full grid during a drag.
//
// Run from a release build with a pinned software renderer for stable figures:
//   LP_NUM_THREADS=1 SDL_VIDEODRIVER=offscreen build/release/bench_home
#include "content/GameScene.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridSlot.h"
#include "platform/core/Application.h"
#include "platform/core/Random.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UI.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace platform;
using namespace Quavel;

namespace {

// A private data folder with its store open, for the in-process benchmarks.
struct BenchData {
    std::string dir;
    BenchData() {
        dir = (std::filesystem::temp_directory_path() /
               ("tf-bench-home-data-" + std::to_string(getpid())))
                  .string();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Application::SetDataDir(dir);
        Application::SetHeadless(true);
        (void)Prefs::Open(dir);
        Random::Seed(7);
    }
    ~BenchData() {
        Prefs::Close();
        std::filesystem::remove_all(dir);
    }
};

// Holds the primary pointer down and sweeps it back and forth over the bottom row
// of the board, so the held part follows and the hovered part changes.
class DragSource : public InputSource {
public:
    vec2 from{0.f}, to{0.f};
    int frame = 0;
    void Update(InputSystem& input, float) override {
        if (frame == 0) input.FeedPointerDown(0, from);
        float t = 0.5f - 0.5f * std::cos(float(frame) * 0.15f);
        input.FeedPointerMove(0, from + (to - from) * t);
        ++frame;
    }
};

// One frame of the home screen with all 16 cells filled (tiers 0 to 9) while a part
// is dragged over the others: input, cursor, hover, tweens, physics probes and the
// offscreen render at 540 × 1170.
void BM_HomeFrameFullGridDragging(benchmark::State& state) {
    BenchData data;
    Scene scene;
    auto& render = scene.GetOrAddSystem<RenderSystem>();
    if (!render.Open({RenderBackendKind::Offscreen, 540, 1170}).ok()) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    auto& input = scene.GetOrAddSystem<InputSystem>();
    scene.GetOrAddSystem<ui::UISystem>();
    if (!content::BuildGameScene(scene).ok()) {
        state.SkipWithError("the home scene did not build");
        return;
    }
    GridManagerExample* host = GridManagerExample::Instance.get();
    MergeGrid* grid = host->_grid.get();
    scene.Frame(1.f / 60.f);  // the home entry (which reloads the grid) has run
    const int parts = int(state.range(0));
    for (int i = 0; i < parts && grid->HasFreeSpace(); ++i) host->AddItem(i % 10);
    for (int i = 0; i < 30; ++i) scene.Frame(1.f / 60.f);  // spawn pops are over
    Camera* cam = Camera::main();
    auto screenOf = [&](int x, int y) {
        return vec2(cam->WorldToScreenPoint(grid->GetSlot(x, y, true)->node().position()));
    };
    auto source = std::make_unique<DragSource>();
    source->from = screenOf(0, 0);
    source->to = screenOf(3, 1);
    input.SetSource(std::move(source));
    for (int i = 0; i < 10; ++i) scene.Frame(1.f / 60.f);  // out of the dead zone
    if (!host->_cursor->isHoldingObject()) {
        state.SkipWithError("the drag did not pick the part");
        return;
    }
    for (auto _ : state) scene.Frame(1.f / 60.f);
    state.counters["draws"] = double(render.stats().drawCalls);
    state.counters["triangles"] = double(render.stats().triangles);
}
// Arg: parts on the board (16 fills it; 1 shows what the rest of the screen costs).
BENCHMARK(BM_HomeFrameFullGridDragging)
    ->Arg(16)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// In the process: renderer opened, the home scene built, its first frame drawn.
void BM_StartupToFirstFrameInProcess(benchmark::State& state) {
    BenchData data;
    for (auto _ : state) {
        Scene scene;
        auto& render = scene.GetOrAddSystem<RenderSystem>();
        if (!render.Open({RenderBackendKind::Offscreen, 540, 1170}).ok()) {
            state.SkipWithError("no offscreen renderer");
            break;
        }
        scene.GetOrAddSystem<InputSystem>();
        scene.GetOrAddSystem<ui::UISystem>();
        (void)content::BuildGameScene(scene);
        scene.Frame(1.f / 60.f);
        state.PauseTiming();
        scene.Quit();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstFrameInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string GameBinary() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "tankfoundry";
    buf[n] = 0;
    return (std::filesystem::path(buf).parent_path() / "tankfoundry").string();
}

// The whole process: options, data folder, store, scene, first frame, quit.
void BM_HeadlessStartupToFirstFrame(benchmark::State& state) {
    const std::string exe = GameBinary();
    const std::string data =
        (std::filesystem::temp_directory_path() / ("tf-bench-home-" + std::to_string(getpid())))
            .string();
    for (auto _ : state) {
        std::filesystem::remove_all(data);
        pid_t pid = fork();
        if (pid == 0) {
            execl(exe.c_str(), exe.c_str(), "--headless", "--frames", "1", "--data-dir",
                  data.c_str(), (char*)nullptr);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game binary failed");
            break;
        }
    }
    std::filesystem::remove_all(data);
}
BENCHMARK(BM_HeadlessStartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
