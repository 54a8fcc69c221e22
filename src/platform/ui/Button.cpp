/*
 * Raises press and click events on top of Selectable's pointer handling, gated by
 * IsInteractable().
 */
#include "platform/ui/Button.h"

namespace platform::ui {

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Raise();
    return true;
}

void Button::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) onPointerDown.Raise();
}

void Button::OnPointerUp(const PointerEventData& e) {
    // Decided before the base call, which may change down_.
    const bool click = down_ && e.over && IsInteractable();
    Selectable::OnPointerUp(e);
    if (click) onClick.Raise();
}

}  // namespace platform::ui
