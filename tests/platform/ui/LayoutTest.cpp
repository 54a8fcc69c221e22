// Rect layout: anchors, pivots and the canvas scale on different screens.
#include "UITestEnv.h"

namespace {

using namespace platform;
using namespace platform::ui;

class LayoutTest : public tftest::UITest {};

// Corners of a node's rectangle on the screen (bottom-left, top-right), pixels.
std::pair<vec2, vec2> ScreenBox(Node* n) {
    auto c = n->GetComponent<RectTransform>()->GetWorldCorners();
    return {vec2(c[0]), vec2(c[2])};
}

TEST_F(LayoutTest, TheSameMenuOnTwoScreenSizes) {
    Node* canvas = CreateCanvas(*scene, "Canvas");
    // A bar across the top, a square pinned to the bottom-right corner, a centred
    // button, and a child stretched inside the bar with a margin.
    RectDef bar;
    bar.anchorMin = {0, 1};
    bar.anchorMax = {1, 1};
    bar.pivot = {0.5f, 1};
    bar.size = {0, 200};
    Node* top = CreateUINode(canvas, "Top", bar);
    Node* corner = CreateUINode(canvas, "Corner", RectDef::At({1, 0}, {100, 100}, {-20, 20}));
    Node* middle = CreateUINode(canvas, "Middle", RectDef::At({0.5f, 0.5f}, {400, 100}));
    Node* inner = CreateUINode(top, "Inner", RectDef::Stretch(10));

    struct Screen {
        int w, h;
        float scale;
    };
    for (Screen s : {Screen{540, 1170, 540.f / 1248.f}, Screen{1248, 2688, 1.f},
                     Screen{1080, 1920, 1920.f / 2688.f}}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        Application::SetScreenSize(s.w, s.h);
        Frames(1);
        const float W = float(s.w), H = float(s.h), k = s.scale;
        EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), k);

        auto [tmin, tmax] = ScreenBox(top);
        EXPECT_NEAR(tmin.x, 0, 1e-3);
        EXPECT_NEAR(tmax.x, W, 1e-3);
        EXPECT_NEAR(tmax.y, H, 1e-3);
        EXPECT_NEAR(tmin.y, H - 200 * k, 1e-3);

        auto [cmin, cmax] = ScreenBox(corner);
        EXPECT_NEAR(cmax.x, W - 20 * k, 1e-3);
        EXPECT_NEAR(cmin.y, 20 * k, 1e-3);
        EXPECT_NEAR(cmax.x - cmin.x, 100 * k, 1e-3);

        vec2 mid = CentreOf(middle);
        EXPECT_NEAR(mid.x, W / 2, 1e-3);
        EXPECT_NEAR(mid.y, H / 2, 1e-3);
        EXPECT_NEAR(middle->position().x, W / 2, 1e-3)
            << "a widget's world position is its pivot in pixels";

        auto [imin, imax] = ScreenBox(inner);
        EXPECT_NEAR(imin.x, 10 * k, 1e-3);
        EXPECT_NEAR(imax.x, W - 10 * k, 1e-3);
        EXPECT_NEAR(imax.y, H - 10 * k, 1e-3);
    }
}

TEST_F(LayoutTest, MovingTheNodeMovesTheAnchoredPositionAndSurvivesAResize) {
    Node* canvas = CreateCanvas(*scene, "Canvas");
    Node* row = CreateUINode(canvas, "Row", RectDef::At({0, 1}, {300, 100}, {50, -50}));
    Frames(1);
    auto* rt = row->GetComponent<RectTransform>();
    EXPECT_EQ(rt->anchoredPosition(), vec2(50, -50));
    // A tween slides the row by moving its node, in pixels of world space.
    row->SetPosition(row->position() + vec3(100, 0, 0));
    const float k = canvas->GetComponent<Canvas>()->scaleFactor();
    EXPECT_NEAR(rt->anchoredPosition().x, 50 + 100 / k, 1e-2);
    Application::SetScreenSize(1248, 2688);
    Frames(1);
    EXPECT_NEAR(rt->anchoredPosition().x, 50 + 100 / k, 1e-2);
    EXPECT_NEAR(row->position().x, 50 + 100 / k, 1e-2) << "scale 1: units are pixels";
    EXPECT_NEAR(row->position().y, 2688 - 50, 1e-2);
}

TEST_F(LayoutTest, WorldCanvasesAnd3DNodesShowThroughTheCamera) {
    // A camera looking down -z at a 10 m wide, 20 m tall view centred on the origin.
    UISystem::SetCameraViewProjection(
        [] { return std::optional<glm::mat4>(glm::ortho(-5.f, 5.f, -10.f, 10.f, -100.f, 100.f)); });
    Node* world = scene->CreateNode("Bubble");
    world->SetPosition({2.5f, 5.f, 0.f});
    Node* canvas = scene->CreateNode("Timer", world);
    canvas->layer = kUILayer;
    canvas->AddComponent<RectTransform>()->sizeDelta = {200, 200};
    canvas->AddComponent<Canvas>()->renderMode = RenderMode::World;
    canvas->SetLocalScale(vec3(0.01f));  // 200 units = 2 m
    Image* ring = CreateImage(canvas, "Ring", RectDef::Stretch());
    Frames(1);
    // (2.5, 5) m is three quarters across and up the screen.
    auto at = ui->ScreenPointOf(ring->node());
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->x, 540 * 0.75f, 1e-2);
    EXPECT_NEAR(at->y, 1170 * 0.75f, 1e-2);
    EXPECT_EQ(UI::RaycastAll(*at).size(), 1u);
    EXPECT_TRUE(UI::RaycastAll(*at + vec2(54 * 1.2f, 0)).empty())
        << "1 m is 54 px; the ring is 2 m wide";
    auto node3d = ui->ScreenPointOf(*world);
    ASSERT_TRUE(node3d);
    EXPECT_NEAR(node3d->x, 405, 1e-2);
    UISystem::SetCameraViewProjection(nullptr);
    EXPECT_FALSE(ui->ScreenPointOf(*world)) << "no camera: a 3D node cannot be placed";
    EXPECT_TRUE(UI::RaycastAll(*at).empty());
}

TEST_F(LayoutTest, ReferencePositionsAreProportionalToTheScreen) {
    EXPECT_EQ(UI::ReferenceToScreen({0, 0}), vec2(0, 0));
    EXPECT_EQ(UI::ReferenceToScreen({1248, 2688}), vec2(540, 1170));
    EXPECT_EQ(UI::ReferenceToScreen({624, 1344}), vec2(270, 585));
    EXPECT_EQ(UI::ScreenToReference({270, 585}), vec2(624, 1344));
}

}  // namespace
