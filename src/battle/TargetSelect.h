// TargetSelect: an enemy tank's sensor, a sphere of `radius` metres round its node
// (below the tank). Any tank (tag "Tank" or "Enemy") that enters it during a battle
// becomes the enemy's target at once; the most recent one wins, and leaving the sensor
// changes nothing.
//
// The sphere is a query, not a trigger body: every kQuerySteps physics steps the
// sensor asks the world's broadphase which solid colliders' bounding boxes touch it
// (a box a little bigger than a turned hull: nothing at 12 m) and compares the tanks found
// with those found the time before. A 12 m trigger riding on every tank overlapped
// nearly every other tank, tree and shot in a crowded field, and Bullet kept a
// contact pair for each of them on every step; the query costs one broadphase look
// every 0.1 s. Tanks entering at home are remembered (so they do not count as
// entering when the battle starts), exactly as a trigger's enter event would be.
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/physics/Collider.h"

#include <vector>

namespace Quavel {

class EnemyTank;

class TargetSelect : public QVBehaviour {
public:
    // Physics steps between two looks (0.1 s of game time): a tank at full speed is
    // never more than half a metre inside the sphere when it is noticed.
    static constexpr int kQuerySteps = 5;

    Ref<EnemyTank> enemyTank;  // on this node or the nearest ancestor that has one
    float radius = 12.f;       // metres (scene value)

    void Start() override;
    void FixedUpdate() override;

    // Looks now: the tanks touching the sphere that were not inside at the last look
    // have entered; in a battle the last of them becomes the target.
    void Sense();

private:
    std::vector<Ref<platform::Node>> _inside;  // tanks inside at the last look
    std::vector<Ref<platform::Node>> _found;   // scratch of one look
    std::vector<Ref<platform::Collider>> _touching;
    int _stepsToLook = 0;
};

}  // namespace Quavel
