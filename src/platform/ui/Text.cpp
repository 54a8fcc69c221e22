/*
 * Lays out a string and draws it as one quad per glyph. Drawing and the size query after best fit
 * share a cached layout, which Refresh() rebuilds when a compared input differs. preferredSize()
 * bypasses that cache and best fit.
 */
#include "platform/ui/Text.h"

namespace platform::ui {

void Text::Refresh() {
    RectTransform* rt = rectTransform();
    const vec2 box = rt ? rt->rect().size() : vec2(0.f);
    if (text == cachedText_ && fontSize == cachedSize_ && box.x == cachedWidth_ &&
        box.y == cachedHeight_ && lineSpacing == cachedSpacing_ && fontStyle == cachedStyle_ &&
        wrap == cachedWrap_ && bestFit == cachedFit_)
        return;
    // A new layout input needs both a comparison above and a copy here, or changing it leaves the
    // old layout in use.
    cachedText_ = text;
    cachedSize_ = fontSize;
    cachedWidth_ = box.x;
    cachedHeight_ = box.y;
    cachedSpacing_ = lineSpacing;
    cachedStyle_ = fontStyle;
    cachedWrap_ = wrap;
    cachedFit_ = bestFit;

    LayoutSettings s;
    s.size = fontSize;
    s.style = fontStyle;
    s.maxWidth = wrap ? box.x : 0.f;
    s.lineSpacing = lineSpacing;
    layout_ = Font::Default().Layout(text, s);
    if (bestFit) {
        // Shrink by 5 % steps: a handful of layouts, done only when the text changes.
        // A wrapped word cut in two ("Lumenorch / ard") does not fit either.
        while (s.size > minSize && (layout_.size.y > box.y + 0.5f ||
                                    layout_.size.x > box.x + 0.5f || layout_.cutWords > 0)) {
            // Clamping to `minSize` ends the loop: from 16.5 with a minimum of 16, the next step
            // is 16, kept even if the text still overflows.
            s.size = std::max(minSize, s.size * 0.95f);
            layout_ = Font::Default().Layout(text, s);
        }
    }
    used_ = s.size;
}

const TextLayout& Text::layout() {
    Refresh();
    return layout_;
}

float Text::usedSize() {
    Refresh();
    return used_;
}

vec2 Text::preferredSize() {
    LayoutSettings s;
    s.size = fontSize;
    s.style = fontStyle;
    s.lineSpacing = lineSpacing;
    RectTransform* rt = rectTransform();
    s.maxWidth = wrap && rt ? rt->rect().size().x : 0.f;
    return Font::Default().Layout(text, s).size;
}

void Text::Populate(DrawList& out, const DrawContext& ctx) {
    RectTransform* rt = rectTransform();
    if (!rt || text.empty()) return;
    const vec4 col = FinalColor(ctx);
    if (col.a <= 0.f) return;
    const TextLayout& l = layout();
    if (l.glyphs.empty()) return;
    const Rect r = rt->rect();
    const int a = int(alignment);
    // Relies on TextAnchor running row by row from the upper left: value 5 gives column 2, row 1,
    // the middle right.
    const int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float top = r.max.y;
    if (row == 1) top = r.center().y + l.size.y * 0.5f;
    // For a rectangle from -50 to 50 and a block 40 high, the top is 50, 20 or -10 for upper,
    // middle and lower.
    if (row == 2) top = r.min.y + l.size.y;
    const float ppu = PixelsPerUnit(ctx);
    vec4 outline = outlineColor;
    // Makes the outline fade together with the text.
    outline.a *= col.a;
    const Texture* tex = &Font::Default().atlas();
    for (const LaidGlyph& g : l.glyphs) {
        // Each line is aligned by its own width, not the block's.
        const float lw = l.lineWidths[size_t(g.line)];
        float left = r.min.x;
        if (column == 1) left = r.center().x - lw * 0.5f;
        if (column == 2) left = r.max.x - lw;
        const vec2 o{left, top};
        vec2 p[4] = {LocalToScreen(ctx, o + g.min), LocalToScreen(ctx, o + vec2(g.max.x, g.min.y)),
                     LocalToScreen(ctx, o + g.max), LocalToScreen(ctx, o + vec2(g.min.x, g.max.y))};
        // Same corner order as `p`: bottom-left, bottom-right, top-right, top-left.
        vec2 t[4] = {g.uv0, {g.uv1.x, g.uv0.y}, g.uv1, {g.uv0.x, g.uv1.y}};
        vec4 params{1.f, outlineWidth * ppu,
                    g.fakeBold && fontStyle == FontStyle::Bold ? 0.6f : 0.f, 0.f};
        out.Quad(tex, p, t, col, params, outline);
    }
}

}  // namespace platform::ui
