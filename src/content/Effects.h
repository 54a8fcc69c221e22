// The effects catalogue of the scene: every effect file under assets/Effects/ is a
// catalogue entry named after its file ("Effects/BigFire.json" -> "BigFire"), the rank
// badges come from assets/Sprites/Ranks/ (Rank0, Rank1, ... in rank order). An effect
// file with "space": "ui" is a screen effect (the result screens' trophy: its cup and
// its sparkles, in canvas units); the others are particle effects in the world.
#pragma once

#include "platform/json/Json.h"
#include "platform/scene/Scene.h"

namespace Quavel {
class VfxManager;
}

namespace content {

// The effects every game path plays; each must have a file.
inline constexpr const char* kEffectNames[] = {
    "Trophy",         "LootChest",     "Shred",   "ExplosionImpact", "BulletImpactNoMark",
    "SmokeExplosion", "FireExplosion", "BigFire", "BulletEnemy",     "MuzzleFlash",
    "HitSpark"};

Quavel::VfxManager* BuildEffects(platform::Scene& scene);
// The template of one effect file's JSON (a 3D or a screen effect by its "space"), or
// none, with one line naming the file and field, for a file that does not read.
platform::Template EffectFromJson(const std::string& name, const platform::Json& json);

}  // namespace content
