// The reward chest: the first-launch gift, later starts, the delivery's timings, a
// battle started during a delivery, a full grid, and the stored queue.
#include "FlowTestEnv.h"
#include "forge/ForgeMenu.h"
#include "forge/ForgeSlot.h"
#include "merge/MergeGridObjectMergeable.h"
#include "merge/TierLabel.h"
#include "platform/core/Application.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include <fmt/format.h>

#include <functional>
#include "platform/anim/Animator.h"
#include "platform/ui/Text.h"

using namespace platform;
using namespace Quavel;

namespace {

class ChestTest : public tftest::FlowTest {
protected:
    // Where the waiting chest stands depends on the screen's shape: every case starts on
    // a phone's, whatever an earlier test in the same process left.
    void SetUp() override {
        screenBefore_ = {Application::screenWidth(), Application::screenHeight()};
        Application::SetScreenSize(540, 1170);
        tftest::FlowTest::SetUp();
    }
    void TearDown() override {
        tftest::FlowTest::TearDown();
        Application::SetScreenSize(screenBefore_.x, screenBefore_.y);
    }
    glm::ivec2 screenBefore_{0, 0};

    // Fills every free cell with a tier-5 part.
    void FillGrid() {
        while (MergeGridSlot* s = grid()->_GetEmptyGridSlot())
            grid()->Add(MergeFamily::CubeTest, 5, s->cellPos().x, s->cellPos().y);
    }
};

TEST_F(ChestTest, FirstLaunchGivesOnePartAndNoBubbleLaterStartsGiveNothing) {
    Build();
    Seconds(4.f);
    EXPECT_EQ(GridTiers(), (std::vector<int>{0}));
    EXPECT_EQ(GridBubbles(), 0) << "no bubble with the first-launch gift";
    EXPECT_EQ(Prefs::Current().GetInt("FirstLaunch1", 0), 1);
    // The next program start, even after a return home: nothing until a battle is played.
    Restart();
    Seconds(4.f);
    EXPECT_EQ(GridTiers(), (std::vector<int>{0}));
    EXPECT_EQ(GridBubbles(), 0) << "no bubble on a program start";
    EXPECT_TRUE(QueuedTiers().empty());
}

// Items leave the chest 0.5 s apart, the first at once, 1.5 s after Home (the chest
// takes 1 s to arrive and 0.5 s to open); each lands 0.5 s after it leaves. After a
// win at level 1: parts of tiers 0, 0, 1, then the bubble, at 1.5, 2.0, 2.5, 3.0 s.
TEST_F(ChestTest, ItemsLeaveHalfASecondApart) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    StartBattle();
    game()->Win();
    game()->set_state(Game::States::Home);
    std::vector<MergeGridObject*> items;
    for (auto& r : chest()->objectToPopList) items.push_back(r.get());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_TRUE(IsBubble(items[3])) << "the bubble comes last";
    Node* box = chest()->chest.get();
    const vec3 inView = chest()->inViewPos->position();

    Seconds(0.5f);
    EXPECT_GT(glm::distance(box->position(), inView), 0.05f) << "still arriving";
    Seconds(0.55f);
    EXPECT_LT(glm::distance(box->position(), inView), 0.01f) << "arrived after 1 s";
    EXPECT_EQ(chest()->chestAnim->currentState(), "Open");
    for (auto* it : items) EXPECT_EQ(it->gridSlot(), nullptr) << "not before it opens";

