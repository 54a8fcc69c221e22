/*
 * Tracks a press on a widget and shows it as a tint and scale on the target graphic. Pointer
 * events only set down_ and pressed_; UpdateLook reads the result, and the disabled look wins over
 * the pressed one.
 */
#include "platform/ui/Selectable.h"

#include "platform/scene/Node.h"
#include "platform/ui/Canvas.h"

namespace platform::ui {

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (const Node* n = &node(); n; n = n->parent()) {
        // One group switched off at any level, this node's own included, is enough; a group
        // further down cannot switch it back on.
        if (auto* g = n->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
    }
    return true;
}

void Selectable::UpdateLook() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    if (!IsInteractable()) {
        g->stateTint = colors.disabled;
        g->stateScale = 1.f;
    } else if (pressed_) {
        g->stateTint = colors.pressed;
        g->stateScale = colors.pressedScale;
    } else {
        g->stateTint = colors.normal;
        g->stateScale = 1.f;
    }
}

void Selectable::OnPointerDown(const PointerEventData& e) {
    down_ = true;
    pressed_ = IsInteractable();
}

void Selectable::OnDrag(const PointerEventData& e) {
    // down_ outlasts sliding off the widget, so sliding back on shows it pressed again.
    pressed_ = down_ && e.over && IsInteractable();
}

void Selectable::OnPointerUp(const PointerEventData& e) {
    down_ = false;
    pressed_ = false;
}

void Selectable::OnDisable() {
    down_ = pressed_ = false;
    UpdateLook();
}

}  // namespace platform::ui
