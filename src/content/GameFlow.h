// The game flow's part of the scene: the state machine's node (Game, the effects
// container "Bin"), the camera rig (the main camera with its brain and virtual
// cameras, the grid and battle anchors), the player's node, the reward chest, the
// effects catalogue and the four screens; and the one place that wires Game's
// references to the other single objects of the scene.
#pragma once

#include "platform/core/Result.h"
#include "platform/scene/Scene.h"

namespace content {

// Before the home board: Game (so the components after it find GAME in their creation
// step), the camera rig and the player.
void BuildFlowRig(platform::Scene& scene);
// After the board, the forge and the home header: the chest, the effects catalogue,
// the screens, then Game's references.
platform::Status BuildFlow(platform::Scene& scene, platform::Node* homeHud);

}  // namespace content
