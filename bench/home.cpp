// The home screen's costs: the headless start-up of the game to its first drawn
// frame, one frame of the home screen with a full grid during a drag beside a one-draw
// baseline of the same triangles, and the frames after switching to Chinese on the
// settings panel. Frames are drawn and waited for (the renderer's threads do the
// work), so times are real time.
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
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UI.h"
#include "services/QVServices.h"
#include "services/SettingManager.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace platform;
using namespace Quavel;

namespace {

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

// What the home frame's main camera sees, merged into one mesh (every drawn mesh
// renderer, in world space), with that camera's settings and the scene's light.
struct MergedView {
    std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
    glm::mat4 cameraPose{1.f};
    struct {
        float fieldOfView, nearClipPlane, farClipPlane;
        CameraClear clearFlags;
        vec4 backgroundColor, skyTop, skyBottom;
        float fogStart, fogEnd;
    } settings{};
    Lighting light;
    bool ok = false;
};

MergedView MergeWhatTheCameraSees(Scene& scene, RenderSystem& render) {
    MergedView v;
    Camera* cam = Camera::main();
    if (!cam) return v;
    v.cameraPose = cam->node().localToWorld();
    v.settings.fieldOfView = cam->fieldOfView;
    v.settings.nearClipPlane = cam->nearClipPlane;
    v.settings.farClipPlane = cam->farClipPlane;
    v.settings.clearFlags = cam->clearFlags;
    v.settings.backgroundColor = cam->backgroundColor;
    v.settings.skyTop = cam->skyTop;
    v.settings.skyBottom = cam->skyBottom;
    v.settings.fogStart = cam->fogStart;
    v.settings.fogEnd = cam->fogEnd;
    v.light = render.lighting();
    // The frame's own culling: bounding spheres against the view's frustum planes.
    const glm::mat4 t = glm::transpose(cam->projectionMatrix() * cam->viewMatrix());
    const vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                            t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    auto visible = [&](vec3 c, float radius) {
        for (const vec4& p : planes)
            if (glm::dot(vec3(p), c) + p.w < -radius * glm::length(vec3(p))) return false;
        return true;
    };
    scene.ForEachNode([&](Node& n) {
        for (auto& c : n.components()) {
            auto* r = dynamic_cast<MeshRenderer*>(c.get());
            if (!r || !r->mesh || !r->isActiveAndEnabled() || n.layer == 5) continue;
            if (!((cam->cullingMask >> n.layer) & 1u)) continue;
            vec3 centre;
            float radius;
            r->GetWorldBounds(centre, radius);
            if (!visible(centre, radius)) continue;
            for (auto& m : r->materials)
                if (m) v.mesh->Append(*r->mesh, n.localToWorld());
        }
    });
    v.ok = v.mesh->triangleCount() > 0;
    return v;
}

// Real time of `frames` frames of `scene`, each waited for; milliseconds per frame.
std::vector<double> TimeFrames(Scene& scene, RenderSystem& render, int frames) {
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        scene.Frame(1.f / 60.f);
        render.WaitForGpu();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    }
    return ms;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The baseline: the merged triangles in one draw, same camera, light and picture.
double BaselineFrameMs(const MergedView& v, int* triangles) {
    Scene scene;
    auto& render = scene.GetOrAddSystem<RenderSystem>();
    if (!render.Open({RenderBackendKind::Offscreen, 540, 1170}).ok()) return 0;
    Node* camNode = scene.CreateNode("Main Camera");
    camNode->tag = "MainCamera";
    camNode->SetPosition(vec3(v.cameraPose[3]));
    camNode->SetRotation(glm::quat_cast(glm::mat3(v.cameraPose)));
    auto* cam = camNode->AddComponent<Camera>();
    cam->fieldOfView = v.settings.fieldOfView;
    cam->nearClipPlane = v.settings.nearClipPlane;
    cam->farClipPlane = v.settings.farClipPlane;
    cam->clearFlags = v.settings.clearFlags;
    cam->backgroundColor = v.settings.backgroundColor;
    cam->skyTop = v.settings.skyTop;
    cam->skyBottom = v.settings.skyBottom;
    cam->fogStart = v.settings.fogStart;
    cam->fogEnd = v.settings.fogEnd;
    render.defaultLighting = v.light;
    auto* r = scene.CreateNode("Merged")->AddComponent<MeshRenderer>();
    r->mesh = v.mesh;
    r->material()->color = {0.8f, 0.7f, 0.6f, 1};
    TimeFrames(scene, render, 10);
    const double ms = Median(TimeFrames(scene, render, 60));
    *triangles = render.stats().triangles;
    return ms;
}

// One frame of the home screen with all 16 cells filled (tiers 0 to 9) while a part
// is dragged over the others: input, cursor, hover, tweens, physics probes and the
// offscreen render at 540 × 1170.
void BM_HomeFrameFullGridDragging(benchmark::State& state) {
    tfbench::BenchData data("home-data");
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
    render.WaitForGpu();
    for (auto _ : state) {
        scene.Frame(1.f / 60.f);
        render.WaitForGpu();  // the whole frame, drawn
    }
    state.counters["draws"] = double(render.stats().drawCalls);
    state.counters["triangles"] = double(render.stats().triangles);
    // The same frame again, timed here, then the one-draw baseline of its triangles.
    const double frameMs = Median(TimeFrames(scene, render, 60));
    MergedView view = MergeWhatTheCameraSees(scene, render);
    scene.Quit();
    render.Close();  // one context: the baseline's scene takes it
    int baselineTriangles = 0;
    const double baseMs = view.ok ? BaselineFrameMs(view, &baselineTriangles) : 0;
    state.counters["frame_ms"] = frameMs;
    state.counters["baseline_ms"] = baseMs;
    state.counters["baseline_triangles"] = baselineTriangles;
    state.counters["ratio"] = baseMs > 0 ? frameMs / baseMs : 0;
}
// Arg: parts on the board (16 fills it; 1 shows what the rest of the screen costs).
BENCHMARK(BM_HomeFrameFullGridDragging)
    ->Arg(16)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The idle home screen, undrawn, as a headless run keeps it (the renderer drawing on
// demand, nobody looking): nothing touched, the board full (16 parts) or empty (0).
// One thread's work: scripts/bench reads the CPU time, runs the two in turn and
// repeats them. Budget: the full board at most 1.2x the empty one.
void BM_HomeIdleFrame(benchmark::State& state) {
    tfbench::BenchData data("home-idle");
    Scene scene;
    auto& render = scene.GetOrAddSystem<RenderSystem>();
    RenderSettings rs{RenderBackendKind::Offscreen, 540, 1170};
    rs.drawEveryFrame = false;
    if (!render.Open(rs).ok()) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    scene.GetOrAddSystem<InputSystem>();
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
    for (int i = 0; i < 120; ++i) scene.Frame(1.f / 60.f);  // pops and the chest are over
    for (auto _ : state) scene.Frame(1.f / 60.f);
    state.counters["parts"] = parts;
    scene.Quit();
}
BENCHMARK(BM_HomeIdleFrame)->ArgName("parts")->Arg(16)->Arg(0)->Unit(benchmark::kMicrosecond);

// Switching to Chinese with the settings panel open: the frames right after the
// switch against the frames before it (every glyph of the tables is prepared at build
// time, so the switch should not stall). Each repetition is a fresh game; counters are
// medians over them: the median frame before, the slowest of the 10 frames after, their
// ratio, and for scale the slowest of 10 frames before against the median ("noise").
void BM_SwitchToChineseOnTheSettingsPanel(benchmark::State& state) {
    tfbench::BenchData data("home-data");
    std::vector<double> ratios, worsts, normals, noises;
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene;
        auto& render = scene.GetOrAddSystem<RenderSystem>();
        if (!render.Open({RenderBackendKind::Offscreen, 540, 1170}).ok()) {
            state.SkipWithError("no offscreen renderer");
            return;
        }
        scene.GetOrAddSystem<InputSystem>();
        scene.GetOrAddSystem<ui::UISystem>();
        if (!content::BuildGameScene(scene).ok()) {
            state.SkipWithError("the home scene did not build");
            return;
        }
        auto hub = GameUtils::QVManager::instance;
        TimeFrames(scene, render, 5);
        hub->i18nManager->SetLanguage("EN");
        hub->settingManager->Show();
        TimeFrames(scene, render, 40);  // the panel's tweens are over
        const auto before = TimeFrames(scene, render, 30);
        const double normal = Median(before);
        state.ResumeTiming();
        hub->i18nManager->SetLanguage("ZH");
        auto after = TimeFrames(scene, render, 10);
        state.PauseTiming();
        const double worst = *std::max_element(after.begin(), after.end());
        const double worstBefore = *std::max_element(before.end() - 10, before.end());
        normals.push_back(normal);
        worsts.push_back(worst);
        ratios.push_back(worst / normal);
        noises.push_back(worstBefore / normal);
        hub->i18nManager->SetLanguage("EN");
        scene.Quit();
        render.Close();
        state.ResumeTiming();
    }
    state.counters["normal_ms"] = Median(normals);
    state.counters["worst_after_ms"] = Median(worsts);
    state.counters["ratio"] = Median(ratios);
    state.counters["noise"] = Median(noises);
}
BENCHMARK(BM_SwitchToChineseOnTheSettingsPanel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// In the process: renderer opened, the home scene built, its first frame drawn.
void BM_StartupToFirstFrameInProcess(benchmark::State& state) {
    tfbench::BenchData data("home-data");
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
            // The first frame drawn, as a player sees it (headless runs otherwise skip it).
            execl(exe.c_str(), exe.c_str(), "--headless", "--frames", "1", "--draw-every-frame",
                  "--data-dir", data.c_str(), (char*)nullptr);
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
