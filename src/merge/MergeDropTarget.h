// MergeDropTarget: a place off the grid that holds at most one item and takes one by
// a drop (the forge's four slots are the places today).
//
// Why an interface: it is the grid's drag and drop seen from the place. The cursor
// picks a place by what its ray hits, so it must be a component type the grid knows,
// and the cursor and the items hold every place to the same contract (one item, the
// two-way link, a refused drop leaves the item where it was); what a place does with
// its item (the forge shows the part on the display tank, sums its stats, saves it) is
// the place's own and lives with it.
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
