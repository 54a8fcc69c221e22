// TweenSystem: the scene system that owns and steps the tweens of one scene (see
// Tween.h for the API game code uses). It is made on demand by the Tween factories
// through scene.GetOrAddSystem<TweenSystem>() and steps every tween once a frame in
// the PostTasks phase, on game or real time.
//
// Storage: tweens live in one vector of plain structs in creation order (ids grow,
// so it stays sorted by id and handles find their tween by binary search). While
// the system is walking its tweens (a step, a Kill), callbacks may create tweens:
// those go to a side list whose elements never move, and join the main list when
// the walk ends, so nothing a running callback refers to is ever moved. Ended tweens
// are only flagged during a walk; the step compacts them away.
#pragma once

#include "platform/scene/Scene.h"
#include "platform/tween/TweenData.h"

#include <deque>
#include <memory>
#include <vector>

namespace platform {

class TweenSystem : public SceneSystem {
public:
    explicit TweenSystem(Scene& scene);
    ~TweenSystem() override;

    void PostTasks(float dt) override;

    // Adds a tween and answers its handle.
    Tween Add(TweenData data);
    // The tween with that id, ended or not, until it is compacted away; else null.
    TweenData* Find(uint32_t id);

    int Kill(const Object* target, bool complete);
    int Count(const Object* target) const;
    // Ends one tween (see Tween::Kill).
    void KillOne(TweenData& t, bool complete);
    // Makes `next` wait for `t` (appended to the end of t's chain); false (logged)
    // when that would make a chain wait on itself.
    bool Chain(TweenData& t, TweenData& next);

    // Tweens not yet ended, in all lists.
    size_t ActiveCount() const;

private:
    void Step(TweenData& t, float dt);
    void Begin(TweenData& t);
    void Advance(TweenData& t, float dt);
    void NextPlay(TweenData& t, int plays);
    void Apply(TweenData& t, float eased);
    void Finish(TweenData& t, float overshoot);
    void KillChain(uint32_t id);
    vec3 ShakeOffset(TweenData& t, float progress);
    void BeginWalk() { ++walking_; }
    void EndWalk();

    Scene& scene_;
    std::shared_ptr<TweenSystem*> self_;
    std::vector<TweenData> tweens_;
    std::deque<TweenData> added_;  // made during a walk
    uint32_t nextId_ = 1;
    uint32_t pass_ = 0;
    int walking_ = 0;
};

}  // namespace platform
