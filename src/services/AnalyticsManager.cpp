#include "services/AnalyticsManager.h"

#include "platform/scene/Time.h"

namespace Quavel::GameUtils {

using namespace platform;

namespace {
int Millis(float seconds) {
    return int(double(seconds) * 1000.0);  // truncated toward zero
}
}  // namespace

void AnalyticsManager::OnGameStarted(int level) {
    if (_gameD) _games[*_gameD].playtime = Millis(Time::time() - _gamePlaytime);
    GameData g;
    g.level = level;
    _games.push_back(g);
    _gameD = _games.size() - 1;
    _gamePlaytime = Time::time();
    ++_nbStart;
}

void AnalyticsManager::OnGameFinished(bool win, float score) {
    if (!_gameD) return;
    GameData& g = _games[*_gameD];
    g.score = score;
    g.playtime = Millis(Time::time() - _gamePlaytime);
    --_nbStart;
    if (win) {
        g.status = "WIN";
        ++_nbWin;
    } else {
        g.status = "LOSE";
        ++_nbLose;
    }
    _gameD.reset();
}

void AnalyticsManager::AddEvent(const std::string& key, int amount) {
    _events[key] += amount;
}

void AnalyticsManager::AddCustomEvent(int key, int amount) {
    if (key < 0 || key > 15) return;
    AddEvent("custom_event_" + std::to_string(key), amount);
}

}  // namespace Quavel::GameUtils
