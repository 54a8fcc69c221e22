// Timed bubbles in the game's own home scene, with the local ad network serving the
// rewarded ads: the countdown, expiry, the pop after a watched ad, no merging, and what
// the grid record keeps of a bubble.
#include "TestEnv.h"
#include "content/GameScene.h"
#include "flow/Game.h"
#include "merge/BaseBubble.h"
#include "merge/GridManagerExample.h"
#include "merge/MergeDropTarget.h"
#include "merge/MergeGrid.h"
#include "merge/MergeGridCursor.h"
#include "merge/MergeGridSlot.h"
#include "merge/SO_MergeDatas.h"
#include "platform/input/InputSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"
#include "platform/script/ScriptedInput.h"
#include "platform/sdk/LocalAdNetwork.h"
#include "platform/sdk/LocalAdPresenter.h"
#include "platform/sdk/ServiceSettings.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"
#include "services/QVServices.h"

#include <filesystem>

using namespace platform;
using namespace Quavel;

namespace {

constexpr auto Cube = MergeFamily::CubeTest;
constexpr float kDt = 0.25f;  // exact in floats: the countdown's halves stay halves

class BubbleTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Log::SetQuiet(true);
        Resources::SetRoot(TF_SOURCE_ASSETS);
        SO_MergeDatas::SetInstance(nullptr);
        net = &sdk::LocalAdNetwork::Reset();
        net->options.loadLatency = 0.f;
        net->options.fillRate = 1.f;
        sdk::ServiceSettings::Set("AndroidRewarded", "local-rewarded");
        scene->GetOrAddSystem<InputSystem>();
        scene->GetOrAddSystem<ui::UISystem>();
    }
    void Build() {
        // Not the first launch: no gift part, so each test's grid holds only its own.
        Prefs::Current().SetInt("FirstLaunch1", 1);
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
        host = GridManagerExample::Instance.get();
        ASSERT_NE(host, nullptr);
        grid = host->_grid.get();
        Frames(2, kDt);  // the home entry; the ad network started and loaded
    }
    void TearDown() override {
        SceneTest::TearDown();
        sdk::ServiceSettings::ClearSetValues();
        sdk::LocalAdNetwork::Reset();
        SO_MergeDatas::SetInstance(nullptr);
        Log::SetQuiet(false);
    }
    // A bubble of that tier in cell (x, y), as the chest puts one there.
    BaseBubble* AddBubble(int tier, int x, int y) {
        auto* b = dynamic_cast<BaseBubble*>(SO_MergeDatas::CreateBubbleObject(Cube, tier));
        EXPECT_NE(b, nullptr);
        if (b) grid->Add(b, x, y);
        return b;
    }
    void Run(float seconds) { Frames(int(seconds / kDt + 0.5f), kDt); }
    int TierAt(int x, int y) {
        MergeGridSlot* s = grid->GetSlot(x, y, true);
        if (!s || s->IsEmpty()) return -1;
        return dynamic_cast<BaseBubble*>(s->gridObject()) ? 100 + s->gridObject()->tier()
                                                          : s->gridObject()->tier();
    }

    sdk::LocalAdNetwork* net = nullptr;
    GridManagerExample* host = nullptr;
    MergeGrid* grid = nullptr;
};

TEST_F(BubbleTest, HelloWorldABubbleCountsDownInWholeSecondsRoundedToEven) {
    Build();
    BaseBubble* b = AddBubble(2, 1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->node().Find("Shell/Glass") != nullptr, true);
    EXPECT_EQ(b->visualObject()->parent(), b->visualBubble.get()) << "the part is in the shell";
    struct Step {
        float runFor;  // seconds of game time more
        const char* shows;
        bool pulsed;  // the display pulses (105 %, 95 %, 100 %) for a new second
    };
    // 59.5 left is a half: it shows the even 60; 58.5 and 57.5 both show 58.
    const Step steps[] = {{0.25f, "60", false}, {0.25f, "60", false}, {0.25f, "59", true},
                          {0.75f, "58", true},  {1.f, "58", false},   {0.25f, "57", true}};
    const vec3 base = b->_baseScale_uiTimer;
    for (const Step& s : steps) {
        Frames(int(s.runFor / kDt) - 1, kDt);
        Tweens::Kill(b->uiTimerParent.get());
        b->uiTimerParent->SetLocalScale(base);
        Frames(1, kDt);
        SCOPED_TRACE(b->_totalTimePast);
        EXPECT_EQ(b->tTimer->text, s.shows);
        EXPECT_EQ(Tweens::IsTweening(b->uiTimerParent.get()), s.pulsed);
    }
    Frames(1, kDt);
    EXPECT_NEAR(b->iFilled->fillAmount, (60.f - 3.25f) / 60.f, 0.01f);
}

TEST_F(BubbleTest, TheCountdownStandsStillWhileGameTimeIsStopped) {
    Build();
    BaseBubble* b = AddBubble(1, 0, 0);
    Run(2.f);
    const float lived = b->_totalTimePast;
    Time::SetTimeScale(0.f);
    Run(30.f);
    EXPECT_FLOAT_EQ(b->_totalTimePast, lived);
    Time::SetTimeScale(1.f);
    Run(1.f);
    EXPECT_FLOAT_EQ(b->_totalTimePast, lived + 1.f);
}

