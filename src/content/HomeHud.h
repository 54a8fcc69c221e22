// The home screen's header, on a screen canvas "HomeHud" over the 3D board: the game's
// title, the player's level badge ("Level N", following the language and the saved
// level), a round settings button ("bSettings", three bars) that opens the settings
// panel, and a hint line between the forge and the grid. Only the settings button
// takes the pointer: every other piece lets presses and drags through to the board.
#pragma once

#include "platform/scene/Scene.h"

namespace content {

// Builds the header; needs the service hub and the DataManager in the scene.
platform::Node* BuildHomeHud(platform::Scene& scene);
// The banner that says progress cannot be saved, over every screen while the save
// fails (flow/SaveWarning.h).
platform::Node* BuildSaveWarning(platform::Scene& scene);

}  // namespace content
