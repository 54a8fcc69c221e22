#include "merge/MergeGridObjectMergeable.h"

#include "merge/GridManagerExample.h"

#include "merge/MergeDropTarget.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridSlot.h"
#include "merge/MergeSound.h"
#include "merge/SO_MergeDatas.h"
#include "platform/core/Log.h"
#include "platform/tween/Tween.h"

#include <algorithm>

namespace Quavel {

using namespace platform;

// The giver's family holds the rule, so the answer may differ when the two items swap roles.
// Family None only logs a warning; the lookup that follows still decides.
ResultCanMergeWith MergeGridObjectMergeable::CanMergeWith(
    const MergeGridObjectMergeable* target) const {
    if (!target) return ResultCanMergeWith::No;
    if (_family == MergeFamily::None) {
        Log::Warn("Merge", "ObjectMergeable : family is {}, is it normal ? {}", ToString(_family),
                  node().name);
    }
    const SO_MergeFamily* own = mergeDatas().GetFamily(_family, true);
    if (!own) return ResultCanMergeWith::No;
    return own->CanMergeWith(_tier, target->_family, target->_tier, false);
}

MergeGridObjectMergeable* MergeGridObjectMergeable::GetNextEvolution() const {
    const SO_MergeFamily* r = mergeDatas().GetFamily(_family, true);
    if (!r) return nullptr;
    // The next tier of the same family wins if it exists. With tiers 0 to 2 and a next family, an
    // item of tier 1 gives tier 2, and one of tier 2 gives tier 0 of the next family.
    MergeGridObject* made = (!r->hasNextFamily || r->DoesTierExist(_tier + 1))
                                ? SO_MergeDatas::CreateGridObject(_family, _tier + 1)
                                : SO_MergeDatas::CreateGridObject(r->nextFamily, 0);
    auto* result = dynamic_cast<MergeGridObjectMergeable*>(made);
    if (made && !result) {
        // Not a mergeable item: it cannot stand for a merge result.
        scene().Destroy(&made->node());
    }
    return result;
}

void MergeGridObjectMergeable::MergeWith(MergeGridObjectMergeable* receiver) {
    PlayMergeEffect("Merge", 0.7f, 0.6f, 1.0f);
    if (!receiver) return;
    if (MergeGridSlot* s = receiver->gridSlot()) {
        if (MergeGridSlot* own = gridSlot()) {
            own->UnsetGridObject(false);
        } else if (MergeDropTarget* fs = forgeSlot.get()) {
            fs->UnequipMaterial();
        }
        // The giver is used up: it must not spring back into its forge slot on release
        // while its fly-in plays, or the part would be both merged and equipped.
        forgeSlot.reset();
        _Feedback_OnMergeGive(&s->node());
        onMergeGive.Raise(this, receiver);
        MergeGridObjectMergeable* result = receiver->GetNextEvolution();
        if (!result) return;
        if (MergeGrid* grid = s->gridParent.get()) {
            grid->Add(result, s);
        } else {
            s->SetGridObject(result, true, true);
        }
        receiver->_Feedback_OnMergeReceive(&result->node(), &receiver->node());
        _Feedback_Reward(result, &s->node());
        result->onMergeReceive.Raise(result, this);
        if (MergeGrid* grid = s->gridParent.get()) grid->onMerged.Raise(grid, result);
        return;
    }
    if (MergeDropTarget* f = receiver->forgeSlot.get();
        f && f->currentHeldObject.get() == receiver) {
        if (MergeDropTarget* fs = forgeSlot.get()) {
            fs->UnequipMaterial();
        } else if (MergeGridSlot* own = gridSlot()) {
            own->UnsetGridObject(false);
        }
        MergeGridObjectMergeable* result = receiver->GetNextEvolution();
        scene().Destroy(&receiver->node());
        f->currentHeldObject.reset();
        forgeSlot.reset();  // used up: no spring-back into the slot it came from
        scene().Destroy(&node());
        if (result) f->EquipMaterial(result);
    }
}

Node* MergeGridObjectMergeable::Evolve() {
    Node* visual = CreateObjectVisual(_tier + 1);
    SetObjectVisual(visual);
    _tier += 1;
    if (MergeGridSlot* s = gridSlot()) {
        // The occupant stays the same, so no set or unset event marks the slot; without this the
        // new tier would not be reported as a change.
        s->_isDirty = true;
        s->onIsDirty.Raise();
    }
    return visual;
}

void MergeGridObjectMergeable::_Feedback_Reward(MergeGridObjectMergeable* result, Node* cell) {
    if (!result) return;
    // The new tier's number pops in once the part has burst out (TierLabel).
    result->_popTierLabel = true;
    // A burst and a flash at the cell, a little larger for every tier.
    const float size = 1.f + 0.12f * float(std::min(result->tier(), 8));
    if (cell) GridManagerExample::PlayEffect("MergeBurst", cell->position(), size);
    // A sparkle whose pitch climbs with the tier: 0.9 for tier 1, up to 1.7 (tier 9 on).
    const float pitch = std::min(1.7f, 0.8f + 0.1f * float(result->tier()));
    PlayMergeEffect("MergeTier", 0.45f, pitch, pitch);
}

void MergeGridObjectMergeable::_Feedback_OnMergeGive(Node* receiver) {
    // Flies into the receiver while shrinking, and goes when it is small.
    Node* self = &node();
    // The flight (0.05 s) ends before the shrink (0.07 s), so the giver arrives before it is
    // destroyed. Without a receiver it shrinks on the spot.
    if (receiver) Tween::Move(self, receiver->position(), 0.05f);
    Ref<Node> me = self;
    Tween::Scale(self, 0.2f, 0.07f).OnComplete([me] {
        if (me) me->scene().Destroy(me.get());
    });
}

void MergeGridObjectMergeable::_Feedback_OnMergeReceive(Node* newObject, Node* oldObject) {
    if (oldObject) scene().Destroy(oldObject, 0.05f);
    if (!newObject) return;
    // The new item bursts out of the old one: 0.2, overshoot, undershoot, rest.
    const float base = newObject->localScale().x;
    // Hidden at scale 0 until the old item goes at 0.05 s, the same moment the delayed tween
    // starts. With a base of 1 the scale then runs 0.2, 1.2, 0.8, 1 and rests at 0.35 s.
    newObject->SetLocalScale(vec3(0.f));
    Tweens::Kill(newObject);
    Ref<Node> n = newObject;
    Tween::Scale(newObject, base + 0.2f, 0.1f)
        .Delay(0.05f)
        .OnStart([n] {
            if (n) n->SetLocalScale(vec3(0.2f));
        })
        .Then(Tween::Scale(newObject, base - 0.2f, 0.1f))
        .Then(Tween::Scale(newObject, base, 0.1f));
}

void MergeGridObjectMergeable::_OnStartBeingHovered(MergeGridObject* objectThatHover) {
    _isHovered = true;
    auto* dragged = dynamic_cast<MergeGridObjectMergeable*>(objectThatHover);
    if (dragged && dragged->CanMergeWith(this) != ResultCanMergeWith::No) {
        if (Node* v = _visualTransform.get()) {
            Tweens::Kill(v);
            Tween::Scale(v, kHoverScale, 0.15f);
        }
        // One dragged item at a time: a light left for another one is put out first.
        if (_litFor && _litFor.get() != dragged) _litFor->willMerge = false;
        dragged->willMerge = true;
        _litFor = dragged;
    }
}

void MergeGridObjectMergeable::_OnStopBeingHovered() {
    _isHovered = false;
    Node* v = _visualTransform.get();
    if (v && v->localScale() != vec3(1.f)) {
        Tweens::Kill(v);
        Tween::Scale(v, 1.f, 0.2f).Ease(Ease::OutBack);
    }
    // Cleared by whether this item was lit, not by its scale: a hover of one frame may
    // end before the scale has moved, and a stale flag kept the next release from
    // going back into its forge slot.
    if (MergeGridObject* dragged = _litFor.get()) dragged->willMerge = false;
    _litFor.reset();
}

}  // namespace Quavel
