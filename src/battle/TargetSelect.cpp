#include "battle/TargetSelect.h"

#include "battle/EnemyTank.h"
#include "battle/ITakeDamage.h"
#include "flow/Game.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace Quavel {

using namespace platform;

void TargetSelect::Start() {
    enemyTank = node().GetComponentInParent<EnemyTank>();
}

void TargetSelect::OnTriggerEnter(Collider& other) {
    Game* g = game();
    if (!g || g->state() != Game::States::Playing || !enemyTank) return;
    // Other volumes (sensors, shots, explosion areas) are not tanks.
    if (other.isTrigger()) return;
    if (!HasTag(other, "Tank") && !HasTag(other, "Enemy")) return;
    // The tank is the tagged node: the collider's own, or its body's.
    Node* tank = &other.node();
    if (!tank->CompareTag("Tank") && !tank->CompareTag("Enemy") && other.attachedRigidbody())
        tank = &other.attachedRigidbody()->node();
    if (tank == &enemyTank->node()) return;  // its own hull is no target
    enemyTank->mainTarget = tank;
}

}  // namespace Quavel
