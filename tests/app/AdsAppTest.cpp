// The game as it ships, with the local ad network on: the pacing a player sees, and
// the switch that turns ads off.
#include "TestEnv.h"

#include "platform/prefs/Prefs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class ShippedAds : public tftest::GameRunTest {
protected:
    std::string Log() const {
        std::ifstream in(dir.path() + "/tankfoundry.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void TearDown() override { unsetenv("TF_AD_NETWORK"); }
};

// Play, back home, and play again once the interval is over: the first press only
// arms the pacing, the second shows an interstitial whose close button appears after
// 3 s (the script fails on a missing button); closing it goes on into the battle.
constexpr const char* kTwoPlays =
    "wait 2\nclick bPlay\nwait 1\nclick bBack\nwait 20\nclick bPlay\nwait 3.5\n"
    "click bCloseAd\nwait 1\nclick bBack\nwait 1\nquit\n";

TEST_F(ShippedAds, TheSecondPlayAfterTheIntervalShowsOneInterstitial) {
    ASSERT_EQ(Play(kTwoPlays), 0) << output;
    EXPECT_EQ(Stored("INTERSTITIALS_NB1"), 1);
    EXPECT_NE(Log().find("the local ad network is on"), std::string::npos);
}

TEST_F(ShippedAds, AdNetworkOffPlaysOnWithNoAds) {
    setenv("TF_AD_NETWORK", "off", 1);
    ASSERT_NE(Play(kTwoPlays), 0) << "no ad, so no close button to press";
    EXPECT_NE(output.find("bCloseAd"), std::string::npos) << output;
    EXPECT_EQ(Stored("INTERSTITIALS_NB1"), -99);
    EXPECT_NE(Log().find("[Ads] not init"), std::string::npos);
}

}  // namespace
