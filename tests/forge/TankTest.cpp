// Tank assembly: BuildTank's re-parenting and the summed stats.
#include "TestEnv.h"
#include "battle/Player.h"
#include "content/TankTemplate.h"
#include "forge/SO_Stats.h"
#include "forge/Tank.h"
#include "platform/resources/Resources.h"

using namespace platform;
using namespace Quavel;

namespace {

// Assembles tanks and checks the node tree, the summed stats and what the player receives. Stats
// makes a part's values, with fields left out staying zero, and MakeTank hangs them on models
// under four part nodes. The player's TakeTank or the tank's own BuildTank then does the assembly.
// Unused models are removed only at the end of the frame, so child counts differ before and after
// a step. The last two tests read the game's own template and stats table instead of hand-made
// values.
std::shared_ptr<const SO_Stats> Stats(float hp, float speed = 0, float reload = 0, float damage = 0,
                                      float turn = 0) {
    auto s = std::make_shared<SO_Stats>();
    s->hp = hp;
    s->tankSpeed = speed;
    s->reloadCanonTimer = reload;
    s->bulletDamage = damage;
    s->rotationSpeed = turn;
    return s;
}

class TankTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        playerNode = scene->CreateNode("Player");
        // Off the origin and turned, so a tank that is not really moved and rotated onto the
        // player fails the placement checks.
        playerNode->SetPosition({5, 0, -3});
        playerNode->SetEulerAngles({0, 90, 0});
        player = playerNode->AddComponent<Player>();
    }

    // A tank whose four parts each have one active model with the given holder, and
    // `extra` more inactive models.
    Tank* MakeTank(std::array<std::shared_ptr<const SO_Stats>, 4> active, int extra = 1) {
        Node* root = scene->CreateNode("Tank");
        root->SetPosition({0, 2, 0});
        auto* tank = root->AddComponent<BasicTank>();
        // This order is also the order of the `active` array: head comes first here, while the
        // forge's slots start with the canon.
        const char* names[4] = {"head", "canon", "bottom", "wheels"};
        Node* parts[4];
        for (int i = 0; i < 4; ++i) {
            parts[i] = scene->CreateNode(names[i], root);
            Node* model = scene->CreateNode("active", parts[i]);
            // A null entry leaves the model without a holder, which is a valid part that adds
            // nothing.
            if (active[size_t(i)]) model->AddComponent<StatHolder>()->stat = active[size_t(i)];
            for (int k = 0; k < extra; ++k) {
                Node* hidden = scene->CreateNode("hidden", parts[i]);
                // A value this large makes a hidden holder that slips into the sum obvious.
                hidden->AddComponent<StatHolder>()->stat = Stats(1000);
                hidden->SetActive(false);
            }
        }
        tank->head = parts[0];
        tank->canon = parts[1];
        tank->bottom = parts[2];
        tank->wheels = parts[3];
        // The muzzle starts under the root so that its move under the head can be seen.
        tank->spawnBullet = scene->CreateNode("spawnBullet", root);
        return tank;
    }

    Node* playerNode = nullptr;
    Player* player = nullptr;
};

TEST_F(TankTest, SumsActiveHoldersIntoStatsAndPlayer) {
    Tank* tank =
        MakeTank({Stats(10, 0, 0, 0, 2), Stats(20, 0, 1.5f, 7), Stats(5, 3), Stats(5, 200)});
    // TakeTank runs the assembly itself; BuildTank is not called here. Health is 10 + 20 + 5 + 5 =
    // 40 and speed 3 + 200 = 203, while reload and damage come from the canon alone and the turn
    // speed from the head.
    player->TakeTank(*tank);
    EXPECT_FLOAT_EQ(tank->stats.hp, 40);
    EXPECT_FLOAT_EQ(tank->stats.moveSpeed, 203);
    EXPECT_FLOAT_EQ(tank->stats.reloadTimer, 1.5f);
    EXPECT_FLOAT_EQ(tank->stats.damageBullet, 7);
    EXPECT_FLOAT_EQ(tank->stats.topTankrotationSpeed, 2);
    // No part supplies a shot force, so the tank's stays 0, and that 0 must not overwrite the
    // player's own 50.
    EXPECT_FLOAT_EQ(tank->stats.forceBullet, 0);
    EXPECT_EQ(tank->statsParts.size(), 4u);

    EXPECT_FLOAT_EQ(player->maxHealth, 40);
    EXPECT_FLOAT_EQ(player->moveSpeed, 203);
    EXPECT_FLOAT_EQ(player->reloadTimer, 1.5f);
    EXPECT_FLOAT_EQ(player->damageBullet, 7);
    EXPECT_FLOAT_EQ(player->topTankrotationSpeed, 2);
    EXPECT_FLOAT_EQ(player->forceBullet, 50) << "the shot force is not a stat";
    EXPECT_EQ(player->bulletSpawn.get(), tank->spawnBullet.get());
    EXPECT_EQ(player->currentTank.get(), tank);
}

TEST_F(TankTest, ModelWithoutHolderAndInactiveHoldersAddNothing) {
    // Canon and wheels have no holder, so health is 10 + 5 = 15 and two holders are listed. The
    // eight hidden ones, at 1000 each, must not count.
    Tank* tank = MakeTank({Stats(10), nullptr, Stats(5), nullptr}, 2);
    tank->BuildTank();
    EXPECT_FLOAT_EQ(tank->stats.hp, 15);
    EXPECT_EQ(tank->statsParts.size(), 2u);
}

