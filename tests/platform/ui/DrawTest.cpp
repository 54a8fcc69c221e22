// The user interface drawn with OpenGL ES into an offscreen picture: text in all
// five scripts, the default widget looks and fills, checked by their pixels. The
// pictures are written to test-pictures/ui/ in the build folder for a look.
#include "GlTarget.h"
#include "UITestEnv.h"

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

using namespace platform;
using namespace platform::ui;

class DrawTest : public tftest::UITest {};

using tftest::PicturePath;

// Counts pixels in a box whose colour is near `rgb` (each channel within `tol`).
int CountNear(tftest::GlTarget& gl, int x0, int y0, int x1, int y1, uint32_t rgb, int tol = 40) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            uint32_t p = gl.Pixel(x, y);
            int dr = std::abs(int(p >> 24) - int(rgb >> 16)),
                dg = std::abs(int((p >> 16) & 255) - int((rgb >> 8) & 255)),
                db = std::abs(int((p >> 8) & 255) - int(rgb & 255));
            n += dr <= tol && dg <= tol && db <= tol;
        }
    }
    return n;
}

TEST_F(DrawTest, TextInAllFiveScriptsIsDrawn) {
    tftest::GlTarget gl(540, 1170);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Node* canvas = CreateCanvas(*scene, "Canvas");
    const char* lines[] = {"Tank Foundry", "Танковый завод", "坦克工厂", "タンク工場", "탱크 공장"};
    std::vector<Text*> texts;
    for (int i = 0; i < 5; ++i) {
        Text* t = CreateText(canvas, "Line" + std::to_string(i),
                             RectDef::At({0.5f, 0.85f - 0.15f * float(i)}, {1100, 200}), lines[i],
                             110, vec4(1.f));
        t->outlineWidth = 4.f;
        t->outlineColor = {0.05f, 0.1f, 0.3f, 1.f};
        if (i == 0) t->fontStyle = FontStyle::Bold;
        texts.push_back(t);
    }
    Frames(1);
    for (Text* t : texts) {
        EXPECT_EQ(t->layout().missingGlyphs, 0) << t->text;
        EXPECT_GT(t->layout().glyphs.size(), 3u) << t->text;
    }
    gl.Clear(0.25f, 0.45f, 0.7f);
    ui->Draw(540, 1170);
    ASSERT_TRUE(gl.SavePng(PicturePath("ui/scripts.png")));
    // Every line leaves white glyph pixels and dark outline pixels in its band.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(lines[i]);
        const int cy = int(1170 * (0.85f - 0.15f * float(i)));
        EXPECT_GT(CountNear(gl, 20, cy - 40, 520, cy + 40, 0xFFFFFF, 30), 300);
        EXPECT_GT(CountNear(gl, 20, cy - 40, 520, cy + 40, 0x0D1A4D, 40), 100);
    }
    // Between the lines the background is untouched.
    EXPECT_EQ(CountNear(gl, 20, 1170 * 0.85 - 100, 520, 1170 * 0.85 - 80, 0x4073B3, 6), 500 * 20);
}

