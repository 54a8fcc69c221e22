// EnemyBullet: an enemy tank's shot, moved by a tween from the muzzle (the firing
// enemy drives it) and hitting through its trigger volume. It hurts the player tank
// and every enemy tank but the one that fired it, passes through the floor, fades out
// on any other obstacle, and lives at most 10 s. Trees are never felled by it.
#pragma once

#include "foundation/QVBehaviour.h"

namespace platform {
class Collider;
}

namespace Quavel {

class EnemyBullet : public QVBehaviour {
public:
    static constexpr float kLifetime = 10.f;  // seconds of game time

    bool tankBullet = false;  // armed by the firing enemy; an unarmed shot hits nothing
    int _layerGround = 0;     // the Ground layer's number
    float damage = 0;         // set by the firing enemy
    // The firing enemy's component (its EnemyTank): the shot never hurts the tank
    // whose node carries it.
    Ref<platform::Component> enemyTank;

    void Start() override;
    void OnTriggerEnter(platform::Collider& other) override;
    // Damage to the tank `other`, burst, removal.
    void InflictDamage(platform::Node* other);
    void RaycastExplosion();

private:
    bool IsShooter(const platform::Collider& other) const;
    bool _done = false;  // hit or fading: acts no more
};

}  // namespace Quavel
