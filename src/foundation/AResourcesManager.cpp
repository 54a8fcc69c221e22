/*
 * Reads JSON assets for the header's LoadJson and releases unused cached assets on a later frame
 * than the request. UnloadUnusedAssets only records the request and its frame; Update does the
 * release and clears the mark.
 */
#include "foundation/AResourcesManager.h"

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Time.h"

namespace Quavel {

bool AResourcesManager::ReadJson(const std::string& file, platform::Json& out) {
    std::optional<platform::Json> j = platform::Resources::LoadJson(file);
    if (!j) {
        if (!platform::Resources::Exists(file)) DebugLog("[JSON]: " + file + " not found !");
        return false;
    }
    out = std::move(*j);
    return true;
}

void AResourcesManager::UnloadUnusedAssets() {
    // Only the first pending request sets the frame, so repeated ones cannot postpone the release:
    // asked at frame 10, it is due from frame 11.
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
