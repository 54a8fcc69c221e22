#include "battle/Map.h"

#include "flow/Game.h"

#include <algorithm>

namespace Quavel {

using namespace platform;

int Map::EnemyCount() const {
    return int(std::count_if(enemyList.begin(), enemyList.end(),
                             [](const Ref<Node>& n) { return bool(n); }));
}

void Map::Start() {
    enemyList.clear();
    if (!enemies) return;
    for (auto& child : enemies->children()) enemyList.emplace_back(child.get());
}

void Map::RemoveFromList(Node* t) {
    auto it = std::find_if(enemyList.begin(), enemyList.end(),
                           [t](const Ref<Node>& n) { return n.get() == t; });
    if (it != enemyList.end()) enemyList.erase(it);
    InvokeCallback(3.f, [this] {
        if (enemyList.empty() && GAME) GAME->Win();
    });
}

}  // namespace Quavel
