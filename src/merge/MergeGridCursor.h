// MergeGridCursor: the home screen's drag and drop. The primary pointer picks an item
// from a grid slot or a forge slot, drags it one unit above the board while the item
// under it lights up, and on release equips it into a forge slot, merges it with an
// equipped item, throws it into the trash bin, moves it to an empty cell, merges it
// with another grid item, or lets it spring back. A press and release that never
// leaves the dead zone (0.75 units on the board) is a tap, handled by the item.
//
// Hit surfaces it casts against (scene contract): forge slots' volumes on the physics
// layer "SlotForge"; the board and the trash bin's volume on "PlaneLayer", the bin's
// tagged "Trash". The grid host calls OnClick / OnHoldClick / OnReleaseClick, at most
// one per frame.
#pragma once

#include "foundation/QVBehaviour.h"
#include "merge/MergeGrid.h"
#include "platform/core/Math.h"
#include "platform/scene/Event.h"

namespace platform {
class Camera;
}

namespace Quavel {

class MergeDropTarget;
class MergeGridObject;
class MergeGridSlot;

class MergeGridCursor : public QVBehaviour {
public:
    Ref<MergeGrid> currentMergeGrid;
    int blockingLayers = 1 << 5;  // the user-interface layer
    platform::vec3 offsetPosHoldedObject{0, 1, 0};
    float _speedObjectFollowCursor = 60.f;
    float _deadZoneRadius = 0.75f;  // world units on the board
    Ref<platform::Camera> _mainCamera;
    Ref<MergeGridObject> _currentHoldedObject;
    Ref<MergeGridObject> _currentHoveredObject;
    platform::vec2 _pointerData{0, 0};  // screen px of the press, for the interface ray cast
    bool _isInClickState = false;
    platform::vec3 _onClickPosOnPlane{0, 0, 0};
    Ref<MergeDropTarget> currentForgeSlot;  // under the pointer, refreshed by every projection
    platform::Event<MergeGridObject*> onClick;
    platform::Event<MergeGridObject*> onRelease;
    bool canTrash = false;         // holding an item over the trash bin
    Ref<platform::Node> trashBin;  // where the shredder plays (content/ wires the bin)
    // Raised on every pointer projection with canTrash, and with false once an item went
    // into the trash: the bin's owner (the forge, wired by content/) shows its highlight.
    platform::Event<bool> onTrashPointed;
    // While an item is held, its models (the visual holder and below; not its shadow)
    // are on this layer, which the scene draws over everything (-1: left as they are).
    int heldLayer = -1;

    MergeGridObject* currentHoldedObject() const { return _currentHoldedObject.get(); }
    bool isHoldingObject() const { return bool(_currentHoldedObject); }

    void OnClick();
    void OnHoldClick();
    void OnReleaseClick();
    void SetMergeGrid(MergeGrid* mergeGrid) { currentMergeGrid = mergeGrid; }
    bool IsCursorOutOfGrid();

    void BaseGridHandler(glm::ivec2 mouseCellPos);
    void TrashHandler();
    void ForgeHandler();

    void _GrabObject(glm::ivec2 cellPos);
    void _SlotGrab(MergeGridSlot* slot);
    void _ForgeSlotGrab();
    void _ReleaseObject() { _currentHoldedObject.reset(); }
    void _MoveHoldedObject(platform::vec3 mousePlanePos);
    void _ComputeHoveredObject();
    void _SetHoveredObject(MergeGridObject* objectHovered);
    bool _IsRaycastBlocked() const;
    static bool _IsInLayerMask(int layer, int layerMask) {
        return layer >= 0 && layer < 32 && (layerMask & (1 << layer)) != 0;
    }
    glm::ivec2 _MouseToCellPos(MergeGrid* grid);
    platform::vec3 _GetMouseToPlanePos(const Plane& plane);
    // A point on the board in the grid parent's frame -> cell, halves to even.
    static glm::ivec2 PlanePointToCell(const MergeGrid& grid, platform::vec3 local);

    void Awake() override;
    // Looks for the camera again on every frame until there is one.
    void Update() override;

    // The camera the pointer is projected through: the main camera, else the camera
    // rig's; searched again while there is none (a rig may make its camera later).
    platform::Camera* _Camera();

    // The camera rig's camera, the fallback when the scene has no main camera. The
    // scene builder (content/) hands it over once both exist; empty without a rig.
    Ref<platform::Camera> rigCamera;

private:
    // Puts the held item's models on heldLayer (or back on their own layer).
    void _ShowHeldOnTop(MergeGridObject* item, bool onTop);
    int _heldOwnLayer = 0;
    // Set by the drop handlers when the release merged the held item away. A release
    // that merged nothing clears the item's willMerge before its spring-back:
    // what was lit while dragging says nothing about where the part was let go.
    bool _mergedOnRelease = false;
    // The pointer's screen position and its ray through the main camera.
    platform::vec2 _PointerPosition() const;
    bool _PointerRay(platform::Ray& ray);
};

}  // namespace Quavel
