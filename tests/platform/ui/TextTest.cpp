// Text layout with the game's font: faces found, scripts covered, wrapping, fit.
#include "UITestEnv.h"
#include "platform/ui/Font.h"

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
    for (float w : l.lineWidths) EXPECT_LE(w, s.maxWidth);
    EXPECT_NEAR(l.size.y, 2 * l.lineHeight + l.lineHeight, l.lineHeight * 0.3f);

    // A word longer than the line is cut where it overflows.
    s.maxWidth = one * 0.6f;
    l = f.Layout("Tank", s);
    EXPECT_GE(l.lineWidths.size(), 2u);

    // Chinese breaks anywhere; explicit new lines always break.
    s.maxWidth = 50 * 3.5f;
    l = f.Layout("坦克工厂坦克工厂", s);
    EXPECT_EQ(l.lineWidths.size(), 3u);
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

}  // namespace
