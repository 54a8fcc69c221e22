// Enemy tanks in a real game scene on a small test arena: the set-up by level, the
// nickname, aiming range, the shot timing, targets (the random pick, the sensor),
// enemies fighting each other, the death sequence, and whole battles won and lost.
#include "TestEnv.h"
#include "battle/EnemyBullet.h"
#include "battle/EnemyTank.h"
#include "battle/Map.h"
#include "battle/Player.h"
#include "battle/Pseudos.h"
#include "battle/RankingManager.h"
#include "battle/RoamBehaviour.h"
#include "battle/TargetSelect.h"
#include "content/ArenaBuilder.h"
#include "content/EnemyTankTemplate.h"
#include "content/GameScene.h"
#include "flow/ChestManager.h"
#include "flow/Game.h"
#include "flow/MenuGame.h"
#include "forge/StatHolder.h"
#include "foundation/AssetTypes.h"
#include "foundation/DataManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"

#include <set>

using namespace platform;
using namespace Quavel;

namespace {

struct EnemyPlace {
    vec3 position;
    std::vector<vec3> route;  // empty: stands
    float heading = 180;      // degrees about y (180: toward the player at the origin)
};

// An open square arena: the player at the origin facing +z, the enemies as given.
Json Arena(const std::vector<EnemyPlace>& enemies) {
    Json map = {{"name", "TestArena"}, {"size", {240, 240}}, {"difficulty", 0},
                {"ground", {0.5, 0.7, 0.4}}, {"wall", {0.5, 0.5, 0.5}},
                {"props", Json::array()}, {"trees", Json::array()},
                {"spawnPoints", {{{"position", {0, 0}}, {"heading", 0}}}}};
    Json list = Json::array();
    for (auto& e : enemies) {
        Json j = {{"position", {e.position.x, e.position.z}}, {"heading", e.heading}};
        Json w = Json::array();
        for (auto& p : e.route) w.push_back({p.x, p.z});
        if (!e.route.empty()) j["wayPoints"] = w;
        list.push_back(j);
    }
    map["enemies"] = list;
    return map;
}

class EnemyTankTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        QVBehaviour::ResetRegistry();
        Resources::SetRoot(TF_SOURCE_ASSETS);
        ASSERT_TRUE(scene->GetOrAddSystem<RenderSystem>().Open({RenderBackendKind::Null, 540, 1170}).ok());
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
    }
    void TearDown() override {
        content::InstallArenaBuilder();
        SceneTest::TearDown();
    }
    // The home screen with this arena as the level's map, `level` in the save.
    void Home(const std::vector<EnemyPlace>& enemies, int level = 1) {
        if (QVBehaviour::DATAMANAGER) QVBehaviour::DATAMANAGER->SetInt(DataManager::LEVEL, level);
        Json arena = Arena(enemies);
        MapAsset::SetBuilder([arena](Node& root, const MapAsset&) { content::BuildArena(root, arena); });
        Frames(2);
        ASSERT_NE(game(), nullptr);
        ASSERT_EQ(game()->state(), Game::States::Home);
        ASSERT_NE(map(), nullptr);
    }
    void Battle() {
        game()->set_state(Game::States::Playing);
        Frames(10);
    }
    Game* game() const { return QVBehaviour::GAME.get(); }
    Map* map() const { return game() ? game()->map() : nullptr; }
    EnemyTank* Enemy(int i) const {
        return map()->enemies->GetChild(i)->GetComponent<EnemyTank>();
    }
    Player* player() const { return QVBehaviour::PLAYER.get(); }
    void Steps(int n) { Frames(n, Time::kFixedDeltaTime); }
};

TEST(EnemyTankRules, SetUpRangeByLevel) {
    struct Case {
        int level, min, max;
    } cases[] = {{1, 0, 2},  {2, 0, 3},  {3, 1, 4},  {4, 2, 4},  {5, 3, 5},   {6, 3, 5},  {7, 2, 6},
                 {8, 2, 6},  {9, 2, 7},  {10, 3, 7}, {11, 4, 8}, {12, 2, 9},  {13, 5, 10},
                 {14, 6, 10}, {20, 6, 10}, {0, 6, 10}, {-3, 6, 10}};
    for (auto& c : cases) EXPECT_EQ(EnemyTank::SetUpRange(c.level), std::make_pair(c.min, c.max)) << c.level;
}

TEST(EnemyTankRules, RandomPickNeverTakesTheLastUnlessAlone) {
    Scene scene;
    Node* a = scene.CreateNode("a");
    Node* b = scene.CreateNode("b");
    Node* p = scene.CreateNode("player");
    Random::Seed(5);
    std::set<Node*> seen;
    std::vector<Ref<Node>> list{a, b, p};
    for (int i = 0; i < 500; ++i) seen.insert(EnemyTank::RandomPick(list));
    EXPECT_EQ(seen, (std::set<Node*>{a, b}));
    EXPECT_EQ(EnemyTank::RandomPick({p}), p);
    EXPECT_EQ(EnemyTank::RandomPick({}), nullptr);
}

