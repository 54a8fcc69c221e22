#include "services/AnalyticsManager.h"

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/device/Device.h"
#include "platform/device/SystemInfo.h"
#include "platform/scene/Time.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/Attribution.h"
#include "services/QVManager.h"

#include <cctype>

namespace Quavel::GameUtils {

using namespace platform;

namespace {

int Millis(float seconds) {
    return int(double(seconds) * 1000.0);  // truncated toward zero
}

int PerSecond(int frames, float seconds) {
    return seconds > 0.f ? RoundToEven(double(frames) / double(seconds)) : 0;
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void AnalyticsManager::Awake() {
    BaseManager::Awake();
    if (auto* hub = qvManager(); hub && hub->adsManager) {
        Ref<AnalyticsManager> self = this;
        hub->adsManager->onPaidImpression.Subscribe(*this, [self](AdKind k, const AdData& d) {
            if (self) self->AddImpression(k, d);
        });
    }
}

void AnalyticsManager::Start() {
    auto* hub = qvManager();
    const SystemInfo& sys = SystemInfo::Get();
    RequestManager* req = hub ? hub->requestManager.get() : nullptr;
    _appData.device_key = req ? req->GetDeviceKey() : Device::DeviceId();
    _appData.device_platform = req ? req->GetDevicePlatform() : 2;
    _appData.device_advertising_id = req ? req->GetAdvertisingId() : "";
    _appData.device_model = sys.model;
    _appData.device_os_version = sys.osVersion;
    _appData.device_memory_size = sys.memoryMb;
    _appData.device_processor_count = sys.processorCount;
    _appData.device_processor_frequency = sys.processorMHz;
    _appData.device_processor_type = sys.processorType;
    _appData.game_key = req ? req->GetGameKey() : "";
    _appData.game_version = Device::AppVersion();
    _appData.game_ab_testing = req ? req->GetGameAbTesting() : "";
    _appData.sdk_version = QVConfig::VERSION;
    _consentedRecord = HasAnalyticsConsent();
    SessionStart();
    _onStart = true;
    // What earlier runs left waiting (a quit, a crash, no network) goes out now.
    FlushOutbox();
}

void AnalyticsManager::Update() {
    const float dt = Time::unscaledDeltaTime();
    if (_timeNb < TIME_LOAD_NB) {
        _timeLoad += dt;
        ++_timeNb;
    }
    auto* hub = qvManager();
    const bool adUp = hub && hub->adsManager && hub->adsManager->IsInterstitialOrRewardedVisible();
    if (adUp) {
        _fpsAdsTime += dt;
        ++_fpsAdsNb;
    } else {
        _fpsNoAdsTime += dt;
        ++_fpsNoAdsNb;
    }
}

void AnalyticsManager::OnApplicationPause(bool paused) {
    if (!_onStart) return;
    if (paused)
        SessionEnd();
    else
        SessionStart();
}

void AnalyticsManager::OnApplicationQuit() {
    BaseManager::OnApplicationQuit();
    SessionEnd();
    // The record is in the outbox already; the back end gets a short moment to take
    // it (and what else waits) before the process ends. Whatever is not acknowledged
    // by then is sent on the next start.
    auto* hub = qvManager();
    if (hub && hub->requestManager && isSending()) hub->requestManager->Drain(kQuitDrainSeconds);
}

SessionData& AnalyticsManager::GetSession() {
    if (!_appData.session) {
        SessionData s;
        s.key = SystemInfo::NewUuid();
        _sessionPlaytime = Time::time();
        s.bundleID = Device::PackageId();
        auto* hub = qvManager();
        const QVConfig* cfg = hub && hub->qvConfig ? hub->qvConfig.get() : nullptr;
        if (cfg && cfg->MmpPrimary)
            s.mmp = Upper(sdk::AttributionPrimary::kName);
        else if (cfg && cfg->MmpSecondary)
            s.mmp = Upper(sdk::AttributionSecondary::kName);
        s.mediation = Upper(sdk::AdMediation::Get().PlatformName());
        s.installerName = SystemInfo::Get().installerName;
        MmpSecondaryManager* second =
            hub && hub->mmpManager ? hub->mmpManager->secondary.get() : nullptr;
        s.attribution = second
                            ? AttributionData::FromDeepLink(second->isInit(), second->deepLinkData())
                            : AttributionData{};
        _appData.session = std::move(s);
        _gameD.reset();
    }
    return *_appData.session;
}

void AnalyticsManager::SessionStart() {
    if (!_appData.session) {
        GetSession();
        _Changed();
    }
}

void AnalyticsManager::_FillSessionEnd(SessionData& s) {
    auto* hub = qvManager();
    if (hub && hub->dataManager)
        _appData.device_advertising_id = hub->dataManager->GetAdvertisingId();
    s.is_first = hub && hub->IsFirstTimeAppLaunched();
    s.is_consent_flow_shown = hub && hub->adsManager && hub->adsManager->isConsentFlowShown;
    s.consent_flow_status = hub && hub->adsManager ? hub->adsManager->consentFlowStatus : 0;
    s.playtime = Millis(Time::time() - _sessionPlaytime);
    s.time_load = RoundToEven(_timeLoad);
    s.time_no_ads = RoundToEven(_fpsNoAdsTime);
    s.time_ads = RoundToEven(_fpsAdsTime);
    s.fps = PerSecond(_fpsNoAdsNb + _fpsAdsNb, _fpsNoAdsTime + _fpsAdsTime);
    s.fps_ads = PerSecond(_fpsAdsNb, _fpsAdsTime);
    s.fps_no_ads = PerSecond(_fpsNoAdsNb, _fpsNoAdsTime);
    s.app_tracking_status = "";  // no tracking prompt on this platform
    s.push_notif_status = "";    // nor a notification permission status
    if (!s.games.empty() && s.games.back().playtime == 0)
        s.games.back().playtime = Millis(Time::time() - _gamePlaytime);
}

void AnalyticsManager::SessionEnd() {
    if (!_appData.session) return;
    _FillSessionEnd(*_appData.session);
    _Changed();
    const std::string record = GetAppJson();
    _appData.session.reset();
    _gameD.reset();
    if (!HasAnalyticsConsent()) {
        _outbox.Clear();
        return;
    }
    _outbox.Push(record);
    FlushOutbox();
}

std::string AnalyticsManager::GetAppJson() const {
    return ToJson(_appData).dump();
}

std::string AnalyticsManager::GetSessionJson() const {
    return _appData.session ? ToJson(*_appData.session).dump() : "null";
}

std::string AnalyticsManager::GetUrlEmpty(const std::string& action) const {
    auto* hub = qvManager();
    const std::string path = "analytics/" + action;
    if (hub && hub->requestManager) return hub->requestManager->GetUrlEmpty(path);
    return RequestManager::URL_PROD() + std::to_string(RequestManager::VERSION) + "/" + path;
}

bool AnalyticsManager::HasAnalyticsConsent() const {
    auto* hub = qvManager();
    return !hub || !hub->dataManager || hub->dataManager->GetGdprAnalytics();
}

void AnalyticsManager::OnAnalyticsConsent(bool consent) {
    if (consent && !_consentedRecord && _appData.session) {
        // Consent given now: what this session recorded before the answer is dropped
        // and the record begins again from here.
        _appData.session.reset();
        _gameD.reset();
        SessionStart();
    }
    _consentedRecord = consent;
    if (consent) {
        FlushOutbox();
    } else {
        _outbox.Clear();
        Log::Info("GameUtils", "[GameUtils] analytics refused: no usage record is sent");
    }
}

void AnalyticsManager::FlushOutbox() {
    if (_inFlight != 0) return;
    if (!HasAnalyticsConsent()) {
        _outbox.Clear();
        return;
    }
    if (_outbox.empty()) return;
    auto* hub = qvManager();
    RequestManager* req = hub ? hub->requestManager.get() : nullptr;
    if (!req) return;
    if (RequestManager::URL_PROD().empty()) {
        if (!_warnedNoBackEnd) {
            _warnedNoBackEnd = true;
            Log::Info("GameUtils",
                      "[GameUtils] no back-end address (setting URL_PROD): {} usage record{} "
                      "wait in the outbox",
                      _outbox.size(), _outbox.size() == 1 ? "" : "s");
        }
        return;
    }
    const AnalyticsOutbox::Entry entry = _outbox.entries().front();
    Ref<AnalyticsManager> self = this;
    const int64_t id = entry.id;
    const bool started = req->SendPost(
        GetUrlEmpty(SESSION_ACTION), entry.record, [self, id](const std::optional<std::string>& r) {
            if (!self) return;
            self->_inFlight = 0;
            if (!r) return;  // not acknowledged: it waits for the next start or session end
            self->_outbox.Remove(id);
            self->FlushOutbox();  // the next one, if any
        });
    if (started) _inFlight = id;
}

void AnalyticsManager::OnGameStarted(int level) {
    SessionData& s = GetSession();
    if (_gameD && *_gameD < s.games.size())
        s.games[*_gameD].playtime = Millis(Time::time() - _gamePlaytime);
    GameData g;
    g.level = level;
    _gamePlaytime = Time::time();
    s.games.push_back(g);
    _gameD = s.games.size() - 1;
    ++s.nb_start;
    _Changed();
}

void AnalyticsManager::OnGameFinished(bool win, float score) {
    if (!_gameD || !_appData.session || *_gameD >= _appData.session->games.size()) return;
    SessionData& s = *_appData.session;
    GameData& g = s.games[*_gameD];
    g.score = score;
    g.playtime = Millis(Time::time() - _gamePlaytime);
    --s.nb_start;
    if (win) {
        g.status = "WIN";
        ++s.nb_win;
    } else {
        g.status = "LOSE";
        ++s.nb_lose;
    }
    _gameD.reset();
    _Changed();
}

void AnalyticsManager::AddEvent(const std::string& key, int amount) {
    GetSession().events[key] += amount;
    _Changed();
}

void AnalyticsManager::AddCustomEvent(int key, int amount) {
    if (key < 0 || key > 15) return;
    AddEvent("custom_event_" + std::to_string(key), amount);
}

void AnalyticsManager::AddImpression(AdKind kind, const AdData& ad) {
    SessionData& s = GetSession();
    switch (kind) {
        case AdKind::Banner: s.ads_banner.push_back(ad); break;
        case AdKind::Interstitial: s.ads_interstitial.push_back(ad); break;
        case AdKind::Rewarded: s.ads_rewarded.push_back(ad); break;
    }
    _Changed();
}

void AnalyticsManager::_Changed() {
    if (SHOW_DEBUG) Log::Info("GameUtils", "DebugSession {}", GetSessionJson());
}

}  // namespace Quavel::GameUtils
