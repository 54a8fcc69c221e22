// The arena map's win check, and the arenas as data: every map loads, builds and
// holds what a battle needs; a broken map is refused and Map0 plays instead.
#include "BattleTestEnv.h"
#include "battle/DestroyTree.h"
#include "battle/Map.h"
#include "content/ArenaBuilder.h"
#include "foundation/AssetTypes.h"
#include "foundation/GameLayers.h"
#include "foundation/MapAsset.h"
#include "foundation/ResourcesManager.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/resources/Resources.h"

#include <fstream>

using namespace platform;
using namespace Quavel;

namespace {

// Exercises the battle's win check and the arena data behind it. The first group hangs bare enemy
// nodes under a hand-made map, takes them off its list and steps time around the three-second
// delay to see which state the game ends in. The second group loads the real maps through the
// asset cache, builds them into a scene and inspects the result, then writes broken maps to a
// temporary folder to watch the fallback to Map0. The last group feeds JSON strings straight to
// the validator, with no scene. The resource root and asset cache are shared between tests, so the
// arena fixture resets both.
class MapTest : public tftest::BattleTest {
protected:
    // The holder and its children are in place before the single step, because the tests read
    // `enemyList` and `EnemyCount()` as soon as this returns. The enemies are plain tagged nodes
    // without a tank component, so they fall only when a test calls `RemoveFromList`.
    Map* MakeMap(int enemies) {
        Node* root = scene->CreateNode("Map");
        auto* map = root->AddComponent<Map>();
        map->enemies = scene->CreateNode("Enemies", root);
        for (int i = 0; i < enemies; ++i)
            scene->CreateNode("Enemy " + std::to_string(i), map->enemies.get())->tag = "Enemy";
        Step(1);
        return map;
    }
    int wins = 0;
    // Counts each change to Win instead of looking at the final state, since a second Win would
    // leave that state looking the same. Call it before the battle can end; earlier changes are
    // not counted.
    void CountWins() {
        game->onStateChange.Subscribe([this](Game::States s) { wins += s == Game::States::Win; });
    }
};

// Timeline from the last enemy's fall: the repeated removal comes at 1.0 s, the state is still
// Playing at 2.9 s and is Win at 3.1 s. The repeat must therefore not restart the wait. Its own
// check falls due at 4.0 s, and the test runs on to 5.1 s to cover it.
TEST_F(MapTest, TheBattleIsWonOnceThreeSecondsAfterTheLastEnemyFalls) {
    Map* map = MakeMap(3);
    ASSERT_EQ(map->EnemyCount(), 3);
    EXPECT_EQ(map->enemyList[0]->name, "Enemy 0") << "sibling order";
    CountWins();
    Play();
    // Index 0 is used twice on purpose: the list closes up after a removal, so the two calls take
    // out two different enemies.
    map->RemoveFromList(map->enemyList[0].get());
    map->RemoveFromList(map->enemyList[0].get());
    // Longer than the three-second delay, so a check wrongly started by the first two removals
    // would have shown itself by now.
    Seconds(3.5f);
    EXPECT_EQ(game->state(), Game::States::Playing) << "one enemy left";
    // Kept in a local because the list is empty after the next call, while the repeated removal
    // still needs the node. Removal from the list leaves the node in the scene.
    Node* last = map->enemyList[0].get();
    map->RemoveFromList(last);
    // The same enemy again: the list and ranking stay, one more check is scheduled.
    Seconds(1.f);
    map->RemoveFromList(last);
    EXPECT_EQ(map->EnemyCount(), 0);
    Seconds(1.9f);
    EXPECT_EQ(game->state(), Game::States::Playing) << "2.9 s after the last";
    Seconds(0.2f);
    EXPECT_EQ(game->state(), Game::States::Win);
    Seconds(2.f);  // the repeated check finds the battle over
    EXPECT_EQ(wins, 1);
}

// The win check is due 3 s after the removal and the player falls at 1 s. Running on to 4 s takes
// the test past the due time, so a check that ignored the defeat would turn Lose into Win.
TEST_F(MapTest, ThePlayerDestroyedWithinTheThreeSecondsLoses) {
    Map* map = MakeMap(1);
    Play();
    map->RemoveFromList(map->enemyList[0].get());
    Seconds(1.f);
    // Both values are lowered so that the hit of 5 takes exactly the health left.
    player->maxHealth = player->currentHealth = 5;
    player->TakeDamage(5, "Enemy");
    EXPECT_EQ(game->state(), Game::States::Lose);
    Seconds(3.f);
    EXPECT_EQ(game->state(), Game::States::Lose);
}

// An empty list alone must not count as a victory: no enemy is ever removed here, and 5 s is well
// past the usual delay.
TEST_F(MapTest, AMapWithoutEnemiesNeverWinsByItselfAndTheBattleCanStillBeLeft) {
    Map* map = MakeMap(0);
    Play();
    Seconds(5.f);
    EXPECT_EQ(map->EnemyCount(), 0);
    EXPECT_EQ(game->state(), Game::States::Playing);
    game->set_state(Game::States::Home);
    EXPECT_EQ(game->state(), Game::States::Home);
}

// The map goes at 1 s, and the test runs to 4 s, past the moment its check was due. The state must
// still be Playing, as nothing else in the test changes it.
TEST_F(MapTest, DestroyingTheMapDropsItsPendingCheck) {
    Map* map = MakeMap(1);
    Play();
    map->RemoveFromList(map->enemyList[0].get());
    Seconds(1.f);
    scene->Destroy(&map->node());  // what leaving for the home screen does to the map
    Seconds(3.f);
    EXPECT_EQ(game->state(), Game::States::Playing);
}

// ---- the arenas as data ----

class ArenaTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Resources::SetRoot(TF_SOURCE_ASSETS);
        // Cleared after the root is set, so that a map cached by an earlier test from another
        // folder is not returned under the same name.
        AssetCache::Get().Clear();
        content::InstallArenaBuilder();
    }
    // The broken-map test points the root at a temporary folder. Without this reset, later tests
    // could look for assets there or get its tiny Map0 from the cache.
    void TearDown() override {
        Resources::SetRoot(TF_SOURCE_ASSETS);
        AssetCache::Get().Clear();
        SceneTest::TearDown();
    }
};

