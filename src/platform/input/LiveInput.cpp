/*
 * Queues SDL events as they are pumped and hands them to InputSystem once per frame. A listener on
 * the shared pump turns mouse, finger, key and text events into a pending list, and opens or
 * closes the game controller. Update empties that list in arrival order, then samples held keys,
 * sticks and fire directly from SDL. The listener holds a raw pointer to this state, so it has to
 * be removed before the state is destroyed.
 */
#include "platform/input/LiveInput.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/SdlEvents.h"

#include <SDL.h>

#include <cmath>
#include <vector>

namespace platform {

namespace {

constexpr float kStickDeadZone = 0.15f;

// Returns 0 for a key without a code here, and callers drop the key on that value. Both Enter keys
// give Return, and the system back key acts as Escape.
int KeyFromSdl(SDL_Keycode k) {
    if (k >= 'a' && k <= 'z') return int(k);
    if (k >= '0' && k <= '9') return int(k);
    switch (k) {
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_F11:
            return Key::Fullscreen;
        default:
            break;
    }
    // SDL sets a high bit on keys without a character, so those not handled above fall past 127
    // and give 0.
    if (k > 32 && k < 127) return int(k);  // punctuation by its ASCII code
    return 0;
}

// Radial dead zone, rescaled so the stick still reaches 1 at full deflection.
vec2 Stick(SDL_GameController* c, SDL_GameControllerAxis ax, SDL_GameControllerAxis ay) {
    // SDL reports stick y as positive downwards, so it is negated to make up positive.
    vec2 v{SDL_GameControllerGetAxis(c, ax) / 32767.f, -SDL_GameControllerGetAxis(c, ay) / 32767.f};
    float len = glm::length(v);
    // Returning here also keeps a centred stick from dividing by zero below.
    if (len < kStickDeadZone) return vec2(0.f);
    // A length of 0.575 gives (0.575 - 0.15) / 0.85 = 0.5. The cap matters on diagonals, where the
    // raw length can exceed 1.
    float scaled = std::min(1.f, (len - kStickDeadZone) / (1.f - kStickDeadZone));
    return v / len * scaled;
}

}  // namespace

struct LiveInput::Impl {
    int listener = 0;
    bool ownsController = false;
    // Happenings read by the pump before the next Update.
    using Pending = PendingInput;
    std::vector<Pending> pending;
    SDL_FingerID primaryFinger = 0;
    bool primaryFingerDown = false;
    FingerIds<SDL_FingerID> fingers;  // other fingers -> pointer id
    SDL_GameController* pad = nullptr;

