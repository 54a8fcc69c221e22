// MergeGridSlot: one cell of the merge grid. It holds at most one item (the occupant
// refers back through its gridSlot), parents the occupant under `_objectParent`, and
// raises onIsDirty whenever its occupant changes so the grid can save itself.
#pragma once

#include "foundation/QVBehaviour.h"
#include "merge/MergeSave.h"
#include "platform/core/Math.h"
#include "platform/scene/Event.h"

namespace Quavel {

class MergeGrid;
class MergeGridObject;

class MergeGridSlot : public QVBehaviour {
public:
    Ref<MergeGrid> gridParent;  // the owning grid
    glm::ivec2 _cellPos{0, 0};  // (x column, y row)
    platform::Event<> onSetObject;
    platform::Event<> onUnsetObject;
    platform::Event<> onIsDirty;
    Ref<platform::Node> _visualSelf;    // the tile
    Ref<platform::Node> _objectParent;  // where the occupant hangs; the slot's node if unset
    Ref<MergeGridObject> _gridObject;
    bool _isDirty = false;

    glm::ivec2 cellPos() const { return _cellPos; }
    void set_cellPos(glm::ivec2 p) { _cellPos = p; }
    platform::Node* visualSelf() const { return _visualSelf.get(); }
    MergeGridObject* gridObject() const { return _gridObject.get(); }

    // No occupant (a destroyed occupant counts as none).
    bool IsEmpty() const { return !_gridObject; }
    // Makes the item the occupant, taking it out of its previous slot. A previous
    // occupant of this slot is not unset (it keeps its stale link): that is how a
    // merge result replaces the receiver.
    void SetGridObject(MergeGridObject* gridObject, bool shoulTeleport, bool shouldParent);
    void UnsetGridObject(bool shouldDestroy);
    void SetDirty(bool value);
    MergeSlotSave CreateSave() const;

    void Awake() override;

private:
    platform::Node& ObjectParent();
};

}  // namespace Quavel
