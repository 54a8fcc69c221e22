#include "battle/ExplosionImpact.h"

#include "battle/BattleFx.h"
#include "battle/ITakeDamage.h"
#include "foundation/GameLayers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"

#include <algorithm>

namespace Quavel {

using namespace platform;

void ExplosionImpact::Awake() {
    QVBehaviour::Awake();
    _sphereColl = GetComponent<SphereCollider>();
    scene().Destroy(&node(), kSafetyLife);
}

void ExplosionImpact::Start() {
    BattleFx::Spawn("FireExplosion", node().position() + vec3(0, 1, 0), 1.5f);
    float r0 = _sphereColl ? _sphereColl->radius() : 0.f;
    Tween::Float(this, r0, kRadius, kGrowTime, [this](float r) {
        if (_sphereColl) _sphereColl->SetRadius(r);
    }).OnComplete([this] {
        GlobalExplosion();
        scene().Destroy(&node());
    });
}

void ExplosionImpact::OnTriggerEnter(Collider& other) {
    Collect(other);
}

void ExplosionImpact::Collect(Collider& other) {
    if (HasTag(other, Tags::Tank) || HasTag(other, Tags::Bullet)) return;
    Node* n = ITakeDamage::NodeOf(other);
    if (!n || alreadyDamaged.get() == n) return;
    for (auto& d : damageableList)
        if (d.get() == n) return;
    damageableList.emplace_back(n);
}

void ExplosionImpact::GlobalExplosion() {
    if (_exploded) return;
    _exploded = true;
    // The growth lasts only two or three physics steps, and its last radius is set in
    // the frame's tween phase, after that frame's step: what the grown sphere covers
    // but no step has reported yet is taken in here, after the reported entries, so
    // everything within the full radius is reached whatever the frame rate.
    if (_sphereColl && _sphereColl->enabled()) {
        for (auto& c : Physics::OverlapSphere(node().position(), kRadius, LayerMask::kAllLayers,
                                              QueryTriggerInteraction::Ignore)) {
            if (c && c.get() != _sphereColl.get() && c->enabled()) Collect(*c);
        }
    }
    const vec3 from = node().position() - vec3(0, 2.5f, 0);
    std::vector<Ref<Node>> targets = damageableList;
    for (auto& n : targets) {
        if (!n) continue;
        ITakeDamage* d = n->GetComponent<ITakeDamage>();
        if (!d) continue;
        d->TakeDamage(0.f, "Player");
        d->Ejection(from, 1500.f);
    }
}

}  // namespace Quavel
