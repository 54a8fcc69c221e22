// The bot in battle (see Autoplay.h): turns the turret toward the nearest enemy in
// sight (else the nearest), fires while it points at it (leading it), and keeps the
// hull moving in a distance band round it, with a detour to a spot that sees the
// target when it is out of sight and a new way out when stuck. It plays through the
// on-screen sticks and the fire button, as a player does.
#pragma once

#include "app/NodeLookup.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <random>

namespace app {

class BattlePilot {
public:
    // rngSeed: the pilot's own choices (which way to circle, where to break out).
    BattlePilot(NodeLookup& nodes, uint64_t rngSeed);

    // A battle starts; `number` counts from 1 (logged).
    void Begin(int number);
    // One frame of the battle; dt: seconds of real time.
    void Update(platform::Scene& scene, float dt);
    // Lets go of both sticks (when the battle screen goes).
    void ReleaseSticks(platform::Scene& scene);

    // The battle so far.
    int level() const { return battleLevel_; }
    int enemiesAtStart() const { return enemiesAtStart_; }
    float battleTime() const { return battleTime_; }  // seconds of game time
    float blindTime() const { return blindTime_; }    // seconds of game time, no enemy in sight

private:
    // Picks a spot to drive to that sees `target` (ground points, metres).
    void _PlanDetour(platform::vec3 me, platform::vec3 target);

    NodeLookup& nodes_;
    std::mt19937_64 rng_;
    int battleLevel_ = 1;
    int enemiesAtStart_ = 0;
    float battleTime_ = 0;  // seconds of game time
    float blindTime_ = 0;   // seconds of game time with no enemy in sight
    int enemiesLeft_ = 0;
    platform::vec3 lastPos_{0.f};
    float stuckFor_ = 0, escapeFor_ = 0, sideFor_ = 0, fireWait_ = 0;
    platform::vec3 escapeDir_{0.f};
    platform::vec3 detour_{0.f};  // a spot that sees the target, driven to while blind
    float detourFor_ = 0, blindFor_ = 0;
    float side_ = 1;
};

}  // namespace app
