// ResourcesManager: the game's loader and the owner of the arena map catalogue; it
// decides which map a level is played on. Registered as RESOURCESMANAGER.
#pragma once

#include "foundation/AResourcesManager.h"

#include <memory>
#include <string>
#include <vector>

namespace Quavel {

// The part models' stats are not listed here: the forge's stats table (SO_Stats::All,
// SO_Stats::Find, forge/SO_Stats.h) is their one catalogue, loaded once and shared.
class ResourcesManager : public AResourcesManager {
public:
    static inline const std::string PATH_MAP = "Maps/";

    int ignoreFirstMapRandom = 0;
    int numberMaps = 1;
    Asset<MapAsset> mapLast;

    void Awake() override;

    // The map of the coming battle: kept until a win clears mapLast.
    Asset<MapAsset> GetMap();
    Asset<MapAsset> _GetMap(int num);
    // Tooling: number of consecutive files named `exp` with '*' replaced by 0, 1, 2...
    // anywhere under the resource folder `path`.
    static int GetCount(const std::string& path, const std::string& exp);
};

}  // namespace Quavel
