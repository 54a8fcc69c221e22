#include "forge/ForgeMenu.h"

#include "forge/Tank.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridObject.h"
#include "merge/SO_MergeDatas.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/tween/Tween.h"

namespace Quavel {

using namespace platform;

void ForgeMenu::Awake() {
    QVBehaviour::Awake();
    // After end-of-frame destruction (an item's destruction hook unequips its slot) and
    // before the frame's commit: the forge values land in the grid record's transaction.
    scene().onFrameEnd.Subscribe(*this, [this] { WriteSlotValues(); });
}

void ForgeMenu::OnApplicationPause(bool paused) {
    // A phone may kill a paused game without a quit: the equipped parts must be stored.
    if (paused) WriteSlotValues();
}

MergeGridObject* ForgeMenu::_DraggedFrom(size_t i) const {
    MergeGridObject* dragged = mergeGridCursor ? mergeGridCursor->currentHoldedObject() : nullptr;
    if (dragged && slots[i] && dragged->forgeSlot.get() == slots[i].get() && !dragged->gridSlot())
        return dragged;
    return nullptr;
}

int ForgeMenu::HeldTier(size_t i) const {
    if (i >= slots.size() || !slots[i]) return -1;
    MergeGridObject* held = slots[i]->currentHeldObject.get();
    if (!held) held = _DraggedFrom(i);
    return held ? held->tier() : -1;
}

void ForgeMenu::WriteSlotValues() {
    // Without a catalogue the slots restored empty: writing them would erase the save.
    if (_storedAway || !_restored || !SO_MergeDatas::Damage().empty()) return;
    Prefs& prefs = Prefs::Current();
    for (size_t i = 0; i < slots.size(); ++i) {
        const std::string key = SaveKey(int(i));
        const int tier = HeldTier(i);
        // A missing key reads as -1 already.
        const bool same = prefs.KindOf(key) == Prefs::Kind::Int ? prefs.GetInt(key) == tier
                                                                : !prefs.HasKey(key) && tier < 0;
        if (!same) prefs.SetInt(key, tier);
    }
}

void ForgeMenu::CreateNewPrefab() {
    _storedAway = false;
    _restored = false;  // the slots are empty until RetrieveInfo refills them
    if (mergeGrid)
        mergeGrid->Load();
    else
        Log::Warn("Forge", "no merge grid to reload");
    if (currentTank) scene().Destroy(currentTank.get());
    currentTank.reset();
    if (!prefabTankConstruction) {
        Log::Error("Forge", "no tank construction template");
    } else if (!tBaseTank) {
        Log::Error("Forge", "no stand for the display tank");
    } else {
        Node* clone = scene().Instantiate(prefabTankConstruction, tBaseTank->position(),
                                          tBaseTank->rotation(), tBaseTank.get());
        currentTank = clone->GetComponent<Tank>();
        if (!currentTank) Log::Error("Forge", "the tank construction template has no Tank");
    }
    for (auto& slot : slots) {
        if (!slot) continue;
        slot->forgeMenu = this;
        slot->ResetSlot();
    }
}

void ForgeMenu::RetrieveInfo() {
    Prefs& prefs = Prefs::Current();
    for (size_t i = 0; i < slots.size(); ++i) {
        int value = prefs.GetInt(SaveKey(int(i)), -1);
        if (value < 0 || !slots[i]) continue;
        MergeGridObject* item = SO_MergeDatas::CreateGridObject(MergeFamily::CubeTest, value);
        if (!item) {
            // The catalogue has no such tier: this slot stays empty and the others
            // still restore; the next save records the slot as empty.
            Log::Warn("Forge", "{} holds tier {}, which the catalogue lacks; slot left empty",
                      SaveKey(int(i)), value);
            continue;
        }
        slots[i]->EquipMaterial(item);
    }
    _restored = true;
}

void ForgeMenu::SaveForgeInfo() {
    if (_storedAway) {
        Log::Info("Forge", "forge already stored away; its save is kept as written");
        return;
    }
    if (!SO_MergeDatas::Damage().empty()) {
        Log::Error("Forge", "the forge is not saved: {}", SO_MergeDatas::Damage());
        return;
    }
    Prefs& prefs = Prefs::Current();
    // A part being dragged out of its slot has left the slot but not yet landed
    // anywhere (it springs back on release): a quit mid-drag saves it with its slot,
    // or it would be lost.
    for (size_t i = 0; i < slots.size(); ++i) {
        MergeGridObject* held = slots[i] ? slots[i]->currentHeldObject.get() : nullptr;
        if (!held) held = _DraggedFrom(i);
        if (held) {
            prefs.SetInt(SaveKey(int(i)), held->tier());
            // The item's destruction hook unequips the slot at the end of the frame.
            scene().Destroy(&held->node());
        } else {
            prefs.SetInt(SaveKey(int(i)), -1);
        }
    }
    _storedAway = true;
}

void ForgeMenu::FeedBackTrash() {
    if (binIsScaled || !trashBin) return;
    Tweens::Kill(trashBin.get());
    Tween::Scale(trashBin.get(), kBinHoverScale, 0.25f);
    binIsScaled = true;
}

void ForgeMenu::KillFeedBackTrash() {
    if (!binIsScaled || !trashBin) return;
    Tweens::Kill(trashBin.get());
    Tween::Scale(trashBin.get(), 1.f, 0.25f);
    binIsScaled = false;
}

}  // namespace Quavel
