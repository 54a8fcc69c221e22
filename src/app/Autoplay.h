// Autoplay: a bot that plays the game through the same controls a player uses, for
// tests, demos and balance runs (`--autoplay`). It is an input source: it holds the
// on-screen sticks, presses the fire button and the menu buttons, and drags parts on
// the home screen with the pointer.
//
//   Home      waits for the chest to finish, then one drag at a time: a part onto an
//             equal equipped part (merge in place), two equal grid parts together,
//             the best grid part onto an empty forge slot, or a weaker equipped part
//             back to the grid to make room; when nothing is left to improve, play.
//   Playing   turns the turret toward the nearest enemy in sight (else the nearest),
//             fires while it points at it (leading it), and keeps moving: closer
//             when far, away when too close, sideways in between (closer in against
//             the last enemy), round obstacles to a spot that sees the target when it
//             is out of sight, and a new way out when stuck.
//   Win/Lose  presses next or retry after a short look at the result.
//   Ads       a full-screen ad is closed with its close button once it allows it.
//
// Each finished battle is logged in one line (tag "Autoplay") and printed on stdout:
//   autoplay: battle 3 level 2 won 54.2 s destroyed 4/4 hp 12/31 blind 6 s
// ("blind": seconds with no enemy in sight); the start of each battle and each
// destruction are logged as they happen.
// After `battles` battles (0: no limit) the game quits as a player would.
//
// The home screen's moves are HomePlanner's, the battle BattlePilot's; this class
// follows the game's screens, closes ads, presses through the result screens and logs.
#pragma once

#include "app/BattlePilot.h"
#include "app/HomePlanner.h"
#include "app/NodeLookup.h"
#include "platform/input/InputSystem.h"

#include <cstdint>

namespace app {

class Autoplay : public platform::InputSource {
public:
    struct Settings {
        int battles = 0;    // quit after this many battles (0: play on)
        uint64_t seed = 1;  // the bot's own choices (the game's random source stays untouched)
        // > 1: on the first home screen the bot is handed the parts that winning levels
        // 1 .. rewardsBefore - 1 would have given (two tier-0 parts and one reward part each).
        int rewardsBefore = 0;
    };
    explicit Autoplay(Settings s);

    void Update(platform::InputSystem& input, float realDt) override;

    int battlesPlayed() const { return battles_; }
    int battlesWon() const { return wins_; }

private:
    enum class Phase { Other, Home, Playing, Result };

    void _Result(platform::Scene& scene, float dt);
    void _EnterPhase(Phase p, platform::Scene& scene);
    void _BattleOver(bool won);

    Settings settings_;
    NodeLookup nodes_;
    HomePlanner home_;
    BattlePilot pilot_;
    Phase phase_ = Phase::Other;
    float phaseTime_ = 0;  // seconds of real time in this phase
    float adWait_ = 0;     // seconds until the next look for an ad's close button
    int battles_ = 0, wins_ = 0;
    bool resultPressed_ = false;
};

}  // namespace app
