/*
 * Simulates an ad SDK inside the game as a set of slots, one per format and ad unit, which move
 * from Idle through Loading and Ready to Showing and back to Idle. Public calls change that state
 * at once but put their events into later_, and Tick raises them on its next step. Tick also
 * counts down start-up, loads, banner refreshes and the full-screen ad. The presenter both draws
 * the ads and drives Tick, so entry points such as Initialize and Load make sure it exists first.
 * At most one full-screen ad is held at a time, in appearing_ while delayed and then in showing_.
 */
#include "platform/sdk/LocalAdNetwork.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/LocalAdPresenter.h"
#include "platform/sdk/ServiceSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace platform::sdk {

namespace {

constexpr const char* kTag = "LocalAds";

// Revenue per thousand impressions, US dollars, by format: a banner pays a few
// hundredths of a cent, so its impressions mostly fall below the reporting threshold.
struct Ecpm {
    double min, max;
};
// The range DrawRevenue draws from. An interstitial at 1.5 to 6.0 per thousand pays 0.0015 to
// 0.006 dollars per impression.
Ecpm EcpmOf(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return {0.04, 0.30};
        case AdFormat::Interstitial:
            return {1.5, 6.0};
        case AdFormat::Rewarded:
            return {4.0, 12.0};
    }
    // Reached only by a value outside the three formats; the zero range then makes the impression
    // pay nothing.
    return {0.0, 0.0};
}

// The match is exact and case-sensitive, so "True" or "1 " counts as off, just like a missing
// setting.
bool SwitchOn(const std::string& name) {
    const std::string v = ServiceSettings::Get(name);
    return v == "1" || v == "true" || v == "on" || v == "yes";
}

// The whole text must be a number: "0.5" gives 0.5, while "0.5s" is logged and ignored. An empty
// setting is ignored without a log line, so the option keeps its value.
std::optional<float> NumberSetting(const std::string& name) {
    const std::string v = ServiceSettings::Get(name);
    if (v.empty()) return std::nullopt;
    char* end = nullptr;
    const float f = std::strtof(v.c_str(), &end);
    // end still at the start means no digits were read. strtof also accepts "inf" and "nan", which
    // the finite check refuses before they can reach a timer or the fill rate.
    if (end == v.c_str() || *end != '\0' || !std::isfinite(f)) {
        Log::Warn(kTag, "setting {} is not a number; ignored", name);
        return std::nullopt;
    }
    return f;
}

}  // namespace

LocalAdNetwork* LocalAdNetwork::Current() {
    // The pointer form of dynamic_cast gives null when another backend is installed, so callers
    // must test the result.
    return dynamic_cast<LocalAdNetwork*>(&AdMediation::Get());
}

LocalAdNetwork& LocalAdNetwork::Reset() {
    auto n = std::make_unique<LocalAdNetwork>();
    // Taken before the move, because ownership passes to AdMediation and n can't be used
    // afterwards.
    LocalAdNetwork& ref = *n;
    AdMediation::Install(std::move(n));
    return ref;
}

bool LocalAdNetwork::InstallShippedDefaults() {
    const std::string mode = ServiceSettings::Get("AdNetwork");
    // Only these three exact spellings switch ads off; any other value leaves the network on. Both
    // mobile platforms get the same unit ids.
    const bool on = mode != "off" && mode != "none" && mode != "0";
    ServiceSettings::SetDefault("AndroidInterstitial", on ? kInterstitialUnit : "");
    ServiceSettings::SetDefault("AndroidRewarded", on ? kRewardedUnit : "");
    ServiceSettings::SetDefault("AndroidBanner", on ? kBannerUnit : "");
    ServiceSettings::SetDefault("IosInterstitial", on ? kInterstitialUnit : "");
    ServiceSettings::SetDefault("IosRewarded", on ? kRewardedUnit : "");
    ServiceSettings::SetDefault("IosBanner", on ? kBannerUnit : "");
    Log::Info(kTag, "{}", on ? "the local ad network is on" : "ads are off (AdNetwork = off)");
    return on;
}

LocalAdNetwork::LocalAdNetwork() = default;

LocalAdNetwork::~LocalAdNetwork() {
    // The presenter was created with this network and steps it every frame, so its node must not
    // outlive the network.
    if (Scene* scene = Scene::Current(); scene && presenter_) scene->Destroy(&presenter_->node());
}

