// DrawList: the user interface's geometry for one frame, built on the CPU by the
// widgets (in screen pixels, origin bottom-left) and drawn by the renderer in order.
// Kept apart from GL so layout, fills and text can be checked without a GPU.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <vector>

namespace platform::ui {

// mode: 0 = textured colour (images), 1 = glyphs from the distance-field atlas.
struct UIVertex {
    vec2 pos;
    vec2 uv;
    vec4 color;
    vec4 outline;  // glyphs: outline colour
    vec4 params;   // glyphs: x = mode, y = outline width (screen px), z = dilation (px)
};

struct DrawBatch {
    const Texture* texture = nullptr;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class DrawList {
public:
    void Clear();
    // Adds a quad: corners in order bottom-left, bottom-right, top-right, top-left.
    void Quad(const Texture* tex, const vec2 p[4], const vec2 uv[4], vec4 color,
              vec4 params = vec4(0.f), vec4 outline = vec4(0.f));
    // Adds a convex polygon fan (first vertex is the fan centre).
    void Fan(const Texture* tex, const std::vector<vec2>& p, const std::vector<vec2>& uv,
             vec4 color);

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }
    // Triangle count drawn with this texture (tests).
    size_t TriangleCount() const { return indices_.size() / 3; }
    // Whether any triangle covers the screen point (tests check fills this way).
    bool Covers(vec2 point) const;

private:
    void Batch(const Texture* tex, uint32_t indexCount);
    std::vector<UIVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<DrawBatch> batches_;
};

}  // namespace platform::ui
