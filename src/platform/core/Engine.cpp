#include "platform/core/Engine.h"

#include <algorithm>

namespace platform {
namespace {
// Every live context in creation order; the current one is the newest. (The one
// process-wide pointer: it names the owner, it holds no system's state.)
std::vector<Engine*>& LiveContexts() {
    static std::vector<Engine*> live;
    return live;
}
}  // namespace

Engine::Engine(EngineSettings settings) : settings_(settings), live_(true) {
    LiveContexts().push_back(this);
}

Engine::Engine(FallbackTag) {}

Engine::~Engine() {
    // Still current while its systems go, so their destructors reach their own state.
    DestroySlots();
    if (live_) {
        auto& live = LiveContexts();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
}

Engine& Engine::Current() {
    auto& live = LiveContexts();
    if (!live.empty()) return *live.back();
    // Never destroyed: state that static objects reach during exit stays valid.
    static Engine* fallback = new Engine(FallbackTag{});
    return *fallback;
}

size_t Engine::NextTypeIndex() {
    static size_t next = 0;
    return next++;
}

void* Engine::Make(size_t index, void* (*make)(), void (*destroy)(void*)) {
    if (index >= slots_.size()) slots_.resize(index + 1);
    // Made before it is stored: a state whose constructor asks for another one gets it
    // made first (and so destroyed after it).
    void* object = make();
    slots_[index] = {object, destroy};
    created_.push_back(index);
    return object;
}

void Engine::DestroySlots() {
    // A slot stays readable while its state is destroyed; one made during the teardown
    // joins the end of the list and goes too.
    while (!created_.empty()) {
        const size_t i = created_.back();
        created_.pop_back();
        Slot s = slots_[i];
        s.destroy(s.object);
        slots_[i] = Slot{};
    }
}

}  // namespace platform
