// A small lit scene that shows the renderer at work (ground, two tanks built from the
// model files, crates, blob shadows, a warm sun, a sky): what the headless run shows
// until the home scene has a camera of its own.
#pragma once

#include "platform/scene/Scene.h"

namespace content {

void BuildRenderTestScene(platform::Scene& scene);

}  // namespace content
