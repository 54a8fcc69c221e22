// Text layout: UTF-8, line breaks and the glyphs' quads (see FontLayout.h).
#include "platform/ui/FontLayout.h"

#include <algorithm>
#include <vector>

namespace platform::ui {

// ---------------------------------------------------------------- UTF-8

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F, extra = 1;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F, extra = 2;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07, extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            if (i + size_t(k) >= s.size()) {
                bad = true;
                break;
            }
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (bad) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
    }
    return out;
}

size_t CountCodePoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

namespace {

// Chinese, Japanese and Korean characters may break a line anywhere.
bool IsCjk(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
           (cp >= 0x3000 && cp <= 0x303F);
}

// A glyph on its line; x: its pen position in text units.
struct Placed {
    uint32_t cp;
    const AtlasGlyph* g;
    float x;
};
using Line = std::vector<Placed>;

// Puts glyphs on lines at the pen, wrapping at `limit` (text units): after a space,
// or anywhere in Chinese, Japanese and Korean; a word with no place to break is cut.
class LineBreaker {
public:
    LineBreaker(float k, float limit) : k_(k), limit_(limit) {}

    // A new line that the text asks for ('\n').
    void BreakHere() {
        lines.emplace_back();
        penX_ = 0;
        lastBreak_ = -1;
    }
    // Moves the pen by `dx` text units (kerning).
    void Move(float dx) { penX_ += dx; }
    // Puts `g` at the pen, first wrapping when it would pass the limit; counts a cut
    // word in `cutWords`.
    void Add(uint32_t cp, const AtlasGlyph& g, int& cutWords) {
        auto& cur = lines.back();
        const bool cjk = IsCjk(cp);
        if (cp == ' ') {
            lastBreak_ = int(cur.size()) + 1;
        } else if (cjk && !cur.empty()) {
            lastBreak_ = int(cur.size());
        }
        const float right = penX_ + g.advance * k_;
        if (cp != ' ' && right > limit_ && !cur.empty()) {
            if (lastBreak_ > 0 && lastBreak_ <= int(cur.size())) {
                Wrap(size_t(lastBreak_));
            } else {
                // No place to break: the word is cut (a CJK run breaks anywhere, so a
                // cut only counts inside a run of other letters).
                if (!IsCjk(cur.back().cp)) ++cutWords;
                Wrap(cur.size());
            }
        }
        lines.back().push_back({cp, &g, penX_});
        penX_ += g.advance * k_;
        if (cjk) lastBreak_ = int(lines.back().size());
    }

    std::vector<Line> lines = std::vector<Line>(1);

private:
    // The current line's glyphs from `from` on go to a new line.
    void Wrap(size_t from) {
        auto& cur = lines.back();
        Line moved(cur.begin() + ptrdiff_t(from), cur.end());
        cur.resize(from);
        // Spaces at the start of the wrapped line are dropped.
        size_t skip = 0;
        while (skip < moved.size() && moved[skip].cp == ' ') ++skip;
        moved.erase(moved.begin(), moved.begin() + ptrdiff_t(skip));
        float shift = moved.empty() ? 0.f : moved.front().x;
        for (auto& p : moved) p.x -= shift;
        penX_ = moved.empty() ? 0.f : moved.back().x + moved.back().g->advance * k_;
        lines.push_back(std::move(moved));
        lastBreak_ = -1;
    }

    float k_, limit_;
    float penX_ = 0;
    int lastBreak_ = -1;  // index in the current line where a new line may start
};

// A line's width: it ends at the last non-space glyph's advance.
float LineWidth(const Line& l, float k) {
    for (size_t i = l.size(); i-- > 0;) {
        if (l[i].cp != ' ') return l[i].x + l[i].g->advance * k;
    }
    return 0.f;
}

// The quads of line `li`, whose baseline is at `baseline` (text units, y up).
void AddQuads(const Line& line, int li, float baseline, float k, TextLayout& out) {
    for (auto& p : line) {
        if (!p.g->hasBitmap) continue;
        const auto& g = *p.g;
        LaidGlyph lg;
        lg.min = {p.x + g.xoff * k, baseline - (g.yoff + float(g.h)) * k};
        lg.max = {p.x + (g.xoff + float(g.w)) * k, baseline - g.yoff * k};
        lg.uv0 = {float(g.x), float(g.y + g.h)};
        lg.uv1 = {float(g.x + g.w), float(g.y)};
        lg.line = li;
        lg.codepoint = p.cp;
        lg.fakeBold = g.fakeBold;
        out.glyphs.push_back(lg);
    }
}

}  // namespace

TextLayout LayOutText(GlyphSource& glyphs, std::string_view utf8, const LayoutSettings& s) {
    TextLayout out;
    const int style = s.style == FontStyle::Bold ? 1 : 0;
    const float k = s.size / Font::kBaseSize;
    float faceAscent = 0, faceNatural = 0;
    glyphs.LineMetrics(style, faceAscent, faceNatural);
    const float ascent = faceAscent * k;
    const float natural = faceNatural * k;
    out.lineHeight = natural * s.lineSpacing;

    LineBreaker breaker(k, s.maxWidth > 0 ? s.maxWidth : 1e30f);
    const AtlasGlyph* prev = nullptr;
    for (uint32_t cp : DecodeUtf8(utf8)) {
        if (cp == '\r') continue;
        if (cp == '\n') {
            breaker.BreakHere();
            prev = nullptr;
            continue;
        }
        if (cp == '\t') cp = ' ';
        const AtlasGlyph& g = glyphs.Get(cp, style);
        if (g.face < 0) {
            ++out.missingGlyphs;
            continue;
        }
        if (prev) breaker.Move(glyphs.Kern(style, *prev, g) * k);
        breaker.Add(cp, g, out.cutWords);
        prev = &g;
    }

    const std::vector<Line>& lines = breaker.lines;
    for (size_t li = 0; li < lines.size(); ++li) {
        const float baseline = -(ascent + float(li) * out.lineHeight);
        AddQuads(lines[li], int(li), baseline, k, out);
        float w = LineWidth(lines[li], k);
        out.lineWidths.push_back(w);
        out.size.x = std::max(out.size.x, w);
    }
    out.size.y = natural + float(lines.size() - 1) * out.lineHeight;
    return out;
}

}  // namespace platform::ui
