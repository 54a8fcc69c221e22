// Engine-internal: laying text out in lines from a source of glyphs, on the CPU alone
// (tests measure text without a GPU). Font::Layout lays out over the font's atlas
// (FontAtlas.cpp); the layout itself (wrapping, kerning, the quads) is FontLayout.cpp's.
// Only src/platform/ui/Font*.cpp include this.
#pragma once

#include "platform/ui/Font.h"

#include <cstdint>
#include <string_view>

namespace platform::ui {

// A glyph as the atlas holds it, sizes in atlas px (at Font::kBaseSize). Written as
// is into the prepared atlas file's glyph table: its layout is part of that format.
struct AtlasGlyph {
    int face = -1;  // -1: no face has it
    int glyph = 0;
    float advance = 0;  // atlas px
    bool hasBitmap = false;
    bool fakeBold = false;
    int x = 0, y = 0, w = 0, h = 0;  // atlas rect (rows top to bottom of the glyph)
    float xoff = 0, yoff = 0;        // bitmap offset from the pen, y down
};

// What layout asks of a font. Styles: 0 regular, 1 bold.
class GlyphSource {
public:
    // The glyph of `cp`; it stays where it is (the layout keeps pointers to it).
    virtual const AtlasGlyph& Get(uint32_t cp, int style) = 0;
    // The kerning between two glyphs of one face, atlas px.
    virtual float Kern(int style, const AtlasGlyph& a, const AtlasGlyph& b) = 0;
    // The primary face's ascent and natural line height (ascent - descent + line gap),
    // atlas px.
    virtual void LineMetrics(int style, float& ascent, float& natural) = 0;

protected:
    ~GlyphSource() = default;
};

// `utf8` laid out with `s` (s.size > 0).
TextLayout LayOutText(GlyphSource& glyphs, std::string_view utf8, const LayoutSettings& s);

}  // namespace platform::ui
