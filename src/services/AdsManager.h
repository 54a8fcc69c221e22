// AdsManager: the ads service. It starts the ad mediation SDK (platform/sdk/AdMediation,
// the local ad network unless a phone build installs another), hands it the player's
// consent and runs three kinds of ads:
//   - a banner at the bottom of the screen, with a backdrop `iBanner`;
//   - interstitials between screens, paced: the first request of a run only arms
//     `_canDisplayInterstitial`, and then at most one per interval (real time, counted
//     from start-up and from each close, running on while the game is frozen);
//   - rewarded ads on request; the caller's action learns whether it was watched.
// While a full-screen ad is up the game is frozen (time scale 0) and the music paused.
// Every paid impression is reported as "ad_impression" to the analytics SDK, very
// small revenues being held back (persisted as ZIVUVAR_REVENUE) until their sum per
// format, network and country reaches 0.0001.
//
//   QVMANAGER->adsManager->ShowInterstitial([] { /* go on */ });
//   QVMANAGER->adsManager->ShowRewarded([](bool watched) { if (watched) ... });
//
// Whatever happens to an ad, a caller's action runs exactly once: at once when no ad
// can show, when the ad closes, or when a loaded ad fails to display (rewarded: false).
// The game never stays frozen: an SDK error while an ad is up, or an ad that goes away
// without its hidden event, brings the time scale and the music back.
#pragma once

#include "platform/scene/Event.h"
#include "platform/sdk/AdMediation.h"
#include "services/AdData.h"
#include "services/AdRevenue.h"
#include "services/BaseManager.h"
#include "services/FullscreenAd.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform::ui {
class Image;
}

namespace Quavel::GameUtils {

class AdsManager : public BaseManager {
public:
    // Setting names: the privacy-policy page and the mediation SDK key.
    static inline const std::string DATA_PRIVACY_URL_SETTING = "DataPrivacyUrl";
    static inline const std::string SDK_KEY_SETTING = "AdsSdkKey";
    static inline const std::string BANNER_PLACEMENT = "MY_BANNER_PLACEMENT";
    // Revenues below this (US dollars) wait in ZIVUVAR_REVENUE until their sum reaches it.
    static constexpr double kReportThreshold = AdRevenue::kReportThreshold;
    static constexpr float kLoadRetryDelay = 2.f;  // seconds of game time
    static constexpr float kLoaderSpeed = -270.f;  // degrees per second of game time

    // The game's own privacy page, one per language code ("Privacy/Policy/EN.html").
    static inline const std::string PRIVACY_PAGE_FOLDER = "Privacy/Policy/";

    static std::string DATA_PRIVACY_URL();
    static std::string SDK_KEY();
    // Where the data-privacy button leads outside the consent rules: the setting's
    // address when one is set, else the game's own page in the player's language
    // (English when that language has none).
    std::string PrivacyPolicyUrl() const;

    bool isConsentFlowShown = false;
    int consentFlowStatus = 0;
    float delayInterstitialOverride = -1.f;

    // Full-screen overlay shown while an interstitial is about to appear, its spinning
    // loader, and the backdrop behind the banner (content sets them; may be none).
    Ref<platform::ui::Image> iInterstitial;
    Ref<platform::ui::Image> iLoader;
    Ref<platform::ui::Image> iBanner;

    // Every paid impression, after it was recorded: the analytics service keeps them
    // in the session's ads_banner / ads_interstitial / ads_rewarded lists.
    platform::Event<AdKind, const AdData&> onPaidImpression;
    // A full-screen ad appeared (true) or went away (false).
    platform::Event<AdKind, bool> onFullscreenVisibility;

    bool rewardedVisible() const { return _rewarded.visible(); }
    bool interstitialVisible() const { return _interstitial.visible(); }
    float delayInterstitial() const { return _delayInterstitial; }
    void set_delayInterstitial(float) {}  // read-only: only the pacing moves it
    bool canDisplayInterstitial() const { return _canDisplayInterstitial; }
    bool hasDataPrivacy() const { return _hasDataPrivacy; }
    bool bannerHidden() const { return _bannerHide; }
    const std::optional<platform::sdk::SdkConfiguration>& sdkConfiguration() const {
        return _sdkConfiguration;
    }
    const std::map<std::string, double>& tooSmallRevenues() const { return _revenue.held(); }

    void Awake() override;
    void Update() override;

    // Paces and shows an interstitial, then runs `action`. `delai` >= 0 shows the
    // overlay first and waits that many seconds of game time; `force` ignores only the
    // interval. Returns whether an ad is being shown.
    bool ShowInterstitial(std::function<void()> action = nullptr, float delai = -1.f,
                          bool force = false);
    bool IsInterstitial(bool force = false) const;
    float GetInterstitialDelay() const;
    // Shows a rewarded ad; `action(true)` once it was watched to the end, else false.
    bool ShowRewarded(std::function<void(bool)> action);
    bool IsRewardBasedVideo() const;
    bool IsInterstitialOrRewardedVisible() const {
        return _rewarded.visible() || _interstitial.visible();
    }
    void HideBanner(bool hide);
    // The consent panel when consent rules apply, else the privacy-policy page.
    void DisplayGDPR();
    // The consent panel (the banner hidden meanwhile); when it closes the SDK hears
    // the ads answer. Also the first launch's question where consent rules apply.
    void AskConsent();
    bool consentPanelOpen() const { return _consentPanelOpen; }
    void TimeScaleOff();
    void TimeScaleOn();
    void InitConsentAndAds();
    void InitConsent();
    void InitAds();
    void LoadInterstitial();
    void LoadRewardedAd();

    std::string GetInterstitialKey() const;
    std::string GetRewardedKey() const;
    std::string GetBannerKey() const;

private:
    platform::sdk::AdMediation& Sdk() const { return platform::sdk::AdMediation::Get(); }
    void _OnSdkInitialized(const platform::sdk::SdkConfiguration& c);
    void _SetupBanner();
    // One full-screen kind (interstitial or rewarded): its SDK events onto `ad`.
    void _SetupFullscreen(FullscreenAd& ad);
    void _Load(const FullscreenAd& ad);
    void _OnDisplayed(FullscreenAd& ad);
    // The request of `ad` ends: closed or lost (no error) or failed to display.
    void _OnEnded(FullscreenAd& ad, const platform::sdk::AdError* error);
    void _RecordImpression(AdKind kind, const platform::sdk::AdInfo& info);
    void _ReportImpression(const platform::sdk::AdInfo& info);
    void _LoadRevenues();
    void _PauseMusic();
    void _ResumeMusic();
    void _ShowOverlay(bool show);

    FullscreenAd _interstitial{AdKind::Interstitial};
    FullscreenAd _rewarded{AdKind::Rewarded};
    bool _isEnableRewarded = false, _isEnableInterstitial = false, _isEnableBanner = false;
    bool _bannerHide = true;
    bool _hasDataPrivacy = false;
    bool _canDisplayInterstitial = false;
    bool _sdkStarted = false;
    bool _timeScaleSaved = false;
    bool _consentPanelOpen = false;
    bool _bannerAfterConsent = false;  // the banner's first showing waits for the answer
    float _delayInterstitial = 0.f;
    float _onDisplayTimeScale = 0.f;
    float _lostFor = 0.f;  // real seconds a visible ad has been gone from the SDK
    std::optional<platform::sdk::SdkConfiguration> _sdkConfiguration;
    AdRevenue _revenue;
};

}  // namespace Quavel::GameUtils
