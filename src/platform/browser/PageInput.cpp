// LiveInput in the page: the browser's touch, mouse, keyboard and Gamepad API through
// Emscripten's HTML5 callbacks on the game's canvas. Same contract as the desktop's:
// screen pixels with y up; the first finger down is pointer 0 until it lifts, other
// fingers get 1, 2, ...; touches are handled (default prevented), so the mouse events
// a browser makes up from a touch never arrive and a touch is never counted twice.
#include "platform/input/LiveInput.h"

#include "platform/browser/Probe.h"
#include "platform/core/Application.h"
#include "platform/core/Keyboard.h"
#include "platform/core/Log.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

constexpr const char* kCanvas = "#canvas";
// Measured on the length of the stick vector, not on each axis, so the dead zone is a circle.
constexpr float kStickDeadZone = 0.15f;

// A KeyboardEvent.key to the game's key code (0: not one the game reads).
int KeyFromDom(const char* key) {
    const size_t n = std::strlen(key);
    if (n == 1) {
        const unsigned char c = static_cast<unsigned char>(key[0]);
        if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
        if (c == ' ') return Key::Space;
        if (c > 32 && c < 127) return c;
        return 0;
    }
    struct Named {
        const char* name;
        int key;
    };
    static const Named kNamed[] = {
        {"Backspace", Key::Backspace}, {"Tab", Key::Tab},       {"Enter", Key::Return},
        {"Escape", Key::Escape},       {"Delete", Key::Delete}, {"ArrowLeft", Key::Left},
        {"ArrowRight", Key::Right},    {"ArrowUp", Key::Up},    {"ArrowDown", Key::Down},
        {"GoBack", Key::Escape},
    };
    for (const Named& k : kNamed)
        if (std::strcmp(key, k.name) == 0) return k.key;
    return 0;
}

// The page's hidden input (page.js) has the focus while a text field edits, so that a
// phone opens its keyboard; what it typed since the last call ("\b": a deletion).
// clang-format off
EM_JS(void, SetPageTyping, (int on), {
    if (Module.tfSetTyping) Module.tfSetTyping(on);
});
EM_JS(void, FocusPageTyping, (), {
    if (Module.tfTapTyping) Module.tfTapTyping();
});
EM_JS(char*, TakePageTyped, (), {
    var t = Module.tfTyped || '';
    Module.tfTyped = '';
    return t ? stringToNewUTF8(t) : 0;
});
// clang-format on

vec2 Stick(double x, double y) {
    vec2 v{float(x), float(-y)};  // the Gamepad API's y runs down
    const float len = glm::length(v);
    if (len < kStickDeadZone) return vec2(0.f);
    const float scaled = std::min(1.f, (len - kStickDeadZone) / (1.f - kStickDeadZone));
    return v / len * scaled;
}

}  // namespace

struct LiveInput::Impl {
    using Pending = PendingInput;
    std::vector<Pending> pending;
    long primaryTouch = 0;
    bool primaryDown = false;
    vec2 primaryStart{};      // where the primary touch began (screen pixels, y up)
    FingerIds<long> fingers;  // other touches -> pointer id
    bool mouseDown = false;
    std::vector<int> held;
    bool padLogged = false;
    bool typing = false;  // the hidden input has the focus: it takes the typed text

    // The text field's edit: the hidden input focused while it lasts, its text queued.
    void Typing() {
        const auto kb = TouchScreenKeyboard::Current();
        const bool editing = kb && kb->active();
        if (editing != typing) {
            typing = editing;
            SetPageTyping(editing ? 1 : 0);
        }
        if (!editing) return;
        char* typed = TakePageTyped();
        if (!typed) return;
        std::string text;
        for (const char* c = typed; *c; ++c) {
            if (*c != '\b') {
                text += *c;
                continue;
            }
            if (!text.empty()) pending.push_back({Pending::Text, 0, {}, 0, text});
            text.clear();
            pending.push_back({Pending::Key, 0, {}, Key::Backspace, {}});
        }
        if (!text.empty()) pending.push_back({Pending::Text, 0, {}, 0, text});
        std::free(typed);
    }

