/*
 * Keeps the two-way link between a cell and its occupant. Setting or unsetting an item updates
 * both ends before the slot's event is raised, so handlers see the finished state, and Awake turns
 * both events into onIsDirty. Moving an item between cells therefore marks the old cell first,
 * then the new one.
 */
#include "merge/MergeGridSlot.h"

#include "merge/MergeGridObject.h"

namespace Quavel {

using namespace platform;

void MergeGridSlot::Awake() {
    QVBehaviour::Awake();
    onSetObject.Subscribe(*this, [this] { SetDirty(true); });
    onUnsetObject.Subscribe(*this, [this] { SetDirty(true); });
}

Node& MergeGridSlot::ObjectParent() {
    return _objectParent ? *_objectParent : node();
}

void MergeGridSlot::SetGridObject(MergeGridObject* gridObject, bool shoulTeleport,
                                  bool shouldParent) {
    if (!gridObject) {
        UnsetGridObject(false);
        return;
    }
    if (MergeGridSlot* previous = gridObject->gridSlot(); previous && previous != this)
        previous->UnsetGridObject(false);
    _gridObject = gridObject;
    if (shouldParent) gridObject->node().SetParent(&ObjectParent(), true);
    // Must follow SetParent: local zero is the cell's centre only under the new parent.
    if (shoulTeleport) gridObject->node().SetLocalPosition(vec3(0.f));
    gridObject->SetGridSlot(this);
    gridObject->onSetVisual.Raise();
    onSetObject.Raise();
}

void MergeGridSlot::UnsetGridObject(bool shouldDestroy) {
    MergeGridObject* occupant = _gridObject.get();
    if (!occupant) return;
    Node* occupantNode = &occupant->node();
    // With the back link gone, destroying the occupant below does not make it unset this slot
    // again.
    occupant->SetGridSlot(nullptr);
    _gridObject.reset();
    onUnsetObject.Raise();
    if (shouldDestroy) scene().Destroy(occupantNode);
}

void MergeGridSlot::SetDirty(bool value) {
    _isDirty = value;
    if (value) onIsDirty.Raise();
}

MergeSlotSave MergeGridSlot::CreateSave() const {
    MergeSlotSave s;
    s.isEmpty = IsEmpty();
    // An occupant barred from saving leaves isEmpty false with the default record, family None.
    if (MergeGridObject* o = _gridObject.get(); o && o->_canBeSaved)
        s.objectSave = MergeObjectSave{o->tier(), o->family()};
    return s;
}

}  // namespace Quavel
