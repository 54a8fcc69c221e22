// The game's state machine over the whole scene: start-up, every transition and the
// order of its effects, the battle rewards, and the loop the player goes round.
#include "FlowTestEnv.h"
#include "battle/Player.h"
#include "flow/MenuHome.h"
#include "flow/MenuLose.h"
#include "flow/MenuWin.h"
#include "forge/ForgeMenu.h"
#include "forge/Tank.h"
#include "platform/core/Random.h"
#include "platform/device/Device.h"
#include "platform/render/Model.h"
#include "platform/ui/Button.h"
#include "services/QVManager.h"

using namespace platform;
using namespace Quavel;

namespace {

class GameTest : public tftest::FlowTest {};

template <class M>
bool Shown(const Ref<M>& m) {
    return m && static_cast<QVBehaviour*>(m.get())->node().activeSelf();
}

TEST_F(GameTest, StartUpEntersHomeOnceWithOneMap) {
    Build();
    std::vector<Game::States> events;
    game()->onStateChange.Subscribe([&](Game::States s) { events.push_back(s); });
    EXPECT_EQ(game()->state(), Game::States::None);
    Frames(3);
    EXPECT_EQ(events, (std::vector<Game::States>{Game::States::Home}));
    EXPECT_EQ(game()->state(), Game::States::Home);
    ASSERT_NE(game()->mapNode(), nullptr);
    int maps = 0;
    for (auto& child : game()->node().children())
        maps += child->name.rfind("Map", 0) == 0 && !child->IsPendingDestroy();
    EXPECT_EQ(maps, 1);
    EXPECT_TRUE(Shown(game()->menuHome));
    EXPECT_FALSE(Shown(game()->menuGame));
    EXPECT_TRUE(game()->menuForge->node().activeSelf());
    EXPECT_NE(game()->menuForge->currentTank.get(), nullptr) << "Home made a display tank";
}

// The phone's screen stays on through a battle only (a player may not touch it for a
// while there), and not on the screens around it.
TEST_F(GameTest, TheScreenStaysOnInBattleOnly) {
    Build();
    Frames(2);
    struct Step {
        Game::States to;
        bool kept;
    };
    const Step steps[] = {
        {Game::States::Playing, true}, {Game::States::Win, false},  {Game::States::Home, false},
        {Game::States::Playing, true}, {Game::States::Lose, false}, {Game::States::Home, false},
    };
    EXPECT_FALSE(Device::screenKeptOn()) << "home";
    for (const Step& s : steps) {
        game()->set_state(s.to);
        EXPECT_EQ(Device::screenKeptOn(), s.kept) << "state " << int(s.to);
    }
}

// Subscribers run inside the transition, before the state's own steps, and already
// see the new state; writing the current state again does nothing at all.
TEST_F(GameTest, TransitionsRaiseFirstThenRunTheirSteps) {
    Build();
    Frames(2);
    struct Seen {
        Game::States state;
        bool gameScreenShown;
        int level;
    };
    std::vector<Seen> seen;
    game()->onStateChange.Subscribe([&](Game::States s) {
        seen.push_back({game()->state(), Shown(game()->menuGame), Level()});
        EXPECT_EQ(game()->state(), s);
    });
    game()->set_state(Game::States::Playing);
    game()->set_state(Game::States::Playing);  // ignored
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].gameScreenShown) << "the battle screen shows after the event";
    EXPECT_TRUE(Shown(game()->menuGame));
    EXPECT_FALSE(Shown(game()->menuHome));
    EXPECT_FALSE(game()->menuForge->node().activeSelf());
    EXPECT_TRUE(game()->menuGame->controls->activeSelf());
    EXPECT_TRUE(QVBehaviour::QVMANAGER->HasGameStarted());

    game()->Win();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].level, 1) << "the level advances after the event";
    EXPECT_EQ(Level(), 2);
    EXPECT_TRUE(Shown(game()->menuWin));
    EXPECT_FALSE(Shown(game()->menuGame));
    EXPECT_FALSE(QVBehaviour::QVMANAGER->HasGameStarted());
}

TEST_F(GameTest, RewardTiersOfAWinFollowTheNewLevel) {
    struct Case {
        int level;
        int lo, hi;
    } cases[] = {{1, 1, 1},  {5, 1, 1},  {6, 1, 2},  {7, 1, 2},  {8, 2, 4}, {9, 2, 4},
                 {10, 3, 5}, {11, 3, 5}, {12, 4, 5}, {40, 4, 5}, {0, 4, 5}, {-3, 4, 5}};
    for (const Case& c : cases) {
        std::vector<bool> hit(size_t(c.hi - c.lo + 1), false);
        for (int i = 0; i < 200; ++i) {
            const int t = Game::WinRewardTier(c.level);
            ASSERT_GE(t, c.lo) << "level " << c.level;
            ASSERT_LE(t, c.hi) << "level " << c.level;
            hit[size_t(t - c.lo)] = true;
        }
        for (size_t k = 0; k < hit.size(); ++k)
            EXPECT_TRUE(hit[k]) << "level " << c.level << " never gave tier " << c.lo + int(k);
    }
}

TEST_F(GameTest, WinningQueuesTwoBasicPartsAndOneOfTheNewLevelsTier) {
    for (int stored : {1, 11}) {
        SCOPED_TRACE(stored);
        Prefs::Current().SetInt("LEVEL1", stored);
        Build();
        StartBattle();
        game()->Win();
        EXPECT_EQ(Level(), stored + 1);
        EXPECT_TRUE(game()->grid->win);
        auto q = QueuedTiers();
        ASSERT_EQ(q.size(), 3u);
        EXPECT_EQ(q[0], 0);
        EXPECT_EQ(q[1], 0);
        if (stored == 1) {
            EXPECT_EQ(q[2], 1);
        } else {
            EXPECT_TRUE(q[2] == 4 || q[2] == 5) << q[2];
        }
        // The next case on a fresh install.
        scene->Quit();
        scene = std::make_unique<Scene>();
        Prefs::Current().DeleteAll();
    }
}