TEST_F(DrawTest, DefaultWidgetsAndFillsLookRight) {
    tftest::GlTarget gl(540, 1170);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Node* canvas = CreateCanvas(*scene, "Canvas");
    Image* panel = CreatePanel(canvas, "Panel", RectDef::Stretch(60));
    CreateText(&panel->node(), "Title", RectDef::At({0.5f, 1}, {1000, 200}, {0, -40}), "SETTINGS",
               96)
        ->fontStyle = FontStyle::Bold;
    Button* play =
        CreateButton(&panel->node(), "Play", RectDef::At({0.5f, 0.12f}, {640, 200}), "PLAY");
    Button* off = CreateButton(&panel->node(), "Off", RectDef::At({0.5f, 0.22f}, {640, 160}),
                               "LOCKED", Theme::Default().secondary);
    off->interactable = false;
    CreateToggle(&panel->node(), "Music", RectDef::At({0.5f, 0.78f}, {700, 110}), "Music", true);
    CreateToggle(&panel->node(), "Vibration", RectDef::At({0.5f, 0.72f}, {700, 110}), "Vibration",
                 false);
    InputField* name = CreateInputField(&panel->node(), "Name",
                                        RectDef::At({0.5f, 0.64f}, {800, 130}), "Your name", 16);
    name->SetText("Player4242");
    // A health bar (horizontal fill) and a countdown ring (radial fill from the top).
    Image* back = CreateImage(&panel->node(), "LifeBack", RectDef::At({0.5f, 0.55f}, {800, 60}),
                              Sprite::RoundedRect(16), vec4(0.1f, 0.1f, 0.1f, 1));
    back->type = ImageType::Sliced;
    Image* life =
        CreateImage(&back->node(), "Life", RectDef::Stretch(), nullptr, vec4(0.2f, 0.85f, 0.3f, 1));
    life->type = ImageType::Filled;
    life->fillAmount = 0.3f;
    Image* ring = CreateImage(&panel->node(), "Ring", RectDef::At({0.3f, 0.42f}, {260, 260}),
                              Sprite::Ring(0.25f), vec4(1, 0.8f, 0.1f, 1));
    ring->type = ImageType::Filled;
    ring->fillMethod = FillMethod::Radial360;
    ring->fillOrigin = FillOrigin::RadialTop;
    ring->fillAmount = 0.75f;
    CreateJoystick(&panel->node(), "Stick", RectDef::At({0.7f, 0.42f}, {300, 300}));
    Frames(1);
    gl.Clear(0.3f, 0.55f, 0.35f);
    ui->Draw(540, 1170);
    ASSERT_TRUE(gl.SavePng(PicturePath("ui/widgets.png")));

    // The health bar: green over its first 30 %, dark after.
    auto corners = life->node().GetComponent<RectTransform>()->GetWorldCorners();
    const float x0 = corners[0].x, x1 = corners[1].x, y = (corners[0].y + corners[2].y) / 2;
    auto px = [&](float fx, float fy) { return gl.Pixel(int(fx), int(fy)) >> 8; };
    EXPECT_EQ(CountNear(gl, int(x0 + 10), int(y), int(x0 + 11), int(y) + 1, 0x33D94D, 12), 1)
        << std::hex << px(x0 + 10, y);
    EXPECT_EQ(CountNear(gl, int(x0 + (x1 - x0) * 0.5f), int(y), int(x0 + (x1 - x0) * 0.5f) + 1,
                        int(y) + 1, 0x1A1A1A, 12),
              1)
        << std::hex << px(x0 + (x1 - x0) * 0.5f, y);
    // The ring: three quarters clockwise from the top, so the top-left quarter is empty.
    vec2 c = CentreOf(&ring->node());
    // Middle of the ring's band (outer radius 130 units, band a quarter of it), on a diagonal.
    const float d = 114 * canvas->GetComponent<Canvas>()->scaleFactor() * 0.7071f;
    for (vec2 q : {vec2(d, d), vec2(d, -d), vec2(-d, -d)}) {
        EXPECT_EQ(CountNear(gl, int(c.x + q.x), int(c.y + q.y), int(c.x + q.x) + 1,
                            int(c.y + q.y) + 1, 0xFFCC1A, 20),
                  1)
            << q.x << "," << q.y;
    }
    EXPECT_EQ(
        CountNear(gl, int(c.x - d), int(c.y + d), int(c.x - d) + 1, int(c.y + d) + 1, 0xFFCC1A, 20),
        0);
    // The play button's orange, and the locked button drawn greyed out (not its blue).
    vec2 pc = CentreOf(&play->node());
    EXPECT_GT(CountNear(gl, int(pc.x) - 120, int(pc.y) - 30, int(pc.x) + 120, int(pc.y) + 30,
                        0xFF9E29, 20),
              500);
    vec2 oc = CentreOf(&off->node());
    EXPECT_EQ(CountNear(gl, int(oc.x) - 120, int(oc.y) - 20, int(oc.x) + 120, int(oc.y) + 20,
                        0x3D8FF5, 20),
              0);
}

