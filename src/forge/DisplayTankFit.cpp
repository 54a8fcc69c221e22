/*
 * Measures the display tank every frame and eases its scale towards the largest one, up to 1, that
 * fits the stand. Extent works in the tank's own frame, so the scale being applied does not feed
 * back into the next measurement.
 */
#include "forge/DisplayTankFit.h"

#include "forge/ForgeMenu.h"
#include "forge/Tank.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Time.h"

#include <algorithm>
#include <cmath>

namespace Quavel {

using namespace platform;

vec2 DisplayTankFit::Extent(const Tank& tank) {
    const Node& root = tank.node();
    // The tank's inverse once, not once a corner (the same matrix, the same numbers).
    const glm::mat4 toTank = root.worldToLocal();
    // Starting from zero, a tank with no shown models measures (0, 0) and gets scale 1.
    vec2 extent(0.f);
    for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(false)) {
        if (!r->mesh || !r->enabled()) continue;
        const vec3 lo = r->mesh->boundsMin, hi = r->mesh->boundsMax;
        for (float x : {lo.x, hi.x})
            for (float y : {lo.y, hi.y})
                for (float z : {lo.z, hi.z}) {
                    const vec3 p = vec3(toTank * vec4(r->node().TransformPoint({x, y, z}), 1));
                    extent.x = std::max(extent.x, std::sqrt(p.x * p.x + p.z * p.z));
                    extent.y = std::max(extent.y, p.y);
                }
    }
    return extent;
}

float DisplayTankFit::FitScale(vec2 extent) const {
    float s = 1.f;
    // The tighter limit wins: extent (1.5, 2) against 1.2 and 1.5 gives 0.8 and 0.75, so 0.75.
    if (extent.x > maxRadius) s = std::min(s, maxRadius / extent.x);
    if (extent.y > maxHeight) s = std::min(s, maxHeight / extent.y);
    return s;
}

void DisplayTankFit::LateUpdate() {
    ForgeMenu* f = forge.get();
    Tank* tank = f ? f->currentTank.get() : nullptr;
    if (!tank || tank->node().parent() != &node()) return;
    const float target = FitScale(Extent(*tank));
    const float now = tank->node().localScale().x;
    // The exponential keeps the easing speed independent of frame rate; at rate 10 a 0.1 s frame
    // covers about 63% of the gap.
    const float k = 1.f - std::exp(-easeRate * Time::deltaTime());
    float next = now + (target - now) * k;
    // Snaps when close, so the scale stops being written once it has settled.
    if (std::abs(next - target) < 1e-3f) next = target;
    if (next != now) tank->node().SetLocalScale(vec3(next));
}

}  // namespace Quavel
