// The consent question as a player meets it, through the real binary: a first launch
// where consent rules apply (the EEA, the UK, Switzerland) asks before anything is
// recorded or posted, keeps the answer and does not ask again; elsewhere nothing asks.
#include "TestEnv.h"
#include "tools/CollectorServers.h"

#include "platform/prefs/Prefs.h"

#include <cstdlib>
#include <fstream>

namespace {

constexpr const char* kAsking = "[GDPR] consent rules apply and the player has not answered";

// The game run with the test's locale (LC_ALL) and back end; both are put back after.
tftest::GameRun RunWithLocale(const std::string& locale, const std::string& backEnd,
                              const std::string& args) {
    const char* was = std::getenv("LC_ALL");
    const std::string saved = was ? was : "";
    setenv("LC_ALL", locale.c_str(), 1);
    setenv("TF_URL_PROD", backEnd.c_str(), 1);
    auto r = tftest::RunGame(args);
    unsetenv("TF_URL_PROD");
    if (was)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    return r;
}

size_t EventLines(const std::string& dataDir) {
    std::ifstream log(dataDir + "/events.jsonl");
    size_t n = 0;
    for (std::string l; std::getline(log, l);) ++n;
    return n;
}

TEST(ConsentApp, AFirstLaunchInAGermanLocaleAsksBeforeAnythingIsRecorded) {
    tftest::TempDir data;
    tftest::CollectorProcess collector(data.path());
    ASSERT_GT(collector.port(), 0);
    const std::string picture = tftest::PicturePath("app/consent-first-launch-DE.png");
    // A first launch left unanswered: a game started and finished behind the panel
    // would log milestones; none may leave. The gift waits in the chest meanwhile (it
    // took 1.6 s to land, unseen, under the panel).
    std::ofstream(data.path() + "/idle.txt") << "wait 3\n";
    auto first =
        RunWithLocale("de_DE.UTF-8", collector.base(),
                      "--headless --seed 3 --script " + data.path() + "/idle.txt --screenshot " +
                          picture + " --data-dir " + data.path());
    EXPECT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find(kAsking), std::string::npos) << first.output;
    EXPECT_EQ(EventLines(data.path()), 0u);
    EXPECT_EQ(collector.Summary().value("sessions", 0), 0) << "nothing posted before an answer";
    ASSERT_TRUE(platform::Prefs::Open(data.path()).ok());
    EXPECT_FALSE(platform::Prefs::Current().HasKey("GDPR_ANALYTICS1"));
    auto queued = [] { return platform::Prefs::Current().GetString("ChestQueue1", "?"); };
    EXPECT_NE(queued(), "[]") << "the gift was delivered under the consent panel";
    platform::Prefs::Close();

    // The next launch asks again; the player accepts; the one after asks nothing.
    std::ofstream(data.path() + "/accept.txt") << "wait 0.5\nclick @bS1Accept\nwait 2.5\n";
    auto second = RunWithLocale(
        "de_DE.UTF-8", collector.base(),
        "--headless --seed 3 --script " + data.path() + "/accept.txt --data-dir " + data.path());
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find(kAsking), std::string::npos);
    ASSERT_TRUE(platform::Prefs::Open(data.path()).ok());
    EXPECT_EQ(platform::Prefs::Current().GetInt("GDPR_ANALYTICS1", -1), 1);
    EXPECT_EQ(platform::Prefs::Current().GetInt("GDPR_ADS1", -1), 1);
    EXPECT_EQ(queued(), "[]") << "the gift comes once the player has answered";
    platform::Prefs::Close();
    auto third = RunWithLocale("de_DE.UTF-8", collector.base(),
                               "--headless --seed 3 --frames 30 --data-dir " + data.path());
    EXPECT_EQ(third.output.find(kAsking), std::string::npos) << third.output;
}

TEST(ConsentApp, OnlyLocalesWhereConsentRulesApplyAskOnTheFirstLaunch) {
    struct Case {
        const char* locale;
        bool asks;
    };
    for (const Case c :
         {Case{"fr_CH.UTF-8", true}, Case{"en_GB.UTF-8", true}, Case{"nb_NO.UTF-8", true},
          Case{"en_US.UTF-8", false}, Case{"ru_RU.UTF-8", false}, Case{"C.UTF-8", false}}) {
        tftest::TempDir data;
        auto r = RunWithLocale(c.locale, "",
                               "--headless --seed 3 --frames 20 --data-dir " + data.path());
        EXPECT_EQ(r.status, 0) << c.locale << r.output;
        EXPECT_EQ(r.output.find(kAsking) != std::string::npos, c.asks) << c.locale;
    }
}

}  // namespace
