/*
 * Collects triangles in shared vertex and index arrays and groups them into batches by texture.
 * Quad and Fan append their vertices and indices first and then call Batch, which relies on that
 * order to work out where the new indices begin.
 */
#include "platform/ui/DrawList.h"

namespace platform::ui {

void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
}

void DrawList::Batch(const Texture* tex, uint32_t indexCount) {
    // Only the last batch can be extended, so draw order is kept. With 12 indices before a quad,
    // the size is now 18 and a new batch starts at 18 - 6 = 12.
    if (batches_.empty() || batches_.back().texture != tex) {
        batches_.push_back({tex, uint32_t(indices_.size()) - indexCount, 0});
    }
    batches_.back().indexCount += indexCount;
}

void DrawList::Quad(const Texture* tex, const vec2 p[4], const vec2 uv[4], vec4 color, vec4 params,
                    vec4 outline) {
    const uint32_t base = uint32_t(vertices_.size());
    for (int i = 0; i < 4; ++i) vertices_.push_back({p[i], uv[i], color, outline, params});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices_.push_back(base + i);
    Batch(tex, 6);
}

void DrawList::Fan(const Texture* tex, const std::vector<vec2>& p, const std::vector<vec2>& uv,
                   vec4 color) {
    if (p.size() < 3) return;
    const uint32_t base = uint32_t(vertices_.size());
    for (size_t i = 0; i < p.size(); ++i) vertices_.push_back({p[i], uv[i], color, {}, {}});
    uint32_t n = 0;
    for (uint32_t i = 1; i + 1 < p.size(); ++i) {
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
        n += 3;
    }
    Batch(tex, n);
}

bool DrawList::Covers(vec2 q) const {
    auto cross = [](vec2 a, vec2 b, vec2 c) {
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    };
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        vec2 a = vertices_[indices_[i]].pos, b = vertices_[indices_[i + 1]].pos,
             c = vertices_[indices_[i + 2]].pos;
        float d1 = cross(a, b, q), d2 = cross(b, c, q), d3 = cross(c, a, q);
        // Mixed signs mean outside, so either winding works and edge points count as covered. The
        // area test skips degenerate triangles.
        bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos) && std::abs(cross(a, b, c)) > 1e-6f) return true;
    }
    return false;
}

}  // namespace platform::ui
