// LocalAdNetwork: an ad network that runs inside the game, so the whole ad path works
// with no network at all. It is the default AdMediation backend.
//
// - Its ads are house ads for the game's own features, described as data in
//   assets/LocalAds/HouseAds.json (headline, text, call to action, colours and an icon
//   made of shapes) and drawn full screen with our own widgets by LocalAdPresenter.
// - Loads answer after `loadLatency` seconds of real time; a share `fillRate` of them
//   finds an ad, the others answer "no fill" (code 204).
// - A full-screen ad shows a countdown; its close button `bCloseAd` appears after
//   `interstitialCloseDelay` / `rewardedCloseDelay` seconds (never later than 5 s). A
//   rewarded ad grants its reward (RewardReceived) only once it has run for
//   `rewardedLength` seconds; closing it before that forfeits the reward.
// - A bottom banner shows one house ad and counts an impression every
//   `bannerRefresh` seconds while it is shown.
// - Every impression pays a small revenue (eCPM / 1000, dollars) with the network's
//   name, the placement and the country, which comes from the device locale.
// - All timing is real time: ads run while the game's time scale is 0.
// - Events are raised from the network's own per-frame step, never inside the call
//   that caused them, the way a real SDK answers asynchronously.
//
// Test switches (LocalAdOptions, or the settings read at Initialize):
//   LocalAdsFailLoads=1        every load fails (network error)
//   LocalAdsFailDisplays=1     a loaded ad fails when shown (DisplayFailed)
//   LocalAdsErrorWhileShowing=1  an SDK error 1 s into a full-screen ad (DisplayFailed
//                              while it is up; the card goes, no Hidden event)
//   LocalAdsDropHidden=1       closing a full-screen ad raises no Hidden event
//   LocalAdsFillRate=0.5       share of loads that find an ad (0..1, default 0.95)
//   LocalAdsLatency=2          seconds from a load to its answer (default 0.8)
//   LocalAdsDisplayDelay=3     seconds from a show to the ad on screen and its Displayed
//                              event (default 0: the next step), like a slow phone SDK
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/ConsentRegions.h"
#include "platform/sdk/LocalAdCreatives.h"

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace platform::sdk {

class LocalAdPresenter;

struct LocalAdOptions {
    float loadLatency = 0.8f;  // seconds of real time
    float fillRate = 0.95f;    // 0..1
    bool failLoads = false;
    bool failDisplays = false;
    bool errorWhileShowing = false;
    bool dropHidden = false;
    // Seconds of real time from a show call to the ad on screen (a slow SDK); the ad is
    // spent meanwhile: not ready, and a second show fails as another ad on screen.
    float displayDelay = 0.f;
    float interstitialCloseDelay = 3.f;  // seconds; at most 5
    float rewardedCloseDelay = 5.f;      // seconds; at most 5
    float rewardedLength = 10.f;         // seconds a rewarded ad must run
    float bannerRefresh = 30.f;          // seconds between banner impressions
    // Consent rules: 0 = decided by the country (EEA, UK, Switzerland), 1 = apply, 2 = not.
    int consentDialogState = 0;
    std::string countryCode;  // "" = from the device locale
};

class LocalAdNetwork : public AdMediation {
public:
    static constexpr const char* kPlatformName = "LocalAdNetwork";
    static constexpr float kMaxCloseDelay = 5.f;

    LocalAdNetwork();
    ~LocalAdNetwork() override;

    // The installed backend when it is the local network, else none.
    static LocalAdNetwork* Current();
    // Installs a fresh local network (tests) and returns it.
    static LocalAdNetwork& Reset();
    // The shipped configuration: the local network's ad unit ids become the settings'
    // defaults, unless the setting AdNetwork is "off" (then no ad unit id is set and
    // the game runs with no ads). Returns whether the local network is on.
    static bool InstallShippedDefaults();
    static constexpr const char* kInterstitialUnit = "local-interstitial";
    static constexpr const char* kRewardedUnit = "local-rewarded";
    static constexpr const char* kBannerUnit = "local-banner";

    LocalAdOptions options;
    // The game's texts by key (its language tables): the house ads are the game's own,
    // so they speak the player's language. A creative's texts are looked up as
    // "ad_" + its id (dashes as underscores) + "_headline" / "_body" / "_cta", the card's
    // own words as "ad_badge", "ad_reward_in", "ad_reward_in_close", "ad_reward_granted".
    // Unset, or a key it does not know (it answers the key itself or nothing), the
    // creative's own English text is shown.
    std::function<std::string(const std::string& key)> localise;
    // The text of `key`, or `fallback` when there is none (see localise).
    std::string Localised(const std::string& key, const std::string& fallback) const;
    // Seeds the network's own random source (fill and revenue draws); it does not
    // touch the game's random source, so a seeded game replays the same with ads.
    void Seed(uint32_t seed) { rng_.seed(seed); }

    std::string PlatformName() const override { return kPlatformName; }
    void SetSdkKey(const std::string& key) override;
    void SetUserId(const std::string& userId) override { userId_ = userId; }
    void SetVerboseLogging(bool verbose) override { verbose_ = verbose; }
    void Initialize() override;
    bool IsInitialized() const override { return initialized_; }
    bool ConsentRulesMayApply() const override;
    void SetHasUserConsent(bool consent) override { consent_ = consent; }
    void SetIsAgeRestrictedUser(bool restricted) override { ageRestricted_ = restricted; }

    void CreateBanner(const std::string& unitId, BannerPosition position,
                      const std::string& placement) override;
    void ShowBanner(const std::string& unitId) override;
    void HideBanner(const std::string& unitId) override;
    void LoadInterstitial(const std::string& unitId) override;
    bool IsInterstitialReady(const std::string& unitId) const override;
    void ShowInterstitial(const std::string& unitId) override;
    void LoadRewardedAd(const std::string& unitId) override;
    bool IsRewardedAdReady(const std::string& unitId) const override;
    void ShowRewardedAd(const std::string& unitId) override;
    bool IsShowingFullscreenAd() const override { return showing_.active; }
    void ShowMediationDebugger() override;

    // One step of the network: answers due loads, runs the ad on screen. Called by
    // the presenter every frame with the frame's real time.
    void Tick(float realDt);
    // The close button of the full-screen ad (the presenter's bCloseAd).
    void CloseFullscreen();
    // The call to action of the ad on screen.
    void ClickFullscreen();
    void ClickBanner();

    // For tests and the debugger.
    bool hasUserConsent() const { return consent_; }
    bool ageRestricted() const { return ageRestricted_; }
    const std::string& userId() const { return userId_; }
    bool bannerShown() const;
    // Seconds the full-screen ad has been up (0 when none).
    float fullscreenElapsed() const { return showing_.active ? showing_.elapsed : 0.f; }
    // Whether the close button is offered now.
    bool closeOffered() const;
    const std::vector<LocalAdCreative>& creatives() const { return creatives_; }
    LocalAdPresenter* presenter() const;

    // The country the network reports: options.countryCode, else the device's
    // (DeviceCountry).
    std::string Country() const;

private:
    enum class SlotState { Idle, Loading, Ready, Showing };
    struct Slot {
        AdFormat format = AdFormat::Interstitial;
        std::string unitId, placement;
        SlotState state = SlotState::Idle;
        float timer = 0.f;  // loading: seconds left
        AdInfo info;
        int creative = -1;
        bool bannerVisible = false;
        float refreshLeft = 0.f;
    };
    struct Showing {
        bool active = false;
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        AdInfo info;
        float elapsed = 0.f;
        bool rewarded = false;  // reward granted
        bool errored = false;
    };
    // A shown ad still on its way to the screen (displayDelay).
    struct Appearing {
        bool active = false;
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        AdInfo info;
        float left = 0.f;  // seconds of real time
    };

    AdEvents& EventsOf(AdFormat f);
    Slot& SlotOf(AdFormat f, const std::string& unitId);
    const Slot* FindSlot(AdFormat f, const std::string& unitId) const;
    void Load(AdFormat f, const std::string& unitId);
    void Resolve(Slot& s);
    void Show(AdFormat f, const std::string& unitId);
    // Puts the slot's ad on screen and queues its Displayed event and impression.
    void Present(AdFormat f, const std::string& unitId, const AdInfo& info);
    void PayImpression(AdFormat f, const std::string& unitId, const AdInfo& info);
    double DrawRevenue(AdFormat f);
    int PickCreative(AdFormat f);
    void LoadCreatives();
    void ReadSwitches();
    LocalAdPresenter* EnsurePresenter();
    void Later(std::function<void()> fn) { later_.push_back(std::move(fn)); }
    void Verbose(const std::string& what) const;

    std::map<std::string, Slot> slots_;  // format name + unit id
    Showing showing_;
    Appearing appearing_;
    std::vector<std::function<void()>> later_;
    std::vector<LocalAdCreative> creatives_;
    bool creativesLoaded_ = false;
    bool initialized_ = false, initializing_ = false;
    float initTimer_ = 0.f;
    bool consent_ = true, ageRestricted_ = false, verbose_ = false;
    std::string userId_;
    SdkConfiguration configuration_;
    std::mt19937 rng_{20240310u};
    Ref<LocalAdPresenter> presenter_;
};

}  // namespace platform::sdk
