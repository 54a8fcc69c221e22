/*
 * Carries an item from its creation to its destruction: Awake ties its own events to its handlers,
 * Start sets the model moving, and OnDestroy frees whichever slot still points at it. A release
 * arrives as an event and ends in OnRelease, which brings the item back to its cell or forge slot.
 * The motions are kept on separate nodes: glides move the item's own node, pulses scale the
 * holder, and the idle bob and spin act on the model.
 */
#include "merge/MergeGridObject.h"

#include "merge/MergeDropTarget.h"
#include "merge/MergeGridSlot.h"
#include "merge/SO_MergeDatas.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/tween/Tween.h"

namespace Quavel {

using namespace platform;

SO_MergeDatas& MergeGridObject::mergeDatas() {
    return SO_MergeDatas::Instance();
}

void MergeGridObject::Awake() {
    QVBehaviour::Awake();
    if (!_visualTransform) {
        // A template without a holder: the model goes into one made here.
        _visualTransform = scene().CreateNode("Visual", &node());
    }
    onReleaseHold.Subscribe(*this, [this] { OnRelease(); });
    // A glide still running would pull against the drag, so picking the item up stops it.
    onGrab.Subscribe(*this, [this] { _springBack.Kill(); });
    onHold.Subscribe(*this, [this] { OnHold(); });
    onIsHoveredByGridObject.Subscribe(*this,
                                      [this](MergeGridObject* o) { _OnStartBeingHovered(o); });
    onStoppedBeingHovered.Subscribe(*this, [this] { _OnStopBeingHovered(); });
    onSetVisual.Subscribe(*this, [this] { _isDirty = true; });
    onSpawn.Raise();
}

void MergeGridObject::Start() {
    // An item without a model by its first frame gets no pop, bob or spin from here.
    Node* visual = _currentVisualObject.get();
    if (!visual) return;
    // Pop in, then bob (0.25 up and back each second) and spin (half a turn in 12 s).
    visual->SetLocalScale(vec3(0.1f));
    Tween::Scale(visual, 0.75f, 0.25f);
    Tween::LocalMoveY(visual, visual->localPosition().y + 0.25f, 1.f)
        .Ease(Ease::Linear)
        .Loops(-1, LoopType::Yoyo);
    const float r = float(Random::Range(0, 180));
    visual->SetLocalEulerAngles({0, r, 0});
    Tween::LocalRotate(visual, {0, 180, 0}, 12.f)
        .Ease(Ease::Linear)
        .Loops(-1, LoopType::Incremental);
}

void MergeGridObject::OnDestroy() {
    QVBehaviour::OnDestroy();
    if (scene().IsQuitting()) return;
    // The slot must point back here: a merge result takes over the receiver's slot while the
    // receiver keeps its link, and unsetting through that link would drop the new item.
    if (MergeGridSlot* slot = _gridSlot.get(); slot && slot->_gridObject.get() == this)
        slot->UnsetGridObject(false);
    if (MergeDropTarget* fs = forgeSlot.get(); fs && fs->currentHeldObject.get() == this)
        fs->UnequipMaterial();
    Tweens::Kill(&node());
    if (Node* v = _visualTransform.get()) Tweens::Kill(v);
}

void MergeGridObject::SetGridSlot(MergeGridSlot* slot) {
    _gridSlot = slot;
}

void MergeGridObject::SetObjectVisual(Node* theObjectVisual) {
    if (theObjectVisual) {
        Node* holder = _visualTransform ? _visualTransform.get() : &node();
        theObjectVisual->SetParent(holder, false);
        theObjectVisual->SetLocalPosition(vec3(0.f));
    }
    // A null model clears the link, and onSetVisual is raised all the same.
    _currentVisualObject = theObjectVisual;
    onSetVisual.Raise();
}

Node* MergeGridObject::CreateObjectVisual(int tier) {
    return CreateObjectVisual(_family, tier);
}

Node* MergeGridObject::CreateObjectVisual(MergeFamily family, int tier) {
    SO_MergeFamily* f = mergeDatas().GetFamily(family, true);
    const Template* t = f ? f->GetTier(tier) : nullptr;
    if (!t || !*t) {
        Log::Error("Merge", "No prefab of tier {} in mergeFamilly {}", tier, ToString(family));
        return nullptr;
    }
    // Cloned at the item's origin; a template that places its root keeps that placement.
    return scene().Instantiate(*t, &node());
}

void MergeGridObject::_ReleasePulse() {
    Node* v = _visualTransform.get();
    if (!v) return;
    // Ends a hover scale or an earlier pulse first, so two tweens don't fight over the holder.
    Tweens::Kill(v);
    Tween::Scale(v, 0.9f, 0.1f)
        .Then(Tween::Scale(v, 1.07f, 0.1f))
        .Then(Tween::Scale(v, 1.f, 0.07f));
}

void MergeGridObject::_GlideHome() {
    _springBack.Kill();
    _springBack = Tween::LocalMove(&node(), vec3(0.f), kSpringBackSeconds).Ease(Ease::OutQuad);
}

// Call it once the item stands at its destination: that position becomes the target before the
// item is put back at `from`.
void MergeGridObject::_GlideFrom(vec3 from) {
    const vec3 to = node().position();
    node().SetPosition(from);
    _springBack.Kill();
    _springBack = Tween::Move(&node(), to, kSpringBackSeconds).Ease(Ease::OutQuad);
}

void MergeGridObject::OnRelease() {
    if (_gridSlot) {
        _GlideHome();
        _ReleasePulse();
        return;
    }
    if (forgeSlot && !willMerge) {
        // Read before EquipMaterial moves the item, or the glide would have no distance to cover.
        const vec3 from = node().position();
        _ReleasePulse();
        forgeSlot->EquipMaterial(this);  // places it at the slot's anchor
        // Glides only if the slot really took the item.
        if (forgeSlot && forgeSlot->currentHeldObject.get() == this) _GlideFrom(from);
    }
}

void MergeGridObject::_OnStartBeingHovered(MergeGridObject*) {
    _isHovered = true;
}

void MergeGridObject::_OnStopBeingHovered() {
    _isHovered = false;
}

MergeObjectSave MergeGridObject::CreateSave() const {
    // The default record has family None, which stands for no item.
    if (!_canBeSaved) return {};
    return MergeObjectSave{_tier, _family};
}

}  // namespace Quavel
