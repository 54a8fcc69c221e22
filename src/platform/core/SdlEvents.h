// Engine-internal: the SDL event pump shared by the window, input and the app loop.
// Only src/platform/*.cpp may include this header (it exposes SDL types); game code
// never sees SDL.
#pragma once

#include <SDL.h>

#include <functional>

namespace platform::sdl {

using EventListener = std::function<void(const SDL_Event&)>;

// Listeners are called in registration order for every event PumpEvents() reads.
int AddEventListener(EventListener listener);
void RemoveEventListener(int id);
// Reads every pending SDL event (call once per frame, before Scene::Frame).
// Does nothing until SDL's event subsystem has been initialised.
void PumpEvents();

}  // namespace platform::sdl
