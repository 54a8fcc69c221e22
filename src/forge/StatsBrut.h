// StatsBrut: a tank's summed stats (plain sums of its active models' SO_Stats, no
// multipliers). Owned by its Tank, never saved; all zero when made.
#pragma once

#include "forge/SO_Stats.h"

namespace Quavel {

struct StatsBrut {
    float moveSpeed = 0;             // sum of tankSpeed
    float hp = 0;                    // sum of hp
    float topTankrotationSpeed = 0;  // sum of rotationSpeed
    float reloadTimer = 0;           // sum of reloadCanonTimer, seconds
    float damageBullet = 0;          // sum of bulletDamage
    float forceBullet = 0;           // never summed: the player's shot force is a constant

    // Adds one model's stats (the tank in battle and the forge's readout sum alike).
    void Add(const SO_Stats& s) {
        hp += s.hp;
        moveSpeed += s.tankSpeed;
        reloadTimer += s.reloadCanonTimer;
        damageBullet += s.bulletDamage;
        topTankrotationSpeed += s.rotationSpeed;
    }
};

}  // namespace Quavel
