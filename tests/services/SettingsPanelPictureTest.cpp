// The settings panel as the player sees it, drawn offscreen over an empty scene and
// written to test-pictures/services/settings.png in the build folder.
#include "services/ServicesTestEnv.h"

#include "platform/render/RenderSystem.h"
#include "platform/ui/UI.h"

#include <filesystem>

using namespace platform;
using namespace Quavel::GameUtils;

namespace {

class SettingsPicture : public tftest::ServicesTest {};

TEST_F(SettingsPicture, ThePanelIsDrawnWithItsButtonsTintsFlagAndVersion) {
    auto& render = scene->GetOrAddSystem<RenderSystem>();
    RenderSettings rs;
    rs.backend = RenderBackendKind::Offscreen;
    rs.width = 540;
    rs.height = 1170;
    if (!render.Open(rs).ok() || render.backend() != RenderBackendKind::Offscreen)
        GTEST_SKIP() << "no offscreen GL context on this machine";
    auto& ui = scene->GetOrAddSystem<ui::UISystem>();
    render.AddOverlay([&ui](int w, int h) { ui.Draw(w, h); });

    Launch();
    hub->qvConfig->SoundMusic = true;        // show all three switches
    hub->dataManager->SetSoundMusic(false);  // one of them off: grey
    SettingManager* s = hub->settingManager.get();
    s->Show();
    Frames(2);
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("services/settings.png")).ok());

    // The "on" effects button is white and the "off" music button grey, where they are.
    auto centre = [&](const Ref<ui::Button>& b) {
        vec3 c = b->GetComponent<ui::RectTransform>()->worldCenter();
        // left part of the button, away from its label
        return render.ReadPixel(int(c.x) - 150, int(c.y));
    };
    vec4 on = centre(s->bSoundEffect), off = centre(s->bSoundMusic);
    EXPECT_GT(on.r, 0.9f);
    EXPECT_NEAR(off.r, 0.7f, 0.06f);
}

}  // namespace