    // Canvas CSS pixels (from its top left) to screen pixels with y up.
    vec2 FromCanvas(double x, double y) const {
        // CSS pixels and screen pixels can differ. With a 400 x 300 canvas and an 800 x 600
        // screen, (100, 75) becomes (200, 600 - 150 = 450). A canvas without a size leaves the
        // point unscaled, which avoids dividing by zero.
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        const float sw = float(Application::screenWidth()), sh = float(Application::screenHeight());
        if (cssW <= 0 || cssH <= 0) return {float(x), sh - float(y)};
        return {float(x * sw / cssW), float(sh - y * sh / cssH)};
    }

    // A tap that starts and ends on a text field the last frame could open: the hidden
    // input takes the focus here, inside the browser's touch event, the only place a
    // phone (iOS) shows its keyboard for; the game opens the field in its next frame
    // (page.js lets the focus go again if it does not).
    static void FocusForTap(vec2 from, vec2 to) {
        for (const auto& a : TouchScreenKeyboard::TapAreas()) {
            if (a.Contains(from.x, from.y) && a.Contains(to.x, to.y)) {
                FocusPageTyping();
                return;
            }
        }
    }

    void OnTouch(int type, const EmscriptenTouchEvent& e) {
        for (int i = 0; i < e.numTouches; ++i) {
            const EmscriptenTouchPoint& t = e.touches[i];
            if (!t.isChanged) continue;
            const vec2 p = FromCanvas(t.targetX, t.targetY);
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                if (!primaryDown) {
                    primaryDown = true;
                    primaryTouch = t.identifier;
                    primaryStart = p;
                    pending.push_back({Pending::Down, 0, p, 0, {}});
                } else {
                    pending.push_back({Pending::Down, fingers.Get(t.identifier, true), p, 0, {}});
                }
                continue;
            }
            const bool up = type != EMSCRIPTEN_EVENT_TOUCHMOVE;  // end or cancel
            int id = -1;
            if (primaryDown && t.identifier == primaryTouch) {
                id = 0;
                if (up) primaryDown = false;
                if (type == EMSCRIPTEN_EVENT_TOUCHEND) FocusForTap(primaryStart, p);
            } else {
                id = fingers.Get(t.identifier, false);
                if (up) fingers.Release(t.identifier);
            }
            if (id >= 0) pending.push_back({up ? Pending::Up : Pending::Move, id, p, 0, {}});
        }
    }
    void OnMouse(int type, const EmscriptenMouseEvent& e) {
        if (e.button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return;
        const vec2 p = FromCanvas(e.targetX, e.targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            mouseDown = true;
            pending.push_back({Pending::Down, 0, p, 0, {}});
        } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
            if (!mouseDown) return;
            mouseDown = false;
            pending.push_back({Pending::Up, 0, p, 0, {}});
        } else {
            pending.push_back({Pending::Move, 0, p, 0, {}});
        }
    }
    bool OnKey(int type, const EmscriptenKeyboardEvent& e) {
        const int k = KeyFromDom(e.key);
        if (type == EMSCRIPTEN_EVENT_KEYUP) {
            std::erase(held, k);
            return k != 0;
        }
        if (k == 0) return false;
        if (std::find(held.begin(), held.end(), k) == held.end()) held.push_back(k);
        if (!e.repeat || k == Key::Backspace) pending.push_back({Pending::Key, 0, {}, k, {}});
        // A printable character is typed text too (name fields); while the hidden input
        // has the focus it goes there and comes back as the input's text (Typing).
        const bool printable =
            std::strlen(e.key) >= 1 && static_cast<unsigned char>(e.key[0]) >= 32 &&
            (std::strlen(e.key) == 1 || static_cast<unsigned char>(e.key[0]) >= 0x80);
        if (typing && printable) return false;
        if (std::strlen(e.key) >= 1 && static_cast<unsigned char>(e.key[0]) >= 32 &&
            (std::strlen(e.key) == 1 || static_cast<unsigned char>(e.key[0]) >= 0x80) &&
            !e.ctrlKey && !e.metaKey)
            pending.push_back({Pending::Text, 0, {}, 0, e.key});
        return true;  // the page does not scroll or go back on the game's keys
    }

    // Emscripten takes plain function pointers, so the Impl travels as user data. Returning true
    // prevents the browser's default action.
    static EM_BOOL Touch(int type, const EmscriptenTouchEvent* e, void* self) {
        static_cast<Impl*>(self)->OnTouch(type, *e);
        return true;
    }
    static EM_BOOL Mouse(int type, const EmscriptenMouseEvent* e, void* self) {
        static_cast<Impl*>(self)->OnMouse(type, *e);
        return true;
    }
    static EM_BOOL KeyEvent(int type, const EmscriptenKeyboardEvent* e, void* self) {
        return static_cast<Impl*>(self)->OnKey(type, *e);
    }
    // Once the window loses focus, key releases go elsewhere; without this a key would stay held.
    static EM_BOOL Blur(int, const EmscriptenFocusEvent*, void* self) {
        static_cast<Impl*>(self)->held.clear();
        return false;
    }

    // A null self removes the callbacks. Keys are heard on the window, so the canvas needs no
    // keyboard focus.
    void Listen(void* self) {
        emscripten_set_touchstart_callback(kCanvas, self, false, self ? &Touch : nullptr);
        emscripten_set_touchmove_callback(kCanvas, self, false, self ? &Touch : nullptr);
        emscripten_set_touchend_callback(kCanvas, self, false, self ? &Touch : nullptr);
        emscripten_set_touchcancel_callback(kCanvas, self, false, self ? &Touch : nullptr);
        emscripten_set_mousedown_callback(kCanvas, self, false, self ? &Mouse : nullptr);
        emscripten_set_mousemove_callback(kCanvas, self, false, self ? &Mouse : nullptr);
        emscripten_set_mouseup_callback(kCanvas, self, false, self ? &Mouse : nullptr);
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, false,
                                        self ? &KeyEvent : nullptr);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, false,
                                      self ? &KeyEvent : nullptr);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, false,
                                     self ? &Blur : nullptr);
    }
};

