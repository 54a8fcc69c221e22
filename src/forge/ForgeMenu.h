// ForgeMenu: the forge as a whole. It owns the display tank (a fresh clone of the tank
// construction template on every return to the home screen), restores the four
// slots from the forge save, writes that save at battle start and on quit, and
// enlarges the trash bin while a dragged item points at it.
//
// The forge save: one integer per slot straight in the preferences store (no prefix,
// no version suffix): "ForgeSlotValue" + the slot's index in `slots` -> the held
// item's tier, or -1 for an empty slot; a missing key reads as -1.
//
// The four values follow the slots: at the end of every frame in which what the slots
// hold changed (after end-of-frame destruction, so in the same committed frame as the
// grid record), and on pause, the forge writes the values that differ. The items stay
// where they are. A part dragged out of its slot and not yet landed counts as still
// in its slot, so that a kill mid-drag neither loses nor doubles it. The frame writes
// start once RetrieveInfo has restored the slots and stop while stored away.
//
// The record written at battle start must survive a quit during the battle, when
// every slot is empty because its item was stored away: from SaveForgeInfo until the
// next CreateNewPrefab the forge is "stored away" and a further SaveForgeInfo leaves
// the record untouched.
//
// The grid below knows nothing of the forge: content/ subscribes it to the cursor's
// trash events (FeedBackTrash / KillFeedBackTrash) and to the grid host's store of
// the held items (SaveForgeInfo). The game reaches it as GAME->menuForge, and each
// slot through its `forgeMenu` (set by CreateNewPrefab).
#pragma once

#include "forge/ForgeSlot.h"
#include "foundation/QVBehaviour.h"
#include "platform/scene/Scene.h"

#include <string>
#include <vector>

namespace Quavel {

class MergeGrid;
class MergeGridCursor;
class Tank;

class ForgeMenu : public QVBehaviour {
public:
    static constexpr const char* kSaveKey = "ForgeSlotValue";
    static constexpr float kBinHoverScale = 1.25f;

    Ref<MergeGrid> mergeGrid;
    platform::Template prefabTankConstruction;  // builds a node carrying a Tank
    Ref<MergeGridCursor> mergeGridCursor;       // scene reference; unused by the forge
    Ref<Tank> currentTank;                      // the display clone now in the scene
    Ref<platform::Node> tBaseTank;              // stand: parent and placement of clones
    std::vector<Ref<ForgeSlot>> slots;          // index in this list = save index
    Ref<platform::Node> trashBin;
    bool binIsScaled = false;

    static std::string SaveKey(int slotIndex) { return kSaveKey + std::to_string(slotIndex); }

    void Awake() override;
    void OnApplicationPause(bool paused) override;

    // Reloads the grid, clones a new display tank under the stand, resets every slot.
    void CreateNewPrefab();
    // Re-creates the saved items and equips them into their slots.
    void RetrieveInfo();
    // Writes the forge save and removes the held items (they unequip their slots when
    // the removal takes effect at the end of the frame). Leaves the record untouched
    // while the items are already stored away.
    virtual void SaveForgeInfo();
    // Trash bin highlight on / off while a dragged item points at it (idempotent).
    void FeedBackTrash();
    void KillFeedBackTrash();

    // Between SaveForgeInfo and the next CreateNewPrefab.
    bool IsStoredAway() const { return _storedAway; }
    // What slot i holds for the save: its item's tier (or the tier of the part being
    // dragged out of it), -1 when empty.
    int HeldTier(size_t slotIndex) const;
    // Writes the values that differ from the store, without touching the items.
    void WriteSlotValues();

private:
    MergeGridObject* _DraggedFrom(size_t slotIndex) const;

    bool _storedAway = false;
    bool _restored = false;  // RetrieveInfo has run since the last CreateNewPrefab
};

}  // namespace Quavel