// ---- helpers ----

std::string LocalAdNetwork::Country() const {
    return options.countryCode.empty() ? DeviceCountry() : options.countryCode;
}

bool LocalAdNetwork::ConsentRulesMayApply() const {
    // Any non-zero option overrides the country: 1 means the rules apply, other values mean they
    // don't. The option is read on each call, unlike configuration_, which is filled once in
    // Initialize.
    if (options.consentDialogState != 0) return options.consentDialogState == 1;
    return sdk::ConsentRulesApply(Country());
}

void LocalAdNetwork::LoadCreatives() {
    // The list is loaded once and then stays fixed, which keeps the creative index stored in each
    // slot valid.
    if (creativesLoaded_) return;
    creativesLoaded_ = true;
    creatives_ = LoadLocalAdCreatives();
}

// Switches can only turn a failure option on: a setting of "0" doesn't clear one already set in
// code. Numeric settings do replace the option.
void LocalAdNetwork::ReadSwitches() {
    if (SwitchOn("LocalAdsFailLoads")) options.failLoads = true;
    if (SwitchOn("LocalAdsFailDisplays")) options.failDisplays = true;
    if (SwitchOn("LocalAdsErrorWhileShowing")) options.errorWhileShowing = true;
    if (SwitchOn("LocalAdsDropHidden")) options.dropHidden = true;
    // Out-of-range numbers are pulled in: a fill rate of 1.7 becomes 1, and a latency of -2
    // becomes 0.
    if (auto f = NumberSetting("LocalAdsFillRate")) options.fillRate = std::clamp(*f, 0.f, 1.f);
    if (auto f = NumberSetting("LocalAdsLatency")) options.loadLatency = std::max(0.f, *f);
    if (auto f = NumberSetting("LocalAdsDisplayDelay")) options.displayDelay = std::max(0.f, *f);
    // Logged only when something differs from normal behaviour; a changed latency alone doesn't
    // trigger the line.
    if (options.failLoads || options.failDisplays || options.errorWhileShowing ||
        options.dropHidden || options.fillRate != LocalAdOptions{}.fillRate ||
        options.displayDelay > 0.f) {
        Log::Info(kTag,
                  "test switches: fail loads {}, fail displays {}, error while showing {}, drop "
                  "hidden {}, fill rate {:.2f}, display delay {:.1f} s",
                  options.failLoads, options.failDisplays, options.errorWhileShowing,
                  options.dropHidden, options.fillRate, options.displayDelay);
    }
}

LocalAdPresenter* LocalAdNetwork::presenter() const {
    return presenter_.get();
}

// Returns the live presenter or creates one in the current scene. The result is null with no scene
// or while it is quitting, so callers check it before drawing.
LocalAdPresenter* LocalAdNetwork::EnsurePresenter() {
    if (presenter_) return presenter_.get();
    Scene* scene = Scene::Current();
    if (!scene || scene->IsQuitting()) return nullptr;
    // A new scene: nothing of the old one's ad can still be on screen.
    showing_ = Showing{};
    appearing_ = Appearing{};
    // A slot left in Showing could never be loaded again, since Load refuses that state, so it is
    // freed here. Loading and Ready slots keep their state across scenes.
    for (auto& [k, s] : slots_) {
        if (s.state == SlotState::Showing) s.state = SlotState::Idle;
        s.bannerVisible = false;
    }
    presenter_ = LocalAdPresenter::Create(*scene, *this);
    return presenter_.get();
}

void LocalAdNetwork::Verbose(const std::string& what) const {
    if (verbose_) Log::Info(kTag, "{}", what);
}

// Queued closures call this when they run, not when they are queued, so an event reaches the
// handlers set at that later moment.
AdEvents& LocalAdNetwork::EventsOf(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return banner;
        case AdFormat::Interstitial:
            return interstitial;
        case AdFormat::Rewarded:
            return rewarded;
    }
    return interstitial;
}

// Creates the slot on first use. Nothing erases slots and std::map never moves its elements, so
// the reference stays good while other slots are added.
LocalAdNetwork::Slot& LocalAdNetwork::SlotOf(AdFormat f, const std::string& unitId) {
    Slot& s = slots_[std::string(AdFormatName(f)) + "|" + unitId];
    s.format = f;
    s.unitId = unitId;
    return s;
}

