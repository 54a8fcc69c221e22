// Tweens: animations of one property over time, described in one line and run by
// the scene every frame on game time.
//
//   Tween::Scale(node, 1.35f, 0.15f);
//   Tween::Move(node, to, 0.3f).Ease(Ease::OutBack).Delay(0.1f).OnComplete([] { ... });
//   Tween::LocalMoveY(node, y + 0.25f, 1).Ease(Ease::Linear).Loops(-1, LoopType::Yoyo);
//   Tween::LocalRotate(node, {0, 180, 0}, 12).Ease(Ease::Linear).Loops(-1, LoopType::Incremental);
//   Tween::Scale(v, 0.9f, 0.1f).Then(Tween::Scale(v, 1.07f, 0.1f)).Then(Tween::Scale(v, 1, 0.07f));
//   Tweens::Kill(node);                 // stop every tween of node where it stands
//   Tweens::Kill(material, true);       // or jump them to their end first
//
// Targets (every factory starts from the property's value at the moment the tween
// starts, that is after its delay, and goes to the given end value):
//   Move / LocalMove            world / local position
//   MoveX..Z / LocalMoveX..Z    one axis of it; the other axes stay free
//   Jump / LocalJump            to a position along arcs: `power` is the height of
//                               each arc above the straight path (world / local y),
//                               `numJumps` arcs in the duration
//   Rotate / LocalRotate        to Euler angles in degrees. RotateMode::Fast turns
//                               each angle the short way (at most 180 degrees);
//                               FastBeyond360 turns by exactly to - from
//   Scale (float or vec3), ScaleX..Z   local scale, uniform / per axis / one axis
//   PunchScale / PunchPosition  a kick of `punch` that swings back and forth around
//                               the start and ends on it: `vibrato` swings per
//                               second, `elasticity` 0..1 how far each swing goes
//                               past the start (local scale / local position)
//   ShakePosition               a random jitter of the local position around the
//                               start, ending on it: `strength` (per axis or
//                               uniform), `vibrato` direction changes per second,
//                               `randomness` 0..180 degrees of spread of each new
//                               direction around the opposite of the last one,
//                               `snapping` to whole units, `fadeOut` shrinking it
//   Float                       a plain value from -> to, handed to `onValue`
//   To / Color                  any float / colour (vec4 rgba) property through a
//                               getter and a setter; `owner` decides its lifetime
//   MaterialColor               a material's colour (rgba)
//   ImageColor / ImageFill      a widget's tint / an image's fill amount
//
// Settings, chained right after creation (all answer the same tween):
//   Ease(e[, amount])   easing curve (platform/tween/Ease.h); default kDefaultEase.
//   Delay(s)            seconds before the start (on the tween's own clock).
//   Loops(n, type)      n plays in all (-1: endless). Restart starts each play from
//                       the start value; Yoyo plays every second one backwards;
//                       Incremental moves start and end on by the change each play
//                       (a rotation keeps turning by the same angle). Shakes and
//                       punches treat Incremental as Restart. The delay comes once.
//   Relative()          the end value is an offset from the start value.
//   UseRealTime()       run on real time: keeps running while the time scale is 0.
//   OnStart(fn)         once, when the tween first runs after its delay, before it
//                       reads its start value (so fn may still set the property).
//   OnUpdate(fn)        after every step that changed the value.
//   OnComplete(fn)      once, after the end value is set. A tween that is killed
//                       without completing, or whose target is destroyed, calls
//                       nothing.
//   Then(next)          `next` waits, and starts when this tween completes (the
//                       overshoot of the last frame carries over, so a chain keeps
//                       its total time); killing this tween, or losing its
//                       target, kills what waits on it. Returns `next`, so calls
//                       chain: a.Then(b).Then(c).
//
// Timing: tweens step once a frame after the delayed tasks (see Scene.h), on game
// time unless UseRealTime: a time scale of 0 freezes them, 0.1 slows them tenfold.
// A tween made before the tween phase of a frame (in Update or a delayed task)
// takes its first step in that phase; one made later, or by a tween callback,
// starts in the next frame. Callbacks may create, kill or
// complete tweens and destroy nodes (removal happens at the end of the frame, so a
// target being destroyed is still tweened until it is gone).
//
// Lifetime: every tween belongs to its target (a Node, a Component, or any scene
// Object for Float / To / Color) and holds it weakly; once the target is destroyed
// the tween ends quietly at its next step, with no callback and no access to it.
// Tweens of a node or component run in its scene; those of other Objects (a
// material) in the current scene (Scene::Current).
// A Tween value is a handle: copyable, empty when default-made, and every call on a
// tween that has ended (or on an empty handle) does nothing. A null target is bad
// data: it is logged ("tween") and answered with an empty handle.
//
// Depends on platform/scene (Node, Object, Scene systems) and platform/core/Math.
#pragma once

