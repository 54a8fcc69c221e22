// Builds the game's scene: the managers, the home board, the forge and the cameras.
// This is the game's "scene file": layout and tuning live here and in assets/.
#pragma once

#include "platform/core/Result.h"
#include "platform/scene/Scene.h"

namespace content {

platform::Status BuildGameScene(platform::Scene& scene);

}  // namespace content
