// GameLayers: the game's own physics layers and tags. The engine names only its
// built-in layers (Default 0, TransparentFX 1, Ignore Raycast 2, Water 4, UI 5);
// these are the game's, given to the engine's free layer numbers by content when it
// builds the scene (Register). Game code uses the numbers for masks, so a mask never
// depends on whether the names were registered yet; names serve look-ups by name
// (NameToLayer, GetMask) and logs.
//
// Kept in foundation, beside the base of every game component, because the game
// folders (merge, battle, ...) compare these and must not include content.
#pragma once

#include <string_view>

namespace Quavel::GameLayers {

inline constexpr int kGround = 8;       // arena floors and obstacles: shots stop on them
inline constexpr int kSlotForge = 9;    // forge slots' hit volumes: drop targets of the grid
inline constexpr int kPlaneLayer = 10;  // surfaces the dragged part is projected onto
inline constexpr int kHeldPart = 11;    // the dragged part's models: drawn over everything

inline constexpr std::string_view Ground = "Ground";
inline constexpr std::string_view SlotForge = "SlotForge";
inline constexpr std::string_view PlaneLayer = "PlaneLayer";
inline constexpr std::string_view HeldPart = "HeldPart";

// Names the layers above in the engine's table (idempotent).
void Register();

}  // namespace Quavel::GameLayers

// The tags game code tells apart (Node::CompareTag). The engine's own are in
// platform::Tags (Untagged, MainCamera).
namespace Quavel::Tags {

inline constexpr std::string_view Tank = "Tank";
inline constexpr std::string_view Enemy = "Enemy";
inline constexpr std::string_view Bullet = "Bullet";
inline constexpr std::string_view Ground = "Ground";
inline constexpr std::string_view Trash = "Trash";

}  // namespace Quavel::Tags
