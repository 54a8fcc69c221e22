/*
 * Runs a screen's leaving action once the interstitial reports back, or at once when there is no
 * ads manager. Leave sets the pending flag and only Arm clears it, even if the action is dropped.
 */
#include "flow/ScreenExit.h"

#include "platform/core/Log.h"
#include "services/AdsManager.h"
#include "services/QVManager.h"

namespace Quavel {

void ScreenExit::Leave(std::function<void()> act) {
    if (_pending) return;
    _pending = true;
    const Game::States from = _state;
    platform::Log::Info("Game", "leaving state {} through the interstitial", int(from));
    auto callback = [from, act = std::move(act)] {
        Game* game = QVBehaviour::GAME.get();
        // With no game, or when armed with None, there is no state to compare and the action runs.
        if (game && from != Game::States::None && game->state() != from) {
            platform::Log::Info("Game", "interstitial over after state {} had ended", int(from));
            return;
        }
        platform::Log::Info("Game", "interstitial over: leaving state {}", int(from));
        if (act) act();
    };
    GameUtils::QVManager* hub = QVBehaviour::QVMANAGER.get();
    if (hub && hub->adsManager) {
        hub->adsManager->ShowInterstitial(callback);
    } else {
        callback();
    }
}

}  // namespace Quavel
