#include "battle/Player.h"

#include "forge/Tank.h"
#include "platform/core/Log.h"

namespace Quavel {

void Player::Awake() {
    QVBehaviour::Awake();
    set_player(this);
}

void Player::ApplyStats() {
    if (!currentTank) {
        platform::Log::Error("Player", "ApplyStats without a current tank");
        return;
    }
    const StatsBrut& s = currentTank->stats;
    moveSpeed = s.moveSpeed;
    topTankrotationSpeed = s.topTankrotationSpeed;
    maxHealth = s.hp;
    reloadTimer = s.reloadTimer;
    damageBullet = s.damageBullet;
    bulletSpawn = currentTank->spawnBullet;
}

}  // namespace Quavel
