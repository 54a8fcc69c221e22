// Math helpers shared by engine and game: vectors and quaternions are glm types.
//
// Conventions: y is up; a node's forward is its local +z, right is +x. Angles
// handed to or returned by these helpers are degrees. Euler angles apply about z,
// then x, then y (the usual game-engine order), so yaw is the y component.
#pragma once

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace platform {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

inline constexpr vec3 kUp{0, 1, 0};
inline constexpr vec3 kForward{0, 0, 1};
inline constexpr vec3 kRight{1, 0, 0};

// Rounds to the nearest integer; exact halves go to the even neighbour
// (0.5 -> 0, 1.5 -> 2, -2.5 -> -2). The one rounding rule of the game.
inline int RoundToEven(double v) {
    double f = std::floor(v);
    double diff = v - f;
    if (diff > 0.5) return int(f + 1);
    if (diff < 0.5) return int(f);
    return (std::fmod(f, 2.0) == 0.0) ? int(f) : int(f + 1);
}

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.f, 1.f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d <= -180.f) d += 360.f;
    return d;
}

// Quaternion from Euler angles in degrees (z, then x, then y).
inline quat Euler(vec3 deg) {
    vec3 r = glm::radians(deg);
    return glm::angleAxis(r.y, kUp) * glm::angleAxis(r.x, kRight) * glm::angleAxis(r.z, kForward);
}
inline quat Euler(float x, float y, float z) {
    return Euler(vec3{x, y, z});
}

// Euler angles in degrees, each in [0, 360), inverse of Euler() for the same order.
inline vec3 ToEuler(const quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // m = Ry * Rx * Rz; column-major: m[col][row].
    float sx = -m[2][1];
    sx = Clamp(sx, -1.f, 1.f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    vec3 deg = glm::degrees(vec3{x, y, z});
    for (int i = 0; i < 3; ++i) {
        deg[i] = std::fmod(deg[i], 360.f);
        if (deg[i] < 0) deg[i] += 360.f;
        if (deg[i] >= 359.9999f) deg[i] = 0.f;
    }
    return deg;
}

// Rotation whose forward (+z) looks along `forward` with `up` as near to up as possible.
inline quat LookRotation(vec3 forward, vec3 up = kUp) {
    if (glm::dot(forward, forward) < 1e-12f) return quat{1, 0, 0, 0};
    vec3 f = glm::normalize(forward);
    vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(vec3{0, 0, -1} * (f.y > 0 ? 1.f : -1.f) * -1.f, f);
    r = glm::normalize(r);
    vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

// Normalised component-wise lerp, the short way round: cheaper than slerp and close to
// it for the small steps a frame turns by. t in [0, 1].
inline quat Nlerp(const quat& a, quat b, float t) {
    if (glm::dot(a, b) < 0) b = -b;
    quat q{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
           a.z + (b.z - a.z) * t};
    return glm::normalize(q);
}

// Angle in degrees between two rotations.
inline float Angle(const quat& a, const quat& b) {
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return glm::degrees(2.f * std::acos(Clamp(d, 0.f, 1.f)));
}

inline quat RotateTowards(const quat& from, const quat& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    return glm::slerp(from, to, maxDegrees / angle);
}

}  // namespace platform

namespace platform {

// A ray in world space; direction is unit length.
struct Ray {
    vec3 origin{0.f};
    vec3 direction{0.f, 0.f, 1.f};
    vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
