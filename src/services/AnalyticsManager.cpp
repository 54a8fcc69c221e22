/*
 * Gathers one session's counters, games, ad impressions and frame times, writes them as a JSON
 * record when the session ends and posts records one at a time from an outbox. A session opens at
 * start, on resume or through whichever call records something first, and closes on pause or quit.
 * SessionEnd fills in the closing values, takes the text, resets the session and queues the text;
 * FlushOutbox posts the front entry, and its reply removes it and starts the next. `_gameD` and
 * `_openUnlisted` say which kind of game is open, and at most one of them is set. Without
 * analytics consent the counting goes on in memory, but the outbox is emptied.
 */
#include "services/AnalyticsManager.h"

#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/device/Device.h"
#include "platform/device/SystemInfo.h"
#include "platform/device/UtcClock.h"
#include "platform/json/Json.h"
#include "platform/scene/Time.h"
#include "platform/sdk/AdMediation.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/web/Hmac.h"
#include "platform/web/WebClient.h"
#include "services/AdsManager.h"
#include "services/MmpManager.h"
#include "services/QVConfig.h"
#include "services/QVDataManager.h"
#include "services/QVManager.h"
#include "services/RequestManager.h"

#include <cctype>
#include <cmath>
#include <ctime>

namespace Quavel::GameUtils {

using namespace platform;

namespace {

// The float is widened before the multiplication, so no further float rounding is added. 2.9996 s
// gives 2999, and a span under a millisecond gives 0.
int Millis(float seconds) {
    return int(double(seconds) * 1000.0);  // truncated toward zero
}

// With no time measured, as when no ad was shown, the rate is 0 instead of a division by zero. 119
// frames in 2.02 s are 58.9 and give 59.
int PerSecond(int frames, float seconds) {
    return seconds > 0.f ? RoundToEven(double(frames) / double(seconds)) : 0;
}

std::string Upper(std::string s) {
    // The cast is needed because std::toupper is undefined for negative values, which a plain char
    // can hold.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Subscribing here and not in Start means that an impression paid before Start is still recorded:
// AddImpression opens the session itself, and SessionStart later keeps it.
void AnalyticsManager::Awake() {
    BaseManager::Awake();
    if (auto* hub = qvManager(); hub && hub->adsManager) {
        Ref<AnalyticsManager> self = this;
        hub->adsManager->onPaidImpression.Subscribe(*this, [self](AdKind k, const AdData& d) {
            if (self) self->AddImpression(k, d);
        });
    }
}

// Fills the device and game facts before the session starts. Without a request manager the device
// key comes from the device itself, the platform is 2, and the advertising id, game key and test
// group stay empty.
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
    // Remembers the consent under which this session began, so that OnAnalyticsConsent can tell a
    // new yes from a repeated one.
    _consentedRecord = HasAnalyticsConsent();
    SessionStart();
    // Pause and resume calls are ignored until now; a session ended earlier would queue a record
    // with blank device fields.
    _onStart = true;
    // What earlier runs left waiting (a quit, a crash, no network) goes out now.
    FlushOutbox();
}

void AnalyticsManager::Update() {
    // Unscaled time is needed because a full-screen ad sets the time scale to 0: with scaled time
    // the ad seconds would stay near zero and their frame rate would be meaningless.
    const float dt = Time::unscaledDeltaTime();
    // Load time is the sum of the first TIME_LOAD_NB frames; later frames count only in the totals
    // below.
    if (_timeNb < TIME_LOAD_NB) {
        _timeLoad += dt;
        ++_timeNb;
    }
    auto* hub = qvManager();
    // Banners do not count as an ad here: their frames go to the no-ads totals.
    const bool adUp = hub && hub->adsManager && hub->adsManager->IsInterstitialOrRewardedVisible();
    if (adUp) {
        _fpsAdsTime += dt;
        ++_fpsAdsNb;
    } else {
        _fpsNoAdsTime += dt;
        ++_fpsNoAdsNb;
    }
}

// A pause closes the session and a resume opens another with a new key, so one sitting with a
// single break gives two records.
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

// Returns the open session, creating it when there is none, so events can be recorded at any
// moment. The reference points into `_appData.session` and must not be kept past a call that
// resets it, such as SessionEnd.
SessionData& AnalyticsManager::GetSession() {
    if (!_appData.session) {
        SessionData s;
        s.key = SystemInfo::NewUuid();
        // Game time at the opening; _FillSessionEnd subtracts it to get the playtime.
        _sessionPlaytime = Time::time();
        s.bundleID = Device::PackageId();
        auto* hub = qvManager();
        const QVConfig* cfg = hub && hub->qvConfig ? hub->qvConfig.get() : nullptr;
        // The primary provider wins when both are switched on; with neither, the name stays empty.
        if (cfg && cfg->MmpPrimary)
            s.mmp = Upper(sdk::AttributionPrimary::kName);
        else if (cfg && cfg->MmpSecondary)
            s.mmp = Upper(sdk::AttributionSecondary::kName);
        s.mediation = Upper(sdk::AdMediation::Get().PlatformName());
        s.installerName = SystemInfo::Get().installerName;
        MmpSecondaryManager* second =
            hub && hub->mmpManager ? hub->mmpManager->secondary.get() : nullptr;
        // Read once, when the session opens. _FillSessionEnd does not read it again, so deep link
        // data that arrives later is picked up by the next session.
        s.attribution =
            second ? AttributionData::FromDeepLink(second->isInit(), second->deepLinkData())
                   : AttributionData{};
        _appData.session = std::move(s);
        // Both belong to the previous session: an old index would point into the new, empty games
        // list.
        _gameD.reset();
        _openUnlisted = false;
    }
    return *_appData.session;
}

void AnalyticsManager::SessionStart() {
    if (!_appData.session) {
        GetSession();
        _Changed();
    }
}

// Writes the values that are known only at the end, so it must run before the record's text is
// made.
void AnalyticsManager::_FillSessionEnd(SessionData& s) {
    auto* hub = qvManager();
    if (hub && hub->dataManager)
        _appData.device_advertising_id = hub->dataManager->GetAdvertisingId();
    s.is_first = hub && hub->IsFirstTimeAppLaunched();
    s.is_consent_flow_shown = hub && hub->adsManager && hub->adsManager->isConsentFlowShown;
    s.consent_flow_status = hub && hub->adsManager ? hub->adsManager->consentFlowStatus : 0;
    // Opened at 12.5 s and closed at 75.25 s of game time gives 62750. The three times below are
    // whole seconds instead.
    s.playtime = Millis(Time::time() - _sessionPlaytime);
    s.time_load = RoundToEven(_timeLoad);
    s.time_no_ads = RoundToEven(_fpsNoAdsTime);
    s.time_ads = RoundToEven(_fpsAdsTime);
    // The overall rate comes from summed frames and times, not from averaging the two rates: 600
    // frames in 10 s without ads and 30 in 5 s with them give 630 / 15 = 42, where the average of
    // 60 and 6 would be 33.
    s.fps = PerSecond(_fpsNoAdsNb + _fpsAdsNb, _fpsNoAdsTime + _fpsAdsTime);
    s.fps_ads = PerSecond(_fpsAdsNb, _fpsAdsTime);
    s.fps_no_ads = PerSecond(_fpsNoAdsNb, _fpsNoAdsTime);
    s.app_tracking_status = "";  // no tracking prompt on this platform
    s.push_notif_status = "";    // nor a notification permission status
    // A playtime of 0 marks a last game that is still open. It gets the time played so far, while
    // its status stays null and it remains counted in `nb_start`.
    if (!s.games.empty() && s.games.back().playtime == 0)
        s.games.back().playtime = Millis(Time::time() - _gamePlaytime);
}

void AnalyticsManager::SessionEnd() {
    // A quit that follows a pause ends here, so the session is not queued twice.
    if (!_appData.session) return;
    _FillSessionEnd(*_appData.session);
    _Changed();
    // Must come before the reset: it needs the open session and may shorten its lists.
    const std::string record = _RecordWithinLimit();
    _appData.session.reset();
    _gameD.reset();
    _openUnlisted = false;
    // The session is closed whatever the answer; a refusal discards its record along with those
    // still waiting.
    if (!HasAnalyticsConsent()) {
        _outbox.Clear();
        return;
    }
    // The end time is stored with the record, so one delivered on a later run still tells when its
    // session ended.
    _outbox.Push(record, UtcClock::UnixMilliseconds(UtcClock::Now()));
    FlushOutbox();
}

namespace {

// Whole millionths: 0.0123 gives 12300. Rounding is used because a float may lie just below its
// decimal value. Zero, negative and NaN revenues give 0, as do those of 2000 or more, which keeps
// the result within an int.
int RevenueMicros(const AdData& ad) {
    const double m = std::round(double(ad.revenue) * 1e6);
    return m > 0 && m < 2e9 ? int(m) : 0;
}

}  // namespace

// Returns the record's text, shortened to the size limit where entries can be removed. The session
// must be open. Each pass removes one entry or leaves the loop, so it ends.
std::string AnalyticsManager::_RecordWithinLimit() {
    std::string text = GetAppJson();
    SessionData& s = *_appData.session;
    while (text.size() > kMaxUsageRecordBytes) {
        // The longest ad list (an impression is the largest entry) gives up its last
        // entry, then the games, each counted as the caps count it.
        std::vector<AdData>* ads[] = {&s.ads_interstitial, &s.ads_rewarded, &s.ads_banner};
        const char* names[] = {"ads_interstitial", "ads_rewarded", "ads_banner"};
        int longest = -1;
        // The strict comparison lets the first list win a tie. With 40 interstitial, 55 rewarded
        // and 55 banner entries a rewarded one goes first, then a banner one, as 55 is now more
        // than 54.
        for (int i = 0; i < 3; ++i)
            if (!ads[i]->empty() && (longest < 0 || ads[i]->size() > ads[longest]->size()))
                longest = i;
        if (longest >= 0) {
            const std::string list = names[longest];
            s.events[list + "_not_listed"] += 1;
            // The revenue must be read before pop_back destroys the entry.
            s.events[list + "_not_listed_revenue_micros"] += RevenueMicros(ads[longest]->back());
            ads[longest]->pop_back();
        } else if (!s.games.empty()) {
            s.events["games_not_listed"] += 1;
            s.games.pop_back();
        } else {
            break;  // only the counters are left: the outbox refuses it, with a line
        }
        // The text is made anew on each pass because the counters just added take up bytes too.
        text = GetAppJson();
    }
    return text;
}

std::string AnalyticsManager::GetAppJson() const {
    return ToJson(_appData).dump();
}

// Gives the text "null" between sessions, so the result is valid JSON either way.
std::string AnalyticsManager::GetSessionJson() const {
    return _appData.session ? ToJson(*_appData.session).dump() : "null";
}

std::string AnalyticsManager::GetUrlEmpty(const std::string& action) const {
    auto* hub = qvManager();
    const std::string path = "analytics/" + action;
    if (hub && hub->requestManager) return hub->requestManager->GetUrlEmpty(path);
    // Without a request manager the address is put together here: base, version number, slash,
    // path.
    return RequestManager::URL_PROD() + std::to_string(RequestManager::VERSION) + "/" + path;
}

// With no hub or no data manager there is no stored answer to ask for, and consent counts as
// given.
bool AnalyticsManager::HasAnalyticsConsent() const {
    auto* hub = qvManager();
    return !hub || !hub->dataManager || hub->dataManager->GetGdprAnalytics();
}

void AnalyticsManager::OnAnalyticsConsent(bool consent) {
    // Must be tested before `_consentedRecord` is updated below. A repeated yes leaves the session
    // alone. After a no the session keeps counting, and a later yes discards that part.
    if (consent && !_consentedRecord && _appData.session) {
        // Consent given now: what this session recorded before the answer is dropped
        // and the record begins again from here.
        _appData.session.reset();
        // A game open at this moment is forgotten: its finish finds no index and changes nothing.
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

// Can be called at any time: it returns at once while a post is under way, so a record is not sent
// twice in parallel. 0 in `_inFlight` means idle, so entry ids must not be 0.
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
        // Logged once per manager, although each later flush comes through here again.
        if (!_warnedNoBackEnd) {
            _warnedNoBackEnd = true;
            Log::Info("GameUtils",
                      "[GameUtils] no back-end address (setting URL_PROD): {} usage {} "
                      "in the outbox",
                      _outbox.size(), _outbox.size() == 1 ? "record waits" : "records wait");
        }
        return;
    }
    const AnalyticsOutbox::Entry entry = _outbox.entries().front();
    Ref<AnalyticsManager> self = this;
    // The callback takes only the id, because the outbox may have been cleared by the time the
    // reply arrives.
    const int64_t id = entry.id;
    const bool started = req->SendPost(GetUrlEmpty(SESSION_ACTION), entry.record,
                                       PostHeaders(entry), [self, id](const WebResponse& r) {
                                           if (self) self->_OnPostResult(id, r);
                                       });
    // A post that did not start leaves `_inFlight` at 0, so the next flush tries again. This
    // relies on the reply arriving after SendPost has returned, since _OnPostResult clears the
    // field set here.
    if (started) _inFlight = id;
}

// The signature covers the end time, a newline and the record, so the receiver must join the
// header's value and the body in the same way. An entry without an end time has no such header,
// and its signed text begins with the newline.
std::vector<std::pair<std::string, std::string>> AnalyticsManager::PostHeaders(
    const AnalyticsOutbox::Entry& entry) {
    std::vector<std::pair<std::string, std::string>> headers;
    std::string ended;
    if (entry.endedMs > 0) {
        // The division drops the milliseconds: 61999 becomes 61 s, written as 00:01:01Z. gmtime_r
        // gives UTC, which the literal Z in the format promises.
        const std::time_t t = std::time_t(entry.endedMs / 1000);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char buf[32];
        std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
        ended = buf;
        headers.emplace_back(SESSION_END_HEADER, ended);
    }
    const std::string key = sdk::ServiceSettings::Get(SIGNING_KEY_SETTING);
    // Without a key in the settings the request goes out with no signature header.
    if (!key.empty())
        headers.emplace_back("X-Signature",
                             "sha256=" + HmacSha256Hex(key, ended + "\n" + entry.record));
    return headers;
}

void AnalyticsManager::_OnPostResult(int64_t id, const WebResponse& r) {
    // Cleared first, or the FlushOutbox at the end would take the finished post for a running one
    // and stop.
    _inFlight = 0;
    // A 4xx that refuses the record itself (too large, not the record's shape...) will
    // never be taken: it is dropped, so the records behind it are not stuck. Not
    // these, which say nothing against the record and may pass later: 401 and 403 (a
    // key or an access to mend), 404 (a wrong address setting), 408 and 429 (a busy or
    // slow moment). Every other failure (no network, 5xx) waits for the next start or
    // session end.
    const bool refused = r.status >= 400 && r.status <= 499 && r.status != 401 && r.status != 403 &&
                         r.status != 404 && r.status != 408 && r.status != 429;
    if (refused)
        Log::Warn("GameUtils",
                  "[GameUtils] usage record refused by the back end (HTTP {}): dropped", r.status);
    // Returning without a flush leaves the record at the front and avoids posting it again at once
    // in a loop while the network is down.
    if (!r.ok && !refused) return;
    _outbox.Remove(id);
    FlushOutbox();  // the next one, if any
}

void AnalyticsManager::OnGameStarted(int level) {
    SessionData& s = GetSession();
    // A game still open is abandoned by the new start. Its playtime must be taken before
    // `_gamePlaytime` is overwritten; its status stays null.
    if (_gameD && *_gameD < s.games.size())
        s.games[*_gameD].playtime = Millis(Time::time() - _gamePlaytime);
    _gamePlaytime = Time::time();
    _gameD.reset();
    // Past the cap a game is only counted, and the flag tells OnGameFinished that there is no
    // entry to fill in.
    _openUnlisted = s.games.size() >= kMaxListedGames;
    if (_openUnlisted) {
        s.events["games_not_listed"] += 1;
    } else {
        GameData g;
        g.level = level;
        s.games.push_back(g);
        _gameD = s.games.size() - 1;
    }
    // Holds the games started but not finished, since OnGameFinished takes one off: five starts,
    // three wins and one loss leave 1, 3 and 1.
    ++s.nb_start;
    _Changed();
}

void AnalyticsManager::OnGameFinished(bool win, float score) {
    // An unlisted game moves the counters like a listed one, but its score and playtime are not
    // kept.
    if (_openUnlisted && _appData.session) {
        SessionData& s = *_appData.session;
        _openUnlisted = false;
        --s.nb_start;
        ++(win ? s.nb_win : s.nb_lose);
        _Changed();
        return;
    }
    // A finish with no game open, such as a second call for the same game, changes nothing.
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
    // A new key starts at 0, so the first call stores `amount` itself; a negative amount
    // subtracts.
    GetSession().events[key] += amount;
    _Changed();
}

void AnalyticsManager::AddCustomEvent(int key, int amount) {
    // Keys 0 to 15 are accepted, so 3 becomes "custom_event_3"; others are dropped without a log
    // line.
    if (key < 0 || key > 15) return;
    AddEvent("custom_event_" + std::to_string(key), amount);
}

void AnalyticsManager::AddImpression(AdKind kind, const AdData& ad) {
    SessionData& s = GetSession();
    std::vector<AdData>& list = kind == AdKind::Banner         ? s.ads_banner
                                : kind == AdKind::Interstitial ? s.ads_interstitial
                                                               : s.ads_rewarded;
    if (list.size() < kMaxListedAds) {
        list.push_back(ad);
    } else {
        const std::string name = kind == AdKind::Banner         ? "ads_banner"
                                 : kind == AdKind::Interstitial ? "ads_interstitial"
                                                                : "ads_rewarded";
        s.events[name + "_not_listed"] += 1;
        s.events[name + "_not_listed_revenue_micros"] += RevenueMicros(ad);
    }
    _Changed();
}

// Called after changes to the session. It only logs, and builds the text only in debug mode; the
// session reaches the outbox in SessionEnd.
void AnalyticsManager::_Changed() {
    if (SHOW_DEBUG) Log::Info("GameUtils", "DebugSession {}", GetSessionJson());
}

}  // namespace Quavel::GameUtils
