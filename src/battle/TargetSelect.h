// TargetSelect: an enemy tank's sensor. It sits on a trigger volume below the tank;
// any tank (tag "Tank" or "Enemy") that enters it during a battle becomes the enemy's
// target at once. The most recent one wins; leaving the sensor changes nothing.
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel {

class EnemyTank;

class TargetSelect : public QVBehaviour {
public:
    Ref<EnemyTank> enemyTank;  // on this node or the nearest ancestor that has one

    void Start() override;
    void OnTriggerEnter(platform::Collider& other) override;
};

}  // namespace Quavel
