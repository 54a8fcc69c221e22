/*
 * Exercises the hub that owns the services: how it wakes, counts launches, sends launch and
 * retention milestones, and relays game starts and finishes to the data and analytics managers.
 * Tests call Launch or Relaunch themselves, because settings, saved counters and the clock have to
 * be in place before the hub wakes and reads them. Relaunch destroys the scene but keeps the
 * preferences, which is how several days or launches are played within one test. The event log
 * also carries on across relaunches, so the expected lists cover all the runs of a test.
 */
#include "services/ServicesTestEnv.h"

#include "foundation/QVBehaviour.h"

#include <limits>

using namespace platform;
using namespace Quavel;
using namespace Quavel::GameUtils;

namespace {

// Adds no set-up of its own: unlike a fixture that launches at once, it lets a test prepare the
// save and settings first.
class Hub : public tftest::ServicesTest {};

TEST_F(Hub, HelloWorldTheHubFindsEveryServiceAndCountsTheLaunch) {
    Launch();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(QVManager::instance.get(), hub);
    EXPECT_EQ(QVBehaviour::QVMANAGER.get(), hub);
    EXPECT_TRUE(BaseManager::IsInit());
    EXPECT_TRUE(hub->dataManager && hub->abTestingManager && hub->adsManager &&
                hub->analyticsManager && hub->socialManager && hub->gdprManager &&
                hub->i18nManager && hub->mmpManager && hub->noInternetManager &&
                hub->pushNotificationManager && hub->rateManager && hub->requestManager &&
                hub->settingManager && hub->soundManager && hub->vibrationManager);
    ASSERT_TRUE(hub->qvConfig);
    EXPECT_EQ(hub->GetPlayerLaunchCount(), 1);
    EXPECT_TRUE(hub->IsFirstTimeAppLaunched());
    EXPECT_EQ(Prefs::Current().GetString("QV_PLAYER_FIRST_DAY"), "2024-03-10");
    EXPECT_FALSE(hub->IsTodayEventSent(1));  // day 0 is not day 1
    EXPECT_EQ(Log::CountRecent(LogLevel::Info, "[GameUtils] QVManager : Initialize !"), 1);
    // The settings panel is found while its node is still closed.
    EXPECT_FALSE(hub->settingManager->node().activeInHierarchy());
}

TEST_F(Hub, ServicesAndGameComponentsWakeAfterTheHub) {
    // Stands for a game's own component. It reads the hub inside Awake, right after the base
    // Awake, so the check fails if the hub were reachable only later.
    struct GameComponent : QVBehaviour {
        GameUtils::QVManager* seen = nullptr;
        void Awake() override {
            QVBehaviour::Awake();
            seen = qvManager();
        }
    };
    Launch();
    auto* g = scene->CreateNode("Game")->AddComponent<GameComponent>();
    EXPECT_EQ(g->seen, hub);
    EXPECT_EQ(hub->soundManager->qvManager(), hub);
    EXPECT_EQ(hub->dataManager->qvManager(), hub);
}

TEST_F(Hub, ASecondHubRemovesItselfBeforeItsServicesWake) {
    Launch();
    QVManager* first = hub;
    // Built directly and not through Launch, which would overwrite the fixture's hub pointer with
    // the second one.
    Node* second = content::BuildServices(*scene);
    EXPECT_FALSE(second->activeSelf());
    EXPECT_EQ(QVManager::instance.get(), first);
    EXPECT_EQ(first->GetPlayerLaunchCount(), 1);  // the second hub counted nothing
    // The duplicate is inactive at once but leaves the scene's roots during the next frame, so
    // second must not be used from here on.
    Frames(1);
    EXPECT_EQ(scene->roots().size(), 1u);
    EXPECT_EQ(QVManager::instance.get(), first);
}

// Launch and retention milestones across simulated days: each row is the list of
// day offsets (from the first launch) of successive launches, and the attribution
// events expected by the end.
TEST_F(Hub, LaunchAndRetentionMilestonesAcrossDays) {
    struct Case {
        const char* name;
        std::vector<int> launchDays;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"first launch only", {0}, {}},
        {"next day", {0, 1}, {"retention_d1"}},
        {"twice on day 1", {0, 1, 1}, {"retention_d1"}},
        {"day 1 then day 2", {0, 1, 2}, {"retention_d1"}},
        {"skipped day 1", {0, 2, 3}, {}},
        {"same day twice, then next day", {0, 0, 1}, {"retention_d1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wiping the save makes the next launch a first launch, so the day offsets of this case
        // start from zero.
        Prefs::Current().DeleteAll();
        // The reset also clears the service settings, so EnableAttribution has to come after it.
        ResetSdks();
        EnableAttribution();
        // Starting on 28 February of a leap year makes day 1 the 29th and day 2 the 1st of March,
        // so the day count has to cross both a leap day and a month end. The late hour puts each
        // launch one hour before midnight.
        const auto day0 = UtcClock::FromDate(2024, 2, 28) + std::chrono::hours(23);
        for (int d : c.launchDays) {
            // The clock is set before the relaunch because the hub works out the day while it
            // wakes.
            clock.Set(day0 + std::chrono::hours(24 * d));
            Relaunch();
        }
        auto events = Attribution();
        // "connect" is logged besides the milestones and is removed so that the rows list
        // milestones alone.
        std::erase(events, "connect");
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(Hub, TheTwentiethLaunchAloneSendsTheLaunchEvent) {
    EnableAttribution();
    std::vector<int> sentAt;
    for (int launch = 1; launch <= 21; ++launch) {
        Relaunch();
        EXPECT_EQ(hub->GetPlayerLaunchCount(), launch);
        auto events = Attribution();
        // The log keeps growing over the launches, so a launch is noted only when the count
        // exceeds what was noted before. At launch 20 the count is 1 against 0 and 20 is stored;
        // at launch 21 it is 1 against 1 and nothing is added.
        if (std::count(events.begin(), events.end(), "20_game_launch") > int(sentAt.size()))
            sentAt.push_back(launch);
    }
    EXPECT_EQ(sentAt, std::vector<int>{20});
}

TEST_F(Hub, WithoutAdUnitsNoAttributionEventGoesOutButTheDayOneFlagIsSet) {
    // The secondary provider has its key but no ad unit is set, so a missing key cannot be the
    // reason for the empty attribution list.
    sdk::ServiceSettings::Set("MmpSecondaryApiKey", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    Relaunch();
    clock.AdvanceDays(1);
    Relaunch();
    EXPECT_TRUE(hub->IsTodayEventSent(1));
    EXPECT_TRUE(Attribution().empty());
    EXPECT_EQ(Log::CountRecent(LogLevel::Warn, "[GameUtils][CONFIG][Ads] not init"),
              2);  // each run
}

TEST_F(Hub, TheGameRelayOpensAndClosesOneGameAtATime) {
    Launch();
    auto* analytics = hub->analyticsManager.get();
    hub->OnGameFinished(true);  // nothing open: ignored
    EXPECT_EQ(hub->dataManager->GetLevelPlayed(), 0);

    hub->OnGameStarted(3);
    // The refused start must leave no trace: the game count stays 1 and the one recorded game
    // keeps level 3.
    hub->OnGameStarted(4);  // a game is open: ignored
    EXPECT_TRUE(hub->HasGameStarted());
    EXPECT_EQ(Prefs::Current().GetInt("QV_PLAYER_GAME_COUNT"), 1);
    ASSERT_EQ(analytics->games().size(), 1u);
    EXPECT_EQ(analytics->games()[0].level, 3);

    Frames(30);
    hub->OnGameFinished(true, 12.f);
    EXPECT_FALSE(hub->HasGameStarted());
    EXPECT_EQ(analytics->games()[0].status, "WIN");
    EXPECT_EQ(analytics->games()[0].score, 12.f);
    // Thirty frames at 60 per second last 0.5 s, and playtime is in milliseconds; the margin of 20
    // allows for about one frame.
    EXPECT_NEAR(analytics->games()[0].playtime, 500, 20);
    EXPECT_EQ(hub->dataManager->GetLevelPlayed(), 1);
    EXPECT_EQ(hub->dataManager->GetLevelWon(), 1);

    hub->OnGameStarted(4);
    hub->OnGameFinished(false);
    EXPECT_EQ(Prefs::Current().GetInt("QV_PLAYER_GAME_COUNT"), 2);
    EXPECT_EQ(hub->dataManager->GetLevelPlayed(), 2);
    // The lost game raises levels played to 2 but leaves levels won at 1.
    EXPECT_EQ(hub->dataManager->GetLevelWon(), 1);
    EXPECT_EQ(analytics->nbWin(), 1);
    EXPECT_EQ(analytics->nbLose(), 1);
    EXPECT_EQ(analytics->nbStart(), 0);
}

// Counters kept in the save (launches, games, ads seen, levels played and won) at the
// top of their range (an edited or damaged save) stay there: adding one to them was
// a signed overflow that wrapped them negative.
TEST_F(Hub, CountersAtTheTopOfTheirRangeStayThere) {
    constexpr int kTop = std::numeric_limits<int>::max();
    const char* keys[] = {"QV_PLAYER_LAUNCH_COUNT", "QV_PLAYER_GAME_COUNT", "INTERSTITIALS_NB1",
                          "REWARDEDS_NB1",          "LEVEL_PLAYED1",        "LEVEL_WON1"};
    // Stored before Launch, because waking the hub already adds one to the launch count.
    for (const char* key : keys) Prefs::Current().SetInt(key, kTop);
    Launch();
    // The calls below touch the remaining five counters: the start adds a game, the won finish
    // adds a level played and a level won, and the last two add the ads. A key added to the list
    // needs a call that raises it, or its check proves nothing.
    hub->OnGameStarted(1);
    hub->OnGameFinished(true);
    hub->dataManager->IncrementInterstitialsNb();
    hub->dataManager->IncrementRewardedsNb();
    for (const char* key : keys) EXPECT_EQ(Prefs::Current().GetInt(key), kTop) << key;
}

TEST_F(Hub, OptionalLogsAreSwitchedOffOutsideTestBuilds) {
    engine.settings().testBuild = false;  // this test's own context
    Launch();
    EXPECT_EQ(QVManager::ActiveLogs(), 0);
    EXPECT_FALSE(hub->qvConfig->ABDebugLog);
    engine.settings().testBuild = true;
    // The old hub has to go before another is built, since a second one would remove itself. From
    // here hub points to a destroyed object.
    scene->Quit();
    scene = std::make_unique<Scene>();
    Template t{"QVManager", [](Node& root) {
                   auto* qv = root.AddComponent<QVManager>();
                   // The configuration is attached within the template's build function, so the
                   // hub has its log flags when it takes them over.
                   qv->qvConfig = std::make_shared<QVConfig>();
                   qv->qvConfig->activeLogs = GUResourceLoad | GURequests;
               }};
    scene->Instantiate(t);
    EXPECT_EQ(QVManager::ActiveLogs(), GUResourceLoad | GURequests);
}

}  // namespace
