// Cost of the forge's home entry: a fresh display tank cloned from the construction
// template (4 parts × 11 models, each a model file's meshes) and four saved parts
// re-created and equipped, as every return to the home screen does.
#include "content/Forge.h"
#include "content/HomeBoard.h"
#include "forge/ForgeMenu.h"
#include "forge/Tank.h"
#include "foundation/DataManager.h"
#include "platform/core/Engine.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"

#include <benchmark/benchmark.h>

using namespace platform;
using namespace Quavel;

namespace {

void BM_ForgeHomeEntry(benchmark::State& state) {
    Engine engine;  // its own context: the registry starts empty
    Scene scene;
    scene.CreateNode("Managers")->AddComponent<DataManager>();
    (void)content::BuildHomeBoard(scene);
    ForgeMenu* forge = content::BuildHomeForge(scene);
    for (int i = 0; i < 4; ++i) Prefs::Current().SetInt(ForgeMenu::SaveKey(i), 2 * i + 1);
    scene.Frame(1.f / 60.f);
    for (auto _ : state) {
        if (forge->currentTank) scene.Destroy(&forge->currentTank->node());
        forge->SaveForgeInfo();  // stores the equipped parts away, as a battle start does
        forge->CreateNewPrefab();
        forge->RetrieveInfo();
        scene.Frame(1.f / 60.f);
    }
}
BENCHMARK(BM_ForgeHomeEntry)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
