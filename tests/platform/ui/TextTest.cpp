// Text layout with the game's font: faces found, scripts covered, wrapping, fit.
#include "UITestEnv.h"
#include "platform/json/Json.h"
#include "platform/render/GlTexture.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Font.h"
#include "platform/ui/GlTarget.h"

#include <GLES3/gl3.h>

namespace {

using namespace platform;
using namespace platform::ui;

std::string LineText(const TextLayout& l, int line) {
    std::string s;
    for (auto& g : l.glyphs) {
        if (g.line == line && g.codepoint < 128) s += char(g.codepoint);
    }
    return s;
}

TEST(Font, FacesAreFoundAndAMissingOneNamesItsPackage) {
    EXPECT_TRUE(Font::CheckFonts().ok()) << Font::CheckFonts().error();
    ASSERT_TRUE(Font::Default().ok());
    Status st =
        Font::FindFace("No Such Family Sans", FontStyle::Normal, "fonts-nosuch", nullptr, nullptr);
    ASSERT_FALSE(st.ok());
    EXPECT_NE(st.error().find("\"No Such Family Sans\" not found"), std::string::npos)
        << st.error();
    EXPECT_NE(st.error().find("apt-get install fonts-nosuch"), std::string::npos) << st.error();
}

TEST(Font, LayoutWrapsBetweenWordsAndBetweenCjkCharacters) {
    Font& f = Font::Default();
    LayoutSettings s;
    s.size = 50;
    const float one = f.Layout("Tank", s).size.x;
    ASSERT_GT(one, 50);

    // Room for about two words: breaks at spaces, never inside a word; the spaces at
    // the break are not counted in any line's width.
    s.maxWidth = one * 2.4f;
    TextLayout l = f.Layout("Tank Tank Tank Tank Tank", s);
    ASSERT_EQ(l.lineWidths.size(), 3u);
    EXPECT_EQ(LineText(l, 0), "TankTank");
    EXPECT_EQ(LineText(l, 2), "Tank");
    EXPECT_EQ(l.cutWords, 0);
    for (float w : l.lineWidths) EXPECT_LE(w, s.maxWidth);
    EXPECT_NEAR(l.size.y, 2 * l.lineHeight + l.lineHeight, l.lineHeight * 0.3f);

    // A word longer than the line is cut where it overflows.
    s.maxWidth = one * 0.6f;
    l = f.Layout("Tank", s);
    EXPECT_GE(l.lineWidths.size(), 2u);
    EXPECT_GE(l.cutWords, 1) << "the cut is told, so a fitting label can shrink instead";

    // Chinese breaks anywhere; explicit new lines always break.
    s.maxWidth = 50 * 3.5f;
    l = f.Layout("坦克工厂坦克工厂", s);
    EXPECT_EQ(l.lineWidths.size(), 3u);
    EXPECT_EQ(l.cutWords, 0) << "a break between Chinese characters cuts no word";
    s.maxWidth = 0;
    l = f.Layout("a\nb\n\nc", s);
    EXPECT_EQ(l.lineWidths.size(), 4u);
    EXPECT_EQ(l.missingGlyphs, 0);
    // A broken UTF-8 byte is not a crash (drawn as the replacement mark or nothing).
    l = f.Layout(std::string("ok\xff\xfe"), s);
    EXPECT_GE(l.glyphs.size(), 2u);
}

class TextWidgetTest : public tftest::UITest {};

TEST_F(TextWidgetTest, BestFitShrinksALongLabelIntoItsBox) {
    Node* canvas = CreateCanvas(*scene, "Canvas");
    Text* t = CreateText(canvas, "Label", RectDef::At({0.5f, 0.5f}, {300, 80}),
                         "Продолжить без рекламы", 60);
    t->wrap = false;
    EXPECT_GT(t->layout().size.x, 300);
    t->bestFit = true;
    EXPECT_LE(t->layout().size.x, 300.5f);
    EXPECT_LT(t->usedSize(), 60);
    EXPECT_GE(t->usedSize(), t->minSize);
}

// A wrapping label that fits its box in two lines still shrinks when one of its
// words is longer than the box is wide: a name cut in two ("Kestrelmoo / r") reads
// as two words.
TEST_F(TextWidgetTest, BestFitShrinksAWrappedLabelUntilNoWordIsCut) {
    Node* canvas = CreateCanvas(*scene, "Canvas");
    Text* t = CreateText(canvas, "Label", RectDef::At({0.5f, 0.5f}, {276, 96}),
                         "Kestrelmoor Insight", 40);
    t->fontStyle = FontStyle::Bold;
    t->bestFit = true;
    t->minSize = 24.f;
    EXPECT_EQ(t->layout().cutWords, 0);
    EXPECT_LT(t->usedSize(), 40);
    EXPECT_EQ(t->layout().lineWidths.size(), 2u);
    for (float w : t->layout().lineWidths) EXPECT_LE(w, 276.5f);
    // Words that fit keep the full size.
    t->text = "Kestrel Insight";
    EXPECT_EQ(t->usedSize(), 40);
}

}  // namespace

