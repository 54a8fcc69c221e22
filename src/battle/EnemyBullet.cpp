#include "battle/EnemyBullet.h"

#include "battle/BattleFx.h"
#include "battle/BattleSounds.h"
#include "battle/ITakeDamage.h"
#include "foundation/GameLayers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Rigidbody.h"
#include "platform/tween/Tween.h"

namespace Quavel {

using namespace platform;

void EnemyBullet::Start() {
    _layerGround = GameLayers::kGround;
    InvokeCallback(kLifetime, [this] {
        Tweens::Kill(&node());
        scene().Destroy(&node());
    });
}

bool EnemyBullet::IsShooter(const Collider& other) const {
    Component* shooter = enemyTank.get();
    if (!shooter) return false;
    const Node& tank = shooter->node();
    if (&other.node() == &tank || other.node().IsChildOf(&tank)) return true;
    Rigidbody* rb = other.attachedRigidbody();
    return rb && &rb->node() == &tank;
}

void EnemyBullet::OnTriggerEnter(Collider& other) {
    if (!tankBullet || _done) return;
    // Other volumes (a tank's target sensor, an explosion area, another shot) are
    // neither targets nor obstacles: only solid colliders stop a shot.
    if (other.isTrigger()) return;
    const bool tank = HasTag(other, Tags::Tank);
    const bool enemy = HasTag(other, Tags::Enemy);
    if (tank || enemy) {
        if (enemy && IsShooter(other)) return;
        InflictDamage(ITakeDamage::NodeOf(other));
        return;
    }
    if (HasTag(other, Tags::Ground)) return;  // enemy shots pass through the floor
    // Any other volume is an obstacle: the shot shrinks away.
    _done = true;
    Tween::Scale(&node(), 0.1f, 0.1f).OnComplete([this] {
        Tweens::Kill(&node());
        scene().Destroy(&node());
    });
}

void EnemyBullet::InflictDamage(Node* other) {
    if (!other) return;  // a tagged volume without a damageable (a tank's sensor)
    ITakeDamage* target = other->GetComponent<ITakeDamage>();
    if (!target) return;
    _done = true;
    BattleFx::Spawn("HitSpark", node().position(), 1.f);
    target->TakeDamage(damage, "Enemy");
    RaycastExplosion();
    Tweens::Kill(&node());
    scene().Destroy(&node());
}

void EnemyBullet::RaycastExplosion() {
    BattleSounds::Play({"ShortExplosion", 0.75f, 0.7f, 1.2f}, {"Jump1", 1.f, 0.5f, 0.75f});
    BattleFx::Spawn("SmokeExplosion", node().position(), 5.f);
    BattleFx::CamShakeMini();
    BattleFx::ImpactMark(node().position(), _layerGround, 15.f);
}

}  // namespace Quavel