    Seconds(0.5f);  // 1.55 s
    for (auto* it : items) EXPECT_NE(it->gridSlot(), nullptr) << "every item has its slot";
    auto flying = [&](MergeGridObject* it) {
        return glm::length(it->_visualTransform->localPosition()) > 0.01f;
    };
    auto atChest = [&](MergeGridObject* it) {
        return glm::distance(it->_visualTransform->position(), box->position()) < 0.05f;
    };
    EXPECT_FALSE(atChest(items[0])) << "the first leaves at once";
    EXPECT_TRUE(atChest(items[1]));
    EXPECT_TRUE(atChest(items[2]));
    Seconds(0.5f);  // 2.05 s
    EXPECT_FALSE(flying(items[0])) << "landed after 0.5 s";
    EXPECT_FALSE(atChest(items[1])) << "the second left at 2.0 s";
    EXPECT_TRUE(atChest(items[2]));
    Seconds(0.5f);  // 2.55 s
    EXPECT_FALSE(atChest(items[2]));
    EXPECT_TRUE(atChest(items[3]));
    Seconds(0.5f);  // 3.05 s
    EXPECT_FALSE(atChest(items[3]));
    Seconds(0.5f);
    for (auto* it : items) EXPECT_FALSE(flying(it));
    EXPECT_EQ(GridTiers(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(GridBubbles(), 1);
    Seconds(0.7f);
    EXPECT_LT(glm::distance(box->position(), chest()->outViewPos->position()), 0.01f)
        << "emptied, the chest leaves the board";
}

TEST_F(ChestTest, ABattleStartedDuringADeliveryKeepsWhatWasPlaced) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    StartBattle();
    game()->Win();
    game()->set_state(Game::States::Home);
    Seconds(1.6f);  // placed; the first is in flight
    game()->set_state(Game::States::Playing);
    Frames(1);
    EXPECT_EQ(GridTiers(), (std::vector<int>{0, 0, 1}));
    EXPECT_TRUE(QueuedTiers().empty());
    EXPECT_TRUE(chest()->objectToPopList.empty());
    // Cancelled flights show their part in its slot, not hanging at the chest.
    auto& m = grid()->list2DSlots();
    for (int y = 0; y < m.Count(); ++y)
        for (int x = 0; x < m[y].Count(); ++x)
            if (auto* o = m(y, x)->gridObject()) {
                EXPECT_LT(glm::length(o->_visualTransform->localPosition()), 0.01f);
            }
    EXPECT_LT(glm::distance(chest()->chest->position(), chest()->outViewPos->position()), 0.01f);
}

TEST_F(ChestTest, BackFromABattleStillBringsTheBubble) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    StartBattle();
    int asked = 0;
    game()->onStateChange.Subscribe([&](Game::States s) { asked += s == Game::States::Home; });
    game()->set_state(Game::States::Home);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QueuedTiers().empty());
    EXPECT_EQ(QueuedBubbles(), 1);
    Seconds(3.f);
    EXPECT_EQ(GridBubbles(), 1);
}

TEST_F(ChestTest, BubbleTiersFollowTheLevel) {
    struct Case {
        int level, lo, hi;
    } cases[] = {{1, 0, 0}, {2, 0, 1}, {3, 1, 2},  {4, 1, 2},  {5, 0, 3},  {6, 2, 3}, {7, 2, 4},
                 {8, 3, 5}, {9, 3, 6}, {10, 4, 7}, {11, 3, 7}, {50, 3, 7}, {0, 3, 7}, {-2, 3, 7}};
    for (const Case& c : cases) {
        std::vector<bool> hit(size_t(c.hi - c.lo + 1), false);
        for (int i = 0; i < 300; ++i) {
            const int t = ChestManager::RandomRewardTier(c.level);
            ASSERT_GE(t, c.lo) << c.level;
            ASSERT_LE(t, c.hi) << c.level;
            hit[size_t(t - c.lo)] = true;
        }
        for (size_t k = 0; k < hit.size(); ++k) EXPECT_TRUE(hit[k]) << c.level << " " << k;
    }
}