namespace {

// The build prepares every glyph of the game's texts (GlyphAtlas.bin, read at start):
// showing any language, in either style, rasterises nothing; a character outside those
// texts is still made when first shown, once, with the same metrics in both styles'
// stand-in bold.
TEST(Font, TheLanguageTablesGlyphsArePreparedAndARareOneIsMadeOnce) {
    Font& f = Font::Default();
    ASSERT_TRUE(f.ok());
    const int before = f.rasterisedGlyphs();
    int texts = 0;
    for (const char* folder : {"I18n", "I18nBase"}) {
        for (const std::string& name : Resources::List(folder, ".json")) {
            auto table = Resources::LoadJson(std::string(folder) + "/" + name);
            ASSERT_TRUE(table && table->is_object()) << folder << "/" << name;
            for (auto& [key, value] : table->items()) {
                if (!value.is_string()) continue;
                for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
                    LayoutSettings s;
                    s.style = style;
                    f.Layout(value.get<std::string>(), s);
                }
                ++texts;
            }
        }
    }
    EXPECT_GT(texts, 50);
    EXPECT_EQ(f.rasterisedGlyphs(), before) << "glyphs made while showing the tables";

    LayoutSettings s;
    const char* rare = "\xE9\xBE\x98";  // U+9F98, in no table
    TextLayout regular = f.Layout(rare, s);
    EXPECT_EQ(f.rasterisedGlyphs(), before + 1);
    s.style = FontStyle::Bold;
    TextLayout bold = f.Layout(rare, s);
    EXPECT_EQ(f.rasterisedGlyphs(), before + 1) << "the stand-in bold shares the picture";
    ASSERT_EQ(regular.glyphs.size(), 1u);
    ASSERT_EQ(bold.glyphs.size(), 1u);
    EXPECT_EQ(regular.glyphs[0].uv0, bold.glyphs[0].uv0);
    EXPECT_TRUE(bold.glyphs[0].fakeBold);
    EXPECT_NEAR(bold.size.x - regular.size.x, Font::kFakeBold * s.size / Font::kBaseSize, 1e-4f);
}

}  // namespace

namespace {

// The prepared atlas keeps the Latin glyphs in its first rows, then the Cyrillic ones,
// then the ideographs, so a game in English reads and uploads only the first part of it
// (the rows are read as glyphs in them are first laid out).
TEST(Font, ThePreparedGlyphsRunFromLatinToCyrillicToTheIdeographs) {
    Font& f = Font::Default();
    ASSERT_TRUE(f.ok());
    const char* const scripts[] = {"Tank Foundry 0123", "Играть Уровень", "开始坦克"};
    float top[3], bottom[3];  // atlas rows each script's glyphs span
    for (int i = 0; i < 3; ++i) {
        top[i] = float(Font::kAtlasMaxHeight);
        bottom[i] = 0;
        for (FontStyle style : {FontStyle::Normal, FontStyle::Bold}) {
            LayoutSettings s;
            s.style = style;
            for (const LaidGlyph& g : f.Layout(scripts[i], s).glyphs) {
                top[i] = std::min(top[i], g.uv1.y);  // uv1.y: the glyph's first row
                bottom[i] = std::max(bottom[i], g.uv0.y);
            }
        }
    }
    EXPECT_LT(bottom[0], top[1]);
    EXPECT_LT(bottom[1], top[2]);
    EXPECT_LE(bottom[0], Font::kAtlasMaxHeight / 4) << "a quarter of the tallest atlas";
}

// The atlas is as tall as its glyphs need and grows when new ones come: a layout made
// before it grew still points at its own glyph's pixels (coordinates are atlas pixels),
// and the picture below them is unchanged.
TEST(Font, TheAtlasGrowsAndEarlierLayoutsStillPointAtTheirGlyphs) {
    Font& f = Font::Default();
    ASSERT_TRUE(f.ok());
    const Texture& atlas = f.atlas();
    EXPECT_EQ(atlas.width, Font::kAtlasWidth);
    EXPECT_LT(atlas.height, Font::kAtlasMaxHeight) << "the prepared glyphs fit in fewer rows";
    EXPECT_EQ(atlas.height % Font::kAtlasRowStep, 0);

    const TextLayout before = f.Layout("Tank", {});
    ASSERT_EQ(before.glyphs.size(), 4u);
    auto pixels = [&](const LaidGlyph& g) {
        const int x0 = int(g.uv0.x), y0 = int(g.uv1.y), x1 = int(g.uv1.x), y1 = int(g.uv0.y);
        EXPECT_TRUE(x0 >= 0 && x1 <= atlas.width && y0 >= 0 && y1 <= atlas.height && x0 < x1 &&
                    y0 < y1);
        atlas.RestorePixels();  // released once a GPU copy has them (another test's draw)
        std::vector<uint8_t> out;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) out.push_back(atlas.pixels[size_t(y) * atlas.width + x]);
        return out;
    };
    std::vector<std::vector<uint8_t>> was;
    for (const LaidGlyph& g : before.glyphs) was.push_back(pixels(g));