TEST_F(ArenaTest, EveryArenaBuildsWithFloorCoverTreesSpawnsAndMoreEnemiesAsItGoesOn) {
    // The count comes from the folder, so a new map is covered without editing the test. The loop
    // builds names from 0 upward, so the numbering must have no gaps.
    const int count = int(Resources::List("Maps").size());
    ASSERT_GE(count, 8);
    int lastEnemies = 0;
    std::vector<std::string> titles;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        auto asset = AssetLoader<MapAsset>::Load("Maps/Map" + std::to_string(i));
        ASSERT_TRUE(asset);
        EXPECT_EQ(content::ValidateArena(asset->data), "");
        titles.push_back(asset->data.value("title", ""));
        // The default of -1 matches no index, so a map that leaves out its difficulty fails as
        // well.
        EXPECT_EQ(asset->data.value("difficulty", -1), i);
        // Earlier arenas stay in the scene while later ones are checked, so each is shifted 100
        // units further along x.
        Node* root =
            scene->Instantiate(asset->tmpl, vec3(100.f * float(i), 0, 0), quat(1, 0, 0, 0));
        auto* map = root->GetComponent<Map>();
        ASSERT_NE(map, nullptr);
        EXPECT_GE(map->spawnPoints.size(), 3u);
        ASSERT_TRUE(map->enemies);
        int enemies = map->enemies->childCount();
        EXPECT_GE(enemies, 2);
        EXPECT_GE(enemies, lastEnemies) << "never fewer enemies on a later map";
        lastEnemies = enemies;
        for (auto& e : map->enemies->children()) {
            EXPECT_EQ(e->tag, "Enemy");
            EXPECT_NE(e->Find("WayPoints"), nullptr);
            EXPECT_GE(e->Find("WayPoints")->childCount(), 3);
        }
        Node* ground = root->Find("Arena/Ground");
        ASSERT_NE(ground, nullptr);
        EXPECT_EQ(ground->tag, "Ground");
        EXPECT_EQ(ground->layer, Quavel::GameLayers::kGround);
        EXPECT_GE(int(root->GetComponentsInChildren<DestroyTree>().size()), 8);
        EXPECT_GE(int(root->GetComponentsInChildren<BoxCollider>().size()), 15) << "cover";
        // Nothing solid sits on a spawn point.
        for (auto& sp : map->spawnPoints) {
            // The probe is a sphere of radius 1.2 centred 1 above the point, so it reaches from
            // 0.2 below to 2.2 above. It dips into the floor, which is why the ground layer is
            // masked out.
            vec3 p = sp->position();
            // Triggers (an enemy's detection sensor) are not solid.
            for (auto& c : Physics::OverlapSphere(p + vec3(0, 1, 0), 1.2f,
                                                  ~(1 << Quavel::GameLayers::kGround),
                                                  QueryTriggerInteraction::Ignore))
                ADD_FAILURE() << sp->name << " blocked by " << c->node().name;
        }
    }
    // `std::unique` only finds equal neighbours, so the titles must be sorted first. Two maps
    // without a title would both give an empty string and fail too.
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(std::unique(titles.begin(), titles.end()), titles.end()) << "each arena its own";
    EXPECT_EQ(lastEnemies > 2, true) << "the last arenas are harder";
}

