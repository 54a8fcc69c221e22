// Map: the root component of an arena. One template per level comes from the
// resource catalogue (Maps/Map<n>.json, built by content/ArenaBuilder); Game clones it
// under its own node on every entry to the home screen and destroys it on the next,
// so every battle starts on a fresh map with fresh enemies. The flow keeps only the
// clone's root node; the battle reads the map on it (Map::Current).
//
// It holds the player's spawn points and the container of the enemy tanks, keeps the
// list of living enemies, and decides victory: each destroyed enemy is taken off the
// list (the ranking and the other enemies' target lists follow) and 3 s of game time
// later the battle is won if the list is empty. The check belongs to the map, so
// leaving the battle (the map is replaced on Home) cancels it; a map with no enemies
// never wins by itself.
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/scene/Event.h"

#include <vector>

namespace Quavel {

// What the map asks of every enemy still alive when another one is destroyed
// (EnemyTank implements it): forget `t` as a target.
class IMapEnemy {
public:
    virtual ~IMapEnemy() = default;
    virtual void UpdateList(platform::Node* t) = 0;
};

class Map : public QVBehaviour {
public:
    static constexpr float kWinDelay = 3.f;  // seconds of game time after a destruction

    // The arena now in the scene: the Map on the root that GAME cloned on the last
    // Home (GAME->mapNode()); none before the first Home or without a Game.
    static Map* Current();

    std::vector<Ref<platform::Node>> spawnPoints;  // player start positions and headings
    Ref<platform::Node> enemies;                   // direct children: the enemy tanks
    std::vector<Ref<platform::Node>> enemyList;    // the living enemies
    // Raised when a living enemy leaves the list (the battle's ranking listens), before
    // the other enemies forget it as a target.
    platform::Event<platform::Node*> onEnemyRemoved;

    // Living enemies (destroyed nodes not counted).
    int EnemyCount() const;
    // A destroyed enemy leaves the list (a second call for it changes nothing there);
    // every call schedules one check: 3 s later an empty list wins the battle.
    void RemoveFromList(platform::Node* t);

    // first frame: every direct child of `enemies`, in sibling order
    void Start() override;
};

}  // namespace Quavel
