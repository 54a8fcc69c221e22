/*
 * Connects colliders to the scene's PhysicsWorld and passes on their changes. Setters store the
 * value, limited to its valid range, and raise dirty flags; the rebuilding is left to the world.
 * Without an entry_ only the value is stored.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace platform {

Collider::~Collider() {
    if (world_ && entry_) world_->Unregister(*this);
}

void Collider::OnEnable() {
    world_ = &scene().GetOrAddSystem<PhysicsWorld>();
    world_->Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    // Being a trigger decides whether the collider joins a body or stands as its own object, so
    // the placement must be redone, not just the shape.
    if (entry_) world_->impl_->topologyDirty = true;
}

void Collider::ShapeChanged() {
    if (!entry_) return;
    entry_->shapeDirty = true;
    world_->impl_->shapesDirty = true;
}

void Collider::SetCenter(vec3 c) {
    center_ = c;
    ShapeChanged();
}

void Collider::SetFriction(float f) {
    friction_ = std::max(0.f, f);
    ShapeChanged();
}

void Collider::SetBounciness(float b) {
    bounciness_ = std::clamp(b, 0.f, 1.f);
    ShapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!entry_) return nullptr;
    // Once placed, the entry knows its body; before that, the body is looked up from the node.
    if (entry_->placed) return entry_->body ? entry_->body->rb : nullptr;
    detail::BodyEntry* b = world_->impl_->FindBody(&node());
    return b ? b->rb : nullptr;
}

void BoxCollider::SetSize(vec3 s) {
    size_ = glm::max(s, vec3(0.f));
    ShapeChanged();
}

void SphereCollider::SetRadius(float r) {
    r = std::max(r, 0.f);
    // An unchanged radius, compared after clamping, costs no rebuild.
    if (r == radius_) return;
    radius_ = r;
    ShapeChanged();
}

void CapsuleCollider::SetRadius(float r) {
    radius_ = std::max(r, 0.f);
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float h) {
    height_ = std::max(h, 0.f);
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}

}  // namespace platform
