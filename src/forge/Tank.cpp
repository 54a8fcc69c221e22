#include "forge/Tank.h"

#include "platform/core/Log.h"

namespace Quavel {

using namespace platform;

void Tank::BuildTank() {
    // Its own size again: the forge's stand may have shrunk it to fit (DisplayTankFit).
    node().SetLocalScale(vec3(1.f));
    DestroyInactives(canon.get());
    DestroyInactives(wheels.get());
    DestroyInactives(bottom.get());
    DestroyInactives(head.get());

    // The canon turns with the turret, the wheels go with the hull.
    if (canon && head) canon->SetParent(head.get(), true);
    if (wheels && bottom) wheels->SetParent(bottom.get(), true);
    // Shots leave from the turret, wherever it turns.
    if (spawnBullet && head) spawnBullet->SetParent(head.get(), true);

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
        stats.Add(*h->stat);
    }
}

}  // namespace Quavel
