/*
 * Plays generated sine clips through an AudioSource in a stepped scene and compares its state and
 * position with the clip's arithmetic. The parameterised fixture runs its tests once silent and
 * once with a device requested, and both runs must agree. A test sets the player up, advances it
 * in 10 ms frames, then reads it back, so time tolerances are a frame or two wide. The silent
 * flag, mute, master volume and time scale are static and outlive a scene, so tests that change
 * them put them back.
 */
#include "TestEnv.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

#include <cmath>
#include <cstdlib>

using namespace platform;

namespace {

// Builds a mono clip whose length is known exactly: 0.5 s at 22050 Hz gives 11025 samples. The
// peak of 12000 stays well inside the int16_t range, so the cast cannot overflow.
std::shared_ptr<AudioClip> Sine(float seconds, float hz = 440.f, int rate = 22050) {
    std::vector<int16_t> s(size_t(seconds * float(rate)));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(12000.f * std::sin(6.2831853f * hz * float(i) / float(rate)));
    return AudioClip::FromPcm16("sine", rate, 1, std::move(s));
}

enum class Backend { Silent, Device };

// The same state machine with no device and with OpenAL's null device (ctest sets
// ALSOFT_DRIVERS=null; without it the device case may fall back to silence, which must
// behave the same anyway).
class AudioSourceTest : public tftest::SceneTest, public ::testing::WithParamInterface<Backend> {
protected:
    // Order matters here: the scene must exist before a node is made in it, and the driver
    // variable must be set before the library first starts. The last setenv argument of 0 keeps a
    // driver the caller has already chosen. The backend is picked before the player exists, so
    // nothing can start on the other one.
    void SetUp() override {
        SceneTest::SetUp();
        if (!AudioSystem::libraryStarted()) setenv("ALSOFT_DRIVERS", "null", 0);
        AudioSystem::SetSilent(GetParam() == Backend::Silent);
        player = scene->CreateNode("Player")->AddComponent<AudioSource>();
    }
    // The silent flag is static: left set by a Silent case, it would carry over into later tests
    // in this process.
    void TearDown() override {
        SceneTest::TearDown();
        AudioSystem::SetSilent(false);
    }
    // Frames of 10 ms until `seconds` of real time have passed.
    void Run(float seconds) { Frames(int(std::lround(seconds / 0.01f)), 0.01f); }

