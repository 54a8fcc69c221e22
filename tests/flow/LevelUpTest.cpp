// A level gained is celebrated once at home: the badge punches, a glow flares behind
// it and "LevelUp" plays; a restart does not bring it back, a battle left by the back
// button (no new level) has none. The picture goes to test-pictures/home/level-up.png.
#include "FlowTestEnv.h"
#include "flow/LevelBadge.h"
#include "platform/render/RenderSystem.h"
#include "services/QVServices.h"

using namespace platform;
using namespace Quavel;

namespace {

class LevelUpTest : public tftest::FlowTest {
protected:
    LevelBadge* Badge() { return scene->FindObjectOfType<LevelBadge>(true); }
};

TEST_F(LevelUpTest, ANewLevelIsCelebratedOnceAtHome) {
    // Drawn only for its picture.
    RenderSystem* render = &scene->GetOrAddSystem<RenderSystem>();
    RenderSettings settings;
    settings.drawEveryFrame = false;
    if (!render->Open(settings).ok() || render->backend() != RenderBackendKind::Offscreen)
        render = nullptr;
    Prefs::Current().SetInt("FirstLaunch1", 1);  // no gift: the header alone
    Build();
    StartBattle();
    ASSERT_FALSE(Badge()->IsCelebrating());
    game()->set_state(States::Home);  // back: no new level, nothing to celebrate
    Seconds(1.f);
    EXPECT_FALSE(Badge()->IsCelebrating());

    StartBattle();
    game()->Win();
    game()->set_state(States::Home);
    Seconds(0.2f);
    EXPECT_FALSE(Badge()->IsCelebrating()) << "0.3 s after home shows";
    Seconds(0.3f);
    LevelBadge* badge = Badge();
    EXPECT_TRUE(badge->IsCelebrating());
    ASSERT_TRUE(badge->glow);
    EXPECT_TRUE(badge->glow->activeInHierarchy());
    EXPECT_GT(std::abs(badge->node().localScale().x - 1.f), 0.02f) << "the badge punches";
    EXPECT_EQ(badge->text->text, "Level 2");
    EXPECT_NE(QVBehaviour::QVMANAGER->soundManager->GetEffectAudioSource("LevelUp"), nullptr);
    EXPECT_EQ(Prefs::Current().GetInt("LevelCelebrated1", 0), 2);
    if (render) {
        scene->RunRender();
        ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("home/level-up.png")).ok());
    }
    Seconds(2.f);
    EXPECT_FALSE(badge->IsCelebrating());
    EXPECT_FALSE(badge->glow->activeInHierarchy());
    EXPECT_NEAR(badge->node().localScale().x, 1.f, 0.01f);

    Restart();
    Seconds(1.f);
    EXPECT_FALSE(Badge()->IsCelebrating()) << "celebrated once";
}

}  // namespace
