#include "platform/sdk/LocalAdNetwork.h"

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/LocalAdPresenter.h"
#include "platform/sdk/ServiceSettings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

namespace platform::sdk {

namespace {

constexpr const char* kTag = "LocalAds";

// Revenue per thousand impressions, US dollars, by format: a banner pays a few
// hundredths of a cent, so its impressions mostly fall below the reporting threshold.
struct Ecpm {
    double min, max;
};
Ecpm EcpmOf(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return {0.04, 0.30};
        case AdFormat::Interstitial:
            return {1.5, 6.0};
        case AdFormat::Rewarded:
            return {4.0, 12.0};
    }
    return {0.0, 0.0};
}

bool SwitchOn(const std::string& name) {
    const std::string v = ServiceSettings::Get(name);
    return v == "1" || v == "true" || v == "on" || v == "yes";
}

std::optional<float> NumberSetting(const std::string& name) {
    const std::string v = ServiceSettings::Get(name);
    if (v.empty()) return std::nullopt;
    char* end = nullptr;
    const float f = std::strtof(v.c_str(), &end);
    if (end == v.c_str() || *end != '\0' || !std::isfinite(f)) {
        Log::Warn(kTag, "setting {} is not a number; ignored", name);
        return std::nullopt;
    }
    return f;
}

vec4 ColorOf(const Json& j, vec4 fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    vec4 c{1.f};
    for (size_t i = 0; i < 4 && i < j.size(); ++i) {
        if (!j[i].is_number()) return fallback;
        c[int(i)] = std::clamp(j[i].get<float>(), 0.f, 1.f);
    }
    return c;
}

// The network's own fallback when the creatives file is missing or empty.
LocalAdCreative FallbackCreative() {
    LocalAdCreative c;
    c.id = "house-default";
    c.network = "LocalHouse";
    c.formats = {"BANNER", "INTER", "REWARDED"};
    c.headline = "Build the strongest tank";
    c.body = "Merge parts, forge your tank and win the arena.";
    c.cta = "PLAY";
    LocalAdCreative::Shape disc;
    disc.size = 300.f;
    disc.extent = {300.f, 300.f};
    disc.color = {1.f, 0.62f, 0.16f, 1.f};
    c.icon = {disc};
    return c;
}

}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "BANNER";
        case AdFormat::Interstitial:
            return "INTER";
        case AdFormat::Rewarded:
            return "REWARDED";
    }
    return "";
}

// ---- the installed backend ----

namespace {
std::unique_ptr<AdMediation>& Backend() {
    static std::unique_ptr<AdMediation> b;
    return b;
}
}  // namespace

AdMediation& AdMediation::Get() {
    auto& b = Backend();
    if (!b) b = std::make_unique<LocalAdNetwork>();
    return *b;
}

void AdMediation::Install(std::unique_ptr<AdMediation> backend) {
    Backend() = std::move(backend);
}

LocalAdNetwork* LocalAdNetwork::Current() {
    return dynamic_cast<LocalAdNetwork*>(&AdMediation::Get());
}

LocalAdNetwork& LocalAdNetwork::Reset() {
    auto n = std::make_unique<LocalAdNetwork>();
    LocalAdNetwork& ref = *n;
    AdMediation::Install(std::move(n));
    return ref;
}

bool LocalAdNetwork::InstallShippedDefaults() {
    const std::string mode = ServiceSettings::Get("AdNetwork");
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
    if (Scene* scene = Scene::Current(); scene && presenter_) scene->Destroy(&presenter_->node());
}

// ---- helpers ----

std::string LocalAdNetwork::CountryFromLocale(const std::string& locale) {
    // "ll[_CC][.charset][@modifier]"
    size_t i = 0;
    while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i]))) ++i;
    if (i == 0 || i >= locale.size() || (locale[i] != '_' && locale[i] != '-')) return "";
    ++i;
    std::string cc;
    while (i < locale.size() && std::isalpha(static_cast<unsigned char>(locale[i])))
        cc += char(std::toupper(static_cast<unsigned char>(locale[i++])));
    return cc.size() == 2 ? cc : "";
}

std::string LocalAdNetwork::Country() const {
    std::string cc = options.countryCode;
    if (cc.empty()) {
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(var);
            if (v && *v) {
                cc = CountryFromLocale(v);
                break;
            }
        }
    }
    // A locale that names no country ("C", "POSIX") reads as the United States, the
    // country a store build without a region reports.
    if (cc.empty()) cc = "US";
    return cc;
}

bool LocalAdNetwork::ConsentRulesMayApply() const {
    if (options.consentDialogState != 0) return options.consentDialogState == 1;
    return ConsentRulesApply(Country());
}

