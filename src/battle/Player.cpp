#include "battle/Player.h"

#include "forge/Tank.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

namespace Quavel {

void Player::Awake() {
    QVBehaviour::Awake();
    set_player(this);
}

void Player::TakeTank(Tank& tank) {
    // Assembled first: the canon and the muzzle keep their place on the tank as the
    // whole tank then moves onto the player.
    tank.BuildTank();
    tank.node().SetParent(&node(), true);
    tank.node().SetLocalEulerAngles(platform::vec3(0));
    tank.node().SetLocalPosition(platform::vec3(0));
    _botTank = tank.bottom;
    _topTank = tank.head;
    currentTank = &tank;
    ApplyStats();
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

void Player::SetUpTank() {
    currentHealth = maxHealth;
    for (platform::Node* n : {_topTank.get(), _botTank.get()}) {
        if (!n) continue;
        platform::Tween::ShakePosition(n, 10.f, 0.005f, 10, 90.f, false, false)
            .Ease(platform::Ease::Linear)
            .Loops(-1, platform::LoopType::Restart);
    }
}

void Player::GiveUpSetActive() {
    for (platform::Node* n : {_topTank.get(), _botTank.get()}) {
        if (!n) continue;
        for (auto& child : n->children()) child->SetActive(true);
    }
}

void Player::StopFX() {
    if (!damageFX) return;
    for (auto& child : damageFX->children()) child->SetActive(false);
}

}  // namespace Quavel
