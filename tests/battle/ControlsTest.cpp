// The twin-stick controls: the fire cooldown and its reload sweep, the drive loop,
// the engine loop and the battle sounds under the A/B sound samples, leaving the
// battle while driving, and the mirrored deck's limits.
#include "BattleTestEnv.h"
#include "battle/DestroyTree.h"
#include "battle/RealisticUI.h"
#include "battle/TankController.h"
#include "platform/core/Keyboard.h"
#include "platform/input/InputSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/UI.h"
#include "platform/ui/Widgets.h"

#include <cmath>
#include <functional>

using namespace platform;
using namespace Quavel;

namespace {

// Fixture for the controls tests. It puts the battle overlay on a canvas and hangs bare nodes on
// the deck in place of its 3D pieces, so a test can drive the sticks and fire button and read back
// colours, angles and offsets. The battle is not started here: each test calls Play() itself.
class ControlsTest : public tftest::BattleTest {
protected:
    // The base set-up must run first because it provides the scene used here. The deck's pieces
    // and the button's red are in place before the first step, so no frame runs with a half-wired
    // deck.
    void SetUp() override {
        BattleTest::SetUp();
        Node* canvas = ui::CreateCanvas(*scene, "Overlay");
        controls = content::BuildBattleControls(*canvas);
        deck = controls->realisticUI.get();
        // The 3D deck's pieces.
        deck->_joystickBall = scene->CreateNode("Ball");
        deck->_joystickRotate = scene->CreateNode("Knob");
        Node* button = scene->CreateNode("Button3D");
        deck->_buttonShoot = button->AddComponent<MeshRenderer>();
        deck->_buttonShoot->material()->color = {0.9f, 0.2f, 0.2f, 1};
        Step(1);
    }
    // Ending of the engine and drive loops' song names; a lookup of either loop must append it.
    std::string Key() const { return player->SoundKey(); }

