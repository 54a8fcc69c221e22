// The enemy tank template: the tank construction's part nodes with all ten models per
// part (child index = model index 0..9, only child 0 active until set-up), the canon
// and muzzle on the head so they turn with the turret, a solid box hull on a physics
// body kept upright, a target sensor, ten damage effects, two track trails and a
// name label with a life bar that faces the camera.
//
// The base stats below are added to the summed stats of the drawn models; they are
// the enemy side of the balance (tuned with scripts/balance, see the README).
#pragma once

#include "platform/scene/Scene.h"

#include <vector>

namespace Quavel {
class VfxManager;
}

namespace content {

// Base values of every enemy (the models' stats are added to these).
struct EnemyBase {
    float maxHp = 0;
    float reloadTimer = 0;
    float topTankrotationSpeed = 0;
    float damageBullet = 0;
    float speed = 0;
    float sensorRadius = 0;
};
const EnemyBase& EnemyBaseValues();

// Makes `root` an enemy tank (components and children); `wayPoints` is the root of
// its route, a node below `root` (null: it stands and fights).
void BuildEnemyTank(platform::Node& root, platform::Node* wayPoints);
// A stand-alone enemy without way points (tests, benchmarks).
const platform::Template& EnemyTankTemplate();
// The enemies' shot "BulletEnemy": an EnemyBullet on a small trigger sphere with a
// glowing shell and a trail, put first in the effects catalogue.
const platform::Template& EnemyShotTemplate();
void RegisterEnemyShot(Quavel::VfxManager& vfx);
// Makes the arenas' enemies these tanks (content/ArenaBuilder.h).
void InstallEnemyTanks();

// An enemy under the map's enemy container at `position` with heading `yaw`
// (degrees about y), roaming the way points `route` (world positions; the first is
// the root). No route: the tank stands and fights.
platform::Node* AddEnemy(platform::Node& enemies, platform::vec3 position, float yaw,
                         const std::vector<platform::vec3>& route);

}  // namespace content
