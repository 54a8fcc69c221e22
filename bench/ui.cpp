// User-interface costs per frame: the UI system's input step (layout, ray casts,
// widget steps) and building the draw list for a full menu; text layout of cached
// glyphs; rasterising a new glyph into the distance-field atlas.
#include "platform/ui/UI.h"
#include "platform/core/Application.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Widgets.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace platform;
using namespace platform::ui;

namespace {

// A settings-like menu: a panel, `rows` toggles, buttons, a field, two sticks.
Node* BuildMenu(Scene& scene, int rows) {
    Node* canvas = CreateCanvas(scene, "Canvas");
    Image* panel = CreatePanel(canvas, "Panel", RectDef::Stretch(40));
    for (int i = 0; i < rows; ++i) {
        float y = 0.95f - 0.9f * float(i) / float(rows);
        CreateToggle(&panel->node(), "T" + std::to_string(i), RectDef::At({0.3f, y}, {500, 80}),
                     "Option " + std::to_string(i));
        CreateButton(&panel->node(), "B" + std::to_string(i), RectDef::At({0.75f, y}, {300, 80}),
                     "GO");
    }
    CreateInputField(&panel->node(), "Name", RectDef::At({0.5f, 0.5f}, {700, 120}), "Name");
    CreateJoystick(canvas, "Move", RectDef::At({0.2f, 0.1f}, {400, 400}));
    CreateJoystick(canvas, "Turn", RectDef::At({0.8f, 0.1f}, {400, 400}));
    return canvas;
}

void BM_UIFrameWithPointerHeld(benchmark::State& state) {
    Application::SetScreenSize(540, 1170);
    Scene scene;
    auto& ui = scene.GetOrAddSystem<UISystem>();
    auto* input = scene.GetSystem<InputSystem>();
    BuildMenu(scene, int(state.range(0)));
    input->FeedPointerDown(0, {270, 585});
    scene.Frame(1.f / 60);
    for (auto _ : state) {
        input->FeedPointerMove(0, {270, 590});
        ui.PreUpdate();
    }
}
BENCHMARK(BM_UIFrameWithPointerHeld)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_UIBuildDrawList(benchmark::State& state) {
    Application::SetScreenSize(540, 1170);
    Scene scene;
    auto& ui = scene.GetOrAddSystem<UISystem>();
    BuildMenu(scene, int(state.range(0)));
    DrawList list;
    ui.BuildDrawList(list, 540, 1170);
    for (auto _ : state) {
        ui.BuildDrawList(list, 540, 1170);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.counters["triangles"] = double(list.TriangleCount());
}
BENCHMARK(BM_UIBuildDrawList)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_TextLayoutCachedGlyphs(benchmark::State& state) {
    Font& f = Font::Default();
    LayoutSettings s;
    s.maxWidth = 900;
    const std::string text =
        "Drag two equal parts together to merge them. 把两个相同的零件拖到一起合成。";
    f.Layout(text, s);
    for (auto _ : state) benchmark::DoNotOptimize(f.Layout(text, s).glyphs.size());
}
BENCHMARK(BM_TextLayoutCachedGlyphs)->Unit(benchmark::kMicrosecond);

// A glyph new to the atlas on every iteration and every repetition: the code point
// walks on through the ideographs (from one rarely in the game's texts) and skips any
// the font lacks or already holds; "new_per_iteration" checks that each one was made.
void BM_RasteriseNewCjkGlyph(benchmark::State& state) {
    Font& f = Font::Default();
    LayoutSettings s;
    static uint32_t cp = 0x7000;  // static: repetitions go on where the last one stopped
    const int before = f.rasterisedGlyphs();
    for (auto _ : state) {
        int made = f.rasterisedGlyphs();
        do {
            char buf[4] = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)),
                           char(0x80 | (cp & 0x3F)), 0};
            benchmark::DoNotOptimize(f.Layout(buf, s).glyphs.size());
            if (++cp > 0x9FFF) cp = 0x4E00;
        } while (f.rasterisedGlyphs() == made);
    }
    state.counters["new_per_iteration"] =
        double(f.rasterisedGlyphs() - before) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_RasteriseNewCjkGlyph)->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