    TankController* controls = nullptr;
    RealisticUI* deck = nullptr;
};

// Follows one 2 s reload on the clock: 0.14 s in, the button's colour is back; at 1.00 s the sweep
// is half empty; at 2.04 s the reload is over and the button takes a press again.
TEST_F(ControlsTest, FiringDisablesTheButtonForTheReloadWhileTheSweepEmpties) {
    Play();
    player->reloadTimer = 2;
    ui::Button* fire = controls->bShoot.get();
    ui::Image* sweep = deck->_cbButton.get();
    ASSERT_TRUE(fire->Press());
    EXPECT_FALSE(fire->interactable);
    EXPECT_FLOAT_EQ(sweep->fillAmount, 1.f);
    EXPECT_EQ(deck->_buttonShoot->material()->color, vec4(0, 0, 0, 1)) << "pressed: black";
    EXPECT_FALSE(fire->Press()) << "no second shot while reloading";
    Seconds(0.14f);
    EXPECT_EQ(deck->_buttonShoot->material()->color, deck->baseColorBt) << "0.1 s later";
    // 0.14 + 0.86 = 1.00 s of the 2 s reload, so a linear sweep stands at 0.5.
    Seconds(0.86f);
    EXPECT_NEAR(sweep->fillAmount, 0.5f, 0.03f) << "linear";
    EXPECT_FALSE(fire->interactable);
    // Ends at 2.04 s, slightly past the reload, so that rounding in the step times cannot leave
    // the button locked.
    Seconds(1.04f);
    EXPECT_NEAR(sweep->fillAmount, 0.f, 1e-4);
    EXPECT_TRUE(fire->interactable);
    EXPECT_TRUE(fire->Press());
    // Three presses were made, but the one refused during the reload must add no sound.
    EXPECT_EQ(Plays("BigShot"), 2) << "one shot sound per press";
}

TEST_F(ControlsTest, TheDriveLoopStartsOnceWhileMovingAndPausesOnRelease) {
    Play();
    EXPECT_TRUE(Sounding("MoteurTank" + Key())) << "the engine runs in battle";
    ui::Joystick* move = controls->moveJoystick.get();
    move->Hold({0, 1});
    Step(5);
    // Plays counts starts and Sounding tells the present state. Five steps of driving with a count
    // of 1 show that the loop is not restarted on each step.
    EXPECT_EQ(Plays("Drive" + Key()), 1);
    EXPECT_TRUE(Sounding("Drive" + Key()));
    EXPECT_TRUE(controls->_moveSound);
    move->ReleaseHold();
    Step(2);
    EXPECT_FALSE(Sounding("Drive" + Key()));
    EXPECT_FALSE(controls->_moveSound);
    move->Hold({1, 0});
    Step(2);
    EXPECT_EQ(Plays("Drive" + Key()), 2) << "moving again starts it again";
    EXPECT_TRUE(Sounding("Drive" + Key()));

    // Back to the home screen while driving: the loop stops at once, both sticks centre.
    controls->rotateJoystick->Hold({1, 0});
    Step(1);
    move->ReleaseHold();
    controls->rotateJoystick->ReleaseHold();
    move->Hold({0.5f, 0.5f});
    // No step runs between this and the two checks below, so the state change itself has to
    // silence the loops; waiting for the next frame's update would fail.
    game->set_state(Game::States::Home);
    EXPECT_FALSE(Sounding("Drive" + Key()));
    EXPECT_FALSE(Sounding("MoteurTank" + Key()));
    // A stick held outside a battle drives nothing and keeps the deck and ramp at rest.
    vec3 before = playerNode->position();
    // Planted away from zero so that the check below proves the ramp is reset, not merely that it
    // never moved.
    player->t = 0.7f;
    Step(10);
    EXPECT_LT(glm::length(playerNode->position() - before), 1e-3f);
    EXPECT_EQ(player->t, 0.f);
    EXPECT_EQ(deck->_joystickBall->localEulerAngles(), vec3(0));
    EXPECT_FALSE(controls->_moveSound);
}

// The ball tilts by (10 * move.y, -10 * move.x, 0) degrees, so a stick at (0.6, 0.8) gives (8, -6,
// 0). The knob is cut off at half a unit, not scaled: -0.3 stays -0.3, while 1 becomes 0.5.
TEST_F(ControlsTest, TheDeckTiltsAtMostTenDegreesAndTheKnobSlidesAtMostHalfAUnit) {
    Play();
    struct Case {
        vec2 move;
        float rot;
        vec3 ball;
        float knob;
    };
    for (Case c : {Case{{1, 0}, 1, {0, -10, 0}, 0.5f}, Case{{0, -1}, -0.3f, {-10, 0, 0}, -0.3f},
                   Case{{0.6f, 0.8f}, 0.2f, {8, -6, 0}, 0.2f}}) {
        deck->MoveGOJoystick(c.move);
        deck->RotationGOJoystick(c.rot);
        vec3 e = deck->_joystickBall->localEulerAngles();
        for (int k = 0; k < 3; ++k) {
            // Compares angles across the full turn. If 350 is read where -10 is wanted, the gap is
            // 360; adding 180 gives 540, the remainder is 180, and taking 180 away leaves 0.
            float d = std::fmod(std::abs(e[k] - c.ball[k]) + 180.f, 360.f) - 180.f;
            EXPECT_NEAR(d, 0.f, 1e-3) << k;
        }
        EXPECT_NEAR(deck->_joystickRotate->localPosition().x, c.knob, 1e-5);
    }
    deck->ResetMoveJoystick();
    deck->ResetRotationJoystick();
    EXPECT_EQ(deck->_joystickBall->localEulerAngles(), vec3(0));
    EXPECT_EQ(deck->_joystickRotate->localPosition(), vec3(0));
}

// Every way a player drives, aims and fires reaches the tank through the battle
// overlay's own sticks and fire button: fingers or the mouse on the sticks (one
// pointer each), the keys, the gamepad. (How SDL's events become these feeds is the
// live input's own test.)
TEST_F(ControlsTest, TouchMouseKeysAndGamepadEachDriveTurnTheTurretAndFire) {
    // Set before the stick and button positions are read, since those are points on this screen.
    Application::SetScreenSize(540, 1170);
    auto& ui = scene->GetOrAddSystem<ui::UISystem>();
    InputSystem& in = scene->GetOrAddSystem<InputSystem>();
    player->moveSpeed = 200;           // 4 m/s
    player->topTankrotationSpeed = 2;  // degrees per step at full ramp
    Play();
    Step(1);
    Node& moveNode = controls->moveJoystick->node();
    Node& turnNode = controls->rotateJoystick->node();
    Node& fireNode = controls->bShoot->node();
    const vec2 moveAt = *ui.ScreenPointOf(moveNode), turnAt = *ui.ScreenPointOf(turnNode);
    const vec2 fireAt = *ui.ScreenPointOf(fireNode);
    const float r = 60;  // pixels: well inside a stick, beyond its dead zone
    // Presses, lets one step see the press, then moves. The pointer stays down, so the stick
    // remains held until the same id is lifted.
    auto drag = [&](int id, vec2 from, vec2 to) {
        in.FeedPointerDown(id, from);
        Step(1);
        in.FeedPointerMove(id, to);
    };
    auto tap = [&](int id, vec2 at) {
        in.FeedPointerDown(id, at);
        Step(1);
        in.FeedPointerUp(id, at);
    };
    // Shared by reference between the gamepad steps: the left stick set while driving is still
    // pushed when the turret turns and the shot is fired.
    GamepadState pad;
    pad.connected = true;
    // One way of playing, as four actions run in the order drive, turn, fire, release. Each may
    // rely on what the one before left held.
    struct Path {
        const char* name;
        std::function<void()> drive, turn, fire, release;
    };
    const Path paths[] = {
        {"touch: left thumb, right thumb, a third tap",
         [&] { drag(0, moveAt, moveAt + vec2(0, r)); },
         [&] { drag(1, turnAt, turnAt + vec2(r, 0)); }, [&] { tap(2, fireAt); },
         [&] {
             in.FeedPointerUp(0, moveAt);
             in.FeedPointerUp(1, turnAt);
         }},
        {"mouse: drag the left stick, then the right, click FIRE",
         [&] { drag(0, moveAt, moveAt + vec2(r, r)); },
         [&] {
             // With a single pointer the left stick has to be let go before the right one can be
             // taken. Driving has already been checked by then.
             in.FeedPointerUp(0, moveAt);
             Step(1);
             drag(0, turnAt, turnAt + vec2(-r, 0));
         },
         [&] {
             in.FeedPointerUp(0, turnAt);
             Step(1);
             tap(0, fireAt);
         },
         [] {}},
        {"keyboard: W, E, space", [&] { in.FeedHeldKeys({'w'}); },
         [&] {
             // The feed carries the whole set of held keys, so 'w' is listed again to keep the
             // tank driving while it turns.
             in.FeedHeldKeys({'w', 'e'});
         },
         [&] { in.FeedKey(Key::Space); }, [&] { in.FeedHeldKeys({}); }},
        {"keyboard: arrows, Q, space", [&] { in.FeedHeldKeys({Key::Left}); },
         [&] {
             in.FeedHeldKeys({Key::Left, 'q'});
         },
         [&] { in.FeedKey(Key::Space); }, [&] { in.FeedHeldKeys({}); }},
        {"gamepad: left stick, right stick, fire",
         [&] {
             pad.leftStick = {0, -1};
             in.FeedGamepad(pad);
         },
         [&] {
             pad.rightStick = {1, 0};
             in.FeedGamepad(pad);
         },
         [&] {
             pad.fire = true;
             in.FeedGamepad(pad);
             Step(1);
             pad.fire = false;
             in.FeedGamepad(pad);
         },
         [&] {
             pad = GamepadState{};
             pad.connected = true;
             in.FeedGamepad(pad);
         }},
    };
    // Turret heading in degrees, 0 along +z and 90 along +x: a forward of (1, 0, 0) gives 1.5708
    // rad * 57.29578 = 90.
    auto yaw = [&] {
        vec3 f = head->forward();
        return std::atan2(f.x, f.z) * 57.29578f;
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.name);
        // Short enough for the reload to run out in the half second after release, so one path's
        // shot cannot block the next path's.
        player->reloadTimer = 0.1f;
        const vec3 at = playerNode->position();
        p.drive();
        Seconds(0.5f);
        // Only the distance counts, because the paths drive in different directions.
        EXPECT_GT(glm::length(playerNode->position() - at), 0.3f) << "drives";
        const float turret = yaw();
        p.turn();
        Seconds(0.5f);
        // Takes out the jump at half a turn: from 170 to -170 the raw gap is 340, which becomes
        // -20 here. The sign carries no meaning, hence the abs in the check.
        float turned = std::fmod(std::abs(yaw() - turret) + 180.f, 360.f) - 180.f;
        EXPECT_GT(std::abs(turned), 2.f) << "the turret turns";
        const int shots = Plays("BigShot");
        p.fire();
        Step(2);
        EXPECT_EQ(Plays("BigShot"), shots + 1) << "fires once";
        p.release();
        Seconds(0.5f);
        EXPECT_EQ(controls->moveJoystick->Direction(), vec2(0.f)) << "let go";
        EXPECT_EQ(controls->rotateJoystick->Direction(), vec2(0.f));
    }
}

