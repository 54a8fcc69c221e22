/*
 * Passes SDL events to listeners held in the current engine context. Ids start at 1 and are not
 * reused when a listener is removed.
 */
#include "platform/core/SdlEvents.h"

#include "platform/core/Engine.h"

#include <vector>

namespace platform::sdl {
namespace {
struct Entry {
    int id;
    EventListener fn;
};
// The current engine context's listeners.
struct ListenerState {
    std::vector<Entry> listeners;
    int lastId = 0;
};
std::vector<Entry>& Listeners() {
    return Engine::Current().Get<ListenerState>().listeners;
}
}  // namespace

int AddEventListener(EventListener listener) {
    auto& s = Engine::Current().Get<ListenerState>();
    s.listeners.push_back({++s.lastId, std::move(listener)});
    return s.lastId;
}

void RemoveEventListener(int id) {
    std::erase_if(Listeners(), [id](const Entry& e) { return e.id == id; });
}

void PumpEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Iterating over a copy lets a listener add or remove listeners; the change takes effect
        // from the next event.
        auto copy = Listeners();
        for (auto& l : copy) l.fn(e);
    }
}

}  // namespace platform::sdl
