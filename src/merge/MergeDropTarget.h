// MergeDropTarget: a place off the grid that holds at most one item and takes one by
// a drop — a forge slot today; the bubbles and the reward chest use the same seam.
// The grid's cursor and items reach such places only through this interface, so
// merge/ never depends on the folders that implement it.
//
// The link is two-way: `currentHeldObject` here, the item's `forgeSlot` there; an
// item held by a target is in no grid cell.
//
// Scene contract: the target's node carries its hit volume on the physics layer the
// cursor probes for drop targets (content's drop-target layer); the cursor finds the
// target with GetComponent on the node its ray hit.
#pragma once

#include "foundation/QVBehaviour.h"

namespace Quavel {

class MergeGridObject;

class MergeDropTarget : public QVBehaviour {
public:
    Ref<MergeGridObject> currentHeldObject;  // non-owning; none when empty

    bool IsEmpty() const { return !currentHeldObject; }

    // Takes the item if the target is free (a filled one refuses and the item stays
    // where it is); takes the item out of its grid cell and sets its link.
    virtual void EquipMaterial(MergeGridObject* item) = 0;
    // Empties the target; the item's own link is left to the caller.
    virtual void UnequipMaterial() = 0;
    // Pointer-over highlight on / off; a repeated call changes nothing.
    virtual void FeedBackSlot() = 0;
    virtual void StopFeedBackSlot() = 0;
};

}  // namespace Quavel
