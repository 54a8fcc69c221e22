/*
 * Turns a pointer press, hold and release into moving one item between grid cells, drop targets
 * and the trash bin. OnClick picks the item up, OnHoldClick drags it and OnReleaseClick decides
 * where it goes, all three sharing _currentHoldedObject. Pointer positions come from
 * _GetMouseToPlanePos, which also refreshes currentForgeSlot and canTrash, so a cell lookup has to
 * come before those two are read. On release the drop target is tried first, then the bin, then
 * the grid; equipping or trashing clears the held item, which makes the later steps skip it.
 */
#include "merge/MergeGridCursor.h"

#include "foundation/GameLayers.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeDropTarget.h"
#include "merge/MergeGridObject.h"
#include "merge/MergeGridObjectMergeable.h"
#include "merge/MergeGridSlot.h"
#include "merge/MergeSound.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/UI.h"

namespace Quavel {

using namespace platform;

void MergeGridCursor::Awake() {
    QVBehaviour::Awake();
    if (!_Camera()) {
        Log::Error("Merge",
                   "Your camera must be tagged as MainCamera or your qvCamera referenced in "
                   "\"Cam\"");
    }
}

// Keeps looking for a camera that did not exist yet in Awake, and stops once one is cached.
void MergeGridCursor::Update() {
    if (!_mainCamera) _Camera();
}

// The main camera has precedence; rigCamera is used only when there is none. The result is cached,
// so a main camera that appears later does not replace it.
Camera* MergeGridCursor::_Camera() {
    if (!_mainCamera) _mainCamera = Camera::main();
    if (!_mainCamera) _mainCamera = rigCamera;
    return _mainCamera.get();
}

vec2 MergeGridCursor::_PointerPosition() const {
    return Input::mousePosition();
}

bool MergeGridCursor::_PointerRay(Ray& ray) {
    Camera* cam = _Camera();
    if (!cam) return false;
    ray = cam->ScreenPointToRay(_PointerPosition());
    return true;
}

bool MergeGridCursor::_IsRaycastBlocked() const {
    // Tests the position stored in _pointerData, so OnClick has to store it before asking.
    for (const ui::RaycastResult& r : ui::UI::RaycastAll(_pointerData)) {
        if (_IsInLayerMask(r.layer, blockingLayers)) return true;
    }
    return false;
}

// Returns the world point under the pointer and, on the way, updates the pointed drop target with
// its highlight and the trash state. Without a camera it returns the origin and leaves that state
// as it was; the origin is also the answer when the ray misses the plane.
vec3 MergeGridCursor::_GetMouseToPlanePos(const Plane& plane) {
    Ray ray;
    if (!_PointerRay(ray)) return vec3(0.f);
    constexpr int kForgeMask = 1 << GameLayers::kSlotForge;
    constexpr int kSurfaceMask = 1 << GameLayers::kPlaneLayer;
    constexpr float kProbeDistance = 100.f;

    // Which forge slot is under the pointer (it grows while pointed at).
    RaycastHit hit;
    if (Physics::Raycast(ray, hit, kProbeDistance, kForgeMask)) {
        // A hit node without the component gives null, which counts as leaving the former target.
        MergeDropTarget* fs = hit.node ? hit.node->GetComponent<MergeDropTarget>() : nullptr;
        // The old highlight ends before the new one starts, so two neighbouring targets are not
        // lit together by this cursor.
        if (currentForgeSlot && currentForgeSlot.get() != fs) currentForgeSlot->StopFeedBackSlot();
        currentForgeSlot = fs;
        if (fs) fs->FeedBackSlot();
    } else if (currentForgeSlot) {
        currentForgeSlot->StopFeedBackSlot();
        currentForgeSlot.reset();
    }

    // The surface under the pointer: the board, or the trash bin.
    Plane p = plane;
    RaycastHit surface;
    if (Physics::Raycast(ray, surface, kProbeDistance, kSurfaceMask)) {
        // The surface that was hit replaces the board's plane, so a dragged item follows the bin's
        // surface when the pointer is over it.
        p = Plane::FromNormalAndPoint(surface.normal, surface.point);
        // Needs a held item: pointing at the bin with an empty hand does not arm it.
        canTrash = isHoldingObject() && surface.node && surface.node->CompareTag(Tags::Trash);
    } else {
        canTrash = false;
    }
    // Raised on each pointer lookup, also with an unchanged value, so listeners must cope with
    // repeats.
    onTrashPointed.Raise(canTrash);

    float enter = 0.f;
    if (p.Raycast(ray, enter)) return ray.GetPoint(enter);
    return vec3(0.f);
}

// Cells are centred on multiples of the spacing, so they are found by rounding, unlike
// MergeGrid::GetSlot(vec2), which truncates. With a spacing of 2, x = 2.9 gives 1.45 and column 1,
// x = 3.2 gives 1.6 and column 2, and x = -0.8 gives -0.4, still column 0.
glm::ivec2 MergeGridCursor::PlanePointToCell(const MergeGrid& grid, vec3 q) {
    const float cw = grid._cellSize.x * grid._cellScale.x;
    const float ch = grid._cellSize.y * grid._cellScale.y;
    return {RoundToEven(double(q.x) / double(cw)), RoundToEven(double(q.z) / double(ch))};
}

glm::ivec2 MergeGridCursor::_MouseToCellPos(MergeGrid* grid) {
    // This cell lies outside any grid, so callers' bounds tests reject it without a separate null
    // check.
    if (!grid) return {-1, -1};
    vec3 p = _GetMouseToPlanePos(grid->plane());
    // The division into cells works in the parent's own space, which keeps it right for a moved or
    // turned board.
    vec3 q = grid->gridParent()->InverseTransformPoint(p);
    return PlanePointToCell(*grid, q);
}

bool MergeGridCursor::IsCursorOutOfGrid() {
    MergeGrid* grid = currentMergeGrid.get();
    if (!grid) return true;
    // Not a pure query: it also refreshes the drop target and the trash state.
    glm::ivec2 c = _MouseToCellPos(grid);
    return !grid->IsInsideBounds(c.x, c.y);
}

// ---- press ----

void MergeGridCursor::OnClick() {
    if (!isActiveAndEnabled()) return;
    _pointerData = _PointerPosition();
    MergeGrid* grid = currentMergeGrid.get();
    if (!_IsRaycastBlocked() && grid) {
        glm::ivec2 cell = _MouseToCellPos(grid);
        // The cell lookup just above has refreshed currentForgeSlot, so a press beside the board
        // still counts when it points at a drop target.
        if (grid->IsInsideBounds(cell.x, cell.y) || currentForgeSlot) {
            _GrabObject(cell);
            // The start point for the dead zone that OnHoldClick measures.
            _onClickPosOnPlane = _GetMouseToPlanePos(grid->plane());
            _isInClickState = true;
            // Also raised with null when the press met an empty cell or an empty target.
            onClick.Raise(_currentHoldedObject.get());
            if (MergeGridObject* held = _currentHoldedObject.get()) {
                _ShowHeldOnTop(held, true);
                PlayMergeEffect("Select", 0.7f, 0.7f, 1.2f);
                held->node().SetLocalRotation(quat(1, 0, 0, 0));
            }
            return;
        }
    }
    onClick.Raise(nullptr);
}

void MergeGridCursor::_GrabObject(glm::ivec2 cellPos) {
    MergeGrid* grid = currentMergeGrid.get();
    // A cell of the board wins over a drop target under the same pointer, even when that cell is
    // empty.
    if (MergeGridSlot* slot = grid ? grid->GetSlot(cellPos.x, cellPos.y, true) : nullptr) {
        _SlotGrab(slot);
    } else if (currentForgeSlot) {
        _ForgeSlotGrab();
    }
}

// The slot is not emptied: a dragged item still belongs to its cell until a drop moves it. That is
// why the hover and drop code have to recognise the item's own cell.
void MergeGridCursor::_SlotGrab(MergeGridSlot* slot) {
    if (!slot || slot->IsEmpty() || _currentHoldedObject) return;
    _currentHoldedObject = slot->gridObject();
    _currentHoldedObject->onGrab.Raise();
}

void MergeGridCursor::_ForgeSlotGrab() {
    MergeDropTarget* fs = currentForgeSlot.get();
    if (!fs || !fs->currentHeldObject || _currentHoldedObject) return;
    // The reference is taken before UnequipMaterial empties the target. The item's own forgeSlot
    // link stays set, and BaseGridHandler clears it once the item lands in an empty cell.
    _currentHoldedObject = fs->currentHeldObject;
    _currentHoldedObject->onGrab.Raise();
    fs->UnequipMaterial();
}

// ---- drag ----

void MergeGridCursor::OnHoldClick() {
    MergeGridObject* held = _currentHoldedObject.get();
    MergeGrid* grid = currentMergeGrid.get();
    if (!held || !grid) return;
    vec3 p = _GetMouseToPlanePos(grid->plane());
    // Small movements count as a click. With a radius of 0.2, a pointer 0.15 from the press point
    // moves nothing, while 0.25 starts the drag; from then on it remains a drag until the next
    // press, even if the pointer comes back.
    if (_isInClickState) {
        if (glm::distance(_onClickPosOnPlane, p) > _deadZoneRadius) {
            _isInClickState = false;
        } else {
            return;
        }
    }
    _MoveHoldedObject(p);
    _ComputeHoveredObject();
    if (_currentHoldedObject) _currentHoldedObject->onHold.Raise();
}

void MergeGridCursor::_MoveHoldedObject(vec3 mousePlanePos) {
    MergeGridObject* held = _currentHoldedObject.get();
    if (!held) return;
    Node& n = held->node();
    const vec3 here = n.position();
    const vec3 goal = mousePlanePos + offsetPosHoldedObject;
    const vec3 d = (goal - here) * 0.9f;
    vec3 m = d * Time::deltaTime() * _speedObjectFollowCursor;
    // Caps the step at nine tenths of the gap, so a slow frame cannot overshoot. For a gap of 1
    // and a speed of 10, a frame time of 0.02 moves 0.9 * 0.02 * 10 = 0.18, while 0.2 would give
    // 1.8 and is cut to 0.9.
    if (glm::length(m) > glm::length(d)) m = d;
    n.SetPosition(here + m);
}

void MergeGridCursor::_ComputeHoveredObject() {
    MergeGrid* grid = currentMergeGrid.get();
    if (!grid) return;
    glm::ivec2 cell = _MouseToCellPos(grid);
    // Off the board the last hovered item is kept; the release clears it.
    if (!grid->IsInsideBounds(cell.x, cell.y)) return;
    MergeGridSlot* slot = grid->GetSlot(cell.x, cell.y, true);
    if (!slot) {
        Log::Error("Merge", "MergeGridCursor : tempSlot is null");
        return;
    }
    MergeGridObject* occupant = slot->gridObject();
    // Over its own cell the dragged item would find itself, which counts as hovering nothing.
    _SetHoveredObject(occupant == _currentHoldedObject.get() ? nullptr : occupant);
}

// The former item is told first that the hover is over. The new one is told on each call, not only
// on a change, so its handlers run repeatedly during a drag.
void MergeGridCursor::_SetHoveredObject(MergeGridObject* objectHovered) {
    if (MergeGridObject* previous = _currentHoveredObject.get();
        previous && previous != objectHovered)
        previous->onStoppedBeingHovered.Raise();
    _currentHoveredObject = objectHovered;
    if (objectHovered) objectHovered->onIsHoveredByGridObject.Raise(_currentHoldedObject.get());
}

// ---- release ----

void MergeGridCursor::_ShowHeldOnTop(MergeGridObject* item, bool onTop) {
    Node* visual = item ? item->_visualTransform.get() : nullptr;
    // A negative heldLayer switches the effect off, and a null item is accepted, as on a release
    // with an empty hand.
    if (heldLayer < 0 || !visual) return;
    // Only the root's layer is remembered and later given to the whole subtree, so the visual is
    // expected to use one layer throughout. The call with true must come first, or there is no
    // layer to go back to.
    if (onTop) _heldOwnLayer = visual->layer;
    const int layer = onTop ? heldLayer : _heldOwnLayer;
    std::vector<Node*> stack{visual};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->layer = layer;
        for (auto& child : n->children()) stack.push_back(child.get());
    }
}