// The sound samples: the set each event plays, and whether the loops run.
struct SampleCase {
    const char* sample;
    const char* shot;  // song of a shot, or "" for none
    const char* hit;   // song of a hit taken
    bool loops;
    bool treeFall;  // the spatial fall of a tree (the cartoon set keeps it)
};

// Reuses the controls fixture and only swaps the sound sample, through the Sample() override, for
// the one in the test's parameter.
class SoundSampleTest : public ControlsTest, public testing::WithParamInterface<SampleCase> {
protected:
    std::string Sample() const override { return GetParam().sample; }
};

TEST_P(SoundSampleTest, EachSamplePlaysItsSetAndOnlyTheStandardOneRunsTheLoops) {
    const SampleCase& c = GetParam();
    Play();
    controls->moveJoystick->Hold({0, 1});
    Step(3);
    EXPECT_EQ(Plays("Drive" + Key()) > 0, c.loops);
    EXPECT_EQ(Plays("MoteurTank" + Key()) > 0, c.loops);
    player->Shoot();
    // Plenty of health, so that the hit of 1 is heard as a hit and does not destroy the tank.
    player->maxHealth = player->currentHealth = 100;
    player->TakeDamage(1, "Enemy");
    for (const char* song : {"BigShot", "Jump1", "ImpactMetal", "FailCast"}) {
        // Wrapped in std::string to compare text, not pointers. An empty name in the case equals
        // none of the four songs, so such a sample must play none of them.
        bool expected = std::string(song) == c.shot || std::string(song) == c.hit;
        EXPECT_EQ(Plays(song) > 0, expected) << song;
    }
    Node* tree = scene->CreateNode("Tree");
    auto* felled = tree->AddComponent<DestroyTree>();
    // Even zero damage fells a tree. Its song name ends in the node's instance id, so the lookup
    // concerns this tree alone.
    felled->TakeDamage(0, "Player");
    EXPECT_EQ(Plays("TreeFall" + std::to_string(tree->GetInstanceID())) > 0, c.treeFall);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SoundSampleTest,
    testing::Values(SampleCase{"control", "BigShot", "ImpactMetal", true, true},
                    SampleCase{"ab-CartoonishSound", "Jump1", "FailCast", false, true},
                    SampleCase{"ab-OnlyMergeSound", "", "", false, false},
                    SampleCase{"ab-NoMotorNoDrive", "BigShot", "ImpactMetal", false, true}),
    [](const testing::TestParamInfo<SampleCase>& i) {
        // GoogleTest allows no dashes in parameter names, so "ab-NoMotorNoDrive" becomes
        // "abNoMotorNoDrive".
        std::string n = i.param.sample;
        n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
        return n;
    });

}  // namespace

