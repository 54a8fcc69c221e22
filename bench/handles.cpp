// Cost of the weak scene handle Ref<T>: made from a live object, copied, read (the
// check that the object is still there), read once stale, and the cost an object
// pays for being referable (what every shot or effect node and component pays).
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace platform;

namespace {

struct Shot : Component {
    int hits = 0;
};

// Many objects, so the reads below touch memory the way a battle's thousands do.
struct Field {
    Scene scene;
    std::vector<Shot*> shots;
    std::vector<Ref<Shot>> refs;
    explicit Field(int n) {
        for (int i = 0; i < n; ++i) {
            Node* node = scene.CreateNode("Shot");
            shots.push_back(node->AddComponent<Shot>());
        }
        for (Shot* s : shots) refs.emplace_back(s);
    }
};

constexpr int kObjects = 4096;

void BM_RefCreate(benchmark::State& state) {
    Field f(kObjects);
    size_t i = 0;
    for (auto _ : state) {
        Ref<Shot> r(f.shots[i++ & (kObjects - 1)]);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RefCreate);

void BM_RefCopy(benchmark::State& state) {
    Field f(kObjects);
    size_t i = 0;
    for (auto _ : state) {
        Ref<Shot> r = f.refs[i++ & (kObjects - 1)];
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_RefCopy);

void BM_RefDeref(benchmark::State& state) {
    Field f(kObjects);
    size_t i = 0;
    for (auto _ : state) {
        Shot* s = f.refs[i++ & (kObjects - 1)].get();
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_RefDeref);

void BM_RefDerefStale(benchmark::State& state) {
    Field f(kObjects);
    for (Shot* s : f.shots) f.scene.Destroy(&s->node());
    f.scene.Frame(1.f / 60.f);  // the destruction takes effect
    size_t i = 0;
    for (auto _ : state) {
        Shot* s = f.refs[i++ & (kObjects - 1)].get();
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_RefDerefStale);

// A node with one component, made and destroyed: the handle's share of a short-lived
// object's life (compare with the frame's own cost elsewhere in bench_core).
void BM_ObjectMakeAndDestroy(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        Node* n = scene.CreateNode("Spark");
        n->AddComponent<Shot>();
        scene.Destroy(n);
        scene.Frame(0.f);
    }
}
BENCHMARK(BM_ObjectMakeAndDestroy);

}  // namespace

BENCHMARK_MAIN();