TEST_F(ArenaTest, ABrokenMapIsRefusedNamingItsFieldAndMapZeroPlaysInstead) {
    struct Case {
        const char* json;
        const char* field;
    };
    const Case cases[] = {
        {R"({"enemies": []})", "spawnPoints: missing"},
        {R"({"spawnPoints": [], "enemies": []})", "spawnPoints: needs at least one"},
        {R"({"spawnPoints": [{"position": [1, 2]}]})", "enemies: missing"},
        {R"({"spawnPoints": [{"position": [1, 2]}], "enemies": {}})", "enemies: not a list"},
        {R"({"spawnPoints": [{"position": [1]}], "enemies": []})", "spawnPoints[0].position"},
        {R"({"spawnPoints": [{"position": [1, 2]}], "enemies": [{"position": [0, 0], "wayPoints": [[1, "a"]]}]})",
         "enemies[0].wayPoints[0]"},
        {R"({"spawnPoints": [{"position": [1, 2], "heading": "north"}], "enemies": []})",
         "spawnPoints[0].heading"},
        // No enemy: a battle that can never be won.
        {R"({"spawnPoints": [{"position": [1, 2]}], "enemies": []})",
         "enemies: needs at least one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_NE(content::ValidateArena(Json::parse(c.json)).find(c.field), std::string::npos)
            << content::ValidateArena(Json::parse(c.json));
    }
    EXPECT_EQ(content::ValidateArena(Json::parse(
                  R"({"spawnPoints": [{"position": [1, 2]}], "enemies": [{"position": [0, 5]}]})")),
              "");

    // On disk: Map1 lacks its spawn points; the catalogue logs one line and plays Map0.
    tftest::TempDir assets;
    std::filesystem::create_directories(assets.path() + "/Maps");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before anything loads it.
    std::ofstream(assets.path() + "/Maps/Map0.json")
        << R"({"name": "Map0", "spawnPoints": [{"position": [1, 2]}], "enemies": [{"position": [0, 5]}]})";
    std::ofstream(assets.path() + "/Maps/Map1.json") << R"({"name": "Map1", "enemies": []})";
    Resources::SetRoot(assets.path());
    AssetCache::Get().Clear();
    auto* rm = scene->CreateNode("Managers")->AddComponent<ResourcesManager>();
    rm->numberMaps = 2;
    // Emptied just before the load, so the lines counted below come from this request alone.
    Log::ClearRecent();
    auto map = rm->_GetMap(1);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->name, "Map0");
    int lines = 0;
    for (auto& l : Log::Recent()) {
        if (l.find("Map1") == std::string::npos) continue;
        ++lines;
        EXPECT_NE(l.find("spawnPoints"), std::string::npos) << l;
    }
    EXPECT_EQ(lines, 1);

    // A map that is not there at all (numberMaps counting one too many), is not JSON,
    // or has no enemy to fight: one line each, and Map0 again.
    std::ofstream(assets.path() + "/Maps/Map2.json") << "{ not json";
    std::ofstream(assets.path() + "/Maps/Map4.json")
        << R"({"name": "Map4", "spawnPoints": [{"position": [1, 2]}], "enemies": []})";
    // Raised to 5 so that indices 2, 3 and 4 are all within the count. Map3 is the one never
    // written to disk.
    rm->numberMaps = 5;
    for (int i : {2, 3, 4}) {
        Log::ClearRecent();
        auto m = rm->_GetMap(i);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->name, "Map0");
        int named = 0;
        for (auto& l : Log::Recent())
            named += l.find("Map" + std::to_string(i)) != std::string::npos;
        EXPECT_EQ(named, 1) << i;
    }
}

}  // namespace

