/*
 * Gives game code a handle on one Bullet body that may or may not be in the world yet. Setters
 * keep settings in the component and pass them on once the body is live, while getters read the
 * live body first and fall back to stored values or the node. Mass and kinematic changes are
 * flagged for the world to take in later, and continuous forces and Move requests wait in fields
 * for the next step. OnEnable has to run first, since it supplies the world that the entry belongs
 * to.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace platform {

using detail::ToBt;
using detail::ToGlm;

namespace {
// Null covers both no entry and an entry still outside the world, so callers need one test before
// choosing between body and stored values.
btRigidBody* Live(detail::BodyEntry* e) {
    return (e && e->inWorld) ? e->body.get() : nullptr;
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (world_ && entry_) world_->Unregister(*this);
}

void Rigidbody::OnEnable() {
    world_ = &scene().GetOrAddSystem<PhysicsWorld>();
    world_->Register(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(*this);
}

// FreezePositionY alone gives (1, 0, 1), which turns a velocity of (3, 5, 0) into (3, 0, 0).
vec3 Rigidbody::LinearFactor() const {
    return vec3(HasFlag(constraints_, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                HasFlag(constraints_, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                HasFlag(constraints_, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f);
}

void Rigidbody::SetMass(float kg) {
    // Written as a negation so that NaN is caught too; AddForce divides by mass_, which therefore
    // must stay above zero.
    if (!(kg > 0.f)) {
        Log::Warn("Physics", "mass {} of '{}' is not positive; using 1e-7", kg, node().Path());
        kg = 1e-7f;
    }
    mass_ = kg;
    if (entry_) {
        entry_->shapeDirty = true;
        world_->impl_->shapesDirty = true;
    }
}

vec3 Rigidbody::velocity() const {
    if (auto* b = Live(entry_)) return ToGlm(b->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(vec3 v) {
    if (auto* b = Live(entry_)) {
        // On a live kinematic body the value is dropped, not stored for later.
        if (isKinematic_) return;
        b->setLinearVelocity(ToBt(v * LinearFactor()));
        // Setting a velocity does not wake a Bullet body, and a sleeping one would not move.
        b->activate(true);
        return;
    }
    velocity_ = v;
}

vec3 Rigidbody::angularVelocity() const {
    if (auto* b = Live(entry_)) return ToGlm(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(vec3 w) {
    if (std::isfinite(maxAngularVelocity_)) {
        float len = glm::length(w);
        // Scaling keeps the axis: with a limit of 7, (0, 14, 0) becomes (0, 7, 0). The limit is
        // never negative, so len is above zero here.
        if (len > maxAngularVelocity_) w *= maxAngularVelocity_ / len;
    }
    if (auto* b = Live(entry_)) {
        if (isKinematic_) return;
        b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
        b->activate(true);
        return;
    }
    angularVelocity_ = w;
}

void Rigidbody::SetMaxAngularVelocity(float radPerSecond) {
    maxAngularVelocity_ = std::max(0.f, radPerSecond);
}

void Rigidbody::SetDrag(float d) {
    drag_ = std::max(0.f, d);
    if (Live(entry_)) world_->impl_->ApplyBodySettings(*entry_);
}

void Rigidbody::SetAngularDrag(float d) {
    angularDrag_ = std::max(0.f, d);
    if (Live(entry_)) world_->impl_->ApplyBodySettings(*entry_);
}

void Rigidbody::SetUseGravity(bool on) {
    useGravity_ = on;
    if (auto* b = Live(entry_)) {
        world_->impl_->ApplyBodySettings(*entry_);
        // A body asleep in mid-air would otherwise hang there after gravity is switched on.
        b->activate(true);
    }
}

void Rigidbody::SetIsKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    if (entry_) {
        entry_->shapeDirty = true;
        world_->impl_->shapesDirty = true;
    }
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    if (auto* b = Live(entry_)) {
        world_->impl_->ApplyBodySettings(*entry_);
        // Removes motion already under way along frozen axes. The settings go first because the
        // angular factor is read back from the body.
        b->setLinearVelocity(b->getLinearVelocity() * ToBt(LinearFactor()));
        b->setAngularVelocity(b->getAngularVelocity() * b->getAngularFactor());
    }
}

void Rigidbody::SetSleepThreshold(float e) {
    sleepThreshold_ = std::max(0.f, e);
    if (Live(entry_)) world_->impl_->ApplyBodySettings(*entry_);
}

vec3 Rigidbody::position() const {
    if (auto* b = Live(entry_))
        return ToGlm(entry_->NodePoseOf(b->getWorldTransform()).getOrigin());
    return node().position();
}

quat Rigidbody::rotation() const {
    if (auto* b = Live(entry_)) return glm::normalize(ToGlm(b->getWorldTransform().getRotation()));
    return node().rotation();
}

void Rigidbody::SetPosition(vec3 p) {
    auto* b = Live(entry_);
    if (!b) {
        node().SetPosition(p);
        return;
    }
    // Bullet's transform sits at the centre of mass, so the change is made in node space and
    // converted back. With the centre 1 m above an unrotated node, moving to (5, 0, 0) puts the
    // body at (5, 1, 0).
    btTransform t = entry_->NodePoseOf(b->getWorldTransform());
    t.setOrigin(ToBt(p));
    t = entry_->BodyPoseOf(t);
    b->setWorldTransform(t);
    // Bullet derives a kinematic body's velocity from the gap between these two transforms, so a
    // stale one would turn the teleport into speed.
    b->setInterpolationWorldTransform(t);
    b->activate(true);
    entry_->movedThisStep = true;  // the node takes it after the next step
    world_->impl_->MarkBoxStale(*entry_);
}

void Rigidbody::SetRotation(quat q) {
    q = glm::normalize(q);
    auto* b = Live(entry_);
    if (!b) {
        node().SetRotation(q);
        return;
    }
    btTransform t = entry_->NodePoseOf(b->getWorldTransform());
    t.setRotation(ToBt(q));
    // Turning about the node's origin swings an offset centre of mass around it, so the body's
    // origin can change as well.
    t = entry_->BodyPoseOf(t);
    b->setWorldTransform(t);
    b->setInterpolationWorldTransform(t);
    b->activate(true);
    entry_->movedThisStep = true;
    world_->impl_->MarkBoxStale(*entry_);
}

// Only records the target: position() still gives the old pose, and a later call before the step
// replaces this one.
void Rigidbody::MovePosition(vec3 p) {
    movePosition_ = p;
    hasMovePosition_ = true;
}

void Rigidbody::MoveRotation(quat q) {
    moveRotation_ = glm::normalize(q);
    hasMoveRotation_ = true;
}

void Rigidbody::AddForce(vec3 f, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody* b = Live(entry_);
    switch (mode) {
        case ForceMode::Force:
            pendingForce_ += f;
            break;
        case ForceMode::Acceleration:
            // Stored as a force using the mass at the time of the call: 10 m/s² on 2 kg adds 20 N.
            pendingForce_ += f * mass_;
            break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            // An impulse of 10 N·s on 2 kg changes the speed by 5 m/s, less the frozen axes.
            vec3 dv = (mode == ForceMode::Impulse ? f / mass_ : f) * LinearFactor();
            if (b) {
                b->setLinearVelocity(b->getLinearVelocity() + ToBt(dv));
                b->activate(true);
            } else {
                velocity_ += dv;
            }
            break;
        }
    }
}

void Rigidbody::AddTorque(vec3 t, ForceMode mode) {
    if (isKinematic_) return;
    btRigidBody* b = Live(entry_);
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += t;
            break;
        case ForceMode::Acceleration:
            pendingTorque_ += t * mass_;
            break;
        case ForceMode::Impulse:
        case ForceMode::VelocityChange:
            if (b) {
                btVector3 dw =
                    mode == ForceMode::Impulse ? b->getInvInertiaTensorWorld() * ToBt(t) : ToBt(t);
                b->setAngularVelocity(b->getAngularVelocity() + dw * b->getAngularFactor());
                b->activate(true);
            } else {
                angularVelocity_ += mode == ForceMode::Impulse ? t / mass_ : t;
            }
            break;
    }
}

bool Rigidbody::IsSleeping() const {
    auto* b = Live(entry_);
    // Kinematic bodies and those outside the world count as awake.
    return b && !isKinematic_ && !b->isActive();
}

void Rigidbody::WakeUp() {
    if (auto* b = Live(entry_)) b->activate(true);
}

}  // namespace platform
