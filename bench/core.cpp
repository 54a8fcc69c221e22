// Frame cost of the scene's dispatch, and the cost of instantiating a template.
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

// Measures two scene costs: dispatching a frame to many components whose update does almost
// nothing, and building a 50-node template. The counter in the update gives each call a little
// work.
struct Idle : Component {
    int n = 0;
    void Update() override { ++n; }
};

void BM_FrameIdleComponents(benchmark::State& state) {
    Scene scene;
    const int count = int(state.range(0));
    for (int i = 0; i < count / 10; ++i) {
        Node* n = scene.CreateNode("N");
        for (int k = 0; k < 10; ++k) n->AddComponent<Idle>();
    }
    // An untimed first frame keeps one-time start-up work out of the measurement.
    scene.Frame(1.f / 60.f);
    for (auto _ : state) scene.Frame(1.f / 60.f);
    // Rate times count, inverted, gives time per component per frame: 1000 components in a 5 us
    // frame read as 5 ns.
    state.counters["per_component"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameIdleComponents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Instantiate50NodeTemplate(benchmark::State& state) {
    Scene scene;
    Template t{"Tank", [](Node& root) {
                   Scene& s = root.scene();
                   Node* parent = &root;
                   for (int i = 0; i < 49; ++i) {
                       // Every seventh part restarts at the root, so 49 parts form seven chains of
                       // seven; with the root, 50 nodes.
                       Node* n = s.CreateNode("Part", i % 7 == 0 ? &root : parent);
                       n->SetLocalPosition(vec3(0, 0.1f, 0));
                       n->AddComponent<Idle>();
                       parent = n;
                   }
               }};
    int made = 0;
    for (auto _ : state) {
        Node* n = scene.Instantiate(t, vec3(0), quat(1, 0, 0, 0));
        benchmark::DoNotOptimize(n);
        // Clearing every 256 instances, off the clock, caps the scene near 12,800 nodes; the
        // zero-length frame carries out the destruction.
        if (++made % 256 == 0) {
            state.PauseTiming();
            for (auto& r : scene.roots()) scene.Destroy(r.get());
            scene.Frame(0.f);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_Instantiate50NodeTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
