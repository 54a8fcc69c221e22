// MergeGridObject: one item — a tank part on the merge grid, held by the pointer or
// equipped in a forge slot. It knows its family and tier, shows its tier's model
// under `_visualTransform`, links to its grid slot or forge slot, receives the
// cursor's events, and animates: a spawn pop, an idle bob and spin, a release bounce.
//
// Items are made only by the catalogue's factories (SO_MergeDatas::CreateGridObject,
// CreateBubbleObject), which set tier and family before anything reads them.
#pragma once

#include "foundation/QVBehaviour.h"
#include "merge/MergeSave.h"
#include "merge/MergeTypes.h"
#include "platform/scene/Event.h"
#include "platform/tween/Tween.h"

namespace Quavel {

class MergeDropTarget;
class MergeGridSlot;
class SO_MergeDatas;

class MergeGridObject : public QVBehaviour {
public:
    // Set by a drop target (a forge slot) when it takes this item; kept while the item
    // is dragged out of it (so it can spring back), cleared when dropped on an empty
    // grid cell.
    Ref<MergeDropTarget> forgeSlot;
    // True while this item, dragged, hovers an item it can merge with (set and cleared
    // by that item, and by the cursor when it lets go); released then, it does not go
    // back into its forge slot.
    bool willMerge = false;
    platform::Event<> onGrab;
    platform::Event<> onHold;  // every frame of a drag
    // Every frame the dragged item (the argument) is over this one.
    platform::Event<MergeGridObject*> onIsHoveredByGridObject;
    platform::Event<> onStoppedBeingHovered;
    platform::Event<> onReleaseHold;   // the cursor let the item go after a press
    platform::Event<> onReleaseClick;  // a tap: pressed and released in the dead zone
    platform::Event<> onSetVisual;
    platform::Event<> onSpawn;

    // Holder of the model; every feedback scale animation acts on it.
    Ref<platform::Node> _visualTransform;
    bool _canBeSaved = true;
    Ref<platform::Node> _currentVisualObject;
    int _tier = 0;
    MergeFamily _family = MergeFamily::None;
    bool _isHeld = false;
    bool _isHovered = false;
    bool _isDirty = false;  // set whenever onSetVisual is raised
    // True while the part is on its way to its cell (a reward leaving the chest): it
    // already owns the cell, but its tier number waits until it has landed.
    bool _awaitingLanding = false;
    // Set on a merge's result: its tier number pops in rather than just appearing.
    bool _popTierLabel = false;
    Ref<MergeGridSlot> _gridSlot;

    static SO_MergeDatas& mergeDatas();

    int tier() const { return _tier; }
    void SetTier(int t) { _tier = t; }
    MergeFamily family() const { return _family; }
    void SetFamily(MergeFamily f) { _family = f; }
    MergeGridSlot* gridSlot() const { return _gridSlot.get(); }
    platform::Node* visualObject() const { return _currentVisualObject.get(); }
    bool isHovered() const { return _isHovered; }

    virtual void SetGridSlot(MergeGridSlot* slot);
    // Puts the model under _visualTransform at local zero and raises onSetVisual.
    virtual void SetObjectVisual(platform::Node* theObjectVisual);
    virtual platform::Node* CreateObjectVisual(int tier);
    // A clone of the family's tier model as a child of this item, or nullptr (logged).
    virtual platform::Node* CreateObjectVisual(MergeFamily family, int tier);
    // Back to the slot centre with a bounce, or back into the forge slot.
    virtual void OnRelease();
    virtual void OnHold() {}
    virtual void _OnStartBeingHovered(MergeGridObject* objectThatHover);
    virtual void _OnStopBeingHovered();

    MergeObjectSave CreateSave() const;

    // creation step: subscribes its own handlers, raises onSpawn
    void Awake() override;
    // first frame: spawn pop, idle bob and spin
    void Start() override;
    // destruction step: frees the slot or forge slot still pointing here
    void OnDestroy() override;

protected:
    // The 0.9 / 1.07 / 1.0 pulse of the model holder after a release.
    void _ReleasePulse();
    // Springing back glides rather than jumps: from where the pointer let go to the
    // slot centre (local zero), or to the forge slot's anchor (world `to`).
    static constexpr float kSpringBackSeconds = 0.2f;
    void _GlideHome();
    void _GlideFrom(platform::vec3 from);
    platform::Tween _springBack;  // the running glide, stopped when picked up again
};

}  // namespace Quavel