bool LocalAdNetwork::ConsentRulesApply(const std::string& cc) {
    // The European Economic Area, the United Kingdom and Switzerland.
    static const std::set<std::string> kRegion = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE",
                                                  "FI", "FR", "DE", "GR", "HU", "IE", "IT", "LV",
                                                  "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK",
                                                  "SI", "ES", "SE", "IS", "LI", "NO", "GB", "CH"};
    return kRegion.count(cc) > 0;
}

std::vector<LocalAdCreative> LocalAdNetwork::ParseCreatives(const std::string& text,
                                                            const std::string& source) {
    std::vector<LocalAdCreative> out;
    std::string err;
    auto j = ParseJson(text, &err);
    if (!j || !j->is_object() || !(*j)["creatives"].is_array()) {
        Log::Warn(kTag, "{}: no list of creatives ({}); using the network's own ad", source,
                  j ? "wrong shape" : err);
        return out;
    }
    // A creative with a field of the wrong kind or a number past its limit is skipped
    // with one line naming it (a "cta" of 5 used to throw). Positions and sizes are on
    // the ad's 1000-unit square; colours 0 to 1; texts up to 200 bytes.
    constexpr size_t kMaxText = 200;
    JsonReader root(*j, source, "", JsonReader::Report::Quiet);
    JsonReader list = root.Child("creatives");
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonReader r = list.Element(i);
        JsonReader check(r.json(), source, r.FieldPath(""), JsonReader::Report::Quiet);
        LocalAdCreative c;
        float rgba[4];
        bool ok = check.IsObjectHere() && check.Required("id", c.id) &&
                  check.Required("headline", c.headline) && check.IsArray("formats", true) &&
                  check.Optional("network", c.network) && check.Optional("body", c.body) &&
                  check.Optional("cta", c.cta);
        for (const char* key : {"background", "accent"})
            if (ok && check.Has(key)) ok = check.Numbers(key, rgba, 3, 4, 0.f, 1.f, true) > 0;
        if (ok) {
            JsonReader formats = check.Child("formats");
            for (size_t k = 0; ok && k < formats.Size(); ++k) {
                if (!formats.Element(k).json().is_string()) {
                    ok = formats.Element(k).Fail("", "not text");
                    break;
                }
                c.formats.push_back(formats.Element(k).json().get<std::string>());
            }
        }
        for (const std::string* text : {&c.id, &c.headline, &c.body, &c.cta, &c.network})
            if (ok && text->size() > kMaxText) ok = check.Fail("", "a text longer than 200 bytes");
        if (ok && check.Has("icon")) {
            ok = check.IsArray("icon", true);
            JsonReader icon = check.Child("icon");
            for (size_t k = 0; ok && k < icon.Size(); ++k) {
                JsonReader sr = icon.Element(k);
                LocalAdCreative::Shape sh;
                sh.kind = "circle";
                float at[2] = {sh.position.x, sh.position.y};
                float wh[2] = {0, 0};
                ok = sr.IsObjectHere() && sr.Optional("shape", sh.kind) &&
                     sr.Optional("size", sh.size, 0.f, 1000.f) && sr.Optional("text", sh.text) &&
                     (!sr.Has("at") || sr.Numbers("at", at, 2, 2, -1000.f, 1000.f, true)) &&
                     (!sr.Has("wh") || sr.Numbers("wh", wh, 2, 2, 0.f, 1000.f, true)) &&
                     (!sr.Has("color") || sr.Numbers("color", rgba, 3, 4, 0.f, 1.f, true));
                if (!ok) break;
                sh.position = {at[0], at[1]};
                sh.extent = sr.Has("wh") ? vec2(wh[0], wh[1]) : vec2(sh.size, sh.size);
                sh.color = ColorOf(sr.json().value("color", Json()), sh.color);
                if (sh.text.size() > kMaxText) ok = sr.Fail("text", "longer than 200 bytes");
                c.icon.push_back(std::move(sh));
            }
        }
        if (!ok) {
            Log::Warn(kTag, "{}: creative skipped: {}", source, check.fault());
            continue;
        }
        if (!r.Has("network")) c.network = "LocalHouse";
        if (!r.Has("cta")) c.cta = "PLAY";
        c.background = ColorOf(r.json().value("background", Json()), c.background);
        c.accent = ColorOf(r.json().value("accent", Json()), c.accent);
        out.push_back(std::move(c));
    }
    return out;
}

void LocalAdNetwork::LoadCreatives() {
    if (creativesLoaded_) return;
    creativesLoaded_ = true;
    if (auto text = Resources::LoadText(kCreativesPath))
        creatives_ = ParseCreatives(*text, kCreativesPath);
    else
        Log::Warn(kTag, "{} not found; using the network's own ad", kCreativesPath);
    if (creatives_.empty()) creatives_.push_back(FallbackCreative());
}