// Waiting for the next delivery, no part of the chest is on the picture, whatever the
// screen's shape: a phone, a landscape window, a very wide and a very tall one.
TEST_F(ChestTest, TheWaitingChestIsOutOfViewAtEveryScreenShape) {
    const std::vector<glm::ivec2> shapes = {
        {540, 1170}, {1170, 540}, {2400, 600}, {600, 2400}, {1000, 1000}};
    // The screen is the process's: later tests in the same process keep the one found.
    const glm::ivec2 before(Application::screenWidth(), Application::screenHeight());
    for (glm::ivec2 shape : shapes) {
        SCOPED_TRACE(fmt::format("{} x {}", shape.x, shape.y));
        Application::SetScreenSize(shape.x, shape.y);
        Prefs::Current().DeleteAll();
        Prefs::Current().SetInt("FirstLaunch1", 1);  // nothing to deliver: the chest waits
        Build();
        Frames(3);
        Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        int meshes = 0;
        for (MeshRenderer* r : chest()->chest->GetComponentsInChildren<MeshRenderer>()) {
            vec3 c;
            float radius = 0.f;
            r->GetWorldBounds(c, radius);
            ++meshes;
            const vec3 v = cam->WorldToViewportPoint(c);
            // The bounds' centre at least the bounds' size beyond an edge, in screen units.
            const float margin =
                radius / (2.f * v.z * std::tan(glm::radians(cam->fieldOfView) / 2.f));
            const bool onPicture = v.z > 0.f && v.x > -margin / cam->aspect() &&
                                   v.x < 1.f + margin / cam->aspect() && v.y > -margin &&
                                   v.y < 1.f + margin;
            EXPECT_FALSE(onPicture) << r->node().name << " at viewport " << v.x << ", " << v.y;
        }
        EXPECT_GT(meshes, 0);
        scene->Quit();
        scene = std::make_unique<Scene>();
    }
    Application::SetScreenSize(before.x, before.y);
}

// The chest's way in and out keeps clear of the forge's slots (it slid in sideways
// along the stats row, over the slots at the forge's side): on a phone, a narrow
// window and a wide one, every frame from the gift's arrival until the chest has gone.
TEST_F(ChestTest, TheChestsFlightKeepsClearOfTheForgeSlots) {
    const glm::ivec2 before(Application::screenWidth(), Application::screenHeight());
    // Screen box of every mesh under a node.
    auto footprint = [](Camera& cam, Node& root) {
        vec2 lo(1e9f), hi(-1e9f);
        for (MeshRenderer* m : root.GetComponentsInChildren<MeshRenderer>()) {
            if (!m->mesh) continue;
            for (int k = 0; k < 8; ++k) {
                const vec3 b{k & 1 ? m->mesh->boundsMax.x : m->mesh->boundsMin.x,
                             k & 2 ? m->mesh->boundsMax.y : m->mesh->boundsMin.y,
                             k & 4 ? m->mesh->boundsMax.z : m->mesh->boundsMin.z};
                const vec2 p(cam.WorldToScreenPoint(m->node().TransformPoint(b)));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
        return std::pair{lo, hi};
    };
    for (glm::ivec2 shape : {glm::ivec2{540, 1170}, glm::ivec2{360, 1300}, glm::ivec2{720, 960}}) {
        SCOPED_TRACE(fmt::format("{} x {}", shape.x, shape.y));
        Application::SetScreenSize(shape.x, shape.y);
        Prefs::Current().DeleteAll();  // a fresh install: the gift comes
        Build();
        Frames(1);
        Camera* cam = Camera::main();
        ASSERT_NE(cam, nullptr);
        ForgeMenu* forge = game()->menuForge.get();
        ASSERT_NE(forge, nullptr);
        std::vector<std::string> over;
        int inView = 0;
        for (int f = 0; f < 300; ++f) {
            Frames(1);
            const auto [lo, hi] = footprint(*cam, *chest()->chest);
            if (hi.x < 0.f || lo.x > float(shape.x) || hi.y < 0.f || lo.y > float(shape.y))
                continue;
            ++inView;
            for (auto& slot : forge->slots) {
                Node& plate = *slot->slotBackground->node().parent();
                const auto [slo, shi] = footprint(*cam, plate);
                if (lo.x < shi.x - 2.f && hi.x > slo.x + 2.f && lo.y < shi.y - 2.f &&
                    hi.y > slo.y + 2.f)
                    over.push_back(fmt::format("{} at frame {}", plate.name, f));
            }
        }
        EXPECT_GT(inView, 60) << "the chest came into view";
        EXPECT_EQ(over, std::vector<std::string>{}) << "the chest over a slot";
        scene->Quit();
        scene = std::make_unique<Scene>();
    }
    Application::SetScreenSize(before.x, before.y);
}

// A delivered part's tier number shows only once the part has landed in its cell, not
// while it waits in the open chest or flies.
TEST_F(ChestTest, ATierNumberShowsOnlyOnceItsPartHasLanded) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    StartBattle();
    game()->Win();
    game()->set_state(Game::States::Home);
    std::vector<MergeGridObject*> parts;
    for (auto& r : chest()->objectToPopList)
        if (!IsBubble(r.get())) parts.push_back(r.get());
    ASSERT_EQ(parts.size(), 3u);
    int checked = 0;
    for (int frame = 0; frame < 4 * 60; ++frame) {
        Frames(1);
        for (MergeGridObject* p : parts) {
            auto* label = p->GetComponent<TierLabel>();
            if (!label || !label->pill()) continue;
            const bool landed =
                p->gridSlot() && glm::length(p->_visualTransform->localPosition()) < 0.01f;
            if (!landed) ++checked;
            ASSERT_EQ(label->pill()->activeSelf(), landed)
                << "tier " << p->tier() << " at frame " << frame;
        }
    }
    EXPECT_GT(checked, 60) << "the parts were seen in the chest and in flight";
}

// Parts that find no free slot stay in the chest, shown by its counter, and come out
// on a later return home; the queue survives a restart.
TEST_F(ChestTest, AFullGridKeepsThePartsInTheChestUntilThereIsRoom) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    Seconds(2.f);
    FillGrid();
    // Two free cells: two parts of three get out.
    grid()->GetSlot(0, 0, true)->UnsetGridObject(true);
    grid()->GetSlot(1, 0, true)->UnsetGridObject(true);
    Frames(1);
    StartBattle();
    game()->Win();
    game()->set_state(Game::States::Home);
    Seconds(4.f);
    EXPECT_EQ(QueuedTiers().size(), 1u);
    EXPECT_EQ(QueuedBubbles(), 1);
    EXPECT_EQ(chest()->WaitingCount(), 1);
    ASSERT_TRUE(chest()->waitingCount);
    EXPECT_TRUE(chest()->waitingCount->node().activeInHierarchy());
    EXPECT_EQ(chest()->waitingCount->text, "+1");
    EXPECT_LT(glm::distance(chest()->chest->position(), chest()->inViewPos->position()), 0.01f)
        << "the chest stays in view while it holds parts";

    // Quit here; the next start restores the part, and it waits for room.
    Restart();
    Seconds(3.f);
    EXPECT_EQ(QueuedTiers().size(), 1u);
    grid()->GetSlot(3, 3, true)->UnsetGridObject(true);
    Frames(1);
    StartBattle();
    game()->set_state(Game::States::Home);  // back: no reward, but the waiting part
    Seconds(4.f);
    EXPECT_TRUE(QueuedTiers().empty());
    EXPECT_EQ(QueuedBubbles(), 1) << "the part came first; the new bubble found no room";
    EXPECT_FALSE(grid()->HasFreeSpace());
    game()->set_state(Game::States::Playing);
    Frames(1);
    EXPECT_EQ(QueuedBubbles(), 0) << "a bubble with no room is dropped on leaving";
}

