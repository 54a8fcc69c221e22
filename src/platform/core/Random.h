// The game's one random source. Seed it once (--seed) and a run replays exactly.
// Integer draws are uniform over [min, max) (max excluded, min returned when
// max <= min); float draws are uniform over [min, max] with both bounds included.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace platform {

class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float Value();  // [0, 1], both included
    static glm::vec3 InsideUnitSphere();
    static glm::vec3 OnUnitSphere();
    static glm::vec2 InsideUnitCircle();
    static uint64_t NextBits();  // raw 64 random bits (ids, shuffles)
};

}  // namespace platform
