/*
 * Keeps a matrix of slots under a parent node, fills it with items and turns it into a save record
 * and back. Awake fixes the parent and the plane, then Init bakes the slots or adopts the existing
 * ones and loads the record. A slot's change only sets a flag here, and the end of the frame turns
 * that flag into one event for the listeners. The adding overloads all end in the one that takes a
 * slot, and so does loading. Nothing here saves by itself: a caller has to ask for it.
 */
#include "merge/MergeGrid.h"

#include "foundation/DataManager.h"
#include "merge/MergeGridObject.h"
#include "merge/MergeGridObjectMergeable.h"
#include "merge/MergeGridSlot.h"
#include "merge/SO_MergeDatas.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <fmt/format.h>

#include <cmath>
#include <set>
#include <typeinfo>

namespace Quavel {

using namespace platform;

namespace {

// An unsaved grid or a dropped part is reported once per start, not on every load of
// the same record (a start loads the grid three times); a start is an engine context.
struct Reported {
    // Each entry is a topic plus the hash of a record's text, so an entry stays short however long
    // the record is.
    std::set<std::string> records;
};
// True when the set did not hold this pair yet, since insert reports whether it added something.
// The record's hash is part of the key, so a record whose text has changed is reported anew, while
// a call without a record reports its topic once.
bool FirstReport(const std::string& what, const std::string& record = {}) {
    std::set<std::string>& reported = Engine::Current().Get<Reported>().records;
    return reported.insert(what + "#" + std::to_string(std::hash<std::string>{}(record))).second;
}

}  // namespace

SO_MergeDatas& MergeGrid::mergeData() {
    return SO_MergeDatas::Instance();
}

// ---- life cycle ----

void MergeGrid::Awake() {
    QVBehaviour::Awake();
    // Called for its side effect: a missing parent is created before any slot is made under it.
    gridParent();
    _ComputePlane();
    // A slot that changes after LateUpdate (an item's destruction hook at the end of the
    // frame) is still saved in its own frame, in the same commit as the forge.
    scene().onFrameEnd.Subscribe(*this, [this] { _RaiseIfDirty(); });
    // With the flag off, the saved items stay out of the grid until a caller runs Init or Load.
    if (_shouldAutoInitialize) Init();
}

// Runs in LateUpdate and again at the end of the frame; the second call returns at once unless a
// slot has changed in between. The flags are cleared after the raise, so a listener can still read
// hasObjectsChanged() while it handles the event.
void MergeGrid::_RaiseIfDirty() {
    if (!_isDirty) return;
    onIsDirty.Raise(this);
    _isDirty = false;
    _hasObjectsChanged = false;
}

// Takes effect once; later calls return at the first line. To read the record again, call Load
// instead.
void MergeGrid::Init() {
    if (_hasInit) return;
    if (_DoesGridNeedBake()) {
        BakeGrid();
    } else {
        // Slots that came with the scene have no listener yet. Baked slots get theirs in
        // _CreateGridSlot, so this loop belongs to the unbaked branch alone; running it for both
        // would subscribe twice.
        for (int y = 0; y < _list2DSlots.Count(); ++y) {
            for (int x = 0; x < _list2DSlots[y].Count(); ++x) {
                if (MergeGridSlot* s = _list2DSlots(y, x).get()) _ListenToSlot(*s);
            }
        }
    }
    Load(saveKey);
    _hasInit = true;
}

// The plane is rebuilt each frame so that pointer rays still meet the board after its parent has
// moved or tilted.
void MergeGrid::LateUpdate() {
    _RaiseIfDirty();
    _ComputePlane();
}

// Overwrites saveKey, the key that Save and Load work with, by the authored _saveKey; a key set
// directly in saveKey is lost here.
void MergeGrid::OnValidate() {
    saveKey = _saveKey;
    _ComputePlane();
    UpdateCellsPosition();
}

// Created on first need and then kept, so callers need no setup order between the parent, the
// plane and the slots.
Node* MergeGrid::gridParent() {
    if (!_gridParent) {
        Log::Warn("Merge", "CreateGridParent");
        Node* parent = scene().CreateNode("gridParent", &node());
        parent->SetLocalPosition(vec3(0.f));
        _gridParent = parent;
    }
    return _gridParent.get();
}

// The normal points along the parent's down. For a parent at (0, 2, 0) with up (0, 1, 0) the
// normal is (0, -1, 0) and the distance 2; a ray from (0, 10, 0) straight down then gets enter =
// (10 - 2) / 1 = 8, which ends at height 2.
void MergeGrid::_ComputePlane() {
    Node* parent = gridParent();
    vec3 down = -parent->up();
    _plane = Plane::FromNormalAndPoint(down, parent->position());
}

// ---- building and layout ----

void MergeGrid::_ListenToSlot(MergeGridSlot& slot) {
    // Sets the flag and raises nothing, so ten slot changes in one frame still reach the listeners
    // as one event.
    slot.onIsDirty.Subscribe(*this, [this] { _isDirty = true; });
}

MergeGridSlot* MergeGrid::_CreateGridSlot() {
    MergeGridSlot* slot = nullptr;
    if (!_prefabGridSlot) {
        Node* n = scene().CreateNode("Slot", gridParent());
        slot = n->AddComponent<MergeGridSlot>();
    } else {
        Node* n = scene().Instantiate(_prefabGridSlot, gridParent());
        slot = n->GetComponent<MergeGridSlot>();
        // A template without the component gets one added, so the listener and the back link below
        // have a slot to work on.
        if (!slot) {
            Log::Error("Merge", "slot template '{}' has no MergeGridSlot", _prefabGridSlot.name);
            slot = n->AddComponent<MergeGridSlot>();
        }
    }
    _ListenToSlot(*slot);
    slot->gridParent = this;
    return slot;
}

// The outer list holds the rows. A size of {3, 2} gives two rows of three, and the slot at x = 2,
// y = 1 is _list2DSlots[1][2], named "Slot 2,1". The old matrix is dropped without destroying its
// nodes, which is BakeGrid's part, and the new slots get no position until UpdateCellsPosition
// runs.
void MergeGrid::_CreateGrid(glm::ivec2 size) {
    _list2DSlots = {};
    _hasMatrix = true;
    for (int y = 0; y < size.y; ++y) {
        _list2DSlots.Add({});
        for (int x = 0; x < size.x; ++x) {
            MergeGridSlot* slot = _CreateGridSlot();
            slot->set_cellPos({x, y});
            slot->node().name = "Slot " + std::to_string(x) + "," + std::to_string(y);
            _list2DSlots[y].Add(slot);
        }
    }
}

void MergeGrid::BakeGrid() {
    if (_hasMatrix) _list2DSlots.Clear();
    if (_gridParent) {
        Node& parent = *_gridParent;
        // Goes from the last child to the first, so a removal cannot shift the children still to
        // be visited. Children without a slot component are kept.
        for (int i = parent.childCount() - 1; i >= 0; --i) {
            Node* child = parent.GetChild(i);
            if (child->GetComponent<MergeGridSlot>()) scene().Destroy(child);
        }
    }
    _CreateGrid(_gridSize);
}

// Compares the number of rows and the width of the first row with _gridSize. Rows further down are
// not measured, so a ragged matrix can pass; GetSlot guards against that case.
bool MergeGrid::_DoesGridNeedBake() const {
    if (!_hasMatrix) return true;
    return !(_list2DSlots.Count() == _gridSize.y && _list2DSlots.Count() > 0 &&
             _list2DSlots[0].Count() == _gridSize.x);
}

void MergeGrid::UpdateCellsPosition() {
    if (!_hasMatrix) return;
    for (int y = 0; y < _list2DSlots.Count(); ++y) {
        for (int x = 0; x < _list2DSlots[y].Count(); ++x) {
            MergeGridSlot* slot = GetSlot(x, y, true);
            if (!slot) {
                Log::Warn("Merge", "GridBase2D : You cell is null ({};{})", x, y);
                // Ends this row only; the layout goes on with the next one.
                break;
            }
            Node& n = slot->node();
            n.SetLocalScale(_cellScale);
            // The row spacing uses the scale's y although rows run along z. With a cell size of
            // (2, 2) and a scale of (0.5, 1, 1), cell (3, 1) lands at x = 2 * 0.5 * 3 = 3 and z =
            // 2 * 1 * 1 = 2.
            n.SetLocalPosition(kRight * (_cellSize.x * _cellScale.x * float(x)) +
                               kForward * (_cellSize.y * _cellScale.y * float(y)));
        }
    }
}

// ---- lookup ----

MergeGridSlot* MergeGrid::GetSlot(int x, int y, bool checkBounds) const {
    // Without checkBounds a cell beyond _gridSize can still be returned if the matrix has it.
    if (checkBounds && !IsInsideBounds(x, y)) return nullptr;
    // The matrix may disagree with _gridSize (a ragged authored one): never read past it.
    if (!_hasMatrix || !_list2DSlots.Has(y, x)) return nullptr;
    return _list2DSlots(y, x).get();
}

// Truncation pulls values between -1 and 0 up to 0: (-0.4, 1.9) gives cell (0, 1), while (-1.2,
// 1.9) gives column -1 and thus null.
MergeGridSlot* MergeGrid::GetSlot(vec2 pos) const {
    return GetSlot(int(std::trunc(pos.x)), int(std::trunc(pos.y)), true);
}

bool MergeGrid::IsInsideBounds(int x, int y) const {
    return x >= 0 && y >= 0 && x < _gridSize.x && y < _gridSize.y;
}

bool MergeGrid::IsInsideBounds(vec2 pos) const {
    return IsInsideBounds(int(std::trunc(pos.x)), int(std::trunc(pos.y)));
}

// Answers false for a cell outside the grid or without a slot, so false means "do not place here"
// rather than "an item is here".
bool MergeGrid::IsSlotEmpty(int x, int y) const {
    if (!IsInsideBounds(x, y)) {
        Log::Warn("Merge",
                  "MergeGrid : You tried to get a GridSot outside of the Grid bounds. {};{}", x, y);
        return false;
    }
    MergeGridSlot* slot = GetSlot(x, y, false);
    if (!slot) {
        Log::Error("Merge", "MergeGrid : GridSlot null at pos : {};{}", x, y);
        return false;
    }
    return slot->IsEmpty();
}

MergeGridSlot* MergeGrid::_GetEmptyGridSlot() const {
    if (!_hasMatrix) return nullptr;
    for (int y = 0; y < _list2DSlots.Count(); ++y) {
        for (int x = 0; x < _list2DSlots[y].Count(); ++x) {
            MergeGridSlot* slot = GetSlot(x, y, true);
            if (slot && slot->IsEmpty()) return slot;
        }
    }
    return nullptr;
}

// Walks the matrix without the bounds test, so items in cells beyond _gridSize are counted too,
// though _GetEmptyGridSlot would not offer such cells.
int MergeGrid::CountItems() const {
    int n = 0;
    for (int y = 0; y < _list2DSlots.Count(); ++y) {
        for (int x = 0; x < _list2DSlots[y].Count(); ++x) {
            MergeGridSlot* slot = _list2DSlots(y, x).get();
            if (slot && !slot->IsEmpty()) ++n;
        }
    }
    return n;
}

// ---- adding ----

MergeGridObject* MergeGrid::Add(MergeFamily familly, int tier) {
    MergeGridSlot* slot = _GetEmptyGridSlot();
    if (!slot) {
        Log::Info("Merge", "No more space available");
        return nullptr;
    }
    return Add(familly, tier, slot->cellPos().x, slot->cellPos().y);
}

MergeGridObject* MergeGrid::Add(MergeFamily familly, int tier, int x, int y) {
    MergeGridSlot* slot = GetSlot(x, y, true);
    if (!slot) {
        Log::Error("Merge", "MergeGrid : You tried to get a GridSlot but its null. {};{}", x, y);
        return nullptr;
    }
    // The slot is looked up before the item is built, so a bad cell leaves no homeless item in the
    // scene.
    MergeGridObject* item = SO_MergeDatas::CreateGridObject(familly, tier);
    if (!item) return nullptr;
    return Add(item, slot);
}

MergeGridObject* MergeGrid::Add(MergeGridObject* gridObject) {
    MergeGridSlot* slot = _GetEmptyGridSlot();
    // On a full grid the item is left untouched and stays the caller's to place.
    if (!slot) return nullptr;
    return Add(gridObject, slot->cellPos().x, slot->cellPos().y);
}

MergeGridObject* MergeGrid::Add(MergeGridObject* gridObject, int x, int y) {
    MergeGridSlot* slot = GetSlot(x, y, true);
    if (!slot) {
        Log::Error("Merge", "MergeGrid : You tried to get a GridSlot but its null. {};{}", x, y);
        return nullptr;
    }
    return Add(gridObject, slot);
}

MergeGridObject* MergeGrid::Add(MergeGridObject* gridObject, MergeGridSlot* slot) {
    if (!slot) {
        std::string what;
        if (gridObject) what = gridObject->node().name + " (" + typeid(*gridObject).name() + ")";
        Log::Error("Merge", "MergeGrid : You gave a  --> slot null <--  to insert the object {}",
                   what);
        return nullptr;
    }
    slot->SetGridObject(gridObject, true, true);
    if (auto* m = dynamic_cast<MergeGridObjectMergeable*>(gridObject)) {
        // Remembers that a merge took place until the next dirty raise, which resets the flag.
        m->onMergeReceive.Subscribe(*this,
                                    [this](MergeGridObjectMergeable*, MergeGridObjectMergeable*) {
                                        _hasObjectsChanged = true;
                                    });
    }
    // Raised last, when the slot has already been given the item. Loading comes through here as
    // well, so listeners also hear of restored items.
    onAddObject.Raise(this, gridObject);
    return gridObject;
}

// ---- save and load ----

void MergeGrid::Save() {
    Save(saveKey);
}

void MergeGrid::Save(const std::string& key) {
    DataManager* data = DATAMANAGER.get();
    if (!data) {
        Log::Error("Merge", "cannot save the grid under {}: no DataManager", key);
        return;
    }
    // A grid loaded without a catalogue is empty whatever the player had: saving it
    // would erase the record for good.
    if (!SO_MergeDatas::Damage().empty()) {
        // Only the message is limited to once; the save is refused on each call while the
        // catalogue is damaged.
        if (FirstReport("unsaved " + key))
            Log::Error("Merge", "the grid is not saved: {}", SO_MergeDatas::Damage());
        return;
    }
    data->SetObject(key, _CreateSave());  // members in declared order in the text
}

bool MergeGrid::HasSave() const {
    DataManager* data = DATAMANAGER.get();
    return data && data->HasKey(saveKey);
}

MergeGridSave MergeGrid::_CreateSave() const {
    MergeGridSave save;
    for (int y = 0; y < _list2DSlots.Count(); ++y) {
        save.matrixSave.Add({});
        for (int x = 0; x < _list2DSlots[y].Count(); ++x) {
            MergeGridSlot* slot = GetSlot(x, y, true);
            // A missing slot is written as a default cell, so the cells after it keep their
            // column: in a row of three with no slot at x = 1, the item at x = 2 is still stored
            // third.
            save.matrixSave[y].Add(slot ? slot->CreateSave() : MergeSlotSave{});
        }
    }
    return save;
}

// Gives nullopt without a DataManager as well as without a usable record; the caller treats both
// alike.
std::optional<Matrix2D<MergeSlotSave>> MergeGrid::_GetSave(const std::string& key) const {
    DataManager* data = DATAMANAGER.get();
    if (!data) return std::nullopt;
    // A damaged record is the store's to report (once per start); the grid then starts
    // empty.
    std::optional<MergeGridSave> save = data->FindObject<MergeGridSave>(key);
    if (!save) return std::nullopt;
    return std::move(save->matrixSave);
}

// Empties the slots but keeps them and their listeners, so the same matrix can be filled again.
void MergeGrid::_ClearGridSlots() {
    if (!_hasMatrix) {
        Log::Error("Merge", "Cant clear a list that doesn't exist");
        return;
    }
    for (int y = 0; y < _list2DSlots.Count(); ++y) {
        for (int x = 0; x < _list2DSlots[y].Count(); ++x) {
            if (MergeGridSlot* s = _list2DSlots(y, x).get()) s->UnsetGridObject(true);
        }
    }
}

void MergeGrid::Load() {
    Load(saveKey);
}

// The slots are cleared before the record is looked up, so a key without a record leaves an empty
// grid, not the former items.
void MergeGrid::Load(const std::string& key) {
    if (_hasMatrix) {
        _ClearGridSlots();
    } else {
        _CreateGrid(_gridSize);
    }
    _Load(key);
}

// Returns false when there is no record, and true even if some parts were dropped. The walk
// follows the grid, not the record: a record four cells wide read into a grid three wide loses its
// column 3, and the next save under that key writes it without that column.
bool MergeGrid::_Load(const std::string& key) {
    std::optional<Matrix2D<MergeSlotSave>> save = _GetSave(key);
    if (!save) return false;
    int dropped = 0;
    std::string first;
    for (int y = 0; y < _list2DSlots.Count(); ++y) {
        for (int x = 0; x < _list2DSlots[y].Count(); ++x) {
            MergeGridSlot* slot = GetSlot(x, y, true);
            if (!slot) continue;
            // Load has emptied the slots beforehand; this covers a direct call on a filled grid.
            if (!slot->IsEmpty()) {
                Log::Info("Merge",
                          "GridSlot _Load() : Found an existing grid slot that wasn't empty {};{}",
                          x, y);
                slot->UnsetGridObject(true);
            }
            // Cells the record lacks load as empty slots.
            if (!save->Has(y, x)) continue;
            const MergeSlotSave& cell = (*save)(y, x);
            if (!cell.isEmpty && cell.objectSave.famillyType != MergeFamily::None) {
                if (MergeGridObject* item = SO_MergeDatas::CreateGridObject(
                        cell.objectSave.famillyType, cell.objectSave.tier)) {
                    Add(item, slot);
                } else if (dropped++ == 0) {
                    // Keeps the place of the first dropped part while the counter goes on, so
                    // three lost parts give one message with the count 3.
                    first = fmt::format("tier {} at {};{}", cell.objectSave.tier, x, y);
                }
            }
        }
    }
    if (dropped > 0 &&
        FirstReport("dropped " + key, DATAMANAGER ? DATAMANAGER->GetString(key, "") : ""))
        Log::Warn("Merge",
                  "the saved grid {} holds {} part(s) the catalogue lacks (the first: {}); "
                  "they are left out",
                  DATAMANAGER ? DATAMANAGER->GetKey(key) : key, dropped, first);
    return true;
}

}  // namespace Quavel
