// The loop as a player plays it, in the game binary: home, play, back home, quit —
// each leaving press through the interstitial, and the game back on the home screen.
#include "TestEnv.h"

#include <fstream>

namespace {

TEST(LoopRun, PlayThenBackGoesHomeBattleHomeThroughTheInterstitial) {
    tftest::TempDir dir;
    std::ofstream(dir.path() + "/run.txt")
        << "wait 2\nclick bPlay\nwait 1\nclick bBack\nwait 2\nquit\n";
    auto r = tftest::RunGame("--headless --dev --seed 5 --data-dir " + dir.path() + " --script " +
                             dir.path() + "/run.txt");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto& o = r.output;
    const size_t leaveHome = o.find("leaving state 1 through the interstitial");
    const size_t home = o.find("interstitial over: leaving state 1");
    const size_t leaveBattle = o.find("leaving state 2 through the interstitial");
    const size_t battle = o.find("interstitial over: leaving state 2");
    ASSERT_NE(leaveHome, std::string::npos) << o;
    ASSERT_NE(home, std::string::npos) << o;
    ASSERT_NE(leaveBattle, std::string::npos) << o;
    ASSERT_NE(battle, std::string::npos) << o;
    EXPECT_LT(leaveHome, home);
    EXPECT_LT(home, leaveBattle);
    EXPECT_LT(leaveBattle, battle);
    // Back home: the level stays 1 and nothing was won.
    ASSERT_TRUE(platform::Prefs::Open(dir.path()).ok());
    EXPECT_EQ(platform::Prefs::Current().GetInt("LEVEL1", 1), 1);
    EXPECT_EQ(platform::Prefs::Current().GetString("ChestQueue1", "[]"), "[]");
    platform::Prefs::Close();
}

}  // namespace
