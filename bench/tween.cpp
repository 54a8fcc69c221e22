// Frame cost of running tweens (target: 10,000 running tweens in under 1 ms a
// frame, about 100 ns a tween), and the cost of starting one.
#include "platform/tween/Tween.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenSystem.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace platform;

namespace {

enum Mix { kScale, kMixed };

// One endless tween per node, so the count stays the same on every frame.
void StartTween(Node* n, int i, Mix mix) {
    if (mix == kScale) {
        Tween::Scale(n, 2.f, 1.f).Loops(-1, LoopType::Yoyo);
        return;
    }
    switch (i % 6) {
        case 0:
            Tween::Scale(n, 2.f, 1.f).Loops(-1, LoopType::Yoyo);
            break;
        case 1:
            Tween::LocalMoveY(n, 1.f, 1.f).Ease(Ease::Linear).Loops(-1, LoopType::Yoyo);
            break;
        case 2:
            Tween::LocalRotate(n, {0, 180, 0}, 12.f)
                .Ease(Ease::Linear)
                .Loops(-1, LoopType::Incremental);
            break;
        case 3:
            Tween::Move(n, {5, 0, 5}, 2.f).Ease(Ease::InOutSine).Loops(-1);
            break;
        case 4:
            Tween::PunchScale(n, vec3(0.25f), 0.25f, 10, 1.f).Loops(-1);
            break;
        case 5:
            Tween::ShakePosition(n, 10.f, 0.005f, 10, 90.f, false, false)
                .Ease(Ease::Linear)
                .Loops(-1);
            break;
    }
}

void RunFrames(benchmark::State& state, Mix mix) {
    Scene scene;
    const int count = int(state.range(0));
    Node* root = scene.CreateNode("Root");
    for (int i = 0; i < count; ++i) StartTween(scene.CreateNode("N", root), i, mix);
    scene.Frame(1.f / 60.f);
    for (auto _ : state) scene.Frame(1.f / 60.f);
    state.counters["per_tween"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameScaleTweens(benchmark::State& state) {
    RunFrames(state, kScale);
}
BENCHMARK(BM_FrameScaleTweens)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_FrameMixedTweens(benchmark::State& state) {
    RunFrames(state, kMixed);
}
BENCHMARK(BM_FrameMixedTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same scene without tweens: what the frame costs by itself.
void BM_FrameNoTweens(benchmark::State& state) {
    Scene scene;
    Node* root = scene.CreateNode("Root");
    for (int i = 0; i < int(state.range(0)); ++i) scene.CreateNode("N", root);
    for (auto _ : state) scene.Frame(1.f / 60.f);
}
BENCHMARK(BM_FrameNoTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Starting (and, on the next frame, finishing) tweens with an ease and a callback.
void BM_StartTweens(benchmark::State& state) {
    Scene scene;
    std::vector<Node*> nodes;
    for (int i = 0; i < 1000; ++i) nodes.push_back(scene.CreateNode("N"));
    int done = 0;
    for (auto _ : state) {
        for (Node* n : nodes)
            Tween::Scale(n, 1.1f, 0.f).Ease(Ease::OutBack).OnComplete([&done] { ++done; });
        scene.Frame(1.f / 60.f);
    }
    benchmark::DoNotOptimize(done);
    state.counters["per_tween"] = benchmark::Counter(
        1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StartTweens)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