void LocalAdNetwork::ReadSwitches() {
    if (SwitchOn("LocalAdsFailLoads")) options.failLoads = true;
    if (SwitchOn("LocalAdsFailDisplays")) options.failDisplays = true;
    if (SwitchOn("LocalAdsErrorWhileShowing")) options.errorWhileShowing = true;
    if (SwitchOn("LocalAdsDropHidden")) options.dropHidden = true;
    if (auto f = NumberSetting("LocalAdsFillRate")) options.fillRate = std::clamp(*f, 0.f, 1.f);
    if (auto f = NumberSetting("LocalAdsLatency")) options.loadLatency = std::max(0.f, *f);
    if (options.failLoads || options.failDisplays || options.errorWhileShowing ||
        options.dropHidden || options.fillRate != LocalAdOptions{}.fillRate) {
        Log::Info(kTag,
                  "test switches: fail loads {}, fail displays {}, error while showing {}, drop "
                  "hidden {}, fill rate {:.2f}",
                  options.failLoads, options.failDisplays, options.errorWhileShowing,
                  options.dropHidden, options.fillRate);
    }
}

LocalAdPresenter* LocalAdNetwork::presenter() const {
    return presenter_.get();
}

LocalAdPresenter* LocalAdNetwork::EnsurePresenter() {
    if (presenter_) return presenter_.get();
    Scene* scene = Scene::Current();
    if (!scene || scene->IsQuitting()) return nullptr;
    // A new scene: nothing of the old one's ad can still be on screen.
    showing_ = Showing{};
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

LocalAdNetwork::Slot& LocalAdNetwork::SlotOf(AdFormat f, const std::string& unitId) {
    Slot& s = slots_[std::string(AdFormatName(f)) + "|" + unitId];
    s.format = f;
    s.unitId = unitId;
    return s;
}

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
    EnsurePresenter();
    if (initialized_) {
        // Started already (an earlier run of the scene): report again to the new caller.
        Later([this] { onSdkInitialized(configuration_); });
        return;
    }
    if (initializing_) return;
    ReadSwitches();
    LoadCreatives();
    EnsurePresenter();
    const std::string cc = Country();
    configuration_.countryCode = cc;
    configuration_.consentDialogState = options.consentDialogState != 0
                                            ? options.consentDialogState
                                            : (ConsentRulesApply(cc) ? 1 : 2);
    initializing_ = true;
    initTimer_ = std::min(options.loadLatency, 0.3f);
    Verbose("initialising (country " + cc + ")");
}

// ---- banner ----

void LocalAdNetwork::CreateBanner(const std::string& unitId, BannerPosition,
                                  const std::string& placement) {
    Slot& s = SlotOf(AdFormat::Banner, unitId);
    s.placement = placement;
    Load(AdFormat::Banner, unitId);
}

void LocalAdNetwork::ShowBanner(const std::string& unitId) {
    Slot& s = SlotOf(AdFormat::Banner, unitId);
    if (s.bannerVisible) return;
    s.bannerVisible = true;
    if (s.state == SlotState::Ready) {
        if (auto* p = EnsurePresenter()) p->ShowBanner(creatives_[size_t(s.creative)]);
        s.refreshLeft = 0.f;  // an impression at once
    }
}

void LocalAdNetwork::HideBanner(const std::string& unitId) {
    Slot& s = SlotOf(AdFormat::Banner, unitId);
    s.bannerVisible = false;
    if (auto* p = presenter()) p->HideBanner();
}

bool LocalAdNetwork::bannerShown() const {
    for (const auto& [k, s] : slots_)
        if (s.format == AdFormat::Banner && s.bannerVisible && s.state == SlotState::Ready)
            return true;
    return false;
}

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
    if (fit.empty()) return 0;
    return fit[std::uniform_int_distribution<size_t>(0, fit.size() - 1)(rng_)];
}

