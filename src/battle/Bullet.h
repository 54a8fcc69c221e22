// Bullet: the player's shot. Its node has a rigidbody (pushed once by Player::Shoot)
// and a trigger volume; it lives at most 2 s (so a shot that leaves the arena is gone
// by then). It hurts the first damageable it meets that is not the player tank or
// another shot; an explosive shot also bursts on the floor and on obstacles.
#pragma once

#include "battle/TypeBullet.h"
#include "foundation/QVBehaviour.h"

namespace platform {
class Collider;
}

namespace Quavel {

class Bullet : public QVBehaviour {
public:
    static constexpr float kLifetime = 2.f;  // seconds of game time

    TypeBullet _typeBullet = TypeBullet::explosive;  // set in the shot template
    bool _enemyTouched = false;                      // a damageable was hit
    int _layerGround = 0;     // the Ground layer's number (not a one-bit mask)
    bool _onceTouch = false;  // the hit has been processed
    float damage = 0;         // set by Player::Shoot

    // first frame: removal after kLifetime; _layerGround
    void Start() override;
    void OnTriggerEnter(platform::Collider& other) override;
    // The hit on a damageable node (at most once per shot).
    void Touch(platform::Node* touched);
    // Impact mark on whatever lies under the shot.
    void HitFX(float scale);

private:
    bool _burst = false;  // burst on the floor or an obstacle; removal follows in 0.1 s
};

}  // namespace Quavel
