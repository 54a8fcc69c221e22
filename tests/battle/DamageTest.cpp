// Who hits whom: the player's shots (explosive and normal), the explosion area and
// the enemies' shots against the player tank, an enemy, a tree, the floor, an
// obstacle and the shooter itself; the explosion area felling trees without damage.
#include "BattleTestEnv.h"
#include "battle/Bullet.h"
#include "battle/DestroyTree.h"
#include "battle/EnemyBullet.h"
#include "battle/ExplosionImpact.h"

using namespace platform;
using namespace Quavel;

namespace {

enum class Source { ExplosiveShot, NormalShot, Area, EnemyShot };
enum class Target { Tank, Enemy, Tree, Ground, Obstacle, Shooter };

struct Outcome {
    float enemyDamage;  // summed over the enemy's hits (-1: no hit at all)
    int enemyHits;
    float playerDamage;  // health lost by the player tank
    bool treeFelled;
    bool shotGoneSoon;  // the shot is gone 0.2 s later (well before its lifetime)
    bool areaMade;      // an explosion area was left
};

class DamageTest : public tftest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        Play();
        player->maxHealth = player->currentHealth = 100;
        game->vfxManager->prefabs.insert(
            game->vfxManager->prefabs.begin(),
            {"ExplosionImpact", Template{"ExplosionImpact", [this](Node& root) {
                                             ++areas;
                                             content::ExplosionAreaTemplate().build(root);
                                         }}});
    }
    Node* Tree(vec3 pos) {
        Node* t = scene->CreateNode("Tree");
        t->SetPosition(pos);
        auto* box = t->AddComponent<BoxCollider>();
        box->SetSize({1.3f, 4.2f, 1.3f});
        box->SetCenter({0, 2.1f, 0});
        t->AddComponent<DestroyTree>();
        return t;
    }
    Node* Enemy(vec3 pos, const char* name = "Enemy") {
        Node* e = Box(name, pos + vec3(0, 0.75f, 0), "Enemy", true);
        e->AddComponent<tftest::DamageLog>();
        return e;
    }
    // Explosion areas spawned through the effects catalogue so far.
    int areas = 0;
    int Areas() const { return areas; }
};

