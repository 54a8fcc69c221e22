// Scene: the world of nodes and components, its clock, its delayed tasks and the
// engine systems (physics, tweens, rendering, input, audio) that plug into the frame.
//
// One frame, Frame(realDt), in this order:
//   1. game time += min(realDt, 1/3 s) × timeScale; then while a whole fixed step of
//      0.02 s is due: FixedUpdate of every component, then systems' FixedStep
//      (the physics step and its trigger events);
//   2. Start of components that have not started yet (also run before step 1, so
//      a component starts before its first FixedUpdate);
//   3. systems' PreUpdate (input);
//   4. Update;
//   5. delayed tasks that are due;
//   6. systems' PostTasks (tweens);
//   7. LateUpdate;
//   8. end-of-frame destruction of everything Destroy() was asked for;
//   9. systems' EndOfFrame (the preferences commit), then Render.
// A component created during a frame gets its Start and first Update in the next one.
// Scene::Current() is the scene being run, for static helpers (Time, Physics...).
#pragma once

#include "platform/scene/Event.h"
#include "platform/scene/Node.h"
#include "platform/scene/Time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace platform {

// An engine part that takes part in the frame. Systems are created on demand with
// Scene::GetOrAddSystem<T>() and run their hooks in creation order.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void FixedStep(float dt) {}
    virtual void PreUpdate() {}
    virtual void PostTasks(float dt) {}
    virtual void EndOfFrame() {}
    virtual void Render() {}
    // A node is about to be deleted (after its components' OnDestroy).
    virtual void OnNodeDestroyed(Node& node) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}
};

// A template: builds a fresh subtree under `root` each time it is instantiated, so
// every reference made while building points into the new copy. Templates are
// immutable once made; content code creates them from data files.
struct Template {
    std::string name;
    std::function<void(Node& root)> build;
    explicit operator bool() const { return bool(build); }
};

enum class TimeKind { Game, Real };

struct TaskHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The current engine context's current scene.
    static Scene* Current();
    static Scene& Get();  // asserts a current scene
    // The live scenes of one engine context.
    struct Registry;

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }

    // --- nodes ---
    Node* CreateNode(std::string name, Node* parent = nullptr);
    Node* Instantiate(const Template& t, vec3 position, quat rotation, Node* parent = nullptr);
    Node* Instantiate(const Template& t, Node* parent = nullptr);
    // Marks for destruction at the end of the frame; children go with their parent.
    void Destroy(Node* node);
    void Destroy(Component* component);
    void Destroy(Node* node, float delay);  // after `delay` seconds of game time
    const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
    // First node of that name (depth first, roots in order), or a path "A/B/C" from a
    // root; active or not.
    Node* Find(std::string_view pathOrName) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Visits every node depth first in scene order.
    void ForEachNode(const std::function<void(Node&)>& fn) const;

    // --- frame ---
    void Frame(float realDt);
    void RunRender();  // the Render hook alone (screenshots of the current state)
    // Raises OnApplicationPause on every live component and system.
    void Pause(bool paused);
    // Quit as a player would: OnApplicationQuit everywhere, then tear the scene down
    // (OnDisable / OnDestroy run). Idempotent.
    void Quit();
    bool IsQuitting() const { return quitting_; }

    // --- delayed tasks owned by a component ---
    // Runs fn after `delay` seconds, then every `repeatRate` seconds if repeatRate >= 0
    // is given; never inside this call (at the earliest in the next frame's task
    // phase). Stops without running when the owner's node is deactivated or destroyed.
    TaskHandle StartTask(Component& owner, float delay, std::function<void()> fn,
                         TimeKind kind = TimeKind::Game, float repeatRate = -1.f);
    // Runs fn once per frame, from the next frame on, until it returns false.
    TaskHandle StartFrameTask(Component& owner, std::function<bool()> fn);
    void StopTask(TaskHandle h);
    size_t TaskCount() const;

    // --- systems ---
    template <class T>
    T& GetOrAddSystem();
    template <class T>
    T* GetSystem() const;

    // Raised after end-of-frame destruction, before EndOfFrame hooks.
    Event<> onFrameEnd;

    // Number of live components and nodes (benchmarks, leak checks).
    size_t ComponentCount() const;

    // Grows whenever a node changes parent: what was worked out from the shape of the
    // tree (which canvases are roots) holds while it stays the same.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }

private:
    friend class Node;
    friend class Component;
    struct Task;

    void RegisterComponent(Component* c);
    void ActivateComponent(Component* c);    // Awake (first time) + OnEnable
    void DeactivateComponent(Component* c);  // OnDisable
    void OnNodeActiveChanged(Node& n);
    void StopTasksOf(Component* c);
    void RunTasks();
    void RunStarts();
    void FlushDestroyed();
    void DeleteNode(Node* n);
    void DestroyComponentNow(Component* c);
    void CompactDispatch();
    template <class F>
    void ForEachLive(const std::vector<int>& list, F&& f);

    Clock clock_;
    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<Component*> dispatch_;  // creation order; null where removed
    size_t dispatchHoles_ = 0;
    // Places in dispatch_, in creation order, of the components that override each
    // per-frame hook, and of those not yet started: a frame visits only these.
    std::vector<int> fixedHooks_, updateHooks_, lateHooks_;
    std::vector<int> unstarted_;
    std::vector<Ref<Node>> pendingNodes_;
    std::vector<Ref<Component>> pendingComponents_;
    std::vector<std::unique_ptr<Task>> tasks_;
    struct DelayedDestroy {
        Ref<Node> node;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    uint64_t nextTaskId_ = 0;
    uint64_t hierarchyVersion_ = 0;
    int building_ = 0;  // >0 while a template builds: activation waits for the end
    bool quitting_ = false;
    bool torn_ = false;
    Registry* registry_;  // of the context the scene was made in
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems_;
};

// ---- templates ----

template <class T>
T& Scene::GetOrAddSystem() {
    if (auto* s = GetSystem<T>()) return *s;
    auto owned = std::make_unique<T>(*this);
    T& ref = *owned;
    systems_.emplace_back(std::type_index(typeid(T)), std::move(owned));
    return ref;
}

template <class T>
T* Scene::GetSystem() const {
    for (auto& [type, sys] : systems_) {
        if (type == std::type_index(typeid(T))) return static_cast<T*>(sys.get());
    }
    return nullptr;
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (auto& r : roots_) {
        if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (auto& r : roots_) {
        auto part = r->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

}  // namespace platform
