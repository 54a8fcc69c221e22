#include "services/FullscreenAd.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Quavel::GameUtils::AdKind;
using Quavel::GameUtils::FullscreenAd;

TEST(FullscreenAd, HelloWorldAnAskedAdShownAndClosedHandsItsActionBackOnce) {
    FullscreenAd ad(AdKind::Rewarded);
    int ran = 0;
    bool gotReward = false;
    ad.Ask([&](bool rewarded) { ++ran, gotReward = rewarded; });
    EXPECT_TRUE(ad.asked());
    EXPECT_TRUE(ad.Displayed());
    EXPECT_TRUE(ad.visible());
    ad.RewardReceived();
    auto end = ad.End();
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->wasVisible);
    end->action(end->rewarded);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(gotReward);
    EXPECT_FALSE(ad.End().has_value());  // a late hidden event after the ad was taken as closed
}

// Each script of SDK reports: 'a' ask, 'd' displayed, 'r' reward, 'e' end. The last
// end's result: whether one came, whether the ad had been seen, whether it was rewarded.
TEST(FullscreenAd, EveryOrderOfReportsEndsARequestOnceAndOnlyAsItWent) {
    struct Case {
        const char* script;
        bool ended, wasVisible, rewarded;
    };
    const Case cases[] = {
        {"ae", true, false, false},      // failed to display before it showed
        {"ade", true, true, false},      // closed early: no reward
        {"adre", true, true, true},      // watched to the end
        {"adrde", true, true, true},     // a repeated displayed report changes nothing
        {"e", false, false, false},      // nothing out
        {"dre", false, false, false},    // a stale report with no request out
        {"adreae", true, false, false},  // the next request starts with no reward
    };
    for (const Case& c : cases) {
        FullscreenAd ad(AdKind::Rewarded);
        std::optional<FullscreenAd::Ending> last;
        for (const char* p = c.script; *p; ++p) {
            switch (*p) {
                case 'a':
                    ad.Ask(nullptr);
                    break;
                case 'd':
                    ad.Displayed();
                    break;
                case 'r':
                    ad.RewardReceived();
                    break;
                case 'e':
                    last = ad.End();
                    break;
            }
        }
        EXPECT_EQ(last.has_value(), c.ended) << c.script;
        if (last) {
            EXPECT_EQ(last->wasVisible, c.wasVisible) << c.script;
            EXPECT_EQ(last->rewarded, c.rewarded) << c.script;
        }
        EXPECT_EQ(ad.state(), FullscreenAd::State::Idle) << c.script;
    }
}

}  // namespace
