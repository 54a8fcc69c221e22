#include "battle/TargetSelect.h"

#include "battle/EnemyTank.h"
#include "battle/ITakeDamage.h"
#include "flow/Game.h"
#include "foundation/GameLayers.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace Quavel {

using namespace platform;

namespace {

// The tank a solid collider belongs to: the tagged node, its own or its body's.
Node* TankOf(Collider& c) {
    Node* n = &c.node();
    if (n->CompareTag(Tags::Tank) || n->CompareTag(Tags::Enemy)) return n;
    if (Rigidbody* rb = c.attachedRigidbody()) {
        Node* b = &rb->node();
        if (b->CompareTag(Tags::Tank) || b->CompareTag(Tags::Enemy)) return b;
    }
    return nullptr;
}

}  // namespace

void TargetSelect::Start() {
    enemyTank = node().GetComponentInParent<EnemyTank>();
    // Sensors of tanks made together look on different steps.
    _stepsToLook = 1 + int(unsigned(-node().GetInstanceID()) % unsigned(kQuerySteps));
}

void TargetSelect::FixedUpdate() {
    if (--_stepsToLook > 0) return;
    _stepsToLook = kQuerySteps;
    Sense();
}

void TargetSelect::Sense() {
    if (!enemyTank) return;
    Node* self = &enemyTank->node();
    _found.clear();
    // Shots, sensors and explosion areas are no tanks; floors and obstacles neither.
    Physics::OverlapSphereBounds(node().position(), radius, _touching, ~(1 << GameLayers::kGround),
                                 QueryTriggerInteraction::Ignore);
    for (auto& c : _touching) {
        if (!c) continue;
        Node* tank = TankOf(*c);
        if (!tank || tank == self) continue;  // its own hull is no target
        if (std::find(_found.begin(), _found.end(), tank) == _found.end())
            _found.emplace_back(tank);
    }
    Node* entered = nullptr;  // the last one found that was not inside before
    for (auto& t : _found)
        if (std::find(_inside.begin(), _inside.end(), t) == _inside.end()) entered = t.get();
    _inside.swap(_found);
    Game* g = game();
    if (entered && g && g->state() == Game::States::Playing) enemyTank->mainTarget = entered;
}

}  // namespace Quavel