    // Scales from window size to screen size and flips y: in an 800x600 window on a 1600x1200
    // screen, (200, 150) becomes (400, 900). If the window is gone or has no size, the point is
    // flipped but not scaled.
    vec2 FromWindow(Uint32 windowId, int x, int y) const {
        int ww = 0, wh = 0;
        if (SDL_Window* w = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(w, &ww, &wh);
        const float sw = float(Application::screenWidth()), sh = float(Application::screenHeight());
        if (ww <= 0 || wh <= 0) return {float(x), sh - float(y)};
        return {x * sw / ww, sh - y * sh / wh};
    }
    vec2 FromTouch(float nx, float ny) const {
        const float sw = float(Application::screenWidth()), sh = float(Application::screenHeight());
        return {nx * sw, (1.f - ny) * sh};
    }

    void OnEvent(const SDL_Event& e) {
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                pending.push_back({e.type == SDL_MOUSEBUTTONDOWN ? Pending::Down : Pending::Up,
                                   0,
                                   FromWindow(e.button.windowID, e.button.x, e.button.y),
                                   0,
                                   {}});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                pending.push_back({Pending::Move,
                                   0,
                                   FromWindow(e.motion.windowID, e.motion.x, e.motion.y),
                                   0,
                                   {}});
                break;
            case SDL_FINGERDOWN: {
                vec2 p = FromTouch(e.tfinger.x, e.tfinger.y);
                // A new finger becomes pointer 0 whenever that place is free, even if others are
                // still down; those keep their ids.
                if (!primaryFingerDown) {
                    primaryFingerDown = true;
                    primaryFinger = e.tfinger.fingerId;
                    pending.push_back({Pending::Down, 0, p, 0, {}});
                } else {
                    pending.push_back(
                        {Pending::Down, fingers.Get(e.tfinger.fingerId, true), p, 0, {}});
                }
                break;
            }
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                vec2 p = FromTouch(e.tfinger.x, e.tfinger.y);
                const bool up = e.type == SDL_FINGERUP;
                int id = -1;
                if (primaryFingerDown && e.tfinger.fingerId == primaryFinger) {
                    id = 0;
                    if (up) primaryFingerDown = false;
                } else {
                    // Looked up before the release below, which forgets the id that the Up entry
                    // still needs. A finger whose press was not seen gives -1 and is dropped.
                    id = fingers.Get(e.tfinger.fingerId, false);
                    if (up) fingers.Release(e.tfinger.fingerId);
                }
                if (id >= 0) pending.push_back({up ? Pending::Up : Pending::Move, id, p, 0, {}});
                break;
            }
            case SDL_KEYDOWN:
                // A key being held does not count as new presses, except for Backspace, which goes
                // on repeating.
                if (e.key.repeat && e.key.keysym.sym != SDLK_BACKSPACE) break;
                // Alt+Enter is queued as the fullscreen key alone, so no Return press goes with
                // it.
                if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                    (e.key.keysym.mod & KMOD_ALT)) {
                    pending.push_back({Pending::Key, 0, {}, Key::Fullscreen, {}});
                    break;
                }
                if (int k = KeyFromSdl(e.key.keysym.sym))
                    pending.push_back({Pending::Key, 0, {}, k, {}});
                break;
            case SDL_TEXTINPUT:
                pending.push_back({Pending::Text, 0, {}, 0, e.text.text});
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // One controller is used at a time; others are ignored while it is open. The
                // event's which field is a device index here but an instance id on removal, hence
                // the lookup there.
                if (!pad) {
                    pad = SDL_GameControllerOpen(e.cdevice.which);
                    if (pad)
                        Log::Info("Input", "gamepad connected: {}", SDL_GameControllerName(pad));
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (pad &&
                    SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
                    SDL_GameControllerClose(pad);
                    pad = nullptr;
                    Log::Info("Input", "gamepad disconnected");
                }
                break;
            default:
                break;
        }
    }
};

LiveInput::LiveInput() : impl_(std::make_unique<Impl>()) {
    // Starts the subsystem only if it is not running yet, and remembers that so the destructor
    // quits only what was started here. A failure is logged and the other inputs carry on.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            impl_->ownsController = true;
        } else {
            Log::Info("Input", "no game controller support: {}", SDL_GetError());
        }
    }
    SDL_StartTextInput();
    Impl* impl = impl_.get();
    impl_->listener = sdl::AddEventListener([impl](const SDL_Event& e) { impl->OnEvent(e); });
}

LiveInput::~LiveInput() {
    // The listener goes first because its callback uses impl_, and the controller is closed before
    // its subsystem may quit.
    sdl::RemoveEventListener(impl_->listener);
    if (impl_->pad) SDL_GameControllerClose(impl_->pad);
    if (impl_->ownsController) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void LiveInput::Update(InputSystem& input, float) {
    FeedPending(input, impl_->pending);
    // Held keys straight from SDL's keyboard state (empty while the window has no focus).
    std::vector<int> held;
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (int sc = 0; state && sc < count; ++sc) {
        if (!state[sc]) continue;
        // Goes through the current layout, so held keys use the same codes as presses. Holding
        // both Enter keys lists Return twice.
        if (int k = KeyFromSdl(SDL_GetKeyFromScancode(SDL_Scancode(sc)))) held.push_back(k);
    }
    input.FeedHeldKeys(std::move(held));
    // Without a controller the default state is still fed, which centres the sticks and releases
    // fire after a disconnect.
    GamepadState g;
    if (SDL_GameController* c = impl_->pad) {
        g.connected = true;
        g.leftStick = Stick(c, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
        g.rightStick = Stick(c, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
        g.fire = SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_A) != 0 ||
                 SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 16000;
    }
    input.FeedGamepad(g);
}

}  // namespace platform
