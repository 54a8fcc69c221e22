// Component: behaviour attached to a Node. The scene calls its hooks at fixed moments
// of the frame (see Scene.h for the order); inside one phase, components run in
// creation order, so the order in which content builds the scene decides it.
#pragma once

#include "platform/scene/Object.h"

#include <cstddef>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <vector>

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
    // Which of the per-frame hooks the class overrides (kFixedHook | kUpdateHook |
    // kLateHook): the scene calls each hook only on the components that have it.
    unsigned char hooks_ = 0xff;
};

enum : unsigned char { kFixedHook = 1, kUpdateHook = 2, kLateHook = 4 };

// The per-frame hooks that T overrides (a member found in Component itself is not one).
template <class T>
constexpr unsigned char OverriddenHooks() {
    using Hook = void (Component::*)();
    return (std::is_same_v<decltype(&T::FixedUpdate), Hook> ? 0 : kFixedHook) |
           (std::is_same_v<decltype(&T::Update), Hook> ? 0 : kUpdateHook) |
           (std::is_same_v<decltype(&T::LateUpdate), Hook> ? 0 : kLateHook);
}

// ComponentCast<T>(c): dynamic_cast<T*>(c), remembered per concrete component class.
// A component's class never changes, nor where its T part sits inside it, so the
// first cast from each class is a real dynamic_cast and later ones are a look-up by
// the class's type_info (one pointer read from its vtable). GetComponent and the
// interface's walks cast every component they pass; a dynamic_cast that misses
// compares class names as strings all the way up the hierarchy.
namespace detail {
struct CastEntry {
    const std::type_info* type;
    std::ptrdiff_t offset;  // of the T part from the Component part; kNotA when none
};
inline constexpr std::ptrdiff_t kNotA = std::numeric_limits<std::ptrdiff_t>::min();
}  // namespace detail

template <class T>
T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else {
        const std::type_info* type = &typeid(*c);
        // Per thread: scenes live on one thread, but tests may run another elsewhere.
        thread_local std::vector<detail::CastEntry> seen;
        for (const detail::CastEntry& e : seen) {
            if (e.type != type) continue;
            if (e.offset == detail::kNotA) return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset);
        }
        T* t = dynamic_cast<T*>(c);
        seen.push_back({type, t ? reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(t)) -
                                      reinterpret_cast<char*>(c)
                                : detail::kNotA});
        return t;
    }
}

}  // namespace platform
