// ForgeSlot: one of the forge's four slots (canon, head, body, wheels). It holds at
// most one tank-part item; the item's tier picks which model of that part the display
// tank shows (child tier + 1 of `parentPartActive`, child 0 while the slot is empty).
//
// The slot decides nothing about drops or merges: the grid cursor and the items call
// in, through the grid's drop-target seam (merge/MergeDropTarget.h), which also keeps
// the two-way link (`currentHeldObject` here, the item's `forgeSlot` there).
//
// Scene contract: the slot's node carries the slot's hit volume on the physics layer
// "SlotForge" (the cursor finds the slot with GetComponent on the node its ray hit);
// its resting scale is 1.4, 1.6 while the pointer is over it.
#pragma once

#include "forge/SlotType.h"
#include "forge/SlotVisuals.h"
#include "merge/MergeDropTarget.h"
#include "platform/core/Math.h"

#include <array>

namespace Quavel {

class MergeGridObject;
class ForgeMenu;

class ForgeSlot : public MergeDropTarget {
public:
    static constexpr float kRestScale = 1.4f;
    static constexpr float kHoverScale = 1.6f;
    static constexpr float kHeldItemScale = 1.5f;

    Ref<ForgeMenu> forgeMenu;  // the forge this slot belongs to (set by the forge)

    SlotType slotType = SlotType::canon;
    bool feedback = false;      // hover enlargement is on
    Ref<SlotGauge> fillUI;      // fill gauge: 1 when filled, 0 when empty
    Ref<TintedMesh> slotImage;  // the slot's icon, tinted
    Ref<TintedMesh> slotBorder;
    Ref<TintedMesh> slotBackground;
    Ref<platform::Node> parentObject;      // where a held item sits
    Ref<platform::Node> parentPartActive;  // display tank's node for this part
    // 0 border when filled, 1 background when filled, 2 border when empty,
    // 3 background when empty.
    std::array<platform::vec4, 4> colors{};

    // Puts the item in the slot if the slot is free (a filled slot refuses and the
    // item stays where it is); always ends the hover enlargement first. Takes the
    // item out of its grid cell.
    void EquipMaterial(MergeGridObject* mergeItem) override;
    // Empties the slot; the item's own `forgeSlot` link is left to the caller.
    void UnequipMaterial() override;
    // Shows the part model that matches the slot's content, with a short pop.
    void ActiveParts();
    // Binds the slot to the forge's current display tank and empties it.
    void ResetSlot();
    // Hover enlargement on / off; a second call in a row starts no second tween.
    void FeedBackSlot() override;
    void StopFeedBackSlot() override;

private:
    // The visual steps, kept apart from the slot's rules.
    void SetIconTint(platform::vec4 tint);
    void SetPlateColors(platform::vec4 border, platform::vec4 background);
    void SetFill(float target);    // tween of the gauge over 0.5 s
    void ScaleSlot(float target);  // hover tween, 0.25 s in-out-quad
    void PopPart();                // 1 -> 1.1 -> 1 on the part node, 0.25 s each way
};

}  // namespace Quavel
