/*
 * Start fills the enemy list from the container's children; RemoveFromList shrinks it, notifies
 * listeners and then the remaining enemies, and schedules the win check.
 */
#include "battle/Map.h"

#include "flow/Game.h"

#include <algorithm>

namespace Quavel {

using namespace platform;

Map* Map::Current() {
    Game* g = GAME.get();
    Node* root = g ? g->mapNode() : nullptr;
    return root ? root->GetComponent<Map>() : nullptr;
}

void Map::Start() {
    enemyList.clear();
    if (!enemies) return;
    for (auto& child : enemies->children()) enemyList.emplace_back(child.get());
}

int Map::EnemyCount() const {
    return int(std::count_if(enemyList.begin(), enemyList.end(),
                             [](const Ref<Node>& n) { return bool(n); }));
}

void Map::RemoveFromList(Node* t) {
    auto it = std::find_if(enemyList.begin(), enemyList.end(),
                           [t](const Ref<Node>& n) { return n.get() == t; });
    if (t && it != enemyList.end()) {
        enemyList.erase(it);
        onEnemyRemoved.Raise(t);
    }
    // Loops over a copy, so an UpdateList that changes enemyList cannot invalidate the iteration.
    for (auto& n : std::vector<Ref<Node>>(enemyList)) {
        if (!n) continue;
        for (auto& c : n->components())
            if (auto* e = dynamic_cast<IMapEnemy*>(c.get())) e->UpdateList(t);
    }
    // Counted when the delay ends: with the last two kills at 0 s and 2 s, the check at 3 s
    // already finds none left.
    InvokeCallback(kWinDelay, [this] {
        if (EnemyCount() == 0 && GAME) GAME->Win();
    });
}

}  // namespace Quavel
