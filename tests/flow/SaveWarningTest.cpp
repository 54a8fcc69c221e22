// A save that cannot be written (a full disk, a read-only save): one log line, a banner
// on screen in the player's language while it lasts, the writes kept and tried again at
// every frame, and everything written once the disk has room again.
#include "FlowTestEnv.h"
#include "battle/RankItem.h"
#include "flow/SaveWarning.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/I18nManager.h"
#include "services/QVServices.h"

#include <fmt/format.h>

using namespace platform;
using namespace Quavel;

namespace {

class SaveWarningTest : public tftest::FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        scene->GetOrAddSystem<PrefsCommitter>();
        Prefs::Current().SetInt("FirstLaunch1", 1);
        Prefs::Current().Commit();
    }
    Node* Banner() {
        auto* w = scene->FindObjectOfType<SaveWarning>(true);
        return w ? w->banner.get() : nullptr;
    }
};

TEST_F(SaveWarningTest, AFullDiskIsToldOnceKeptAndWrittenWhenThereIsRoomAgain) {
    Build();
    Frames(3);
    ASSERT_NE(Banner(), nullptr);
    EXPECT_FALSE(Banner()->activeSelf());
    Log::ClearRecent();
    // Full: the file cannot grow (a write that needs no new page still fits, as on a
    // real disk that has a little room left in the file).
    Prefs::Current().SetMaxBytes(1);
    // A battle's worth of frames that each write more than the file holds.
    const std::string big(256 * 1024, 'x');
    for (int i = 0; i < 120; ++i) {
        Prefs::Current().SetString("Big", big + std::to_string(i));
        Prefs::Current().SetInt("Probe", i);
        Frames(1);
    }
    EXPECT_TRUE(Prefs::Current().IsFailing());
    EXPECT_TRUE(Banner()->activeInHierarchy()) << "the player is told";
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "cannot"), 1) << "one line, not one per frame";
    Prefs::Current().SetMaxBytes(1LL << 30);  // room again
    Frames(2);
    EXPECT_FALSE(Prefs::Current().IsFailing());
    EXPECT_FALSE(Banner()->activeSelf());
    // What was written meanwhile reached the file.
    scene->Quit();
    scene.reset();
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open(dir.path()).ok());
    EXPECT_EQ(Prefs::Current().GetInt("Probe", -1), 119);
    scene = std::make_unique<Scene>();
}

// The banner in every language, on a phone's screen: readable, within the screen.
TEST_F(SaveWarningTest, TheBannerReadsInEveryLanguage) {
    RenderSystem* render = OpenPhoneScreen();
    if (!render) GTEST_SKIP() << kNoOffscreen;
    Build();
    Frames(3);
    Prefs::Current().SetMaxBytes(1);
    Prefs::Current().SetString("Big", std::string(256 * 1024, 'x'));
    Frames(2);
    ASSERT_TRUE(Banner() && Banner()->activeInHierarchy());
    auto* i18n = QVBehaviour::QVMANAGER->i18nManager.get();
    for (const char* lang : {"EN", "DE", "ES", "FR", "RU", "ZH"}) {
        SCOPED_TRACE(lang);
        i18n->SetLanguage(lang);
        for (auto* e : scene->FindObjectsOfType<GameUtils::I18nElement>(true)) e->UpdateText();
        Frames(1);
        auto* text = Banner()->Find("Text")->GetComponent<ui::Text>();
        EXPECT_NE(text->text, "save_failed") << "no text in this language's table";
        EXPECT_FALSE(text->text.empty());
        // Inside the screen, the text fitting at a readable size.
        auto c = Banner()->GetComponent<ui::RectTransform>()->GetWorldCorners();
        EXPECT_GE(c[0].x, 0.f);
        EXPECT_LE(c[2].x, 540.f);
        EXPECT_LE(c[2].y, 1170.f);
        scene->RunRender();
        ASSERT_TRUE(
            render->SaveScreenshot(tftest::PicturePath(fmt::format("save-warning/{}.png", lang)))
                .ok());
        // The banner's red shows beside its text.
        const vec3 left = c[0] + (c[1] - c[0]) * 0.5f + (c[3] - c[0]) * 0.04f;
        const vec4 px = render->ReadPixel(int(left.x), int(left.y));
        EXPECT_GT(px.r, px.g + 0.25f) << "red banner";
    }
    // And over a battle.
    i18n->SetLanguage("EN");
    for (auto* e : scene->FindObjectsOfType<GameUtils::I18nElement>(true)) e->UpdateText();
    StartBattle();
    Frames(30);
    EXPECT_TRUE(Banner()->activeInHierarchy());
    scene->RunRender();
    ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("save-warning/battle-EN.png")).ok());
    // Over a battle it leaves the health bar and the ranking's rows in sight.
    auto box = [](const Node& n) {
        auto c = n.GetComponent<ui::RectTransform>()->GetWorldCorners();
        return ui::Rect{glm::min(vec2(c[0]), vec2(c[2])), glm::max(vec2(c[0]), vec2(c[2]))};
    };
    const ui::Rect banner = box(*Banner());
    EXPECT_GE(banner.min.y, 0.f);
    MenuGame* menu = game()->menuGame.get();
    std::vector<const Node*> top{menu->node().Find("HealthPlate"), &menu->bBack->node()};
    for (auto& row : ranking()->itemRankList)
        if (row && row->activeInGame && row->node().activeInHierarchy())
            top.push_back(&row->bgImg->node());
    for (const Node* n : top) {
        ASSERT_NE(n, nullptr);
        const ui::Rect r = box(*n);
        const bool overlap = banner.min.x < r.max.x && r.min.x < banner.max.x &&
                             banner.min.y < r.max.y && r.min.y < banner.max.y;
        EXPECT_FALSE(overlap) << "the banner over " << n->name;
    }
    // Back home, it is at the top again, over the title.
    game()->set_state(States::Home);
    Frames(2);
    EXPECT_GT(box(*Banner()).min.y, banner.max.y);
    Prefs::Current().SetMaxBytes(1LL << 30);
}

}  // namespace
