// Sprite: a picture for images — a region of a texture, its size in pixels and an
// optional nine-slice border (pixels kept unscaled at the edges when drawn "sliced").
//
// Sprites come from PNG files under assets/Sprites/ (Texture::Load) or are generated in
// code: the default look of every widget (rounded rectangles, circles, rings, a soft
// shadow, a check mark) is drawn here with anti-aliased edges, so the game needs no
// art files for its menus.
#pragma once

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::ui {

struct Sprite;
using SpritePtr = std::shared_ptr<const Sprite>;

struct Sprite {
    std::string name;
    std::shared_ptr<const Texture> texture;
    vec4 uv{0, 0, 1, 1};  // u0, v0, u1, v1 (v0 is the bottom row)
    vec2 size{0.f};       // pixels
    vec4 border{0.f};     // nine-slice border in pixels: left, bottom, right, top

    // Loads "Sprites/<path>" (".png" optional) from the resource folder; cached by
    // path. A missing or unreadable file is logged and answers null.
    static SpritePtr Load(std::string_view path);
    // A sprite over a whole RGBA texture.
    static SpritePtr FromTexture(std::shared_ptr<const Texture> t, std::string name);

    // ---- generated (cached; shared by every widget) ----
    static SpritePtr White();                  // 4 × 4 opaque white
    static SpritePtr RoundedRect(int radius);  // white, sliced by `radius`
    static SpritePtr Circle();                 // white disc, 128 px
    static SpritePtr Ring(float thickness);    // white ring, 128 px, thickness 0..1
    // A soft shadow: a rounded rectangle whose edge fades out over `blur` pixels;
    // sliced by radius + blur.
    static SpritePtr SoftShadow(int radius, int blur);
    static SpritePtr CheckMark();  // white tick, 96 px
    static SpritePtr Arrow();      // white arrow head pointing up (+y), 128 px
};

}  // namespace platform::ui
