// The shipped sound effects as a phone plays them: a phone's speaker gives back little
// below 300 Hz, so each effect keeps at least a tenth of its energy above that (at the
// lowest pitch the game plays it, which moves everything down); and the one-shots are
// levelled alike, so the volumes the game passes to PlayEffect set how loud each is in
// play. scripts/gen_sounds makes the files to these numbers.
#include "TestEnv.h"

#include "SoundMeasure.h"

#include "foundation/AudioAssets.h"
#include "foundation/ResourcesManager.h"
#include "platform/audio/AudioClip.h"

#include <cstdio>

using namespace platform;

namespace {

// The share of energy a phone speaker must get to carry an effect: a tenth.
constexpr double kMinShareAboveDb = -10.0;
constexpr double kPhoneSpeakerHz = 300.0;
// The one-shots' loudest windows lie within this of each other.
constexpr double kOneShotSpreadDb = 8.0;

// What the game does with an effect, where the measure needs it. An effect in the folder
// that is not listed here counts as a one-shot played at pitch 1 or above.
struct Effect {
    const char* name;
    bool loop;
    // The lowest pitch the game plays it at (menus, grid, chest, battle sets), at most 1:
    // at pitch p, what the file holds above 300 / p Hz is what sounds above 300 Hz.
    float lowestPitch;
};

const Effect kEffects[] = {
    {"Click", false, 0.7f},
    {"Start", false, 1.f},
    {"Select", false, 0.7f},
    {"Unselect", false, 0.7f},
    {"InsertSlot", false, 0.7f},
    {"Trash1", false, 0.7f},
    {"Merge", false, 0.6f},
    {"ChestLoot", false, 1.f},
    {"GetTrophy", false, 0.7f},
    {"Win", false, 1.f},
    {"Lose", false, 1.f},
    {"Drive", true, 0.5f},
    {"MoteurTank", true, 0.5f},  // the battle engine; 1 on the sound button
    {"NormalShot", false, 0.7f},
    {"BigShot", false, 0.7f},
    {"DamageTank", false, 0.2f},  // an enemy hit: 0.2 to 0.5; its death: 0.7 to 1.2
    {"ShortExplosion", false, 0.7f},
    {"TreeFall", false, 0.7f},
    {"SlowMotion", false, 1.f},
    {"Jump1", false, 0.5f},
    {"Jump2", false, 0.5f},
    {"BigExplosion", false, 0.5f},
    {"UI1", false, 0.5f},
    {"ImpactMetal", false, 0.5f},
    {"FailCast", false, 0.5f},
};

std::vector<int16_t> Tone(int rate, double seconds,
                          std::initializer_list<std::pair<double, double>> partials,
                          bool square = false) {
    std::vector<int16_t> s(size_t(std::lround(seconds * rate)));
    for (size_t i = 0; i < s.size(); ++i) {
        double x = 0;
        for (auto [hz, amp] : partials) {
            const double v = std::sin(2 * M_PI * hz * double(i) / rate);
            x += amp * (square ? (v >= 0 ? 1.0 : -1.0) : v);
        }
        s[i] = int16_t(std::lround(std::clamp(x, -1.0, 32767.0 / 32768.0) * 32768.0));
    }
    return s;
}

// The measures themselves, on signals whose answers are known.
TEST(SoundMeasureTest, KnownSignalsMeasureAsExpected) {
    constexpr int r = 22050;
    struct Case {
        const char* what;
        std::vector<int16_t> samples;
        double windowDb;
        double aboveDb;  // share above 300 Hz; below -90 means "none to speak of"
    };
    const Case cases[] = {
        {"full-scale sine at 1 kHz", Tone(r, 1.0, {{1000, 1.0}}), -3.01, 0.0},
        {"half-scale sine at 1 kHz", Tone(r, 1.0, {{1000, 0.5}}), -9.03, 0.0},
        {"sine at 100 Hz", Tone(r, 1.0, {{100, 0.9}}), -3.93, -100},
        {"100 Hz and 1 kHz, equal", Tone(r, 1.0, {{100, 0.45}, {1000, 0.45}}), -6.94, -3.01},
        {"100 Hz, and 1 kHz at a tenth of its power",
         Tone(r, 1.0, {{100, 0.6}, {1000, 0.6 / std::sqrt(10.0)}}), -7.04, -10.41},
        // 0.1 s of a full-scale square counts as a quarter of a 0.4 s window.
        {"0.1 s square burst", Tone(r, 0.1, {{500, 1.0}}, true), -6.02, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(tftest::LoudestWindowDb(c.samples, r), c.windowDb, 0.05);
        const double above = tftest::EnergyAboveDb(c.samples, r, kPhoneSpeakerHz);
        if (c.aboveDb < -90)
            EXPECT_LT(above, -40.0);
        else
            EXPECT_NEAR(above, c.aboveDb, 0.15);
    }
    // The loudest window, not the average: a second of silence after the sine changes
    // nothing, and a quiet lead-in neither.
    auto s = Tone(r, 1.0, {{1000, 1.0}});
    s.insert(s.begin(), size_t(r), int16_t(0));
    s.insert(s.end(), size_t(r), int16_t(0));
    EXPECT_NEAR(tftest::LoudestWindowDb(s, r), -3.01, 0.05);
    EXPECT_NEAR(tftest::PeakDb(s), 0.0, 0.01);
    EXPECT_LT(tftest::LoudestWindowDb(std::vector<int16_t>(100, 0), r), -150);
}

class EffectLevelsTest : public tftest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Resources::SetRoot(TF_SOURCE_ASSETS);
        auto* res = scene->CreateNode("Res")->AddComponent<Quavel::ResourcesManager>();
        clips = res->LoadDictionary<AudioClip>("Sounds/Effects");
    }
    void TearDown() override {
        clips.clear();
        AssetCache::Get().Clear();
        SceneTest::TearDown();
    }
    // The listed effects, then any other clip of the folder.
    std::vector<Effect> Effects() const {
        std::vector<Effect> all(std::begin(kEffects), std::end(kEffects));
        for (const auto& [name, clip] : clips) {
            bool listed = false;
            for (const Effect& e : kEffects) listed = listed || name == e.name;
            if (!listed) all.push_back({name.c_str(), false, 1.f});
        }
        return all;
    }
    const AudioClip& Clip(const char* name) {
        static const AudioClip none;
        auto it = clips.find(name);
        return it == clips.end() ? none : *it->second;
    }
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
};