TEST_F(DamageTest, WhoHitsWhom) {
    struct Case {
        Source source;
        Target target;
        Outcome want;
    };
    const Case cases[] = {
        // player shot, explosive: the damageable takes the damage once (the area it
        // leaves skips it); the floor leaves an area; an obstacle takes the shot away.
        {Source::ExplosiveShot, Target::Tank, {-1, 0, 0, false, false, false}},
        {Source::ExplosiveShot, Target::Enemy, {6, 1, 0, false, false, true}},
        {Source::ExplosiveShot, Target::Tree, {-1, 0, 0, true, false, true}},
        {Source::ExplosiveShot, Target::Ground, {-1, 0, 0, false, true, true}},
        {Source::ExplosiveShot, Target::Obstacle, {-1, 0, 0, false, true, false}},
        // player shot, normal: hurts and goes; flies through the rest.
        {Source::NormalShot, Target::Tank, {-1, 0, 0, false, false, false}},
        {Source::NormalShot, Target::Enemy, {6, 1, 0, false, true, false}},
        {Source::NormalShot, Target::Tree, {-1, 0, 0, true, true, false}},
        {Source::NormalShot, Target::Ground, {-1, 0, 0, false, false, false}},
        {Source::NormalShot, Target::Obstacle, {-1, 0, 0, false, false, false}},
        // the explosion area: zero damage to what it reaches, never the player.
        {Source::Area, Target::Tank, {-1, 0, 0, false, false, true}},
        {Source::Area, Target::Enemy, {0, 1, 0, false, false, true}},
        {Source::Area, Target::Tree, {-1, 0, 0, true, false, true}},
        // enemy shot: the player and other enemies; through the floor; fades on
        // obstacles and trees (which it never fells); never its own tank.
        {Source::EnemyShot, Target::Tank, {-1, 0, 6, false, true, false}},
        {Source::EnemyShot, Target::Enemy, {6, 1, 0, false, true, false}},
        {Source::EnemyShot, Target::Tree, {-1, 0, 0, false, true, false}},
        {Source::EnemyShot, Target::Ground, {-1, 0, 0, false, false, false}},
        {Source::EnemyShot, Target::Obstacle, {-1, 0, 0, false, true, false}},
        {Source::EnemyShot, Target::Shooter, {-1, 0, 0, false, false, false}},
    };
    float x = 0;
    for (const Case& c : cases) {
        x += 40;  // each case far from the others (an area reaches 9 m)
        SCOPED_TRACE(testing::Message()
                     << "source " << int(c.source) << " target " << int(c.target));
        const vec3 at{x, 0, 0};
        Node* enemy = nullptr;
        Node* tree = nullptr;
        Node* shooter = Enemy(at + vec3(0, 0, -30), "Shooter");
        vec3 hitPoint = at + vec3(0, 1, 0);
        switch (c.target) {
            case Target::Tank:
                player->_rbCharacter->SetPosition(at);
                playerNode->SetPosition(at);
                break;
            case Target::Enemy:
                enemy = Enemy(at);
                break;
            case Target::Tree:
                tree = Tree(at);
                break;
            case Target::Ground:
                hitPoint = at + vec3(0, -0.2f, 0);
                break;
            case Target::Obstacle:
                Box("Rock", at + vec3(0, 0.75f, 0));
                break;
            case Target::Shooter:
                hitPoint = shooter->position();
                break;
        }
        const float health = player->currentHealth;
        const int areas = Areas();
        Node* shot = nullptr;
        switch (c.source) {
            case Source::ExplosiveShot:
            case Source::NormalShot: {
                shot =
                    scene->Instantiate(content::PlayerShotTemplate(), hitPoint, quat(1, 0, 0, 0));
                auto* b = shot->GetComponent<Bullet>();
                b->damage = 6;
                b->_typeBullet =
                    c.source == Source::NormalShot ? TypeBullet::normal : TypeBullet::explosive;
                break;
            }
            case Source::Area:
                scene->Instantiate(content::ExplosionAreaTemplate(), at + vec3(2, 0, 0),
                                   quat(1, 0, 0, 0));
                break;
            case Source::EnemyShot: {
                shot = scene->CreateNode("EnemyShot");
                shot->tag = "Bullet";
                shot->SetPosition(hitPoint);
                shot->AddComponent<Rigidbody>()->SetIsKinematic(true);
                auto* sphere = shot->AddComponent<SphereCollider>();
                sphere->SetRadius(0.3f);
                sphere->SetIsTrigger(true);
                auto* eb = shot->AddComponent<EnemyBullet>();
                eb->tankBullet = true;
                eb->damage = 6;
                eb->enemyTank = shooter->GetComponent<tftest::DamageLog>();
                break;
            }
        }
        Ref<Node> shotRef = shot;
        Step(2);
        const bool areaMade = Areas() > areas || c.source == Source::Area;
        Seconds(0.2f);
        if (c.source != Source::Area) {
            EXPECT_EQ(!shotRef, c.want.shotGoneSoon) << "shot gone";
        }
        EXPECT_EQ(areaMade, c.want.areaMade) << "explosion area";
        if (enemy) {
            auto& hits = enemy->GetComponent<tftest::DamageLog>()->hits;
            EXPECT_EQ(int(hits.size()), c.want.enemyHits);
            float sum = 0;
            for (auto& h : hits) {
                sum += h.first;
                EXPECT_EQ(h.second, c.source == Source::EnemyShot ? "Enemy" : "Player");
            }
            if (c.want.enemyHits) {
                EXPECT_FLOAT_EQ(sum, c.want.enemyDamage);
            }
        }
        EXPECT_TRUE(shooter->GetComponent<tftest::DamageLog>()->hits.empty()) << "the shooter";
        EXPECT_FLOAT_EQ(health - player->currentHealth, c.want.playerDamage) << "player";
        if (tree) {
            EXPECT_EQ(tree->GetComponent<DestroyTree>()->felled(), c.want.treeFelled);
        }
        Seconds(2.5f);  // every shot's lifetime is over
        if (c.source != Source::EnemyShot) {
            EXPECT_FALSE(shotRef) << "lifetime";
        }
    }
}