namespace {

// The line must follow the stick: hidden while it is free, shown from the muzzle along the
// turret's heading while it is held, and hidden again on release or outside a battle.
TEST_F(ControlsTest, TheAimLineShowsWhileTheTurretStickIsHeldAlongTheTurretsHeading) {
    controls->aimLine = playerNode->Find("AimLine");
    ASSERT_TRUE(controls->aimLine);
    Play();
    Step(2);
    EXPECT_FALSE(controls->aimLine->activeSelf()) << "no line while the stick is free";
    controls->rotateJoystick->Hold({1, 0});
    // Long enough for the turret to be turning, so the heading is compared on a turret that has
    // left its starting angle.
    Step(30);
    ASSERT_TRUE(controls->aimLine->activeSelf());
    EXPECT_LT(glm::length(controls->aimLine->position() - muzzle->position()), 1e-3f)
        << "it starts at the muzzle";
    EXPECT_NEAR(controls->aimLine->eulerAngles().y, player->absoluteAngle.y, 0.5f)
        << "and points where the turret points";
    controls->rotateJoystick->ReleaseHold();
    Step(2);
    EXPECT_FALSE(controls->aimLine->activeSelf());
    // Held outside a battle: nothing to aim.
    controls->rotateJoystick->Hold({1, 0});
    // The stick is still held when the battle ends, so the line has to vanish because of the
    // state, without a release.
    game->set_state(Game::States::Home);
    Step(3);
    EXPECT_FALSE(controls->aimLine->activeSelf());
}

}  // namespace
