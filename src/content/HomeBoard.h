// The home board: the merge grid of the home screen with its slot tiles, the trash
// bin beside it, the grid's item template, and the home camera's grid view. Laid out
// for a portrait screen: the home camera looks toward -z and down (so world -x is on
// the right of the screen), the board fills the lower half of the view (row 0 nearest
// the camera, column 0 on the left) and the forge stands beyond it, towards -z, in the
// upper half, under the home header's strip at the top of the screen.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/scene/Scene.h"

namespace platform {
class Camera;
}

namespace content {

// Tuning of the board, in world units.
struct HomeBoardLayout {
    glm::ivec2 gridSize{4, 4};            // columns, rows
    platform::vec2 cellSize{1.2f, 1.2f};  // distance between cell centres
    platform::vec3 cellScale{1, 1, 1};
    platform::vec3 centre{0, 0, 0};  // centre of the board on the ground
    // The home camera's grid view: from the near side, above and behind row 0.
    platform::vec3 cameraPosition{-0.55f, 19.0f, 7.0f};
    platform::vec3 cameraLookAt{-0.55f, 0.0f, -4.9f};
    float cameraFieldOfView = 43.5f;  // vertical, degrees
};

// Builds the board under a new root node "HomeBoard"; needs the DataManager already
// in the scene (the grid loads its save while it wakes). When the scene has no camera
// yet, makes the main camera on the grid view, and a sun.
platform::Status BuildHomeBoard(platform::Scene& scene, const HomeBoardLayout& layout = {});

// Adds under `main` the overlay camera that draws a dragged part over everything
// (the HeldPart layer, which `main` then leaves out).
void AddHeldPartCamera(platform::Camera& main);

// Puts a camera node on the layout's grid view (what entering the home screen does).
void AttachCameraToGrid(platform::Node& camera, const HomeBoardLayout& layout = {});

}  // namespace content