// Unlike SlotOf this adds nothing, so asking about an unknown unit just finds no slot.
const LocalAdNetwork::Slot* LocalAdNetwork::FindSlot(AdFormat f, const std::string& unitId) const {
    auto it = slots_.find(std::string(AdFormatName(f)) + "|" + unitId);
    return it == slots_.end() ? nullptr : &it->second;
}

// ---- start-up ----

void LocalAdNetwork::SetSdkKey(const std::string& key) {
    // The local network needs no key; a real backend would refuse to start without one.
    Log::Info(kTag, "SDK key {}", ServiceSettings::Mask(key));
}

void LocalAdNetwork::Initialize() {
    // Done even when already initialised: a new scene needs its own presenter, or nothing would
    // call Tick.
    EnsurePresenter();
    if (initialized_) {
        // Started already (an earlier run of the scene): report again to the new caller.
        Later([this] { onSdkInitialized(configuration_); });
        return;
    }
    // A second call during the countdown is dropped; the one pending event answers both.
    if (initializing_) return;
    // Must come before the timer is set below, because LocalAdsLatency changes loadLatency.
    ReadSwitches();
    LoadCreatives();
    EnsurePresenter();
    const std::string cc = Country();
    configuration_.countryCode = cc;
    configuration_.consentDialogState = options.consentDialogState != 0
                                            ? options.consentDialogState
                                            : (ConsentRulesApply(cc) ? 1 : 2);
    initializing_ = true;
    // Start-up takes at most 0.3 s: the default latency of 0.8 gives 0.3, and a latency of 0
    // finishes on the next step.
    initTimer_ = std::min(options.loadLatency, 0.3f);
    Verbose("initialising (country " + cc + ")");
}

// ---- banner ----

void LocalAdNetwork::CreateBanner(const std::string& unitId, BannerPosition,
                                  const std::string& placement) {
    Slot& s = SlotOf(AdFormat::Banner, unitId);
    // Stored before the load, because Resolve copies the placement into the ad's info.
    s.placement = placement;
    Load(AdFormat::Banner, unitId);
}

void LocalAdNetwork::ShowBanner(const std::string& unitId) {
    Slot& s = SlotOf(AdFormat::Banner, unitId);
    if (s.bannerVisible) return;
    // Remembered even when no ad is ready yet; Resolve then puts the banner up as soon as the load
    // succeeds.
    s.bannerVisible = true;
    if (s.state == SlotState::Ready) {
        if (auto* p = EnsurePresenter()) p->ShowBanner(creatives_[size_t(s.creative)]);
        s.refreshLeft = 0.f;  // an impression at once
    }
}

void LocalAdNetwork::HideBanner(const std::string& unitId) {
    Slot& s = SlotOf(AdFormat::Banner, unitId);
    // The slot stays Ready, so showing the banner again reuses the same ad without a load.
    s.bannerVisible = false;
    if (auto* p = presenter()) p->HideBanner();
}

bool LocalAdNetwork::bannerShown() const {
    for (const auto& [k, s] : slots_)
        if (s.format == AdFormat::Banner && s.bannerVisible && s.state == SlotState::Ready)
            return true;
    return false;
}

// Reports a click on the first visible, ready banner in key order, and nothing if there is none.
// Unit and info are copied because the slot may change before the event runs.
void LocalAdNetwork::ClickBanner() {
    for (auto& [k, s] : slots_) {
        if (s.format == AdFormat::Banner && s.bannerVisible && s.state == SlotState::Ready) {
            const std::string unit = s.unitId;
            const AdInfo info = s.info;
            Later([this, unit, info] { banner.onClicked(unit, info); });
            return;
        }
    }
}

// ---- loading ----

void LocalAdNetwork::LoadInterstitial(const std::string& unitId) {
    Load(AdFormat::Interstitial, unitId);
}
void LocalAdNetwork::LoadRewardedAd(const std::string& unitId) {
    Load(AdFormat::Rewarded, unitId);
}

