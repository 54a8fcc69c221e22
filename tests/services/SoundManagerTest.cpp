/*
 * Tests the sound service: one-shot and looping effects, the limit on repeated requests, spatial
 * effects attached to other nodes, and music. PlayEffect() keeps a player for each effect name
 * joined with its key, and pausing, stopping and lookups use that same joined string. The fixture
 * puts generated clips in the catalogue, so most tests need no sound assets. The clips and the
 * `sound` pointer belong to one run, so a test that goes on using them after Relaunch() must call
 * SetUp_Clips() again.
 */
#include "services/ServicesTestEnv.h"

using namespace platform;
using namespace Quavel::GameUtils;

namespace {

class Sound : public tftest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Launch();
        SetUp_Clips();
    }
    // Clips of the test, in place of the assets, on the current run's sound service.
    void SetUp_Clips() {
        sound = hub->soundManager.get();
        auto* rc =
            sound->node().Find("SoundResourcesManager")->GetComponent<SoundResourcesManager>();
        for (const char* name : {"Click", "Drive", "MoteurTank"})
            rc->effects[name] = TestClip(name);
        rc->musics["Theme"] = TestClip("Theme");
        // Both configuration switches are turned on here, so a test that wants one off must change
        // it after this call.
        hub->qvConfig->SoundEffect = true;
        hub->qvConfig->SoundMusic = true;
    }
    // Returns 0 when no player exists under that name and key, so a refused first request can be
    // checked without a null test.
    int Plays(const std::string& nameAndKey) const {
        auto* e = sound->GetEffectElement(nameAndKey);
        return e ? e->plays : 0;
    }
    // Set again by SetUp_Clips(); between a Relaunch() and that call it points into the run that
    // has ended.
    SoundManager* sound = nullptr;
};

TEST_F(Sound, HelloWorldAnEffectPlaysOnceOnItsOwnPlayer) {
    sound->PlayEffect("Click", 0.8f);
    AudioSource* src = sound->GetEffectAudioSource("Click");
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->oneShotCount(), 1);
    EXPECT_FLOAT_EQ(src->volume, 0.8f);
    EXPECT_EQ(src->node().name, "AudioSourceEffects-Click");
    EXPECT_EQ(src->node().parent(), &sound->node());
}

// A pitched one-shot with a literal key is a one-shot: the key (even "") must never be
// read as "loop" and leave a player looping for ever.
TEST_F(Sound, APitchedEffectWithALiteralKeyPlaysOnceAndDoesNotLoop) {
    // The three requests share a frame but do not throttle one another, because their keys give
    // three players: "Click", "Click-5" and "Click-6".
    sound->PlayEffect("Click", 0.7f, 1.2f, "");
    sound->PlayEffect("Click", 0.7f, 1.2f, "-5");
    sound->PlayEffect("Click", 0.7f, 0.6f, "-6", 0.1f);
    for (const char* nameAndKey : {"Click", "Click-5", "Click-6"}) {
        SCOPED_TRACE(nameAndKey);
        AudioSource* src = sound->GetEffectAudioSource(nameAndKey);
        ASSERT_NE(src, nullptr);
        EXPECT_FALSE(src->loop);
        EXPECT_EQ(src->oneShotCount(), 1);
    }
    EXPECT_FLOAT_EQ(sound->GetEffectAudioSource("Click")->pitch, 1.2f);
}

// The throttle: a second request for the same name + key within `delta` (0.03 s by
// default) of game time is dropped, whatever its volume; other keys are independent.
TEST_F(Sound, EveryEffectTheGameAsksForIsAnAsset) {
    Relaunch();  // the real catalogue, without the test clips
    for (const char* name :
         {"Click",      "Start",      "Select",    "Unselect",   "InsertSlot",     "Trash1",
          "Merge",      "ChestLoot",  "GetTrophy", "Win",        "Lose",           "Drive",
          "MoteurTank", "NormalShot", "BigShot",   "DamageTank", "ShortExplosion", "TreeFall",
          "SlowMotion", "Jump1",      "Jump2"}) {
        // PlayEffect() merely logs a missing clip, so without this check an absent asset would
        // show up in the game as silence. The service is reached through `hub` because `sound` was
        // not refreshed after the relaunch.
        auto clip = hub->soundManager->GetEffectAudioClip(name);
        EXPECT_TRUE(clip && !clip->empty()) << name;
    }
}

