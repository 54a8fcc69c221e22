// Bookkeeping shared by the physics sources (PhysicsWorld, Rigidbody, Collider).
// Bullet lives here and in those .cpp files only; nothing outside physics/ includes it.
#pragma once

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::detail {

inline btVector3 ToBt(vec3 v) {
    return {v.x, v.y, v.z};
}
inline vec3 ToGlm(const btVector3& v) {
    return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion ToBt(quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline quat ToGlm(const btQuaternion& q) {
    return quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}

enum class ObjKind : uint8_t { Dynamic, Kinematic, Static, Trigger };

struct BodyEntry;
struct ColliderEntry;

// What the user pointer of every Bullet object points at.
struct ObjInfo {
    ObjKind kind = ObjKind::Static;
    bool solid = true;                  // false: a body without solid colliders (touches nothing)
    bool compound = false;              // a body whose shape is a compound of its solids
    BodyEntry* body = nullptr;          // own body, or the body a trigger belongs to
    ColliderEntry* collider = nullptr;  // the one collider, when not compound
};

struct ColliderEntry {
    Collider* collider = nullptr;
    Node* node = nullptr;
    uint64_t serial = 0;  // registration order: fixes event order
    BodyEntry* body = nullptr;
    bool placed = false;         // taken into a body or built as its own object
    bool placedTrigger = false;  // trigger flag the placement was made with
    bool shapeDirty = true;
    std::unique_ptr<btCollisionShape> shape;
    vec3 builtScale{1.f};
    // Own object: triggers, and solids without a body.
    std::unique_ptr<btCollisionObject> object;
    ObjInfo info;
    uint32_t seenVersion = ~0u;
    // Solid part of a body.
    int childIndex = -1;
    btTransform childPose = btTransform::getIdentity();

    bool standalone() const { return placed && (placedTrigger || !body); }
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    Node* node = nullptr;
    uint64_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::vector<ColliderEntry*> solids;  // by serial
    ObjInfo info;
    bool shapeDirty = true;
    bool inWorld = false;
    bool movedThisStep = false;
    uint32_t seenVersion = ~0u;
};

// Decides which pairs Bullet looks at: the game-engine rules of who meets whom.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct OverlapPair {
    uint64_t a, b;  // serials, a < b
    ColliderEntry* ca;
    ColliderEntry* cb;
    bool operator<(const OverlapPair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const OverlapPair& o) const { return a == o.a && b == o.b; }
};

}  // namespace platform::detail

namespace platform {

// Bullet's default pools hold 4096 contact manifolds and collision algorithms each
// (4.4 MB, every page written when the world is made); a game scene has a few dozen
// touching pairs, and pairs beyond the pool are allocated from the heap as usual.
inline btDefaultCollisionConstructionInfo SmallCollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    btDefaultCollisionConfiguration config{SmallCollisionPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    detail::PairFilter filter;

    std::vector<std::unique_ptr<detail::ColliderEntry>> colliders;  // registration order
    std::vector<std::unique_ptr<detail::BodyEntry>> bodies;
    std::unordered_map<const Node*, detail::BodyEntry*> bodyByNode;
    std::vector<detail::OverlapPair> overlaps;  // sorted
    std::vector<detail::OverlapPair> scratch;
    std::vector<detail::ColliderEntry*> boundsScratch;  // OverlapSphereBounds
    std::vector<std::unique_ptr<btCollisionShape>> retired;  // freed after rebuilds
    uint64_t nextSerial = 1;
    uint64_t steps = 0;
    bool topologyDirty = false;
    bool shapesDirty = false;
    vec3 gravity{0.f, -9.81f, 0.f};

    // Takes in node moves and collider changes. beforeStep: a step follows at once, and
    // its own box refresh covers every awake object (see PushTransforms).
    void Sync(bool beforeStep = false);
    void ResolveTopology();
    void RebuildDirty();
    void PushTransforms(bool beforeStep);
    void PrepareBodies();
    void WriteBack();
    void CollectOverlaps(std::vector<detail::OverlapPair>& begun);

    detail::BodyEntry* FindBody(const Node* n) const;
    void BuildShape(detail::ColliderEntry& e);
    void BuildStandalone(detail::ColliderEntry& e);
    void BuildBody(detail::BodyEntry& b);
    void ApplyBodySettings(detail::BodyEntry& b);
    void Unplace(detail::ColliderEntry& e);
    void RemovePairsOf(const detail::ColliderEntry* e);
    bool HasPair(uint64_t a, uint64_t b) const;
    static detail::ColliderEntry* ColliderOf(const detail::ObjInfo& info, int childIndex);
};

}  // namespace platform
