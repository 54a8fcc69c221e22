#include "battle/LookAtCam.h"

#include "platform/render/Camera.h"

namespace Quavel {

using namespace platform;

// Runs after every frame's moves (the tank's and the camera's), so the label never
// lags a frame behind; the game camera is the scene's main camera.
void LookAtCam::LateUpdate() {
    Camera* cam = Camera::main();
    if (!cam) return;
    vec3 to = cam->node().position();
    if (glm::length(to - node().position()) < 1e-4f) return;
    node().LookAt(to);
}

}  // namespace Quavel
