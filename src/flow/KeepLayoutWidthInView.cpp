#include "flow/KeepLayoutWidthInView.h"

#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/scene/Node.h"

#include <cmath>

namespace Quavel {

using namespace platform;

void KeepLayoutWidthInView::Fit() {
    auto* cam = GetComponent<Camera>();
    if (!cam) return;
    const float aspect = cam->aspect();
    float fov = fieldOfView;
    if (aspect > 0.f && aspect < layoutAspect) {
        const float halfWidth = std::tan(glm::radians(fieldOfView) / 2.f) * layoutAspect;
        fov = glm::degrees(2.f * std::atan(halfWidth / aspect));
    }
    // Cameras under this one (an overlay drawing some layers on top) share its view.
    for (Camera* c : node().GetComponentsInChildren<Camera>(true)) c->fieldOfView = fov;
}

}  // namespace Quavel