void LocalAdNetwork::Load(AdFormat f, const std::string& unitId) {
    EnsurePresenter();
    LoadCreatives();
    Slot& s = SlotOf(f, unitId);
    // Only an Idle slot starts a load. A repeated call is ignored and gets no event of its own;
    // the load already running answers once.
    if (s.state == SlotState::Loading || s.state == SlotState::Ready ||
        s.state == SlotState::Showing)
        return;  // one ad per unit at a time, as the real SDKs keep it
    s.state = SlotState::Loading;
    s.timer = options.loadLatency;
}

int LocalAdNetwork::PickCreative(AdFormat f) {
    std::vector<int> fit;
    for (size_t i = 0; i < creatives_.size(); ++i) {
        const auto& fs = creatives_[i].formats;
        if (std::find(fs.begin(), fs.end(), AdFormatName(f)) != fs.end()) fit.push_back(int(i));
    }
    // Falls back to the first creative when none lists the format. The index is valid because
    // LoadLocalAdCreatives never returns an empty list.
    if (fit.empty()) return 0;
    return fit[std::uniform_int_distribution<size_t>(0, fit.size() - 1)(rng_)];
}

// Ends a load whose timer ran out. The failure switch is tested before the fill draw, and both
// failures return the slot to Idle so that the caller can load again; nothing retries here.
void LocalAdNetwork::Resolve(Slot& s) {
    const AdFormat f = s.format;
    const std::string unit = s.unitId;
    if (options.failLoads) {
        s.state = SlotState::Idle;
        Verbose(std::string(AdFormatName(f)) + " load failed (test switch)");
        Later([this, f, unit] { EventsOf(f).onLoadFailed(unit, AdError{-1009, "network error"}); });
        return;
    }
    // The draw lies in [0, 1), so a rate of 1 fills every load and 0 fills none. At 0.95, a draw
    // of 0.97 is a no fill.
    if (std::uniform_real_distribution<float>(0.f, 1.f)(rng_) >= options.fillRate) {
        s.state = SlotState::Idle;
        Verbose(std::string(AdFormatName(f)) + " no fill");
        Later([this, f, unit] { EventsOf(f).onLoadFailed(unit, AdError{204, "no fill"}); });
        return;
    }
    // Set before onLoaded is queued, so a handler that asks whether the ad is ready gets yes.
    s.state = SlotState::Ready;
    s.creative = PickCreative(f);
    const LocalAdCreative& c = creatives_[size_t(s.creative)];
    s.info = AdInfo{
        unit, AdFormatName(f), c.network, c.network + "-" + AdFormatName(f), s.placement, c.id,
        0.0};
    const AdInfo info = s.info;
    Verbose(std::string(AdFormatName(f)) + " loaded " + c.id);
    Later([this, f, unit, info] { EventsOf(f).onLoaded(unit, info); });
    // The banner was asked for while loading, so it goes up now; zero refresh time makes the next
    // step count an impression.
    if (f == AdFormat::Banner && s.bannerVisible) {
        if (auto* p = EnsurePresenter()) p->ShowBanner(c);
        s.refreshLeft = 0.f;
    }
}

bool LocalAdNetwork::IsInterstitialReady(const std::string& unitId) const {
    const Slot* s = FindSlot(AdFormat::Interstitial, unitId);
    return s && s->state == SlotState::Ready;
}
bool LocalAdNetwork::IsRewardedAdReady(const std::string& unitId) const {
    const Slot* s = FindSlot(AdFormat::Rewarded, unitId);
    return s && s->state == SlotState::Ready;
}

// ---- full-screen ads ----

void LocalAdNetwork::ShowInterstitial(const std::string& unitId) {
    Show(AdFormat::Interstitial, unitId);
}
void LocalAdNetwork::ShowRewardedAd(const std::string& unitId) {
    Show(AdFormat::Rewarded, unitId);
}