TEST_F(EffectLevelsTest, EveryEffectCarriesOnAPhoneSpeakerAtItsLowestPitch) {
    for (const Effect& e : Effects()) {
        SCOPED_TRACE(e.name);
        const AudioClip& c = Clip(e.name);
        ASSERT_FALSE(c.empty());
        const double above = tftest::EnergyAboveDb(c.samples(), c.frequency(), kPhoneSpeakerHz);
        const double abovePlayed =
            tftest::EnergyAboveDb(c.samples(), c.frequency(), kPhoneSpeakerHz / e.lowestPitch);
        std::printf("%-15s above 300 Hz %6.1f dB, at pitch %.1f %6.1f dB\n", e.name, above,
                    double(e.lowestPitch), abovePlayed);
        EXPECT_GE(above, kMinShareAboveDb);
        EXPECT_GE(abovePlayed, kMinShareAboveDb);
    }
}

TEST_F(EffectLevelsTest, OneShotsAreLevelledAlikeAndLoopsSitBelowThem) {
    double loudest = -200, quietest = 0, loudestLoop = -200;
    std::string loudName, quietName, loopName;
    for (const Effect& e : Effects()) {
        SCOPED_TRACE(e.name);
        const AudioClip& c = Clip(e.name);
        ASSERT_FALSE(c.empty());
        const double w = tftest::LoudestWindowDb(c.samples(), c.frequency());
        const double peak = tftest::PeakDb(c.samples());
        std::printf("%-15s %-8s loudest 0.4 s %6.1f dBFS, peak %5.1f dBFS\n", e.name,
                    e.loop ? "loop" : "one-shot", w, peak);
        // Levelled by turning it up, not by clipping it.
        EXPECT_LE(peak, -0.5);
        if (e.loop) {
            if (w > loudestLoop) loudestLoop = w, loopName = e.name;
            continue;
        }
        if (w > loudest) loudest = w, loudName = e.name;
        if (w < quietest) quietest = w, quietName = e.name;
    }
    EXPECT_LE(loudest - quietest, kOneShotSpreadDb)
        << "loudest one-shot " << loudName << " " << loudest << " dBFS, quietest " << quietName
        << " " << quietest << " dBFS";
    // A loop sounds on for as long as the tank drives: it sits under every one-shot.
    EXPECT_LT(loudestLoop, quietest) << loopName << " " << loudestLoop << " dBFS over " << quietName
                                     << " " << quietest << " dBFS";
}

}  // namespace
