#include "foundation/AResourcesManager.h"

#include "platform/core/Log.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Time.h"

namespace Quavel {

void AResourcesManager::UnloadUnusedAssets() {
    if (!_needUnload) _unloadRequestFrame = platform::Time::frameCount();
    _needUnload = true;
}

void AResourcesManager::Update() {
    // The release happens on a frame after the request, once for all requests of a frame.
    if (_needUnload && platform::Time::frameCount() > _unloadRequestFrame) {
        _needUnload = false;
        int n = platform::AssetCache::Get().UnloadUnused();
        DebugLog("released " + std::to_string(n) + " unused assets");
    }
}

void AResourcesManager::DebugLog(const std::string& message) {
    constexpr int kGUResourceLoad = 1;
    if (ActiveLogs() & kGUResourceLoad) {
        platform::Log::Info("", "[GameUtils - Ressource Loader] {}", message);
    }
}

}  // namespace Quavel
