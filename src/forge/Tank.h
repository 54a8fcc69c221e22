// Tank: a tank put together from four part nodes (canon, head, bottom, wheels) whose
// children are that part's alternative models; exactly one model per part is active.
// Its stats are the plain sums of the SO_Stats of its active models.
//
// The forge's display tank is cloned from the construction template (see
// content/TankTemplate.cpp); at battle start the player takes it (Player::TakeTank):
// BuildTank strips the hidden models, puts the canon on the head and the wheels on
// the bottom and sums the stats; the player then carries it. The forge knows nothing
// of the player: the battle depends on the forge, not the reverse.
#pragma once

#include "forge/StatHolder.h"
#include "forge/StatsBrut.h"
#include "foundation/QVBehaviour.h"

#include <vector>

namespace Quavel {

class Tank : public QVBehaviour {
public:
    Ref<platform::Node> head;         // turret part node
    Ref<platform::Node> canon;        // canon part node
    Ref<platform::Node> bottom;       // hull part node
    Ref<platform::Node> wheels;       // wheels part node
    Ref<platform::Node> spawnBullet;  // muzzle: shots leave from here along its forward
    StatsBrut stats;
    std::vector<Ref<StatHolder>> statsParts;  // the holders found by the last InitStats

    // Assembles this tank for a battle (hidden models go, the canon turns with the
    // head, the wheels and the muzzle follow their parts) and sums its stats. Runs
    // once per clone: summing twice would double the stats.
    void BuildTank();
    // Removes every direct child of `part` that is not active in the hierarchy (at the
    // end of the frame; until then they stay listed, inactive).
    void DestroyInactives(platform::Node* part);
    // Sums the holders on active nodes at or below the tank into `stats`.
    void InitStats();
};

// A tank with no behaviour of its own (the player's and the display tank).
class BasicTank : public Tank {
public:
    void Start() override {}
    void Update() override {}
};

}  // namespace Quavel
