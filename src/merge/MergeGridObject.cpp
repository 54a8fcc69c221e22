#include "merge/MergeGridObject.h"

#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "merge/MergeGridSlot.h"
#include "merge/SO_MergeDatas.h"
#include "platform/core/Log.h"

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
    onHold.Subscribe(*this, [this] { OnHold(); });
    onIsHoveredByGridObject.Subscribe(*this,
                                      [this](MergeGridObject* o) { _OnStartBeingHovered(o); });
    onStoppedBeingHovered.Subscribe(*this, [this] { _OnStopBeingHovered(); });
    onSetVisual.Subscribe(*this, [this] { _isDirty = true; });
    onSpawn.Raise();
}

void MergeGridObject::Start() {
    Node* visual = _currentVisualObject.get();
    if (!visual) return;
    visual->SetLocalScale(vec3(0.75f));
}

void MergeGridObject::OnDestroy() {
    QVBehaviour::OnDestroy();
    if (scene().IsQuitting()) return;
    if (MergeGridSlot* slot = _gridSlot.get(); slot && slot->_gridObject.get() == this)
        slot->UnsetGridObject(false);
    if (ForgeSlot* fs = forgeSlot.get(); fs && fs->currentHeldObject.get() == this) fs->UnequipMaterial();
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
    if (Node* v = _visualTransform.get()) v->SetLocalScale(vec3(1.f));
}

void MergeGridObject::OnRelease() {
    if (_gridSlot) {
        node().SetLocalPosition(vec3(0.f));
        _ReleasePulse();
        return;
    }
    ForgeMenu* forge = ForgeMenu::Current();
    if (forgeSlot && !(forge && forge->willMerge)) {
        node().SetLocalPosition(vec3(0.f));
        _ReleasePulse();
        forgeSlot->EquipMaterial(this);
    }
}

void MergeGridObject::_OnStartBeingHovered(MergeGridObject*) {
    _isHovered = true;
}

void MergeGridObject::_OnStopBeingHovered() {
    _isHovered = false;
}

MergeObjectSave MergeGridObject::CreateSave() const {
    if (!_canBeSaved) return {};
    return MergeObjectSave{_tier, _family};
}

}  // namespace Quavel
