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
#include "foundation/MapAsset.h"
#include "platform/physics/Collider.h"
#include "platform/render/RenderSystem.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"

#include <functional>
#include <set>

using namespace platform;
using namespace Quavel;

namespace {

// One enemy of a test arena. Arena() reads just x and z of the position and route points, so a y
// given here has no effect. Tests may leave out the heading: {{20, 0, 20}, {}} faces 180, while
// {{0, 0, 60}, {}, 90} stands sideways to the player.
struct EnemyPlace {
    vec3 position;
    std::vector<vec3> route;  // empty: stands
    float heading = 180;      // degrees about y (180: toward the player at the origin)
};

// An open square arena: the player at the origin facing +z, the enemies as given.
Json Arena(const std::vector<EnemyPlace>& enemies) {
    Json map = {
        {"name", "TestArena"},     {"size", {240, 240}},
        {"difficulty", 0},         {"ground", {0.5, 0.7, 0.4}},
        {"wall", {0.5, 0.5, 0.5}}, {"props", Json::array()},
        {"trees", Json::array()},  {"spawnPoints", {{{"position", {0, 0}}, {"heading", 0}}}}};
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
        Resources::SetRoot(TF_SOURCE_ASSETS);
        ASSERT_TRUE(
            scene->GetOrAddSystem<RenderSystem>().Open({RenderBackendKind::Null, 540, 1170}).ok());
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
        MapAsset::SetBuilder(
            [arena](Node& root, const MapAsset&) { content::BuildArena(root, arena); });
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
    Map* map() const { return Map::Current(); }
    // The battle's ranking, on the battle overlay.
    RankingManager* Ranking() const {
        return game()->menuGame->node().GetComponentInChildren<RankingManager>(true);
    }
    EnemyTank* Enemy(int i) const { return map()->enemies->GetChild(i)->GetComponent<EnemyTank>(); }
    Player* player() const { return QVBehaviour::PLAYER.get(); }
    // A point of the arena (as the arena data gives it) in the world.
    vec3 World(vec3 p) const { return map()->enemies->TransformPoint(p); }
    void Steps(int n) { Frames(n, Time::kFixedDeltaTime); }
};

TEST(EnemyTankRules, SetUpRangeByLevel) {
    struct Case {
        int level, min, max;
    } cases[] = {{1, 0, 2},   {2, 0, 3},   {3, 1, 4},   {4, 2, 4},  {5, 3, 5},  {6, 3, 5},
                 {7, 2, 6},   {8, 2, 6},   {9, 2, 7},   {10, 3, 7}, {11, 4, 8}, {12, 2, 9},
                 {13, 5, 10}, {14, 6, 10}, {20, 6, 10}, {0, 6, 10}, {-3, 6, 10}};
    for (auto& c : cases)
        EXPECT_EQ(EnemyTank::SetUpRange(c.level), std::make_pair(c.min, c.max)) << c.level;
}

// The player is kept last in a tank's target list, so leaving out the last entry means leaving out
// the player. The fixed seed makes the draws repeatable, and 500 of them are ample to see both of
// the other entries.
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
    // These levels give the ranges (0, 2), (5, 10) and (6, 10): the low end, the widest of the
    // three and the one shared by all high levels.
    for (int level : {1, 13, 20}) {
        Home({{{20, 0, 20}, {}}, {{-20, 0, 20}, {}}, {{0, 0, 40}, {}}}, level);
        auto [min, max] = EnemyTank::SetUpRange(level);
        for (int i = 0; i < 3; ++i) {
            EnemyTank* e = Enemy(i);
            // The expected health is the base value plus the hp of each fitted part, added up in
            // the loop below.
            float hp = content::EnemyBaseValues().maxHp;
            for (auto& part : e->parts) {
                int index = int(part.partType);
                EXPECT_GE(index, min);
                EXPECT_LT(index, max);
                // Fatal on failure, because the next line takes child 0 as the chosen model, which
                // holds only once the unchosen ones have been removed.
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
            // Written as k + 1 < size() so that the last entry is left out and an empty table
            // gives no passes; size() - 1 would wrap round to a huge number there.
            for (size_t k = 0; k + 1 < Pseudos::Table().size(); ++k)
                found = found || Pseudos::Cut(Pseudos::Table()[k]) == shown;
            EXPECT_TRUE(found) << shown;
            // Targets: the two others first, then the player; never itself.
            ASSERT_EQ(e->tankList.size(), 3u);
            EXPECT_EQ(e->tankList.back().get(), &player()->node());
            EXPECT_NE(e->mainTarget.get(), &player()->node());
            EXPECT_NE(e->mainTarget.get(), &e->node());
        }
        // Going into battle and back home has the map made anew, so the next pass of the loop
        // finds tanks set up from its own level.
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
    EXPECT_GT(std::fabs(glm::dot(farTurret, far->_topTank->rotation())), 0.99999f)
        << "the far one holds";
    // The near turret ends up looking at the player (down -z).
    Steps(300);
    vec3 fwd = near->_topTank->forward();
    EXPECT_LT(fwd.z, -0.99f);
}

TEST_F(EnemyTankTest, ChargesThenFiresAfterARandomWaitAndPicksANewTarget) {
    Home({{{0, 0, 20}, {{0, 0, 20}, {4, 0, 20}}}, {{30, 0, 40}, {}}});
    EnemyTank* e = Enemy(0);
    // Keeps the second tank from firing, so that the single shot found at the end can only be the
    // first tank's.
    Enemy(1)->_randomShoot = 1000;
    Battle();
    e->mainTarget = &player()->node();
    e->_timerCharge = 0;
    e->_randomShoot = 0.5f;
    int stepsToCharge = 0;
    // The shot comes in two stages. While aiming, the timer runs up to _randomShoot, and then
    // _active and canRoam go off for a second, random wait that ends in the shot. The cap of 100
    // steps (2 s) makes a tank that never charges fail the test instead of hanging it.
    while (e->_active && stepsToCharge < 100) {
        Steps(1);
        ++stepsToCharge;
    }
    EXPECT_NEAR(stepsToCharge * Time::kFixedDeltaTime, 0.5f, 0.05f);
    ASSERT_FALSE(e->_active) << "a halting charge stops aiming";
    EXPECT_FALSE(e->roamBehaviour->canRoam) << "and driving";
    int stepsToShot = 0;
    while (!e->_active && stepsToShot < 200) {
        Steps(1);
        ++stepsToShot;
    }
    float wait = stepsToShot * Time::kFixedDeltaTime;
    // The halt lasts between 0.5 and 3 s. The 0.03 allows for one and a half fixed steps of 0.02
    // s, since the loop can only notice the shot on a whole step.
    EXPECT_GE(wait, 0.5f - 0.03f);
    EXPECT_LE(wait, 3.f + 0.03f);
    EXPECT_TRUE(e->roamBehaviour->canRoam);
    EXPECT_GE(e->_randomShoot, e->reloadTimer);
    EXPECT_LE(e->_randomShoot, EnemyTank::kLongestWait);
    // The list holds the other enemy and then the player. With the last entry left out of the
    // pick, just one candidate remains, so the outcome is certain despite the random choice.
    EXPECT_EQ(e->mainTarget.get(), &Enemy(1)->node()) << "the random pick skips the player";
    // The shot is in the air, armed with this tank's damage.
    auto shots = game()->bin->GetComponentsInChildren<EnemyBullet>();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(shots[0]->tankBullet);
    EXPECT_EQ(shots[0]->damage, e->damageBullet);
    EXPECT_EQ(shots[0]->enemyTank.get(), e);
}

TEST_F(EnemyTankTest, SensorRetargetsOnlyInBattle) {
    Home({{{0, 0, 40}, {}}, {{30, 0, 40}, {}}, {{-30, 0, 40}, {}}});
    EnemyTank* a = Enemy(0);
    for (int i = 0; i < 3; ++i) Enemy(i)->_randomShoot = 1000;
    Node* b = &Enemy(1)->node();
    Node* c = &Enemy(2)->node();
    // Moves the tank through its rigid body at its present height and wakes it, then gives physics
    // five steps (0.1 s) to report the overlap with the sensor.
    auto moveTo = [&](EnemyTank* e, vec3 p) {
        p = World(p);
        p.y = e->node().position().y;
        e->_rb->SetPosition(p);
        e->_rb->WakeUp();
        Steps(5);
    };
    // At home a tank driven into the sensor changes nothing.
    a->mainTarget = c;
    moveTo(Enemy(1), {5, 0, 40});
    EXPECT_EQ(a->mainTarget.get(), c);
    // The tank is taken out again before the battle, because the sensor reacts to a tank coming
    // in. If it stayed inside, the move after Battle() would not count as a new entry.
    moveTo(Enemy(1), {30, 0, 40});
    Battle();
    a->mainTarget = c;
    moveTo(Enemy(1), {5, 0, 40});
    EXPECT_EQ(a->mainTarget.get(), b);
    moveTo(Enemy(2), {-5, 0, 40});
    EXPECT_EQ(a->mainTarget.get(), c) << "the most recent tank in wins";
    moveTo(Enemy(2), {-30, 0, 40});
    // The other tank is still inside the sensor at this point, yet the target doesn't fall back to
    // it.
    EXPECT_EQ(a->mainTarget.get(), c) << "leaving changes nothing";
}

TEST_F(EnemyTankTest, EnemiesFightEachOther) {
    Home({{{-8, 0, 60}, {}, 90}, {{8, 0, 60}, {}, 270}});
    Battle();
    // At z = -50 the player is about 110 from both tanks, outside the aiming range, so the health
    // lost below can't come from the player's side of the arena.
    player()->_rbCharacter->SetPosition(World({0, 0, -50}));  // far away
    EnemyTank* a = Enemy(0);
    EnemyTank* b = Enemy(1);
    b->_randomShoot = 1000;
    a->mainTarget = &b->node();
    a->_randomShoot = 1.5f;
    a->roamBehaviour->canRoam = false;
    float hp = b->currentHp;
    // Stops at the first loss of health, so exactly one hit has landed and the loss can be
    // compared with a single damageBullet. The 500 steps (10 s) cover the 1.5 s charge, a wait of
    // up to 3 s and the flight.
    for (int i = 0; i < 500 && b->currentHp == hp; ++i) Steps(1);
    EXPECT_LT(b->currentHp, hp);
    EXPECT_FLOAT_EQ(b->currentHp, hp - a->damageBullet);
    EXPECT_EQ(a->currentHp, a->maxHp) << "its own shot never hurts it";
}

TEST_F(EnemyTankTest, DeathSequenceSlowMotionOnlyForThePlayersKill) {
    Home({{{-10, 0, 30}, {}}, {{10, 0, 30}, {}}, {{0, 0, 45}, {}}});
    for (int i = 0; i < 3; ++i) Enemy(i)->_randomShoot = 1000;
    Battle();
    EnemyTank* byEnemy = Enemy(0);
    EnemyTank* byPlayer = Enemy(1);
    // Taken before the kill, as the flight of the parts is measured from here.
    vec3 at = byPlayer->node().position();

    // Damage equal to the remaining health kills: a tank left with exactly 0 counts as dead.
    byEnemy->TakeDamage(byEnemy->currentHp, "Enemy");  // exactly the health left
    EXPECT_TRUE(byEnemy->_dead);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f) << "another enemy's kill: no slow motion";
    // Far more damage than the tank has health, which is what puts the life bar's lower limit to
    // the test further down.
    byPlayer->TakeDamage(1e6f, "Player");
    EXPECT_TRUE(byPlayer->_dead);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    EXPECT_FALSE(byPlayer->nameGO->activeSelf());
    EXPECT_TRUE(byPlayer->_rb->isKinematic());
    EXPECT_FALSE(byPlayer->_collider->enabled());
    EXPECT_EQ(map()->enemyList.size(), 1u);
    EXPECT_EQ(byPlayer->fillLife ? 1 : 0, 1);
    Frames(30);
    EXPECT_GE(byPlayer->fillLife->fillAmount, 0.f) << "never a negative fill";
    Frames(120);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    // The four parts flew off toward +x, +z, -x and -z.
    const vec3 dirs[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    for (size_t i = 0; i < 4; ++i) {
        Node* part = byPlayer->parts[i].parentPart->GetChild(0);
        vec3 d = part->position() - at;
        d.y = 0;
        // The dot product gives the distance flown along the direction expected for that part, so
        // a part flying the wrong way gives a small or negative number and fails.
        EXPECT_GT(glm::dot(d, dirs[i]), 4.f) << i;
    }
    // A dead tank takes no more damage; the survivor forgot both.
    float hp = byPlayer->currentHp;
    byPlayer->TakeDamage(5, "Player");
    EXPECT_EQ(byPlayer->currentHp, hp);
    // The list started with the two other enemies and the player. Each death took out one entry,
    // which leaves the player.
    EXPECT_EQ(Enemy(2)->tankList.size(), 1u);
    EXPECT_EQ(Enemy(2)->tankList[0].get(), &player()->node());
}

TEST_F(EnemyTankTest, EnemyWithoutWayPointsStandsAndFights) {
    Log::SetQuiet(true);
    Home({{{0, 0, 15}, {}}});
    EnemyTank* e = Enemy(0);
    // A tank made without a route (the arenas always give one: its own spot).
    e->roamBehaviour->wayPointsParent = nullptr;
    // Start() is run a second time by hand so that the behaviour reads its route again, now
    // without a parent node. The log is silenced around it because the missing route is intended
    // here.
    e->roamBehaviour->Start();
    Log::SetQuiet(false);
    EXPECT_TRUE(e->roamBehaviour->wayPoints.empty());
    Battle();
    vec3 start = e->node().position();
    e->mainTarget = &player()->node();
    e->_randomShoot = 0.3f;
    float hp = player()->currentHealth;
    // 400 steps are 8 s, enough for the 0.3 s charge, the longest wait of 3 s and the flight of
    // the shell.
    for (int i = 0; i < 400 && player()->currentHealth == hp; ++i) Steps(1);
    EXPECT_LT(player()->currentHealth, hp) << "it still shoots";
    vec3 now = e->node().position();
    EXPECT_LT(glm::length(vec3(now.x - start.x, 0, now.z - start.z)), 0.3f) << "and stays put";
}

TEST_F(EnemyTankTest, RoutesLoopPastTheRoot) {
    Home({{{0, 0, 30}, {{0, 0, 30}, {6, 0, 30}, {6, 0, 36}, {0, 0, 36}}}});
    RoamBehaviour* r = Enemy(0)->roamBehaviour.get();
    ASSERT_EQ(r->wayPoints.size(), 4u);
    EXPECT_EQ(r->wayPointsParent->parent(), game()->bin.get()) << "moved out of the tank";
    // The tank starts on the root, so it is on its way to W1 at once; the route then
    // runs W2, W3 and W1 again: the root comes only once.
    EXPECT_EQ(r->aiCurrentTarget.get(), r->wayPoints[1].get());
    std::vector<int> order;
    auto index = [&] {
        for (size_t i = 0; i < r->wayPoints.size(); ++i)
            if (r->wayPoints[i] == r->aiCurrentTarget) return int(i);
        return -1;
    };
    for (int k = 0; k < 6; ++k) {
        r->node().SetPosition(r->aiCurrentTarget->position() +
                              vec3(0, 3, 0));  // reached, whatever the height
        Frames(1);
        order.push_back(index());
    }
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 2, 3, 1}));
}