TEST_F(GameTest, LosingQueuesOnePartPerKillBeyondTheFirst) {
    struct Case {
        int dead, parts;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {5, 4}};
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    Frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dead);
        StartBattle();
        ranking()->deadCount = c.dead;
        game()->Lose();
        EXPECT_EQ(game()->state(), Game::States::Lose);
        EXPECT_FALSE(game()->grid->win);
        EXPECT_EQ(QueuedTiers(), std::vector<int>(size_t(c.parts), 0));
        EXPECT_EQ(Level(), 1);
        // A second death, or a win after the defeat, changes nothing.
        game()->Lose();
        game()->Win();
        EXPECT_EQ(QueuedTiers().size(), size_t(c.parts));
        EXPECT_EQ(Level(), 1);
        game()->set_state(Game::States::Home);
        Seconds(4.f);  // delivered
    }
}

TEST_F(GameTest, ALossRightAfterAWinChangesNothing) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    StartBattle();
    game()->Win();
    const auto queued = QueuedTiers();
    game()->Lose();
    EXPECT_EQ(game()->state(), Game::States::Win);
    EXPECT_EQ(QueuedTiers(), queued);
    EXPECT_EQ(Level(), 2);
    EXPECT_TRUE(game()->grid->win);
}

TEST_F(GameTest, LeavingABattleByTheBackButtonGivesNothing) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    StartBattle();
    Frames(10);
    ASSERT_TRUE(game()->menuGame->bBack->Press());
    EXPECT_EQ(game()->state(), Game::States::Home);
    EXPECT_EQ(Level(), 1);
    EXPECT_TRUE(QueuedTiers().empty());
    Seconds(4.f);
    EXPECT_TRUE(GridTiers().empty());
}

// The tank's part models come back 0.1 s of game time into the battle, not in the
// frame the battle starts (the forge's stored items go at the end of that frame).
TEST_F(GameTest, TheTanksPartsShowAgainATenthOfASecondIn) {
    Prefs::Current().SetInt("ForgeSlotValue0", 2);  // a canon equipped
    Build();
    Seconds(2.f);
    Tank* tank = game()->menuForge->currentTank.get();
    ASSERT_NE(tank, nullptr);
    game()->set_state(Game::States::Playing);
    ASSERT_TRUE(tank->head && tank->head->childCount() > 0);
    // What the end of the first battle frame does to the part models, done by hand.
    Node* model = tank->head->GetChild(0);
    Frames(1);
    model->SetActive(false);
    Frames(2);  // 0.05 s
    EXPECT_FALSE(model->activeSelf());
    ASSERT_NE(QVBehaviour::PLAYER.get(), nullptr);
    EXPECT_EQ(QVBehaviour::PLAYER->_topTank.get(), tank->head.get());
    Frames(4);  // past 0.1 s
    EXPECT_TRUE(model->activeSelf());
}

// Going round the loop reads no tank model again: the sweep of unused assets after
// each return home keeps the models the arena's enemies and the display tank are
// built from, so every clone reuses the cached ones.
TEST_F(GameTest, GoingRoundTheLoopReusesTheCachedTankModels) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    Seconds(1.f);
    std::vector<std::pair<std::string, std::weak_ptr<const Model>>> models;
    for (const char* part : {"Body", "Wheels", "Head", "Canon"}) {
        for (const char* tier : {"Starter", "0", "9"}) {
            const std::string path = std::string("Models/") + part + tier;
            models.emplace_back(path, LoadModel(path));
            ASSERT_FALSE(models.back().second.expired()) << path;
        }
    }
    for (int round = 0; round < 2; ++round) {
        StartBattle();
        Frames(30);
        game()->set_state(Game::States::Home);
        Seconds(1.f);  // the sweep runs on a frame after the request
    }
    for (auto& [path, cached] : models)
        EXPECT_EQ(LoadModel(path), cached.lock()) << path << " was read again";
}

// Done when: a win at level 1 leaves LEVEL1 = 2, and the next Home brings three new
// parts of tiers 0, 0 and 1 onto the grid, by the chest.
TEST_F(GameTest, AWinAtLevelOneBringsThreePartsHome) {
    Prefs::Current().SetInt("FirstLaunch1", 1);
    Build();
    StartBattle();
    ASSERT_TRUE(GridTiers().empty());
    game()->Win();
    EXPECT_EQ(Prefs::Current().GetInt("LEVEL1", 0), 2);
    Frames(2);  // the win screen's first frame hooks its button
    ASSERT_TRUE(game()->menuWin->bNext->Press());
    EXPECT_EQ(game()->state(), Game::States::Home);
    Seconds(1.4f);
    EXPECT_TRUE(GridTiers().empty()) << "nothing before the chest has opened";
    Seconds(2.5f);
    EXPECT_EQ(GridTiers(), (std::vector<int>{0, 0, 1}));
    EXPECT_TRUE(QueuedTiers().empty());
}

TEST_F(GameTest, ADamagedLevelStartsAgainAtOne) {
    Prefs::Current().SetInt("LEVEL1", -7);
    Build();
    Log::ClearRecent();
    Frames(1);
    EXPECT_EQ(Level(), 1);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "stored level -7 is damaged"), 1);
    Frames(1);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "damaged"), 1) << "one line, once";
}

}  // namespace
