// BattleFx: the battle's calls into the effects catalogue and the camera rig, each
// a no-op while that piece is missing (a bare test scene), so the rules of the
// battle run the same with or without pictures.
#pragma once

#include "platform/core/Math.h"

#include <string>

namespace platform {
class Node;
}

namespace Quavel::BattleFx {

// Clones effect `name` at `position` (no rotation) under `parent`, or under GAME.bin
// when parent is null. Returns the clone, or null.
platform::Node* Spawn(const std::string& name, platform::vec3 position, float size,
                      platform::Node* parent = nullptr);
// The downward impact ray of the shots: straight down from `from` up to 100 m,
// against the layers whose bits are set in ~groundLayerNumber (the Ground layer's
// number used as a mask, so the floor and nearly everything else is hit). On a hit
// spawns "BulletImpactNoMark" there with `size`, its local angles (-90, 0, 0).
void ImpactMark(platform::vec3 from, int groundLayerNumber, float size);

// A damage number ("DamageNumber") rising from `position`: white-gold for a hit the
// player's shots dealt, red for one the player took. Nothing for 0 damage.
void DamageNumber(platform::vec3 position, float damage, bool playerHurt);
// The hit tank lights up white for a moment (every mesh under `tank`, through its
// materials' glow, so their colours and the colour tweens on them stay untouched).
void HitFlash(platform::Node& tank);
// The muzzle flash ("MuzzleFlash") at a muzzle, facing along it.
void MuzzleFlash(const platform::Node& muzzle);

void CamShake(float duration, float amplitude, float frequency);
void CamShakeMini();
void CamShakeStrong();

}  // namespace Quavel::BattleFx
