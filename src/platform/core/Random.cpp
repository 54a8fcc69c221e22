/*
 * Draws numbers and points from one 64-bit Mersenne Twister kept in the current engine context.
 * The integer, float and vector draws all advance that engine, so an extra draw anywhere shifts
 * the ones after it.
 */
#include "platform/core/Random.h"

#include "platform/core/Engine.h"

#include <glm/geometric.hpp>

#include <random>

namespace platform {
namespace {
// The current engine context's random source.
struct RandomState {
    // Both defaults must match, so that CurrentSeed is right before Seed is first called.
    uint64_t seed = 12345;
    std::mt19937_64 engine{12345};
};
RandomState& S() {
    return Engine::Current().Get<RandomState>();
}
}  // namespace

void Random::Seed(uint64_t seed) {
    S().seed = seed;
    S().engine.seed(seed);
}

uint64_t Random::CurrentSeed() {
    return S().seed;
}

uint64_t Random::NextBits() {
    return S().engine();
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Rejection sampling keeps the draw exactly uniform.
    uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    // For a span of 10, UINT64_MAX % 10 is 5, so the top six raw values are drawn again and each
    // remainder stays equally likely.
    uint64_t r;
    do {
        r = S().engine();
    } while (r >= limit);
    return int(int64_t(minInclusive) + int64_t(r % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
    uint32_t bits = uint32_t(S().engine() >> 40);
    return float(double(bits) / double((1u << 24) - 1));
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        // Braces evaluate left to right, so x, y and z take their draws in a fixed order.
        glm::vec3 p{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

glm::vec3 Random::OnUnitSphere() {
    for (;;) {
        glm::vec3 p = InsideUnitSphere();
        float l = glm::length(p);
        // A point almost at the centre is drawn again, since dividing by a tiny length is inexact
        // or divides by zero.
        if (l > 1e-4f) return p / l;
    }
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        glm::vec2 p{Range(-1.f, 1.f), Range(-1.f, 1.f)};
        if (glm::dot(p, p) <= 1.f) return p;
    }
}

}  // namespace platform
