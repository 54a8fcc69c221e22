// ExplosionImpact: the short-lived area an explosive player shot leaves. Its trigger
// sphere grows to a radius of 9 m over 0.05 s; every damageable it meets (except the
// player tank, shots and the target the shot hit directly) then receives a hit of 0
// damage: trees fall, enemy tanks flash. It deals no damage itself.
#pragma once

#include "foundation/QVBehaviour.h"

#include <vector>

namespace platform {
class Collider;
class SphereCollider;
}  // namespace platform

namespace Quavel {

class ITakeDamage;

class ExplosionImpact : public QVBehaviour {
public:
    static constexpr float kRadius = 9.f;      // metres, the grown sphere
    static constexpr float kGrowTime = 0.05f;  // seconds of game time
    static constexpr float kSafetyLife = 0.05f;

    // The direct hit, left out of the area (none for a burst on the floor). Held as
    // the node that carries the damageable, so it reads as none once gone.
    Ref<platform::Node> alreadyDamaged;
    Ref<platform::SphereCollider> _sphereColl;
    // Met targets in order of entry, each as the node carrying its damageable.
    std::vector<Ref<platform::Node>> damageableList;

    // creation step: the sphere; safety removal after kSafetyLife
    void Awake() override;
    // first frame: "FireExplosion", then the growth and GlobalExplosion at its end
    void Start() override;
    void OnTriggerEnter(platform::Collider& other) override;
    // Every listed target, in list order: TakeDamage(0, "Player"), then Ejection.
    void GlobalExplosion();

private:
    void Collect(platform::Collider& other);
    bool _exploded = false;
};

}  // namespace Quavel
