// StatsBrut: a tank's summed stats (plain sums of its active models' SO_Stats, no
// multipliers). Owned by its Tank, never saved; all zero when made.
#pragma once

namespace Quavel {

struct StatsBrut {
    float moveSpeed = 0;             // sum of tankSpeed
    float hp = 0;                    // sum of hp
    float topTankrotationSpeed = 0;  // sum of rotationSpeed
    float reloadTimer = 0;           // sum of reloadCanonTimer, seconds
    float damageBullet = 0;          // sum of bulletDamage
    float forceBullet = 0;           // never summed: the player's shot force is a constant
};

}  // namespace Quavel
