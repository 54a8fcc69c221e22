// Toggle: an on/off switch. A click flips isOn and raises onValueChanged(isOn); the
// `graphic` (a check mark or knob) is shown only while on.
#pragma once

#include "platform/scene/Event.h"
#include "platform/ui/Selectable.h"

namespace platform::ui {

class Toggle : public Selectable {
public:
    Ref<Graphic> graphic;  // shown while on
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);  // raises onValueChanged when it changes
    void SetIsOnWithoutNotify(bool on);
    bool Press();  // flips, as a click would (nothing unless interactable)

    void OnPointerUp(const PointerEventData& e) override;
    void UpdateLook() override;

private:
    bool isOn_ = true;
};

}  // namespace platform::ui
