// Colliders: the shapes of physics objects. A collider on a node with a Rigidbody
// (on the node itself or the nearest ancestor that has one) is part of that body; a
// collider without one is static and moves only when its node is moved.
//
// Triggers (isTrigger) push nothing; they report OnTriggerEnter to every component of
// both nodes (and of the nodes of their rigidbodies) once when an overlap begins. An
// overlap needs a rigidbody on at least one side: two static colliders never meet.
// Sizes are in the node's local units and scale with the node's world scale. Changes
// (size, trigger flag, centre) take effect at the next physics step or ray cast;
// disabling a collider (or its node) removes it, and ends its overlaps, at once.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderEntry;
}

class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule };

    ~Collider() override;

    Shape shape() const { return shape_; }
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Offset of the shape from the node's origin, in the node's local units.
    vec3 center() const { return center_; }
    void SetCenter(vec3 c);
    // Surface material: friction coefficient (0 = ice) and bounciness (0..1).
    float friction() const { return friction_; }
    float bounciness() const { return bounciness_; }
    void SetFriction(float f);
    void SetBounciness(float b);

    // The body this collider belongs to, or null for a static collider. Known once
    // the collider is enabled.
    Rigidbody* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(Shape s) : shape_(s) {}
    void ShapeChanged();  // size or radius changed: rebuild at the next sync

private:
    friend class PhysicsWorld;
    Shape shape_;
    bool isTrigger_ = false;
    vec3 center_{0.f};
    float friction_ = 0.6f;
    float bounciness_ = 0.f;
    PhysicsWorld* world_ = nullptr;
    detail::ColliderEntry* entry_ = nullptr;
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    // Full edge lengths (not half extents).
    vec3 size() const { return size_; }
    void SetSize(vec3 s);

private:
    vec3 size_{1.f};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius() const { return radius_; }
    // May change every frame (a growing explosion area); negative values count as 0.
    void SetRadius(float r);

private:
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius() const { return radius_; }
    // Total height, end cap to end cap; never less than twice the radius.
    float height() const { return height_; }
    // Axis of the capsule in the node's frame: 0 = x, 1 = y, 2 = z.
    int direction() const { return direction_; }
    void SetRadius(float r);
    void SetHeight(float h);
    void SetDirection(int axis);

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

}  // namespace platform
