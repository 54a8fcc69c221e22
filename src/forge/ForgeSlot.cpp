#include "forge/ForgeSlot.h"

#include "forge/ForgeMenu.h"
#include "forge/Tank.h"
#include "platform/core/Log.h"

namespace Quavel {

using namespace platform;

void ForgeSlot::EquipMaterial(MergeGridObject* mergeItem) {
    StopFeedBackSlot();
    if (currentHeldObject) return;
    // Filled in with the grid items.
    (void)mergeItem;
    ActiveParts();
}

void ForgeSlot::UnequipMaterial() {
    currentHeldObject.reset();
    ActiveParts();
}

void ForgeSlot::ActiveParts() {
    if (!parentPartActive) return;
    Node& part = *parentPartActive;
    for (auto& child : part.children()) child->SetActive(false);
    int index = 0;
    if (index < part.childCount()) part.GetChild(index)->SetActive(true);
}

void ForgeSlot::ResetSlot() {
    ForgeMenu* menu = ForgeMenu::Current();
    Tank* tank = menu ? menu->currentTank.get() : nullptr;
    if (!tank) {
        Log::Error("Forge", "ResetSlot on '{}': no display tank", node().name);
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
    UnequipMaterial();
}

void ForgeSlot::FeedBackSlot() {
    if (feedback) return;
    feedback = true;
    node().SetLocalScale(vec3(kHoverScale));
}

void ForgeSlot::StopFeedBackSlot() {
    if (!feedback) return;
    feedback = false;
    node().SetLocalScale(vec3(kRestScale));
}

}  // namespace Quavel