// The counter counts only parts still inside the chest: a delivered part that the player
// equipped, or merged into another, has left it, and the "+N" never shows for it.
TEST_F(ChestTest, TheCounterCountsOnlyPartsStillInTheChest) {
    struct Case {
        const char* what;
        std::function<void(MergeGridObject*)> act;
    };
    const std::vector<Case> cases = {
        {"equipped in the canon slot",
         [this](MergeGridObject* gift) { game()->menuForge->slots[0]->EquipMaterial(gift); }},
        {"merged into an equal part",
         [this](MergeGridObject* gift) {
             MergeGridSlot* free = grid()->_GetEmptyGridSlot();
             auto* other =
                 grid()->Add(MergeFamily::CubeTest, 0, free->cellPos().x, free->cellPos().y);
             dynamic_cast<MergeGridObjectMergeable*>(gift)->MergeWith(
                 dynamic_cast<MergeGridObjectMergeable*>(other));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::Current().DeleteAll();
        Build();
        Seconds(4.f);  // the first-launch gift is out and has landed
        ASSERT_EQ(GridTiers(), (std::vector<int>{0}));
        MergeGridObject* gift = nullptr;  // the one part on the board
        auto& m = grid()->list2DSlots();
        for (int y = 0; y < m.Count() && !gift; ++y)
            for (int x = 0; x < m[y].Count() && !gift; ++x)
                if (auto* s = m(y, x).get(); s && s->gridObject()) gift = s->gridObject();
        ASSERT_NE(gift, nullptr);
        ASSERT_NE(gift->gridSlot(), nullptr);
        c.act(gift);
        Frames(2);
        EXPECT_EQ(chest()->WaitingCount(), 0);
        ASSERT_TRUE(chest()->waitingCount);
        EXPECT_FALSE(chest()->waitingCount->node().activeInHierarchy())
            << "no \"+1\" over the home screen";
        scene->Quit();
        scene = std::make_unique<Scene>();
    }
}

TEST_F(ChestTest, RewardsOfAResultScreenSurviveAQuit) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    StartBattle();
    game()->Win();
    Frames(1);
    Restart();  // killed on the win screen
    Seconds(4.f);
    EXPECT_EQ(GridTiers(), (std::vector<int>{0, 0, 1}));
    EXPECT_TRUE(QueuedTiers().empty());
    EXPECT_EQ(Prefs::Current().GetString("ChestQueue1", "?"), "[]");
}

TEST_F(ChestTest, ADamagedStoredQueueStartsEmptyWithOneLine) {
    const std::string longText = "[\"" + std::string(3000, 'a') + "\n\"]";  // quoted by the parser
    for (const std::string& bad :
         {std::string("{not json"), std::string("{\"family\":1}"),
          std::string("[{\"tier\":\"x\"}]"),
          // numbers that are not 32-bit whole numbers
          std::string("[{\"family\":1,\"tier\":1e300}]"),
          std::string("[{\"family\":1,\"tier\":2.5}]"),
          std::string("[{\"family\":1099511627776,\"tier\":0}]"),
          std::string("[{\"family\":1,\"tier\":-3000000000}]"), longText}) {
        SCOPED_TRACE(bad.substr(0, 60));
        Prefs::Current().DeleteAll();
        Prefs::Current().SetInt("FirstLaunch1", 1);
        Prefs::Current().SetString("ChestQueue1", bad);
        Log::ClearRecent();
        Build();
        Frames(2);
        EXPECT_TRUE(QueuedTiers().empty());
        EXPECT_EQ(Log::CountRecent(LogLevel::Error, "chest queue"), 1);
        for (const std::string& line : Log::Recent())
            EXPECT_LT(line.size(), 400u) << "the damaged text is echoed whole";
        EXPECT_EQ(Prefs::Current().GetString("ChestQueue1", "?"), "[]");
        scene->Quit();
        scene = std::make_unique<Scene>();
    }
}

}  // namespace