#include "platform/core/Math.h"
#include "platform/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Material;
class Node;
class Object;
class TweenSystem;
struct TweenData;
namespace ui {
class Graphic;
class Image;
}  // namespace ui

enum class LoopType : uint8_t { Restart, Yoyo, Incremental };
enum class RotateMode : uint8_t { Fast, FastBeyond360 };

class Tween {
public:
    Tween() = default;  // empty handle

    // ---- positions ----
    static Tween Move(Node* node, vec3 to, float duration);
    static Tween LocalMove(Node* node, vec3 to, float duration);
    static Tween MoveX(Node* node, float to, float duration);
    static Tween MoveY(Node* node, float to, float duration);
    static Tween MoveZ(Node* node, float to, float duration);
    static Tween LocalMoveX(Node* node, float to, float duration);
    static Tween LocalMoveY(Node* node, float to, float duration);
    static Tween LocalMoveZ(Node* node, float to, float duration);
    static Tween Jump(Node* node, vec3 to, float power, int numJumps, float duration);
    static Tween LocalJump(Node* node, vec3 to, float power, int numJumps, float duration);

    // ---- rotation (Euler degrees, applied z, x, y) ----
    static Tween Rotate(Node* node, vec3 euler, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Node* node, vec3 euler, float duration,
                             RotateMode mode = RotateMode::Fast);

    // ---- scale (local) ----
    static Tween Scale(Node* node, float to, float duration);
    static Tween Scale(Node* node, vec3 to, float duration);
    static Tween ScaleX(Node* node, float to, float duration);
    static Tween ScaleY(Node* node, float to, float duration);
    static Tween ScaleZ(Node* node, float to, float duration);

    // ---- punch and shake (end where they started) ----
    static Tween PunchScale(Node* node, vec3 punch, float duration, int vibrato = 10,
                            float elasticity = 1.f);
    static Tween PunchPosition(Node* node, vec3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.f);
    static Tween ShakePosition(Node* node, float duration, vec3 strength, int vibrato = 10,
                               float randomness = 90.f, bool snapping = false, bool fadeOut = true);
    static Tween ShakePosition(Node* node, float duration, float strength = 1.f, int vibrato = 10,
                               float randomness = 90.f, bool snapping = false, bool fadeOut = true);

    // ---- values ----
    static Tween Float(Object* owner, float from, float to, float duration,
                       std::function<void(float)> onValue);
    static Tween To(Object* owner, std::function<float()> get, std::function<void(float)> set,
                    float to, float duration);
    static Tween Color(Object* owner, std::function<vec4()> get, std::function<void(vec4)> set,
                       vec4 to, float duration);

    // ---- materials (the material is the target: Tweens::Kill(material)) ----
    static Tween MaterialColor(Material* material, vec4 to, float duration);

    // ---- widgets (the graphic is the target) ----
    // Tint of an image, or of any graphic (a text).
    static Tween ImageColor(ui::Graphic* graphic, vec4 to, float duration);
    // Fill amount of an image, kept within 0..1 even by overshooting easings.
    static Tween ImageFill(ui::Image* image, float to, float duration);

    // ---- settings ----
    Tween& Ease(platform::Ease ease, float amount = kDefaultEaseAmount);
    Tween& Delay(float seconds);
    Tween& Loops(int count, LoopType type = LoopType::Restart);
    Tween& Relative(bool relative = true);
    Tween& UseRealTime(bool real = true);
    Tween& OnStart(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);
    Tween Then(Tween next);

    // ---- control ----
    // Running, delayed or waiting (not yet ended).
    bool IsActive() const;
    // Ends the tween; with complete it first jumps to its end value and calls
    // OnComplete (endless tweens have no end: they just stop where they are).
    void Kill(bool complete = false);
    void Complete() { Kill(true); }

    explicit operator bool() const { return IsActive(); }

private:
    friend class TweenSystem;
    Tween(std::shared_ptr<TweenSystem*> system, uint32_t id)
        : system_(std::move(system)), id_(id) {}
    TweenData* data() const;

    std::shared_ptr<TweenSystem*> system_;  // turns null when the scene goes
    uint32_t id_ = 0;
};

// Control by target.
namespace Tweens {
// Ends every tween of `target` (running, delayed or waiting); with complete each one
// first jumps to its end and calls OnComplete, in creation order. Answers how many
// tweens it ended. Tweens of the target's children are not touched.
int Kill(const Object* target, bool complete = false);
// Number of tweens of `target` not yet ended.
int Count(const Object* target);
inline bool IsTweening(const Object* target) {
    return Count(target) > 0;
}
}  // namespace Tweens

}  // namespace platform
