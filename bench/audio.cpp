// Frame cost of the audio system: N looping 3D players that move every frame (the
// battle has a few dozen at most), silent and on OpenAL's null device; and the cost of
// a one-shot request.
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

using namespace platform;

namespace {

std::shared_ptr<AudioClip> Tone() {
    std::vector<int16_t> s(22050);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(8000 * std::sin(0.1 * double(i)));
    return AudioClip::FromPcm16("tone", 22050, 1, std::move(s));
}

void Setup(bool device) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    AudioSystem::SetSilent(!device);
}

void BM_MovingPlayers(benchmark::State& state) {
    Setup(state.range(1) != 0);
    Scene scene;
    scene.CreateNode("Camera")->AddComponent<AudioListener>();
    auto clip = Tone();
    std::vector<AudioSource*> players;
    for (int i = 0; i < state.range(0); ++i) {
        auto* p = scene.CreateNode("P")->AddComponent<AudioSource>();
        p->clip = clip;
        p->loop = true;
        p->spatialBlend = 1.f;
        p->maxDistance = 100.f;
        p->Play();
        players.push_back(p);
    }
    float t = 0;
    for (auto _ : state) {
        t += 0.016f;
        for (size_t i = 0; i < players.size(); ++i)
            players[i]->node().SetPosition({std::sin(t + float(i)) * 20.f, 0, float(i)});
        scene.Frame(1.f / 60.f);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    AudioSystem::SetSilent(false);
}
BENCHMARK(BM_MovingPlayers)->ArgsProduct({{16, 64}, {0, 1}})->ArgNames({"players", "device"});

void BM_OneShot(benchmark::State& state) {
    Setup(state.range(0) != 0);
    Scene scene;
    auto* p = scene.CreateNode("P")->AddComponent<AudioSource>();
    auto clip = Tone();
    int n = 0;
    for (auto _ : state) {
        p->PlayOneShot(clip);
        if (++n % 32 == 0) p->Stop();  // keep the voice count bounded
    }
    AudioSystem::SetSilent(false);
}
BENCHMARK(BM_OneShot)->Arg(0)->Arg(1)->ArgNames({"device"});

}  // namespace

BENCHMARK_MAIN();
