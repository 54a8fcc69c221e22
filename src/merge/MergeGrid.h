// MergeGrid: the rectangular board of the home screen. It owns a matrix of slots
// (rows indexed by y, cells by x, addressed as _list2DSlots(y, x)), lays them out on
// its grid parent (cell (0, 0) at the parent's origin, columns along local +x, rows
// along local +z, spaced by _cellSize × _cellScale), finds free slots row by row,
// adds items, and raises onIsDirty once after every frame in which a slot changed (in
// LateUpdate, or at the frame's end for a change made by end-of-frame destruction).
//
// Its save record is written and read through DATAMANAGER under saveKey (stored as
// saveKey + "1", so "MergeGrid0" lands in MergeGrid01); a record that does not parse
// leaves the grid empty with one error logged, and the next save replaces it.
//
// Scene contract: fill the fields, then either let Init() bake the slots at run time
// or bake and lay them out while building (BakeGrid(); UpdateCellsPosition();), as an
// authored scene would ship them.
#pragma once

#include "foundation/QVBehaviour.h"
#include "merge/Matrix2D.h"
#include "merge/MergeSave.h"
#include "merge/MergeTypes.h"
#include "platform/core/Math.h"
#include "platform/scene/Event.h"
#include "platform/scene/Scene.h"

#include <optional>
#include <string>

namespace Quavel {

class MergeGridObject;
class MergeGridSlot;
class SO_MergeDatas;

// A plane: unit normal and signed distance (points p on it have dot(normal, p) + distance
// == 0).
struct Plane {
    platform::vec3 normal{0, 1, 0};
    float distance = 0.f;

    static Plane FromNormalAndPoint(platform::vec3 n, platform::vec3 p) {
        n = glm::normalize(n);
        return Plane{n, -glm::dot(n, p)};
    }
    // Distance along the ray to the plane; false when parallel or behind the origin.
    bool Raycast(const platform::Ray& ray, float& enter) const {
        float denom = glm::dot(ray.direction, normal);
        float num = -glm::dot(ray.origin, normal) - distance;
        if (std::fabs(denom) < 1e-6f) {
            enter = 0.f;
            return false;
        }
        enter = num / denom;
        return enter > 0.f;
    }
};

class MergeGrid : public QVBehaviour {
public:
    platform::Event<MergeGrid*, MergeGridObject*> onAddObject;
    platform::Event<MergeGrid*> onIsDirty;  // after a frame in which a slot changed
    // A merge on the grid put its result (the argument) into a cell.
    platform::Event<MergeGrid*, MergeGridObject*> onMerged;

    bool _canChangeSaveKey = false;
    std::string saveKey = "MergeGrid0";
    std::string _saveKey = "MergeGrid0";
    glm::ivec2 _gridSize{1, 1};          // (columns, rows)
    platform::Template _prefabGridSlot;  // builds a node carrying a MergeGridSlot
    Matrix2D<Ref<MergeGridSlot>> _list2DSlots;
    bool _hasMatrix = false;  // the matrix exists (an authored or baked one)
    Ref<platform::Node> _gridParent;
    bool _shouldAutoInitialize = true;
    float _planeGizmoSize = 10.f;
    Plane _plane;
    platform::vec2 _cellSize{1, 1};
    platform::vec3 _cellScale{1, 1, 1};
    bool _hasInit = false;
    bool _isDirty = false;
    bool _hasObjectsChanged = false;
    bool _hasAMoveOccured = false;

    // --- properties ---
    glm::ivec2 gridSize() const { return _gridSize; }
    platform::vec2 cellSize() const { return _cellSize; }
    platform::vec2 cellScale() const { return {_cellScale.x, _cellScale.y}; }
    const Plane& plane() const { return _plane; }
    Matrix2D<Ref<MergeGridSlot>>& list2DSlots() { return _list2DSlots; }
    platform::Node* gridParent();  // creates "gridParent" when none is set
    const std::string& SaveKey() const { return saveKey; }
    bool hasObjectsChanged() const { return _hasObjectsChanged; }
    static SO_MergeDatas& mergeData();

    void Init();

    MergeGridObject* Add(MergeFamily familly, int tier);
    MergeGridObject* Add(MergeFamily familly, int tier, int x, int y);
    MergeGridObject* Add(MergeGridObject* gridObject);
    MergeGridObject* Add(MergeGridObject* gridObject, int x, int y);
    MergeGridObject* Add(MergeGridObject* gridObject, MergeGridSlot* slot);

    MergeGridSlot* GetSlot(int x, int y, bool checkBounds) const;
    // Each coordinate truncated toward zero, bounds tested.
    MergeGridSlot* GetSlot(platform::vec2 pos) const;
    bool IsInsideBounds(int x, int y) const;
    bool IsInsideBounds(platform::vec2 pos) const;
    bool IsSlotEmpty(int x, int y) const;
    bool HasFreeSpace() const { return _GetEmptyGridSlot() != nullptr; }
    // First empty slot row by row from row 0, left to right; nullptr when full.
    MergeGridSlot* _GetEmptyGridSlot() const;

    void BakeGrid();
    void UpdateCellsPosition();

    void Save();
    void Save(const std::string& key);
    bool HasSave() const;
    void Load();
    void Load(const std::string& key);
    MergeGridSave _CreateSave() const;
    std::optional<Matrix2D<MergeSlotSave>> _GetSave(const std::string& key) const;
    bool _Load(const std::string& key);
    void _ClearGridSlots();

    // What an authoring tool's validation does: copy the key, recompute the plane,
    // lay the slots out.
    void OnValidate();

    void Awake() override;
    void LateUpdate() override;

    // Number of occupied slots (tests, tools).
    int CountItems() const;

private:
    void _CreateGrid(glm::ivec2 gridSize);
    MergeGridSlot* _CreateGridSlot();
    bool _DoesGridNeedBake() const;
    void _ComputePlane();
    void _ListenToSlot(MergeGridSlot& slot);
    void _RaiseIfDirty();
};

}  // namespace Quavel
