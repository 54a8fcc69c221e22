// The forge as the player sees it, drawn offscreen: a fresh install, and three parts
// of different tiers equipped. The pictures are written to test-pictures/forge/ in the
// build folder for a look; the checks read
// the pixels where the slots and the display tank's parts are drawn.
#include "TestEnv.h"
#include "content/Forge.h"
#include "content/GameScene.h"
#include "flow/Game.h"
#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "forge/Tank.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

using namespace platform;
using namespace Quavel;

namespace {

class ForgePictureTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        render = OpenPhoneScreen();
        if (!render) GTEST_SKIP() << kNoOffscreen;
    }

    // The game's home scene, seen by a camera framing the forge.
    void BuildAndDraw(const char* picture) {
        Node* cam = scene->CreateNode("ForgeCamera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 50;
        cam->SetPosition(content::kForgeCentre +
                         vec3(0, 11.5f, 9.5f) * content::kForgeScale * 1.1f);
        cam->LookAt(content::kForgeCentre + vec3(0, 0, 0.6f));
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
        Frames(60);  // the home entry, the gauges' fill and the parts' pop are over
        forge = QVBehaviour::GAME->menuForge.get();
        ASSERT_NE(forge, nullptr);
        ASSERT_TRUE(
            render->SaveScreenshot(tftest::PicturePath(std::string("forge/") + picture)).ok());
    }

    vec4 PixelAt(vec3 world) {
        vec3 p = camera->WorldToScreenPoint(world);
        return render->ReadPixel(int(p.x), int(p.y));
    }
    // Colour drawn on a slot's background plate: of the four corner regions, the one
    // that looks most filled (an equipped part stands over the middle and hides some).
    vec4 Plate(SlotType t) {
        Node& plate = *forge->slots[size_t(t)]->slotBackground->node().parent();
        vec4 best(0.f);
        for (vec2 c :
             {vec2(-0.33f, -0.33f), vec2(0.33f, -0.33f), vec2(-0.33f, 0.33f), vec2(0.33f, 0.33f)}) {
            vec4 px = PixelAt(plate.TransformPoint({c.x, 0.07f, c.y}));
            if (px.b - px.r > best.b - best.r) best = px;
        }
        return best;
    }

    RenderSystem* render = nullptr;
    Camera* camera = nullptr;
    ForgeMenu* forge = nullptr;
};

// Filled plates are blue, empty ones slate grey: blue clearly above red only when filled.
bool LooksFilled(vec4 c) {
    return c.b > c.r + 0.25f;
}

TEST_F(ForgePictureTest, FreshInstallShowsEmptySlotsAndTheStarterTank) {
    BuildAndDraw("forge-fresh.png");
    for (SlotType t : {SlotType::canon, SlotType::head, SlotType::body, SlotType::wheels})
        EXPECT_FALSE(LooksFilled(Plate(t))) << SlotTypeName(t);
}

TEST_F(ForgePictureTest, ThreeEquippedPartsOfDifferentTiers) {
    Prefs::Current().SetInt(ForgeMenu::SaveKey(0), 6);  // obsidian canon
    Prefs::Current().SetInt(ForgeMenu::SaveKey(1), 4);  // gold head
    Prefs::Current().SetInt(ForgeMenu::SaveKey(3), 8);  // emerald wheels
    BuildAndDraw("forge-equipped.png");
    EXPECT_TRUE(LooksFilled(Plate(SlotType::canon)));
    EXPECT_TRUE(LooksFilled(Plate(SlotType::head)));
    EXPECT_FALSE(LooksFilled(Plate(SlotType::body)));
    EXPECT_TRUE(LooksFilled(Plate(SlotType::wheels)));

    // The turret top is drawn gold: red and green well above blue.
    Tank* tank = forge->currentTank.get();
    Node* gold = tank->head->GetChild(4 + 1);
    ASSERT_TRUE(gold->activeInHierarchy());
    vec4 top = PixelAt(gold->TransformPoint({0, 0.2f, 0.15f}));
    EXPECT_GT(top.r, top.b + 0.25f);
    EXPECT_GT(top.g, top.b + 0.1f);
}

}  // namespace
