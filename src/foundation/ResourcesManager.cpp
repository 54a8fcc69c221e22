#include "foundation/ResourcesManager.h"

#include "foundation/DataManager.h"
#include "foundation/MapAsset.h"
#include "platform/core/Random.h"

#include <filesystem>
#include <set>

namespace Quavel {

void ResourcesManager::Awake() {
    QVBehaviour::Awake();
    set_resourcesManager(this);
}

AResourcesManager::Asset<MapAsset> ResourcesManager::GetMap() {
    if (mapLast) return mapLast;
    int level = DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL;
    int num = level - 1;
    // Past the last map, draw among the maps from ignoreFirstMapRandom on (both ends included).
    if (num >= numberMaps) num = platform::Random::Range(ignoreFirstMapRandom, numberMaps);
    mapLast = _GetMap(num);
    return mapLast;
}

AResourcesManager::Asset<MapAsset> ResourcesManager::_GetMap(int num) {
    int n = std::max(1, numberMaps);
    int idx = ((num % n) + n) % n;
    const std::string path = PATH_MAP + "Map" + std::to_string(idx);
    auto map = Load<MapAsset>(path);
    // A map that is missing, unreadable or refused gives way to Map0, so a broken arena
    // never stops the game. The loader names the fault of one that is there; a missing
    // one is named here.
    if (!map && idx != 0) {
        if (!platform::Resources::Exists(path + ".json"))
            platform::Log::Error("Resources", "{}.json: missing; Map0 plays instead", path);
        map = Load<MapAsset>(PATH_MAP + "Map0");
    }
    if (!map) platform::Log::Error("Resources", "map template {}Map{} is missing", PATH_MAP, idx);
    return map;
}

int ResourcesManager::GetCount(const std::string& path, const std::string& exp) {
    namespace fs = std::filesystem;
    std::set<std::string> names;
    std::error_code ec;
    fs::path root = fs::path(platform::Resources::Root()) / path;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) names.insert(it->path().filename().string());
    }
    size_t star = exp.find('*');
    for (int k = 0;; ++k) {
        std::string name = exp;
        if (star != std::string::npos) name.replace(star, 1, std::to_string(k));
        if (!names.count(name)) return k;
        if (star == std::string::npos) return k + 1;
    }
}

}  // namespace Quavel
