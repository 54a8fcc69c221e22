// Event<Args...>: a list of callbacks raised synchronously, in subscription order.
// A callback may subscribe or unsubscribe (itself or others) while the event is being
// raised: callbacks added during a raise wait for the next raise, callbacks removed
// during a raise are not called any more.
#pragma once

#include "platform/scene/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    SubscriptionId Subscribe(Fn fn) { return Add(std::move(fn), {}); }
    // The callback is dropped by itself once `owner` is destroyed.
    SubscriptionId Subscribe(const Object& owner, Fn fn) {
        return Add(std::move(fn), owner.Handle());
    }
    void Unsubscribe(SubscriptionId id) {
        for (auto& s : slots_) {
            if (s->id == id) s->alive = false;
        }
        Compact();
    }
    void Clear() {
        for (auto& s : slots_) s->alive = false;
        slots_.clear();
    }
    size_t Count() const {
        size_t n = 0;
        for (auto& s : slots_) n += s->Live() ? 1 : 0;
        return n;
    }

    void Raise(Args... args) {
        if (slots_.empty()) return;
        auto snapshot = slots_;  // shared_ptrs: cheap, and removal during a raise is safe
        ++raising_;
        for (auto& s : snapshot) {
            if (s->Live()) s->fn(args...);
        }
        --raising_;
        Compact();
    }
    void operator()(Args... args) { Raise(args...); }

private:
    struct Slot {
        SubscriptionId id;
        Fn fn;
        ObjectHandle owner;  // empty: no owner
        bool alive = true;
        bool Live() const {
            if (!alive) return false;
            return owner.IsEmpty() || owner.get() != nullptr;
        }
    };

    SubscriptionId Add(Fn fn, ObjectHandle owner) {
        auto s = std::make_shared<Slot>();
        s->id = ++nextId_;
        s->fn = std::move(fn);
        s->owner = owner;
        slots_.push_back(std::move(s));
        return nextId_;
    }
    void Compact() {
        if (raising_ > 0) return;
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->Live(); });
    }

    std::vector<std::shared_ptr<Slot>> slots_;
    SubscriptionId nextId_ = 0;
    int raising_ = 0;
};

}  // namespace platform
