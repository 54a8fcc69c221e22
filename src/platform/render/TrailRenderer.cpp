/*
 * Records where the node has been and turns those positions into a camera-facing strip of
 * triangles. LateUpdate drops expired points and adds new ones; VertexCount and AppendGeometry
 * walk the same deque from newest to oldest, starting at the node itself while emitting. Both skip
 * coincident points by the same test, so the count matches what is appended; change them together.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/scene/Node.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"

namespace platform {

void TrailRenderer::LateUpdate() {
    // Expiry comes before the emitting test, so a trail that has stopped emitting still shrinks
    // away.
    const double now = scene().clock().time;
    while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
    if (!emitting) return;
    vec3 p = node().position();
    if (points_.empty() || glm::distance(points_.back().position, p) >= minVertexDistance)
        points_.push_back({p, now});
}

uint32_t TrailRenderer::VertexCount(const CameraView&) {
    // The points AppendGeometry keeps: the head, then each older point that is not
    // where the one kept before it is.
    size_t kept = 0;
    vec3 last{0.f};
    if (emitting) {
        last = node().position();
        kept = 1;
    }
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
        // Without the kept > 0 test, a first point at the world origin would match last's initial
        // value and be lost.
        if (kept > 0 && glm::distance(last, it->position) < 1e-5f) continue;
        last = it->position;
        ++kept;
    }
    // Each pair of neighbours makes one quad of two triangles: 4 kept points give 18 vertices.
    return kept < 2 ? 0 : uint32_t((kept - 1) * 6);
}

void TrailRenderer::AppendGeometry(const CameraView& view, std::vector<DynamicVertex>& out,
                                   DynamicBatch& how) {
    how.texture = texture.get();
    how.shape = texture ? DynamicShape::Textured : DynamicShape::Plain;
    how.blend = blend;
    // The points from the head (the node now) back to the oldest.
    std::vector<vec3> pts;
    std::vector<float> ages;
    const double now = scene().clock().time;
    if (emitting) {
        pts.push_back(node().position());
        ages.push_back(0.f);
    }
    for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
        if (!pts.empty() && glm::distance(pts.back(), it->position) < 1e-5f) continue;
        pts.push_back(it->position);
        ages.push_back(time > 0 ? Clamp01(float(now - it->time) / time) : 1.f);
    }
    if (pts.size() < 2) return;
    std::vector<vec3> left(pts.size()), right(pts.size());
    std::vector<vec4> colors(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        // The oldest point has no successor, so it reuses the direction of the segment before it.
        vec3 along = i + 1 < pts.size() ? pts[i] - pts[i + 1] : pts[i - 1] - pts[i];
        vec3 side = glm::cross(along, view.position - pts[i]);
        float len = glm::length(side);
        // A segment pointing straight at the camera gives a near-zero cross product, which cannot
        // be normalised.
        side = len > 1e-6f ? side / len : view.right;
        // Half the width goes to each side: from 0.3 to 0, age 0.5 gives 0.15, so w is 0.075.
        float w = LerpUnclamped(startWidth, endWidth, ages[i]) * 0.5f;
        left[i] = pts[i] - side * w;
        right[i] = pts[i] + side * w;
        colors[i] = colorGradient.Evaluate(ages[i]);
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        float u0 = ages[i], u1 = ages[i + 1];
        DynamicVertex a{left[i], {u0, 0}, colors[i]}, b{right[i], {u0, 1}, colors[i]},
            c{right[i + 1], {u1, 1}, colors[i + 1]}, d{left[i + 1], {u1, 0}, colors[i + 1]};
        out.insert(out.end(), {a, b, c, a, c, d});
    }
}

}  // namespace platform
