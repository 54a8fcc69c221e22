/*
 * Sets only the node's y, from two projected heights, in each late update.
 */
#include "flow/StayBetween.h"

#include "platform/render/Camera.h"

#include <cmath>

namespace Quavel {

using namespace platform;

void StayBetween::LateUpdate() {
    Camera* cam = Camera::main();
    if (!cam || !above || !below) return;
    // The lossy scale turns canvas units into pixels: heights 300 and 500 with offset 10 at scale
    // 2 give 420.
    const float y = (cam->WorldToScreenPoint(above->position()).y +
                     cam->WorldToScreenPoint(below->position()).y) /
                        2.f +
                    offset * node().lossyScale().y;
    vec3 p = node().position();
    if (std::abs(p.y - y) > 0.25f) node().SetPosition({p.x, y, p.z});
}

}  // namespace Quavel
