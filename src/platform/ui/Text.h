// Text: a UTF-8 string drawn in its rectangle with the game's font (Latin, Cyrillic,
// Chinese, Japanese and Korean; see Font.h).
//
// - fontSize: em size in canvas units (the reference canvas is 1248 units wide).
// - alignment: where the block of lines sits in the rectangle, and how each line is
//   aligned.
// - wrap: break lines at the rectangle's width (between words; between any two
//   Chinese/Japanese/Korean characters); otherwise lines run past the edge.
// - bestFit: shrink the size (down to minSize) until the text fits the rectangle
//   with no word cut in two by the wrapping.
// - outlineWidth (canvas units) and outlineColor: a soft outline around each glyph.
// Text is not a ray-cast target by default, so labels never steal a press from the
// button behind them.
#pragma once

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

#include <string>

namespace platform::ui {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 48.f;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.f;
    bool bestFit = false;
    float minSize = 16.f;
    float outlineWidth = 0.f;
    vec4 outlineColor{0, 0, 0, 1};

    // The layout for the current text and rectangle (cached until they change).
    const TextLayout& layout();
    // Size the text wants at its font size (unwrapped width unless wrap is on).
    vec2 preferredSize();
    // The font size actually used after best fit.
    float usedSize();

    void Populate(DrawList& out, const DrawContext& ctx) override;

private:
    void Refresh();
    TextLayout layout_;
    std::string cachedText_;
    float cachedSize_ = -1, cachedWidth_ = -1, cachedHeight_ = -1, cachedSpacing_ = -1;
    FontStyle cachedStyle_ = FontStyle::Normal;
    bool cachedWrap_ = false, cachedFit_ = false;
    float used_ = 0;
};

}  // namespace platform::ui
