// Button: raises onClick when the player presses and releases the pointer over it
// while it is interactable (a press that slides off and is released elsewhere does
// not click), or when `Press()` is called (scripts, the gamepad shortcut).
// onPointerDown is raised at the press itself, for controls that must answer at once.
#pragma once

#include "platform/input/Input.h"
#include "platform/scene/Event.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

class Button : public Selectable {
public:
    Event<> onClick;
    Event<> onPointerDown;
    // A gamepad button that presses this button while it is shown (the fire button).
    bool pressOnGamepadFire = false;
    // A key (Key::Space, 'f'...) that presses this button while it is shown; 0: none.
    int pressOnKey = 0;

    // Clicks as the player would: nothing unless interactable. Returns whether it did.
    bool Press();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
};

}  // namespace platform::ui