TEST_F(EnemyTankTest, SetsItselfUpFromTheLevel) {
    for (int level : {1, 13, 20}) {
        Home({{{20, 0, 20}, {}}, {{-20, 0, 20}, {}}, {{0, 0, 40}, {}}}, level);
        auto [min, max] = EnemyTank::SetUpRange(level);
        for (int i = 0; i < 3; ++i) {
            EnemyTank* e = Enemy(i);
            float hp = content::EnemyBaseValues().maxHp;
            for (auto& part : e->parts) {
                int index = int(part.partType);
                EXPECT_GE(index, min);
                EXPECT_LT(index, max);
                ASSERT_EQ(part.parentPart->childCount(), 1) << "the other models are gone";
                auto* holder = part.parentPart->GetChild(0)->GetComponent<StatHolder>();
                ASSERT_TRUE(holder && holder->stat);
                EXPECT_EQ(holder->stat->tier, index);
                hp += holder->stat->hp;
            }
            EXPECT_FLOAT_EQ(e->maxHp, hp);
            EXPECT_FLOAT_EQ(e->currentHp, hp);
            EXPECT_GE(e->_randomShoot, e->reloadTimer);
            EXPECT_LE(e->_randomShoot, EnemyTank::kLongestWait);
            EXPECT_EQ(e->roamBehaviour->aiSpeed, e->speed);
            // Its nickname is a table entry cut to nine characters, never the last one.
            const std::string& shown = e->pseudoText->text;
            bool found = false;
            for (size_t k = 0; k + 1 < Pseudos::Table().size(); ++k)
                found = found || Pseudos::Cut(Pseudos::Table()[k]) == shown;
            EXPECT_TRUE(found) << shown;
            // Targets: the two others first, then the player; never itself.
            ASSERT_EQ(e->tankList.size(), 3u);
            EXPECT_EQ(e->tankList.back().get(), &player()->node());
            EXPECT_NE(e->mainTarget.get(), &player()->node());
            EXPECT_NE(e->mainTarget.get(), &e->node());
        }
        game()->set_state(Game::States::Playing);
        game()->set_state(Game::States::Home);
    }
}

TEST_F(EnemyTankTest, AimsOnlyWithinRangeAndCountsTowardTheShotThen) {
    Home({{{0, 0, 99.5f}, {}, 90}, {{0, 0, -100.5f}, {}, 90}});
    EnemyTank* near = Enemy(0);
    EnemyTank* far = Enemy(1);
    Battle();
    for (EnemyTank* e : {near, far}) {
        e->mainTarget = &player()->node();
        e->_randomShoot = 1000;  // no shot in this test
        e->_timerCharge = 0;
        e->roamBehaviour->canRoam = false;
    }
    quat farTurret = far->_topTank->rotation();
    quat nearTurret = near->_topTank->rotation();
    Steps(50);  // 1 s
    EXPECT_NEAR(near->_timerCharge, 1.f, 0.03f);
    EXPECT_EQ(far->_timerCharge, 0.f);
    EXPECT_LT(glm::dot(nearTurret, near->_topTank->rotation()), 0.9999f) << "the near one turned";
    EXPECT_GT(std::fabs(glm::dot(farTurret, far->_topTank->rotation())), 0.99999f) << "the far one holds";
    // The near turret ends up looking at the player (down -z).
    Steps(300);
    vec3 fwd = near->_topTank->forward();
    EXPECT_LT(fwd.z, -0.99f);
}

}  // namespace

namespace {

// Several enemies in front of the player, mid-battle, drawn through the battle camera:
// names and life bars over them, the ranking on the right. Pictures go to
// battle-pictures/ under the test's working folder for a look.
class EnemyPictureTest : public EnemyTankTest {
protected:
    void SetUp() override {
        tftest::SceneTest::SetUp();
        QVBehaviour::ResetRegistry();
        Resources::SetRoot(TF_SOURCE_ASSETS);
        render = &scene->GetOrAddSystem<RenderSystem>();
        if (!render->Open({RenderBackendKind::Offscreen, 540, 1170}).ok() ||
            render->backend() != RenderBackendKind::Offscreen)
            GTEST_SKIP() << "no offscreen renderer on this machine";
        ASSERT_TRUE(content::BuildGameScene(*scene).ok());
    }
    RenderSystem* render = nullptr;
};

TEST_F(EnemyPictureTest, EnemiesWithNamesAndLifeBarsAndTheRanking) {
    Home({{{-7, 0, 16}, {{-7, 0, 16}, {-3, 0, 20}}, 200},
          {{6, 0, 19}, {{6, 0, 19}, {9, 0, 24}}, 160},
          {{0, 0, 28}, {{0, 0, 28}, {2, 0, 32}}, 180}},
         4);
    Battle();
    Enemy(1)->TakeDamage(Enemy(1)->maxHp * 0.45f, "Enemy");
    Enemy(2)->TakeDamage(Enemy(2)->maxHp * 2.f, "Player");  // destroyed: flames, parts flying
    for (int i = 0; i < 2; ++i) Enemy(i)->_randomShoot = 1000;
    Frames(40);
    ASSERT_TRUE(render->SaveScreenshot("battle-pictures/enemies.png").ok());
    Frames(160);  // the ranking has moved the dead tank down (after the slow motion)
    ASSERT_TRUE(render->SaveScreenshot("battle-pictures/ranking.png").ok());
    auto* ranking = game()->menuGame->rankingManager.get();
    ASSERT_NE(ranking, nullptr);
    EXPECT_EQ(ranking->deadCount, 1);
    EXPECT_EQ(ranking->rankNameList.back(), Enemy(2)->pseudoText->text);
    for (int i = 0; i < 3; ++i) {
        auto* fill = Enemy(i)->fillLife.get();
        EXPECT_GE(fill->fillAmount, 0.f);
    }
    EXPECT_NEAR(Enemy(1)->fillLife->fillAmount, 0.55f, 0.01f);
}

}  // namespace
