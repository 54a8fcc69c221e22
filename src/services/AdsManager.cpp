#include "services/AdsManager.h"

#include "platform/sdk/LocalAdNetwork.h"

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/json/Json.h"
#include "platform/scene/Time.h"
#include "platform/sdk/EventLog.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/ui/Image.h"
#include "services/Ads.h"
#include "services/AnalyticsManager.h"
#include "services/GdprManager.h"
#include "services/I18nManager.h"
#include "services/MmpManager.h"
#include "services/QVConfig.h"
#include "services/QVDataManager.h"
#include "services/QVManager.h"
#include "services/RateManager.h"
#include "services/SoundManager.h"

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

// Here and in the next two getters, an empty key means that this kind of ad is never set up.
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
    // Decides what DisplayGDPR does later: show the consent panel, or open the privacy page in the
    // browser.
    if (c.consentDialogState == 1) _hasDataPrivacy = true;
    InitConsentAndAds();
}

void AdsManager::InitConsentAndAds() {
    // Consent goes first so that the SDK knows the player's choice before InitAds creates or loads
    // an ad.
    InitConsent();
    InitAds();
}

// Runs at start-up and again when the consent panel is done, which is how a changed choice reaches
// the SDK.
void AdsManager::InitConsent() {
    auto* hub = qvManager();
    const bool consent = hub && hub->dataManager ? hub->dataManager->GetGdprAds() : true;
    Sdk().SetHasUserConsent(consent);
    Sdk().SetIsAgeRestrictedUser(false);
}

void AdsManager::InitAds() {
    _LoadRevenues();
    _SetupBanner();
    _SetupFullscreen(_interstitial);
    _SetupFullscreen(_rewarded);
}

void AdsManager::_LoadRevenues() {
    auto* hub = qvManager();
    // A damaged record reads as empty (the store logs it once).
    const int dropped =
        _revenue.Load(hub && hub->dataManager ? hub->dataManager->GetZivUvarRevenue()
                                              : std::map<std::string, double>{});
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
    // Kept so that DisplayGDPR brings back a banner only if it was on screen before.
    _bannerHide = hide;
    if (hide)
        Sdk().HideBanner(GetBannerKey());
    else
        Sdk().ShowBanner(GetBannerKey());
    if (iBanner) iBanner->node().SetActive(!hide);
}

// ---- full-screen ads: interstitials and rewarded ads ----

void AdsManager::_SetupFullscreen(FullscreenAd& ad) {
    const bool inter = ad.kind() == AdKind::Interstitial;
    const std::string key = inter ? GetInterstitialKey() : GetRewardedKey();
    if (key.empty()) return;
    (inter ? _isEnableInterstitial : _isEnableRewarded) = true;
    if (inter) _delayInterstitial = GetInterstitialDelay();
    sdk::AdEvents& ev = inter ? Sdk().interstitial : Sdk().rewarded;
    FullscreenAd* a = &ad;  // a member of this manager, alive as long as its subscriptions
    ev.onLoadFailed.Subscribe(*this, [this, a](const std::string&, const AdError&) {
        scene().StartTask(*this, kLoadRetryDelay, [this, a] { _Load(*a); });
    });
    ev.onDisplayFailed.Subscribe(*this,
                                 [this, a](const std::string&, const AdError& e, const AdInfo&) {
                                     _Load(*a);
                                     _OnEnded(*a, &e);
                                 });
    ev.onDisplayed.Subscribe(*this,
                             [this, a](const std::string&, const AdInfo&) { _OnDisplayed(*a); });
    ev.onHidden.Subscribe(*this,
                          [this, a](const std::string&, const AdInfo&) { _OnEnded(*a, nullptr); });
    ev.onRewardReceived.Subscribe(*this,
                                  [a](const std::string&, const AdInfo&) { a->RewardReceived(); });
    ev.onClicked.Subscribe(*this, [this, inter](const std::string&, const AdInfo&) {
        auto* hub = qvManager();
        if (!hub || !hub->analyticsManager) return;
        if (inter)
            hub->analyticsManager->InterstitialClick();
        else
            hub->analyticsManager->RewardedClick();
    });
    ev.onRevenuePaid.Subscribe(*this, [this, a](const std::string&, const AdInfo& i) {
        _RecordImpression(a->kind(), i);
        _ReportImpression(i);
    });
    _Load(ad);
}

void AdsManager::_Load(const FullscreenAd& ad) {
    if (ad.kind() == AdKind::Interstitial)
        LoadInterstitial();
    else
        LoadRewardedAd();
}

void AdsManager::LoadInterstitial() {
    if (_isEnableInterstitial) Sdk().LoadInterstitial(GetInterstitialKey());
}

void AdsManager::LoadRewardedAd() {
    if (_isEnableRewarded) Sdk().LoadRewardedAd(GetRewardedKey());
}

float AdsManager::GetInterstitialDelay() const {
    // Zero is a valid override and means no pacing; a negative value leaves the choice to the
    // configuration.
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
    return !_interstitial.asked();
}

// Rewarded ads have no pacing and no rate-panel check, since the player asks for them.
bool AdsManager::IsRewardBasedVideo() const {
    return _isEnableRewarded && Sdk().IsRewardedAdReady(GetRewardedKey());
}