TEST_F(Sound, RequestsAreThrottledPerNameAndKey) {
    struct Case {
        const char* name;
        std::string key1, key2;
        float gap;  // seconds of game time between the two requests
        float delta;
        // With equal keys both numbers describe the same player, so 2 and 2 mean two plays in all,
        // not four.
        int playsKey1, playsKey2;
    };
    // A request passes once the gap exceeds delta: 0.01 s is dropped and 0.05 s accepted against
    // 0.03 s, while 0.2 s is still too soon against 0.5 s. With two keys, 0.01 s is enough because
    // each has its own limit.
    const Case cases[] = {
        {"same key, 0.01 s", "", "", 0.01f, 0.03f, 1, 1},
        {"same key, 0.05 s", "", "", 0.05f, 0.03f, 2, 2},
        {"two keys, 0.01 s", "1", "2", 0.01f, 0.03f, 1, 1},
        {"longer delta", "7", "7", 0.2f, 0.5f, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new run for each row, so play counts and throttle times from the previous row cannot
        // affect it.
        Relaunch();
        SetUp_Clips();
        sound->PlayEffect("Click", 1.f, c.key1, c.delta);
        // A single frame lasting the whole gap, since the throttle is measured in game time.
        Frames(1, c.gap);
        sound->PlayEffect("Click", 0.3f, c.key2, c.delta);
        EXPECT_EQ(Plays("Click" + c.key1), c.playsKey1);
        EXPECT_EQ(Plays("Click" + c.key2), c.playsKey2);
        if (c.key1 != c.key2) {
            EXPECT_NE(sound->GetEffectAudioSource("Click" + c.key1),
                      sound->GetEffectAudioSource("Click" + c.key2));
        }
    }
}

TEST_F(Sound, LoopingEffectsArePausedAndResumedByNameAndKey) {
    // The dash is part of the key; name and key are joined with nothing between them, which gives
    // "Drive-42" and "Drive-43".
    sound->PlayEffect("Drive", {.volume = 0.6f, .loop = true, .key = "-42"});
    sound->PlayEffect("Drive", {.volume = 0.6f, .loop = true, .key = "-43"});
    AudioSource* a = sound->GetEffectAudioSource("Drive-42");
    AudioSource* b = sound->GetEffectAudioSource("Drive-43");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->loop && a->isPlaying());
    sound->PauseEffect("Drive-42");
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    sound->UnPauseEffect("Drive-42");
    EXPECT_TRUE(a->isPlaying());
    sound->StopEffect("Drive-43");
    EXPECT_FALSE(b->isPlaying());

    Log::SetQuiet(true);
    sound->PauseEffect("Drive");  // never played under that name: silent
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "[SOUNDMANAGER]"), 0);
    sound->PlayEffect("Click");
    // Pausing treats two cases differently: an unknown name is ignored, while a known effect that
    // does not loop is logged as an error. StopEffect() below logs an error for an unknown name
    // too.
    sound->PauseEffect("Click");  // not looping
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "EFFECT NOT FOUND OR NOT LOOPING Click"), 1);
    sound->StopEffect("Nothing");
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "[SOUNDMANAGER] EFFECT NOT FOUND Nothing"), 1);
    Log::SetQuiet(false);
}

