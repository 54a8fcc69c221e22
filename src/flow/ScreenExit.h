// ScreenExit: how a screen's leaving button leaves. The press asks the ads pacing for
// an interstitial and the screen acts only in its completion callback. One exit per
// showing of the screen: further presses while the first is pending (an advert on
// screen, a press in the same frame) do nothing, and a callback that arrives after the
// game has already left the screen's state (the battle ended under the advert) is
// dropped. Arm() on every showing.
#pragma once

#include "flow/Game.h"

#include <functional>

namespace Quavel {

class ScreenExit {
public:
    // The screen is shown in `state`: presses are taken again.
    void Arm(Game::States state) {
        _state = state;
        _pending = false;
    }
    bool pending() const { return _pending; }
    // The leaving press: `act` runs once, in the interstitial's callback.
    void Leave(std::function<void()> act);

private:
    Game::States _state = Game::States::None;
    bool _pending = false;
};

}  // namespace Quavel
