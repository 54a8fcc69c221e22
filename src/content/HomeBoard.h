// The home board: the merge grid of the home screen with its slot tiles, the trash
// bin beside it, and the grid's item templates. Laid out for a portrait screen: the
// home camera looks along +z and down, the board fills the lower half of the view
// (row 0 nearest the camera, column 0 on the left) and the forge stands beyond it,
// towards +z, in the upper half.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/scene/Scene.h"

namespace content {

// Tuning of the board, in world units.
struct HomeBoardLayout {
    glm::ivec2 gridSize{4, 4};            // columns, rows
    platform::vec2 cellSize{1.2f, 1.2f};  // distance between cell centres
    platform::vec3 cellScale{1, 1, 1};
    // Centre of the board on the ground. Row 0 is the row furthest from the camera.
    platform::vec3 centre{0, 0, 0};
};

// Builds the board under a new root node "HomeBoard"; needs the DataManager already
// in the scene (the grid loads its save while it wakes).
platform::Status BuildHomeBoard(platform::Scene& scene, const HomeBoardLayout& layout = {});

}  // namespace content