namespace {

// A delivered part belongs to the player wherever it goes next. Equipped, it sits in
// no grid slot; the battle start must not write it back to the chest's queue, or a
// quit (or a kill) during the battle has the next start deliver it a second time.
TEST_F(ChestTest, AnEquippedDeliveredPartIsNotQueuedAgain) {
    Build();
    Seconds(3.f);  // the first-launch gift has landed
    ASSERT_EQ(GridTiers(), (std::vector<int>{0}));
    ForgeMenu* forge = game()->menuForge.get();
    ASSERT_TRUE(forge && forge->slots[0]);
    MergeGridObject* gift = nullptr;
    auto& m = grid()->list2DSlots();
    for (int y = 0; y < m.Count(); ++y)
        for (int x = 0; x < m[y].Count(); ++x)
            if (m(y, x)->gridObject()) gift = m(y, x)->gridObject();
    ASSERT_NE(gift, nullptr);
    forge->slots[0]->EquipMaterial(gift);
    Seconds(2.f);
    game()->set_state(States::Playing);
    Seconds(3.f);
    EXPECT_EQ(Prefs::Current().GetString("ChestQueue1", "?"), "[]");
    EXPECT_EQ(Prefs::Current().GetInt("ForgeSlotValue0", -1), 0);
    Restart();  // quit during the battle
    Seconds(4.f);
    EXPECT_TRUE(GridTiers().empty()) << "the gift came out of the chest again";
    ASSERT_TRUE(forge = game()->menuForge.get());
    ASSERT_TRUE(forge->slots[0]->currentHeldObject);
    EXPECT_EQ(forge->slots[0]->currentHeldObject->tier(), 0);
}

}  // namespace
