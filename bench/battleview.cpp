// What the battle's view adds to a frame, headless and undrawn (the game's own work):
// the framing lens (BattleCamera), the line-of-sight fading of the scenery
// (ClearSightLine) and the markers (BattleMarkers: edge arrows, label fading and
// growth, the ring), each one frame's LateUpdate, in the busiest arena (Map7: six
// enemies, its props and trees) from the battle camera. Budget: together at most
// 0.1 ms a frame (a frame on a phone has 16.7 ms).
//
//   cmake --preset release && cmake --build --preset release && build/release/bench_battleview
#include "battle/BattleCamera.h"
#include "battle/BattleMarkers.h"
#include "battle/ClearSightLine.h"
#include "content/GameScene.h"
#include "flow/Game.h"
#include "foundation/DataManager.h"
#include "foundation/ResourcesManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"

#include "BenchData.h"

#include <benchmark/benchmark.h>

using namespace platform;
using namespace Quavel;

namespace {

template <class C>
void BM_ViewLateUpdate(benchmark::State& state) {
    tfbench::BenchData data("battleview");
    Log::SetQuiet(true);
    Resources::SetRoot(TF_SOURCE_ASSETS);
    Scene scene;
    if (!content::BuildGameScene(scene).ok()) {
        state.SkipWithError("scene build failed");
        return;
    }
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) scene.Frame(1.f / 60.f);
    };
    frames(10);
    Game* game = QVBehaviour::GAME.get();
    while (QVBehaviour::DATAMANAGER->GetLevel() < 8) QVBehaviour::DATAMANAGER->NextLevel();
    QVBehaviour::RESOURCESMANAGER->mapLast.reset();
    game->set_state(Game::States::Lose);
    game->set_state(Game::States::Home);
    frames(5);
    game->set_state(Game::States::Playing);
    frames(60);
    auto found = scene.FindObjectsOfType<C>();
    if (found.empty()) {
        state.SkipWithError("no such component in the scene");
        return;
    }
    C* c = found[0];
    for (auto _ : state) c->LateUpdate();
    scene.Quit();
    Log::SetQuiet(false);
}
BENCHMARK_TEMPLATE(BM_ViewLateUpdate, BattleCamera)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ViewLateUpdate, ClearSightLine)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ViewLateUpdate, BattleMarkers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
