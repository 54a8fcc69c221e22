// AnalyticsManager: the usage recorder. The hub relays game starts and finishes to
// it; it keeps the session's games (level, score, status, play time) and named event
// counters. Posting the session record to the publisher's back end is not wired yet.
#pragma once

#include "services/BaseManager.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quavel::GameUtils {

class AnalyticsManager : public BaseManager {
public:
    struct GameData {
        int level = 0;
        float score = 0.f;
        std::optional<std::string> status;  // "WIN", "LOSE", none while open
        int playtime = 0;                   // milliseconds of game time
    };

    void OnGameStarted(int level = 1);
    void OnGameFinished(bool win, float score = 0.f);
    void AddEvent(const std::string& key, int amount = 1);
    void AddCustomEvent(int key, int amount = 1);
    void InterstitialShow() { AddEvent("interstitial_show"); }
    void InterstitialClick() { AddEvent("interstitial_click"); }
    void RewardedShow() { AddEvent("rewarded_show"); }
    void RewardedClick() { AddEvent("rewarded_click"); }
    void BannerShow() { AddEvent("banner_show"); }
    void BannerClick() { AddEvent("banner_click"); }

    const std::vector<GameData>& games() const { return _games; }
    const std::map<std::string, int>& events() const { return _events; }
    int nbStart() const { return _nbStart; }
    int nbWin() const { return _nbWin; }
    int nbLose() const { return _nbLose; }

private:
    std::vector<GameData> _games;
    std::optional<size_t> _gameD;  // index of the open game
    float _gamePlaytime = 0.f;
    std::map<std::string, int> _events;
    int _nbStart = 0, _nbWin = 0, _nbLose = 0;
};

}  // namespace Quavel::GameUtils