TEST_F(TankTest, TakenTankIsAssembledUnderThePlayer) {
    Tank* tank = MakeTank({Stats(1), Stats(1), Stats(1), Stats(1)});
    Node* head = tank->head.get();
    Node* canon = tank->canon.get();
    Node* bottom = tank->bottom.get();
    Node* wheels = tank->wheels.get();
    // Read before the assembly, since TakeTank moves the whole tank.
    vec3 canonWorld = canon->position();
    player->TakeTank(*tank);

    EXPECT_EQ(tank->node().parent(), playerNode);
    EXPECT_EQ(canon->parent(), head);
    // The canon joins the head's models as its last child, then the muzzle follows it.
    EXPECT_EQ(head->GetChild(head->childCount() - 2), canon);
    EXPECT_EQ(head->GetChild(head->childCount() - 1), tank->spawnBullet.get());
    EXPECT_EQ(wheels->parent(), bottom);
    EXPECT_EQ(tank->spawnBullet->parent(), head);
    EXPECT_EQ(player->_topTank.get(), head);
    EXPECT_EQ(player->_botTank.get(), bottom);
    EXPECT_NEAR(glm::length(tank->node().localPosition()), 0, 1e-5);
    vec3 e = tank->node().localEulerAngles();
    // Wraps each angle into -180 to 180 before measuring: 359.9 becomes -0.1, so an angle just
    // short of a full turn counts as almost none.
    EXPECT_NEAR(glm::length(glm::mod(e + 180.f, 360.f) - 180.f), 0, 1e-3);
    EXPECT_NEAR(glm::distance(tank->node().position(), playerNode->position()), 0, 1e-5);
    // The canon keeps its place on the tank: re-parenting kept world placement, then
    // the whole tank moved onto the player.
    vec3 expected = playerNode->TransformPoint(canonWorld - vec3(0, 2, 0));
    // Taking off the tank's starting height of 2 leaves the canon's offset from the tank root,
    // which the player's transform then carries into the world.
    EXPECT_NEAR(glm::distance(canon->position(), expected), 0, 1e-4);

    // Hidden models go at the end of the frame; the active ones stay.
    EXPECT_EQ(head->childCount(), 2 + 1 + 1);  // active, hidden (pending), canon, muzzle
    Frames(1);
    EXPECT_EQ(head->childCount(), 3);
    EXPECT_EQ(head->GetChild(0)->name, "active");
    EXPECT_EQ(canon->childCount(), 1);
    // The hidden model is gone, and the wheels now hang here as a child.
    EXPECT_EQ(bottom->childCount(), 2);  // its model and the wheels
}

TEST_F(TankTest, FreshTemplateIsBuiltFromTheStarterModels) {
    Node* clone = scene->Instantiate(content::TankConstructionTemplate(), nullptr);
    auto* tank = clone->GetComponent<Tank>();
    ASSERT_NE(tank, nullptr);
    for (Node* part :
         {tank->head.get(), tank->canon.get(), tank->bottom.get(), tank->wheels.get()}) {
        ASSERT_NE(part, nullptr);
        // Child 0 is the starter model and tier t sits at child t + 1, hence one more than the
        // number of tiers.
        ASSERT_EQ(part->childCount(), content::kPartTiers + 1) << part->name;
        for (int i = 0; i < part->childCount(); ++i)
            EXPECT_EQ(part->GetChild(i)->activeSelf(), i == 0) << part->name << " child " << i;
    }
    tank->BuildTank();
    // The expected sums are read from the table, so retuning a starter part does not break this
    // test.
    float hp = 0, speed = 0;
    for (const char* n : {"CanonStarter", "HeadStarter", "BodyStarter", "WheelsStarter"}) {
        auto s = SO_Stats::Find(n);
        ASSERT_TRUE(s) << n;
        hp += s->hp;
        speed += s->tankSpeed;
    }
    EXPECT_FLOAT_EQ(tank->stats.hp, hp);
    EXPECT_FLOAT_EQ(tank->stats.moveSpeed, speed);
    EXPECT_EQ(tank->statsParts.size(), 4u);
}

// The stats table: every model the template shows has a row, and each part's main
// stat grows with the tier.
TEST(PartStats, EveryModelHasARowAndStrengthGrowsWithTier) {
    // This test has no fixture, so it must set the asset root itself before the first lookup.
    Resources::SetRoot(TF_SOURCE_ASSETS);
    struct Case {
        const char* part;
        // A pointer to member lets one loop compare a different field for each part.
        float SO_Stats::*grows;
    };
    const Case cases[] = {{"Canon", &SO_Stats::bulletDamage},
                          {"Head", &SO_Stats::rotationSpeed},
                          {"Body", &SO_Stats::hp},
                          {"Wheels", &SO_Stats::tankSpeed}};
    for (const Case& c : cases) {
        auto starter = SO_Stats::Find(std::string(c.part) + "Starter");
        ASSERT_TRUE(starter) << c.part;
        // The starter is the first value to beat, so tier 0 must already be stronger; each tier
        // then has to beat the one before it, and a tie fails.
        float last = (*starter).*c.grows;
        for (int t = 0; t < content::kPartTiers; ++t) {
            auto s = SO_Stats::Find(c.part + std::to_string(t));
            ASSERT_TRUE(s) << c.part << t;
            EXPECT_EQ(s->tier, t);
            EXPECT_GT((*s).*c.grows, last) << c.part << t;
            last = (*s).*c.grows;
        }
    }
    // The reload value is a time, so smaller is better. The loop above checks only damage for
    // canons; here just the first and last tiers are compared.
    auto c0 = SO_Stats::Find("Canon0"), c9 = SO_Stats::Find("Canon9");
    EXPECT_LT(c9->reloadCanonTimer, c0->reloadCanonTimer) << "better canons reload faster";
}

}  // namespace
