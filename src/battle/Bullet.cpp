/*
 * Decides what a player's shot does with each collider it meets: hurt it, burst on it or ignore
 * it. OnTriggerEnter sorts the colliders and passes damageable ones to Touch, which acts once per
 * shot. A normal shot is removed on its hit, while an explosive one leaves an explosion area
 * behind. Both kinds are also removed by the timer set in Start.
 */
#include "battle/Bullet.h"

#include "battle/BattleFx.h"
#include "battle/BattleSounds.h"
#include "battle/ExplosionImpact.h"
#include "battle/ITakeDamage.h"
#include "battle/Player.h"
#include "foundation/GameLayers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/tween/Tween.h"

namespace Quavel {

using namespace platform;

void Bullet::Start() {
    scene().Destroy(&node(), kLifetime);
    _layerGround = GameLayers::kGround;
}

void Bullet::OnTriggerEnter(Collider& other) {
    if (HasTag(other, Tags::Tank) || HasTag(other, Tags::Bullet)) return;
    // Only solid colliders count: an enemy's target sensor or an explosion area is
    // neither a target nor an obstacle.
    if (other.isTrigger()) return;
    // Comes before the _burst test, so an explosive shot that has just burst on the floor can
    // still hurt a damageable in its last 0.1 s.
    if (ITakeDamage::Of(other)) {
        _enemyTouched = true;
        Touch(ITakeDamage::NodeOf(other));
        return;
    }
    // A normal shot flies through everything that cannot be damaged.
    if (_enemyTouched || _typeBullet == TypeBullet::normal) return;
    if (_burst) return;  // one burst per shot, even if it meets a wall right after the floor
    const vec3 at = node().position();
    if (HasTag(other, Tags::Ground)) {
        BattleFx::Spawn("ExplosionImpact", at, 1.f);
        HitFX(1.5f);
    } else if (Node* fx = BattleFx::Spawn("BulletImpactNoMark", at, 2.5f)) {
        fx->SetLocalEulerAngles(vec3(-90, 0, 0));
    }
    BattleFx::CamShake(0.2f, 2.f, 2.f);
    _burst = true;
    scene().Destroy(&node(), 0.1f);
}

void Bullet::Touch(Node* touched) {
    // The flag is set before the component lookup below, so a node without an ITakeDamage also
    // uses up the one hit.
    if (_onceTouch || !touched) return;
    BattleSounds::Play({"BigExplosion", 1.f, 0.5f, 1.5f}, {"UI1", 1.f, 0.5f, 0.75f});
    _onceTouch = true;
    ITakeDamage* target = touched->GetComponent<ITakeDamage>();
    if (!target) return;
    BattleFx::Spawn("HitSpark", node().position(), 1.f);
    if (_typeBullet == TypeBullet::normal) {
        Tweens::Kill(&node());
        HitFX(1.f);
        target->TakeDamage(damage, "Player");
        vec3 from = PLAYER ? PLAYER->node().position() : node().position();
        target->Ejection(from - vec3(0, 5, 0), 1500.f);
        scene().Destroy(&node());
        return;
    }
    HitFX(1.5f);
    target->TakeDamage(damage, "Player");
    // The node itself stays until the timer from Start removes it. Meanwhile _enemyTouched
    // prevents a burst and _onceTouch a second hit.
    for (auto& child : node().children()) child->SetActive(false);
    if (Node* area = BattleFx::Spawn("ExplosionImpact", node().position(), 1.f)) {
        if (auto* e = area->GetComponent<ExplosionImpact>()) e->alreadyDamaged = touched;
    }
    BattleFx::CamShake(0.2f, 2.f, 2.f);
}

void Bullet::HitFX(float scale) {
    BattleFx::ImpactMark(node().position(), _layerGround, scale);
}

}  // namespace Quavel
