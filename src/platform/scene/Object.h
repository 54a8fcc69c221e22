// Base of everything that lives in a scene (nodes and components), and Ref<T>, the
// weak handle that every cross-object reference uses.
//
// A Ref reads as none (null) once its object has been destroyed, so game code can
// keep a reference to a node or component that goes away without ever touching
// freed memory: `if (target) ...` is always safe.
//
// Handles are generation-checked slots: every live object owns a slot in one
// process-wide table; a handle holds the slot's index and generation, and a slot's
// generation moves on when its object goes, so every handle to it reads as none from
// then on (and keeps doing so when the slot is reused). A handle is 16 bytes, copied
// as plain data, and made, copied and read without touching the heap or an atomic
// counter: battles make and drop thousands of shots and effects.
//
// A Ref never turns into a raw pointer by itself: `get()` (null once the object is
// gone), `->` and `*` read it, each time checked. Keep the Ref, not the pointer.
#pragma once

#include <cstdint>
#include <type_traits>

namespace platform {

class Object;

namespace handles {

struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;  // free list link (index + 1; 0: end)
};
// The table (never freed: objects held by static caches go during exit, after any
// destructor of a table object would have run). Index 0 is never used.
extern Slot* g_slots;

}  // namespace handles

// A handle to any object, whatever its type (events and tweens watch their owners
// and targets with it).
class ObjectHandle {
public:
    ObjectHandle() = default;
    // The object, or null once it is gone (or for the empty handle).
    Object* get() const {
        return index_ && handles::g_slots[index_].generation == generation_
                   ? handles::g_slots[index_].object
                   : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool IsEmpty() const { return index_ == 0; }

private:
    friend class Object;
    template <class T>
    friend class Ref;
    ObjectHandle(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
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
    // A handle that reads as none once this object is destroyed.
    ObjectHandle Handle() const { return {slot_, generation_}; }
    // True once Destroy() was asked for; the object itself goes at the end of the frame.
    bool IsPendingDestroy() const { return pendingDestroy_; }

protected:
    friend class Scene;
    bool pendingDestroy_ = false;

private:
    template <class T>
    friend class Ref;
    int id_;
    uint32_t slot_;
    uint32_t generation_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) {
            const Object* o = static_cast<const Object*>(p);
            index_ = o->slot_;
            generation_ = o->generation_;
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.get()), index_(o.index_), generation_(o.generation_) {
        if (!ptr_) index_ = generation_ = 0;
    }

    // The object, or null once it is gone: checked on every call.
    T* get() const { return Live() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return Live(); }
    // The object as its Object base (for code that knows the type only by an
    // interface), or null once it is gone. Needs no complete T.
    Object* object() const { return Live() ? handles::g_slots[index_].object : nullptr; }
    ObjectHandle handle() const { return {index_, generation_}; }

    bool operator==(std::nullptr_t) const { return !Live(); }
    bool operator!=(std::nullptr_t) const { return Live(); }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    template <class U>
    bool operator!=(const Ref<U>& o) const {
        return get() != o.get();
    }
    bool operator==(const T* p) const { return get() == p; }
    bool operator!=(const T* p) const { return get() != p; }

    void reset() { *this = Ref(); }

private:
    template <class U>
    friend class Ref;
    bool Live() const { return ptr_ && handles::g_slots[index_].generation == generation_; }
    T* ptr_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Dynamic cast between Refs: none when the object is gone or not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
    return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace platform