void LocalAdNetwork::Resolve(Slot& s) {
    const AdFormat f = s.format;
    const std::string unit = s.unitId;
    if (options.failLoads) {
        s.state = SlotState::Idle;
        Verbose(std::string(AdFormatName(f)) + " load failed (test switch)");
        Later([this, f, unit] { EventsOf(f).onLoadFailed(unit, AdError{-1009, "network error"}); });
        return;
    }
    if (std::uniform_real_distribution<float>(0.f, 1.f)(rng_) >= options.fillRate) {
        s.state = SlotState::Idle;
        Verbose(std::string(AdFormatName(f)) + " no fill");
        Later([this, f, unit] { EventsOf(f).onLoadFailed(unit, AdError{204, "no fill"}); });
        return;
    }
    s.state = SlotState::Ready;
    s.creative = PickCreative(f);
    const LocalAdCreative& c = creatives_[size_t(s.creative)];
    s.info = AdInfo{
        unit, AdFormatName(f), c.network, c.network + "-" + AdFormatName(f), s.placement, c.id,
        0.0};
    const AdInfo info = s.info;
    Verbose(std::string(AdFormatName(f)) + " loaded " + c.id);
    Later([this, f, unit, info] { EventsOf(f).onLoaded(unit, info); });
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
    info.adUnitIdentifier = unitId;
    info.adFormat = AdFormatName(f);
    if (s.state != SlotState::Ready || showing_.active) {
        const AdError e = showing_.active ? AdError{-23, "another ad is on screen"}
                                          : AdError{-24, "ad not ready"};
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
    LocalAdPresenter* p = EnsurePresenter();
    s.state = SlotState::Showing;
    showing_ = Showing{true, f, unitId, info, 0.f, false, false};
    if (p) p->ShowCard(creatives_[size_t(s.creative)], f == AdFormat::Rewarded);
    Later([this, f, unitId, info] {
        EventsOf(f).onDisplayed(unitId, info);
        PayImpression(f, unitId, info);
    });
}

void LocalAdNetwork::PayImpression(AdFormat f, const std::string& unitId, const AdInfo& base) {
    AdInfo paid = base;
    paid.revenue = DrawRevenue(f);
    EventsOf(f).onRevenuePaid(unitId, paid);
}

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
    return showing_.elapsed >= std::clamp(delay, 0.f, kMaxCloseDelay);
}

std::string LocalAdNetwork::Localised(const std::string& key, const std::string& fallback) const {
    if (!localise) return fallback;
    std::string text = localise(key);
    return text.empty() || text == key ? fallback : text;
}

void LocalAdNetwork::CloseFullscreen() {
    if (!showing_.active || !closeOffered()) return;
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
    if (!showing_.active) return;
    const Showing s = showing_;
    Later([this, s] { EventsOf(s.format).onClicked(s.unitId, s.info); });
}

void LocalAdNetwork::ShowMediationDebugger() {
    Log::Info(kTag, "test tool: {} creatives, fill rate {:.2f}, latency {:.1f} s, consent {}",
              creatives_.size(), options.fillRate, options.loadLatency, consent_);
    for (const auto& [k, s] : slots_) Log::Info(kTag, "  {} state {}", k, int(s.state));
}

// ---- the per-frame step ----

void LocalAdNetwork::Tick(float dt) {
    // Answers queued by calls since the last step; answers raise events that may
    // queue more, which wait for the next step.
    auto due = std::move(later_);
    later_.clear();
    for (auto& fn : due) fn();

    if (initializing_ && !initialized_) {
        initTimer_ -= dt;
        if (initTimer_ <= 0.f) {
            initialized_ = true;
            Verbose("initialised");
            onSdkInitialized(configuration_);
        }
    }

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
                s.refreshLeft = options.bannerRefresh;
                PayImpression(AdFormat::Banner, s.unitId, s.info);
            }
        }
    }

    if (showing_.active) {
        showing_.elapsed += dt;
        if (showing_.format == AdFormat::Rewarded && !showing_.rewarded &&
            showing_.elapsed >= options.rewardedLength) {
            showing_.rewarded = true;
            const Showing s = showing_;
            rewarded.onRewardReceived(s.unitId, s.info);
        }
        if (options.errorWhileShowing && !showing_.errored && showing_.elapsed >= 1.f) {
            // The SDK fails with the ad up: the card goes and no hidden event follows.
            const Showing s = showing_;
            showing_ = Showing{};
            SlotOf(s.format, s.unitId).state = SlotState::Idle;
            if (auto* p = presenter()) p->HideCard();
            Log::Warn(kTag, "{} failed while on screen (test switch)", AdFormatName(s.format));
            EventsOf(s.format).onDisplayFailed(s.unitId, AdError{-5602, "ad error while showing"},
                                               s.info);
        }
    }
    if (auto* p = presenter(); p && showing_.active) {
        const bool rewardedAd = showing_.format == AdFormat::Rewarded;
        const float closeDelay =
            std::clamp(rewardedAd ? options.rewardedCloseDelay : options.interstitialCloseDelay,
                       0.f, kMaxCloseDelay);
        p->UpdateCard(showing_.elapsed, closeDelay, rewardedAd ? options.rewardedLength : 0.f,
                      showing_.rewarded);
    }
}

}  // namespace platform::sdk