// Pictures of any size reach their rectangle's edges: the renderer keeps them in GL
// copies padded to sizes that are not powers of two, and clamped sampling in the last
// half texel must read the picture's last row and column, not the margin. Each picture
// is green with a red right column and a blue top row; a nearest-filtered one stays
// crisp between its texels (the shader snaps to them).
TEST_F(DrawTest, PicturesOfAnySizeKeepTheirEdges) {
    struct Case {
        int w, h;
        bool smooth;
    };
    const Case cases[] = {{4, 4, true}, {5, 3, true}, {96, 64, true}, {2, 2, false}, {1, 1, true}};
    tftest::GlTarget gl(540, 1170);
    ASSERT_TRUE(gl.ok()) << gl.error();
    Node* canvas = CreateCanvas(*scene, "Canvas");
    std::vector<Image*> images;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        auto t = std::make_shared<Texture>(c.w, c.h, 4);
        t->smooth = c.smooth;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const uint32_t rgb = c.w == 1       ? 0xFF00FF
                                     : y == c.h - 1 ? 0x0000FF  // rows run bottom to top
                                     : x == c.w - 1 ? 0xFF0000
                                                    : 0x00FF00;
                uint8_t* p = &t->pixels[(size_t(y) * c.w + x) * 4];
                p[0] = uint8_t(rgb >> 16), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb),
                p[3] = 255;
            }
        }
        images.push_back(CreateImage(canvas, "Picture" + std::to_string(i),
                                     RectDef::At({0.5f, 0.85f - 0.17f * float(i)}, {800, 300}),
                                     Sprite::FromTexture(std::move(t), "Picture"), vec4(1.f)));
    }
    Frames(1);
    gl.Clear(0.5f, 0.5f, 0.5f);
    ui->Draw(540, 1170);
    ASSERT_TRUE(gl.SavePng(PicturePath("ui/picture-edges.png")));
    auto near = [&](float x, float y, uint32_t rgb) {
        return CountNear(gl, int(x), int(y), int(x) + 1, int(y) + 1, rgb, 12) == 1;
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto corners = images[i]->node().GetComponent<RectTransform>()->GetWorldCorners();
        const float x0 = corners[0].x, x1 = corners[1].x, y0 = corners[0].y, y1 = corners[2].y;
        const float xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
        // Pixels whose centres lie half a pixel to a pixel and a half inside the edge.
        const float right = std::floor(x1 - 1.f), top = std::floor(y1 - 1.f);
        if (c.w == 1) {
            EXPECT_TRUE(near(xm, ym, 0xFF00FF) && near(right, top, 0xFF00FF) &&
                        near(x0 + 1, y0 + 1, 0xFF00FF))
                << std::hex << (gl.Pixel(int(right), int(top)) >> 8);
            continue;
        }
        EXPECT_TRUE(near(right, ym - 2, 0xFF0000))
            << std::hex << (gl.Pixel(int(right), int(ym - 2)) >> 8);
        EXPECT_TRUE(near(xm - 2, top, 0x0000FF))
            << std::hex << (gl.Pixel(int(xm - 2), int(top)) >> 8);
        EXPECT_TRUE(near(x0 + 1, y0 + 1, 0x00FF00))
            << std::hex << (gl.Pixel(int(x0 + 1), int(y0 + 1)) >> 8);
        if (!c.smooth) {
            // Two texels across: either side of the middle, each texel's own colour.
            EXPECT_TRUE(near(xm - 2, y0 + 1, 0x00FF00) && near(xm + 2, y0 + 1, 0xFF0000))
                << std::hex << (gl.Pixel(int(xm - 2), int(y0 + 1)) >> 8) << " "
                << (gl.Pixel(int(xm + 2), int(y0 + 1)) >> 8);
        }
    }
}

}  // namespace
