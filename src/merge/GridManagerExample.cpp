/*
 * Ties the merge grid to its save, the pointer and callers elsewhere in the game. Awake publishes
 * the host in Instance, loads the grid and hooks saving to its change event; from then on Update
 * passes the pointer's state to the cursor each frame. Other code reaches the host through
 * Instance, to add an item or play an effect.
 */
#include "merge/GridManagerExample.h"

#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridObject.h"
#include "merge/SO_MergeDatas.h"
#include "platform/input/Input.h"

namespace Quavel {

using namespace platform;

Ref<GridManagerExample> GridManagerExample::Instance;

void GridManagerExample::Awake() {
    QVBehaviour::Awake();
    Instance = this;
    _grid = GetComponent<MergeGrid>();
    if (MergeGrid* grid = _grid.get()) {
        // Loaded before the subscription, so a change event raised during the load itself does not
        // write the save again.
        grid->Load();
        grid->onIsDirty.Subscribe(*this, [](MergeGrid* g) {
            if (g) g->Save();
        });
    }
    _cursor = GetComponent<MergeGridCursor>();
    if (MergeGridCursor* cursor = _cursor.get()) cursor->currentMergeGrid = _grid;
}

// A popped bubble leaves its own slot before calling this, so its part finds a free cell even when
// the grid was full.
void GridManagerExample::AddItem(int tier) {
    MergeGridObject* item = SO_MergeDatas::CreateGridObject(MergeFamily::CubeTest, tier);
    if (!item || !_grid) return;
    if (!_grid->Add(item)) {
        // Full grid: the new item has nowhere to go.
        scene().Destroy(&item->node());
    }
}

void GridManagerExample::GridSave() {
    if (_grid) _grid->Save();
}

platform::Node* GridManagerExample::PlayEffect(const std::string& name, platform::vec3 position,
                                               float size) {
    GridManagerExample* host = Instance.get();
    return host && host->playEffect ? host->playEffect(name, position, size) : nullptr;
}

void GridManagerExample::StoreForgeObjects() {
    onStoreForgeObjects.Raise();
}

void GridManagerExample::DispatchPointer(bool pressedThisFrame, bool held, bool releasedThisFrame) {
    MergeGridCursor* cursor = _cursor.get();
    if (!cursor) return;
    // The press is tested first because the button also counts as held in that frame. A press, two
    // held frames and a release give OnClick, OnHoldClick twice, then OnReleaseClick.
    if (pressedThisFrame) {
        cursor->OnClick();
    } else if (held) {
        cursor->OnHoldClick();
    } else if (releasedThisFrame) {
        cursor->OnReleaseClick();
    }
}

void GridManagerExample::DevKeys(bool addTier0, bool addTier5) {
    if (!_grid) return;
    // With one empty slot left and both keys pressed, the tier-0 item takes it and the tier-5 one
    // is destroyed.
    if (addTier0) AddItem(0);
    if (addTier5) AddItem(5);
}

void GridManagerExample::Update() {
    DispatchPointer(Input::GetMouseButtonDown(0), Input::GetMouseButton(0),
                    Input::GetMouseButtonUp(0));
    // The developer keys exist only in test builds (--dev): a phone has no keyboard.
    if (_grid && IsTestBuild())
        DevKeys(Input::GetKeyDown(kKeyAddTier0), Input::GetKeyDown(kKeyAddTier5));
}

void GridManagerExample::OnApplicationQuit() {
    QVBehaviour::OnApplicationQuit();
    StoreForgeObjects();  // the forge's record first, then the grid's
    if (_grid) _grid->Save();
}

}  // namespace Quavel
