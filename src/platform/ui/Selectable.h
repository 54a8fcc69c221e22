// Selectable: base of the widgets the player presses (Button, Toggle, InputField).
// Holds `interactable`, the graphic that shows the widget's state and the colours of
// its looks: the target graphic is tinted (its own colour is kept and multiplied) and
// shrinks a little while pressed. Pointer events come from the UI system (UI.h).
#pragma once

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

struct ColorBlock {
    vec4 normal{1.f};
    vec4 pressed{0.78f, 0.78f, 0.78f, 1.f};
    vec4 disabled{0.62f, 0.62f, 0.62f, 0.55f};
    float pressedScale = 0.96f;
};

// What the UI system tells a widget about a pointer.
struct PointerEventData {
    int pointerId = 0;
    vec2 position{0.f};  // screen pixels
    vec2 pressPosition{0.f};
    bool over = false;  // the pointer is over this widget (topmost hit chain)
};

// Widgets that take pointer presses. The UI system sends a press to the first
// handler found from the topmost hit node up through its parents; the handler then
// gets that pointer's drags and release.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) {}
    virtual void OnDrag(const PointerEventData& e) {}
    virtual void OnPointerUp(const PointerEventData& e) {}
};

class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    // Interactable, enabled, active, and not switched off by a canvas group above.
    bool IsInteractable() const;
    bool isPressed() const { return pressed_; }

    // The UI system calls this once per frame to show the current state.
    virtual void UpdateLook();

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;

protected:
    bool pressed_ = false;  // a pointer went down on it and is still over it
    bool down_ = false;     // a pointer went down on it and is still down
};

}  // namespace platform::ui
