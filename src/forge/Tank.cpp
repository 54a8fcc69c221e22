#include "forge/Tank.h"

#include "battle/Player.h"
#include "platform/core/Log.h"

namespace Quavel {

using namespace platform;

void Tank::BuildTank() {
    Player* p = player();
    if (!p) {
        Log::Error("Forge", "BuildTank: no player to hand the tank to");
        return;
    }
    node().SetParent(&p->node(), true);

    DestroyInactives(canon);
    DestroyInactives(wheels);
    DestroyInactives(bottom);
    DestroyInactives(head);

    // The canon turns with the turret, the wheels go with the hull.
    if (canon && head) canon->SetParent(head, true);
    if (wheels && bottom) wheels->SetParent(bottom, true);

    p->_botTank = bottom;
    p->_topTank = head;
    p->currentTank = this;

    node().SetLocalEulerAngles(vec3(0));
    node().SetLocalPosition(vec3(0));

    if (spawnBullet && p->_topTank) spawnBullet->SetParent(p->_topTank, true);

    InitStats();
}

void Tank::DestroyInactives(Node* part) {
    if (!part) return;
    for (auto& child : part->children()) {
        if (!child->activeInHierarchy()) scene().Destroy(child.get());
    }
}

void Tank::InitStats() {
    statsParts.clear();
    for (StatHolder* h : node().GetComponentsInChildren<StatHolder>(false)) {
        statsParts.emplace_back(h);
        if (!h->stat) {
            Log::Warn("Forge", "stat holder on '{}' has no stats asset", h->node().Path());
            continue;
        }
        stats.hp += h->stat->hp;
        stats.moveSpeed += h->stat->tankSpeed;
        stats.reloadTimer += h->stat->reloadCanonTimer;
        stats.damageBullet += h->stat->bulletDamage;
        stats.topTankrotationSpeed += h->stat->rotationSpeed;
    }
    if (Player* p = player()) p->ApplyStats();
}

}  // namespace Quavel
