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

// The shape of a body without solid colliders: it gives the body its mass and
// inertia (as a ball of that radius) but touches nothing, so the body has no place in
// the broadphase (see DynamicsWorld; a shot's trigger, which does meet things, is an
// object of its own). Its box is parked at one far point, whatever the body's pose,
// for whatever still asks for it.
class ParkedSphere : public btSphereShape {
public:
    using btSphereShape::btSphereShape;
    void getAabb(const btTransform&, btVector3& aabbMin, btVector3& aabbMax) const override {
        const btVector3 at(0, -1e5f, 0), half(0.5f, 0.5f, 0.5f);
        aabbMin = at - half;
        aabbMax = at + half;
    }
    void getBoundingSphere(btVector3& center, btScalar& radius) const override {
        center.setZero();
        radius = getRadius();
    }
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    Node* node = nullptr;
    uint64_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<ParkedSphere> placeholder;
    std::vector<ColliderEntry*> solids;  // by serial
    ObjInfo info;
    bool shapeDirty = true;
    bool inWorld = false;
    bool movedThisStep = false;
    bool boxStale = false;  // moved through its Rigidbody since Bullet last measured its box
    uint32_t seenVersion = ~0u;
    // A body of one collider on its own node is that collider's plain shape, and
    // Bullet's body sits at the shape's centre (a compound of one offset child would
    // cost its box, its child transforms and a compound pass in every pair it meets).
    // centre: where that is in the node's frame, in metres (zero for compounds, whose
    // parts carry their own offsets). Node poses and body poses differ by it.
    btVector3 centre{0, 0, 0};
    bool hasCentre = false;

    btTransform BodyPoseOf(const btTransform& nodePose) const {
        if (!hasCentre) return nodePose;
        return btTransform(nodePose.getBasis(), nodePose * centre);
    }
    btTransform NodePoseOf(const btTransform& bodyPose) const {
        if (!hasCentre) return bodyPose;
        return btTransform(bodyPose.getBasis(),
                           bodyPose.getOrigin() - bodyPose.getBasis() * centre);
    }
};

// Bullet's world, where a body without solid colliders has no place in the broadphase
// (taken out once added): it would be one more leaf in the tree that every moving box
// is searched against, twenty of them with the shots in flight. The step's refresh of
// boxes passes over it (Bullet's own would read its missing handle).
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override;
    // Adds a body without a place in the broadphase.
    void addRigidBodyUnplaced(btRigidBody* body);
    // updateSingleAabb for objects that may have no place.
    void RefreshBox(btCollisionObject* o) {
        if (o->getBroadphaseHandle()) updateSingleAabb(o);
    }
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
    detail::DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    detail::PairFilter filter;

    std::vector<std::unique_ptr<detail::ColliderEntry>> colliders;  // registration order
    std::vector<std::unique_ptr<detail::BodyEntry>> bodies;
    std::unordered_map<const Node*, detail::BodyEntry*> bodyByNode;
    std::vector<detail::OverlapPair> overlaps;  // sorted
    std::vector<detail::OverlapPair> scratch;
    std::vector<detail::ColliderEntry*> boundsScratch;  // OverlapSphereBounds
    // Bodies moved through their Rigidbody (SetPosition, SetRotation): their boxes are
    // measured again before the next query, or by the step itself, instead of at each
    // move (an enemy turns its body every step, and a box moved off its place makes
    // the broadphase look for what it meets).
    std::vector<detail::BodyEntry*> staleBoxes;
    std::vector<std::unique_ptr<btCollisionShape>> retired;  // freed after rebuilds
    uint64_t nextSerial = 1;
    uint64_t steps = 0;
    bool topologyDirty = false;
    bool shapesDirty = false;
    vec3 gravity{0.f, -9.81f, 0.f};

    // Takes in node moves and collider changes. beforeStep: a step follows at once, and
    // its own box refresh covers every awake object (see PushTransforms).
    void Sync(bool beforeStep = false);
    void MarkBoxStale(detail::BodyEntry& b);
    void RefreshStaleBoxes(bool beforeStep);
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
    // The body's shape: its one collider's own, a compound of its colliders (their
    // poses relative to the node at `nodePose`), or a parked stand-in without any.
    btCollisionShape* BodyShape(detail::BodyEntry& b, const btTransform& nodePose);
    void ApplyBodySettings(detail::BodyEntry& b);
    void Unplace(detail::ColliderEntry& e);
    void RemovePairsOf(const detail::ColliderEntry* e);
    bool HasPair(uint64_t a, uint64_t b) const;
    static detail::ColliderEntry* ColliderOf(const detail::ObjInfo& info, int childIndex);
};

}  // namespace platform