    // Belongs to its node in the scene; the fixture never deletes it, and it dangles once that
    // node is destroyed.
    AudioSource* player = nullptr;
};

// The lambda replaces the numeric suffix of each generated test name with the backend's name.
INSTANTIATE_TEST_SUITE_P(Backends, AudioSourceTest,
                         ::testing::Values(Backend::Silent, Backend::Device), [](const auto& info) {
                             return info.param == Backend::Silent ? "Silent" : "Device";
                         });

TEST_P(AudioSourceTest, HelloWorldAClipPlaysToItsEndAndStops) {
    player->clip = Sine(0.5f);
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    Run(0.25f);
    EXPECT_TRUE(player->isPlaying());
    // After 25 frames, anything from 0.22 to 0.26 passes, which leaves room for the frame in which
    // playback starts.
    EXPECT_NEAR(player->time(), 0.24f, 0.02f);
    Run(0.3f);
    EXPECT_FALSE(player->isPlaying());
    // A clip that runs out goes back to zero instead of staying at its end; 0.55 s have passed for
    // a clip of 0.5 s.
    EXPECT_EQ(player->time(), 0.f);
    auto& sys = scene->GetOrAddSystem<AudioSystem>();
    // Checked for the silent case alone, because the device case may legitimately have found no
    // device.
    if (GetParam() == Backend::Silent) {
        EXPECT_FALSE(sys.hasDevice());
    }
}

TEST_P(AudioSourceTest, PauseHoldsTheClipUnPauseGoesOnStopRewinds) {
    player->clip = Sine(0.5f);
    player->loop = true;
    player->UnPause();  // nothing to resume: harmless
    player->Pause();
    // Pause on a player that was never started leaves it unpaused, so a later UnPause has nothing
    // to start.
    EXPECT_FALSE(player->isPaused());
    player->Play();
    Run(0.1f);
    player->Pause();
    const float held = player->time();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(player->isPaused());
    Run(1.f);
    // An exact comparison: the position must not creep at all while frames go by.
    EXPECT_EQ(player->time(), held);
    player->UnPause();
    EXPECT_TRUE(player->isPlaying());
    Run(0.1f);
    EXPECT_NEAR(player->time(), held + 0.1f, 0.02f);
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(player->isPaused());
    EXPECT_EQ(player->time(), 0.f);
    // Play after a pause starts from the beginning.
    player->Play();
    Run(0.2f);
    player->Pause();
    player->Play();
    EXPECT_TRUE(player->isPlaying());
    // Read before another frame runs. Play has dropped the paused position of about 0.2 s, where
    // UnPause would have kept it.
    EXPECT_EQ(player->time(), 0.f);
}

TEST_P(AudioSourceTest, ALoopWrapsAroundUntilItIsToldToStopLooping) {
    player->clip = Sine(0.2f);
    player->loop = true;
    player->Play();
    Run(0.65f);
    EXPECT_TRUE(player->isPlaying());
    // Three full passes of 0.2 s use up 0.6 of the 0.65 s, leaving 0.05; the expected 0.04 allows
    // for one frame of start lag.
    EXPECT_NEAR(player->time(), 0.04f, 0.02f);
    // Clearing the flag lets the current pass finish instead of cutting it: about 0.16 s are left,
    // so the next 0.2 s reach the end.
    player->loop = false;
    Run(0.2f);
    EXPECT_FALSE(player->isPlaying());
}

TEST_P(AudioSourceTest, PitchScalesTheClipsDurationAndTimeScaleDoesNot) {
    struct Case {
        float pitch;
        float timeScale;
        float playsFor;  // seconds of real time
    };
    // The duration is 0.4 s divided by the pitch: 0.2 s at pitch 2 and 0.8 s at 0.5. The last case
    // freezes game time and still expects 0.4 s, so playback has to advance on unscaled time.
    const Case cases[] = {{1.f, 1.f, 0.4f}, {2.f, 1.f, 0.2f}, {0.5f, 1.f, 0.8f}, {1.f, 0.f, 0.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " time scale " << c.timeScale);
        Time::SetTimeScale(c.timeScale);
        player->clip = Sine(0.4f);
        player->pitch = c.pitch;
        player->Play();
        // Brackets the end by 0.05 s on each side: at pitch 2 the clip still plays at 0.15 s and
        // is over at 0.25 s.
        Run(c.playsFor - 0.05f);
        EXPECT_TRUE(player->isPlaying());
        Run(0.1f);
        EXPECT_FALSE(player->isPlaying());
    }
    Time::SetTimeScale(1.f);
}

TEST_P(AudioSourceTest, OneShotsOverlapOnOnePlayerAndEndOneByOne) {
    auto shortClip = Sine(0.1f, 880.f);
    auto longClip = Sine(0.3f, 660.f);
    player->PlayOneShot(longClip, 0.5f);
    Run(0.05f);
    player->PlayOneShot(shortClip);
    player->PlayOneShot(shortClip);
    EXPECT_EQ(player->oneShotCount(), 3);
    // Play was never called: one-shots alone make the player count as playing.
    EXPECT_TRUE(player->isPlaying());
    // This reaches 0.2 s. The two short clips ran from 0.05 to 0.15 s, while the long one lasts
    // until 0.3 s.
    Run(0.15f);
    EXPECT_EQ(player->oneShotCount(), 1);
    Run(0.15f);
    EXPECT_EQ(player->oneShotCount(), 0);
    EXPECT_FALSE(player->isPlaying());

    // One-shots do not disturb the main clip; Pause and Stop take both.
    player->clip = Sine(1.f);
    player->loop = true;
    player->Play();
    player->PlayOneShot(shortClip);
    player->Pause();
    EXPECT_TRUE(player->isPaused());
    // Three times the length of the one-shot, so it would have ended if Pause had held just the
    // main clip.
    Run(0.3f);
    EXPECT_EQ(player->oneShotCount(), 1);  // held too
    player->UnPause();
    Run(0.15f);
    EXPECT_EQ(player->oneShotCount(), 0);
    EXPECT_TRUE(player->isPlaying());
    player->PlayOneShot(shortClip);
    player->Stop();
    EXPECT_EQ(player->oneShotCount(), 0);
    EXPECT_FALSE(player->isPlaying());
    // Nothing to play: no clip, an empty clip.
    player->clip = nullptr;
    player->Play();
    player->PlayOneShot(nullptr);
    // A default-made clip has no samples; like the null pointers before it, it must start nothing.
    player->PlayOneShot(std::make_shared<AudioClip>());
    EXPECT_FALSE(player->isPlaying());
}

TEST_P(AudioSourceTest, DeactivatingTheNodeHoldsTheLoopAndReactivatingResumesIt) {
    player->clip = Sine(1.f);
    player->loop = true;
    player->Play();
    player->PlayOneShot(Sine(0.5f));
    Run(0.1f);
    player->node().SetActive(false);
    EXPECT_FALSE(player->isPlaying());
    // Deactivation treats the two kinds of sound differently: the main loop keeps its place, while
    // one-shots are dropped and do not return on reactivation.
    EXPECT_EQ(player->oneShotCount(), 0);
    const float held = player->time();
    Run(0.3f);
    EXPECT_EQ(player->time(), held);
    Log::SetQuiet(true);
    player->Play();  // a disabled player does not play
    Log::SetQuiet(false);
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "cannot play a disabled player"), 1);
    player->node().SetActive(true);
    // True at once, without a new Play: the player remembers that it was playing when it was
    // switched off.
    EXPECT_TRUE(player->isPlaying());
    Run(0.1f);
    EXPECT_GT(player->time(), held);
    // Destroying a playing player releases everything.
    scene->Destroy(&player->node());
    // Destroy takes effect at the end of a frame, so one has to run before the voices are counted.
    Frames(1);
    EXPECT_EQ(scene->GetOrAddSystem<AudioSystem>().deviceVoiceCount(), 0);
}

