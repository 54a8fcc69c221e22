/*
 * Creates tweens and changes their settings; stepping them is the work of the scene's TweenSystem.
 * A factory checks its target, fills a TweenData and passes it to AddTo, which finds the scene,
 * ties the data to the target's lifetime and answers a handle. The handle holds an id, not a
 * pointer to the data, so each setting looks the tween up again through data() and does nothing
 * when that finds none. That is why calls can be chained even on the empty handle of a failed
 * factory.
 */
#include "platform/tween/Tween.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenSystem.h"

#include <cmath>

namespace platform {
namespace {

constexpr const char* kTag = "tween";

// The scene a target lives in: a node's or a component's own, else the current one.
Scene* SceneOf(const Object* target) {
    if (auto* n = dynamic_cast<const Node*>(target)) return &n->scene();
    if (auto* c = dynamic_cast<const Component*>(target)) return &c->scene();
    return Scene::Current();
}

// The test is written so that NaN fails it too: both -1 and NaN are logged and become 0, so the
// durations passed on by AddTo are never negative or NaN.
float CleanDuration(const char* what, float duration) {
    if (duration >= 0.f) return duration;
    Log::Warn(kTag, "{}: duration {} is not a length of time; using 0", what, duration);
    return 0.f;
}

// Last step of the factories here. It reads the target's handle without a check, so callers must
// have ruled out null first. The system is added to the scene on its first tween. `d.life` lets
// the tween notice that its target is gone, as the raw pointers in `d` cannot tell.
Tween AddTo(const char* what, const Object* target, TweenData d) {
    Scene* scene = SceneOf(target);
    if (!scene) {
        Log::Error(kTag, "{}: no scene to run in", what);
        return {};
    }
    d.target = const_cast<Object*>(target);
    d.life = target->Handle();
    d.duration = CleanDuration(what, d.duration);
    return scene->GetOrAddSystem<TweenSystem>().Add(std::move(d));
}

// Shared by the tweens that take a node to an end value. No start value is stored here, because it
// is read only when the tween starts. `axis` is 0, 1 or 2 for x, y or z and matters to the axis
// kinds only.
Tween NodeTween(const char* what, Node* node, TweenKind kind, vec4 to, float duration,
                int axis = 0) {
    if (!node) {
        Log::Warn(kTag, "{}: no target node", what);
        return {};
    }
    TweenData d;
    d.kind = kind;
    d.node = node;
    d.to = to;
    d.duration = duration;
    d.axis = uint8_t(axis);
    return AddTo(what, node, std::move(d));
}

Tween JumpTween(const char* what, Node* node, TweenKind kind, vec3 to, float power, int numJumps,
                float duration) {
    if (!node) {
        Log::Warn(kTag, "{}: no target node", what);
        return {};
    }
    TweenData d;
    d.kind = kind;
    d.node = node;
    d.to = vec4(to, 0.f);
    d.duration = duration;
    d.power = power;
    // At least one arc: 0 or -3 jumps become 1.
    d.jumps = std::max(1, numJumps);
    return AddTo(what, node, std::move(d));
}

// Sets no end value, since a punch ends where it began; the kick itself travels in `amount`.
Tween PunchTween(const char* what, Node* node, TweenKind kind, vec3 punch, float duration,
                 int vibrato, float elasticity) {
    if (!node) {
        Log::Warn(kTag, "{}: no target node", what);
        return {};
    }
    TweenData d;
    d.kind = kind;
    d.node = node;
    d.duration = duration;
    d.amount = punch;
    // A negative vibrato counts as 0, and elasticity is held to 0..1, so 1.5 acts as 1.
    d.vibrato = float(std::max(0, vibrato));
    d.spread = Clamp01(elasticity);
    return AddTo(what, node, std::move(d));
}

}  // namespace

// ---------------------------------------------------------------- factories

Tween Tween::Move(Node* node, vec3 to, float duration) {
    return NodeTween("Move", node, TweenKind::Position, vec4(to, 0.f), duration);
}
Tween Tween::LocalMove(Node* node, vec3 to, float duration) {
    return NodeTween("LocalMove", node, TweenKind::LocalPosition, vec4(to, 0.f), duration);
}
Tween Tween::MoveX(Node* node, float to, float duration) {
    return NodeTween("MoveX", node, TweenKind::PositionAxis, vec4(to), duration, 0);
}
Tween Tween::MoveY(Node* node, float to, float duration) {
    return NodeTween("MoveY", node, TweenKind::PositionAxis, vec4(to), duration, 1);
}
Tween Tween::MoveZ(Node* node, float to, float duration) {
    return NodeTween("MoveZ", node, TweenKind::PositionAxis, vec4(to), duration, 2);
}
Tween Tween::LocalMoveX(Node* node, float to, float duration) {
    return NodeTween("LocalMoveX", node, TweenKind::LocalPositionAxis, vec4(to), duration, 0);
}
Tween Tween::LocalMoveY(Node* node, float to, float duration) {
    return NodeTween("LocalMoveY", node, TweenKind::LocalPositionAxis, vec4(to), duration, 1);
}
Tween Tween::LocalMoveZ(Node* node, float to, float duration) {
    return NodeTween("LocalMoveZ", node, TweenKind::LocalPositionAxis, vec4(to), duration, 2);
}
Tween Tween::Jump(Node* node, vec3 to, float power, int numJumps, float duration) {
    return JumpTween("Jump", node, TweenKind::Jump, to, power, numJumps, duration);
}
Tween Tween::LocalJump(Node* node, vec3 to, float power, int numJumps, float duration) {
    return JumpTween("LocalJump", node, TweenKind::LocalJump, to, power, numJumps, duration);
}

Tween Tween::Rotate(Node* node, vec3 euler, float duration, RotateMode mode) {
    Tween t = NodeTween("Rotate", node, TweenKind::Rotation, vec4(euler, 0.f), duration);
    // The mode is not a parameter of NodeTween, so it is written into the stored data afterwards.
    // The check is needed because a null node or a missing scene leaves no data.
    if (TweenData* d = t.data()) d->rotateMode = mode;
    return t;
}
Tween Tween::LocalRotate(Node* node, vec3 euler, float duration, RotateMode mode) {
    Tween t = NodeTween("LocalRotate", node, TweenKind::LocalRotation, vec4(euler, 0.f), duration);
    if (TweenData* d = t.data()) d->rotateMode = mode;
    return t;
}

Tween Tween::Scale(Node* node, float to, float duration) {
    return NodeTween("Scale", node, TweenKind::Scale, vec4(to, to, to, 0.f), duration);
}
Tween Tween::Scale(Node* node, vec3 to, float duration) {
    return NodeTween("Scale", node, TweenKind::Scale, vec4(to, 0.f), duration);
}
Tween Tween::ScaleX(Node* node, float to, float duration) {
    return NodeTween("ScaleX", node, TweenKind::ScaleAxis, vec4(to), duration, 0);
}
Tween Tween::ScaleY(Node* node, float to, float duration) {
    return NodeTween("ScaleY", node, TweenKind::ScaleAxis, vec4(to), duration, 1);
}
Tween Tween::ScaleZ(Node* node, float to, float duration) {
    return NodeTween("ScaleZ", node, TweenKind::ScaleAxis, vec4(to), duration, 2);
}

Tween Tween::PunchScale(Node* node, vec3 punch, float duration, int vibrato, float elasticity) {
    return PunchTween("PunchScale", node, TweenKind::PunchScale, punch, duration, vibrato,
                      elasticity);
}
Tween Tween::PunchPosition(Node* node, vec3 punch, float duration, int vibrato, float elasticity) {
    return PunchTween("PunchPosition", node, TweenKind::PunchPosition, punch, duration, vibrato,
                      elasticity);
}

Tween Tween::ShakePosition(Node* node, float duration, vec3 strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut) {
    if (!node) {
        Log::Warn(kTag, "ShakePosition: no target node");
        return {};
    }
    TweenData d;
    d.kind = TweenKind::ShakePosition;
    d.node = node;
    d.duration = duration;
    d.amount = strength;
    d.vibrato = float(std::max(0, vibrato));
    d.spread = Clamp(randomness, 0.f, 180.f);
    d.snapping = snapping;
    d.fadeOut = fadeOut;
    // Setting the lowest bit keeps the seed from being 0: a draw of 0 gives 1, a draw of 6 gives
    // 7. The draw comes after the null check, so a call without a node does not advance the random
    // sequence.
    d.seed = uint32_t(Random::NextBits()) | 1u;  // one game draw per shake, for replays
    return AddTo("ShakePosition", node, std::move(d));
}
Tween Tween::ShakePosition(Node* node, float duration, float strength, int vibrato,
                           float randomness, bool snapping, bool fadeOut) {
    return ShakePosition(node, duration, vec3(strength), vibrato, randomness, snapping, fadeOut);
}

Tween Tween::Float(Object* owner, float from, float to, float duration,
                   std::function<void(float)> onValue) {
    if (!owner) {
        Log::Warn(kTag, "Float: no owner");
        return {};
    }
    TweenData d;
    d.kind = TweenKind::Float;
    d.from = vec4(from);
    // Marks `from` as the start value, as this tween has no getter to read one with.
    d.fromGiven = true;
    d.to = vec4(to);
    d.duration = duration;
    d.set1 = std::move(onValue);
    return AddTo("Float", owner, std::move(d));
}

// Uses the same kind as Float but leaves `fromGiven` unset and supplies a getter for the start
// value. Only `owner` is watched, so whatever else the two functions capture must live as long as
// it does.
Tween Tween::To(Object* owner, std::function<float()> get, std::function<void(float)> set, float to,
                float duration) {
    if (!owner) {
        Log::Warn(kTag, "To: no owner");
        return {};
    }
    TweenData d;
    d.kind = TweenKind::Float;
    d.to = vec4(to);
    d.duration = duration;
    d.get1 = std::move(get);
    d.set1 = std::move(set);
    return AddTo("To", owner, std::move(d));
}

Tween Tween::Color(Object* owner, std::function<vec4()> get, std::function<void(vec4)> set, vec4 to,
                   float duration) {
    if (!owner) {
        Log::Warn(kTag, "Color: no owner");
        return {};
    }
    TweenData d;
    d.kind = TweenKind::Color;
    d.to = to;
    d.duration = duration;
    d.get4 = std::move(get);
    d.set4 = std::move(set);
    return AddTo("Color", owner, std::move(d));
}

// ---------------------------------------------------------------- settings

TweenData* Tween::data() const {
    // Two checks for two cases: an empty handle has no shared pointer at all, while a handle that
    // outlived its scene has one that points to a null system.
    if (!system_ || !*system_) return nullptr;
    return (*system_)->Find(id_);
}

Tween& Tween::Ease(platform::Ease ease, float amount) {
    if (TweenData* d = data()) {
        d->ease = ease;
        d->easeAmount = amount;
    }
    return *this;
}

Tween& Tween::Delay(float seconds) {
    // Ignored once the tween has started, as the delay is over by then. The comparison turns
    // negative values and NaN into 0.
    if (TweenData* d = data(); d && !d->started) d->delay = seconds > 0.f ? seconds : 0.f;
    return *this;
}

Tween& Tween::Loops(int count, LoopType type) {
    if (TweenData* d = data()) {
        // Brings the count to -1 or at least 1: 0 becomes 1 and -5 becomes -1.
        if (count == 0) count = 1;
        if (count < 0) count = -1;
        // Endless plays of zero length would never use up any time, so there is no number of them
        // to run in a frame. Bad durations are already 0 here, so Move(node, to, -1).Loops(-1)
        // plays once as well.
        if (count < 0 && d->duration <= 0.f) {
            Log::Warn(kTag, "endless loops need a duration above 0; playing once");
            count = 1;
        }
        d->loops = count;
        d->loopType = type;
    }
    return *this;
}

Tween& Tween::Relative(bool relative) {
    if (TweenData* d = data()) d->relative = relative;
    return *this;
}

Tween& Tween::UseRealTime(bool real) {
    if (TweenData* d = data()) d->realTime = real;
    return *this;
}

// Each event has a single slot: a second call replaces the earlier function rather than adding to
// it. The same goes for OnUpdate and OnComplete.
Tween& Tween::OnStart(std::function<void()> fn) {
    if (TweenData* d = data()) d->onStart = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (TweenData* d = data()) d->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (TweenData* d = data()) d->onComplete = std::move(fn);
    return *this;
}

Tween Tween::Then(Tween next) {
    TweenData* b = next.data();
    // Without a follower there is nothing to chain, and this tween runs on unchanged.
    if (!b) return next;
    TweenData* a = data();
    if (!a || a->done) {
        // Following a tween that already ended: after a completion `next` simply
        // runs; after a kill (or an empty handle) it is killed too, as it would have
        // been had it been chained in time.
        if (!(a && a->completed)) b->done = true;
        return next;
    }
    // Handles of one system share the same pointer object, so comparing the pointers compares the
    // systems. Chain is called on this tween's system and gets data of both, so the two must
    // belong together.
    assert(system_ == next.system_ && "Then joins tweens of one scene");
    (*system_)->Chain(*a, *b);
    return next;
}

// ---------------------------------------------------------------- control

bool Tween::IsActive() const {
    TweenData* d = data();
    // Checks the target as well, because a tween whose target is gone is marked done only at its
    // next step; until then `done` alone would still call it active.
    return d && !d->done && d->TargetAlive();
}

void Tween::Kill(bool complete) {
    // A non-null data() proves that `system_` and the system behind it exist, so both can be
    // followed here.
    if (TweenData* d = data()) (*system_)->KillOne(*d, complete);
}

namespace Tweens {

// Looks in one scene only. For an object that is neither node nor component that is the current
// scene, so its tweens are found only while the scene they were made in is current. Count follows
// the same rule.
int Kill(const Object* target, bool complete) {
    if (!target) return 0;
    Scene* scene = SceneOf(target);
    // GetSystem, unlike the GetOrAddSystem in AddTo, does not create a system; a scene that never
    // had a tween simply answers 0.
    TweenSystem* sys = scene ? scene->GetSystem<TweenSystem>() : nullptr;
    return sys ? sys->Kill(target, complete) : 0;
}

int Count(const Object* target) {
    if (!target) return 0;
    Scene* scene = SceneOf(target);
    TweenSystem* sys = scene ? scene->GetSystem<TweenSystem>() : nullptr;
    return sys ? sys->Count(target) : 0;
}

}  // namespace Tweens

}  // namespace platform
