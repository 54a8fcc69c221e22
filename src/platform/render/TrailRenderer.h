// TrailRenderer: a ribbon left behind a moving node (shell tracers, tank tracks'
// dust), facing the camera. A new point is recorded each frame the node has moved at
// least minVertexDistance; points older than `time` seconds of game time fade away.
// Width and colour run from the head (the node, gradient time 0) to the tail (1).
#pragma once

#include "platform/render/Gradient.h"
#include "platform/render/Renderable.h"
#include "platform/render/Texture.h"

#include <deque>
#include <memory>

namespace platform {

class TrailRenderer : public RenderableComponent {
public:
    float time = 0.5f;                        // seconds a point lives
    float startWidth = 0.3f, endWidth = 0.f;  // metres
    Gradient colorGradient = Gradient::Between({1, 1, 1, 1}, {1, 1, 1, 0});
    float minVertexDistance = 0.1f;
    bool emitting = true;
    std::shared_ptr<const Texture> texture;  // stretched along the trail
    BlendMode blend = BlendMode::Alpha;

    void Clear() { points_.clear(); }
    int positionCount() const { return int(points_.size()); }
    vec3 GetPosition(int i) const { return points_.at(size_t(i)).position; }

    void LateUpdate() override;
    uint32_t VertexCount(const CameraView& view) override;
    void AppendGeometry(const CameraView& view, std::vector<DynamicVertex>& out,
                        DynamicBatch& how) override;

private:
    struct Point {
        vec3 position;
        double time;
    };
    std::deque<Point> points_;  // oldest first
};

}  // namespace platform
