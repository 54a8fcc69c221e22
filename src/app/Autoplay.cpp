/*
 * Each frame the game's state is mapped to a phase, and the frame goes to the home planner, the
 * battle pilot or the result handler. A phase change is handled first, so a finished battle is
 * counted and the new screen's helper is reset before it runs. The look for an ad's close button
 * comes next and can use up the frame. Both helpers work through the one node lookup held here.
 */
#include "app/Autoplay.h"

#include "battle/Map.h"
#include "battle/Player.h"
#include "flow/Game.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace app {

using namespace platform;
using namespace Quavel;

namespace {

constexpr float kResultLook = 2.f;  // s on a result screen before next / retry

Game* TheGame() {
    return QVBehaviour::GAME.get();
}

}  // namespace

// The multiplier is odd, so different seeds stay different when the product wraps at 2^64; seed 0
// gives 17.
Autoplay::Autoplay(Settings s)
    : settings_(s),
      home_(nodes_, s.rewardsBefore),
      pilot_(nodes_, s.seed * 0x9E3779B97F4A7C15ull + 17) {}

void Autoplay::Update(InputSystem& input, float realDt) {
    Scene& scene = input.scene();
    Game* g = TheGame();
    Phase p = Phase::Other;
    if (g) {
        switch (g->state()) {
            case Game::States::Home:
                p = Phase::Home;
                break;
            case Game::States::Playing:
                p = Phase::Playing;
                break;
            case Game::States::Win:
            case Game::States::Lose:
                p = Phase::Result;
                break;
            default:
                break;
        }
    }
    if (p != phase_) _EnterPhase(p, scene);
    phaseTime_ += realDt;
    // A full-screen ad (an interstitial between screens) is closed as soon as it lets
    // itself be closed; the game waits behind it.
    adWait_ -= realDt;
    // Looks about four times a second of real time; a successful press ends the frame, so no phase
    // handler acts on it.
    if (adWait_ <= 0) {
        adWait_ = 0.25f;
        if (nodes_.Press(scene, "bCloseAd")) return;
    }
    switch (phase_) {
        case Phase::Home:
            home_.Update(input, realDt, phaseTime_);
            break;
        case Phase::Playing:
            pilot_.Update(scene, realDt);
            break;
        case Phase::Result:
            _Result(scene, realDt);
            break;
        case Phase::Other:
            break;
    }
}

void Autoplay::_EnterPhase(Phase p, Scene& scene) {
    if (phase_ == Phase::Playing) pilot_.ReleaseSticks(scene);
    // Only a battle that reaches Win or Lose counts; one left for another screen is neither logged
    // nor added.
    if (phase_ == Phase::Playing && p == Phase::Result) {
        Game* g = TheGame();
        _BattleOver(g && g->state() == Game::States::Win);
    }
    phase_ = p;
    phaseTime_ = 0;
    home_.Reset();
    resultPressed_ = false;
    // battles_ holds finished battles, so the first is number 1 and an abandoned one's number is
    // used again.
    if (p == Phase::Playing) pilot_.Begin(battles_ + 1);
}

void Autoplay::_BattleOver(bool won) {
    ++battles_;
    if (won) ++wins_;
    int destroyed = 0;
    Game* g = TheGame();
    // With 4 enemies at the start and 1 still listed, 3 were destroyed; without a map it stays 0.
    if (g && Map::Current())
        destroyed = pilot_.enemiesAtStart() - int(Map::Current()->enemyList.size());
    Player* pl = QVBehaviour::PLAYER.get();
    float hp = pl ? std::max(0.f, pl->currentHealth) : 0.f;
    float maxHp = pl ? pl->maxHealth : 0.f;
    std::string line = fmt::format(
        "battle {} level {} {} {:.1f} s destroyed {}/{} hp {:.0f}/{:.0f} blind {:.0f} s", battles_,
        pilot_.level(), won ? "won" : "lost", pilot_.battleTime(), destroyed,
        pilot_.enemiesAtStart(), hp, maxHp, pilot_.blindTime());
    Log::Info("Autoplay", "{}", line);
    std::printf("autoplay: %s\n", line.c_str());
    std::fflush(stdout);
    if (settings_.battles > 0 && battles_ >= settings_.battles) Application::Quit();
}

// ---------------------------------------------------------------- result screens

void Autoplay::_Result(Scene& scene, float dt) {
    if (resultPressed_ || phaseTime_ < kResultLook) return;
    Game* g = TheGame();
    const char* button = g && g->state() == Game::States::Win ? "bNext" : "bRetry";
    // A failed press leaves this false, so the button is tried again next frame.
    resultPressed_ = nodes_.Press(scene, button);
}

}  // namespace app
