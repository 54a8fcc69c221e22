// Image: draws a sprite (or plain colour) in its rectangle, tinted by `color`.
//
// Types: Simple (stretched), Sliced (nine-slice: the sprite's border stays unscaled,
// the default look of panels and buttons), Filled (only `fillAmount` of the picture,
// 0..1: a bar filling from one edge, or a clock-hand sweep for radial fills — health
// bars, reload overlays, countdown rings).
//
// Fill origins, as the usual engines number them:
//   Horizontal: 0 left, 1 right.   Vertical: 0 bottom, 1 top.
//   Radial360:  0 bottom, 1 right, 2 top, 3 left; clockwise by default.
// A radial sweep measures angles in the picture's own square (a quarter turn always
// reaches the next edge's middle), so a ring's fill matches its clock on any aspect.
#pragma once

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace platform::ui {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

namespace FillOrigin {
inline constexpr int Left = 0, Right = 1;
inline constexpr int Bottom = 0, Top = 1;
inline constexpr int RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3;
}  // namespace FillOrigin

class Image : public Graphic {
public:
    SpritePtr sprite;  // null: plain colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.f;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Canvas units per sprite pixel of a sliced border (2: borders twice as wide).
    float pixelsPerUnitMultiplier = 1.f;

    // A soft drop shadow drawn behind the picture (the default look of panels and
    // buttons): `shadowBlur` canvas units of fade, moved by `shadowOffset`.
    bool shadow = false;
    vec2 shadowOffset{0.f, -10.f};
    float shadowBlur = 18.f;
    float shadowRadius = 36.f;  // corner radius of the shadow's shape
    vec4 shadowColor{0.f, 0.f, 0.f, 0.35f};

    void Populate(DrawList& out, const DrawContext& ctx) override;
};

}  // namespace platform::ui
