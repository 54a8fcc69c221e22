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

namespace platform::ui {
class Joystick;
}
namespace Quavel {
class Map;
class Player;
}  // namespace Quavel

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
    struct Target {
        platform::Node* node = nullptr;  // none: no enemy left
        bool inSight = false;
    };
    Target _ChooseTarget(Quavel::Map& arena, platform::vec3 me) const;
    // Turns the turret toward `target`; how far off it points, degrees (180: no target).
    float _AimTurret(platform::ui::Joystick& turn, Quavel::Player& player, platform::Node* target,
                     platform::vec3 me);
    // Where the hull wants to go (not normalised; zero: nowhere); dist: metres to the
    // target on the ground.
    platform::vec3 _HullDirection(Quavel::Map& arena, const Target& t, platform::vec3 me,
                                  float dist, float dt);
    void _Drive(platform::ui::Joystick& move, platform::vec3 want);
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
