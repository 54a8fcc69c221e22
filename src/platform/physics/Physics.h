// Physics queries for game code: ray casts against the current scene's world.
//
//   RaycastHit hit;
//   if (Physics::Raycast(camera.ScreenPointToRay(p), hit, 100.f,
//                        LayerMask::GetMask({"Water"}))) { ... hit.node ... }
//
// Ray casts see the world as it is now: moves and changes made since the last physics
// step are taken in first. Triggers are hit unless asked otherwise (the drag and drop
// aims at the forge slots' trigger volumes).
#pragma once

#include "platform/core/Math.h"
#include "platform/physics/Layers.h"
#include "platform/scene/Object.h"

#include <limits>
#include <vector>

namespace platform {

class Collider;
class Node;
class Rigidbody;

enum class QueryTriggerInteraction {
    UseGlobal,  // Physics::queriesHitTriggers() decides (true unless changed)
    Ignore,
    Collide,
};

struct RaycastHit {
    vec3 point{0.f};   // world point where the ray meets the surface
    vec3 normal{0.f};  // unit surface normal there, facing the ray's origin side
    float distance = 0.f;
    Ref<Collider> collider;
    Ref<Node> node;            // the collider's node
    Ref<Rigidbody> rigidbody;  // the body the collider belongs to, if any
};

class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Rays longer than this are cut here (keeps the single-precision sweep sound).
    static constexpr float kMaxRayLength = 100000.f;

    // First hit along the ray within maxDistance on a layer of layerMask. False (and
    // `hit` untouched) when nothing is hit or the scene has no physics world.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = LayerMask::kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity,
                        int layerMask = LayerMask::kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(vec3 origin, vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = LayerMask::kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Every collider within `radius` of `centre` on a layer of layerMask, in the order
    // they were made (an explosion's reach; empty without a physics world).
    static std::vector<Ref<Collider>> OverlapSphere(
        vec3 centre, float radius, int layerMask = LayerMask::kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // The same reach judged by bounding boxes only (PhysicsWorld::OverlapSphereBounds):
    // cheap enough to run for every tank's sensor; fills `out`, which keeps its room.
    static void OverlapSphereBounds(
        vec3 centre, float radius, std::vector<Ref<Collider>>& out,
        int layerMask = LayerMask::kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Gravity of the current scene's world (default (0, -9.81, 0)).
    static vec3 gravity();
    static void SetGravity(vec3 g);

    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);
};

}  // namespace platform
