// An arena map file (Maps/Map<n>.json), end to end as the game reads it: the map
// loader with the arena's validator, and an accepted map built into a scene.
#include "FuzzCommon.h"
#include "content/ArenaBuilder.h"
#include "foundation/AssetTypes.h"
#include "foundation/MapAsset.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tffuzz::Quiet();
    content::InstallArenaBuilder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto map = Quavel::AssetLoader<Quavel::MapAsset>::Parse("Maps/Map0", tffuzz::Text(data, size));
    if (!map) return 0;
    platform::Scene scene;
    platform::Node* root = scene.CreateNode("Map");
    map->tmpl.build(*root);
    return 0;
}
