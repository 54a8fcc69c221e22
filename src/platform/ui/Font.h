// Font: the game's text faces and their glyph atlas.
//
// Faces: DejaVu Sans (Latin, Cyrillic; regular and bold, Debian package
// fonts-dejavu-core) with WenQuanYi Micro Hei as the fallback for Chinese, Japanese
// and Korean (package fonts-wqy-microhei), found through fontconfig and rasterised
// with stb_truetype. A missing face is an error that names the package to install.
//
// Glyphs are signed distance fields (48 px em, 8 px of distance on each side) in one
// single-channel atlas 2048 px wide, so one glyph serves every size, outlines and bold
// come from the same picture, and text stays crisp when a menu is scaled by a tween.
// The atlas is only as tall as the glyphs shown so far need (in steps of 64 rows, up to
// 2048): the game's prepared glyphs fill about 750 rows, those of the Latin and Cyrillic
// scripts the first few hundred (the atlas file keeps them in code point order), so a
// game in English holds about 330 rows, and the atlas grows when text in another script
// or new glyphs come. Layout works on the CPU alone (tests measure text without a GPU).
//
// Prepared glyphs: a new glyph costs milliseconds (a CJK one over 2 ms), so the build
// rasterises every character of the game's texts ahead (scripts/make_glyph_atlas.cpp:
// the language tables, the text assets, printable ASCII) into GlyphAtlas.bin, whose
// glyph table Default() reads at start — beside the binary, else the build's own — and
// whose pixel rows it takes into use as glyphs in them are first laid out. Showing a
// new language or name then costs a file read of some rows, not rasterising;
// characters outside those texts are still rasterised when first shown. An atlas made
// from other font files is ignored. The atlas keeps no CPU copy of its pixels: each
// upload reads the rows in use from the file again, a band at a time, and draws the
// glyphs rasterised here in from their own small copies.
//
// Font files are mapped, not read: only the pages stb_truetype touches are resident,
// and faces of one file (a collection's regular and its stand-in bold) share it.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "platform/render/Texture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

enum class FontStyle { Normal, Bold };

// Where a text sits in its box.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct LaidGlyph {
    vec2 min, max;  // quad in text units relative to the box's top-left, y up (so y <= 0)
    // Atlas pixels (x right, y down the atlas's rows), not 0..1: the atlas may grow
    // taller after the layout was made. The UI's shader divides by the atlas's size.
    vec2 uv0, uv1;
    int line = 0;
    uint32_t codepoint = 0;
    bool fakeBold = false;  // thicken when drawn (a face without a bold cut)
};

struct TextLayout {
    std::vector<LaidGlyph> glyphs;
    std::vector<float> lineWidths;
    float lineHeight = 0;
    vec2 size{0.f};         // width of the widest line, height of all lines
    int missingGlyphs = 0;  // code points no face has (drawn as nothing)
    int cutWords = 0;       // words longer than a line, cut where they overflowed
};

struct LayoutSettings {
    float size = 48;  // em size in text units
    FontStyle style = FontStyle::Normal;
    float maxWidth = 0;     // wrap at this width (0: no wrapping)
    float lineSpacing = 1;  // multiple of the natural line height
};

class Font {
public:
    static constexpr int kAtlasWidth = 2048;
    static constexpr int kAtlasMaxHeight = 2048;
    static constexpr int kAtlasRowStep = 64;  // the atlas grows by this many rows
    static constexpr float kBaseSize = 48.f;  // em size of the atlas glyphs, px
    static constexpr int kPadding = 8;        // distance range each side, px

    // The game's font (loaded on first use). When a face is missing it logs the error
    // once and lays out nothing; CheckFonts() reports the same error up front.
    static Font& Default();
    static Status CheckFonts();
    // Locates one face through fontconfig; the error names the Debian package.
    static Status FindFace(const std::string& family, FontStyle style, const std::string& package,
                           std::string* file, int* index);

    bool ok() const;
    TextLayout Layout(std::string_view utf8, const LayoutSettings& s);
    const Texture& atlas() const;
    // Rasterises the characters of `utf8` in both styles now (what is not yet there).
    void Prepare(std::string_view utf8);
    // Writes the atlas and its glyph table for Default() to read at start.
    Status SaveAtlas(const std::string& path) const;
    // Where Default() reads the prepared atlas ("": none); before its first use.
    static void SetAtlasFile(std::string path);
    // Glyphs this process rasterised itself (not read from the prepared atlas).
    int rasterisedGlyphs() const;

    // Bold for faces without a bold cut (CJK): how many atlas px the glyph grows.
    static constexpr float kFakeBold = 1.2f;

    ~Font();

private:
    Font();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// UTF-8 to code points; broken sequences become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view s);
size_t CountCodePoints(std::string_view s);

}  // namespace platform::ui
