#include "services/AdsManager.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/sdk/ServiceSettings.h"
#include "services/QVManager.h"

namespace Quavel::GameUtils {

using namespace platform;

void AdsManager::Awake() {
    BaseManager::Awake();
    const bool anyId =
        !GetInterstitialKey().empty() || !GetRewardedKey().empty() || !GetBannerKey().empty();
    if (!anyId) {
        QVConfig::LogWarning("[Ads] not init");
        return;
    }
    if (auto* hub = qvManager(); hub && hub->mmpManager) hub->mmpManager->Init();
    Log::Info("GameUtils", "[Ads] no ad mediation backend on this platform: no ad will show");
}

std::string AdsManager::GetInterstitialKey() const {
    return config().AndroidInterstitial;
}
std::string AdsManager::GetRewardedKey() const {
    return config().AndroidRewarded;
}
std::string AdsManager::GetBannerKey() const {
    return config().AndroidBanner;
}

float AdsManager::GetInterstitialDelay() const {
    return delayInterstitialOverride >= 0.f ? delayInterstitialOverride
                                            : config().InterstitialInterval;
}

bool AdsManager::IsInterstitial(bool force) const {
    return _canDisplayInterstitial && _isEnableInterstitial &&
           (_delayInterstitial <= 0.f || force) && _interstitialLoaded;
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float delai, bool force) {
    if (!IsInterstitial(force)) {
        _canDisplayInterstitial = true;
        if (action) action();
        return false;
    }
    aInterstitial = std::move(action);
    return true;
}

bool AdsManager::IsRewardBasedVideo() const {
    return _isEnableRewarded && _rewardedLoaded;
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
    aRewarded = action;
    if (!IsRewardBasedVideo()) {
        if (action) action(false);
        return false;
    }
    return true;
}

void AdsManager::HideBanner(bool hide) {
    if (!_isEnableBanner) {
        QVConfig::LogWarning("[Ads] not init");
        return;
    }
}

void AdsManager::DisplayGDPR() {
    if (!_hasDataPrivacy) {
        const std::string url = sdk::ServiceSettings::Get(DATA_PRIVACY_URL_SETTING);
        if (url.empty()) {
            QVConfig::LogWarning("[Ads] no privacy-policy address configured (DataPrivacyUrl)");
            return;
        }
        Device::OpenURL(url);
        return;
    }
    if (auto* hub = qvManager(); hub && hub->gdprManager) hub->gdprManager->Show(nullptr);
}

}  // namespace Quavel::GameUtils