TEST_F(BubbleTest, WhenTimeRunsOutTheBubbleShrinksAwayAndItsSlotIsSavedEmpty) {
    Build();
    BaseBubble* b = AddBubble(3, 2, 0);
    Ref<BaseBubble> ref = b;
    grid->Save();
    Run(59.75f);
    Frames(3, 0.0625f);
    ASSERT_TRUE(ref);
    EXPECT_FALSE(ref->isExpiring());
    Frames(1, 0.0625f);  // 60 s: the shrink starts
    ASSERT_TRUE(ref);
    EXPECT_TRUE(ref->isExpiring());
    EXPECT_EQ(ref->tTimer->text, "0");
    EXPECT_LT(ref->node().localScale().x, 1.f);
    Frames(2, 0.0625f);  // past the 0.15 s of the shrink
    EXPECT_FALSE(ref) << "gone, and the part with it";
    Frames(1, 0.0625f);
    EXPECT_EQ(TierAt(2, 0), -1);
    EXPECT_EQ(grid->CountItems(), 0);
    const std::string saved = Prefs::Current().GetString("MergeGrid01");
    EXPECT_EQ(saved.find(R"("isEmpty":false)"), std::string::npos) << saved;
}

TEST_F(BubbleTest, AWatchedRewardedAdPopsTheBubbleIntoAPartOfItsTier) {
    Build();
    grid->Add(Cube, 0, 0, 0);
    BaseBubble* b = AddBubble(4, 2, 1);
    Ref<BaseBubble> ref = b;
    auto* ads = QVBehaviour::QVMANAGER->adsManager.get();
    ASSERT_TRUE(ads->IsRewardBasedVideo());

    // Closed early: the ad gives nothing and the bubble keeps counting.
    PlayScript(R"(tap @"Slot 2,1")");
    ASSERT_TRUE(ads->rewardedVisible());
    const float lived = b->_totalTimePast;
    Run(6.f);
    EXPECT_FLOAT_EQ(b->_totalTimePast, lived) << "frozen while the ad is up";
    ASSERT_TRUE(net->presenter()->closeButton()->Press());
    Run(1.f);
    ASSERT_TRUE(ref);
    EXPECT_EQ(TierAt(2, 1), 104);
    EXPECT_GT(b->_totalTimePast, lived);

    // Watched to the end: the bubble pops into a tier-4 part in the first empty slot.
    PlayScript(R"(tap @"Slot 2,1")");
    ASSERT_TRUE(ads->rewardedVisible());
    Run(10.f);
    ASSERT_TRUE(net->presenter()->closeButton()->Press());
    Frames(3, kDt);
    EXPECT_FALSE(ref);
    EXPECT_EQ(TierAt(0, 0), 0);
    EXPECT_EQ(TierAt(1, 0), 4) << "the first empty slot in search order";
    EXPECT_EQ(TierAt(2, 1), -1);
    Node* vfx = scene->Find("PopVfx");
    ASSERT_NE(vfx, nullptr);
    EXPECT_TRUE(vfx->activeInHierarchy());
    EXPECT_EQ(vfx->parent(), nullptr) << "out of the bubble, at the scene root";
    Run(5.f);
    EXPECT_EQ(scene->Find("PopVfx"), nullptr) << "the effect lives 5 s";
}

// A slow phone SDK puts the ad on screen seconds after the tap. A tap in the bubble's
// last seconds holds its countdown until the ad answers: watched, the part comes;
// closed early, the bubble counts on from where it stood and runs out as before.
TEST_F(BubbleTest, ATapInTheLastSecondsHoldsTheBubbleWhileASlowAdComesUp) {
    struct Case {
        const char* name;
        float watchFor;  // seconds on screen before the close
        bool popped;
    };
    net->options.displayDelay = 3.f;
    Build();
    auto* ads = QVBehaviour::QVMANAGER->adsManager.get();
    for (const Case c : {Case{"watched", 10.f, true}, Case{"closed early", 5.f, false}}) {
        SCOPED_TRACE(c.name);
        Run(1.f);  // the next ad loads
        ASSERT_TRUE(ads->IsRewardBasedVideo());
        BaseBubble* b = AddBubble(4, 2, 1);
        Ref<BaseBubble> ref = b;
        Run(59.f);  // one second left
        PlayScript(R"(tap @"Slot 2,1")");
        const float lived = b->_totalTimePast;
        Run(2.f);  // past the bubble's end; the ad is still on its way
        ASSERT_TRUE(ref);
        EXPECT_FALSE(ref->isExpiring());
        EXPECT_FLOAT_EQ(ref->_totalTimePast, lived);
        EXPECT_FALSE(ads->rewardedVisible());
        Run(1.5f);
        ASSERT_TRUE(ads->rewardedVisible());
        Run(c.watchFor);
        ASSERT_TRUE(net->presenter()->closeButton()->Press());
        Frames(3, kDt);
        if (c.popped) {
            EXPECT_FALSE(ref);
            EXPECT_EQ(TierAt(0, 0), 4) << "the part, in the first empty slot";
            EXPECT_EQ(TierAt(2, 1), -1);
        } else {
            ASSERT_TRUE(ref);
            EXPECT_EQ(TierAt(2, 1), 104);
            EXPECT_FALSE(ref->adAsked());
            Run(2.f);
            EXPECT_FALSE(ref) << "the second it had left ran out";
            EXPECT_EQ(TierAt(2, 1), -1);
            EXPECT_EQ(TierAt(0, 0), 4) << "the first case's part stays";
        }
    }
}

