/*
 * Picks one direction from several sources in fixed order: finger or scripted hold, then gamepad,
 * then keys. Pointer events and Hold store an already shaped value in input_; Direction chooses
 * the source on each call, and Step moves the handle to match. A finger overrides a scripted hold,
 * but hold_ is kept, so the hold resumes when the finger lifts.
 */
#include "platform/ui/Joystick.h"

#include "platform/scene/Node.h"

#include <cmath>

namespace platform::ui {

namespace {
// NaN reads as 0, an infinity as the rim on its side, so a broken source never
// turns the direction itself into NaN.
float Finite(float a) {
    if (std::isnan(a)) return 0.f;
    if (std::isinf(a)) return a > 0 ? 1.f : -1.f;
    return a;
}
bool AnyHeld(const int (&k)[2]) {
    return (k[0] && Input::GetKey(k[0])) || (k[1] && Input::GetKey(k[1]));
}
}  // namespace

vec2 Joystick::Shape(vec2 v) const {
    v = vec2(Finite(v.x), Finite(v.y));
    float len = glm::length(v);
    if (!(len > deadZone) || len <= 0.f) return vec2(0.f);
    // Only lengths above 1 are changed; the range beyond the dead zone is not stretched. With
    // deadZone 0.2, a length of 0.3 stays 0.3 and 0.1 reads as zero.
    if (len > 1.f) v /= len;
    return v;
}

vec2 Joystick::Direction() const {
    // A finger or hold wins even when it reads zero, so resting in the dead zone does not let the
    // gamepad or keys through.
    if (holding_ || pointerDown_) return input_;
    if (!isActiveAndEnabled()) return input_;
    if (gamepadStick != GamepadStick::None) {
        vec2 pad = Shape(Input::GetGamepadStick(gamepadStick));
        if (pad != vec2(0.f)) return pad;
    }
    // Opposite keys cancel out. Up and right together give (1, 1), which Shape cuts to about
    // (0.707, 0.707).
    vec2 k(float(AnyHeld(keys.right)) - float(AnyHeld(keys.left)),
           float(AnyHeld(keys.up)) - float(AnyHeld(keys.down)));
    if (k != vec2(0.f)) return Shape(k);
    return input_;
}

void Joystick::ResetJoystick() {
    input_ = vec2(0.f);
    if (RectTransform* h = handle.get()) h->SetAnchoredPosition(vec2(0.f));
}

void Joystick::Hold(vec2 direction) {
    holding_ = true;
    hold_ = direction;
    input_ = Shape(direction);
}

void Joystick::ReleaseHold() {
    holding_ = false;
    if (!pointerDown_) ResetJoystick();
}

void Joystick::FromScreen(vec2 p) {
    RectTransform* bg = background ? background.get() : GetComponent<RectTransform>();
    if (!bg) return;
    auto c = bg->GetWorldCorners();
    vec2 centre = (vec2(c[0]) + vec2(c[2])) * 0.5f;
    // Corners 0 and 1 span the bottom edge, so half the width is the radius for both axes. On a
    // background 200 pixels wide, a press 50 pixels right of the centre gives (0.5, 0).
    float radius = glm::length(vec2(c[1]) - vec2(c[0])) * 0.5f;
    if (radius <= 0.f) return;
    input_ = Shape((p - centre) / radius);
}

void Joystick::OnPointerDown(const PointerEventData& e) {
    pointerDown_ = true;
    FromScreen(e.position);
}

void Joystick::OnDrag(const PointerEventData& e) {
    if (pointerDown_) FromScreen(e.position);
}

void Joystick::OnPointerUp(const PointerEventData& e) {
    pointerDown_ = false;
    if (holding_)
        input_ = Shape(hold_);
    else
        ResetJoystick();
}

void Joystick::OnDisable() {
    pointerDown_ = false;
    holding_ = false;
    ResetJoystick();
}

void Joystick::Step() {
    if (holding_ && !pointerDown_) input_ = Shape(hold_);
    RectTransform* h = handle.get();
    if (!h) return;
    RectTransform* bg = background ? background.get() : GetComponent<RectTransform>();
    vec2 radius = bg ? bg->rect().size() * 0.5f : vec2(0.f);
    // Works in canvas units, unlike the screen pixels of FromScreen: a 200-unit background and
    // direction (0.5, 0) put the handle 50 units to the right at handleRange 1.
    vec2 want = Direction() * radius * handleRange;
    if (h->anchoredPosition() != want) h->SetAnchoredPosition(want);
}

}  // namespace platform::ui
