/*
 * Mirrors the scene's colliders and rigidbodies into a Bullet world, steps it, and answers ray and
 * sphere queries. Registering makes an entry and sets dirty flags; Sync later gives each collider
 * its place in a body or as an object of its own, builds the shapes and pushes node poses that
 * changed. FixedStep runs Sync, then pending moves and forces, Bullet's step and the write-back to
 * the nodes, and after that compares the trigger pairs with the previous step's to send events.
 * Bullet's user pointers lead to ObjInfo records inside the entries, so an object has to leave the
 * world before its entry is freed.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {

using detail::BodyEntry;
using detail::ColliderEntry;
using detail::ObjInfo;
using detail::ObjKind;
using detail::OverlapPair;
using detail::ParkedSphere;
using detail::ToBt;
using detail::ToGlm;

namespace {

// Objects are added with group and mask wide open, because PairFilter decides about pairs and
// QueryFilter about queries.
constexpr int kAllFilter = btBroadphaseProxy::AllFilter;

// Position and rotation only. Scale is baked into the shapes by BuildShape and compared through
// builtScale.
btTransform NodePose(const Node& n) {
    return btTransform(ToBt(n.rotation()), ToBt(n.position()));
}

// Pose of a collider's shape in the world: its node's pose moved by the centre.
btTransform ShapePose(const ColliderEntry& e) {
    return btTransform(ToBt(e.node->rotation()),
                       ToBt(e.node->TransformPoint(e.collider->center())));
}

// The cast holds because BuildStandalone and BuildBody store nothing but an ObjInfo there.
const ObjInfo* InfoOf(const btCollisionObject* o) {
    return static_cast<const ObjInfo*>(o->getUserPointer());
}

// Game-engine drag: v *= 1 / (1 + drag × dt) per step. Bullet damps by (1 - d)^dt.
float DragToDamping(float drag, float dt) {
    // Written as a negated test so that NaN ends here too, along with zero and negative drag.
    if (!(drag > 0.f)) return 0.f;
    double keep = 1.0 / (1.0 + double(drag) * dt);
    // Solves (1 - d)^dt = keep for d. With drag 1 and a step of 0.02 s, keep is 1 / 1.02 = 0.9804
    // and d is 1 - keep^50, about 0.628; Bullet's (1 - 0.628)^0.02 then gives 0.9804 again.
    double d = 1.0 - std::pow(keep, 1.0 / dt);
    return float(std::clamp(d, 0.0, 1.0));
}

// The position limit is a squared length, so 1e-12 means one micrometre. The dot product is taken
// without its sign because q and -q are the same rotation.
bool NearlyEqual(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.f) < 1e-7f;
}

// Every broadphase object whose box meets the query box, handed to `visit`.
template <class F>
struct AabbVisitor : btBroadphaseAabbCallback {
    explicit AabbVisitor(F& f) : visit(f) {}
    F& visit;
    bool process(const btBroadphaseProxy* proxy) override {
        visit(*static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Which objects a query (ray cast, sphere overlap, sphere bounds) looks at: those
// on a layer of its mask, triggers only when it counts them, other objects only while
// solid. A compound body passes the broad test and is judged part by part.
struct QueryFilter {
    int mask = 0;
    bool hitTriggers = true;

    // Settles the three-way trigger setting once: Collide gives true, Ignore gives false, and
    // UseGlobal takes the world's own switch.
    QueryFilter(int layerMask, QueryTriggerInteraction triggers, bool globalHitsTriggers)
        : mask(layerMask),
          hitTriggers(triggers == QueryTriggerInteraction::Collide ||
                      (triggers == QueryTriggerInteraction::UseGlobal && globalHitsTriggers)) {}

    bool KindOk(const ObjInfo& info) const {
        return info.kind == ObjKind::Trigger ? hitTriggers : info.solid;
    }
    // A null entry, which ColliderOf returns for a part index out of range, fails whatever the
    // mask is.
    bool LayerOk(const ColliderEntry* c) const {
        return c && LayerMask::Contains(mask, c->node->layer);
    }
    // Before any narrow phase: a single collider by its layer (a sensor's sweep skips
    // the floor), a compound body always.
    bool BroadOk(const ObjInfo* info) const {
        return info && KindOk(*info) && (info->compound || LayerOk(info->collider));
    }
};

}  // namespace

// ---------------------------------------------------------------- pair rules

bool detail::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                 btBroadphaseProxy* p1) const {
    // Bullet asks this before it makes a pair, but a pair already made is not dropped when the
    // answer changes later. That is why BuildBody and BuildStandalone take an object out of the
    // world and add it again when its kind or owner may have changed.
    const ObjInfo* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ObjInfo* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return false;
    // Parts of one body never meet each other.
    if (a->body && a->body == b->body) return false;
    // Some cases: a trigger without a body against a static wall gives false, the same trigger
    // against a solid kinematic body gives true, kinematic against static gives false, and dynamic
    // against static gives true.
    const bool aTrig = a->kind == ObjKind::Trigger;
    const bool bTrig = b->kind == ObjKind::Trigger;
    // A body without solid colliders touches nothing; its triggers are objects of their own.
    if ((!aTrig && !a->solid) || (!bTrig && !b->solid)) return false;
    // A trigger event needs a rigidbody on at least one side.
    if (aTrig || bTrig) return a->body != nullptr || b->body != nullptr;
    // Solid against solid: only a dynamic body responds to contacts.
    return a->kind == ObjKind::Dynamic || b->kind == ObjKind::Dynamic;
}

// ---------------------------------------------------------------- world

void detail::DynamicsWorld::updateAabbs() {
    // isActive also holds for objects set to DISABLE_DEACTIVATION, so kinematic bodies and
    // triggers are measured here on each step. PushTransforms and RefreshStaleBoxes count on that
    // when they leave boxes to the step.
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if ((m_forceUpdateAllAabbs || o->isActive()) && o->getBroadphaseHandle())
            updateSingleAabb(o);
    }
}

// addRigidBody gives the body a broadphase proxy, which is then destroyed again. The pairs go
// first because they point at the proxy. From then on the null handle marks the body as unplaced,
// and updateAabbs and RefreshBox test for it.
void detail::DynamicsWorld::addRigidBodyUnplaced(btRigidBody* body) {
    addRigidBody(body, kAllFilter, kAllFilter);
    if (btBroadphaseProxy* bp = body->getBroadphaseHandle()) {
        getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(bp, getDispatcher());
        getBroadphase()->destroyProxy(bp, getDispatcher());
        body->setBroadphaseHandle(nullptr);
    }
}

// ---------------------------------------------------------------- Impl

PhysicsWorld::Impl::Impl() {
    world.setGravity(ToBt(gravity));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Bullet refreshes the box of every object on every step, resting ones too; here
    // a static or sleeping object's box changes only when its node is moved, and the
    // push of node moves refreshes it then (trees and walls cost nothing per step).
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world touches its objects when it goes: take them all out first.
    for (auto& e : colliders) {
        // The entry lists are declared after world, so C++ destroys them before it. Objects still
        // in the world at that point would leave it with dangling pointers.
        if (e->object && e->object->getBroadphaseHandle())
            world.removeCollisionObject(e->object.get());
    }
    for (auto& b : bodies) {
        if (b->body && b->inWorld) world.removeRigidBody(b->body.get());
    }
}

// Starts at the node itself and climbs through its parents, so the nearest rigidbody wins. A
// collider on a child node belongs to the parent's body unless a node in between has a body of its
// own.
BodyEntry* PhysicsWorld::Impl::FindBody(const Node* n) const {
    for (; n; n = n->parent()) {
        auto it = bodyByNode.find(n);
        if (it != bodyByNode.end()) return it->second;
    }
    return nullptr;
}

// A compound's child index is also the index into solids, since BodyShape adds the children in
// that order. Any change to solids therefore has to be followed by BuildBody, or hits would be
// credited to the wrong collider.
ColliderEntry* PhysicsWorld::Impl::ColliderOf(const ObjInfo& info, int childIndex) {
    if (!info.compound) return info.collider;
    const auto& solids = info.body->solids;
    if (childIndex < 0 || size_t(childIndex) >= solids.size()) return nullptr;
    return solids[size_t(childIndex)];
}

// Turns the collider's dimensions and its node's scale into a Bullet shape, using the scale's
// absolute value so that mirrored nodes work. The scale used is kept in builtScale, where
// PushTransforms compares it with the node's. Whatever holds the shape is not updated here; that
// is up to the caller.
void PhysicsWorld::Impl::BuildShape(ColliderEntry& e) {
    const Collider& c = *e.collider;
    const vec3 scale = e.node->lossyScale();
    const vec3 s = glm::abs(scale);
    e.builtScale = scale;
    std::unique_ptr<btCollisionShape> shape;
    switch (c.shape()) {
        case Collider::Shape::Box: {
            // A size of (2, 1, 1) at scale (1, 3, 1) gives half extents (1, 1.5, 0.5). The lower
            // limit keeps a flat or zero-sized box from having no thickness.
            vec3 half = glm::max(0.5f * static_cast<const BoxCollider&>(c).size() * s, vec3(1e-4f));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            float smallest = std::min({half.x, half.y, half.z});
            // Bullet counts a box's margin inside its extents, so a thin box needs a smaller one.
            // A smallest half extent of 0.05 gives 0.01; from 0.2 upward the cap of 0.04 applies.
            box->setMargin(std::min(0.04f, 0.2f * smallest));
            shape = std::move(box);
            break;
        }
        case Collider::Shape::Sphere: {
            // A sphere cannot stretch, so the largest axis scales it: radius 0.5 at scale (1, 2,
            // 1) becomes 1.
            float r = std::max(
                static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z}), 1e-4f);
            auto* old = dynamic_cast<btSphereShape*>(e.shape.get());
            if (old && e.standalone() && e.object) {
                // Grows or shrinks in place: the pairs it has stay, new ones are found.
                old->setUnscaledRadius(r);
                // The shape keeps its address, so the object pointing at it needs no new one. Its
                // box is out of date, though, and RebuildDirty refreshes it.
                return;
            }
            shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case Collider::Shape::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            int axis = std::clamp(cap.direction(), 0, 2);
            // The two axes across the capsule: for direction 1 (y) these are 2 and 0, z and x. The
            // larger one scales the radius.
            float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            float r = std::max(cap.radius() * across, 1e-4f);
            // The collider's height includes both caps, while Bullet wants only the straight part
            // between them. Height 2 with radius 0.5 leaves 1; a height below twice the radius is
            // cut to 0 and the capsule becomes a ball.
            float cyl = std::max(cap.height() * s[axis] - 2.f * r, 0.f);
            if (axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(r, cyl);
            else if (axis == 1)
                shape = std::make_unique<btCapsuleShape>(r, cyl);
            else
                shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
            break;
        }
    }
    // The old shape is not freed yet, because an object, a body or a compound may still point at
    // it until it is rebuilt.
    if (e.shape) retired.push_back(std::move(e.shape));
    e.shape = std::move(shape);
}

// Places a trigger, or a solid without a body, as a collision object of its own. An object already
// in the world is taken out first, which drops its pairs, so that adding it again has them judged
// by the new kind and owner. The shape must have been built before.
void PhysicsWorld::Impl::BuildStandalone(ColliderEntry& e) {
    const bool hadObject = e.object != nullptr;
    if (hadObject && e.object->getBroadphaseHandle()) world.removeCollisionObject(e.object.get());
    if (!hadObject) e.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *e.object;
    o.setCollisionShape(e.shape.get());
    o.setWorldTransform(ShapePose(e));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    o.setFriction(e.collider->friction());
    o.setRestitution(e.collider->bounciness());
    e.info = ObjInfo{};
    e.info.collider = &e;
    int flags = 0;
    if (e.placedTrigger) {
        e.info.kind = ObjKind::Trigger;
        e.info.body = e.body;
        // Kinematic when it rides on a body, static otherwise; never pushes anything.
        flags =
            btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (e.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
        // Always awake, so that it still sees bodies that went to sleep inside it.
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        e.info.kind = ObjKind::Static;
        flags = btCollisionObject::CF_STATIC_OBJECT;
        o.forceActivationState(ACTIVE_TAG);
    }
    o.setCollisionFlags(flags);
    // The entry is held by unique_ptr, so this address stays valid when the list of colliders
    // grows.
    o.setUserPointer(&e.info);
    world.addCollisionObject(&o, kAllFilter, kAllFilter);
    // Marks the node's present pose as taken in; the next push would otherwise place the object a
    // second time.
    e.seenVersion = e.node->transformVersion();
}

// Copies the Rigidbody's settings to the Bullet body without touching pose or velocity, so it can
// be repeated on a body in the world, as SetGravity does.
void PhysicsWorld::Impl::ApplyBodySettings(BodyEntry& b) {
    const Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    const float dt = Time::kFixedDeltaTime;
    body.setDamping(DragToDamping(rb.drag(), dt), DragToDamping(rb.angularDrag(), dt));
    body.setLinearFactor(ToBt(rb.LinearFactor()));
    RigidbodyConstraints c = rb.constraints();
    // Bullet multiplies angular impulses by this factor per world axis, so 0 stops them from
    // turning the body about that axis.
    body.setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                    HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                    HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
    // Energy per unit mass E = v²/2, so the speed threshold is sqrt(2E).
    float v = std::sqrt(std::max(0.f, 2.f * rb.sleepThreshold()));
    // A threshold of 0.005 gives sqrt(0.01) = 0.1, used for both the linear and the angular speed.
    body.setSleepingThresholds(v, v);
    if (!b.solids.empty()) {
        // Bullet keeps one friction and one restitution per body, so a compound takes those of its
        // first registered solid for all its parts.
        body.setFriction(b.solids.front()->collider->friction());
        body.setRestitution(b.solids.front()->collider->bounciness());
    }
    if (rb.useGravity()) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(gravity));
    } else {
        // With this flag Bullet's world does not hand its own gravity to the body, neither when
        // the body is added nor when the world's gravity changes, so the zero below lasts.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
}

// Picks the shape and fills in centre, hasCentre and the shape part of b.info. It expects
// BuildBody to have reset b.info and to have built the shape of each solid.
btCollisionShape* PhysicsWorld::Impl::BodyShape(BodyEntry& b, const btTransform& nodePose) {
    b.centre.setZero();
    b.hasCentre = false;
    btCollisionShape* shape = nullptr;
    if (b.solids.empty()) {
        if (!b.placeholder) b.placeholder = std::make_unique<ParkedSphere>(0.5f);
        shape = b.placeholder.get();
    } else if (b.solids.size() == 1 && b.solids[0]->node == b.node) {
        ColliderEntry& s = *b.solids[0];
        shape = s.shape.get();
        b.info.collider = &s;
        s.childIndex = 0;
        s.childPose.setIdentity();
        // For an unrotated node at (5, 0, 0) with scale 2 and a collider centre of (0, 1, 0), the
        // shape lies at (5, 2, 0) and b.centre becomes (0, 2, 0). BodyPoseOf adds this offset and
        // NodePoseOf takes it away.
        if (s.collider->center() != vec3(0.f)) {
            // The centre in the node's frame, scale included.
            b.centre = nodePose.invXform(ShapePose(s).getOrigin());
            b.hasCentre = true;
        }
    } else {
        b.compound = std::make_unique<btCompoundShape>(true, int(b.solids.size()));
        const btTransform inv = nodePose.inverse();
        for (size_t i = 0; i < b.solids.size(); ++i) {
            ColliderEntry* s = b.solids[i];
            s->childIndex = int(i);
            // The part's pose in the node's frame. PushTransforms later compares against it to
            // tell a part that moved within the body from one carried along.
            s->childPose = inv * ShapePose(*s);
            s->seenVersion = s->node->transformVersion();
            b.compound->addChildShape(s->childPose, s->shape.get());
        }
        shape = b.compound.get();
        b.info.compound = true;
    }
    return shape;
}

// Makes the Bullet body, or remakes it after a change of solids or shape, and carries its velocity
// over. A body already in the world leaves it first, because its pairs were judged by the old
// ObjInfo.
void PhysicsWorld::Impl::BuildBody(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    // The stored velocity serves a first build or a body that comes back after Unregister; a body
    // still in the world has newer values of its own.
    vec3 lin = rb.velocity_;
    vec3 ang = rb.angularVelocity_;
    if (b.body && b.inWorld) {
        lin = ToGlm(b.body->getLinearVelocity());
        ang = ToGlm(b.body->getAngularVelocity());
        world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    // RebuildDirty has normally built these shapes already. A call from Unregister comes without
    // that pass, so shapes still missing or outdated are made here.
    for (ColliderEntry* s : b.solids) {
        if (!s->shape || s->shapeDirty) {
            BuildShape(*s);
            s->shapeDirty = false;
        }
    }

    // Kept alive in a local, because an existing Bullet body points at this compound until
    // setCollisionShape gives it the new shape.
    std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
    b.info = ObjInfo{};
    b.info.body = &b;
    b.info.solid = !b.solids.empty();
    const btTransform nodePose = NodePose(*b.node);
    btCollisionShape* shape = BodyShape(b, nodePose);

    const bool kinematic = rb.isKinematic();
    // Bullet takes mass 0 as immovable: a kinematic body pushes others and is not pushed back. Its
    // inertia stays zero for the same reason.
    const float mass = kinematic ? 0.f : rb.mass();
    btVector3 inertia(0, 0, 0);
    if (!kinematic) shape->calculateLocalInertia(mass, inertia);
    if (!b.body) {
        b.body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(mass, nullptr, shape, inertia));
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia);
        b.body->updateInertiaTensor();
    }
    btRigidBody& body = *b.body;
    // The body may have been of another kind when last built, so both bits are cleared before they
    // are set anew. The static bit is left to setMassProps, which sets it by the mass.
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!b.info.solid) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    b.info.kind = kinematic ? ObjKind::Kinematic : ObjKind::Dynamic;
    body.setUserPointer(&b.info);
    const btTransform bodyPose = b.BodyPoseOf(nodePose);
    body.setWorldTransform(bodyPose);
    // Bullet derives a kinematic body's velocity from the gap between these two transforms.
    // Setting both makes the rebuild a plain placement, without a sweep that would push its
    // neighbours.
    body.setInterpolationWorldTransform(bodyPose);
    b.seenVersion = b.node->transformVersion();
    if (kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        // Forced, because a body that was kinematic is still set to DISABLE_DEACTIVATION, which
        // the plain setter does not leave. The body starts awake so that it reacts to its new
        // shape.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0.f);
    }
    ApplyBodySettings(b);
    if (b.info.solid)
        world.addRigidBody(&body, kAllFilter, kAllFilter);
    else
        world.addRigidBodyUnplaced(&body);
    b.inWorld = true;
    ApplyBodySettings(b);  // adding resets the gravity of bodies that use the world's
    if (!kinematic) {
        // Motion along a frozen axis is dropped: with a linear factor of (1, 0, 1), a velocity of
        // (3, 2, 0) comes back as (3, 0, 0).
        body.setLinearVelocity(ToBt(lin * rb.LinearFactor()));
        body.setAngularVelocity(ToBt(ang) * body.getAngularFactor());
    } else {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    b.shapeDirty = false;
    // Now that the body has its new shape, the old compound can wait for the next clearing of
    // retired.
    if (oldCompound) retired.push_back(std::move(oldCompound));
}

// Takes the collider out of its place, be it an object of its own or a part of a body. The body is
// only marked: until BuildBody runs, its shape still refers to this collider's, which must not be
// freed before then. e.body is left as it was for the caller to replace.
void PhysicsWorld::Impl::Unplace(ColliderEntry& e) {
    if (e.object && e.object->getBroadphaseHandle()) world.removeCollisionObject(e.object.get());
    e.object.reset();
    if (e.placed && !e.placedTrigger && e.body) {
        auto& solids = e.body->solids;
        solids.erase(std::remove(solids.begin(), solids.end(), &e), solids.end());
        e.body->shapeDirty = true;
        shapesDirty = true;
    }
    e.childIndex = -1;
    e.placed = false;
}

// Works out afresh which body each collider belongs to and whether it is a trigger, and re-places
// those where either has changed. It builds nothing itself; the dirty flags it sets make
// RebuildDirty do that, so the two have to run in this order.
void PhysicsWorld::Impl::ResolveTopology() {
    topologyDirty = false;
    for (auto& up : colliders) {
        ColliderEntry& e = *up;
        BodyEntry* want = FindBody(e.node);
        const bool trig = e.collider->isTrigger();
        if (e.placed && want == e.body && trig == e.placedTrigger) continue;
        Unplace(e);
        e.body = want;
        e.placedTrigger = trig;
        e.placed = true;
        if (!trig && want) {
            auto& solids = want->solids;
            // Inserting by serial keeps solids in registration order however often colliders leave
            // and return. That order decides the child indices and whose friction the body takes.
            auto at = std::lower_bound(solids.begin(), solids.end(), &e,
                                       [](const ColliderEntry* x, const ColliderEntry* y) {
                                           return x->serial < y->serial;
                                       });
            solids.insert(at, &e);
            want->shapeDirty = true;
        } else {
            // A collider on its own has no body to trigger its rebuild, so its own flag must bring
            // RebuildDirty to it.
            e.shapeDirty = true;
        }
        shapesDirty = true;
    }
}

// Colliders come first, because BuildBody puts their finished shapes into the bodies. The retired
// shapes are freed last, once each body and object that used them points at its new shape.
void PhysicsWorld::Impl::RebuildDirty() {
    shapesDirty = false;
    for (auto& up : colliders) {
        ColliderEntry& e = *up;
        if (!e.shapeDirty || !e.placed) continue;
        e.shapeDirty = false;
        if (e.standalone()) {
            // Has to be worked out before BuildShape, which overwrites builtScale. It is true for
            // a sphere whose radius changed at the same scale: that one keeps its object and pairs
            // and needs only its pose and box refreshed.
            bool inPlace = e.object && dynamic_cast<btSphereShape*>(e.shape.get()) &&
                           e.builtScale == e.node->lossyScale();
            BuildShape(e);
            if (inPlace) {
                e.object->setWorldTransform(ShapePose(e));
                world.updateSingleAabb(e.object.get());
                e.seenVersion = e.node->transformVersion();
            } else {
                BuildStandalone(e);
            }
        } else if (e.body) {
            BuildShape(e);
            // A new shape changes the inertia and, in a compound, the child list, so the whole
            // body is rebuilt in the loop below.
            e.body->shapeDirty = true;
        }
    }
    for (auto& b : bodies) {
        if (b->shapeDirty) BuildBody(*b);
    }
    retired.clear();
}

// Before a step, the boxes of objects that are awake (dynamic bodies just moved and
// woken, kinematic bodies and the triggers riding on bodies, which never sleep) are
// left to the step's own refresh instead of being refreshed twice; static colliders
// moved by their node are refreshed here, as they are before any query.
void PhysicsWorld::Impl::PushTransforms(bool beforeStep) {
    for (auto& up : bodies) {
        BodyEntry& b = *up;
        if (!b.inWorld) continue;
        // The version is compared only for being different, so a resting node costs one
        // comparison. WriteBack stores the version it causes itself, which keeps the step's own
        // results from coming back here as node moves.
        const uint32_t v = b.node->transformVersion();
        if (v != b.seenVersion) {
            b.seenVersion = v;
            btTransform t = b.BodyPoseOf(NodePose(*b.node));
            btRigidBody& body = *b.body;
            // A kinematic body sweeps to its node's pose (Bullet derives its velocity
            // from the move and pushes what it meets); a dynamic one is placed there.
            body.setWorldTransform(t);
            if (b.info.kind != ObjKind::Kinematic) {
                body.setInterpolationWorldTransform(t);
                body.activate(true);
            }
            if (!beforeStep) world.RefreshBox(&body);
        }
        if (b.info.compound) {
            // Parts are placed relative to the body's node, not to where Bullet has the
            // body now: a body moved through its Rigidbody (SetPosition) is ahead of its
            // node until the step writes it back, and measuring from there would shift
            // every part by the move.
            const btTransform inv = NodePose(*b.node).inverse();
            for (ColliderEntry* s : b.solids) {
                const uint32_t sv = s->node->transformVersion();
                if (sv == s->seenVersion) continue;
                s->seenVersion = sv;
                if (FindBody(s->node) != &b) {  // moved under another parent
                    // Only flagged here, because ResolveTopology changes the solids list that this
                    // loop is walking. Sync calls it after the push.
                    topologyDirty = true;
                    continue;
                }
                if (s->node->lossyScale() != s->builtScale) {
                    // The pose is left alone as well: BodyShape measures it anew when the body is
                    // rebuilt.
                    s->shapeDirty = true;
                    shapesDirty = true;
                    continue;
                }
                btTransform pose = inv * ShapePose(*s);
                // When the body's node moves, its parts get new versions too, though their poses
                // relative to it stay the same. This test spares the compound a pointless update
                // of its child and bounds.
                if (!NearlyEqual(pose, s->childPose)) {
                    s->childPose = pose;
                    b.compound->updateChildTransform(s->childIndex, pose);
                }
            }
        } else if (b.info.collider && b.node->lossyScale() != b.info.collider->builtScale) {
            b.info.collider->shapeDirty = true;
            shapesDirty = true;
        }
    }
    for (auto& up : colliders) {
        ColliderEntry& e = *up;
        // Solids within a body have no object of their own and were handled with the body above.
        if (!e.object) continue;
        const uint32_t v = e.node->transformVersion();
        if (v == e.seenVersion) continue;
        e.seenVersion = v;
        if (FindBody(e.node) != e.body) {  // moved under another parent
            topologyDirty = true;
            continue;
        }
        if (e.node->lossyScale() != e.builtScale) {
            e.shapeDirty = true;
            shapesDirty = true;
        }
        e.object->setWorldTransform(ShapePose(e));
        if (!beforeStep || !e.body) world.updateSingleAabb(e.object.get());
    }
}

// Topology goes first because re-placing a collider makes shapes dirty, and shapes go before the
// push because only built bodies and objects can take a pose. With beforeStep set some boxes are
// left out of date, so a step has to follow before anything is queried.
void PhysicsWorld::Impl::Sync(bool beforeStep) {
    if (topologyDirty) ResolveTopology();
    if (shapesDirty) RebuildDirty();
    PushTransforms(beforeStep);
    // Reparenting and scale changes are noticed while pushing.
    if (topologyDirty) ResolveTopology();
    if (shapesDirty) RebuildDirty();
    RefreshStaleBoxes(beforeStep);
}

// The flag keeps a body from being listed twice, however often it moves between two refreshes. The
// list holds plain pointers, so Unregister has to take a body out of it.
void PhysicsWorld::Impl::MarkBoxStale(BodyEntry& b) {
    if (b.boxStale) return;
    b.boxStale = true;
    staleBoxes.push_back(&b);
}

// Before a step, awake bodies are left to the step's own refresh (a move wakes them).
void PhysicsWorld::Impl::RefreshStaleBoxes(bool beforeStep) {
    for (BodyEntry* b : staleBoxes) {
        b->boxStale = false;
        // A sleeping body is measured here even before a step, since updateAabbs passes over it.
        if (b->inWorld && (!beforeStep || !b->body->isActive())) world.RefreshBox(b->body.get());
    }
    staleBoxes.clear();
}

// Hands Bullet what game code asked for since the last step: moves first, then forces, then the
// limit on spin. It runs after Sync, so a requested position or rotation replaces the one just
// pushed from the node.
void PhysicsWorld::Impl::PrepareBodies() {
    for (auto& up : bodies) {
        BodyEntry& b = *up;
        if (!b.inWorld) continue;
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        if (rb.hasMovePosition_ || rb.hasMoveRotation_) {
            // The moves are the node's: a body off its node's origin turns about the node.
            btTransform t = b.NodePoseOf(body.getWorldTransform());
            // The part that was not asked for keeps the body's current value: a move without a
            // rotation leaves the body turned as it is.
            if (rb.hasMovePosition_) t.setOrigin(ToBt(rb.movePosition_));
            if (rb.hasMoveRotation_) t.setRotation(ToBt(glm::normalize(rb.moveRotation_)));
            t = b.BodyPoseOf(t);
            rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
            body.setWorldTransform(t);
            // A kinematic body keeps its old interpolation transform, and Bullet reads its
            // velocity from the difference. For other bodies both are set, so the move is a jump
            // that adds no speed.
            if (b.info.kind != ObjKind::Kinematic) body.setInterpolationWorldTransform(t);
            body.activate(true);
            // Makes WriteBack copy the pose to the node even for a kinematic body, whose node
            // otherwise leads.
            b.movedThisStep = true;
        }
        if (b.info.kind != ObjKind::Dynamic) continue;
        if (rb.pendingForce_ != vec3(0.f) || rb.pendingTorque_ != vec3(0.f)) {
            body.applyCentralForce(ToBt(rb.pendingForce_));
            body.applyTorque(ToBt(rb.pendingTorque_));
            // Cleared once handed over, so that a force acts for one step and is not added again
            // on the next.
            rb.pendingForce_ = rb.pendingTorque_ = vec3(0.f);
            body.activate(true);
        }
        const float maxW = rb.maxAngularVelocity();
        // An infinite maximum means no limit.
        if (std::isfinite(maxW)) {
            btVector3 w = body.getAngularVelocity();
            btScalar len2 = w.length2();
            // Shortens the spin to the limit and keeps its axis: with a limit of 7, a spin of
            // length 14 is multiplied by 0.5. Squares are compared so that the root is taken only
            // when needed.
            if (len2 > btScalar(maxW) * maxW && len2 > 0)
                body.setAngularVelocity(w * (maxW / std::sqrt(len2)));
        }
    }
}

// Copies the poses after the step to the nodes, for bodies that the step or a requested move may
// have changed.
void PhysicsWorld::Impl::WriteBack() {
    for (auto& up : bodies) {
        BodyEntry& b = *up;
        if (!b.inWorld) continue;
        const bool moved = b.movedThisStep;
        b.movedThisStep = false;
        if (b.info.kind == ObjKind::Kinematic && !moved) continue;  // its node leads
        // A body asleep has not moved in the step, and leaving its node untouched keeps the node's
        // version from changing.
        if (b.info.kind == ObjKind::Dynamic && !b.body->isActive() && !moved) continue;
        // Takes the centre offset out again: with a centre of (0, 2, 0), an unrotated body at (5,
        // 2, 0) puts its node at (5, 0, 0).
        const btTransform t = b.NodePoseOf(b.body->getWorldTransform());
        b.node->SetPositionAndRotation(ToGlm(t.getOrigin()),
                                       glm::normalize(ToGlm(t.getRotation())));
        // Read after the write, which changes it. With the old value the next push would take this
        // pose for a node move and wake the body.
        b.seenVersion = b.node->transformVersion();
        // The parts moved with the body, as one: nothing to re-measure at the next push.
        if (b.info.compound)
            for (ColliderEntry* s : b.solids) s->seenVersion = s->node->transformVersion();
    }
}

// Overlaps are read from the contacts found during this step (at the poses the step
// started from): a pair overlaps while any of its contact points penetrates.
void PhysicsWorld::Impl::CollectOverlaps(std::vector<OverlapPair>& begun) {
    // Builds the list of current trigger pairs in scratch, puts those that are new into begun, and
    // makes the list the reference for the next step.
    scratch.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const ObjInfo* ia = InfoOf(m->getBody0());
        const ObjInfo* ib = InfoOf(m->getBody1());
        if (!ia || !ib || (ia->kind != ObjKind::Trigger && ib->kind != ObjKind::Trigger)) continue;
        // Between two single colliders all contact points stand for the same pair, so the first
        // that penetrates settles it. With a compound each point may belong to another part, so
        // all of them are looked at.
        const bool perPoint = ia->compound || ib->compound;
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // Bullet also keeps points of shapes that are near but not touching; these have a
            // distance of zero or more.
            if (p.getDistance() >= 0.f) continue;
            ColliderEntry* ca = ColliderOf(*ia, p.m_index0);
            ColliderEntry* cb = ColliderOf(*ib, p.m_index1);
            if (ca && cb && ca != cb) {
                // The lower serial goes first, so a pair has one form whichever way round Bullet
                // reports it.
                if (ca->serial > cb->serial) std::swap(ca, cb);
                scratch.push_back(OverlapPair{ca->serial, cb->serial, ca, cb});
            }
            if (!perPoint) break;
        }
    }
    // set_difference below and the binary search in HasPair both need the list sorted and free of
    // duplicates.
    std::sort(scratch.begin(), scratch.end());
    scratch.erase(std::unique(scratch.begin(), scratch.end()), scratch.end());
    begun.clear();
    // If the last step had pairs 1-4 and 2-5 and this one has 2-5 and 3-6, begun receives only
    // 3-6. Pair 1-4 simply drops out of the list.
    std::set_difference(scratch.begin(), scratch.end(), overlaps.begin(), overlaps.end(),
                        std::back_inserter(begun));
    // Swapping rather than copying lets both lists keep their memory from step to step.
    overlaps.swap(scratch);
}

// Has to run before the entry is freed, because pairs hold plain pointers to it. It also makes
// HasPair answer false for a collider that a trigger handler has unregistered.
void PhysicsWorld::Impl::RemovePairsOf(const ColliderEntry* e) {
    overlaps.erase(std::remove_if(overlaps.begin(), overlaps.end(),
                                  [e](const OverlapPair& p) { return p.ca == e || p.cb == e; }),
                   overlaps.end());
}

// Expects the smaller serial in a. The null pointers do no harm, since pairs are ordered by
// serials alone. A collider registered again gets a new serial and so does not match its former
// pairs.
bool PhysicsWorld::Impl::HasPair(uint64_t a, uint64_t b) const {
    OverlapPair key{a, b, nullptr, nullptr};
    return std::binary_search(overlaps.begin(), overlaps.end(), key);
}

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), impl_(std::make_unique<Impl>()) {}

// Components still registered lose their pointers into this world, so that they do not reach for
// entries freed along with it.
PhysicsWorld::~PhysicsWorld() {
    for (auto& e : impl_->colliders) {
        e->collider->entry_ = nullptr;
        e->collider->world_ = nullptr;
    }
    for (auto& b : impl_->bodies) {
        b->rb->entry_ = nullptr;
        b->rb->world_ = nullptr;
    }
}

PhysicsWorld* PhysicsWorld::Current() {
    Scene* s = Scene::Current();
    return s ? s->GetSystem<PhysicsWorld>() : nullptr;
}

// Only records the collider; its shape and object are made at the next Sync. It may therefore come
// before its rigidbody, whose own registration has the topology resolved again.
void PhysicsWorld::Register(Collider& c) {
    assert(!c.entry_);
    auto e = std::make_unique<ColliderEntry>();
    e->collider = &c;
    e->node = &c.node();
    e->serial = impl_->nextSerial++;
    c.entry_ = e.get();
    impl_->colliders.push_back(std::move(e));
    impl_->topologyDirty = true;
}

void PhysicsWorld::Unregister(Collider& c) {
    ColliderEntry* e = c.entry_;
    if (!e) return;
    // Noted now, because Unplace clears the placed flag. Triggers are left out, as they are no
    // part of the body's shape.
    BodyEntry* body = (e->placed && !e->placedTrigger) ? e->body : nullptr;
    impl_->Unplace(*e);
    // The body's shape still points at this collider's: rebuild it now.
    if (body && body->inWorld) impl_->BuildBody(*body);
    impl_->RemovePairsOf(e);
    c.entry_ = nullptr;
    auto& list = impl_->colliders;
    list.erase(std::find_if(list.begin(), list.end(), [e](const auto& p) { return p.get() == e; }));
    // BuildBody may have retired the old compound, which still names the shape just freed with the
    // entry, so it goes now and not at the next rebuild.
    impl_->retired.clear();
}

void PhysicsWorld::Register(Rigidbody& rb) {
    assert(!rb.entry_);
    // One body per node. The second rigidbody keeps a null entry_, which makes a later Unregister
    // of it do nothing.
    if (impl_->bodyByNode.count(&rb.node())) {
        Log::Warn("Physics", "node '{}' has two rigidbodies; the second is ignored",
                  rb.node().Path());
        return;
    }
    auto b = std::make_unique<BodyEntry>();
    b->rb = &rb;
    b->node = &rb.node();
    b->serial = impl_->nextSerial++;
    rb.entry_ = b.get();
    impl_->bodyByNode[b->node] = b.get();
    impl_->bodies.push_back(std::move(b));
    impl_->topologyDirty = true;
    // The topology flag lets colliders join the body. This one is needed besides, as a body
    // without any colliders would otherwise not be built.
    impl_->shapesDirty = true;
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    BodyEntry* b = rb.entry_;
    if (!b) return;
    // Keep what the body was doing, should it come back.
    if (b->body && b->inWorld) {
        rb.velocity_ = ToGlm(b->body->getLinearVelocity());
        rb.angularVelocity_ = ToGlm(b->body->getAngularVelocity());
        impl_->world.removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    // Colliders of this body lose their place along with it, its triggers included. They are out
    // of the world until the next Sync, where ResolveTopology finds them a body further up or lets
    // them stand alone.
    for (auto& up : impl_->colliders) {
        ColliderEntry& e = *up;
        if (e.body != b) continue;
        if (e.object && e.object->getBroadphaseHandle())
            impl_->world.removeCollisionObject(e.object.get());
        e.object.reset();
        e.body = nullptr;
        e.placed = false;
        e.childIndex = -1;
    }
    impl_->topologyDirty = true;
    impl_->bodyByNode.erase(b->node);
    std::erase(impl_->staleBoxes, b);
    rb.entry_ = nullptr;
    auto& list = impl_->bodies;
    list.erase(std::find_if(list.begin(), list.end(), [b](const auto& p) { return p.get() == b; }));
}

void PhysicsWorld::SyncTransforms() {
    impl_->Sync();
}

// Runs one step of dt seconds and then the trigger events. The handlers come last, when nodes and
// bodies agree again and Bullet is no longer walking its lists, because they may change the world.
void PhysicsWorld::FixedStep(float dt) {
    Impl& w = *impl_;
    w.Sync(true);
    w.PrepareBodies();
    // With 0 as the number of substeps, Bullet takes dt as one single step and does not split or
    // interpolate it.
    w.world.stepSimulation(dt, 0, dt);
    ++w.steps;
    w.WriteBack();

    std::vector<OverlapPair> begun;
    w.CollectOverlaps(begun);
    if (begun.empty()) return;

    // Handlers may disable, create or destroy anything: hold the pairs by weak refs,
    // and skip a pair that a handler already ended.
    struct Enter {
        Ref<Collider> first, second;
        uint64_t a, b;
    };
    std::vector<Enter> enters;
    enters.reserve(begun.size());
    for (const OverlapPair& p : begun) {
        Collider* x = p.ca->collider;
        Collider* y = p.cb->collider;
        if (!x->isTrigger() && y->isTrigger()) std::swap(x, y);  // the trigger's side first
        enters.push_back(Enter{x, y, p.a, p.b});
    }
    // Calls OnTriggerEnter on the components of the collider's node, then on those of its body's
    // node if that is another one. The targets are gathered beforehand because a handler may add
    // or remove components, and each is tested again just before its call.
    auto deliver = [](Collider& self, Collider& other) {
        std::vector<Ref<Component>> targets;
        for (auto& c : self.node().components()) targets.emplace_back(c.get());
        Rigidbody* rb = self.attachedRigidbody();
        if (rb && &rb->node() != &self.node()) {
            for (auto& c : rb->node().components()) targets.emplace_back(c.get());
        }
        Ref<Collider> otherRef(&other);
        for (auto& t : targets) {
            if (t && otherRef) t->OnTriggerEnter(other);
        }
    };
    for (Enter& e : enters) {
        if (!e.first || !e.second || !w.HasPair(e.a, e.b)) continue;
        deliver(*e.first, *e.second);
        // The first side's handlers may have destroyed either collider.
        if (!e.first || !e.second) continue;
        deliver(*e.second, *e.first);
    }
}

void PhysicsWorld::OnNodeDestroyed(Node& node) {
    for (auto& c : node.components()) {
        // entry_ is null for a component already unregistered and for a second rigidbody that was
        // turned away, so neither is handled here.
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->entry_) Unregister(*col);
        if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->entry_) Unregister(*rb);
    }
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                           QueryTriggerInteraction triggers) {
    // The negated form also turns away NaN, as does the test of the direction's length below.
    if (!(maxDistance > 0.f)) return false;
    float len2 = glm::dot(ray.direction, ray.direction);
    if (!(len2 > 1e-12f)) return false;
    vec3 dir = ray.direction / std::sqrt(len2);
    // An infinite range, the default, becomes kMaxRayLength here, so that the ray has a finite end
    // point.
    float length = std::min(maxDistance, Physics::kMaxRayLength);
    impl_->Sync();

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& from, const btVector3& to, QueryFilter f)
            : ClosestRayResultCallback(from, to), filter(f) {}
        QueryFilter filter;
        ColliderEntry* found = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.BroadOk(
                InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                                 bool normalInWorldSpace) override {
            const ObjInfo* info = InfoOf(r.m_collisionObject);
            // For a hit on a compound, Bullet puts the child's index into m_triangleIndex.
            int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderEntry* c = Impl::ColliderOf(*info, child);
            // Returning the fraction unchanged makes the ray go on as if this part were not there,
            // so a part behind it can still be hit.
            if (!filter.LayerOk(c)) return m_closestHitFraction;
            // Bullet reports only hits closer than the closest so far, so the last one stored is
            // the nearest.
            found = c;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };
    btVector3 from = ToBt(ray.origin);
    btVector3 to = ToBt(ray.origin + dir * length);
    Callback cb(from, to, QueryFilter(layerMask, triggers, queriesHitTriggers_));
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.found) return false;
    hit.point = ToGlm(cb.m_hitPointWorld);
    vec3 nrm = ToGlm(cb.m_hitNormalWorld);
    float nl = glm::length(nrm);
    hit.normal = nl > 0.f ? nrm / nl : vec3(0.f);
    // The fraction is of the ray as cut: 0.25 on a ray of length 100 means 25.
    hit.distance = float(cb.m_closestHitFraction) * length;
    hit.collider = cb.found->collider;
    hit.node = cb.found->node;
    hit.rigidbody = cb.found->body ? cb.found->body->rb : nullptr;
    return true;
}

std::vector<Ref<Collider>> PhysicsWorld::OverlapSphere(vec3 centre, float radius, int layerMask,
                                                       QueryTriggerInteraction triggers) {
    std::vector<Ref<Collider>> out;
    if (!(radius > 0.f) || !std::isfinite(radius) || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y) || !std::isfinite(centre.z))
        return out;
    impl_->Sync();

    btSphereShape sphere(radius);
    // The probe is not added to the world; contactTest compares it with what is there, so trigger
    // pairs are not disturbed.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    btTransform pose = btTransform::getIdentity();
    pose.setOrigin(ToBt(centre));
    probe.setWorldTransform(pose);

    struct Callback : btCollisionWorld::ContactResultCallback {
        Callback(const btCollisionObject* p, QueryFilter f) : probe(p), filter(f) {}
        const btCollisionObject* probe;
        QueryFilter filter;
        std::vector<ColliderEntry*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return filter.BroadOk(
                InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                                 int index0, const btCollisionObjectWrapper* w1, int,
                                 int index1) override {
            if (cp.getDistance() > 0.f) return 0;
            // Bullet may pass the probe as either of the two objects, so the other side and its
            // part index have to be picked out.
            bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObjectWrapper* w = firstIsProbe ? w1 : w0;
            int index = firstIsProbe ? index1 : index0;
            const ObjInfo* info = InfoOf(w->getCollisionObject());
            if (!info) return 0;
            ColliderEntry* c = Impl::ColliderOf(*info, info->compound ? index : -1);
            if (filter.LayerOk(c)) found.push_back(c);
            return 0;
        }
    };
    Callback cb(&probe, QueryFilter(layerMask, triggers, queriesHitTriggers_));
    impl_->world.contactTest(&probe, cb);
    // A collider is found once for each contact point. Sorting by serial brings the repeats
    // together for unique and gives the order of registration.
    std::sort(cb.found.begin(), cb.found.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->serial < b->serial; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    out.reserve(cb.found.size());
    for (ColliderEntry* c : cb.found) out.emplace_back(c->collider);
    return out;
}

void PhysicsWorld::OverlapSphereBounds(vec3 centre, float radius, int layerMask,
                                       QueryTriggerInteraction triggers,
                                       std::vector<Ref<Collider>>& out) {
    out.clear();
    if (!(radius > 0.f) || !std::isfinite(radius) || !std::isfinite(centre.x) ||
        !std::isfinite(centre.y) || !std::isfinite(centre.z))
        return;
    // No sync: the world as the last step left it, as trigger events see it (a sweep
    // per sensor must not walk every body to take in node moves), and the bodies moved
    // through their Rigidbody since.
    impl_->RefreshStaleBoxes(false);
    const QueryFilter filter(layerMask, triggers, queriesHitTriggers_);
    const btVector3 c = ToBt(centre);
    const btScalar r2 = btScalar(radius) * radius;
    // Squared distance from the centre to a box: zero inside it.
    auto touches = [&](const btVector3& lo, const btVector3& hi) {
        btScalar d2 = 0;
        for (int i = 0; i < 3; ++i) {
            // A centre at x = 5 beside a box from 1 to 3 is 2 away on that axis. If the other axes
            // lie inside, d2 is 4: a radius of 2 touches, a radius of 1.9 (3.61) does not.
            btScalar v = c[i] < lo[i] ? lo[i] - c[i] : c[i] > hi[i] ? c[i] - hi[i] : btScalar(0);
            d2 += v * v;
        }
        return d2 <= r2;
    };
    std::vector<ColliderEntry*>& found = impl_->boundsScratch;
    found.clear();
    auto visit = [&](const btCollisionObject& o) {
        const ObjInfo* info = InfoOf(&o);
        if (!filter.BroadOk(info)) return;
        btVector3 lo, hi;
        if (!info->compound) {
            ColliderEntry* e = info->collider;
            // Measured from the shape, because the box in the broadphase has a margin added and
            // would reach too far.
            o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
            if (touches(lo, hi)) found.push_back(e);
            return;
        }
        for (ColliderEntry* e : info->body->solids) {
            if (!e->shape || !filter.LayerOk(e)) continue;
            // A compound is judged by the box of each part, so one far-off part does not bring in
            // the others.
            e->shape->getAabb(o.getWorldTransform() * e->childPose, lo, hi);
            if (touches(lo, hi)) found.push_back(e);
        }
    };
    AabbVisitor<decltype(visit)> cb(visit);
    // The broadphase takes a box, here the cube around the sphere. Whatever lies only in its
    // corners is sorted out by touches.
    impl_->broadphase.aabbTest(c - btVector3(radius, radius, radius),
                               c + btVector3(radius, radius, radius), cb);
    std::sort(found.begin(), found.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->serial < b->serial; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (ColliderEntry* e : found) out.emplace_back(e->collider);
}

vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(vec3 g) {
    impl_->gravity = g;
    impl_->world.setGravity(ToBt(g));
    // Bullet's own setter passes over sleeping bodies, so each body is given the new value here.
    // This does not wake them; bodies not built yet get it in BuildBody.
    for (auto& b : impl_->bodies) {
        if (b->body && b->inWorld) impl_->ApplyBodySettings(*b);
    }
}

size_t PhysicsWorld::ColliderCount() const {
    return impl_->colliders.size();
}
size_t PhysicsWorld::BodyCount() const {
    return impl_->bodies.size();
}
// Trigger pairs found by the last step, less those of colliders unregistered since.
size_t PhysicsWorld::OverlapCount() const {
    return impl_->overlaps.size();
}
uint64_t PhysicsWorld::StepCount() const {
    return impl_->steps;
}

}  // namespace platform
