// RoamBehaviour: drives an enemy tank from way point to way point in an endless loop.
// Each physics step it sets the body's velocity toward the current way point (set,
// not integrated: the physics engine's drag and friction stop the tank when roaming
// stops) and eases the hull's heading toward it.
//
// The way points are the root `wayPointsParent` and every active node below it, depth
// first. The root is a child of the tank in the template and is moved out under
// GAME.bin on the first frame, so the way points stay where the map put them. The
// route runs root, 1, 2, ..., last, then 1, 2, ..., last again: the root only once.
// A tank without way points stands where it is (it still aims and fires).
#pragma once

#include "foundation/QVBehaviour.h"

#include <vector>

namespace Quavel {

class EnemyTank;

class RoamBehaviour : public QVBehaviour {
public:
    Ref<platform::Node> wayPointsParent;         // root of this tank's way points
    std::vector<Ref<platform::Node>> wayPoints;  // the route, built on the first frame
    bool canRoam = true;    // driving and steering allowed; off during a halting charge
    int aiTargetIndex = 0;  // index of the current way point
    Ref<platform::Node> aiCurrentTarget;
    float distanceThreshold = 0.35f;  // horizontal metres at which a way point is reached
    Ref<platform::Node> aiSteer;      // moves with the tank; used to find the heading
    float aiSpeed = 0.15f;            // replaced by the tank's summed speed (× Δ = m/s)
    float lerpValue = 5.f;            // heading easing per second
    Ref<platform::Node> _finaleDest;  // the last way point of the route
    Ref<EnemyTank> _enemy;

    void Start() override;
    // advances to the next way point when the current one is reached
    void Update() override;
    void CheckReachedFinalDest();
    // velocity and heading
    void FixedUpdate() override;
    void UpdatePosition(platform::vec3 movementDirection);
};

}  // namespace Quavel
