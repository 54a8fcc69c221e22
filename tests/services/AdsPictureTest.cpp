// The local ad network's ads as the player sees them, drawn offscreen and written to
// test-pictures/services/ad-*.png in the build folder.
#include "services/ServicesTestEnv.h"

#include "platform/render/RenderSystem.h"
#include "platform/sdk/LocalAdPresenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UI.h"

#include <filesystem>

using namespace platform;
using namespace Quavel::GameUtils;

namespace {

class AdsPicture : public tftest::ServicesTest {};

TEST_F(AdsPicture, AnInterstitialARewardedAdAndTheBannerAreDrawnFullSized) {
    RenderSystem* screen = OpenPhoneScreen(true);
    if (!screen) GTEST_SKIP() << kNoOffscreen;
    auto& render = *screen;

    auto& net = sdk::LocalAdNetwork::Reset();
    net.options.loadLatency = 0.f;
    net.options.fillRate = 1.f;
    net.Seed(7);
    for (const char* k : {"AndroidInterstitial", "AndroidRewarded", "AndroidBanner"})
        sdk::ServiceSettings::Set(k, "local-unit");
    Launch();
    AdsManager* ads = hub->adsManager.get();
    Frames(4, 0.25f);
    ASSERT_TRUE(net.bannerShown());
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("services/ad-banner.png")).ok());

    ads->ShowInterstitial();
    Frames(80, 0.25f);  // the interval
    ASSERT_TRUE(ads->ShowInterstitial());
    Frames(4, 0.25f);
    auto* p = net.presenter();
    ASSERT_NE(p->card(), nullptr);
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("services/ad-interstitial.png")).ok());
    // The card covers the screen: its middle shows the creative, not the game.
    EXPECT_GT(render.ReadPixel(270, 585).a, 0.99f);
    Frames(12, 0.25f);
    ASSERT_TRUE(p->closeButton()->Press());
    Frames(4, 0.25f);

    ASSERT_TRUE(ads->ShowRewarded([](bool) {}));
    Frames(16, 0.25f);  // 4 s in: the countdown before the close button
    ASSERT_NE(p->rewardText(), nullptr);
    EXPECT_EQ(p->rewardText()->text, "Reward in 6 s");
    ASSERT_TRUE(render.SaveScreenshot(tftest::PicturePath("services/ad-rewarded.png")).ok());
}

}  // namespace