void LocalAdNetwork::Show(AdFormat f, const std::string& unitId) {
    Slot& s = SlotOf(f, unitId);
    AdInfo info = s.info;
    // A slot that never loaded has blank info, so unit and format are filled in for the failure
    // events.
    info.adUnitIdentifier = unitId;
    info.adFormat = AdFormatName(f);
    const bool busy = showing_.active || appearing_.active;
    // A busy screen is reported ahead of a missing ad, and either refusal leaves the slot as it
    // was: a Ready ad can still be shown later.
    if (s.state != SlotState::Ready || busy) {
        const AdError e =
            busy ? AdError{-23, "another ad is on screen"} : AdError{-24, "ad not ready"};
        Later([this, f, unitId, e, info] { EventsOf(f).onDisplayFailed(unitId, e, info); });
        return;
    }
    if (options.failDisplays) {
        s.state = SlotState::Idle;  // the failed ad is spent: the caller loads another
        Verbose(std::string(AdFormatName(f)) + " display failed (test switch)");
        Later([this, f, unitId, info] {
            EventsOf(f).onDisplayFailed(unitId, AdError{-5201, "display failed"}, info);
        });
        return;
    }
    EnsurePresenter();  // before the slot is taken: a new presenter frees stale slots
    s.state = SlotState::Showing;
    if (options.displayDelay > 0.f) {
        // Tick counts this down and then calls Present. Until then IsShowingFullscreenAd answers
        // false, though another show is already refused as busy.
        appearing_ = Appearing{true, f, unitId, info, options.displayDelay};
        return;
    }
    Present(f, unitId, info);
}

// Without a presenter no card is drawn, but the state and events proceed the same way. One closure
// raises both events, so Displayed always comes before the revenue.
void LocalAdNetwork::Present(AdFormat f, const std::string& unitId, const AdInfo& info) {
    LocalAdPresenter* p = presenter();
    const Slot& s = SlotOf(f, unitId);
    showing_ = Showing{true, f, unitId, info, 0.f, false, false};
    if (p) p->ShowCard(creatives_[size_t(s.creative)], f == AdFormat::Rewarded);
    Later([this, f, unitId, info] {
        EventsOf(f).onDisplayed(unitId, info);
        PayImpression(f, unitId, info);
    });
}

// Raises its event immediately, so it must be called from Tick or a queued closure, never straight
// from a public call.
void LocalAdNetwork::PayImpression(AdFormat f, const std::string& unitId, const AdInfo& base) {
    AdInfo paid = base;
    paid.revenue = DrawRevenue(f);
    EventsOf(f).onRevenuePaid(unitId, paid);
}

// For example, an interstitial draw of 3.0 pays 0.003 dollars, or 0.0018 after the cut. The cut
// applies once, even when consent is missing and the user is age restricted.
double LocalAdNetwork::DrawRevenue(AdFormat f) {
    const Ecpm e = EcpmOf(f);
    double ecpm = std::uniform_real_distribution<double>(e.min, e.max)(rng_);
    // Without consent the ads are not personalised and pay less.
    if (!consent_ || ageRestricted_) ecpm *= 0.6;
    return ecpm / 1000.0;
}

bool LocalAdNetwork::closeOffered() const {
    if (!showing_.active) return false;
    const float delay = showing_.format == AdFormat::Rewarded ? options.rewardedCloseDelay
                                                              : options.interstitialCloseDelay;
    // An option of 8 still offers the button at 5 s, and a negative one offers it at once.
    return showing_.elapsed >= std::clamp(delay, 0.f, kMaxCloseDelay);
}

std::string LocalAdNetwork::Localised(const std::string& key, const std::string& fallback) const {
    // Calling an empty std::function throws, so an unset lookup is handled first.
    if (!localise) return fallback;
    std::string text = localise(key);
    return text.empty() || text == key ? fallback : text;
}

void LocalAdNetwork::CloseFullscreen() {
    // The delay is enforced here too, so a call made before the button is offered does nothing.
    if (!showing_.active || !closeOffered()) return;
    // Copied because showing_ is cleared before the event runs. By then the slot is Idle, so a
    // Hidden handler can load or show the next ad.
    const Showing was = showing_;
    showing_ = Showing{};
    SlotOf(was.format, was.unitId).state = SlotState::Idle;
    if (auto* p = presenter()) p->HideCard();
    if (options.dropHidden) {
        Verbose("ad closed; hidden event dropped (test switch)");
        return;
    }
    Later([this, was] { EventsOf(was.format).onHidden(was.unitId, was.info); });
}

void LocalAdNetwork::ClickFullscreen() {
    // A click leaves the ad up and its clock running; only the event is queued.
    if (!showing_.active) return;
    const Showing s = showing_;
    Later([this, s] { EventsOf(s.format).onClicked(s.unitId, s.info); });
}