TEST_P(AudioSourceTest, ThreeDPlayersFollowTheirNodeAndFadeWithDistance) {
    Node* ear = scene->CreateNode("Camera");
    ear->AddComponent<AudioListener>();
    player->clip = Sine(1.f);
    player->loop = true;
    player->spatialBlend = 1.f;
    player->maxDistance = 10.f;
    player->rolloffMode = AudioRolloff::Linear;
    player->Play();
    struct Case {
        vec3 ear;
        vec3 source;
        float gain;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0.5f}, 1.f},  // inside minDistance
        {{0, 0, 0}, {5.5f, 0, 0}, 0.5f},
        {{3, 0, 0}, {8.5f, 0, 0}, 0.5f},  // the listener moved along
        {{0, 0, 0}, {0, 0, 20}, 0.f},
    };
    for (const auto& c : cases) {
        // Both nodes move before the frame runs, so the gain is judged on the distance between
        // them: 8.5 - 3 = 5.5 m gives (10 - 5.5) / 9 = 0.5, the same as with the listener at the
        // origin.
        ear->SetPosition(c.ear);
        player->node().SetPosition(c.source);
        Frames(1);
        EXPECT_NEAR(player->DistanceGain(), c.gain, 1e-4f);
    }
    player->spatialBlend = 0.f;  // 2D: distance does not matter
    EXPECT_EQ(player->DistanceGain(), 1.f);
    // The nodes are still 20 m apart, where the 3D gain is 0. Half 2D at gain 1 and half 3D at
    // gain 0 mix to 0.5.
    player->spatialBlend = 0.5f;
    EXPECT_NEAR(player->DistanceGain(), 0.5f, 1e-4f);
}

