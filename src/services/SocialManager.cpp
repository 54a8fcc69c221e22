/*
 * Brings up the social SDK from Awake, or leaves it alone when no app id is configured. Both ways
 * of being ready, already initialized or just finished, end in _InitCallback.
 */
#include "services/SocialManager.h"

#include "platform/core/Log.h"
#include "platform/scene/Time.h"
#include "platform/sdk/Social.h"
#include "services/QVConfig.h"
#include "services/QVManager.h"

namespace Quavel::GameUtils {

using namespace platform;

void SocialManager::Awake() {
    BaseManager::Awake();
    // Tells only that an app id is configured; it stays true when the initialization fails.
    _enabled = !config().SocialAppId.empty();
    if (!_enabled) {
        QVConfig::LogDebug("[Social] no app id: the social SDK is off");
        return;
    }
    // Subscribed before Init, so hide requests are heard from the start.
    sdk::Social::onHideUnity().Subscribe(
        *this, [](bool isGameShown) { Time::SetTimeScale(isGameShown ? 1.f : 0.f); });
    if (sdk::Social::IsInitialized()) {
        _InitCallback();
        return;
    }
    if (!sdk::Social::Init(config().SocialAppId, config().SocialClientToken,
                           [this] { _InitCallback(); })) {
        Log::Warn("GameUtils", "[GameUtils] Failed to Initialize the social SDK");
    }
}

void SocialManager::_InitCallback() {
    if (sdk::Social::IsInitialized())
        sdk::Social::ActivateApp();
    else
        Log::Warn("GameUtils", "[GameUtils] Failed to Initialize the social SDK");
}

}  // namespace Quavel::GameUtils