TEST_F(Sound, EffectsNeedBothTheConfigurationAndThePlayersSetting) {
    struct Case {
        bool config, player;
        int plays;
    };
    const Case cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "config " << c.config << " player " << c.player);
        Relaunch();
        SetUp_Clips();
        // Comes after SetUp_Clips(), which turns this switch on. Both switches are written in
        // every row, so none depends on what the row before it left.
        hub->qvConfig->SoundEffect = c.config;
        hub->dataManager->SetSoundEffect(c.player);
        sound->PlayEffect("Click");
        EXPECT_EQ(Plays("Click"), c.plays);
    }
}

TEST_F(Sound, AMissingClipIsLoggedAndNothingPlays) {
    Log::SetQuiet(true);
    sound->PlayEffect("NoSuchClip");
    Log::SetQuiet(false);
    // SetQuiet() does not keep lines out of the recent log, which is what this count relies on.
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "[SOUNDMANAGER] EFFECT NOT FOUND NoSuchClip"), 1);
    EXPECT_EQ(sound->GetEffectElement("NoSuchClip"), nullptr);
}

TEST_F(Sound, SpatialEffectsFollowTheirNodeAndSurviveItsRemoval) {
    Node* tank = scene->CreateNode("Tank");
    tank->SetPosition({3, 0, 4});
    // Using the node's instance id as the key gives each tank a loop of its own under the same
    // effect name.
    const std::string key = std::to_string(tank->GetInstanceID());
    sound->PlayEffect("MoteurTank", {.volume = 0.5f,
                                     .loop = true,
                                     .key = key,
                                     .spacialParent = tank,
                                     .spacialMaxDistance = 25.f});
    AudioSource* src = sound->GetEffectAudioSource("MoteurTank" + key);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->node().parent(), tank);
    EXPECT_EQ(src->node().position(), vec3(3, 0, 4));
    EXPECT_FLOAT_EQ(src->spatialBlend, 1.f);
    EXPECT_FLOAT_EQ(src->maxDistance, 25.f);

    // The player sits under the tank and is destroyed with it, so neither `tank` nor `src` may be
    // used from here on.
    scene->Destroy(tank);
    Frames(3);
    EXPECT_EQ(sound->GetEffectAudioSource("MoteurTank" + key), nullptr);
    sound->PauseEffect("MoteurTank" + key);  // a dead player is not touched
    // The same name and key again, now without a spatial parent: the service must create a new
    // player and not reuse the destroyed one.
    sound->PlayEffect("MoteurTank", {.volume = 0.5f, .loop = true, .key = key});
    ASSERT_NE(sound->GetEffectAudioSource("MoteurTank" + key), nullptr);
    EXPECT_TRUE(sound->GetEffectAudioSource("MoteurTank" + key)->isPlaying());
}

TEST_F(Sound, MusicFollowsThePlayersSetting) {
    sound->PlayMusic("Theme");
    AudioSource* m = sound->musicSource();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->loop && m->isPlaying());
    // No volume was passed, so 0.5 is the service's default for music.
    EXPECT_FLOAT_EQ(m->volume, 0.5f);
    hub->dataManager->SetSoundMusic(false);
    // Applies the changed setting to the current music: it pauses when the setting is off and,
    // further down, resumes the same source when it is on again.
    sound->CheckStartStopMusic();
    EXPECT_FALSE(m->isPlaying());
    sound->UnPauseMusic();  // not allowed while the setting is off
    EXPECT_FALSE(m->isPlaying());
    hub->dataManager->SetSoundMusic(true);
    sound->CheckStartStopMusic();
    EXPECT_TRUE(m->isPlaying());
    sound->StopMusic();
    EXPECT_FALSE(m->isPlaying());
    // Stopping also releases the clip, unlike the pause above, which kept the music ready to
    // resume.
    EXPECT_EQ(m->clip, nullptr);

    Log::SetQuiet(true);
    sound->PlayMusic("Missing");
    Log::SetQuiet(false);
    EXPECT_EQ(Log::CountRecent(LogLevel::Error, "[SOUNDMANAGER] MUSIC NOT FOUND Missing"), 1);
}

}  // namespace
