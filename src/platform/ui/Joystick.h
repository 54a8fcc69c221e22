// Joystick: a fixed on-screen stick. Pressing inside it and dragging gives a
// direction: the offset from the stick's centre divided by the background's radius,
// each axis in [-1, 1] and length at most 1, zero while untouched (and inside the
// dead zone). The handle follows the direction; releasing returns it to the centre.
//
// With `gamepadStick` set, an untouched joystick answers that gamepad stick instead,
// so the battle controls work the same with a controller; `keys` do the same for
// a keyboard. Non-finite inputs read as zero on that axis (infinities as the rim). Scripts hold a
// joystick with Hold(direction) (the `stick` command).
#pragma once

#include "platform/input/Input.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

class Joystick : public Component, public PointerHandler {
public:
    float handleRange = 1.f;  // handle travel, in background radii
    float deadZone = 0.f;     // directions shorter than this read as zero
    GamepadStick gamepadStick = GamepadStick::None;
    // Keys that push the stick while neither a finger nor the gamepad does: each held
    // key adds a unit along its axis (0: no key). Two keys per direction (WASD and the
    // arrows).
    struct KeyAxes {
        int left[2] = {0, 0}, right[2] = {0, 0}, down[2] = {0, 0}, up[2] = {0, 0};
    } keys;
    Ref<RectTransform> background;  // null: this node's rectangle
    Ref<RectTransform> handle;

    vec2 Direction() const;
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    // Input back to zero and the handle back to the centre (a finger still down
    // moves it again on its next drag).
    void ResetJoystick();

    // Scripted finger: holds the stick at `direction` (clamped to length 1) until
    // ReleaseHold.
    void Hold(vec2 direction);
    void ReleaseHold();
    bool isHeld() const { return holding_; }
    bool isTouched() const { return pointerDown_ || holding_; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;

    // UI system, once per frame: scripted hold, gamepad, handle position.
    void Step();

private:
    void FromScreen(vec2 screenPx);
    vec2 Shape(vec2 v) const;
    vec2 input_{0.f};
    vec2 hold_{0.f};
    bool pointerDown_ = false;
    bool holding_ = false;
};

}  // namespace platform::ui