void LocalAdNetwork::ShowMediationDebugger() {
    Log::Info(kTag, "test tool: {} creatives, fill rate {:.2f}, latency {:.1f} s, consent {}",
              creatives_.size(), options.fillRate, options.loadLatency, consent_);
    // States print as numbers: 0 Idle, 1 Loading, 2 Ready, 3 Showing.
    for (const auto& [k, s] : slots_) Log::Info(kTag, "  {} state {}", k, int(s.state));
}

// ---- the per-frame step ----

void LocalAdNetwork::Tick(float dt) {
    // Answers queued by calls since the last step; answers raise events that may
    // queue more, which wait for the next step.
    auto due = std::move(later_);
    later_.clear();
    // Runs over the local list, so a handler that queues more can't disturb the loop.
    for (auto& fn : due) fn();

    if (initializing_ && !initialized_) {
        initTimer_ -= dt;
        if (initTimer_ <= 0.f) {
            initialized_ = true;
            Verbose("initialised");
            onSdkInitialized(configuration_);
        }
    }

    // Revenue handlers may add slots while the loop runs; working from a copy of the keys leaves
    // new slots for the next step.
    std::vector<std::string> keys;
    for (auto& [k, s] : slots_) keys.push_back(k);
    for (const std::string& k : keys) {
        auto it = slots_.find(k);
        if (it == slots_.end()) continue;
        Slot& s = it->second;
        if (s.state == SlotState::Loading) {
            s.timer -= dt;
            if (s.timer <= 0.f) Resolve(s);
        } else if (s.format == AdFormat::Banner && s.state == SlotState::Ready && s.bannerVisible) {
            s.refreshLeft -= dt;
            if (s.refreshLeft <= 0.f) {
                // Reset to the full interval rather than added to, so one long frame pays a single
                // impression and the overshoot is dropped.
                s.refreshLeft = options.bannerRefresh;
                PayImpression(AdFormat::Banner, s.unitId, s.info);
            }
        }
    }

    if (appearing_.active) {
        appearing_.left -= dt;
        if (appearing_.left <= 0.f) {
            const Appearing a = appearing_;
            // Cleared before Present, so the ad is never both appearing and showing. Its elapsed
            // time starts to grow on the next step.
            appearing_ = Appearing{};
            Present(a.format, a.unitId, a.info);
        }
    } else if (showing_.active) {
        showing_.elapsed += dt;
        if (showing_.format == AdFormat::Rewarded && !showing_.rewarded &&
            showing_.elapsed >= options.rewardedLength) {
            // Marked before the event so the reward is granted once. The copy protects the
            // handler's arguments if it closes the ad, which resets showing_.
            showing_.rewarded = true;
            const Showing s = showing_;
            rewarded.onRewardReceived(s.unitId, s.info);
        }
        if (options.errorWhileShowing && !showing_.errored && showing_.elapsed >= 1.f) {
            // The SDK fails with the ad up: the card goes and no hidden event follows.
            const Showing s = showing_;
            // Cleared before the failure event, so a handler that shows another ad isn't refused
            // as busy.
            showing_ = Showing{};
            SlotOf(s.format, s.unitId).state = SlotState::Idle;
            if (auto* p = presenter()) p->HideCard();
            Log::Warn(kTag, "{} failed while on screen (test switch)", AdFormatName(s.format));
            EventsOf(s.format).onDisplayFailed(s.unitId, AdError{-5602, "ad error while showing"},
                                               s.info);
        }
    }
    // Checked afresh, because the steps and handlers above may have started or ended an ad.
    if (auto* p = presenter(); p && showing_.active) {
        const bool rewardedAd = showing_.format == AdFormat::Rewarded;
        // Uses the same limits as closeOffered, so the card's countdown and the accepted close
        // agree.
        const float closeDelay =
            std::clamp(rewardedAd ? options.rewardedCloseDelay : options.interstitialCloseDelay,
                       0.f, kMaxCloseDelay);
        p->UpdateCard(showing_.elapsed, closeDelay, rewardedAd ? options.rewardedLength : 0.f,
                      showing_.rewarded);
    }
}

}  // namespace platform::sdk
