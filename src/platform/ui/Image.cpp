#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::ui {

namespace {

// Point on the border of the square [-1, 1]² in direction `angle` (radians).
vec2 SquarePoint(float angle) {
    vec2 d{std::cos(angle), std::sin(angle)};
    // Dividing by the larger component pushes the unit vector out to the square's edge: 45° gives
    // (0.707, 0.707) / 0.707 = (1, 1). That component is at least about 0.707, so the division
    // cannot hit zero.
    return d / std::max(std::abs(d.x), std::abs(d.y));
}

// A point of the sprite's picture: t from (0, 0) to (1, 1) over its uv rectangle.
vec2 UvAt(vec4 uv, vec2 t) {
    return vec2(uv.x + (uv.z - uv.x) * t.x, uv.y + (uv.w - uv.y) * t.y);
}

// One quad from local corner a (min) to b (max), showing the picture from ta to tb.
template <class ToScreen>
void AddQuad(DrawList& out, const ToScreen& toScreen, const Texture* tex, vec4 uv, vec4 col, vec2 a,
             vec2 b, vec2 ta, vec2 tb) {
    vec2 p[4] = {toScreen(a), toScreen({b.x, a.y}), toScreen(b), toScreen({a.x, b.y})};
    vec2 t[4] = {UvAt(uv, ta), UvAt(uv, {tb.x, ta.y}), UvAt(uv, tb), UvAt(uv, {ta.x, tb.y})};
    out.Quad(tex, p, t, col);
}

// Nine-slice drawing of sprite `s9` into rectangle `r9`; ppu: canvas units per sprite
// pixel of its border. Borders wider than the rectangle shrink to fit it.
template <class ToScreen>
void AddSliced(DrawList& out, const ToScreen& toScreen, const Sprite& s9, Rect r9, vec4 c9,
               float ppu) {
    const Texture* t9 = s9.texture.get();
    vec4 b = s9.border * ppu;
    vec2 s = r9.size();
    float fx = (b.x + b.z) > s.x ? s.x / (b.x + b.z) : 1.f;
    float fy = (b.y + b.w) > s.y ? s.y / (b.y + b.w) : 1.f;
    float xs[4] = {r9.min.x, r9.min.x + b.x * fx, r9.max.x - b.z * fx, r9.max.x};
    float ys[4] = {r9.min.y, r9.min.y + b.y * fy, r9.max.y - b.w * fy, r9.max.y};
    float us[4] = {0, s9.border.x / s9.size.x, 1 - s9.border.z / s9.size.x, 1};
    float vs[4] = {0, s9.border.y / s9.size.y, 1 - s9.border.w / s9.size.y, 1};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            AddQuad(out, toScreen, t9, s9.uv, c9, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]},
                    {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
        }
    }
}

// A radial fill of `amount` (0..1) of rectangle r: a fan from the centre along the
// border of the picture's square, from the side `origin` names (FillOrigin::Radial*).
template <class ToScreen>
void AddRadial(DrawList& out, const ToScreen& toScreen, const Texture* tex, vec4 uv, vec4 col,
               Rect r, float amount, int origin, bool clockwise) {
    static constexpr float kPi = 3.14159265358979f;
    const float start = (-90.f + 90.f * float(origin & 3)) * kPi / 180.f;
    const float sweep = amount * 2.f * kPi * (clockwise ? -1.f : 1.f);
    std::vector<float> angles{start};
    // Square corners lie at odd multiples of 45°; add those strictly inside the sweep.
    for (int k = -8; k <= 8; ++k) {
        float a = (45.f + 90.f * float(k)) * kPi / 180.f;
        float t = (a - start) / sweep;
        if (t > 0.f && t < 1.f) angles.push_back(a);
    }
    angles.push_back(start + sweep);
    std::sort(angles.begin() + 1, angles.end() - 1,
              [&](float x, float y) { return (x - start) / sweep < (y - start) / sweep; });
    std::vector<vec2> pts, uvs;
    const vec2 c = r.center(), half = r.size() * 0.5f;
    pts.push_back(toScreen(c));
    uvs.push_back(UvAt(uv, {0.5f, 0.5f}));
    for (float a : angles) {
        vec2 q = SquarePoint(a);
        pts.push_back(toScreen(c + q * half));
        uvs.push_back(UvAt(uv, q * 0.5f + 0.5f));
    }
    out.Fan(tex, pts, uvs, col);
}

}  // namespace

void Image::Populate(DrawList& out, const DrawContext& ctx) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    SpritePtr sp = sprite ? sprite : Sprite::White();
    const Texture* tex = sp->texture.get();
    const vec4 col = FinalColor(ctx);
    if (col.a <= 0.f) return;
    Rect r = rt->rect();
    if (preserveAspect && sp->size.x > 0 && sp->size.y > 0) {
        float want = sp->size.x / sp->size.y;
        vec2 s = r.size();
        vec2 c = r.center();
        if (s.x / std::max(s.y, 1e-6f) > want)
            s.x = s.y * want;
        else
            s.y = s.x / want;
        r = {c - s * 0.5f, c + s * 0.5f};
    }
    const auto toScreen = [&](vec2 local) { return LocalToScreen(ctx, local); };

    if (shadow && shadowColor.a > 0.f) {
        const int radius = std::max(1, int(shadowRadius));
        const int blur = std::max(1, int(shadowBlur));
        SpritePtr sh = Sprite::SoftShadow(radius, blur);
        const float grow = float(blur) + 2.f;
        Rect rs{r.min + shadowOffset - vec2(grow), r.max + shadowOffset + vec2(grow)};
        vec4 sc = shadowColor;
        sc.a *= col.a;
        AddSliced(out, toScreen, *sh, rs, sc, 1.f);
    }

    if (type == ImageType::Sliced && sp->border != vec4(0.f) && sp->size.x > 0) {
        AddSliced(out, toScreen, *sp, r, col, pixelsPerUnitMultiplier);
        return;
    }

    if (type != ImageType::Filled || fillAmount >= 1.f) {
        AddQuad(out, toScreen, tex, sp->uv, col, r.min, r.max, {0, 0}, {1, 1});
        return;
    }
    const float amount = Clamp01(fillAmount);
    if (amount <= 0.f) return;

    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        vec2 a = r.min, b = r.max, ta{0, 0}, tb{1, 1};
        float len = r.size()[axis] * amount;
        if (fillOrigin == 0) {
            b[axis] = a[axis] + len;
            tb[axis] = amount;
        } else {
            a[axis] = b[axis] - len;
            ta[axis] = 1 - amount;
        }
        AddQuad(out, toScreen, tex, sp->uv, col, a, b, ta, tb);
        return;
    }
    AddRadial(out, toScreen, tex, sp->uv, col, r, amount, fillOrigin, fillClockwise);
}

}  // namespace platform::ui
