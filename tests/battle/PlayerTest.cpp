// The player tank: health and damage effects, the turret ramp and its held world
// heading, driving relative to the camera, and the shot leaving the muzzle.
#include "BattleTestEnv.h"
#include "battle/Bullet.h"

#include <cmath>
#include <limits>

using namespace platform;
using namespace Quavel;

namespace {

class PlayerTest : public tftest::BattleTest {
protected:
    int EffectsOn() const {
        int on = 0;
        for (auto& c : player->damageFX->children()) on += c->activeSelf();
        return on;
    }
    float Yaw(const Node* n) const { return n->eulerAngles().y; }
};

TEST_F(PlayerTest, HitsTakeHealthSwitchDamageEffectsOnAndEndTheBattleAtZero) {
    Play();
    ASSERT_EQ(player->damageFX->childCount(), 10);
    player->maxHealth = 40;
    player->currentHealth = 40;
    struct Case {
        float damage;
        float health;
        int effects;  // children 0 .. effects-1 on
        Game::States state;
    };
    // 36/40 -> r 9: one; 20/40 -> r 5: five; 2/40 -> 0.5 rounds to 0: all ten; below
    // zero the battle is lost and what is on stays on.
    for (Case c : {Case{4, 36, 1, Game::States::Playing}, Case{16, 20, 5, Game::States::Playing},
                   Case{18, 2, 10, Game::States::Playing}, Case{5, -3, 10, Game::States::Lose}}) {
        SCOPED_TRACE(c.health);
        player->TakeDamage(c.damage, "Enemy");
        EXPECT_FLOAT_EQ(player->currentHealth, c.health);
        EXPECT_EQ(EffectsOn(), c.effects);
        for (int i = 0; i < c.effects; ++i) {
            EXPECT_TRUE(player->damageFX->GetChild(i)->activeSelf());
        }
        EXPECT_EQ(game->state(), c.state);
    }
    // A hit after the loss still counts; the repeat of Lose changes nothing.
    player->TakeDamage(1, "Enemy");
    EXPECT_FLOAT_EQ(player->currentHealth, -4);
    EXPECT_EQ(game->state(), Game::States::Lose);
    player->StopFX();
    EXPECT_EQ(EffectsOn(), 0);
}

TEST_F(PlayerTest, HealthExactlyZeroLoses) {
    Play();
    player->maxHealth = 10;
    player->currentHealth = 10;
    player->TakeDamage(10, "Enemy");
    EXPECT_EQ(game->state(), Game::States::Lose);
}

TEST_F(PlayerTest, TheTurretRampTurns25Point5DegreesInOneSecondAndResetsOnRelease) {
    player->topTankrotationSpeed = 2;
    for (int i = 0; i < 50; ++i) player->InputJoystickRotate(1.f);
    EXPECT_NEAR(player->absoluteAngle.y, 25.5f, 1e-3);
    // Only the sign of the stick counts; the ramp is at 0.5 now.
    player->InputJoystickRotate(-0.01f);
    EXPECT_NEAR(player->absoluteAngle.y, 25.5f - 2 * 0.51f, 1e-3);
    player->ResetDamp();
    EXPECT_EQ(player->t, 0.f);
    player->InputJoystickRotate(1.f);
    EXPECT_NEAR(player->absoluteAngle.y, 25.5f - 1.02f + 0.02f, 1e-3);
    // Full rate after 2 s: topTankrotationSpeed degrees per step.
    for (int i = 0; i < 200; ++i) player->InputJoystickRotate(1.f);
    float before = player->absoluteAngle.y;
    player->InputJoystickRotate(1.f);
    EXPECT_NEAR(player->absoluteAngle.y - before, 2.f, 1e-4);
    // Broken input turns nothing and never poisons the heading.
    before = player->absoluteAngle.y;
    player->InputJoystickRotate(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(player->absoluteAngle.y, before);
}

TEST_F(PlayerTest, ADiagonalBeyondTheRimDrivesAsFastAsTheRimAndBadValuesStayFinite) {
    Play();
    player->moveSpeed = 300;  // × 0.02 s: 6 m/s at full stick
    struct Case {
        vec2 stick;
        float speed;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (Case c : {Case{{0, 1}, 6}, Case{{1, 1}, 6}, Case{{5, 5}, 6}, Case{{0.3f, 0}, 1.8f},
                   Case{{1e30f, -1e30f}, 6}, Case{{nan, 0.5f}, 3}, Case{{inf, 0}, 6}}) {
        SCOPED_TRACE(testing::Message() << c.stick.x << "," << c.stick.y);
        player->InputJoystickMove(c.stick);
        vec3 v = player->_rbCharacter->velocity();
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_NEAR(glm::length(vec2(v.x, v.z)), c.speed, 1e-3);
        EXPECT_LE(std::abs(player->_inputDirection.x), 1.f);
        EXPECT_LE(std::abs(player->_inputDirection.y), 1.f);
    }
}

// Drives the stick toward +x for a second: the hull turns to it at rotationSpeed while
// the turret keeps its world heading; then a shot leaves the muzzle along its heading.
class StickDriver : public Component {
public:
    Player* player = nullptr;
    vec2 stick{0.f};
    void FixedUpdate() override {
        if (stick != vec2(0.f)) player->InputJoystickMove(stick);
    }
};

TEST_F(PlayerTest, TheTurretHoldsItsHeadingWhileTheHullTurnsAndShotsLeaveAlongTheMuzzle) {
    Play();
    player->moveSpeed = 200;
    player->rotationSpeed = 90;
    player->absoluteAngle = {0, 30, 0};
    auto* drive = playerNode->AddComponent<StickDriver>();
    drive->player = player;
    drive->stick = {1, 0};  // world +x: a heading of 90 degrees
    Step(1);
    float hull0 = Yaw(playerNode);
    Step(25);  // 0.5 s at 90 degrees per second
    EXPECT_NEAR(Yaw(playerNode) - hull0, 45.f, 0.01f);
    EXPECT_NEAR(Yaw(head), 30.f, 0.01f);
    EXPECT_GT(playerNode->position().x, 0.5f) << "the hull drives";

    player->damageBullet = 7;
    player->Shoot();
    Node* shot = nullptr;
    for (auto& r : scene->roots())
        if (r->GetComponent<Bullet>()) shot = r.get();
    ASSERT_NE(shot, nullptr);
    EXPECT_LT(glm::length(shot->position() - muzzle->position()), 1e-3f);
    EXPECT_NEAR(Yaw(shot), Yaw(muzzle), 0.01f);
    EXPECT_FLOAT_EQ(shot->GetComponent<Bullet>()->damage, 7.f);
    Step(1);
    vec3 v = shot->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(glm::length(v), 50.f / shot->GetComponent<Rigidbody>()->mass(), 1e-2);
    EXPECT_NEAR(glm::dot(glm::normalize(v), muzzle->forward()), 1.f, 1e-3);
    // Driving on: still the same turret heading; the stick let go, the hull slows.
    Step(25);
    EXPECT_NEAR(Yaw(head), 30.f, 0.01f);
    drive->stick = vec2(0.f);
    Seconds(2);
    EXPECT_LT(glm::length(player->_rbCharacter->velocity()), 0.3f);
}

}  // namespace
