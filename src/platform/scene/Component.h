// Component: behaviour attached to a Node. The scene calls its hooks at fixed moments
// of the frame (see Scene.h for the order); inside one phase, components run in
// creation order, so the order in which content builds the scene decides it.
#pragma once

#include "platform/scene/Object.h"

namespace platform {

class Node;
class Scene;
class Collider;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    Node& node() const { return *node_; }
    Scene& scene() const;

    bool enabled() const { return enabled_; }
    // Disabling stops Update/FixedUpdate/LateUpdate and raises OnDisable; tasks keep
    // running (only deactivating the node stops them).
    void SetEnabled(bool enabled);
    // Enabled, and its node active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    // Hooks. Public so that systems (physics triggers, tests) can call them; game code
    // overrides them and calls the base when it extends a base class's step.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Node;
    friend class Scene;
    Node* node_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    int dispatchIndex_ = -1;
    int taskCount_ = 0;
};

}  // namespace platform
