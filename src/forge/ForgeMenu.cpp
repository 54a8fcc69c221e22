#include "forge/ForgeMenu.h"

#include "forge/Tank.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace Quavel {

using namespace platform;

namespace {
Ref<ForgeMenu> s_current;
}

ForgeMenu* ForgeMenu::Current() {
    return s_current.get();
}

void ForgeMenu::Awake() {
    QVBehaviour::Awake();
    s_current = this;
}

void ForgeMenu::CreateNewPrefab() {
    _storedAway = false;
    if (currentTank) scene().Destroy(currentTank.get());
    currentTank.reset();
    if (!prefabTankConstruction) {
        Log::Error("Forge", "no tank construction template");
    } else if (!tBaseTank) {
        Log::Error("Forge", "no stand for the display tank");
    } else {
        Node* clone = scene().Instantiate(prefabTankConstruction, tBaseTank->position(),
                                          tBaseTank->rotation(), tBaseTank);
        currentTank = clone->GetComponent<Tank>();
        if (!currentTank) Log::Error("Forge", "the tank construction template has no Tank");
    }
    for (auto& slot : slots) {
        if (slot) slot->ResetSlot();
    }
}

void ForgeMenu::RetrieveInfo() {
    // Filled in with the grid items.
}

void ForgeMenu::SaveForgeInfo() {
    if (_storedAway) {
        Log::Info("Forge", "forge already stored away; its save is kept as written");
        return;
    }
    Prefs& prefs = Prefs::Current();
    for (size_t i = 0; i < slots.size(); ++i) {
        prefs.SetInt(SaveKey(int(i)), -1);
    }
    _storedAway = true;
}

void ForgeMenu::FeedBackTrash() {
    if (binIsScaled || !trashBin) return;
    trashBin->SetLocalScale(vec3(kBinHoverScale));
    binIsScaled = true;
}

void ForgeMenu::KillFeedBackTrash() {
    if (!binIsScaled || !trashBin) return;
    trashBin->SetLocalScale(vec3(1));
    binIsScaled = false;
}

}  // namespace Quavel