void MergeGridCursor::OnReleaseClick() {
    // Let go: the part is drawn among the others again, wherever it lands.
    _ShowHeldOnTop(_currentHoldedObject.get(), false);
    onRelease.Raise(_currentHoldedObject.get());
    MergeGrid* grid = currentMergeGrid.get();
    if (!_currentHoldedObject) return;
    // This lookup also brings currentForgeSlot and canTrash up to the point of release, so it must
    // stay ahead of the handlers that read them.
    glm::ivec2 cell = grid ? _MouseToCellPos(grid) : glm::ivec2(-1, -1);
    _mergedOnRelease = false;
    if (currentForgeSlot) ForgeHandler();
    if (canTrash && _currentHoldedObject) TrashHandler();
    if (MergeGridObject* held = _currentHoldedObject.get()) {
        // The pointer never left the dead zone, so this is a click and the grid drop is skipped.
        if (_isInClickState) {
            held->onReleaseClick.Raise();
        } else if (grid && grid->IsInsideBounds(cell.x, cell.y)) {
            BaseGridHandler(cell);
        }
    }
    // Keeps hold of the item past the reset below, so that its flag can still be cleared at the
    // end.
    Ref<MergeGridObject> released = _currentHoldedObject;
    // A drop that merged nothing sends the part back where it came from (its cell or
    // its forge slot), even if a merge target was lit on the way or is still lit.
    if (released && !_mergedOnRelease) released->willMerge = false;
    // Comes after willMerge has been settled, so handlers see whether the drop merged.
    if (MergeGridObject* held = _currentHoldedObject.get()) held->onReleaseHold.Raise();
    _currentHoldedObject.reset();
    _SetHoveredObject(nullptr);
    currentForgeSlot.reset();
    if (released) released->willMerge = false;  // it is not dragged any more
}

