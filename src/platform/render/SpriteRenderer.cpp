/*
 * Builds one quad as two triangles: takes its right and up edges from the camera or the node, then
 * steps back from the pivot to the first corner.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/scene/Node.h"

namespace platform {

void SpriteRenderer::AppendGeometry(const CameraView& view, std::vector<DynamicVertex>& out,
                                    DynamicBatch& how) {
    how.texture = sprite.get();
    how.shape = sprite ? DynamicShape::Textured : DynamicShape::Plain;
    how.blend = blend;
    vec3 r, u, c;
    if (billboard) {
        // Absolute, so a negative scale does not mirror a billboard.
        vec3 s = glm::abs(node().lossyScale());
        r = view.right * (size.x * s.x);
        u = view.up * (size.y * s.y);
        c = node().position();
    } else {
        // The node's local x and y axes, scaled by its world transform.
        const glm::mat4& m = node().localToWorld();
        r = vec3(m[0]) * size.x;
        u = vec3(m[1]) * size.y;
        c = vec3(m[3]);
    }
    // With an edge 2 long and pivot.x 0.5, the quad starts 1 before c.
    vec3 origin = c - r * pivot.x - u * pivot.y;
    // Flips swap texture coordinates only; the corners stay.
    float u0 = flipX ? 1.f : 0.f, u1 = 1.f - u0, v0 = flipY ? 1.f : 0.f, v1 = 1.f - v0;
    DynamicVertex a{origin, {u0, v0}, color}, b{origin + r, {u1, v0}, color},
        d{origin + r + u, {u1, v1}, color}, e{origin + u, {u0, v1}, color};
    out.insert(out.end(), {a, b, d, a, d, e});
}

}  // namespace platform