namespace {

// Values of the wrong kind deep in a map, or numbers no arena can have, are refused at
// load naming the field (they aborted the game when the arena was built, or gave a
// battle that never ends); the limits are tested at and just past them.
TEST(ArenaValidation, EveryFieldTheBuilderReadsIsChecked) {
    // These two lists are valid by themselves, so in the cases built on them the added field is
    // the only possible cause of a refusal.
    const std::string places =
        R"("spawnPoints": [{"position": [1, 2]}], "enemies": [{"position": [5, 5]}])";
    auto with = [&](const std::string& extra) { return "{" + places + ", " + extra + "}"; };
    // Limits come in pairs: sizes 10 and 400 pass while 9.9 and 400.1 fail, and heading 3600
    // passes while 3601 fails. Where both size and a place are out of range, the expected fault is
    // the size.
    struct Case {
        std::string json;
        const char* field;  // "" when valid
    } cases[] = {
        {with(R"("trees": [{"position": [0, 0], "kind": 7}])"), "trees[0].kind"},
        {with(R"("trees": [{"position": [0, 0], "kind": "oak"}])"), "trees[0].kind"},
        {with(R"("props": [{"name": 7}])"), "props[0].name"},
        {with(R"("props": [{"solid": "yes"}])"), "props[0].solid"},
        {with(R"("props": [{"shape": "blob"}])"), "props[0].shape"},
        {with(R"("props": [7])"), "props[0]"},
        {with(R"("difficulty": 1e30)"), "difficulty"},
        {with(R"("difficulty": 7)"), ""},
        {with(R"("difficulty": 8)"), "difficulty"},
        {with(R"("difficulty": -1)"), "difficulty"},
        {with(R"("size": [10, 400])"), ""},
        {with(R"("size": [9.9, 56])"), "size"},
        {with(R"("size": [56, 400.1])"), "size"},
        {with(R"("size": [0, 0])"), "size"},
        {with(R"("sky": [[1, 1, 1]])"), "sky"},
        {with(R"("sun": {"intensity": "bright"})"), "sun.intensity"},
        {with(R"("ground": [2, 0, 0])"), "ground"},
        // places on the default 56 m floor: 28 m from the centre is its edge
        {R"({"spawnPoints": [{"position": [28, -28]}], "enemies": [{"position": [0, 0]}]})", ""},
        {R"({"spawnPoints": [{"position": [28.1, 0]}], "enemies": [{"position": [0, 0]}]})",
         "spawnPoints[0].position"},
        {R"({"spawnPoints": [{"position": [0, 0]}], "enemies": [{"position": [1e30, 0]}]})",
         "enemies[0].position"},
        {R"({"spawnPoints": [{"position": [0, 0]}], "enemies": [{"position": [1, 1], "wayPoints": [[0, 1e30]]}]})",
         "enemies[0].wayPoints[0]"},
        {R"({"spawnPoints": [{"position": [0, 0], "heading": 3600}], "enemies": [{"position": [0, 0]}]})",
         ""},
        {R"({"spawnPoints": [{"position": [0, 0], "heading": 3601}], "enemies": [{"position": [0, 0]}]})",
         "spawnPoints[0].heading"},
        {R"({"size": [1e30, 1e30], "spawnPoints": [{"position": [1e30, 1e30]}], "enemies": [{"position": [0, 0]}]})",
         "size"},
        {R"({"size": [0, 0], "spawnPoints": [{"position": [0, 0]}], "enemies": [{"position": [0, 0]}]})",
         "size"},
        // an arena with no enemy could never be won
        {R"({"spawnPoints": [{"position": [0, 0]}], "enemies": []})", "enemies"},
        {"[1, 2]", "(root)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string fault = content::ValidateArena(Json::parse(c.json));
        if (!*c.field) {
            EXPECT_EQ(fault, "");
        } else {
            // `rfind` with position 0 tests for a prefix. The added colon makes the path exact: a
            // fault in `props[0].name` would not satisfy a case expecting `props[0]`.
            EXPECT_EQ(fault.rfind(std::string(c.field) + ":", 0), 0u) << fault;
        }
    }
}

}  // namespace
