#include "platform/scene/Object.h"

#include <cstdlib>
#include <cstring>

namespace platform {

namespace handles {

Slot* g_slots = nullptr;

namespace {
uint32_t g_capacity = 0;  // slots in the table, index 0 included
uint32_t g_used = 1;      // slots ever handed out, index 0 included
uint32_t g_freeHead = 0;  // index + 1 of the first free slot; 0: none

uint32_t Acquire() {
    if (g_freeHead) {
        const uint32_t i = g_freeHead - 1;
        g_freeHead = g_slots[i].nextFree;
        return i;
    }
    if (g_used >= g_capacity) {
        const uint32_t grown = g_capacity ? g_capacity * 2 : 1024;
        // Plain memory, never freed (see Object.h); grown by copying.
        auto* bigger = static_cast<Slot*>(std::malloc(sizeof(Slot) * grown));
        if (!bigger) std::abort();
        if (g_slots) std::memcpy(bigger, g_slots, sizeof(Slot) * g_capacity);
        for (uint32_t i = g_capacity; i < grown; ++i) bigger[i] = Slot{};
        Slot* old = g_slots;
        g_slots = bigger;
        g_capacity = grown;
        std::free(old);
    }
    return g_used++;
}

void Release(uint32_t i) {
    Slot& s = g_slots[i];
    s.object = nullptr;
    ++s.generation;  // every handle to the old object now reads as none
    if (s.generation == 0) s.generation = 1;
    s.nextFree = g_freeHead;
    g_freeHead = i + 1;
}

}  // namespace
}  // namespace handles

namespace {
int g_nextId = -2;
}

Object::Object() : id_(g_nextId) {
    g_nextId -= 2;
    slot_ = handles::Acquire();
    handles::g_slots[slot_].object = this;
    generation_ = handles::g_slots[slot_].generation;
}

Object::~Object() {
    handles::Release(slot_);
}

}  // namespace platform
