// AnalyticsManager: the usage recorder. It keeps one record per foreground session of
// the app (AnalyticsData.h): the games started, won and lost with their play times,
// named event counters, every paid ad impression, load time and frame rates with and
// without a full-screen ad. The hub relays game starts and finishes to it; the ads
// service reports its events and impressions.
//
// When the app goes to the background or quits, the session is finished, serialised
// and put in the outbox (AnalyticsOutbox, in the preferences store); records leave
// the outbox for the back end (RequestManager, "analytics/session") one at a time
// and go only once the back end has acknowledged them with a 2xx. What waits is sent
// on the first frame of the next start and after every later session end. On quit
// the record is stored first and the back end then gets a bounded moment
// (kQuitDrainSeconds, outside any frame) to acknowledge it; if it does not, the
// record goes on the next start.
//
// Consent: while the player refuses analytics (GDPR_ANALYTICS false, or not answered
// yet where consent rules apply) no record is posted or kept, and the outbox is
// emptied; a session begun then starts again when the player consents.
#pragma once

#include "services/AnalyticsData.h"
#include "services/AnalyticsOutbox.h"
#include "services/BaseManager.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace platform {
struct WebResponse;
}

namespace Quavel::GameUtils {

class AnalyticsManager : public BaseManager {
public:
    static inline bool SHOW_DEBUG = false;   // log the session after each change
    static constexpr int TIME_LOAD_NB = 10;  // first frames that make up the load time
    static inline const std::string SESSION_ACTION = "session";
    // Wall time the quit step waits at most for the back end's acknowledgements.
    static constexpr double kQuitDrainSeconds = 1.5;
    // The setting holding the key that signs every post (HMAC-SHA256 of the
    // session-end header, a line feed and the body, in "X-Signature: sha256=<hex>");
    // no signature when unset. Never logged.
    static inline const std::string SIGNING_KEY_SETTING = "AnalyticsSigningKey";
    // The header with the session's end time ("2024-03-10T12:34:56Z", UTC): the back
    // end dates the record by when it was played, not by when it arrived.
    static inline const std::string SESSION_END_HEADER = "X-Session-End";
    // A long session keeps its record under kMaxUsageRecordBytes: past these many
    // entries a game or a paid impression is counted, not listed (events
    // "games_not_listed", "<list>_not_listed" and "<list>_not_listed_revenue_micros",
    // e.g. "ads_interstitial_not_listed"); nb_start, nb_win and nb_lose count every
    // game. A game entry is about 60 bytes and an impression about 250, so the lists
    // take at most ~42 KiB with ordinary texts; a record still too long (very long
    // texts from an ad network) loses its last entries the same way until it fits.
    static constexpr size_t kMaxListedGames = 200;
    static constexpr size_t kMaxListedAds = 40;  // per kind

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void OnGameStarted(int level = 1);
    void OnGameFinished(bool win, float score = 0.f);
    void AddEvent(const std::string& key, int amount = 1);
    // "custom_event_" + key, for keys 0 to 15 only.
    void AddCustomEvent(int key, int amount = 1);
    void InterstitialShow() { AddEvent("interstitial_show"); }
    void InterstitialClick() { AddEvent("interstitial_click"); }
    void RewardedShow() { AddEvent("rewarded_show"); }
    void RewardedClick() { AddEvent("rewarded_click"); }
    void BannerShow() { AddEvent("banner_show"); }
    void BannerClick() { AddEvent("banner_click"); }
    // A paid impression of that kind, into the session's list.
    void AddImpression(AdKind kind, const AdData& ad);

    // The current session, created when there is none.
    SessionData& GetSession();
    void SessionStart();
    // Finishes the session and queues it for the back end; nothing without a session.
    void SessionEnd();
    std::string GetAppJson() const;
    std::string GetSessionJson() const;
    std::string GetUrlEmpty(const std::string& action) const;
    // The headers that go with an outbox entry: its end time and, with a key, the
    // signature.
    static std::vector<std::pair<std::string, std::string>> PostHeaders(
        const AnalyticsOutbox::Entry& entry);

    // Sends the oldest waiting record, unless one is already on its way, there is no
    // back end, or the player refuses analytics (then the outbox is emptied).
    void FlushOutbox();
    // The player's analytics consent changed (the consent panel).
    void OnAnalyticsConsent(bool consent);
    bool HasAnalyticsConsent() const;

    const AppData& appData() const { return _appData; }
    // The current session's parts (created when there is none).
    const std::map<std::string, int>& events() { return GetSession().events; }
    const std::vector<GameData>& games() { return GetSession().games; }
    int nbStart() { return GetSession().nb_start; }
    int nbWin() { return GetSession().nb_win; }
    int nbLose() { return GetSession().nb_lose; }
    bool hasSession() const { return _appData.session.has_value(); }
    AnalyticsOutbox& outbox() { return _outbox; }
    bool isSending() const { return _inFlight != 0; }

private:
    void _Changed();
    void _FillSessionEnd(SessionData& s);
    // The record's JSON, its lists cut (and counted) until it fits the size limit.
    std::string _RecordWithinLimit();
    void _OnPostResult(int64_t id, const platform::WebResponse& r);

    bool _onStart = false;
    AppData _appData;
    std::optional<size_t> _gameD;  // index of the open game in the session's games
    bool _openUnlisted = false;    // the open game is past kMaxListedGames
    float _gamePlaytime = 0.f;     // game time at which the open game started
    float _sessionPlaytime = 0.f;  // game time at which the session started
    float _timeLoad = 0.f;
    int _timeNb = 0;
    float _fpsNoAdsTime = 0.f, _fpsAdsTime = 0.f;  // real seconds
    int _fpsNoAdsNb = 0, _fpsAdsNb = 0;
    AnalyticsOutbox _outbox;
    int64_t _inFlight = 0;  // outbox id of the record on its way
    bool _warnedNoBackEnd = false;
    // The current session was begun with the player's consent (a session begun while
    // refused or unanswered starts again when consent is given).
    bool _consentedRecord = true;
};

}  // namespace Quavel::GameUtils
