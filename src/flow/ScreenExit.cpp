#include "flow/ScreenExit.h"

#include "services/QVManager.h"

namespace Quavel {

void ScreenExit::Leave(std::function<void()> act) {
    if (_pending) return;
    _pending = true;
    const Game::States from = _state;
    auto callback = [from, act = std::move(act)] {
        Game* game = QVBehaviour::GAME.get();
        if (game && from != Game::States::None && game->state() != from) return;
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
