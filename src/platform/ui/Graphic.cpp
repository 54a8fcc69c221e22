/*
 * Mixes the final colour and takes points from a node's own space to screen pixels. The press
 * scale and the canvas projection are both applied here, so callers pass unscaled node-space
 * points.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/Node.h"

namespace platform::ui {

vec2 DrawContext::ToScreen(vec3 p) const {
    if (!world) return vec2(p);
    vec4 c = viewProjection * vec4(p, 1.f);
    if (c.w <= 1e-6f) return vec2(-1e6f);  // behind the camera: off screen
    vec2 ndc = vec2(c) / c.w;
    return (ndc * 0.5f + 0.5f) * screen;
}

vec4 Graphic::FinalColor(const DrawContext& ctx) const {
    vec4 c = color * stateTint;
    c.a *= ctx.alpha;
    return c;
}

vec2 Graphic::LocalToScreen(const DrawContext& ctx, vec2 local) const {
    if (stateScale != 1.f) {
        // Scales about the centre: with the centre at x = 50 and a scale of 0.96, x = 100 becomes
        // 50 + 50 * 0.96 = 98.
        vec2 c = rectTransform() ? rectTransform()->rect().center() : vec2(0.f);
        local = c + (local - c) * stateScale;
    }
    return ctx.ToScreen(vec3(node().localToWorld() * vec4(local, 0.f, 1.f)));
}

float Graphic::PixelsPerUnit(const DrawContext& ctx) const {
    vec2 a = LocalToScreen(ctx, vec2(0.f)), b = LocalToScreen(ctx, vec2(1.f, 0.f));
    return glm::length(b - a);
}

}  // namespace platform::ui