TEST_F(DamageTest, TheAreaGrowsToNineMetresFellsTreesThereWithoutDamageAndSkipsTheDirectHit) {
    Node* direct = Enemy({0, 0, 4});
    Node* near = Enemy({-5, 0, 0});
    Node* t3 = Tree({3, 0, 0});
    Node* t8 = Tree({0, 0, -8.3f});
    Node* t12 = Tree({12, 0, 0});
    player->_rbCharacter->SetPosition({1, 0, 1});
    playerNode->SetPosition({1, 0, 1});
    Node* area = scene->Instantiate(content::ExplosionAreaTemplate(), vec3(0), quat(1, 0, 0, 0));
    area->GetComponent<ExplosionImpact>()->alreadyDamaged = direct;
    Ref<Node> areaRef = area;
    auto* sphere = area->GetComponent<SphereCollider>();
    Step(2);
    ASSERT_TRUE(areaRef);
    EXPECT_GT(sphere->radius(), 0.5f) << "growing";
    Seconds(0.2f);
    EXPECT_FALSE(areaRef) << "gone after its growth";
    EXPECT_TRUE(t3->GetComponent<DestroyTree>()->felled());
    EXPECT_TRUE(t8->GetComponent<DestroyTree>()->felled());
    EXPECT_FALSE(t12->GetComponent<DestroyTree>()->felled());
    auto& nearHits = near->GetComponent<tftest::DamageLog>()->hits;
    ASSERT_EQ(nearHits.size(), 1u);
    EXPECT_EQ(nearHits[0], std::make_pair(0.f, std::string("Player")));
    EXPECT_TRUE(direct->GetComponent<tftest::DamageLog>()->hits.empty());
    EXPECT_FLOAT_EQ(player->currentHealth, 100.f);

    // A felled tree is out of reach at once: a second area meets nothing there.
    auto* treeBox = t3->GetComponent<BoxCollider>();
    EXPECT_FALSE(treeBox->enabled());
    // It falls over in 1 s, waits 1 s, sinks 5 m in 1 s and is gone.
    Ref<Node> t3Ref = t3;
    Seconds(0.9f);
    // Fallen: the tree's up axis lies flat.
    EXPECT_NEAR(std::abs(glm::dot(t3->up(), vec3(0, 1, 0))), 0.f, 1e-3);
    Seconds(0.5f);
    EXPECT_NEAR(t3->position().y, 0.f, 0.05f) << "waits on the ground";
    Seconds(0.9f);
    EXPECT_LT(t3->position().y, -2.f) << "sinks";
    Seconds(0.6f);
    EXPECT_FALSE(t3Ref);
}

TEST_F(DamageTest, EachShotProcessesOneDamageableHit) {
    // Two enemies overlapping the same shot: only one takes the hit.
    Node* a = Enemy({0, 0, 0}, "A");
    Node* b = Enemy({0.4f, 0, 0}, "B");
    Node* shot =
        scene->Instantiate(content::PlayerShotTemplate(), vec3(0.2f, 1, 0), quat(1, 0, 0, 0));
    shot->GetComponent<Bullet>()->damage = 5;
    Seconds(0.5f);
    size_t hits = a->GetComponent<tftest::DamageLog>()->hits.size() +
                  b->GetComponent<tftest::DamageLog>()->hits.size();
    // The direct hit, plus the area's zero-damage hit on the other one.
    EXPECT_EQ(hits, 2u);
    float damage = 0;
    for (Node* n : {a, b})
        for (auto& h : n->GetComponent<tftest::DamageLog>()->hits) damage += h.first;
    EXPECT_FLOAT_EQ(damage, 5.f);
}

}  // namespace

namespace {

// The documented limits, at and just past them: the burst fells trees up to 9 m from
// its centre (the tree's near face), and the player's shot lives 2 s.
TEST_F(DamageTest, TheBurstReachesNineMetresAndAShotLivesTwoSeconds) {
    struct TreeCase {
        float nearFace;  // metres from the burst's centre
        bool felled;
    } trees[] = {{8.8f, true}, {9.2f, false}};
    std::vector<Node*> made;
    for (size_t i = 0; i < std::size(trees); ++i) {
        // Round the burst in different directions, 0.65 m from the face to the centre.
        const float d = trees[i].nearFace + 0.65f;
        made.push_back(Tree(i == 0 ? vec3(d, 0, 0) : vec3(-d, 0, 0)));
    }
    player->_rbCharacter->SetPosition({0, 0, 30});
    playerNode->SetPosition({0, 0, 30});
    scene->Instantiate(content::ExplosionAreaTemplate(), vec3(0), quat(1, 0, 0, 0));
    Seconds(0.3f);
    for (size_t i = 0; i < std::size(trees); ++i) {
        SCOPED_TRACE(trees[i].nearFace);
        EXPECT_EQ(made[i]->GetComponent<DestroyTree>()->felled(), trees[i].felled);
    }

    // A shot that meets nothing: there at 1.9 s, gone by 2.1 s.
    Node* shot =
        scene->Instantiate(content::PlayerShotTemplate(), vec3(0, 20, -30), quat(1, 0, 0, 0));
    Ref<Node> shotRef = shot;
    Seconds(1.9f);
    EXPECT_TRUE(shotRef) << "gone before 2 s";
    Seconds(0.2f);
    EXPECT_FALSE(shotRef) << "still there after 2 s";
}

}  // namespace
