/*
 * Brings up the service hub and counts launches and games. Awake claims the single instance, makes
 * sure there is a configuration, finds the services below its node, applies the analytics consent
 * and only then runs the launch-count and retention checks. Those two subscribe to the attribution
 * manager's start-up event instead of sending at once. OnGameStarted and OnGameFinished form a
 * pair guarded by _hasGameStarted, so a game is counted at its start and its result is recorded
 * once.
 */
#include "services/QVManager.h"

#include "services/QVServices.h"

#include "foundation/QVBehaviour.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/device/UtcClock.h"
#include "platform/prefs/Prefs.h"
#include "platform/sdk/EventLog.h"

namespace Quavel::GameUtils {

using namespace platform;

// Awake registers this as the source of the log categories. It looks up the live hub on each call,
// so the reset of activeLogs at the end of Awake is seen too.
int QVManager::ActiveLogs() {
    if (instance && instance->qvConfig) return instance->qvConfig->activeLogs;
    return 0;
}

void QVManager::Awake() {
    if (instance && instance.get() != this) {
        // Another hub is alive: this one goes with its whole subtree, before any of
        // its services wake up (an inactive node's components never do).
        node().SetActive(false);
        scene().Destroy(&node());
        return;
    }
    instance = this;  // also the registry's QVMANAGER
    QVBehaviour::SetActiveLogsSource(&QVManager::ActiveLogs);
    BaseManager::Awake();
    if (!qvConfig) qvConfig = QVConfig::Create();

    Node& n = node();
    // These lookups must precede the steps below: the consent call reads dataManager, and the two
    // event checks need mmpManager.
    dataManager = n.GetComponentInChildren<QVDataManager>();
    abTestingManager = n.GetComponentInChildren<ABTestingManager>();
    adsManager = n.GetComponentInChildren<AdsManager>();
    analyticsManager = n.GetComponentInChildren<AnalyticsManager>();
    socialManager = n.GetComponentInChildren<SocialManager>();
    gdprManager = n.GetComponentInChildren<GdprManager>();
    i18nManager = n.GetComponentInChildren<I18nManager>();
    mmpManager = n.GetComponentInChildren<MmpManager>();
    noInternetManager = n.GetComponentInChildren<NoInternetManager>();
    pushNotificationManager = n.GetComponentInChildren<PushNotificationManager>();
    rateManager = n.GetComponentInChildren<RateManager>();
    requestManager = n.GetComponentInChildren<RequestManager>();
    settingManager = n.GetComponentInChildren<SettingManager>(true);  // hidden while closed
    soundManager = n.GetComponentInChildren<SoundManager>();
    vibrationManager = n.GetComponentInChildren<VibrationManager>();

    // Before any service can record: the analytics SDK hears the player's answer (a
    // stored refusal, or, where consent rules apply, no answer yet, reads as refused).
    sdk::Analytics::SetConsent(dataManager ? dataManager->GetGdprAnalytics() : true);

    Prefs& prefs = Prefs::Current();
    // Has to come before CheckMmpLaunchCountEvent, which reads the stored count: with 19 stored,
    // this launch writes 20 and the check subscribes.
    prefs.SetInt(PLAYER_LAUNCH_COUNT, QVDataManager::PlusOne(prefs.GetInt(PLAYER_LAUNCH_COUNT, 0)));
    CheckMmpLaunchCountEvent();
    CheckMmpRetentionEvent();

    if (!Application::isTestBuild()) {
        qvConfig->activeLogs = QVLogCategories::None;
        qvConfig->ABDebugLog = false;
    }
    Log::Info("GameUtils", "[GameUtils] QVManager : Initialize !");
}

void QVManager::CheckMmpLaunchCountEvent() {
    // Tests for equality, so launch 21 and later ones subscribe to nothing and no separate "sent"
    // flag is needed.
    if (GetPlayerLaunchCount() != 20 || !mmpManager) return;
    Ref<MmpManager> mmp = mmpManager;
    mmpManager->OnMmpsInit.Subscribe(*this, [mmp] {
        if (mmp) mmp->SendEvent("20_game_launch");
    });
}

void QVManager::CheckMmpRetentionEvent() {
    const int day = 1;
    // On a first launch IsPlayerRetentionDay stores today as the first day and then answers false,
    // since its target is tomorrow. Once the flag is set, the date is not looked at again here.
    if (IsTodayEventSent(day) || !IsPlayerRetentionDay(day)) return;
    const std::string name = "retention_d" + std::to_string(day);
    if (mmpManager) {
        Ref<MmpManager> mmp = mmpManager;
        mmpManager->OnMmpsInit.Subscribe(*this, [mmp, name] {
            if (mmp) mmp->SendEvent(name);
        });
    }
    // Stored now, before the event goes out: if the providers never start this launch,
    // the day-1 event is lost rather than sent on a later day.
    Prefs::Current().SetInt(PLAYER_RETENTION_D + std::to_string(day), 1);
}

void QVManager::OnGameStarted(int level) {
    if (_hasGameStarted) return;
    _hasGameStarted = true;
    if (analyticsManager) analyticsManager->OnGameStarted(level);
    Prefs& prefs = Prefs::Current();
    prefs.SetInt(PLAYER_GAME_COUNT, QVDataManager::PlusOne(prefs.GetInt(PLAYER_GAME_COUNT, 0)));
}

void QVManager::OnGameFinished(bool levelComplete, float score) {
    if (!_hasGameStarted) return;
    // Cleared before the calls below, so a second finish arriving while they run is ignored.
    _hasGameStarted = false;
    if (analyticsManager) analyticsManager->OnGameFinished(levelComplete, score);
    if (dataManager) dataManager->IncrementLevelPlayed(levelComplete);
}

int QVManager::GetPlayerLaunchCount() const {
    return Prefs::Current().GetInt(PLAYER_LAUNCH_COUNT, 0);
}

std::string QVManager::GetPlayerFirstDay() {
    Prefs& prefs = Prefs::Current();
    std::string day = prefs.GetString(PLAYER_FIRST_DAY, NO_DATE);
    if (day == NO_DATE) {
        day = UtcClock::ShortDate(UtcClock::Now());
        prefs.SetString(PLAYER_FIRST_DAY, day);
    }
    return day;
}

bool QVManager::IsPlayerRetentionDay(int day) {
    const std::string first = GetPlayerFirstDay();
    auto parsed = UtcClock::ParseShortDate(first);
    // An unreadable date is left in the preferences, so the check answers false instead of
    // starting a new first day.
    if (!parsed) {
        Log::Warn("GameUtils", "[GameUtils] stored first-launch date '{}' is not a date", first);
        return false;
    }
    // Adds whole days and compares calendar dates, not elapsed hours: a first launch late on the
    // 4th with day 1 matches throughout the 5th, UTC, and no longer on the 6th.
    const auto target = *parsed + std::chrono::hours(24 * day);
    return UtcClock::ShortDate(target) == UtcClock::ShortDate(UtcClock::Now());
}

bool QVManager::IsTodayEventSent(int day) const {
    return Prefs::Current().GetInt(PLAYER_RETENTION_D + std::to_string(day), 0) == 1;
}

}  // namespace Quavel::GameUtils