LiveInput::LiveInput() : impl_(std::make_unique<Impl>()) {
    impl_->Listen(impl_.get());
}

LiveInput::~LiveInput() {
    // Both steps run before impl_ is destroyed, so no callback can reach a freed Impl.
    browser::SetProbedInput(nullptr);
    impl_->Listen(nullptr);
}

void LiveInput::Update(InputSystem& input, float) {
    browser::SetProbedInput(&input);
    impl_->Typing();
    FeedPending(input, impl_->pending);
    input.FeedHeldKeys(impl_->held);
    // The Gamepad API in its standard layout: sticks on axes 0-3, A is button 0, the
    // right trigger button 7.
    GamepadState g;
    if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS &&
        emscripten_get_num_gamepads() > 0) {
        EmscriptenGamepadEvent pad;
        for (int i = 0; i < emscripten_get_num_gamepads(); ++i) {
            if (emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS ||
                !pad.connected || pad.numAxes < 4)
                continue;
            if (!impl_->padLogged) {
                impl_->padLogged = true;
                Log::Info("Input", "gamepad connected: {}", pad.id);
            }
            g.connected = true;
            g.leftStick = Stick(pad.axis[0], pad.axis[1]);
            g.rightStick = Stick(pad.axis[2], pad.axis[3]);
            g.fire = (pad.numButtons > 0 && pad.digitalButton[0]) ||
                     (pad.numButtons > 7 && pad.analogButton[7] > 0.5);
            break;
        }
    }
    input.FeedGamepad(g);
}

}  // namespace platform
