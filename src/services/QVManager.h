// QVManager: the publisher's service hub. One persistent node carries it; every
// service of the layer is a BaseManager on a descendant node, and the game reaches
// each one as a property of the hub (QVMANAGER->soundManager->PlayEffect(...)).
//
// Creation step (the hub's runs before any service's and any game component's):
// refuses a second hub, sets `instance` (which is the game's registry slot
// QVMANAGER), finds its services, counts the launch, schedules the 20th-launch and
// day-1 retention attribution events for when the attribution providers start, and
// switches the optional log categories off outside test builds.
//
// Services the game calls (all on the hub):
//   soundManager       PlayEffect / PauseEffect(name + key) / music
//   vibrationManager   preset haptics, throttled per key
//   settingManager     the settings panel (Show)
//   abTestingManager   IsPlayerSample(name)
//   dataManager        the service data store (settings, consent, counters)
//   adsManager         ShowInterstitial / ShowRewarded
//   noInternetManager  CheckInternet (connectivity panel)
//   i18nManager        GetString(key)
//   qvConfig           the configuration record
// and the game relay OnGameStarted(level) / OnGameFinished(win, score).
//
// The services are only declared here: a file that calls one includes that service's
// header (or services/QVServices.h for all of them), so a change to one service
// rebuilds only the files that use it.
#pragma once

#include "services/BaseManager.h"

#include <memory>
#include <string>

namespace Quavel::GameUtils {

class QVConfig;
class QVDataManager;
class ABTestingManager;
class AdsManager;
class AnalyticsManager;
class SocialManager;
class GdprManager;
class I18nManager;
class MmpManager;
class NoInternetManager;
class PushNotificationManager;
class RateManager;
class RequestManager;
class SettingManager;
class SoundManager;
class VibrationManager;

class QVManager : public BaseManager {
public:
    // The live hub: the game's registry slot QVBehaviour::QVMANAGER itself.
    static constexpr const RegistrySlot<QVManager>& instance = QVBehaviour::QVMANAGER;
    static inline const std::string VERSION = "0.1.0";
    static inline const std::string PLAYER_LAUNCH_COUNT = "QV_PLAYER_LAUNCH_COUNT";
    static inline const std::string PLAYER_GAME_COUNT = "QV_PLAYER_GAME_COUNT";
    static inline const std::string PLAYER_FIRST_DAY = "QV_PLAYER_FIRST_DAY";
    static inline const std::string PLAYER_RETENTION_D = "QV_PLAYER_RETENTION_D";
    static inline const std::string NO_DATE = "NoDate";

    // The configuration record; content sets it, else the creation step loads it.
    std::shared_ptr<QVConfig> qvConfig;

    Ref<QVDataManager> dataManager;
    Ref<ABTestingManager> abTestingManager;
    Ref<AdsManager> adsManager;
    Ref<AnalyticsManager> analyticsManager;
    Ref<SocialManager> socialManager;
    Ref<GdprManager> gdprManager;
    Ref<I18nManager> i18nManager;
    Ref<MmpManager> mmpManager;
    Ref<NoInternetManager> noInternetManager;
    Ref<PushNotificationManager> pushNotificationManager;
    Ref<RateManager> rateManager;
    Ref<RequestManager> requestManager;
    Ref<SettingManager> settingManager;
    Ref<SoundManager> soundManager;
    Ref<VibrationManager> vibrationManager;

    bool HasGameStarted() const { return _hasGameStarted; }

    // The configuration's optional log categories (QVLogCategories), 0 without a hub.
    static int ActiveLogs();

    void Awake() override;

    // Game relay: a start while a game is open, or a finish while none is, is ignored.
    void OnGameStarted(int level);
    void OnGameFinished(bool levelComplete, float score = 0.f);

    int GetPlayerLaunchCount() const;
    bool IsFirstTimeAppLaunched() const { return GetPlayerLaunchCount() == 1; }
    // The first-launch date ("yyyy-MM-dd", UTC), fixed on the first call.
    std::string GetPlayerFirstDay();
    // Today (UTC) is exactly `day` calendar days after the first-launch date.
    bool IsPlayerRetentionDay(int day);
    bool IsTodayEventSent(int day) const;
    void CheckMmpLaunchCountEvent();
    void CheckMmpRetentionEvent();

private:
    bool _hasGameStarted = false;
};

}  // namespace Quavel::GameUtils
