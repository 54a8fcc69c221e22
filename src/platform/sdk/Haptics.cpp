#include "platform/sdk/Haptics.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

#include <cstdint>
using Uint16 = uint16_t;
using Uint32 = uint32_t;
#else
#include <SDL.h>
#endif

namespace platform::sdk {

namespace {

// What the game asked for in the current engine context, and whether the last one
// reached a motor.
struct HapticsState {
    std::vector<HapticPattern> requests;
    bool lastRumbled = false;
};
HapticsState& S() {
    return Engine::Current().Get<HapticsState>();
}
std::vector<HapticPattern>& Reqs() {
    return S().requests;
}

struct Rumble {
    Uint16 low, high;  // motor strengths 0..0xFFFF
    Uint32 ms;
};

Rumble RumbleOf(HapticPattern p) {
    switch (p) {
        case HapticPattern::Selection:
            return {0x1800, 0x3000, 20};
        case HapticPattern::Success:
            return {0x4000, 0x8000, 60};
        case HapticPattern::Warning:
            return {0x6000, 0x6000, 80};
        case HapticPattern::Failure:
            return {0x9000, 0x4000, 120};
        case HapticPattern::LightImpact:
            return {0x2000, 0x4000, 25};
        case HapticPattern::MediumImpact:
            return {0x5000, 0x7000, 35};
        case HapticPattern::HeavyImpact:
            return {0xA000, 0xA000, 50};
        case HapticPattern::RigidImpact:
            return {0x3000, 0xC000, 20};
        case HapticPattern::SoftImpact:
            return {0x6000, 0x1000, 40};
    }
    // Reached only by a value outside the enumeration; zero strength and zero time mean no rumble.
    return {0, 0, 0};
}

#ifdef __EMSCRIPTEN__
// In the page a phone vibrates through the browser (where it lets a page do so).
// clang-format off
EM_JS(int, VibrateMs, (int ms), {
    try {
        return navigator.vibrate && navigator.vibrate(ms) ? 1 : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on
#else
// The game controller subsystem is started on first use only, so a game that never
// vibrates never opens the joystick devices. The opened controller is the process's,
// as SDL's subsystem is (a context never closes it under another one).
SDL_GameController* FirstRumbler() {
    // Start-up of the subsystem is attempted once. After a failure later calls return at once,
    // unless something else has started it meanwhile.
    static bool tried = false;
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        if (tried) return nullptr;
        tried = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Info("Haptics", "no game controllers ({}); haptics are silent", SDL_GetError());
            return nullptr;
        }
    }
    static SDL_GameController* open = nullptr;
    // The open controller is reused while it stays plugged in. Once it is detached the scan runs
    // again, so another one can take over.
    if (open && SDL_GameControllerGetAttached(open)) return open;
    open = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* c = SDL_GameControllerOpen(i)) {
            open = c;
            break;
        }
    }
    return open;
}
#endif

}  // namespace

void Haptics::Play(HapticPattern pattern) {
    Reqs().push_back(pattern);
    bool& lastRumbled = S().lastRumbled;
    lastRumbled = false;
#ifdef __EMSCRIPTEN__
    lastRumbled = VibrateMs(int(RumbleOf(pattern).ms)) != 0;
#else
    if (SDL_GameController* c = FirstRumbler()) {
        const Rumble r = RumbleOf(pattern);
        lastRumbled = SDL_GameControllerRumble(c, r.low, r.high, r.ms) == 0;
    }
#endif
}

const std::vector<HapticPattern>& Haptics::Requests() {
    return Reqs();
}

void Haptics::ClearRequests() {
    Reqs().clear();
}

bool Haptics::lastRumbled() {
    return S().lastRumbled;
}

}  // namespace platform::sdk
