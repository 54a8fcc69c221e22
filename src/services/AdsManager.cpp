#include "services/AdsManager.h"

#include "platform/sdk/LocalAdNetwork.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/json/Json.h"
#include "platform/scene/Time.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/ui/Image.h"
#include "services/QVManager.h"

#include <cmath>

namespace Quavel::GameUtils {

using namespace platform;
using sdk::AdError;
using sdk::AdInfo;

namespace {
constexpr const char* kTag = "GameUtils";
// How long a full-screen ad may be gone from the SDK without its hidden event before
// the game takes it as closed (real seconds; the event normally follows in a frame).
constexpr float kLostAdGrace = 0.5f;
}  // namespace

std::string AdsManager::DATA_PRIVACY_URL() {
    return sdk::ServiceSettings::Get(DATA_PRIVACY_URL_SETTING);
}
std::string AdsManager::SDK_KEY() {
    return sdk::ServiceSettings::Get(SDK_KEY_SETTING);
}

std::string AdsManager::PrivacyPolicyUrl() const {
    if (std::string url = DATA_PRIVACY_URL(); !url.empty()) return url;
    auto* hub = qvManager();
    const std::string lang = hub && hub->i18nManager ? hub->i18nManager->GetLanguage() : "EN";
    for (const std::string& code : {lang, std::string("EN")}) {
        if (auto page = Device::ShippedPageUrl(PRIVACY_PAGE_FOLDER + code + ".html")) return *page;
    }
    return "";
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

// ---- start-up ----

void AdsManager::Awake() {
    BaseManager::Awake();
    // The local network's house ads speak the player's language, from the game's tables.
    if (sdk::LocalAdNetwork* local = sdk::LocalAdNetwork::Current()) {
        Ref<AdsManager> self(this);
        local->localise = [self](const std::string& key) -> std::string {
            QVManager* hub = self ? self->qvManager() : nullptr;
            return hub && hub->i18nManager ? hub->i18nManager->GetString(key) : std::string();
        };
    }
    if (iBanner) iBanner->node().SetActive(false);
    if (iInterstitial) iInterstitial->node().SetActive(false);
    const bool anyId =
        !GetInterstitialKey().empty() || !GetRewardedKey().empty() || !GetBannerKey().empty();
    if (!anyId) {
        QVConfig::LogWarning("[Ads] not init");
        return;
    }
    if (auto* hub = qvManager(); hub && hub->mmpManager) hub->mmpManager->Init();
    sdk::AdMediation& s = Sdk();
    s.onSdkInitialized.Subscribe(*this,
                                 [this](const sdk::SdkConfiguration& c) { _OnSdkInitialized(c); });
    s.SetSdkKey(SDK_KEY());
    s.SetUserId(config().deviceKey());
    s.SetVerboseLogging(config().HasLog(QVLogCategories::AdMediation));
    // The player's answer before the SDK starts, so no ad request is personalised
    // against it (a refusal, or an answer still pending where consent rules apply).
    InitConsent();
    s.Initialize();
}

void AdsManager::_OnSdkInitialized(const sdk::SdkConfiguration& c) {
    if (_sdkStarted) return;  // a second report (another service asked) changes nothing
    _sdkStarted = true;
    _sdkConfiguration = c;
    if (c.consentDialogState == 1) _hasDataPrivacy = true;
    InitConsentAndAds();
}

void AdsManager::InitConsentAndAds() {
    InitConsent();
    InitAds();
}

void AdsManager::InitConsent() {
    auto* hub = qvManager();
    const bool consent = hub && hub->dataManager ? hub->dataManager->GetGdprAds() : true;
    Sdk().SetHasUserConsent(consent);
    Sdk().SetIsAgeRestrictedUser(false);
}

void AdsManager::InitAds() {
    _LoadRevenues();
    _SetupBanner();
    _SetupInterstitial();
    _SetupRewarded();
}

void AdsManager::_LoadRevenues() {
    _tooSmallRevenuesRR.clear();
    auto* hub = qvManager();
    if (!hub || !hub->dataManager) return;
    // A damaged record reads as empty (the store logs it once).
    int dropped = 0;
    for (const auto& [k, v] : hub->dataManager->GetZivUvarRevenue()) {
        if (std::isfinite(v) && v >= 0.0)
            _tooSmallRevenuesRR[k] = v;
        else
            ++dropped;
    }
    if (dropped > 0)
        Log::Warn(kTag, "[Ads] {} stored revenue(s) not a positive amount; dropped", dropped);
}

// ---- banner ----

void AdsManager::_SetupBanner() {
    const std::string key = GetBannerKey();
    if (key.empty()) return;
    _isEnableBanner = true;
    sdk::AdMediation& s = Sdk();
    s.CreateBanner(key, sdk::BannerPosition::BottomCenter, BANNER_PLACEMENT);
    s.banner.onClicked.Subscribe(*this, [this](const std::string&, const AdInfo&) {
        if (auto* hub = qvManager(); hub && hub->analyticsManager)
            hub->analyticsManager->BannerClick();
    });
    s.banner.onLoaded.Subscribe(*this, [this](const std::string&, const AdInfo&) {
        if (auto* hub = qvManager(); hub && hub->analyticsManager)
            hub->analyticsManager->BannerShow();
    });
    s.banner.onRevenuePaid.Subscribe(*this, [this](const std::string&, const AdInfo& i) {
        _RecordImpression(AdKind::Banner, i);
    });
    if (config().BannerDisplayOnInit) {
        if (_consentPanelOpen)
            _bannerAfterConsent = true;  // shown once the player has answered
        else
            HideBanner(false);
    }
    s.banner.onRevenuePaid.Subscribe(
        *this, [this](const std::string&, const AdInfo& i) { _ReportImpression(i); });
}

void AdsManager::HideBanner(bool hide) {
    if (!_isEnableBanner) {
        QVConfig::LogWarning("[Ads] not init");
        return;
    }
    _bannerHide = hide;
    if (hide)
        Sdk().HideBanner(GetBannerKey());
    else
        Sdk().ShowBanner(GetBannerKey());
    if (iBanner) iBanner->node().SetActive(!hide);
}

// ---- interstitials ----

void AdsManager::_SetupInterstitial() {
    const std::string key = GetInterstitialKey();
    if (key.empty()) return;
    _isEnableInterstitial = true;
    _delayInterstitial = GetInterstitialDelay();
    auto& ev = Sdk().interstitial;
    ev.onLoadFailed.Subscribe(*this, [this](const std::string&, const AdError&) {
        scene().StartTask(*this, kLoadRetryDelay, [this] { LoadInterstitial(); });
    });
    ev.onDisplayFailed.Subscribe(*this,
                                 [this](const std::string&, const AdError& e, const AdInfo&) {
                                     LoadInterstitial();
                                     _OnInterstitialDisplayFailed(e);
                                 });
    ev.onDisplayed.Subscribe(
        *this, [this](const std::string&, const AdInfo&) { _OnInterstitialDisplayed(); });
    ev.onHidden.Subscribe(*this,
                          [this](const std::string&, const AdInfo&) { _OnInterstitialHidden(); });
    ev.onClicked.Subscribe(*this, [this](const std::string&, const AdInfo&) {
        if (auto* hub = qvManager(); hub && hub->analyticsManager)
            hub->analyticsManager->InterstitialClick();
    });
    ev.onRevenuePaid.Subscribe(*this, [this](const std::string&, const AdInfo& i) {
        _RecordImpression(AdKind::Interstitial, i);
        _ReportImpression(i);
    });
    LoadInterstitial();
}

void AdsManager::LoadInterstitial() {
    if (_isEnableInterstitial) Sdk().LoadInterstitial(GetInterstitialKey());
}

float AdsManager::GetInterstitialDelay() const {
    return delayInterstitialOverride >= 0.f ? delayInterstitialOverride
                                            : config().InterstitialInterval;
}

bool AdsManager::IsInterstitial(bool force) const {
    if (!_canDisplayInterstitial) return false;
    if (!_isEnableInterstitial) return false;
    if (!(_delayInterstitial <= 0.f || force)) return false;
    if (auto* hub = qvManager(); hub && hub->rateManager && hub->rateManager->IsShow())
        return false;
    if (!Sdk().IsInterstitialReady(GetInterstitialKey())) return false;
    // One request at a time: a second one while an ad is out goes on at once.
    return !_interstitialPending;
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float delai, bool force) {
    if (!IsInterstitial(force)) {
        _canDisplayInterstitial = true;
        if (action) action();
        return false;
    }
    _ShowOverlay(delai >= 0.f);
    _PauseMusic();
    aInterstitial = std::move(action);
    _interstitialPending = true;
    if (delai <= 0.f) {
        Sdk().ShowInterstitial(GetInterstitialKey());
    } else {
        scene().StartTask(*this, delai, [this] { Sdk().ShowInterstitial(GetInterstitialKey()); });
    }
    return true;
}

void AdsManager::_OnInterstitialDisplayed() {
    if (!_interstitialPending) return;  // not ours (a stale report)
    _interstitialVisible = true;
    TimeScaleOff();
    auto* hub = qvManager();
    if (hub && hub->analyticsManager) hub->analyticsManager->InterstitialShow();
    if (hub && hub->dataManager) hub->dataManager->IncrementInterstitialsNb();
    onFullscreenVisibility(AdKind::Interstitial, true);
}

void AdsManager::_OnInterstitialHidden() {
    if (!_interstitialPending) return;  // already ended (lost ad taken as closed)
    const bool wasVisible = _interstitialVisible;
    _interstitialVisible = false;
    _interstitialPending = false;
    TimeScaleOn();
    LoadInterstitial();
    _ResumeMusic();
    _ShowOverlay(false);
    auto action = std::move(aInterstitial);
    aInterstitial = nullptr;
    if (action) action();
    _delayInterstitial = GetInterstitialDelay();
    if (wasVisible) onFullscreenVisibility(AdKind::Interstitial, false);
}

void AdsManager::_OnInterstitialDisplayFailed(const AdError& e) {
    if (!_interstitialPending) return;
    // The caller is waiting for its action: go on, once, and never stay frozen.
    Log::Warn(kTag, "[Ads] interstitial failed to display ({} {}); going on", e.code, e.message);
    const bool wasVisible = _interstitialVisible;
    _interstitialVisible = false;
    _interstitialPending = false;
    TimeScaleOn();
    _ResumeMusic();
    _ShowOverlay(false);
    // An ad the player saw before the error counts for the pacing like a closed one.
    if (wasVisible) _delayInterstitial = GetInterstitialDelay();
    auto action = std::move(aInterstitial);
    aInterstitial = nullptr;
    if (action) action();
    if (wasVisible) onFullscreenVisibility(AdKind::Interstitial, false);
}

// ---- rewarded ads ----

void AdsManager::_SetupRewarded() {
    const std::string key = GetRewardedKey();
    if (key.empty()) return;
    _isEnableRewarded = true;
    auto& ev = Sdk().rewarded;
    ev.onRewardReceived.Subscribe(
        *this, [this](const std::string&, const AdInfo&) { _finishRewarded = true; });
    ev.onHidden.Subscribe(*this,
                          [this](const std::string&, const AdInfo&) { _OnRewardedHidden(); });
    ev.onLoadFailed.Subscribe(*this, [this](const std::string&, const AdError&) {
        scene().StartTask(*this, kLoadRetryDelay, [this] { LoadRewardedAd(); });
    });
    ev.onDisplayFailed.Subscribe(*this,
                                 [this](const std::string&, const AdError& e, const AdInfo&) {
                                     LoadRewardedAd();
                                     _OnRewardedDisplayFailed(e);
                                 });
    ev.onDisplayed.Subscribe(*this,
                             [this](const std::string&, const AdInfo&) { _OnRewardedDisplayed(); });
    ev.onClicked.Subscribe(*this, [this](const std::string&, const AdInfo&) {
        if (auto* hub = qvManager(); hub && hub->analyticsManager)
            hub->analyticsManager->RewardedClick();
    });
    ev.onRevenuePaid.Subscribe(*this, [this](const std::string&, const AdInfo& i) {
        _RecordImpression(AdKind::Rewarded, i);
        _ReportImpression(i);
    });
    LoadRewardedAd();
}

void AdsManager::LoadRewardedAd() {
    if (_isEnableRewarded) Sdk().LoadRewardedAd(GetRewardedKey());
}

bool AdsManager::IsRewardBasedVideo() const {
    return _isEnableRewarded && Sdk().IsRewardedAdReady(GetRewardedKey());
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
    if (_rewardedPending) {
        // One rewarded ad at a time; the one out keeps its own action.
        if (action) action(false);
        return false;
    }
    aRewarded = std::move(action);
    if (!IsRewardBasedVideo()) {
        auto a = std::move(aRewarded);
        aRewarded = nullptr;
        if (a) a(false);
        return false;
    }
    _PauseMusic();
    _finishRewarded = false;
    _rewardedPending = true;
    Sdk().ShowRewardedAd(GetRewardedKey());
    return true;
}

void AdsManager::_OnRewardedDisplayed() {
    if (!_rewardedPending) return;
    _rewardedVisible = true;
    TimeScaleOff();
    auto* hub = qvManager();
    if (hub && hub->analyticsManager) hub->analyticsManager->RewardedShow();
    if (hub && hub->dataManager) hub->dataManager->IncrementRewardedsNb();
    onFullscreenVisibility(AdKind::Rewarded, true);
}

void AdsManager::_OnRewardedHidden() {
    if (!_rewardedPending) return;
    const bool wasVisible = _rewardedVisible;
    _rewardedVisible = false;
    _rewardedPending = false;
    TimeScaleOn();
    LoadRewardedAd();
    _ResumeMusic();
    // The SDK reports the reward before the hidden event when the ad was watched.
    auto action = std::move(aRewarded);
    aRewarded = nullptr;
    if (action) action(_finishRewarded);
    if (wasVisible) onFullscreenVisibility(AdKind::Rewarded, false);
}

void AdsManager::_OnRewardedDisplayFailed(const AdError& e) {
    if (!_rewardedPending) return;
    Log::Warn(kTag, "[Ads] rewarded ad failed to display ({} {}); no reward", e.code, e.message);
    const bool wasVisible = _rewardedVisible;
    _rewardedVisible = false;
    _rewardedPending = false;
    TimeScaleOn();
    _ResumeMusic();
    auto action = std::move(aRewarded);
    aRewarded = nullptr;
    // A reward the SDK granted before its error stays granted.
    if (action) action(_finishRewarded);
    if (wasVisible) onFullscreenVisibility(AdKind::Rewarded, false);
}

// ---- each frame ----

void AdsManager::Update() {
    if (iLoader && iLoader->node().activeInHierarchy())
        iLoader->node().Rotate(vec3(0.f, 0.f, kLoaderSpeed * Time::deltaTime()));
    if (_delayInterstitial > 0.f) _delayInterstitial -= Time::unscaledDeltaTime();

    // A full-screen ad the SDK no longer shows, whose hidden event has not come: after
    // a short grace it is taken as closed, so the game is never left frozen.
    static_assert(kLostAdGrace > 0.f);
    if ((_interstitialVisible || _rewardedVisible) && !Sdk().IsShowingFullscreenAd()) {
        _lostFor += Time::unscaledDeltaTime();
        if (_lostFor >= kLostAdGrace) {
            _lostFor = 0.f;
            Log::Warn(kTag, "[Ads] the ad went away without closing; going on");
            if (_interstitialVisible) _OnInterstitialHidden();
            if (_rewardedVisible) _OnRewardedHidden();
        }
    } else {
        _lostFor = 0.f;
    }
}

// ---- time scale, music, overlay ----

void AdsManager::TimeScaleOff() {
    if (_timeScaleSaved) return;  // already frozen by the other ad kind
    _onDisplayTimeScale = Time::timeScale();
    _timeScaleSaved = true;
    Time::SetTimeScale(0.f);
}

void AdsManager::TimeScaleOn() {
    // Only a saved scale is restored: a stray call must not freeze the game at 0.
    if (!_timeScaleSaved) return;
    _timeScaleSaved = false;
    Time::SetTimeScale(_onDisplayTimeScale);
}

void AdsManager::_PauseMusic() {
    if (auto* hub = qvManager(); hub && hub->soundManager) hub->soundManager->PauseMusic();
}

void AdsManager::_ResumeMusic() {
    if (auto* hub = qvManager(); hub && hub->soundManager) hub->soundManager->UnPauseMusic();
}

void AdsManager::_ShowOverlay(bool show) {
    if (iInterstitial) iInterstitial->node().SetActive(show);
}

// ---- impressions ----

void AdsManager::_RecordImpression(AdKind kind, const AdInfo& i) {
    if (!std::isfinite(i.revenue) || i.revenue < 0.0) return;  // _ReportImpression logs it
    AdData d;
    d.revenue = float(i.revenue);
    d.country_code = _sdkConfiguration ? _sdkConfiguration->countryCode : "";
    d.network_name = i.networkName;
    d.ad_unit_id = i.adUnitIdentifier;
    d.network_placement = i.networkPlacement;
    d.placement = i.placement;
    d.creative_id = i.creativeIdentifier;
    onPaidImpression(kind, d);
}

void AdsManager::_ReportImpression(const AdInfo& i) {
    if (!std::isfinite(i.revenue) || i.revenue < 0.0) {
        Log::Warn(kTag, "[Ads] {} impression from {} with no valid revenue; not reported",
                  i.adFormat, i.networkName);
        return;
    }
    const std::string country = _sdkConfiguration ? _sdkConfiguration->countryCode : "";
    const std::string key = i.adFormat + i.networkName + country;
    double revenue = i.revenue;
    if (auto it = _tooSmallRevenuesRR.find(key); it != _tooSmallRevenuesRR.end())
        revenue += it->second;
    if (revenue >= kReportThreshold) {
        _tooSmallRevenuesRR.erase(key);
        OrderedJson p = OrderedJson::object();
        p["ad_platform"] = Sdk().PlatformName();
        p["ad_source"] = i.networkName;
        p["ad_unit_name"] = i.adUnitIdentifier;
        p["ad_format"] = i.adFormat;
        p["value"] = revenue;
        p["currency"] = "USD";
        sdk::Analytics::LogEvent("ad_impression", std::move(p));
    } else {
        _tooSmallRevenuesRR[key] = revenue;
    }
    if (auto* hub = qvManager(); hub && hub->dataManager)
        hub->dataManager->SetZivUvarRevenue(_tooSmallRevenuesRR);
}

// ---- data privacy ----

void AdsManager::DisplayGDPR() {
    // Whether consent rules apply: the SDK's word once it has started; before that (or
    // with no ads at all) the device's region, so a player there can always answer.
    const bool rules = _sdkStarted ? _hasDataPrivacy : Sdk().ConsentRulesMayApply();
    if (!rules) {
        const std::string url = PrivacyPolicyUrl();
        if (url.empty()) {
            QVConfig::LogWarning(
                "[Ads] no privacy-policy address (DataPrivacyUrl) and no page "
                "of the game's own");
            return;
        }
        Device::OpenURL(url);
        return;
    }
    AskConsent();
}

void AdsManager::AskConsent() {
    if (_consentPanelOpen) return;
    const bool hidBanner = _isEnableBanner && !_bannerHide;
    if (hidBanner) HideBanner(true);
    _consentPanelOpen = true;
    Ref<AdsManager> self = this;
    auto done = [self, hidBanner] {
        if (!self) return;
        self->_consentPanelOpen = false;
        self->InitConsent();
        if (hidBanner) {
            self->HideBanner(true);
            self->HideBanner(false);
        } else if (self->_bannerAfterConsent) {
            self->HideBanner(false);
        }
        self->_bannerAfterConsent = false;
    };
    if (auto* hub = qvManager(); hub && hub->gdprManager)
        hub->gdprManager->Show(done);
    else
        done();
}

}  // namespace Quavel::GameUtils
