// The user interface as the renderer's overlay: screen widgets over the 3D pass, a
// world canvas over a 3D node through the main camera, `@Name` of a 3D node, and a
// script's screenshot of it all.
#include "../render/RenderTestUtil.h"
#include "platform/script/ScriptedInput.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace platform;
using namespace platform::ui;

class OverlayTest : public tftest::RenderTest {};

TEST_F(OverlayTest, WidgetsDrawOverTheSceneAndAScriptScreenshotsThem) {
    auto& render = OpenOffscreen(540, 1170);
    AddCamera({0, 0, -10}, {0, 0, 0});
    AddShape(PrimitiveShape::Box, {0, -3, 0}, vec3(2), vec4(0.2f, 0.3f, 0.9f, 1), "Crate");

    // A countdown ring floating over the world origin, and a play button at the bottom.
    Node* holder = scene->CreateNode("Bubble");
    Node* wc = scene->CreateNode("Timer", holder);
    wc->layer = kUILayer;
    wc->AddComponent<RectTransform>()->sizeDelta = {200, 200};
    wc->AddComponent<Canvas>()->renderMode = RenderMode::World;
    wc->SetLocalScale(vec3(0.01f));
    Image* ring =
        CreateImage(wc, "Ring", RectDef::Stretch(), Sprite::Circle(), vec4(1, 0.1f, 0.1f, 1));
    Node* canvas = CreateCanvas(*scene, "Canvas");
    Button* play = CreateButton(canvas, "Play", RectDef::At({0.5f, 0.1f}, {600, 200}), "PLAY");
    int clicks = 0;
    play->onClick.Subscribe([&] { ++clicks; });

    tftest::TempDir tmp;
    const std::string shot = tmp.path() + "/shot.png";
    {
        std::ofstream(tmp.path() + "/s.txt")
            << "tap @Play\ntap @Crate\nframes 2\nscreenshot " << shot << "\n";
    }
    std::string err;
    ScriptedInput* script = InstallInput(*scene, tmp.path() + "/s.txt", &err);
    ASSERT_TRUE(script) << err;
    for (int i = 0; i < 10 && !script->finished() && !script->failed(); ++i) Frames(1);
    ASSERT_FALSE(script->failed()) << script->error();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(render.SaveScreenshot(tftest::PicturePath("ui/overlay.png")).ok());  // for a look

    // The red ring at the screen centre (the world origin), the button's orange.
    vec4 centre = render.ReadPixel(270, 585);
    EXPECT_GT(centre.r, 0.9f);
    EXPECT_LT(centre.g, 0.2f);
    vec2 b = *ui::UISystem::Current()->ScreenPointOf(play->node());
    vec4 btn = render.ReadPixel(int(b.x) - 80, int(b.y));
    EXPECT_NEAR(btn.r, 1.f, 0.05f);
    EXPECT_NEAR(btn.g, 0.62f, 0.05f);
    // The crate's screen point is below the centre, where the camera sees it.
    auto crate = ui::UISystem::Current()->ScreenPointOf(*scene->Find("Crate"));
    ASSERT_TRUE(crate);
    EXPECT_NEAR(crate->x, 270, 0.5);
    EXPECT_LT(crate->y, 585);
    EXPECT_EQ(UI::RaycastAll({270, 585}).front().node.get(), &ring->node());
}

}  // namespace