    // Characters in no table (a run of rare CJK ideographs) until the atlas grows.
    const int height = atlas.height;
    const uint32_t version = atlas.version;
    for (uint32_t cp = 0x9F00; atlas.height == height && cp < 0x9F80; ++cp) {
        char utf8[4] = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)),
                        char(0x80 | (cp & 0x3F)), 0};
        f.Prepare(utf8);
    }
    ASSERT_GT(atlas.height, height) << "new glyphs made the atlas taller";
    EXPECT_EQ(atlas.height % Font::kAtlasRowStep, 0);
    EXPECT_NE(atlas.version, version) << "the GPU copy is made again";

    const TextLayout after = f.Layout("Tank", {});
    ASSERT_EQ(after.glyphs.size(), before.glyphs.size());
    for (size_t i = 0; i < before.glyphs.size(); ++i) {
        EXPECT_EQ(after.glyphs[i].uv0, before.glyphs[i].uv0);
        EXPECT_EQ(after.glyphs[i].uv1, before.glyphs[i].uv1);
        EXPECT_EQ(pixels(before.glyphs[i]), was[i]) << "glyph " << i << " moved in the atlas";
    }
}

// The atlas's CPU copy goes once the GPU has it: another context's copy is made again
// from the prepared file's rows and the glyphs made at run time, pixel for pixel.
TEST(Font, TheAtlasDropsItsCpuCopyOnceUploadedAndRemakesItForAnotherContext) {
    Font& f = Font::Default();
    ASSERT_TRUE(f.ok());
    // Prepared glyphs (Latin, Cyrillic) and some made here (ideographs in no table).
    const int made = f.rasterisedGlyphs();
    f.Prepare("Tank \xD0\x91\xD0\xBE\xD0\xB9 \xE9\xB9\x80\xE9\xB9\x81\xE9\xB9\x82");
    EXPECT_GT(f.rasterisedGlyphs(), made);
    const Texture& atlas = f.atlas();
    atlas.RestorePixels();
    const std::vector<uint8_t> expected = atlas.pixels;
    ASSERT_EQ(expected.size(), size_t(atlas.width) * atlas.height);

    // The first rows of the interface's copy, through a framebuffer (red is the atlas).
    auto readBack = [&](unsigned name) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        std::vector<uint8_t> rgba(size_t(atlas.width) * atlas.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, atlas.width, atlas.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glDeleteFramebuffers(1, &fbo);
        std::vector<uint8_t> red(rgba.size() / 4);
        for (size_t i = 0; i < red.size(); ++i) red[i] = rgba[i * 4];
        return red;
    };
    for (const char* which : {"first", "another"}) {
        SCOPED_TRACE(std::string(which) + " context");
        tftest::GlTarget target(4, 4);
        ASSERT_TRUE(target.ok()) << target.error();
        const std::vector<uint8_t> drawn = readBack(gl::InterfaceTexture(atlas).name);
        EXPECT_TRUE(atlas.pixels.empty()) << "the GPU has the pixels";
        EXPECT_TRUE(atlas.IsComplete());
        EXPECT_TRUE(drawn == expected) << "the atlas on the GPU is not the atlas laid out";
    }
}

}  // namespace
