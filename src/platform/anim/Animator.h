// Animator: the animation controller of one animated model. It plays clips — tracks
// of node transforms (local position, rotation as Euler degrees, scale) keyed over
// time — on the nodes under its own node, and moves between its states by named
// triggers. Usable by any model: a chest lid, a door, a bouncing badge.
//
//   auto* anim = chest->AddComponent<Animator>();
//   anim->AddClip(closedClip);                 // the first clip is the default state
//   anim->AddClip(openClip);
//   anim->AddTransition({"Open", "", "Open"});  // trigger "Open" from any state
//   anim->SetTrigger("Open");
//   anim->onClipEnd.Subscribe([](const std::string& clip) { ... });
//   anim->ResetState();                        // back to the default pose at once
//
// Keys between two times blend linearly (or smoothly with Interpolation::Smooth);
// before the first key and after the last the track holds their value. A clip that
// does not loop holds its last pose and raises onClipEnd once when it gets there.
// A trigger stays set until a transition takes it (or ResetTrigger / ResetState); a
// transition starts its target clip from its beginning. Runs in Update on game time
// (useUnscaledTime: real time); the pose is applied in the same Update.
//
// Depends on platform/scene only.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

#include <string>
#include <vector>

namespace platform {

class Node;

enum class AnimatedProperty { LocalPosition, LocalEulerAngles, LocalScale };
enum class Interpolation { Linear, Smooth };

struct AnimationKey {
    float time = 0.f;  // seconds from the clip's start
    vec3 value{0.f};
};

struct AnimationTrack {
    std::string path;  // node under the animator's node ("" is that node), as Node::Find
    AnimatedProperty property = AnimatedProperty::LocalPosition;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<AnimationKey> keys;  // sorted by time
    vec3 Sample(float t) const;
};

struct AnimationClip {
    std::string name;
    float length = 0.f;  // seconds; 0: the last key's time
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    float Length() const;
};

struct AnimatorTransition {
    std::string trigger;
    std::string from;  // "" for any state
    std::string to;
};

class Animator : public Component {
public:
    bool useUnscaledTime = false;
    float speed = 1.f;
    Event<const std::string&> onClipEnd;  // a non-looping clip reached its end

    void AddClip(AnimationClip clip);
    void AddTransition(AnimatorTransition t);
    const std::vector<AnimationClip>& clips() const { return clips_; }

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    // Back to the default state (the first clip) at time 0, its pose applied now, and
    // every trigger cleared.
    void ResetState();
    // Starts a state by name from its beginning (no trigger needed).
    void Play(const std::string& clip);

    const std::string& currentState() const;
    float stateTime() const { return time_; }
    bool IsFinished() const { return ended_; }

    // Advances by dt seconds and applies the pose (Update calls it).
    void Step(float dt);
    void Awake() override;
    void Update() override;

private:
    int FindClip(const std::string& name) const;
    void Enter(int clip);
    void Apply();
    std::vector<AnimationClip> clips_;
    std::vector<AnimatorTransition> transitions_;
    std::vector<std::string> triggers_;
    int current_ = -1;
    float time_ = 0.f;
    bool ended_ = false;
};

}  // namespace platform
