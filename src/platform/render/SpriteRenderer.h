// SpriteRenderer: a picture in the world, a flat quad of `size` metres (times the
// node's scale) centred on `pivot`. It lies in the node's local xy plane, seen from
// its -z side as from a camera behind it, or with `billboard` always faces the
// camera (labels, icons and glows over tanks). Drawn with the transparent things.
#pragma once

#include "platform/render/Renderable.h"
#include "platform/render/Texture.h"

#include <memory>

namespace platform {

class SpriteRenderer : public RenderableComponent {
public:
    std::shared_ptr<const Texture> sprite;  // null: a plain quad of `color`
    vec4 color{1.f};
    vec2 size{1.f, 1.f};
    vec2 pivot{0.5f, 0.5f};  // 0..1 across the picture
    bool billboard = false;
    bool flipX = false, flipY = false;
    BlendMode blend = BlendMode::Alpha;

    uint32_t VertexCount(const CameraView&) override { return 6; }
    void AppendGeometry(const CameraView& view, std::vector<DynamicVertex>& out,
                        DynamicBatch& how) override;
};

}  // namespace platform
