// PhysicsWorld: the scene's physics simulation (Bullet inside; nothing of it shows
// here). Created on demand by the first enabled collider or rigidbody through
// scene.GetOrAddSystem<PhysicsWorld>().
//
// Each fixed step (after every FixedUpdate): take in node moves and collider changes,
// advance the simulation by exactly dt, write the bodies' poses back into their nodes,
// then raise OnTriggerEnter for every overlap that began in this step, in a fixed
// order (so a run with the same inputs and seed replays exactly). No wall-clock time
// is read anywhere.
#pragma once

#include "platform/physics/Physics.h"
#include "platform/scene/Scene.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Collider;
class Rigidbody;

class PhysicsWorld final : public SceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    // The world of the current scene, or null when it has none.
    static PhysicsWorld* Current();

    void FixedStep(float dt) override;
    void OnNodeDestroyed(Node& node) override;

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                 QueryTriggerInteraction triggers);
    // Colliders touching a sphere (solids, and triggers as the query says), in
    // registration order, each once.
    std::vector<Ref<Collider>> OverlapSphere(vec3 centre, float radius, int layerMask,
                                             QueryTriggerInteraction triggers);
    // Colliders whose world bounding boxes touch a sphere, into `out` (cleared first),
    // in registration order, each once: the broadphase alone, no contact points. A
    // little generous for turned boxes, and far cheaper than OverlapSphere against a
    // sphere that swallows whole bodies (a tank's sensor). Sees the world as the last
    // step left it, as trigger events do, plus bodies moved through their Rigidbody and
    // colliders switched off since; node moves are taken in by the next step.
    void OverlapSphereBounds(vec3 centre, float radius, int layerMask,
                             QueryTriggerInteraction triggers, std::vector<Ref<Collider>>& out);
    vec3 gravity() const;
    void SetGravity(vec3 g);
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }

    // Takes in pending changes now (steps and ray casts do it themselves).
    void SyncTransforms();

    // Counts for tests and benchmarks.
    size_t ColliderCount() const;
    size_t BodyCount() const;
    size_t OverlapCount() const;
    uint64_t StepCount() const;

    struct Impl;  // PhysicsInternal.h
    // Bullet's side, for benchmarks that set the same bodies in a bare Bullet world.
    Impl& internals() { return *impl_; }

private:
    friend class Collider;
    friend class Rigidbody;
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    bool queriesHitTriggers_ = true;
};

}  // namespace platform
