// TypeBullet: what the player's shot does when it meets something. A normal shot
// hurts a damageable and flies through everything else; an explosive one also bursts
// on the floor and on obstacles and leaves an explosion area (ExplosionImpact).
#pragma once

#include <cstdint>

namespace Quavel {

enum class TypeBullet : int32_t { explosive = 0, normal = 1 };

}  // namespace Quavel
