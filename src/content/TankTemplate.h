// The tank construction template: a BasicTank with the part nodes `bottom`, `wheels`,
// `head` and `canon` and the muzzle `spawnBullet`. Each part node holds child 0, the
// plain starter model shown while its forge slot is empty, and child k + 1, the model
// of tier k, for the ten tiers; only child 0 is active in a fresh clone. Every model
// carries a StatHolder with its row of the stats table.
#pragma once

#include "platform/scene/Scene.h"

#include <string_view>

namespace content {

inline constexpr int kPartTiers = 10;

// Part node placement on a tank, local to the tank's root (metres; forward +z).
inline constexpr platform::vec3 kBottomPos{0, 0.5f, 0};
inline constexpr platform::vec3 kWheelsPos{0, 0, 0};
inline constexpr platform::vec3 kHeadPos{0, 0.85f, 0};
inline constexpr platform::vec3 kCanonPos{0, 0.9f, 0.3f};
inline constexpr platform::vec3 kMuzzlePos{0, 0.9f, 1.45f};

// Adds the models of one part ("Canon", "Head", "Body", "Wheels") under `part`: the
// starter first when `withStarter`, then tiers 0..9, each a node named like its model
// file ("Canon3") with its stats holder; every model but the first starts inactive.
void AddPartModels(platform::Node& part, std::string_view model, bool withStarter);

// The template the forge clones for its display tank.
const platform::Template& TankConstructionTemplate();

}  // namespace content
