/*
 * Switches between on and off by click or Press, and mirrors the state on the linked graphic.
 */
#include "platform/ui/Toggle.h"

#include "platform/scene/Node.h"

namespace platform::ui {

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    // Stored before the event, so a listener that reads isOn() sees the new value.
    isOn_ = on;
    UpdateLook();
    onValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    UpdateLook();
}

bool Toggle::Press() {
    if (!IsInteractable()) return false;
    SetIsOn(!isOn_);
    return true;
}

void Toggle::OnPointerUp(const PointerEventData& e) {
    const bool click = down_ && e.over && IsInteractable();
    Selectable::OnPointerUp(e);
    if (click) SetIsOn(!isOn_);
}

void Toggle::UpdateLook() {
    Selectable::UpdateLook();
    if (Graphic* g = graphic.get()) {
        // A graphic on the toggle's own node is only disabled: deactivating that node would switch
        // off the toggle too.
        if (&g->node() != &node()) {
            if (g->node().activeSelf() != isOn_) g->node().SetActive(isOn_);
        } else if (g->enabled() != isOn_) {
            g->SetEnabled(isOn_);
        }
    }
}

}  // namespace platform::ui
