// MergeGridObjectMergeable: an item that merges. It asks the catalogue's merge rule,
// carries out a merge on the grid (the giver flies into the receiver, which is
// replaced by its next tier) or into an equipped forge item, and lights up while a
// dragged item that can merge with it hovers it.
#pragma once

#include "merge/MergeGridObject.h"

namespace Quavel {

class MergeGridObjectMergeable : public MergeGridObject {
public:
    // (giver, receiver): raised by the item that disappears into another.
    platform::Event<MergeGridObjectMergeable*, MergeGridObjectMergeable*> onMergeGive;
    // (new item, giver): raised on the item that results from a merge on the grid.
    platform::Event<MergeGridObjectMergeable*, MergeGridObjectMergeable*> onMergeReceive;

    static constexpr float kHoverScale = 1.35f;

    virtual ResultCanMergeWith CanMergeWith(const MergeGridObjectMergeable* target) const;
    // This item (the giver) merges into `receiver`.
    virtual void MergeWith(MergeGridObjectMergeable* receiver);
    // In-place upgrade to the next tier without a merge; returns the new visual.
    virtual platform::Node* Evolve();
    // A new item of the next evolution at the scene root, or nullptr.
    virtual MergeGridObjectMergeable* GetNextEvolution() const;
    virtual void _Feedback_OnMergeGive(platform::Node* receiver);
    virtual void _Feedback_OnMergeReceive(platform::Node* newObject, platform::Node* oldObject);
    // A merge on the grid reads as a reward: a burst and a flash at the cell (larger for
    // higher tiers), the "MergeTier" sparkle at a pitch that rises with the tier, and
    // the new tier's number popping in.
    void _Feedback_Reward(MergeGridObjectMergeable* result, platform::Node* cell);

    void _OnStartBeingHovered(MergeGridObject* objectThatHover) override;
    void _OnStopBeingHovered() override;

private:
    Ref<MergeGridObject> _litFor;  // the dragged item whose willMerge this item set
};

}  // namespace Quavel
