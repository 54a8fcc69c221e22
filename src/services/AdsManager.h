// AdsManager: the ads service. Until an ad mediation backend is plugged in it stays
// in the "not started" state: every request answers "no ad" at once, so callers
// always continue (an interstitial request arms the pacing flag and runs its action;
// a rewarded request reports false). When an ad unit id is configured it still
// starts the attribution providers, so their milestone events flow.
#pragma once

#include "services/BaseManager.h"

#include <functional>
#include <string>

namespace Quavel::GameUtils {

class AdsManager : public BaseManager {
public:
    // Setting names: the privacy-policy page and the mediation SDK key.
    static inline const std::string DATA_PRIVACY_URL_SETTING = "DataPrivacyUrl";
    static inline const std::string SDK_KEY_SETTING = "AdsSdkKey";

    bool isConsentFlowShown = false;
    int consentFlowStatus = 0;
    float delayInterstitialOverride = -1.f;

    bool rewardedVisible() const { return _rewardedVisible; }
    bool interstitialVisible() const { return _interstitialVisible; }

    void Awake() override;

    bool ShowInterstitial(std::function<void()> action = nullptr, float delai = -1.f,
                          bool force = false);
    bool IsInterstitial(bool force = false) const;
    float GetInterstitialDelay() const;
    bool ShowRewarded(std::function<void(bool)> action);
    bool IsRewardBasedVideo() const;
    bool IsInterstitialOrRewardedVisible() const {
        return _rewardedVisible || _interstitialVisible;
    }
    void HideBanner(bool hide);
    // The consent panel when consent rules apply, else the privacy-policy page.
    void DisplayGDPR();

    std::string GetInterstitialKey() const;
    std::string GetRewardedKey() const;
    std::string GetBannerKey() const;

private:
    bool _rewardedVisible = false;
    bool _interstitialVisible = false;
    bool _isEnableRewarded = false, _isEnableInterstitial = false, _isEnableBanner = false;
    bool _hasDataPrivacy = false;
    bool _canDisplayInterstitial = false;
    float _delayInterstitial = 0.f;
    // Nothing is ever loaded without a mediation backend.
    bool _interstitialLoaded = false, _rewardedLoaded = false;
    std::function<void(bool)> aRewarded;
    std::function<void()> aInterstitial;
};

}  // namespace Quavel::GameUtils
