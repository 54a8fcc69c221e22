// Map: the root component of an arena. One template per level comes from the
// resource catalogue; Game clones it under its own node on every entry to the home
// screen and destroys it on the next, so every battle starts on a fresh map.
//
// What the game flow relies on (Game.h): the clone's root carries this component,
// and `enemyList` holds the living enemies once the map's first frame has run.
// The battle owns the rest: spawn points, the enemies' container and the win check
// (RemoveFromList schedules GAME->Win() 3 s after a death that empties the list).
#pragma once

#include "flow/BattleLinks.h"
#include "foundation/QVBehaviour.h"

#include <vector>

namespace Quavel {

class Map : public QVBehaviour, public IArenaLink {
public:
    std::vector<Ref<platform::Node>> spawnPoints;  // player start positions and headings
    Ref<platform::Node> enemies;                   // direct children: the enemy tanks
    std::vector<Ref<platform::Node>> enemyList;    // the living enemies

    // Living enemies (destroyed nodes not counted).
    int EnemyCount() const;
    // A destroyed enemy leaves the list; 3 s of game time later, an empty list wins.
    void RemoveFromList(platform::Node* t);

    // first frame: every direct child of `enemies`, in sibling order
    void Start() override;
};

}  // namespace Quavel
