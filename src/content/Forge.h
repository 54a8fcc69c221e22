// The forge on the home screen, above the merge grid: the display tank on its stand
// and the four slots around it ("ForgeSlot canon", "ForgeSlot head", "ForgeSlot body",
// "ForgeSlot wheels"), each with its icon, fill gauge, border and background plate and
// a hit volume on the "SlotForge" layer.
//
// The slots' visuals live in the 3D scene beside the tank, not on the screen canvas:
// the background and border are plates with one material each, the icon is a flat
// silhouette of the part whose material tint is the slot image's tint, and the fill
// gauge is a bar under the plate (SlotGauge) whose fill amount scales it.
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Scene.h"

namespace Quavel {
class ForgeMenu;
class MergeGrid;
class MergeGridCursor;
class GridManagerExample;
}  // namespace Quavel

namespace content {

// Where the forge stands (world, metres): the centre of the tank stand. The home
// camera looks from +z; the grid lies nearer to it, so the forge shows above the
// grid on the portrait screen. It stands on the camera's centre line (x), which
// passes through the middle of the board and the trash bin beside it.
inline constexpr platform::vec3 kForgeCentre{-0.55f, 0, -7.3f};
// The forge is built at this scale (slots, stand and tank together), and the stand
// with its display tank larger again: the tank is the screen's hero.
inline constexpr float kForgeScale = 1.2f;
inline constexpr float kStandScale = 1.3f;

struct ForgeRefs {
    Quavel::MergeGrid* grid = nullptr;
    Quavel::MergeGridCursor* cursor = nullptr;
    platform::Node* trashBin = nullptr;
    Quavel::GridManagerExample* host = nullptr;  // the grid's host (stores the forge)
};

// Subscribes the forge to what the grid below it reports: the cursor's trash
// pointing (the bin's highlight) and the host's store of the held items (battle start
// and quit). Either may be null.
void LinkForgeToGrid(Quavel::ForgeMenu& forge, Quavel::MergeGridCursor* cursor,
                     Quavel::GridManagerExample* host);

// Builds the forge and its four slots under a new root node "Forge".
Quavel::ForgeMenu* BuildForge(platform::Scene& scene, const ForgeRefs& refs);

// The home scene's forge: finds the grid, its cursor and the trash bin in the scene
// and builds the forge. Game's entry into Home makes its display tank and restores
// the saved parts.
Quavel::ForgeMenu* BuildHomeForge(platform::Scene& scene);

}  // namespace content