bool AdsManager::ShowInterstitial(std::function<void()> action, float delai, bool force) {
    if (!IsInterstitial(force)) {
        _canDisplayInterstitial = true;
        if (action) action();
        return false;
    }
    _ShowOverlay(delai >= 0.f);
    _PauseMusic();
    _interstitial.Ask([action = std::move(action)](bool) {
        if (action) action();
    });
    if (delai <= 0.f) {
        Sdk().ShowInterstitial(GetInterstitialKey());
    } else {
        scene().StartTask(*this, delai, [this] { Sdk().ShowInterstitial(GetInterstitialKey()); });
    }
    return true;
}

bool AdsManager::ShowRewarded(std::function<void(bool)> action) {
    // One rewarded ad at a time (the one out keeps its own action), and none unloaded.
    if (_rewarded.asked() || !IsRewardBasedVideo()) {
        if (action) action(false);
        return false;
    }
    _PauseMusic();
    _rewarded.Ask(std::move(action));
    Sdk().ShowRewardedAd(GetRewardedKey());
    return true;
}

void AdsManager::_OnDisplayed(FullscreenAd& ad) {
    if (!ad.Displayed()) return;  // not ours (a stale report)
    TimeScaleOff();
    const bool inter = ad.kind() == AdKind::Interstitial;
    if (auto* hub = qvManager(); hub && hub->analyticsManager) {
        if (inter)
            hub->analyticsManager->InterstitialShow();
        else
            hub->analyticsManager->RewardedShow();
    }
    if (auto* hub = qvManager(); hub && hub->dataManager) {
        if (inter)
            hub->dataManager->IncrementInterstitialsNb();
        else
            hub->dataManager->IncrementRewardedsNb();
    }
    onFullscreenVisibility(ad.kind(), true);
}

void AdsManager::_OnEnded(FullscreenAd& ad, const AdError* error) {
    auto end = ad.End();
    if (!end) return;  // already ended (a lost ad taken as closed, then its late event)
    const bool inter = ad.kind() == AdKind::Interstitial;
    // The caller is waiting for its action: go on, once, and never stay frozen.
    if (error)
        Log::Warn(kTag, "[Ads] {} failed to display ({} {}); {}",
                  inter ? "interstitial" : "rewarded ad", error->code, error->message,
                  inter ? "going on" : "no reward");
    TimeScaleOn();
    if (!error) _Load(ad);  // a failed display has already asked for the next one
    _ResumeMusic();
    if (inter) {
        _ShowOverlay(false);
        // The interval starts again at the close, before the caller goes on; an ad the
        // player saw before an error counts like a closed one.
        if (!error || end->wasVisible) _delayInterstitial = GetInterstitialDelay();
    }
    // The SDK reports the reward before the hidden event when the ad was watched; a
    // reward granted before an error stays granted.
    if (end->action) end->action(end->rewarded);
    if (end->wasVisible) onFullscreenVisibility(ad.kind(), false);
}

// ---- each frame ----

void AdsManager::Update() {
    if (iLoader && iLoader->node().activeInHierarchy())
        iLoader->node().Rotate(vec3(0.f, 0.f, kLoaderSpeed * Time::deltaTime()));
    if (_delayInterstitial > 0.f) _delayInterstitial -= Time::unscaledDeltaTime();

    // A full-screen ad the SDK no longer shows, whose hidden event has not come: after
    // a short grace it is taken as closed, so the game is never left frozen.
    static_assert(kLostAdGrace > 0.f);
    if (IsInterstitialOrRewardedVisible() && !Sdk().IsShowingFullscreenAd()) {
        _lostFor += Time::unscaledDeltaTime();
        if (_lostFor >= kLostAdGrace) {
            _lostFor = 0.f;
            Log::Warn(kTag, "[Ads] the ad went away without closing; going on");
            if (_interstitial.visible()) _OnEnded(_interstitial, nullptr);
            if (_rewarded.visible()) _OnEnded(_rewarded, nullptr);
        }
    } else {
        _lostFor = 0.f;
    }
}

// ---- time scale, music, overlay ----

void AdsManager::TimeScaleOff() {
    // A second save would store the frozen 0 as the scale to return to, and TimeScaleOn would then
    // leave the game standing still.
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
    // Listeners get single precision; _ReportImpression sums the original double, so small amounts
    // do not lose digits there.
    d.revenue = float(i.revenue);
    // The country stays empty until the SDK has delivered its configuration.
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
    if (std::optional<double> revenue = _revenue.Add(key, i.revenue)) {
        OrderedJson p = OrderedJson::object();
        p["ad_platform"] = Sdk().PlatformName();
        p["ad_source"] = i.networkName;
        p["ad_unit_name"] = i.adUnitIdentifier;
        p["ad_format"] = i.adFormat;
        p["value"] = *revenue;
        p["currency"] = "USD";
        sdk::Analytics::LogEvent("ad_impression", std::move(p));
    }
    if (auto* hub = qvManager(); hub && hub->dataManager)
        hub->dataManager->SetZivUvarRevenue(_revenue.held());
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