// An empty target takes the item, and clearing the held reference ends the release early, without
// onReleaseHold. A filled target is offered a merge; if either item cannot merge, the item stays
// held for the steps that follow.
void MergeGridCursor::ForgeHandler() {
    MergeDropTarget* fs = currentForgeSlot.get();
    MergeGridObject* held = _currentHoldedObject.get();
    if (!fs || !held) return;
    if (!fs->currentHeldObject) {
        fs->EquipMaterial(held);
        PlayMergeEffect("InsertSlot", 0.7f, 0.7f, 1.2f);
        _currentHoldedObject.reset();
        return;
    }
    auto* giver = dynamic_cast<MergeGridObjectMergeable*>(held);
    auto* receiver = dynamic_cast<MergeGridObjectMergeable*>(fs->currentHeldObject.get());
    if (giver && receiver && giver->CanMergeWith(receiver) == ResultCanMergeWith::Yes) {
        giver->MergeWith(receiver);
        _mergedOnRelease = true;
    }
}

void MergeGridCursor::TrashHandler() {
    MergeGridObject* held = _currentHoldedObject.get();
    if (!held) return;
    PlayMergeEffect("Trash1", 0.7f, 0.7f, 1.0f);
    if (Node* bin = trashBin.get()) {
        Node* fx = GridManagerExample::PlayEffect("Shred", bin->position(), 2.f);
        if (fx) fx->SetLocalEulerAngles({-90.f, 0.f, 0.f});
    }
    // The cell lets go of the item before its node is destroyed, so the slot does not go on
    // listing an item that is being removed.
    if (MergeGridSlot* slot = held->gridSlot()) slot->UnsetGridObject(false);
    scene().Destroy(&held->node());
    _currentHoldedObject.reset();
    // Turns the bin's highlight off at once rather than at the next pointer lookup.
    onTrashPointed.Raise(false);
}

