// GridManagerExample: the grid host of the home scene. It sits on the node of the
// MergeGrid and the MergeGridCursor, loads the grid, saves it after every frame in
// which a slot changed and on quit, feeds the primary pointer to the cursor once per
// frame, and in test builds (--dev) answers the developer keys: 'c' adds a tier-0
// part, 'v' a tier-5 part.
#pragma once

#include "foundation/QVBehaviour.h"
#include "platform/core/Math.h"
#include "platform/scene/Event.h"

#include <functional>
#include <string>

namespace Quavel {

class MergeGrid;
class MergeGridCursor;

class GridManagerExample : public QVBehaviour {
public:
    static Ref<GridManagerExample> Instance;
    static constexpr int kKeyAddTier0 = 99;   // 'c'
    static constexpr int kKeyAddTier5 = 118;  // 'v'

    Ref<MergeGrid> _grid;
    Ref<MergeGridCursor> _cursor;
    bool win = false;  // the last battle's outcome, written by the game flow

    // A new CubeTest item of that tier in the first empty slot (nothing when full).
    void AddItem(int tier);
    void GridSave();
    // Raised at battle start (StoreForgeObjects) and on quit, before the grid's own
    // save on quit: the owner of the items held off the grid (the forge, wired by
    // content/) writes their save and stores them away.
    platform::Event<> onStoreForgeObjects;
    // Plays the effect `name` at a world position, unrotated, at `size` (1: as
    // authored), under the game's container of short-lived objects; returns the clone
    // or none. The grid's merge bursts and the trash's shredder go through it; content/
    // wires it to the flow's effects catalogue. Unset: no effects.
    std::function<platform::Node*(const std::string& name, platform::vec3 position, float size)>
        playEffect;
    // Through Instance; none without a host or without playEffect.
    static platform::Node* PlayEffect(const std::string& name, platform::vec3 position, float size);

    // Writes the forge save and removes the equipped items (battle start).
    void StoreForgeObjects();

    // The pointer's state this frame: exactly one cursor operation runs.
    void DispatchPointer(bool pressedThisFrame, bool held, bool releasedThisFrame);
    // The developer keys pressed this frame; the tier-0 item comes first.
    void DevKeys(bool addTier0, bool addTier5);

    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;
};

}  // namespace Quavel