// Logarithmic is minDistance / distance and stops falling at maxDistance, so 50 m still gives 0.1.
// Linear reaches zero there. Custom is the logarithmic curve stretched to end at zero: at 2 m,
// (0.5 - 0.1) / (1 - 0.1) = 0.4 / 0.9.
TEST(AudioSystemTest, RolloffCurves) {
    struct Case {
        AudioRolloff mode;
        float distance;
        float gain;
    };
    // minDistance 1, maxDistance 10.
    const Case cases[] = {
        {AudioRolloff::Logarithmic, 0.5f, 1.f},   {AudioRolloff::Logarithmic, 2.f, 0.5f},
        {AudioRolloff::Logarithmic, 10.f, 0.1f},  {AudioRolloff::Logarithmic, 50.f, 0.1f},
        {AudioRolloff::Linear, 1.f, 1.f},         {AudioRolloff::Linear, 5.5f, 0.5f},
        {AudioRolloff::Linear, 12.f, 0.f},        {AudioRolloff::Custom, 1.f, 1.f},
        {AudioRolloff::Custom, 2.f, 0.4f / 0.9f}, {AudioRolloff::Custom, 10.f, 0.f},
        {AudioRolloff::Custom, 11.f, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " at " << c.distance);
        EXPECT_NEAR(AudioSystem::RolloffGain(c.mode, c.distance, 1.f, 10.f), c.gain, 1e-5f);
    }
    // Degenerate ranges do not divide by zero.
    EXPECT_EQ(AudioSystem::RolloffGain(AudioRolloff::Linear, 2.f, 1.f, 1.f), 0.f);
    // Distance 0 is not beyond minDistance 0, so the full gain wins over the cut-off at
    // maxDistance.
    EXPECT_EQ(AudioSystem::RolloffGain(AudioRolloff::Custom, 0.f, 0.f, 0.f), 1.f);
}

TEST(AudioSystemTest, MasterVolumeIsClampedAndMuteIsSeparate) {
    AudioSystem::SetMasterVolume(1.5f);
    EXPECT_EQ(AudioSystem::masterVolume(), 1.f);
    AudioSystem::SetMasterVolume(-1.f);
    EXPECT_EQ(AudioSystem::masterVolume(), 0.f);
    AudioSystem::SetMasterVolume(0.3f);
    AudioSystem::SetMuted(true);
    EXPECT_TRUE(AudioSystem::muted());
    // Muting leaves the stored volume alone, so unmuting has something to go back to.
    EXPECT_FLOAT_EQ(AudioSystem::masterVolume(), 0.3f);
    AudioSystem::SetMuted(false);
    AudioSystem::SetMasterVolume(1.f);
}

// A fixture of its own, because these tests choose silence themselves and must not run once per
// backend.
class AudioSilent : public tftest::SceneTest {};

TEST_F(AudioSilent, NoDeviceSaysSoOnceAndKeepsState) {
    AudioSystem::SetSilent(true);
    auto* a = scene->CreateNode("A")->AddComponent<AudioSource>();
    auto* b = scene->CreateNode("B")->AddComponent<AudioSource>();
    a->clip = b->clip = Sine(0.2f);
    a->Play();
    b->Play();
    b->PlayOneShot(b->clip);
    // Three sounds on two players start, yet the notice appears once: it is given for the system,
    // not per player or per sound.
    EXPECT_EQ(Log::CountRecent(LogLevel::Info, "no sound device; running silent"), 1);
    EXPECT_TRUE(a->isPlaying());
    // The players report playing although no device voice exists, so their state cannot be derived
    // from voices.
    EXPECT_EQ(scene->GetOrAddSystem<AudioSystem>().deviceVoiceCount(), 0);
    AudioSystem::SetSilent(false);
}

}  // namespace
