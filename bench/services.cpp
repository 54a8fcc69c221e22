// Costs of the service calls the game makes every frame or many times a frame: the
// connectivity check (the home screen runs it after every frame), a throttled and an
// accepted sound effect, an A/B question and a localised text lookup.
#include "ServicesHub.h"
#include "platform/core/Application.h"
#include "platform/device/Device.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "services/QVServices.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;
using namespace Quavel::GameUtils;

namespace {

void BM_NetworkReachable(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Device::IsNetworkReachable());
}
BENCHMARK(BM_NetworkReachable)->Unit(benchmark::kMicrosecond);

void BM_CheckInternet(benchmark::State& state) {
    tfbench::ServicesHub s;
    for (auto _ : state) s.hub->noInternetManager->CheckInternet();
}
BENCHMARK(BM_CheckInternet)->Unit(benchmark::kMicrosecond);

void BM_PlayEffectThrottled(benchmark::State& state) {
    tfbench::ServicesHub s;
    s.hub->qvConfig->SoundEffect = true;
    s.hub->soundManager->PlayEffect("Click", 1.f, "", 1e9f);
    for (auto _ : state) s.hub->soundManager->PlayEffect("Click", 1.f, "", 1e9f);
}
BENCHMARK(BM_PlayEffectThrottled);

void BM_PlayEffectLoopRestart(benchmark::State& state) {
    tfbench::ServicesHub s;
    s.hub->qvConfig->SoundEffect = true;
    for (auto _ : state)
        s.hub->soundManager->PlayEffect("Drive", {.loop = true, .key = "-7", .delta = 0.f});
}
BENCHMARK(BM_PlayEffectLoopRestart);

void BM_IsPlayerSample(benchmark::State& state) {
    tfbench::ServicesHub s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.hub->abTestingManager->IsPlayerSample("ab-CartoonishSound"));
}
BENCHMARK(BM_IsPlayerSample);

void BM_GetString(benchmark::State& state) {
    tfbench::ServicesHub s;
    for (auto _ : state) benchmark::DoNotOptimize(s.hub->i18nManager->GetString("home_play"));
}
BENCHMARK(BM_GetString);

}  // namespace

BENCHMARK_MAIN();
