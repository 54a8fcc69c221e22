/*
 * Checks how a player is assigned to one A/B sample and how that choice lasts. Each test sets up a
 * run through the fixture, which relaunches the game services and fills in the sample list,
 * version and forced sample, then questions the manager. The drawn name is kept in Prefs under
 * QV_PLAYER_SAMPLE, so a test controls a run by seeding Random and by writing or deleting that key
 * beforehand.
 */
#include "services/ServicesTestEnv.h"

using namespace platform;
using namespace Quavel::GameUtils;

namespace {

class ABTesting : public tftest::ServicesTest {
protected:
    ABTestingManager* Run(std::vector<std::string> samples, int version = 1,
                          std::string forced = "") {
        // Relaunch comes first because the settings are written to the hub of the new run, and the
        // manager must be fetched from that hub too. Take the pointer afresh after each call.
        Relaunch();
        hub->qvConfig->ABSamples = std::move(samples);
        hub->qvConfig->ABVersion = version;
        hub->qvConfig->ABForcedSample = std::move(forced);
        return hub->abTestingManager.get();
    }
};

TEST_F(ABTesting, HelloWorldAPlayerIsDrawnIntoOneSampleOnce) {
    auto* ab = Run({"ab-stats"});
    EXPECT_EQ(ab->GetABSamples(), (std::vector<std::string>{"1-control", "1-ab-stats"}));
    // One test plus the implicit control makes two candidates, so each has a share of 1/2.
    EXPECT_FLOAT_EQ(ab->GetABPercent(), 0.5f);
    const std::string s = ab->GetPlayerSample();
    EXPECT_TRUE(s == "1-control" || s == "1-ab-stats") << s;
    EXPECT_EQ(Prefs::Current().GetString("QV_PLAYER_SAMPLE"), s);
    EXPECT_EQ(ab->IsPlayerSample("ab-stats"), s == "1-ab-stats");
    EXPECT_EQ(ab->IsPlayerSample("control"), s == "1-control");
}

TEST_F(ABTesting, EachCandidateIsDrawnWithTheSameChance) {
    std::map<std::string, int> counts;
    // 300 draws over three candidates (control and two tests) give about 100 each. The fixed seeds
    // make the counts repeatable, and deleting the key forces a new draw each time.
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        Random::Seed(seed);
        Prefs::Current().DeleteKey("QV_PLAYER_SAMPLE");
        counts[Run({"ab-SoundBase", "ab-CartoonishSound"})->GetPlayerSample()]++;
    }
    ASSERT_EQ(counts.size(), 3u);
    for (auto& [sample, n] : counts) EXPECT_NEAR(n, 100, 30) << sample;
}

TEST_F(ABTesting, TheSampleIsStableAcrossRunsAndVersionChanges) {
    Prefs::Current().SetString("QV_PLAYER_SAMPLE", "1-ab-stats");
    EXPECT_TRUE(Run({"ab-stats"})->IsPlayerSample("ab-stats"));
    EXPECT_TRUE(Run({"ab-stats"})->IsPlayerSample(" ab-stats "));  // names are trimmed
    EXPECT_FALSE(Run({"ab-stats"})->IsPlayerSample("AB-STATS"));   // and case-sensitive
    // A new version or list draws nothing new; the old prefix answers false.
    auto* ab = Run({"ab-other"}, 2);
    EXPECT_EQ(ab->GetPlayerSample(), "1-ab-stats");
    EXPECT_FALSE(ab->IsPlayerSample("ab-stats"));
    // The stored "1-ab-stats" does contain "ab", but its prefix belongs to version 1 while this
    // run is version 2.
    EXPECT_FALSE(ab->IsPlayerSampleContains("ab"));
    EXPECT_TRUE(Run({"ab-stats"})->IsPlayerSampleContains("stats"));
}

TEST_F(ABTesting, AnswersDoNotChangeDuringARun) {
    auto* ab = Run({"ab-stats"});
    Prefs::Current().SetString("QV_PLAYER_SAMPLE", "1-ab-stats");
    const bool first = ab->IsPlayerSample("ab-stats");
    ab->SetSample("1-control");
    EXPECT_EQ(ab->IsPlayerSample("ab-stats"), first);
}

// The float draw includes its upper bound: a draw of exactly 1 lands in the last
// candidate, whatever the number of candidates (the thresholds are single-precision).
TEST_F(ABTesting, ADrawOfExactlyOneLandsInTheLastSample) {
    constexpr uint64_t kSeedDrawingOne = 3138459;  // its first draw is exactly 1.0
    Random::Seed(kSeedDrawingOne);
    ASSERT_EQ(Random::Value(), 1.f);
    std::vector<std::string> names;
    // With control added, this covers 2 to 8 candidates.
    for (int extra = 1; extra <= 7; ++extra) {
        names.push_back("ab-" + std::to_string(extra));
        Prefs::Current().DeleteKey("QV_PLAYER_SAMPLE");
        auto* ab = Run(names);
        // Seeded again after the relaunch, so that the draw made by GetPlayerSample is the first
        // one from this seed.
        Random::Seed(kSeedDrawingOne);
        EXPECT_EQ(ab->GetPlayerSample(), ab->GetABSamples().back()) << extra + 1 << " candidates";
        EXPECT_EQ(Prefs::Current().GetString("QV_PLAYER_SAMPLE"), ab->GetABSamples().back());
    }
}

TEST_F(ABTesting, WithNoTestEveryPlayerIsInNoSample) {
    auto* ab = Run({});
    EXPECT_TRUE(ab->GetABSamples().empty());
    EXPECT_EQ(ab->GetPlayerSample(), "");
    EXPECT_TRUE(ab->IsSample());  // stored as "", so no draw next run
    EXPECT_FALSE(ab->IsPlayerSample("control"));
}

TEST_F(ABTesting, AForcedSampleWinsInTestBuildsOnlyAndIsNotStored) {
    Prefs::Current().SetString("QV_PLAYER_SAMPLE", "1-control");
    // The forced name is given without a prefix; the answer carries the version, "1-".
    EXPECT_EQ(Run({"ab-SoundBase"}, 1, "ab-SoundBase")->GetPlayerSample(), "1-ab-SoundBase");
    EXPECT_EQ(Prefs::Current().GetString("QV_PLAYER_SAMPLE"), "1-control");
    engine.settings().testBuild = false;  // this test's own context
    EXPECT_EQ(Run({"ab-SoundBase"}, 1, "ab-SoundBase")->GetPlayerSample(), "1-control");
}

TEST_F(ABTesting, DeletingTheStoredSampleDrawsAgainNextRun) {
    auto* ab = Run({"ab-stats"});
    ab->GetPlayerSample();
    // nullopt removes the stored sample, unlike an empty string, which counts as stored.
    ab->SetSample(std::nullopt);
    EXPECT_FALSE(ab->IsSample());
    EXPECT_FALSE(Run({"ab-stats"})->GetPlayerSample().empty());
    EXPECT_TRUE(ABTestingManager::ABSamplesContain({"a", "b"}, "b"));
    EXPECT_FALSE(ABTestingManager::ABSamplesContain({"a", "b"}, "B"));
}

}  // namespace
