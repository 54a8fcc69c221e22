#include "forge/ForgeSlot.h"

#include "forge/ForgeMenu.h"
#include "forge/Tank.h"
#include "merge/BaseBubble.h"
#include "merge/MergeGridObject.h"
#include "merge/MergeGridSlot.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

namespace Quavel {

using namespace platform;

void ForgeSlot::EquipMaterial(MergeGridObject* mergeItem) {
    StopFeedBackSlot();
    if (currentHeldObject) return;  // refused: the item stays where it is
    if (!mergeItem) {
        Log::Warn("Forge", "'{}': nothing to equip", node().name);
        return;
    }
    if (dynamic_cast<BaseBubble*>(mergeItem)) {
        // A bubble's part is the player's only once its rewarded ad was watched: an
        // equipped bubble would be saved as a part at battle start for free. It
        // springs back to its cell, where a tap still offers the ad.
        if (mergeItem->forgeSlot.get() == this) mergeItem->forgeSlot.reset();
        if (mergeItem->gridSlot()) mergeItem->OnRelease();
        return;
    }
    if (MergeGridSlot* cell = mergeItem->gridSlot()) cell->UnsetGridObject(false);

    SetIconTint(vec4(1, 1, 1, 0.25f));
    currentHeldObject = mergeItem;

    Node& item = mergeItem->node();
    if (parentObject) {
        // The anchor's world placement, whatever the item hangs under (a part dropped
        // from the grid still hangs under its old cell's anchor, a merged or restored
        // one under the scene root): one look for every way a part arrives. The anchor
        // is authored to hold the part standing on the plate.
        item.SetPosition(parentObject->position());
        item.SetRotation(parentObject->rotation());
    }
    item.SetLocalScale(vec3(kHeldItemScale));

    SetPlateColors(colors[0], colors[1]);
    SetFill(1);
    mergeItem->forgeSlot = this;
    ActiveParts();
}

void ForgeSlot::UnequipMaterial() {
    SetFill(0);
    // The held size is undone while the item is still reachable; an already empty slot skips this
    // and just refreshes its look.
    if (MergeGridObject* held = currentHeldObject.get()) held->node().SetLocalScale(vec3(1));
    currentHeldObject.reset();
    SetIconTint(vec4(1));
    SetPlateColors(colors[2], colors[3]);
    ActiveParts();
}

void ForgeSlot::ActiveParts() {
    if (!parentPartActive) return;
    Node& part = *parentPartActive;
    for (auto& child : part.children()) child->SetActive(false);
    // Child 0 is the empty-slot model, so tiers are shifted by one: tier 0 shows child 1 and tier
    // 3 shows child 4.
    int index = currentHeldObject ? currentHeldObject->tier() + 1 : 0;
    if (index >= 0 && index < part.childCount()) {
        part.GetChild(index)->SetActive(true);
    } else {
        // All children were hidden above, so a tier with no model leaves the part with none
        // showing.
        Log::Error("Forge", "'{}' has no model {} (tier {})", part.Path(), index, index - 1);
    }
    PopPart();
}

void ForgeSlot::ResetSlot() {
    ForgeMenu* menu = forgeMenu.get();
    Tank* tank = menu ? menu->currentTank.get() : nullptr;
    if (!tank) {
        Log::Error("Forge", "ResetSlot on '{}': no display tank", node().name);
        // Drops the link to the old tank's part; ActiveParts then returns early while the slot is
        // still emptied.
        parentPartActive.reset();
    } else {
        switch (slotType) {
            case SlotType::canon:
                parentPartActive = tank->canon;
                break;
            case SlotType::head:
                parentPartActive = tank->head;
                break;
            case SlotType::body:
                parentPartActive = tank->bottom;
                break;
            case SlotType::wheels:
                parentPartActive = tank->wheels;
                break;
        }
    }
    // Comes after the binding, so that the empty model is shown on the new tank rather than the
    // previous one.
    UnequipMaterial();
}

void ForgeSlot::FeedBackSlot() {
    if (feedback) return;
    feedback = true;
    ScaleSlot(kHoverScale);
}

void ForgeSlot::StopFeedBackSlot() {
    if (!feedback) return;
    feedback = false;
    ScaleSlot(kRestScale);
}

}  // namespace Quavel

namespace Quavel {

using namespace platform;

void ForgeSlot::SetIconTint(vec4 tint) {
    if (slotImage) slotImage->SetColor(tint);
}

void ForgeSlot::SetPlateColors(vec4 border, vec4 background) {
    if (slotBackground) slotBackground->SetColor(background);
    if (slotBorder) slotBorder->SetColor(border);
}

void ForgeSlot::SetFill(float target) {
    SlotGauge* gauge = fillUI.get();
    if (!gauge) return;
    // A fill and an emptying can follow each other within 0.5 s; without the kill, both tweens
    // would write the gauge.
    Tweens::Kill(gauge);
    Tween::To(
        gauge, [gauge] { return gauge->fillAmount(); },
        [gauge](float v) { gauge->SetFillAmount(v); }, target, 0.5f);
}

void ForgeSlot::ScaleSlot(float target) {
    Tween::Scale(&node(), target, 0.25f).Ease(Ease::InOutQuad);
}

// Needs a bound part: ActiveParts, its caller, has already checked for one. An interrupted pop
// could leave the scale at, say, 1.05, so it returns to 1 before starting again.
void ForgeSlot::PopPart() {
    Node* part = parentPartActive.get();
    Tweens::Kill(part);
    part->SetLocalScale(vec3(1));
    Tween::Scale(part, 1.1f, 0.25f).Then(Tween::Scale(part, 1.f, 0.25f));
}

}  // namespace Quavel
