// Rigidbody: makes its node (and the colliders on it and below it) a simulated body.
//
// Units: metres, seconds, kilograms; velocities in m/s, angular velocities in radians
// per second about world axes. The physics step runs in the fixed step (0.02 s of
// game time) after every FixedUpdate and writes the body's pose back into its node;
// moving the node moves the body (a teleport for a dynamic body, a sweep that pushes
// others for a kinematic one). Position and rotation read here are the body's, which
// the node receives after the step.
//
// Kinematic bodies are moved only by their node or MovePosition/MoveRotation; forces,
// gravity and collisions leave them where they are. Freezing rotation axes keeps a
// tank upright (world axes).
//
// Centre of mass: the centre of the collider when the body has one solid collider on
// its own node, the node's origin otherwise. Position, rotation and moves are always
// the node's.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

#include <cstdint>
#include <limits>

namespace platform {

class PhysicsWorld;
namespace detail {
struct BodyEntry;
}

enum class ForceMode {
    Force,           // newtons, applied over the next step (mass matters)
    Acceleration,    // m/s², applied over the next step (mass ignored)
    Impulse,         // newton seconds, applied at once (mass matters)
    VelocityChange,  // m/s, applied at once (mass ignored)
};

enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
inline constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
inline constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (uint32_t(set) & uint32_t(flag)) == uint32_t(flag);
}

class Rigidbody final : public Component {
public:
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    ~Rigidbody() override;

    float mass() const { return mass_; }
    void SetMass(float kg);  // values <= 0 are logged and replaced by 1e-7

    vec3 velocity() const;
    void SetVelocity(vec3 v);
    vec3 angularVelocity() const;
    void SetAngularVelocity(vec3 w);
    // Largest angular speed in rad/s (default 7); kUnlimited lifts the limit.
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float radPerSecond);

    // Linear and angular drag: each step v *= 1 / (1 + drag × dt). Defaults 0 and 0.05.
    float drag() const { return drag_; }
    float angularDrag() const { return angularDrag_; }
    void SetDrag(float d);
    void SetAngularDrag(float d);

    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool on);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints c);
    // Mass-normalised kinetic energy below which a resting body may sleep (default
    // 0.005); 0 keeps it always awake.
    float sleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float e);

    // The body's pose; setting it teleports the body (the node follows after the step).
    vec3 position() const;
    quat rotation() const;
    void SetPosition(vec3 p);
    void SetRotation(quat q);
    // Moves the body to this pose during the next step: a kinematic body sweeps there
    // (pushing dynamic bodies it meets), a dynamic one is placed there keeping its
    // velocity.
    void MovePosition(vec3 p);
    void MoveRotation(quat q);

    void AddForce(vec3 f, ForceMode mode = ForceMode::Force);
    void AddTorque(vec3 t, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    vec3 LinearFactor() const;

    float mass_ = 1.f;
    float maxAngularVelocity_ = 7.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    float sleepThreshold_ = 0.005f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    // Values held until the body exists in the world (set before its first step).
    vec3 velocity_{0.f};
    vec3 angularVelocity_{0.f};
    vec3 pendingForce_{0.f};
    vec3 pendingTorque_{0.f};
    bool hasMovePosition_ = false;
    bool hasMoveRotation_ = false;
    vec3 movePosition_{0.f};
    quat moveRotation_{1, 0, 0, 0};

    PhysicsWorld* world_ = nullptr;
    detail::BodyEntry* entry_ = nullptr;
};

}  // namespace platform