TEST_F(BubbleTest, WithNoAdReadyATapChangesNothing) {
    sdk::ServiceSettings::Set("AndroidRewarded", "");
    Build();
    BaseBubble* b = AddBubble(1, 0, 0);
    PlayScript(R"(tap @"Slot 0,0")");
    EXPECT_EQ(TierAt(0, 0), 101);
    EXPECT_GT(b->_totalTimePast, 0.f);
}

TEST_F(BubbleTest, ABubbleNeverMergesButMovesLikeAnyItem) {
    Build();
    AddBubble(2, 0, 0);
    grid->Add(Cube, 2, 1, 0);
    AddBubble(2, 2, 0);
    // An equal part dropped on a bubble, and a bubble dropped on an equal part or an
    // equal bubble: all spring back.
    PlayScript(R"(drag @"Slot 1,0" @"Slot 0,0")");
    PlayScript(R"(drag @"Slot 0,0" @"Slot 1,0")");
    PlayScript(R"(drag @"Slot 2,0" @"Slot 0,0")");
    EXPECT_EQ(TierAt(0, 0), 102);
    EXPECT_EQ(TierAt(1, 0), 2);
    EXPECT_EQ(TierAt(2, 0), 102);
    // Onto an empty cell it moves.
    PlayScript(R"(drag @"Slot 2,0" @"Slot 3,2")");
    EXPECT_EQ(TierAt(2, 0), -1);
    EXPECT_EQ(TierAt(3, 2), 102);
    EXPECT_EQ(grid->CountItems(), 3);
}

// A bubble's part is earned by its rewarded ad: a forge slot does not take the bubble
// (it springs back to its cell and still offers the ad), so a battle start stores no
// part for it.
TEST_F(BubbleTest, AForgeSlotRefusesABubbleAndNoPartIsStoredForIt) {
    Build();
    BaseBubble* bubble = AddBubble(2, 0, 0);
    const vec3 home = grid->GetSlot(0, 0, true)->node().position();
    PlayScript(R"(drag @"Slot 0,0" @"ForgeSlot canon" 0.3)");
    Run(1.f);
    Node* slot = scene->Find("ForgeSlot canon");
    ASSERT_NE(slot, nullptr);
    auto* fs = slot->GetComponent<MergeDropTarget>();
    ASSERT_NE(fs, nullptr);
    EXPECT_TRUE(fs->IsEmpty());
    EXPECT_EQ(TierAt(0, 0), 102) << "back in its cell";
    EXPECT_FALSE(bubble->forgeSlot);
    EXPECT_LT(glm::distance(bubble->node().position(), home), 0.5f) << "sprung back";
    // Play, then back home: the canon slot was saved empty.
    QVBehaviour::GAME->set_state(Game::States::Playing);
    Run(1.f);
    EXPECT_EQ(Prefs::Current().GetInt("ForgeSlotValue0", -1), -1);
    QVBehaviour::GAME->set_state(Game::States::Home);
    Run(1.f);
    EXPECT_TRUE(fs->IsEmpty());
}

TEST_F(BubbleTest, TheGridRecordKeepsABubbleAsATakenCellWithNoPartAndLoadsItEmpty) {
    Build();
    grid->Add(Cube, 3, 0, 0);
    AddBubble(5, 1, 0);
    grid->Save();
    const std::string saved = Prefs::Current().GetString("MergeGrid01");
    EXPECT_NE(saved.find(R"({"isEmpty":false,"objectSave":{"tier":3,"famillyType":1}},)"
                         R"({"isEmpty":false,"objectSave":{"tier":0,"famillyType":0}})"),
              std::string::npos)
        << saved;
    grid->Load();
    Frames(1, kDt);
    EXPECT_EQ(TierAt(0, 0), 3);
    EXPECT_EQ(TierAt(1, 0), -1) << "an unsaved bubble is not brought back";
}

TEST_F(BubbleTest, ABubbleOnTheGridWithItsCountdownIsDrawnForThePlayer) {
    RenderSystem* screen = OpenPhoneScreen();
    if (!screen) GTEST_SKIP() << kNoOffscreen;
    auto& render = *screen;
    Build();
    grid->Add(Cube, 1, 0, 0);
    grid->Add(Cube, 2, 2, 1);
    BaseBubble* b = AddBubble(3, 1, 1);
    Run(17.f);
    EXPECT_EQ(b->tTimer->text, "43");
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("merge/bubble.png")).ok());
}

}  // namespace