TEST_F(EnemyTankTest, BattleWonAgainstOneWeakEnemyQueuesTheRewards) {
    Home({{{0, 0, 14}, {}}});
    Battle();
    EnemyTank* e = Enemy(0);
    // With 1 health, a single hit from the player is enough, whatever parts the player's tank
    // carries.
    e->maxHp = e->currentHp = 1;
    e->_randomShoot = 1000;
    auto* fire = scene->Find("bShoot")->GetComponent<ui::Button>();
    for (int i = 0; i < 60 && !e->_dead; ++i) {
        fire->Press();
        Frames(30);
    }
    ASSERT_TRUE(e->_dead) << "the player's shots destroyed it";
    // The win is not immediate: the map checks for it 3 s after the last enemy falls.
    EXPECT_EQ(game()->state(), Game::States::Playing);
    Frames(60 * 4);  // 3 s after the death (longer with the slow motion)
    EXPECT_EQ(game()->state(), Game::States::Win);
    EXPECT_EQ(QVBehaviour::DATAMANAGER->GetLevel(), 2);
    auto queued = game()->chestManager->StoredQueue();
    int tier0 = 0;
    // Counts the queued tier 0 entries that are not bubbles; the condition adds 1 or 0.
    for (auto& q : queued) tier0 += q.tier == 0 && !q.bubble;
    EXPECT_GE(queued.size(), 3u);
    EXPECT_GE(tier0, 2);
}

