// One tween's state, as the tween system stores it (a plain struct in a vector, not
// a heap object per tween). Engine-internal: game code uses Tween.h.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Object.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Node;

enum class TweenKind : uint8_t {
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    Jump,
    LocalJump,
    Rotation,
    LocalRotation,
    Scale,
    ScaleAxis,
    PunchScale,
    PunchPosition,
    ShakePosition,
    Float,  // from given or read through get1, written through set1
    Color,  // read through get4, written through set4
};

struct TweenData {
    // --- stepped every frame ---
    uint32_t id = 0;
    uint32_t next = 0;  // id of the tween waiting on this one (Then), 0 when none
    TweenKind kind = TweenKind::Float;
    platform::Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    uint8_t axis = 0;  // 0..2 for the one-axis kinds
    bool started = false;
    bool done = false;       // ended: completed, killed or target lost
    bool completed = false;  // ended by reaching its end
    bool waiting = false;    // held by Then until its predecessor completes
    bool realTime = false;
    bool relative = false;
    bool fromGiven = false;  // Float with an explicit start value
    RotateMode rotateMode = RotateMode::Fast;
    bool snapping = false;
    bool fadeOut = false;
    uint32_t releasedPass = 0;  // pass in which Then released it: it waits for the next
    float easeAmount = kDefaultEaseAmount;
    float delay = 0.f;  // seconds left before the start; negative carries overshoot
    float duration = 0.f;
    float elapsed = 0.f;  // seconds into the current play
    int loops = 1;        // plays in all, -1 endless
    int cycle = 0;        // current play (for endless tweens only its parity is kept)

    vec4 from{0.f};
    vec4 to{0.f};
    vec4 change{0.f};

    Object* target = nullptr;
    Node* node = nullptr;  // the target as a Node, for the node kinds
    ObjectHandle life;     // the target's: the tween ends quietly once it is gone

    // --- kind parameters ---
    vec3 amount{0.f};      // punch vector / shake strength
    float vibrato = 10.f;  // punch and shake
    float spread = 0.f;    // punch elasticity / shake randomness (degrees)
    float power = 0.f;     // jump height
    int jumps = 1;

    // --- shake path, made lazily one way point at a time ---
    uint32_t seed = 0;  // of the current play's path
    uint32_t rng = 0;
    int segment = -1;  // segment of the path the values below belong to
    vec3 pointA{0.f}, pointB{0.f}, lastDir{0.f};

    // --- callbacks and accessors ---
    std::function<void()> onStart, onUpdate, onComplete;
    std::function<float()> get1;
    std::function<void(float)> set1;
    std::function<vec4()> get4;
    std::function<void(vec4)> set4;

    bool TargetAlive() const { return life.get() != nullptr; }
};

}  // namespace platform
