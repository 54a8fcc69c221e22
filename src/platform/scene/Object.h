// Base of everything that lives in a scene (nodes and components), and Ref<T>, the
// weak handle that every cross-object reference uses.
//
// A Ref reads as none (null) once its object has been destroyed, so game code can
// keep a reference to a node or component that goes away without ever touching
// freed memory: `if (target) ...` is always safe.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

namespace platform {

class Object;

// Shared between an object and every Ref to it; `object` turns null on destruction.
struct ObjectLife {
    Object* object = nullptr;
};

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Process-unique, never reused (negative, growing downwards, like engines that
    // hand out instance numbers; game code prints it in decimal as a sound key).
    int GetInstanceID() const { return id_; }
    const std::shared_ptr<ObjectLife>& Life() const { return life_; }
    // True once Destroy() was asked for; the object itself goes at the end of the frame.
    bool IsPendingDestroy() const { return pendingDestroy_; }

protected:
    friend class Scene;
    bool pendingDestroy_ = false;

private:
    int id_;
    std::shared_ptr<ObjectLife> life_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) life_ = static_cast<const Object*>(p)->Life();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : life_(o.LifeRef()), ptr_(o.get()) {
        if (!ptr_) life_.reset();
    }

    T* get() const { return (life_ && life_->object) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator!=(std::nullptr_t) const { return get() != nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool operator==(const T* p) const { return get() == p; }

    void reset() {
        life_.reset();
        ptr_ = nullptr;
    }
    const std::shared_ptr<ObjectLife>& LifeRef() const { return life_; }

private:
    std::shared_ptr<ObjectLife> life_;
    T* ptr_ = nullptr;
};

// Dynamic cast between Refs: none when the object is gone or not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace platform
