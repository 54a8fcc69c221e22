/*
 * Drives the player's saved data through the hub and checks three outputs: the values read back,
 * the raw keys in the preferences, and the names written to the event log. The fixture launches a
 * hub, starts the attribution providers by hand and clears the log, so a test sees just the events
 * it causes. Increments feed both the stored counters and the milestone events, which go to
 * attribution under a plain name and to analytics with a "qv_" prefix. Tests that relaunch keep
 * the same data folder but get a new hub, so they must fetch the data manager again.
 */
#include "services/ServicesTestEnv.h"

#include "platform/json/Json.h"

using namespace platform;
using namespace Quavel::GameUtils;

namespace {

class DataStore : public tftest::ServicesTest {
protected:
    // The order matters: the attribution settings are in place before the hub is built, Init needs
    // the hub, and the log is cleared last so that what start-up recorded does not appear in the
    // expected lists.
    void SetUp() override {
        ServicesTest::SetUp();
        EnableAttribution();
        Launch();
        data = hub->dataManager.get();
        hub->mmpManager->Init();  // the providers normally start with the ads service
        sdk::EventLog::Clear();
    }
    // Not owned: it points into the current hub, so it dangles after Relaunch until it is read
    // again from hub->dataManager.
    QVDataManager* data = nullptr;
};

TEST_F(DataStore, HelloWorldAFreshInstallReadsTheDefaults) {
    EXPECT_TRUE(data->GetSoundEffect());
    EXPECT_TRUE(data->GetSoundMusic());
    EXPECT_TRUE(data->GetVibration());
    EXPECT_EQ(data->GetLanguage(), "EN");
    EXPECT_TRUE(data->GetGdprAds());
    EXPECT_TRUE(data->GetGdprAnalytics());
    EXPECT_EQ(data->GetInterstitialsNb(), 0);
    EXPECT_EQ(data->GetRewardedsNb(), 0);
    EXPECT_EQ(data->GetLevelPlayed(), 0);
    EXPECT_EQ(data->GetLevelWon(), 0);
    EXPECT_EQ(data->GetAdvertisingId(), "");
    EXPECT_TRUE(data->GetZivUvarRevenue().empty());
    EXPECT_EQ(data->GetDiffTimestamp(), 0);
    // The clock is simulated and stands still unless a test moves it, so exact equality with "now"
    // is safe to expect, and the difference above is exactly 0.
    EXPECT_EQ(Prefs::Current().GetInt("TIMESTAMP1"), int(UtcClock::UnixSeconds(UtcClock::Now())));
}

TEST_F(DataStore, SettingsReadOnOnlyWhenStoredAsOneAndTogglesStoreOneOrZero) {
    // A stored 2 reads as off, because 1 is the sole "on" value. The first toggle therefore turns
    // it on and stores 1, and the second stores 0.
    Prefs::Current().SetInt("SOUNDEFFECT1", 2);
    EXPECT_FALSE(data->GetSoundEffect());
    data->ToggleSoundEffect();
    EXPECT_EQ(Prefs::Current().GetInt("SOUNDEFFECT1"), 1);
    data->ToggleSoundEffect();
    EXPECT_EQ(Prefs::Current().GetInt("SOUNDEFFECT1"), 0);
    data->ToggleVibration();
    data->ToggleSoundMusic();
    EXPECT_FALSE(data->GetVibration());
    EXPECT_FALSE(data->GetSoundMusic());
}

TEST_F(DataStore, ASecondRunReadsBackEveryStoredValue) {
    data->SetSoundEffect(false);
    data->SetSoundMusic(false);
    data->SetVibration(false);
    data->SetLanguage("FR");
    data->SetGdprAds(false);
    data->SetGdprAnalytics(false);
    data->SetAdvertisingId("ad-id");
    data->SetIosConsentFlowShown();
    // Very small amounts show that the stored form keeps full double precision instead of rounding
    // to a few decimals.
    data->SetZivUvarRevenue({{"INTERnetCC", 0.00004}, {"REWARDED", 2.5e-5}});
    data->IncrementInterstitialsNb();
    data->IncrementRewardedsNb();
    // A won game raises both counters, so levels played and levels won each read 1 after the
    // relaunch.
    data->IncrementLevelPlayed(true);
    // Both are taken before the clock moves, to show that the second run does not overwrite what
    // the first one stored.
    const int stamp = Prefs::Current().GetInt("TIMESTAMP1");
    const std::string day = hub->GetPlayerFirstDay();

    clock.AdvanceDays(3);
    Relaunch();
    data = hub->dataManager.get();
    EXPECT_FALSE(data->GetSoundEffect());
    EXPECT_FALSE(data->GetSoundMusic());
    EXPECT_FALSE(data->GetVibration());
    EXPECT_EQ(data->GetLanguage(), "FR");
    EXPECT_FALSE(data->GetGdprAds());
    EXPECT_FALSE(data->GetGdprAnalytics());
    EXPECT_EQ(data->GetAdvertisingId(), "ad-id");
    EXPECT_TRUE(data->GetIosConsentFlowShown());
    auto rev = data->GetZivUvarRevenue();
    EXPECT_DOUBLE_EQ(rev["INTERnetCC"], 0.00004);
    EXPECT_DOUBLE_EQ(rev["REWARDED"], 2.5e-5);
    EXPECT_EQ(data->GetInterstitialsNb(), 1);
    EXPECT_EQ(data->GetRewardedsNb(), 1);
    EXPECT_EQ(data->GetLevelPlayed(), 1);
    EXPECT_EQ(data->GetLevelWon(), 1);
    EXPECT_EQ(Prefs::Current().GetInt("TIMESTAMP1"), stamp);  // fixed by the first run
    // Three days of 86400 s each give 259200, measured from the first run's stamp to the simulated
    // present.
    EXPECT_EQ(data->GetDiffTimestamp(), 3 * 86400);
    EXPECT_EQ(hub->GetPlayerFirstDay(), day);
    EXPECT_EQ(hub->GetPlayerLaunchCount(), 2);
}

TEST_F(DataStore, GameMilestonesSendTheirEventsInOrder) {
    data->IncrementLevelPlayed(false);  // 1st game, lost
    EXPECT_EQ(Attribution(), std::vector<std::string>{"1_level_played"});
    // Each finished game logs "qv_level_finished", and a milestone reached by that game comes
    // before it in the list.
    EXPECT_EQ(Analytics(), (std::vector<std::string>{"qv_1_level_played", "qv_level_finished"}));
    EXPECT_EQ(data->GetLevelWon(), 0);

    sdk::EventLog::Clear();
    data->IncrementLevelPlayed(true);
    // Games 2 and 3 are wins 1 and 2, which reach no milestone, so attribution stays empty while
    // analytics gains two finish events.
    data->IncrementLevelPlayed(true);
    EXPECT_TRUE(Attribution().empty());
    data->IncrementLevelPlayed(true);  // 4th game, 3rd win
    EXPECT_EQ(Attribution(), std::vector<std::string>{"3_level_reached"});
    EXPECT_EQ(Analytics(), (std::vector<std::string>{"qv_level_finished", "qv_level_finished",
                                                     "qv_3_level_reached", "qv_level_finished"}));
    data->IncrementLevelPlayed(false);  // 5th game
    // The log was not cleared since game 2, so the milestone from game 4 is still at the front.
    EXPECT_EQ(Attribution(), (std::vector<std::string>{"3_level_reached", "5_level_played"}));
}

TEST_F(DataStore, AdCountersSendEachMilestoneOnce) {
    // The counts run one past the last milestone: 21 interstitials pass 10, 15 and 20, and 8
    // rewardeds pass 2, 5 and 7. A milestone that fired again on a later ad would lengthen the
    // list.
    for (int i = 0; i < 21; ++i) data->IncrementInterstitialsNb();
    for (int i = 0; i < 8; ++i) data->IncrementRewardedsNb();
    EXPECT_EQ(Attribution(),
              (std::vector<std::string>{"10_interstitials_watched", "15_interstitials_watched",
                                        "20_interstitials_watched", "2_rewardeds_watched",
                                        "5_rewardeds_watched", "7_rewardeds_watched"}));
    // Six milestones and nothing more: an ad that reaches no milestone leaves no analytics event.
    EXPECT_EQ(Analytics().size(), 6u);
    EXPECT_EQ(Analytics().front(), "qv_10_interstitials_watched");
}

TEST_F(DataStore, MilestonesBeforeTheProvidersStartAreLostNotDelayed) {
    sdk::ServiceSettings::Set("AndroidInterstitial", "");  // no ads: providers never start
    // The fixture's Init call was made on the previous hub. Nothing repeats it here, so
    // attribution misses the first-game milestone while analytics still records it.
    Relaunch();
    data = hub->dataManager.get();
    data->IncrementLevelPlayed(false);
    EXPECT_TRUE(Attribution().empty());
    EXPECT_EQ(Analytics(), (std::vector<std::string>{"qv_1_level_played", "qv_level_finished"}));
}

TEST_F(DataStore, ADamagedRevenueRecordReadsEmpty) {
    // Reading the broken record is expected to be noisy. The check below is an EXPECT, which does
    // not leave the test on failure, so the log is always switched back on.
    Log::SetQuiet(true);
    Prefs::Current().SetString("ZIVUVAR_REVENUE1", "{not json");
    EXPECT_TRUE(data->GetZivUvarRevenue().empty());
    Log::SetQuiet(false);
}

TEST_F(DataStore, EventsAreAppendedToTheLocalLogOneJsonLineEach) {
    data->IncrementLevelPlayed(false);
    std::ifstream in(dir.path() + "/events.jsonl");
    std::vector<Json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(Json::parse(l));
    // One game gives one attribution line and two analytics lines. The ASSERT also keeps
    // lines.back() from running on an empty list.
    ASSERT_GE(lines.size(), 3u);
    const Json& last = lines.back();
    EXPECT_EQ(last["sdk"], "analytics");
    EXPECT_EQ(last["event"], "qv_level_finished");
    // The stamp comes from the simulated clock, which the fixture starts at midnight UTC on this
    // date.
    EXPECT_EQ(last["time"], "2024-03-10T00:00:00Z");
    EXPECT_TRUE(last["params"].is_object());
}

}  // namespace
