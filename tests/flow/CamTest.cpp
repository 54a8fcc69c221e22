// The camera rig: the two views, shakes that overlap, slow motion, and the ground-plane
// axes the player's movement uses.
#include "FlowTestEnv.h"
#include "flow/Cam.h"
#include "platform/render/Camera.h"
#include "platform/render/RotationConstraint.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/Time.h"

#include <cmath>

using namespace platform;
using namespace Quavel;

namespace {

class CamTest : public tftest::FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        Prefs::Current().SetInt("FirstLaunch1", 1);
        Build();
        Frames(2);
        cam = QVBehaviour::CAM.get();
        ASSERT_NE(cam, nullptr);
        noise = cam->noiseMainCam.get();
        ASSERT_NE(noise, nullptr);
    }
    // Steps whole frames until `seconds` of game time have passed since `from`.
    void Until(double from, float seconds) {
        while (scene->clock().time - from < seconds - 1e-4) Frames(1);
    }
    Cam* cam = nullptr;
    NoiseChannel* noise = nullptr;
};

TEST_F(CamTest, GridAndBattleViews) {
    EXPECT_EQ(cam->qvCamera->node().parent(), cam->posCamMerge.get());
    EXPECT_EQ(cam->CamBase->node().localPosition(), vec3(0.f));
    const int sources = cam->rotConstraint->sourceCount();
    game()->set_state(Game::States::Playing);
    EXPECT_EQ(cam->CamBase->node().parent(), cam->posCamFight.get());
    EXPECT_EQ(cam->CamBase->node().localPosition(), Cam::kFightOffset);
    EXPECT_GT(std::abs(glm::dot(cam->CamBase->node().localRotation(), Euler(Cam::kFightEuler))),
              0.99999f);
    EXPECT_EQ(cam->rotConstraint->sourceCount(), sources + 1) << "the turret joins each battle";
    game()->set_state(Game::States::Home);
    EXPECT_EQ(cam->CamBase->node().parent(), cam->posCamMerge.get());
    EXPECT_EQ(cam->CamBase->node().localPosition(), vec3(0.f));
}

// A strong shake then a mini one 0.1 s later: the mini shake's gains (1/1) replace
// the strong ones at once, and its timer zeroes them 0.1 s later; the strong timer
// then zeroes them again at 0.25 s. A short shake's timer also cuts a later long one.
TEST_F(CamTest, OverlappingShakes) {
    const double t0 = scene->clock().time;
    cam->CamShakeStrong();
    EXPECT_EQ(noise->amplitudeGain, 5.f);
    EXPECT_EQ(noise->frequencyGain, 5.f);
    Until(t0, 0.1f);
    cam->CamShakeMini();
    EXPECT_EQ(noise->amplitudeGain, 1.f);
    EXPECT_EQ(noise->frequencyGain, 1.f);
    Until(t0, 0.16f);
    EXPECT_EQ(noise->amplitudeGain, 1.f);
    Until(t0, 0.22f);
    EXPECT_EQ(noise->amplitudeGain, 0.f);
    EXPECT_EQ(noise->frequencyGain, 0.f);
    Until(t0, 0.3f);
    EXPECT_EQ(noise->amplitudeGain, 0.f);

    const double t1 = scene->clock().time;
    cam->CamShakeMini();
    Until(t1, 0.05f);
    cam->CamShake(0.5f, 3.f, 2.f);
    EXPECT_EQ(noise->amplitudeGain, 3.f);
    Until(t1, 0.12f);
    EXPECT_EQ(noise->amplitudeGain, 0.f) << "the earlier timer cut it short";
}

TEST_F(CamTest, ShakesUseTheOtherChannelWhileTheBaseCameraIsOff) {
    cam->WinCam(true);
    EXPECT_FALSE(cam->CamBase->node().activeSelf());
    EXPECT_TRUE(cam->CamWin->node().activeSelf());
    cam->CamShakeLight();
    EXPECT_EQ(cam->noiseShootCam->amplitudeGain, 2.f);
    EXPECT_EQ(noise->amplitudeGain, 0.f);
    cam->WinCam(false);
    EXPECT_TRUE(cam->CamBase->node().activeSelf());
}

// Two deaths 0.05 s apart: the time scale is 1 again 0.1 s of game time after the
// first (1 s of real time at 0.1), whatever the second's timer does.
TEST_F(CamTest, SlowMotionLastsATenthOfASecondOfGameTime) {
    const double g0 = scene->clock().time, r0 = scene->clock().unscaledTime;
    cam->SlowMotion();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.1f);
    Until(g0, 0.05f);
    cam->SlowMotion();
    while (Time::timeScale() != 1.f && scene->clock().unscaledTime - r0 < 5.0) Frames(1);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
    EXPECT_NEAR(scene->clock().time - g0, 0.1, 0.01);
    EXPECT_NEAR(scene->clock().unscaledTime - r0, 1.0, 0.05);
    // The second timer, due 0.05 s later, sets it to 1 again: no harm.
    Frames(10);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
}

TEST_F(CamTest, GroundAxesDropTheHeightWithoutRenormalising) {
    Node& c = cam->qvCamera->node();
    c.SetRotation(Euler({36.5f, 0.f, 0.f}));  // pitched down 36.5 degrees
    const vec3 f = cam->GetCamForward(), r = cam->GetCamRight();
    EXPECT_EQ(f.y, 0.f);
    EXPECT_EQ(r.y, 0.f);
    EXPECT_NEAR(glm::length(f), std::cos(glm::radians(36.5f)), 1e-4);
    EXPECT_NEAR(glm::length(r), 1.f, 1e-4);
}

}  // namespace
