// Player: the player's tank in the arena, registry entry PLAYER. It lives for the
// whole run on a node with a physics body; each battle it takes the forge's display
// tank (TakeTank: the tank is assembled, carried under the player, and its summed
// stats copied in).
//
// Only what the tank assembly relies on is here so far: the stat fields, the links
// to the current tank's head, bottom and muzzle, and ApplyStats.
#pragma once

#include "flow/BattleLinks.h"
#include "foundation/QVBehaviour.h"

namespace Quavel {

class Tank;

class Player : public QVBehaviour, public IPlayerLink {
public:
    float maxHealth = 10;  // replaced by the tank's summed hp
    float currentHealth = 0;
    float damageBullet = 0;          // given to each shot
    float moveSpeed = 0;             // hull speed factor
    float rotationSpeed = 180;       // hull turning, degrees per second (scene value)
    float topTankrotationSpeed = 0;  // turret turning, degrees per physics step at full ramp
    float reloadTimer = 0;           // fire-button cooldown, seconds
    float forceBullet = 50;          // impulse of each shot; not taken from stats

    Ref<platform::Node> _topTank;     // head node of the current tank
    Ref<platform::Node> _botTank;     // bottom node of the current tank
    Ref<platform::Node> bulletSpawn;  // muzzle point (the tank's spawnBullet)
    Ref<Tank> currentTank;
    Ref<platform::Node> damageFX;  // the tank's damage effects (smoke, fire), children

    // Battle start, after BuildTank: idle rumble of the head and the bottom.
    void SetUpTank() override;
    // 0.1 s into the battle: the head's and the bottom's part models shown again.
    void GiveUpSetActive() override;
    // Every damage effect off (back home).
    void StopFX() override;
    platform::Node* TurretNode() const override { return _topTank.get(); }

    // creation step: base step, then PLAYER := this
    void Awake() override;
    // Battle start: assembles `tank` (Tank::BuildTank, once per clone), puts it under
    // the player at its origin facing forward, links its head, bottom and muzzle and
    // copies its stats in.
    void TakeTank(Tank& tank) override;
    // Copies currentTank's summed stats and muzzle; rotationSpeed and forceBullet stay.
    void ApplyStats();
};

}  // namespace Quavel