// An empty cell takes the item, its own cell changes nothing, and an occupied cell is tried for a
// merge. If no case applies the item keeps its old place, since its links were not touched.
void MergeGridCursor::BaseGridHandler(glm::ivec2 cell) {
    MergeGrid* grid = currentMergeGrid.get();
    MergeGridObject* held = _currentHoldedObject.get();
    if (!grid || !held) return;
    MergeGridSlot* slot = grid->GetSlot(cell.x, cell.y, true);
    if (!slot) return;
    if (slot->IsEmpty()) {
        slot->SetGridObject(held, true, true);
        PlayMergeEffect("Unselect", 0.7f, 0.7f, 1.2f);
        // The item now lives in a cell, so a link left over from a drop target must go.
        held->forgeSlot.reset();
        return;
    }
    if (slot == held->gridSlot()) return;
    auto* giver = dynamic_cast<MergeGridObjectMergeable*>(held);
    auto* occupant = dynamic_cast<MergeGridObjectMergeable*>(slot->gridObject());
    if (!giver || !occupant) return;
    bool merged = false;
    // The answer depends on direction: the held item is asked first as the giver, with the
    // occupant as the receiver.
    switch (giver->CanMergeWith(occupant)) {
        case ResultCanMergeWith::Yes:
            giver->MergeWith(occupant);
            merged = true;
            break;
        case ResultCanMergeWith::No_ButYourTargetCan:
            // The held item is the receiver: the merge happens in its grid cell. A part
            // dragged out of a forge slot has no cell, and nothing merges.
            merged = giver->gridSlot() != nullptr;
            occupant->MergeWith(giver);
            break;
        case ResultCanMergeWith::No:
            break;
    }
    // Tells OnReleaseClick to leave willMerge as it is until onReleaseHold has been raised.
    if (merged) _mergedOnRelease = true;
    if (merged && currentForgeSlot) currentForgeSlot->UnequipMaterial();
}

}  // namespace Quavel
