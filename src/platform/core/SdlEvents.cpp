/*
 * Passes pending SDL events to registered listeners, which are known by the id they got on
 * registration.
 */
#include "platform/core/SdlEvents.h"

#include <vector>

namespace platform::sdl {
namespace {
struct Entry {
    int id;
    EventListener fn;
};
std::vector<Entry>& Listeners() {
    static std::vector<Entry> l;
    return l;
}
int g_next = 0;
}  // namespace

int AddEventListener(EventListener listener) {
    Listeners().push_back({++g_next, std::move(listener)});
    return g_next;
}

void RemoveEventListener(int id) {
    std::erase_if(Listeners(), [id](const Entry& e) { return e.id == id; });
}

void PumpEvents() {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Iterates over a copy, so a listener may add or remove listeners during the call; changes
        // apply from the next event.
        auto copy = Listeners();
        for (auto& l : copy) l.fn(e);
    }
}

}  // namespace platform::sdl