TEST_F(EnemyTankTest, BattleLostAgainstStrongEnemies) {
    Home({{{-10, 0, 12}, {}}, {{10, 0, 12}, {}}, {{0, 0, 16}, {}}});
    Battle();
    const size_t queuedBefore = game()->chestManager->StoredQueue().size();
    for (int i = 0; i < 3; ++i) {
        Enemy(i)->damageBullet = 1000;
        Enemy(i)->_randomShoot = 0.5f;
        Enemy(i)->mainTarget = &player()->node();
        Enemy(i)->tankList = {&player()->node()};
    }
    for (int i = 0; i < 60 * 15 && game()->state() == Game::States::Playing; ++i) Frames(1);
    EXPECT_EQ(game()->state(), Game::States::Lose);
    EXPECT_EQ(QVBehaviour::DATAMANAGER->GetLevel(), 1);
    const int dead = Ranking()->deadCount;
    EXPECT_EQ(game()->chestManager->StoredQueue().size() - queuedBefore,
              size_t(Game::LoseRewardCount(dead)))
        << "the consolation parts";
}

// Kills just before the player's own destruction count: the ranking's rename (1.5 s
// after a death) is dropped when the battle screen hides on Lose, the count is not.
TEST_F(EnemyTankTest, KillsJustBeforeTheDefeatStillEarnTheirConsolationParts) {
    Home({{{-10, 0, 12}, {}}, {{10, 0, 12}, {}}, {{0, 0, 16}, {}}, {{0, 0, 22}, {}}});
    Battle();
    const size_t queuedBefore = game()->chestManager->StoredQueue().size();
    for (int i = 0; i < 3; ++i) {
        Enemy(i)->TakeDamage(1e6f, "Tank");
        Frames(6);
    }
    ASSERT_EQ(game()->state(), Game::States::Playing);
    player()->TakeDamage(1e6f, "Enemy");
    Frames(3);
    ASSERT_EQ(game()->state(), Game::States::Lose);
    EXPECT_EQ(game()->DeadCount(), 3);
    EXPECT_EQ(game()->chestManager->StoredQueue().size() - queuedBefore,
              size_t(Game::LoseRewardCount(3)))
        << "two consolation parts for three kills";
}

}  // namespace

namespace {

// Several enemies in front of the player, mid-battle, drawn through the battle camera:
// names and life bars over them, the ranking on the right. Pictures go to
// test-pictures/battle/ in the build folder for a look.
class EnemyPictureTest : public EnemyTankTest {
protected:
    void SetUp() override {
        tftest::SceneTest::SetUp();
        Resources::SetRoot(TF_SOURCE_ASSETS);
        render = OpenPhoneScreen();
        if (!render) GTEST_SKIP() << kNoOffscreen;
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
    ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("battle/enemies.png")).ok());
    Frames(160);  // the ranking has moved the dead tank down (after the slow motion)
    ASSERT_TRUE(render->SaveScreenshot(tftest::PicturePath("battle/ranking.png")).ok());
    auto* ranking = Ranking();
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
