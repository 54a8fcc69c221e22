/*
 * Plays keyframed clips on a node and on nodes found by path from it, one clip at a time, with
 * named triggers to switch clips. Update calls Step, which takes at most one transition, advances
 * the clip time, writes the sampled pose through Apply and then reports a clip that has just
 * ended. AddClip sorts the keys by time, and Sample and Length depend on that order. A negative
 * current index means no clip, and Step and Apply then do nothing.
 */
#include "platform/anim/Animator.h"

#include "platform/core/Log.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"

#include <algorithm>

namespace platform {

vec3 AnimationTrack::Sample(float t) const {
    if (keys.empty()) return vec3(0.f);
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (size_t i = 1; i < keys.size(); ++i) {
        const AnimationKey& b = keys[i];
        if (t > b.time) continue;
        const AnimationKey& a = keys[i - 1];
        const float span = b.time - a.time;
        float u = span > 0.f ? (t - a.time) / span : 1.f;
        // Eases in and out of each key: a quarter of the way through a span, 0.25 becomes 0.0625 *
        // 2.5 = 0.156.
        if (interpolation == Interpolation::Smooth) u = u * u * (3.f - 2.f * u);
        return glm::mix(a.value, b.value, u);
    }
    return keys.back().value;
}

float AnimationClip::Length() const {
    // A positive authored length wins, even over later keys; otherwise the latest key of any track
    // sets the end.
    if (length > 0.f) return length;
    float end = 0.f;
    for (const auto& tr : tracks)
        if (!tr.keys.empty()) end = std::max(end, tr.keys.back().time);
    return end;
}

void Animator::AddClip(AnimationClip clip) {
    // The sort is stable, so two mid-track keys with the same time keep their order and act as a
    // step: the first value up to that time, the second after it.
    for (auto& tr : clip.tracks)
        std::stable_sort(
            tr.keys.begin(), tr.keys.end(),
            [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    clips_.push_back(std::move(clip));
    if (current_ < 0) Enter(0);
}

void Animator::AddTransition(AnimatorTransition t) {
    transitions_.push_back(std::move(t));
}

void Animator::SetTrigger(const std::string& name) {
    // A trigger is held once however often it is set, and stays set until a transition uses it or
    // it is reset.
    if (!IsTriggerSet(name)) triggers_.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) {
    triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), name), triggers_.end());
}

bool Animator::IsTriggerSet(const std::string& name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void Animator::ResetState() {
    triggers_.clear();
    if (clips_.empty()) return;
    Enter(0);
    Apply();
}

void Animator::Play(const std::string& clip) {
    const int i = FindClip(clip);
    if (i < 0) {
        Log::Warn("Anim", "'{}' has no clip '{}'", node().name, clip);
        return;
    }
    // Restarts the clip even if it is already playing. Pending triggers are kept, so the next Step
    // may still leave it.
    Enter(i);
    Apply();
}

const std::string& Animator::currentState() const {
    static const std::string none;
    return current_ >= 0 ? clips_[size_t(current_)].name : none;
}

int Animator::FindClip(const std::string& name) const {
    for (size_t i = 0; i < clips_.size(); ++i)
        if (clips_[i].name == name) return int(i);
    return -1;
}

// Changes state only; the nodes keep their old pose until Apply runs. Clearing ended_ lets the
// clip report its end again.
void Animator::Enter(int clip) {
    current_ = clip;
    time_ = 0.f;
    ended_ = false;
}

void Animator::Awake() {
    if (current_ >= 0) Apply();
}

void Animator::Update() {
    Step(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void Animator::Step(float dt) {
    if (current_ < 0) return;
    // Transitions: the first whose trigger is set and whose source matches.
    for (const auto& t : transitions_) {
        if (!IsTriggerSet(t.trigger)) continue;
        if (!t.from.empty() && t.from != currentState()) continue;
        const int to = FindClip(t.to);
        // A transition that is passed over, here or above, leaves its trigger set, so it can still
        // fire once its source clip is current.
        if (to < 0) continue;
        ResetTrigger(t.trigger);
        Enter(to);
        dt = 0.f;  // the new clip starts from its first pose this frame
        break;
    }
    const AnimationClip& clip = clips_[size_t(current_)];
    const float length = clip.Length();
    time_ += dt * speed;
    bool endedNow = false;
    // Overshoot carries into the next round: with length 1, time 1.2 becomes 0.2. A looping clip
    // of zero length must not enter the loop, which would never finish, so it ends like a clip
    // that plays once.
    if (clip.loop && length > 0.f) {
        while (time_ >= length) time_ -= length;
    } else if (time_ >= length) {
        time_ = length;
        // Later steps hold the last pose without raising the event again.
        endedNow = !ended_;
        ended_ = true;
    }
    // The pose is written before the event, so a handler that calls Play does not have its new
    // pose overwritten by this step.
    Apply();
    if (endedNow) onClipEnd.Raise(clip.name);
}

void Animator::Apply() {
    if (current_ < 0) return;
    const AnimationClip& clip = clips_[size_t(current_)];
    for (const auto& tr : clip.tracks) {
        Node* target = tr.path.empty() ? &node() : node().Find(tr.path);
        if (!target) continue;
        const vec3 v = tr.Sample(time_);
        switch (tr.property) {
            case AnimatedProperty::LocalPosition:
                target->SetLocalPosition(v);
                break;
            case AnimatedProperty::LocalEulerAngles:
                target->SetLocalEulerAngles(v);
                break;
            case AnimatedProperty::LocalScale:
                target->SetLocalScale(v);
                break;
        }
    }
}

}  // namespace platform
