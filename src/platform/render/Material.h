// Material: how a mesh's surface looks. A colour (rgba 0..1; tweens drive it), an
// optional texture scrolled by an offset, a glow amount and the blending.
//
// A Material is an Object so tweens can target it and hold it weakly:
//   Tween::Color(mat, [mat] { return mat->color; }, [mat](vec4 c) { mat->color = c; }, ...)
// Each MeshRenderer owns its own materials (changing one never recolours another
// renderer); the renderer still batches every instance of a mesh into one draw call,
// colours included.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Texture.h"
#include "platform/scene/Object.h"

#include <memory>
#include <string>

namespace platform {

enum class BlendMode {
    Opaque,    // drawn first, writes depth; turns Alpha by itself while color.a < 1
    Alpha,     // blended over what is behind, sorted far to near
    Additive,  // adds light (fire, sparks, glows)
};

class Material : public Object {
public:
    Material() = default;
    explicit Material(vec4 c) : color(c) {}
    // A copy of every setting (a fresh object: tweens of `other` do not follow).
    static std::shared_ptr<Material> Clone(const Material& other);

    std::string name;
    vec4 color{1.f};
    std::shared_ptr<const Texture> mainTexture;  // null: plain colour
    vec2 mainTextureOffset{0.f};                 // in texture widths; scrolls with Repeat
    vec2 mainTextureScale{1.f};
    float emissive = 0.f;  // 0: lit normally, 1: shows its colour at full brightness
    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false;  // draw back faces too (flat cards, ribbons)
    bool unlit = false;        // colour as is, no light or shade (markers, overlays)

    bool HasTexture() const { return mainTexture != nullptr; }
    bool IsTransparent() const { return blend != BlendMode::Opaque || color.a < 0.999f; }
};

}  // namespace platform
